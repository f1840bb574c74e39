// What an open editor costs while audio plays: the real editor in a window on the X display, on a
// real processor that an audio thread of its own drives in real time, block by block, as a host
// does, with a drum loop that compresses hard (threshold -40 dB, ratio 10, the meters moving all
// the time). For each view (METER, GRAPH, EXPAND and the docked mixer) at scale 1 and 2 it prints
// the editor's share of one core: the process's CPU time over the run minus that of the same run
// with the editor closed. Beside it the message thread's own share, and the X server's when
// KV5R_XSERVER_PID names it (its share of drawing the window's pixels on the screen).
//
// KV5R_EDITOR_BENCH_SECONDS sets the length of each run (4 s), KV5R_EDITOR_BENCH_ROUNDS how often each is
// repeated (the median counts; 3), KV5R_EDITOR_BENCH_SCALE one scale alone and
// KV5R_EDITOR_BENCH_VIEW one view alone (as a profiler wants them). CPU time is noisy on a
// shared machine: the closed-editor run is measured before the views of each round. Scale 2
// needs a screen of at least 2240 x 1564 to show the whole window (`./kv5r bench` gives one).
// Prints figures, asserts nothing.
#include "controls/VUMeter.h"
#include "editor/TarnelCompressorEditor.h"
#include "plugin/PluginServices.h"
#include "processor/TarnelCompressorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}

double envNumber (const char* name, double fallback)
{
    const char* v = std::getenv (name);
    return v != nullptr && *v != 0 ? std::atof (v) : fallback;
}

double secondsOf (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// User plus system time of another process from /proc, in seconds; 0 when unreadable.
double processSeconds (int pid)
{
    if (pid <= 0)
        return 0.0;
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return 0.0;
    // After the command's closing parenthesis: state is field 3, utime 14 and stime 15.
    std::vector<std::string> fields;
    size_t i = close + 2;
    while (i < text.size() && fields.size() < 13)
    {
        const auto next = text.find (' ', i);
        fields.push_back (text.substr (i, next - i));
        i = next == std::string::npos ? text.size() : next + 1;
    }
    if (fields.size() < 13)
        return 0.0;
    return (std::atof (fields[11].c_str()) + std::atof (fields[12].c_str())) / (double) sysconf (_SC_CLK_TCK);
}

// Two seconds at 120 beats a minute: kick on one and three, snare on two and four, closed hats
// on every eighth; about -3 dBFS at the peaks, so a -40 dB threshold at 10:1 pumps hard.
juce::AudioBuffer<float> drumLoop()
{
    const int n = (int) (2.0 * sampleRate);
    juce::AudioBuffer<float> loop (2, n);
    loop.clear();
    juce::Random random (1234);

    const auto hit = [&] (double at, double seconds, auto&& voice) {
        const int start = (int) (at * sampleRate);
        for (int i = 0; i < (int) (seconds * sampleRate) && start + i < n; ++i)
        {
            const double t = i / sampleRate;
            float l = 0.0f, r = 0.0f;
            voice (t, l, r);
            loop.addSample (0, start + i, l);
            loop.addSample (1, start + i, r);
        }
    };

    for (double beat : { 0.0, 1.0 })
    {
        double phase = 0.0;
        hit (beat, 0.45, [&] (double t, float& l, float& r) {
            phase += juce::MathConstants<double>::twoPi * (48.0 + 90.0 * std::exp (-t / 0.03)) / sampleRate;
            l = r = (float) (0.6 * std::exp (-t / 0.15) * std::sin (phase));
        });
    }
    for (double beat : { 0.5, 1.5 })
        hit (beat, 0.3, [&] (double t, float& l, float& r) {
            const double body = 0.25 * std::exp (-t / 0.05) * std::sin (juce::MathConstants<double>::twoPi * 190.0 * t);
            const double noise = 0.3 * std::exp (-t / 0.09) * (random.nextDouble() * 2.0 - 1.0);
            l = (float) (body + noise);
            r = (float) (body + 0.9 * noise);
        });
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        float previous = 0.0f;
        hit (eighth * 0.25, 0.06, [&] (double t, float& l, float& r) {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            const float bright = (white - previous) * 0.08f * (float) std::exp (-t / 0.015);
            previous = white;
            l = 0.7f * bright;
            r = bright;
        });
    }
    return loop;
}

// Plays the loop through the processor in real time, block by block, as a host's audio thread.
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioProcessor& p, const juce::AudioBuffer<float>& s)
        : juce::Thread ("kv5r-bench audio")
        , processor (p)
        , signal (s)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> work (2, blockSize);
        juce::MidiBuffer midi;
        const double blockMs = 1000.0 * blockSize / sampleRate;
        double due = juce::Time::getMillisecondCounterHiRes();
        int position = 0;
        while (! threadShouldExit())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    work.setSample (c, i, signal.getSample (c, (position + i) % signal.getNumSamples()));
            position = (position + blockSize) % signal.getNumSamples();
            processor.processBlock (work, midi);

            due += blockMs;
            const double wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

private:
    juce::AudioProcessor& processor;
    const juce::AudioBuffer<float>& signal;
};

struct Shares
{
    double process = 0.0, messageThread = 0.0, xServer = 0.0; // shares of one core, 0..1 each
};

// Runs the message loop for the given time and returns the CPU shares it took.
Shares measure (double seconds, int xServerPid)
{
    const double wall0 = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    const double process0 = secondsOf (CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = secondsOf (CLOCK_THREAD_CPUTIME_ID);
    const double x0 = processSeconds (xServerPid);
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const double wall = juce::Time::getMillisecondCounterHiRes() / 1000.0 - wall0;
    return { (secondsOf (CLOCK_PROCESS_CPUTIME_ID) - process0) / wall, (secondsOf (CLOCK_THREAD_CPUTIME_ID) - thread0) / wall,
             (processSeconds (xServerPid) - x0) / wall };
}

void settle (double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    if (auto* p = tree.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

struct View
{
    const char* name;
    std::function<void (TarnelCompressorEditor&)> enter, leave;
};
} // namespace

int main()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        std::printf ("Editor cost: needs an X display (DISPLAY is not set); skipped\n");
        return 0;
    }

    // The processor's controller bridge stays off: a home of its own whose bridge.json says so.
    char home[] = "/tmp/kv5r-bench-home-XXXXXX";
    if (::mkdtemp (home) != nullptr)
        ::setenv ("HOME", home, 1);
    XSetErrorHandler (ignoreXError);

    const double seconds = juce::jmax (0.5, envNumber ("KV5R_EDITOR_BENCH_SECONDS", 4.0));
    const int rounds = juce::jmax (1, (int) envNumber ("KV5R_EDITOR_BENCH_ROUNDS", 3.0));
    const double onlyScale = envNumber ("KV5R_EDITOR_BENCH_SCALE", 0.0);
    const int xServerPid = (int) envNumber ("KV5R_XSERVER_PID", 0.0);
    const juce::String onlyView (std::getenv ("KV5R_EDITOR_BENCH_VIEW"));

    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        juce::File (home).getChildFile (".config/Brovane").createDirectory();
        juce::File (home).getChildFile (".config/Brovane/bridge.json").replaceWithText ("{\"enabled\": false}\n");
        installPluginServices();

        auto processor = std::make_unique<TarnelCompressorProcessor>();
        setPlain (processor->parameters, "threshold", -40.0f);
        setPlain (processor->parameters, "ratio", 10.0f);
        processor->setNonRealtime (false);
        processor->prepareToPlay (sampleRate, blockSize);

        const auto loop = drumLoop();
        AudioThread audio (*processor, loop);
        audio.startThread (juce::Thread::Priority::high);
        settle (1.0);

        const auto click = [] (juce::Button& b) { b.triggerClick(); };
        const std::vector<View> views {
            { "METER", [] (TarnelCompressorEditor&) {}, [] (TarnelCompressorEditor&) {} },
            { "GRAPH", [&] (TarnelCompressorEditor& e) { click (e.graphTab); }, [&] (TarnelCompressorEditor& e) { click (e.meterTab); } },
            { "EXPAND", [&] (TarnelCompressorEditor& e) { click (e.expandTab); }, [&] (TarnelCompressorEditor& e) { click (e.meterTab); } },
            { "MIXER", [&] (TarnelCompressorEditor& e) { click (e.mixerButton); }, [&] (TarnelCompressorEditor& e) { click (e.mixerButton); } },
        };

        std::printf ("Editor cost: share of one core, the process's CPU time with the editor open minus closed\n");
        std::printf ("(drum loop through KV-D1 at -40 dB, 10:1; %.0f kHz, blocks of %d; %.1f s a run, median of %d rounds)\n",
                     sampleRate / 1000.0, blockSize, seconds, rounds);
        std::printf ("  scale  view     editor %%   message thread %%%s\n", xServerPid > 0 ? "   X server %" : "");

        for (const float scale : { 1.0f, 2.0f })
        {
            if (onlyScale > 0.0 && std::abs (onlyScale - scale) > 0.01)
                continue;

            std::vector<double> closed;
            std::vector<std::vector<Shares>> open (views.size());
            for (int round = 0; round < rounds; ++round)
            {
                closed.push_back (measure (seconds, xServerPid).process);

                processor->editorScale = scale;
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
                auto& e = dynamic_cast<TarnelCompressorEditor&> (*editor);
                editor->setTopLeftPosition (0, 0);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
                // The GRAPH view's traces cost more the more of them the drums fill: the meter's
                // history (300 refresh ticks of 33 ms) fills before any view is measured, so that
                // each view costs the same alone (KV5R_EDITOR_BENCH_VIEW) as after the others.
                settle (1.5 + brovane::VUMeter::historyLength * 0.033);

                for (size_t v = 0; v < views.size(); ++v)
                {
                    if (onlyView.isNotEmpty() && ! onlyView.equalsIgnoreCase (views[v].name))
                        continue;
                    views[v].enter (e);
                    settle (0.5);
                    open[v].push_back (measure (seconds, xServerPid));
                    views[v].leave (e);
                    settle (0.3);
                }

                editor->removeFromDesktop();
                processor->editorBeingDeleted (editor.get());
                editor.reset();
                settle (0.5);
            }

            const double base = median (closed);
            std::printf ("  %5.0f  closed   (audio alone: %.1f %% of one core)\n", (double) scale, base * 100.0);
            for (size_t v = 0; v < views.size(); ++v)
            {
                if (open[v].empty())
                    continue;
                std::vector<double> process, thread, x;
                for (const auto& s : open[v])
                {
                    process.push_back (s.process);
                    thread.push_back (s.messageThread);
                    x.push_back (s.xServer);
                }
                std::printf ("  %5.0f  %-7s  %8.1f   %16.1f", (double) scale, views[v].name, (median (process) - base) * 100.0,
                             median (thread) * 100.0);
                if (xServerPid > 0)
                    std::printf ("   %10.1f", median (x) * 100.0);
                std::printf ("\n");
            }
        }

        audio.stopThread (2000);
        processor->releaseResources();
    }
    juce::File (home).deleteRecursively();
    return 0;
}
