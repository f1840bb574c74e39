// Prints the cost of the controller's art requests: the time each takes on the message thread
// (building the reply; for knob strips the render, since the pool encodes them), the encode
// time of knob strips on the pool, the reply size, and the peak memory of the process that ran
// the request. Every request runs in a child process of its own (this program started again
// with --case N), so that each peak is that request's alone.
#include "bridge/art/ArtRequest.h"
#include "bridge/art/ButtonArt.h"
#include "bridge/art/FaceplateArt.h"
#include "bridge/art/FaderStripArt.h"
#include "bridge/art/KnobStripArt.h"
#include "bridge/art/MeterFaceArt.h"
#include "bridge/art/RailArt.h"
#include "bridge/art/StripEncoding.h"

#include "controls/LabeledKnob.h"
#include "editor/PlatePainting.h"
#include "skin/BrovaneLookAndFeel.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double peakMebibytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

juce::int64 replyBytes (const juce::var& reply)
{
    return (juce::int64) juce::JSON::toString (reply, true).getNumBytesAsUTF8();
}

struct Case
{
    const char* name;
    int repeats;
    std::function<juce::var (double& encodeMs)> run;
};

juce::var knobStrip (const char* json, double& encodeMs)
{
    BrovaneLookAndFeel lookAndFeel;
    LabeledKnob knob ("THRESHOLD", " dB");
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSkin (brovane::circuitSkin (3));
    knob.setBounds (0, 0, 180, 210);
    knob.setKnobSize (94.0f);
    knob.slider.setRange (-40.0, 0.0);

    brovane::art::KnobStripContext context;
    context.role = "threshold";
    context.label = "THRESHOLD";
    context.strip = brovane::art::readFilmstripRequest (juce::JSON::parse (json), false);
    context.circuit = 3;
    context.plate = brovane::plates::circuitPlateImage (brovane::circuitSkin (3));
    context.knobOnGrid = { 250, 200, 180, 210 };

    juce::Image strip;
    brovane::art::StripJob job;
    job.reply = brovane::art::renderKnobStrip (knob, context, strip);
    job.strip = strip;
    job.alpha = context.strip.alpha;
    knob.setLookAndFeel (nullptr);

    const auto start = Clock::now();
    brovane::art::encodeStripJob (job);
    encodeMs = millisecondsSince (start);
    return job.reply;
}

const std::vector<Case>& cases()
{
    using namespace brovane::art;
    static const std::vector<Case> list {
        { "art? default", 5, [] (double&) { return buildMeterFaceArt (juce::JSON::parse ("{}"), 0); } },
        { "art? 2048 x 1024", 2, [] (double&) { return buildMeterFaceArt (juce::JSON::parse (R"({"boxW": 2048, "boxH": 1024, "outW": 2048})"), 0); } },
        { "plate? default", 3, [] (double&) { return buildPlateArt (juce::JSON::parse ("{}"), 3); } },
        { "plate? 2400 x 1600", 2, [] (double&) { return buildPlateArt (juce::JSON::parse (R"({"w": 2400, "h": 1600})"), 3); } },
        { "button? default", 20, [] (double&) { return buildButtonArt (juce::JSON::parse (R"({"label": "GR"})"), 1); } },
        { "rail? default", 20, [] (double&) { return buildRailArt (juce::JSON::parse ("{}")); } },
        { "fader? default", 3, [] (double&) { return buildFaderArt (juce::JSON::parse ("{}")); } },
        { "fader? 512 x 65536", 1, [] (double&) { return buildFaderArt (juce::JSON::parse (R"({"w": 512, "h": 512, "frames": 128, "alpha": false})")); } },
        { "knob? default", 3, [] (double& e) { return knobStrip ("{}", e); } },
        { "knob? 512 x 128 frames", 1, [] (double& e) { return knobStrip (R"({"w": 512, "h": 512, "frames": 128})", e); } },
    };
    return list;
}

// Runs one case in this process and prints its line.
int runCase (int index)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto& c = cases()[(size_t) index];
    const double baseline = peakMebibytes();
    double totalMs = 0.0, encodeMs = 0.0;
    juce::int64 bytes = 0;
    for (int i = 0; i < c.repeats; ++i)
    {
        double encode = 0.0;
        const auto start = Clock::now();
        const auto reply = c.run (encode);
        const double elapsed = millisecondsSince (start) - encode;
        totalMs += elapsed;
        encodeMs += encode;
        bytes = replyBytes (reply);
    }
    std::printf ("%-24s %12.1f %12.1f %12.1f %10.1f %10.1f\n", c.name, totalMs / c.repeats, encodeMs / c.repeats,
                 (double) bytes / 1024.0, peakMebibytes(), peakMebibytes() - baseline);
    std::fflush (stdout);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--case")
        return runCase (juce::jlimit (0, (int) cases().size() - 1, juce::String (argv[2]).getIntValue()));

    std::printf ("Controller art requests (times are means over repeats; peak memory of the process running one request)\n");
    std::printf ("%-24s %12s %12s %12s %10s %10s\n", "request", "message ms", "pool ms", "reply KiB", "peak MiB", "added MiB");
    std::fflush (stdout);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (int i = 0; i < (int) cases().size(); ++i)
    {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self, "--case", juce::String (i) }))
        {
            std::printf ("%-24s could not start\n", cases()[(size_t) i].name);
            continue;
        }
        std::printf ("%s", child.readAllProcessOutput().toRawUTF8());
        std::fflush (stdout);
    }
    return 0;
}
