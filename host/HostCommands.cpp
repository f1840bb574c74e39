/*
 * Implements the info, params, render, bench and run commands of a command-line plug-in host. Each
 * one parses its options, loads the bundle into a PluginSession and prints its result to standard
 * output, returning 0, or 1 through fail(). Helpers report problems as text, where an empty string
 * means success. The order of calls matters: the buses are laid out first, then a saved state is
 * loaded, then the --set values are applied, and only then is the plug-in prepared and fed audio.
 * render and run read their signal before loading the bundle, because the signal's own sample rate
 * takes precedence over --rate.
 */
#include "HostCommands.h"
#include "HostStateCheck.h"

#include "PluginSession.h"
#include "SignalSource.h"

#include <cstdlib>
#include <functional>
#include <iostream>

// Moves i onto the value, so the caller's loop steps past it: with i at "--block" in "--block 256"
// it returns "256" and leaves i there. If the option is the last argument, error is set and i
// stays where it was.
juce::String takeOptionValue (const juce::StringArray& args, int& i, juce::String& error)
{
    if (i + 1 >= args.size())
    {
        error = "missing value after " + args[i];
        return {};
    }
    return args[++i];
}

// Gets whatever parseOptions does not recognise. The first argument without leading dashes becomes
// the bundle and a second one is refused, so "a.vst3 b.vst3" ends in an error about b.vst3.
void takePlainArgument (const juce::String& argument, juce::String& bundle, juce::String& error)
{
    if (argument.startsWith ("--"))
        error = "unknown option " + argument;
    else if (bundle.isEmpty())
        bundle = argument;
    else
        error = "unexpected argument " + argument;
}

// Returns 1 so that a command can report and leave in one statement, return fail (...).
int fail (const juce::String& message)
{
    std::cerr << "kv5r-host: " << message << std::endl;
    return 1;
}

namespace
{
// The parsed command line. The values count only while error is empty, and an empty path is
// treated as an option that was not given.
struct Options
{
    juce::String bundle, in, out, sidechain, stateIn, stateOut;
    // One ID=VALUE text per --set, kept in the order given, which is also the order in which
    // applySettings applies them.
    juce::StringArray sets;
    int block = 512;
    double rate = 48000.0;
    double seconds = 10.0;
    bool editor = false; // run: open the plug-in's editor meanwhile
    juce::String error;
};

// The options a command takes; any other option of the host is refused, so that none is
// silently ignored.
struct CommandOptions
{
    const char* command;
    juce::StringArray accepted;
};

// An option added to one of these lists also needs an entry in the known list of parseOptions;
// without it, the commands that do not accept the option would take it without a word.
const CommandOptions infoOptions { "info", { "--rate", "--block" } };
const CommandOptions paramsOptions { "params", {} };
const CommandOptions renderOptions { "render", { "--in", "--out", "--set", "--sidechain", "--block", "--rate", "--state-in", "--state-out" } };
const CommandOptions benchOptions { "bench", { "--seconds", "--set", "--block", "--rate" } };
const CommandOptions runOptions { "run", { "--seconds", "--in", "--set", "--editor", "--block", "--rate", "--state-in", "--state-out" } };

// Walks the arguments once, then checks the ranges. A repeated option replaces its earlier value,
// except --set, which collects; options not given keep the defaults of Options.
Options parseOptions (const juce::StringArray& args, const CommandOptions& command)
{
    static const juce::StringArray known { "--in", "--out", "--set", "--sidechain", "--state-in", "--state-out",
                                           "--block", "--rate", "--seconds", "--editor" };
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&] { return takeOptionValue (args, i, o.error); };

        // Tested before the value is consumed, so that "params --rate 44100" answers "params does
        // not take --rate". An option outside the known list matches no branch and ends in
        // takePlainArgument as unknown.
        if (known.contains (a) && ! command.accepted.contains (a))
            o.error = juce::String (command.command) + " does not take " + a;
        else if (a == "--in")
            o.in = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--set")
            o.sets.add (value());
        else if (a == "--sidechain")
            o.sidechain = value();
        else if (a == "--state-in")
            o.stateIn = value();
        else if (a == "--state-out")
            o.stateOut = value();
        else if (a == "--block")
            o.block = value().getIntValue();
        else if (a == "--rate")
            o.rate = value().getDoubleValue();
        else if (a == "--seconds")
            o.seconds = value().getDoubleValue();
        else if (a == "--editor")
            o.editor = true;
        else
            takePlainArgument (a, o.bundle, o.error);

        // Leaving at once keeps the first message, which a later argument could otherwise
        // overwrite.
        if (o.error.isNotEmpty())
            break;
    }

    if (o.error.isEmpty() && o.bundle.isEmpty())
        o.error = "no bundle given";
    // Text that is not a number parses as 0, so "--block abc" is refused here; the lower limits of
    // rate and seconds catch the same mistake.
    if (o.error.isEmpty() && (o.block < 1 || o.block > 65536))
        o.error = "block size must be 1..65536";
    // The range alone would let NaN through, because both comparisons are false for it; hence
    // isfinite.
    if (o.error.isEmpty() && (! std::isfinite (o.rate) || o.rate < 8000.0 || o.rate > 384000.0))
        o.error = "sample rate must be 8000..384000";
    if (o.error.isEmpty() && (! std::isfinite (o.seconds) || o.seconds <= 0.0 || o.seconds > 3600.0))
        o.error = "seconds must be above 0 and at most 3600";
    return o;
}

juce::String layoutName (const juce::AudioChannelSet& set)
{
    return set.isDisabled() ? "disabled" : set.getDescription().toLowerCase();
}

// Main bus pair (and side chain) layouts the plug-in accepts, from a fixed list of candidates.
juce::Array<juce::var> acceptedLayouts (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::var> accepted;
    const juce::AudioChannelSet mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const juce::AudioChannelSet sets[] = { mono, stereo, juce::AudioChannelSet::quadraphonic() };

    // There are nine main pairs. With a second input bus each pair is tried with the side chain
    // disabled, mono and stereo, which makes 27 candidates. With a single input bus only the side
    // == 0 pass counts, or each accepted pair would be listed three times.
    for (const auto& in : sets)
        for (const auto& out : sets)
            for (int side = 0; side < 3; ++side)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (in);
                if (plugin.getBusCount (true) > 1)
                    layout.inputBuses.add (side == 0 ? juce::AudioChannelSet::disabled() : side == 1 ? mono
                                                                                                     : stereo);
                else if (side > 0)
                    continue;
                layout.outputBuses.add (out);

                if (plugin.checkBusesLayoutSupported (layout))
                {
                    // Reference counted: the var made from it below takes ownership, so nothing
                    // here deletes it.
                    auto* entry = new juce::DynamicObject();
                    entry->setProperty ("input", layoutName (in));
                    entry->setProperty ("output", layoutName (out));
                    if (plugin.getBusCount (true) > 1)
                        entry->setProperty ("sidechain", layoutName (layout.inputBuses[1]));
                    accepted.add (juce::var (entry));
                }
            }
    return accepted;
}

// Lets the plug-in's asynchronous notifications (latency changes among them) reach the host:
// dispatches messages until the reported latency has stayed the same for a while.
void pumpMessages (juce::AudioPluginInstance& plugin)
{
    int last = plugin.getLatencySamples();
    // Ends after five rounds of 20 ms in a row without a change, so a steady plug-in costs about
    // 100 ms. A change sets the count back to 0, and the cap of 100 rounds, about 2 s, ends the
    // wait for a plug-in whose latency keeps moving.
    for (int quietRounds = 0, total = 0; quietRounds < 5 && total < 100; ++total)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const int now = plugin.getLatencySamples();
        quietRounds = now == last ? quietRounds + 1 : 0;
        last = now;
    }
}

// Zero gets a fixed floor, because its logarithm is minus infinity and JSON has no number for
// that. An amplitude of 0.5 gives about -6.02.
double dbfs (double linear) { return linear > 0.0 ? 20.0 * std::log10 (linear) : -999.0; }

struct Levels
{
    double peak = 0.0, rms = 0.0;
    long nonFinite = 0; // samples left out of peak and rms
};

// Peak and rms over the finite samples; the others are counted.
Levels measure (const juce::AudioBuffer<float>& audio, int start, int length)
{
    // The channels are pooled into one peak and one rms value. The range is cut at the end of the
    // buffer, so start + length may reach past it.
    Levels l;
    double sum = 0.0;
    long count = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < start + length && i < audio.getNumSamples(); ++i)
        {
            const double v = audio.getSample (c, i);
            if (! std::isfinite (v))
            {
                // A single NaN or infinity added to the sum would spoil the rms of the whole
                // range.
                ++l.nonFinite;
                continue;
            }
            l.peak = std::max (l.peak, std::abs (v));
            sum += v * v;
            ++count;
        }
    // An empty range, or one without a finite sample, yields 0 instead of a division by zero, and
    // levelsJson then shows it as -999.
    l.rms = count > 0 ? std::sqrt (sum / (double) count) : 0.0;
    return l;
}

juce::var levelsJson (const Levels& l)
{
    auto* o = new juce::DynamicObject();
    // Rounds to two decimals: -6.0206 becomes -602.06, then -602, then -6.02.
    o->setProperty ("peakDbfs", std::round (dbfs (l.peak) * 100.0) / 100.0);
    o->setProperty ("rmsDbfs", std::round (dbfs (l.rms) * 100.0) / 100.0);
    if (l.nonFinite > 0)
        o->setProperty ("nonFiniteSamples", (juce::int64) l.nonFinite);
    return juce::var (o);
}

// Lays the plug-in out for the given main channel count, with or without a stereo side chain.
bool configureBuses (juce::AudioPluginInstance& plugin, int mainChannels, bool withSidechain)
{
    // The layout needs an entry for every bus the plug-in has, so the buses that are not used are
    // listed as disabled rather than left out. One main channel means mono and any other count
    // stereo. Returns false if the plug-in refuses the layout.
    juce::AudioProcessor::BusesLayout layout;
    const auto main = mainChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (main);
    for (int b = 1; b < plugin.getBusCount (true); ++b)
        layout.inputBuses.add (b == 1 && withSidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (main);
    for (int b = 1; b < plugin.getBusCount (false); ++b)
        layout.outputBuses.add (juce::AudioChannelSet::disabled());
    return plugin.setBusesLayout (layout);
}

} // namespace

// Stops at the first setting that fails and returns its message; the settings before it stay
// applied.
juce::String applySettings (PluginSession& session, const juce::StringArray& sets)
{
    for (const auto& s : sets)
    {
        const int eq = s.indexOfChar ('=');
        // Catches both a missing '=' (-1) and an empty ID (0).
        if (eq <= 0)
            return "bad --set '" + s + "' (want ID=VALUE)";
        // Splits at the first '=' only, so "a=b=c" sets the parameter "a" from the text "b=c".
        const auto error = session.setFromText (s.substring (0, eq), s.substring (eq + 1));
        if (error.isNotEmpty())
            return error;
    }
    return {};
}

namespace
{
// The plug-in's own part of the state, cut out of the block that the hosting wraps around it.
// loadStateFile compares these bytes before and after a load.
juce::MemoryBlock currentComponentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return componentStateOf (state);
}
} // namespace

// An empty path means that no file was asked for and counts as success. A relative path is
// resolved against the working directory. The block is written with the hosting's wrapping, a form
// that loadStateFile also accepts.
juce::String saveStateFile (juce::AudioPluginInstance& plugin, const juce::String& path)
{
    if (path.isEmpty())
        return {};
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (state.getData(), state.getSize()))
        return "cannot write state file: " + path;
    return {};
}

// Takes either a host state or a plug-in's bare state. An empty path is success and leaves the
// plug-in as it is.
juce::String loadStateFile (juce::AudioPluginInstance& plugin, const juce::String& path)
{
    if (path.isEmpty())
        return {};
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::MemoryBlock state;
    if (file.existsAsFile() && file.getSize() == 0)
        return "bad state file " + path + ": it holds no state for the plug-in";
    if (! file.loadFileAsData (state))
        return "cannot read state file: " + path;
    if (const auto error = checkHostStateBlock (state); error.isNotEmpty())
        return "bad state file " + path + ": " + error;

    // A host state goes to the hosting as it is; a plug-in's own state goes to its component.
    const bool hostState = isHostStateBlock (state);
    // The bare component state in both cases, needed for the comparison after the load.
    const auto handed = hostState ? componentStateOf (state) : state;
    if (handed.isEmpty())
        return "bad state file " + path + ": it holds no state for the plug-in";

    // The framework's state calls report nothing back: a plug-in that did not take the block
    // keeps the state it had (unless the block is that very state).
    const auto before = currentComponentState (plugin);
    const auto block = hostState ? state : hostStateAround (state);
    plugin.setStateInformation (block.getData(), (int) block.getSize());
    const auto after = currentComponentState (plugin);
    // With state A before and B handed in, still finding A afterwards means that B was refused.
    // Handing in A and finding A is success, and so is any changed result, even one that differs
    // from B because the plug-in writes its state in another form.
    if (after == before && after != handed)
        return "the plug-in did not take the state in " + path + " (its state is unchanged)";
    return {};
}

namespace
{

// Runs the whole signal through the plug-in block by block; returns the wall-clock seconds.
double renderThrough (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                      const juce::AudioBuffer<float>* side, int block)
{
    // Works in place: audio goes in as the input and comes back holding the output, still delayed
    // by the plug-in's latency and cut at the original length. A caller that needs the input
    // afterwards has to copy it first.
    const int mainChannels = audio.getNumChannels();
    const int total = plugin.getTotalNumInputChannels();
    // One buffer serves input and output, so it needs the larger of the two channel counts.
    juce::AudioBuffer<float> work (std::max (total, plugin.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (int pos = 0; pos < audio.getNumSamples(); pos += block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488. The
        // buffer is resized to match without a new allocation, so the plug-in sees the true
        // length.
        const int n = std::min (block, audio.getNumSamples() - pos);
        work.setSize (work.getNumChannels(), n, false, false, true);
        // Clears the previous block's output, so that channels not filled below, and a side chain
        // that has run out, carry silence.
        work.clear();
        for (int c = 0; c < mainChannels; ++c)
            work.copyFrom (c, 0, audio, c, pos, n);
        // The side chain's channels follow the main ones. A mono side signal feeds both of them. A
        // signal that ends early is cut: with 700 samples and blocks of 512 it supplies 512, then
        // 188, then 0, and clamping the start position keeps it inside the buffer.
        if (side != nullptr && total > mainChannels)
            for (int c = 0; c < std::min (2, total - mainChannels); ++c)
                work.copyFrom (mainChannels + c, 0, *side, std::min (c, side->getNumChannels() - 1), std::min (pos, side->getNumSamples()),
                               std::max (0, std::min (n, side->getNumSamples() - pos)));

        plugin.processBlock (work, midi);
        for (int c = 0; c < mainChannels; ++c)
            audio.copyFrom (c, pos, work, c, 0, n);
    }
    return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
}
// Parses the options and loads the bundle at the requested rate, then runs the command on it.
int withSession (const juce::StringArray& args, const CommandOptions& options,
                 const std::function<int (const Options&, PluginSession&)>& command)
{
    // Nothing is loaded until the options have passed their checks.
    const auto o = parseOptions (args, options);
    if (o.error.isNotEmpty())
        return fail (o.error);

    // The session lives on this stack frame, so a command must not keep references to it or its
    // plug-in after returning.
    PluginSession session (o.bundle, o.rate, o.block);
    if (! session.ok())
        return fail (session.error());
    return command (o, session);
}
} // namespace

int runInfo (const juce::StringArray& args)
{
    return withSession (args, infoOptions, [] (const Options& o, PluginSession& session) {
        auto& plugin = session.plugin();
        // Layouts can only be asked of an inactive plug-in; the latency is known once it is prepared.
        const auto layouts = acceptedLayouts (plugin);
        // Comes after acceptedLayouts and before prepareToPlay, so that the reported latency
        // belongs to the stereo layout with the side chain off.
        configureBuses (plugin, 2, false);
        plugin.prepareToPlay (o.rate, o.block);
        pumpMessages (plugin);

        auto* info = new juce::DynamicObject();
        info->setProperty ("name", session.description().name);
        info->setProperty ("maker", session.description().manufacturerName);
        info->setProperty ("version", session.description().version);
        info->setProperty ("category", session.description().category);
        info->setProperty ("format", session.description().pluginFormatName);
        info->setProperty ("layouts", layouts);
        juce::Array<juce::var> buses;
        for (bool isInput : { true, false })
            for (int b = 0; b < plugin.getBusCount (isInput); ++b)
                if (auto* bus = plugin.getBus (isInput, b))
                {
                    auto* entry = new juce::DynamicObject();
                    entry->setProperty ("name", bus->getName());
                    entry->setProperty ("direction", isInput ? "input" : "output");
                    // Reports the bus's default layout and default enabling, which the
                    // configureBuses call above does not alter.
                    entry->setProperty ("layout", layoutName (bus->getDefaultLayout()));
                    entry->setProperty ("enabledByDefault", bus->isEnabledByDefault());
                    buses.add (juce::var (entry));
                }
        info->setProperty ("buses", buses);
        info->setProperty ("parameters", plugin.getParameters().size());
        info->setProperty ("stringIds", session.isOurModule());
        info->setProperty ("latency", plugin.getLatencySamples());
        plugin.releaseResources();

        std::cout << juce::JSON::toString (juce::var (info)) << std::endl;
        return 0;
    });
}

int runParams (const juce::StringArray& args)
{
    // Prints one tab-separated line per parameter: index, id, name, default, steps and the current
    // value as text. The plug-in is never prepared, and since params accepts no options the
    // session uses the default rate and block size.
    return withSession (args, paramsOptions, [] (const Options& o, PluginSession& session) {
        // The steps as the module publishes them: a discrete parameter's count of values, or
        // "continuous".
        for (auto* p : session.plugin().getParameters())
            std::cout << p->getParameterIndex() << '\t' << session.idOf (*p) << '\t' << p->getName (256) << '\t'
                      << p->getDefaultValue() << '\t' << (p->isDiscrete() ? juce::String (p->getNumSteps()) : "continuous")
                      << '\t' << p->getText (p->getValue(), 256) << '\n';
        return 0;
    });
}

int runRender (const juce::StringArray& args)
{
    const auto o = parseOptions (args, renderOptions);
    if (o.error.isNotEmpty())
        return fail (o.error);
    if (o.in.isEmpty() || o.out.isEmpty())
        return fail ("render needs --in and --out");

    auto signal = loadSignal (o.in, o.rate);
    if (signal.error.isNotEmpty())
        return fail (signal.error);
    // A signal that brings its own sample rate overrides --rate. The session, the side chain and
    // the written file all follow this value.
    const double rate = signal.sampleRate > 0.0 ? signal.sampleRate : o.rate;

    SignalResult side;
    if (o.sidechain.isNotEmpty())
    {
        // Asks for the rate of the main signal rather than o.rate, since both pass through the
        // same session.
        side = loadSignal (o.sidechain, rate);
        if (side.error.isNotEmpty())
            return fail (side.error);
    }

    PluginSession session (o.bundle, rate, o.block);
    if (! session.ok())
        return fail (session.error());
    auto& plugin = session.plugin();

    if (! configureBuses (plugin, signal.audio.getNumChannels(), o.sidechain.isNotEmpty()))
        return fail ("the plug-in refused the bus layout");

    // Loaded before the --set values, so that these override single parameters of the saved state.
    if (const auto error = loadStateFile (plugin, o.stateIn); error.isNotEmpty())
        return fail (error);

    if (const auto error = applySettings (session, o.sets); error.isNotEmpty())
        return fail (error);

    // Prepared only after layout, state and settings are in place, so that the latency at the
    // start reflects them.
    plugin.prepareToPlay (rate, o.block);
    pumpMessages (plugin);
    const int latency = plugin.getLatencySamples();
    // A copy, because renderThrough overwrites signal.audio with the output and the summary needs
    // the levels of both.
    juce::AudioBuffer<float> input (signal.audio);
    const double elapsed = renderThrough (plugin, signal.audio, side.audio.getNumChannels() > 0 ? &side.audio : nullptr, o.block);
    // Lets a latency change announced during the render arrive before the final value is read.
    pumpMessages (plugin);
    const int finalLatency = plugin.getLatencySamples();
    plugin.releaseResources();

    if (const auto error = saveStateFile (plugin, o.stateOut); error.isNotEmpty())
        return fail (error);

    // The output is written as rendered, so its start still holds the latency; only the level
    // comparison below allows for it.
    if (const auto error = writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (o.out), signal.audio, rate); error.isNotEmpty())
        return fail (error);

    const int n = signal.audio.getNumSamples();
    // Lines up the two level ranges. With n = 48000 and a latency of 256, 47744 samples are
    // compared: input 0 to 47743 against output 256 to 47999. A latency longer than the signal
    // leaves nothing to compare.
    const int compared = std::max (0, n - finalLatency);
    const double seconds = (double) n / rate;

    auto* summary = new juce::DynamicObject();
    summary->setProperty ("latency", finalLatency);
    summary->setProperty ("latencyAtStart", latency);
    summary->setProperty ("input", levelsJson (measure (input, 0, compared)));
    summary->setProperty ("output", levelsJson (measure (signal.audio, finalLatency, compared)));
    summary->setProperty ("seconds", seconds);
    // Signal length over processing time, to one decimal: 10 s rendered in 0.3 s gives 33.3. It is
    // 0 if the clock measured no time.
    summary->setProperty ("realTimeFactor", elapsed > 0.0 ? std::round (seconds / elapsed * 10.0) / 10.0 : 0.0);
    std::cout << juce::JSON::toString (juce::var (summary)) << std::endl;
    return 0;
}

int runBench (const juce::StringArray& args)
{
    // Renders generated noise as fast as the plug-in allows and discards the audio; only the
    // timing is reported.
    return withSession (args, benchOptions, [] (const Options& o, PluginSession& session) {
        auto& plugin = session.plugin();
        if (! configureBuses (plugin, 2, false))
            return fail ("the plug-in refused a stereo layout");
        if (const auto error = applySettings (session, o.sets); error.isNotEmpty())
            return fail (error);

        auto signal = loadSignal ("noise:-12:" + juce::String (o.seconds), o.rate);
        plugin.prepareToPlay (o.rate, o.block);
        // Only the block loop is timed, including its buffer copies; loading, preparing and making
        // the noise are left out.
        const double elapsed = renderThrough (plugin, signal.audio, nullptr, o.block);
        plugin.releaseResources();

        auto* summary = new juce::DynamicObject();
        summary->setProperty ("seconds", o.seconds);
        summary->setProperty ("block", o.block);
        summary->setProperty ("realTimeFactor", elapsed > 0.0 ? std::round (o.seconds / elapsed * 10.0) / 10.0 : 0.0);
        std::cout << juce::JSON::toString (juce::var (summary)) << std::endl;
        return 0;
    });
}

namespace
{
// Plays the signal (looped) through the plug-in in real time, block by block, on a thread of its
// own, as a host's audio thread does.
class LiveAudioThread : public juce::Thread
{
public:
    // Keeps references to the plug-in and the signal, so both must outlive the thread.
    LiveAudioThread (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& s, double r, int b)
        : juce::Thread ("kv5r-host audio")
        , plugin (p)
        , signal (s)
        , rate (r)
        , block (b)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> work (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;
        const int length = signal.getNumSamples();
        // The real time that one block lasts: 512 samples at 48000 Hz are about 10.67 ms.
        const double blockMs = 1000.0 * block / rate;
        double due = juce::Time::getMillisecondCounterHiRes();
        int position = 0;

        while (! threadShouldExit())
        {
            work.clear();
            // The position wraps sample by sample and carries over between blocks, so a signal
            // shorter than a block still loops without a gap. An empty signal plays as silence, a
            // mono one goes to the first two channels, and further channels stay silent.
            for (int i = 0; i < block && length > 0; ++i, position = (position + 1) % length)
                for (int c = 0; c < std::min (2, work.getNumChannels()); ++c)
                    work.setSample (c, i, signal.getSample (std::min (c, signal.getNumChannels() - 1), position));

            plugin.processBlock (work, midi);
            ++blocks;

            // The due time advances from the previous due time, not from now, so the fractions
            // that the whole-millisecond sleep drops do not add up: a wait of 7.9 ms sleeps 7, and
            // the next wait makes up for the rest. After a late block the thread goes on without
            // sleeping until it has caught up.
            due += blockMs;
            const double wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
            else
                ++late;
        }
    }

    // Atomic because the audio thread writes them while another thread may read them. A block is
    // late if it was finished no earlier than the next one was due.
    std::atomic<int> blocks { 0 }, late { 0 };

private:
    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& signal;
    const double rate;
    const int block;
};
} // namespace

int runLive (const juce::StringArray& args)
{
    // Does its own parsing and loading instead of using withSession, because the signal's rate
    // must be known before the session is made.
    const auto o = parseOptions (args, runOptions);
    if (o.error.isNotEmpty())
        return fail (o.error);

    auto signal = loadSignal (o.in.isNotEmpty() ? o.in : juce::String ("sine:1000:-12:1"), o.rate);
    if (signal.error.isNotEmpty())
        return fail (signal.error);
    const double rate = signal.sampleRate > 0.0 ? signal.sampleRate : o.rate;

    PluginSession session (o.bundle, rate, o.block);
    if (! session.ok())
        return fail (session.error());
    auto& plugin = session.plugin();
    if (! configureBuses (plugin, 2, false))
        return fail ("the plug-in refused a stereo layout");
    if (const auto error = loadStateFile (plugin, o.stateIn); error.isNotEmpty())
        return fail (error);
    if (const auto error = applySettings (session, o.sets); error.isNotEmpty())
        return fail (error);

    // Checked only for --editor, so a run without it works where no display exists. An empty
    // DISPLAY counts as unset.
    const char* display = std::getenv ("DISPLAY");
    if (o.editor && (display == nullptr || *display == 0))
        return fail ("--editor needs an X display");
    if (o.editor)
        tolerateLostWindowErrors();

    // Tells the plug-in that it plays live, before it is prepared.
    plugin.setNonRealtime (false);
    plugin.prepareToPlay (rate, o.block);

    // With --editor the editor is open the whole time, as a host shows it (the framework's VST3
    // hosting editor embedding the plug-in's own view).
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (o.editor)
    {
        // The caller owns the returned editor. The unique_ptr is declared before the audio thread,
        // and the editor is created before playback starts.
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return fail ("the plug-in has no editor");
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // The audio thread plays while this thread runs the message loop (the plug-in's timers and
    // asynchronous calls need it).
    LiveAudioThread audio (plugin, signal.audio, rate, o.block);
    audio.startThread (juce::Thread::Priority::high);
    // Blocks here for the whole run; at the limit of 3600 s the product is 3,600,000 ms, which
    // fits an int.
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (o.seconds * 1000.0));
    // Playback has to end before the editor is taken down and the resources are released, because
    // the thread calls processBlock without a lock. The thread looks at its exit flag once per
    // block.
    audio.stopThread (2000);

    if (editor != nullptr)
    {
        editor->removeFromDesktop();
        // The processor keeps a pointer to its active editor, and this call makes it forget the
        // editor before it is deleted.
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }
    plugin.releaseResources();
    // Saved after playback, so changes made in the editor during the run are included.
    if (const auto error = saveStateFile (plugin, o.stateOut); error.isNotEmpty())
        return fail (error);

    auto* summary = new juce::DynamicObject();
    summary->setProperty ("seconds", o.seconds);
    // Read after the thread has been stopped, when the counts no longer change.
    summary->setProperty ("blocks", audio.blocks.load());
    summary->setProperty ("lateBlocks", audio.late.load());
    if (o.editor)
        summary->setProperty ("editor", true);
    std::cout << juce::JSON::toString (juce::var (summary)) << std::endl;
    return 0;
}
