// Prints the cost of the controller's art requests: the time each takes to draw on the message
// thread, in all and in its longest piece (what the art queue holds that thread for at most,
// beyond its slice), the encode time on the pool, the reply size, and the peak memory of the
// process that ran the request. Every request runs in a child process of its own (this program
// started again with --case N), so that each peak is that request's alone.
#include "bridge/art/ArtRequest.h"
#include "bridge/art/ButtonArt.h"
#include "bridge/art/FaceplateArt.h"
#include "bridge/art/FaderStripArt.h"
#include "bridge/art/KnobStripArt.h"
#include "bridge/art/MeterFaceArt.h"
#include "bridge/art/RailArt.h"
#include "bridge/art/ArtWork.h"

#include "controls/LabeledKnob.h"
#include "skin/PlatePainting.h"
#include "skin/BrovaneLookAndFeel.h"

#include <sys/resource.h>

#include <algorithm>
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

struct Timing
{
    double drawMs = 0.0, longestPieceMs = 0.0, encodeMs = 0.0;
};

struct Case
{
    const char* name;
    int repeats;
    std::function<juce::var (Timing&)> run;
};

// Draws the work a piece at a time, then encodes its pictures, as the art queue and the pool do.
juce::var measure (brovane::art::ArtWork& work, Timing& timing)
{
    for (bool done = false; ! done;)
    {
        const auto start = Clock::now();
        done = work.render (0.0); // one piece a call
        const double ms = millisecondsSince (start);
        timing.drawMs += ms;
        timing.longestPieceMs = std::max (timing.longestPieceMs, ms);
    }
    const auto start = Clock::now();
    brovane::art::writePictures (work.reply, work.pictures);
    timing.encodeMs += millisecondsSince (start);
    return work.reply;
}

juce::var knobStrip (const char* json, Timing& timing)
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

    knob.createComponentSnapshot (knob.getLocalBounds()); // an open editor has shown its knob
    const auto reply = measure (*brovane::art::makeKnobStripArt (knob, context), timing);
    knob.setLookAndFeel (nullptr);
    return reply;
}

const std::vector<Case>& cases()
{
    using namespace brovane::art;
    static const std::vector<Case> list {
        { "art? default", 5, [] (Timing& t) { return measure (*makeMeterFaceArt (juce::JSON::parse ("{}"), 0), t); } },
        { "art? 2048 x 1024", 2, [] (Timing& t) { return measure (*makeMeterFaceArt (juce::JSON::parse (R"({"boxW": 2048, "boxH": 1024, "outW": 2048})"), 0), t); } },
        { "plate? default", 3, [] (Timing& t) { return measure (*makePlateArt (juce::JSON::parse ("{}"), 3), t); } },
        { "plate? 2400 x 1600", 2, [] (Timing& t) { return measure (*makePlateArt (juce::JSON::parse (R"({"w": 2400, "h": 1600})"), 3), t); } },
        { "button? default", 20, [] (Timing& t) { return measure (*makeButtonArt (juce::JSON::parse (R"({"label": "GR"})"), 1), t); } },
        { "rail? default", 20, [] (Timing& t) { return measure (*makeRailArt (juce::JSON::parse ("{}")), t); } },
        { "fader? default", 3, [] (Timing& t) { return measure (*makeFaderArt (juce::JSON::parse ("{}")), t); } },
        { "fader? 512 x 65536", 1, [] (Timing& t) { return measure (*makeFaderArt (juce::JSON::parse (R"({"w": 512, "h": 512, "frames": 128, "alpha": false})")), t); } },
        { "knob? default", 3, [] (Timing& t) { return knobStrip ("{}", t); } },
        { "knob? 512 x 128 frames", 1, [] (Timing& t) { return knobStrip (R"({"w": 512, "h": 512, "frames": 128})", t); } },
    };
    return list;
}

// Runs one case in this process and prints its line.
int runCase (int index)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto& c = cases()[(size_t) index];
    const double baseline = peakMebibytes();
    Timing timing;
    juce::int64 bytes = 0;
    for (int i = 0; i < c.repeats; ++i)
        bytes = replyBytes (c.run (timing));
    std::printf ("%-24s %10.1f %10.1f %10.1f %12.1f %10.1f %10.1f\n", c.name, timing.drawMs / c.repeats,
                 timing.longestPieceMs, timing.encodeMs / c.repeats, (double) bytes / 1024.0, peakMebibytes(),
                 peakMebibytes() - baseline);
    std::fflush (stdout);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--case")
        return runCase (juce::jlimit (0, (int) cases().size() - 1, juce::String (argv[2]).getIntValue()));

    std::printf ("Controller art requests (times are means over repeats; peak memory of the process running one request)\n");
    std::printf ("%-24s %10s %10s %10s %12s %10s %10s\n", "request", "draw ms", "piece ms", "pool ms", "reply KiB",
                 "peak MiB", "added MiB");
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
