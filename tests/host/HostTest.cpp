// The module as a host loads it: kv5r-host reports its identity and parameters and renders
// audio through it, time-aligned with the latency it reports.
#include "processor/TarnelCompressorProcessor.h"
#include "support/BuiltPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult runProgram (const juce::StringArray& args)
{
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    // A Debug build of the framework (the host's and the module's own) announces its version;
    // those lines are not the host's.
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (! line.startsWith ("JUCE v"))
            lines.add (line);
    result.output = lines.joinIntoString ("\n");
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

RunResult runHost (juce::StringArray args)
{
    args.insert (0, builtpaths::hostProgram);
    return runProgram (args);
}

juce::var parseJson (const juce::String& text)
{
    // The JSON summary is the last thing printed; anything before it is the plug-in's own.
    return juce::JSON::parse (text.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
}

// Files in a folder of this test process's own, removed when it ends.
juce::File tempFile (const juce::String& name)
{
    struct Folder
    {
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }
        const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("kv5r-host-test-" + juce::String ((int) ::getpid()));
    };
    static const Folder folder;
    return folder.file.getChildFile (name);
}

std::vector<float> noiseSignal (int n, float amplitude)
{
    juce::Random random (42);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return v;
}

void writeStereoWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> buffer;
    if (reader != nullptr)
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return buffer;
}
} // namespace

TEST (Host, InfoListsTheIdentityBusesAndParameters)
{
    const auto run = runHost ({ "info", builtpaths::bundle });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto info = parseJson (run.output);
    EXPECT_EQ (info["name"].toString(), "KV-5R");
    EXPECT_EQ (info["maker"].toString(), "Brovane");
    EXPECT_EQ (info["version"].toString(), "1.0.114");
    EXPECT_TRUE (info["category"].toString().contains ("Fx"));
    EXPECT_TRUE ((bool) info["stringIds"]);
    // The host bypass is the plug-in's own "bypass", so the wrapper adds no parameter of its own.
    EXPECT_EQ ((int) info["parameters"], 432);

    // The main pairs a host may choose: mono to mono, mono to stereo, stereo to stereo.
    juce::StringArray pairs;
    if (const auto* layouts = info["layouts"].getArray())
        for (const auto& l : *layouts)
            pairs.addIfNotAlreadyThere (l["input"].toString() + ">" + l["output"].toString());
    pairs.sort (false);
    EXPECT_EQ (pairs.joinIntoString (" "), "mono>mono mono>stereo stereo>stereo");

    const auto* buses = info["buses"].getArray();
    ASSERT_NE (buses, nullptr);
    ASSERT_EQ (buses->size(), 3);
    EXPECT_EQ ((*buses)[1]["name"].toString(), "Sidechain");
    EXPECT_FALSE ((bool) (*buses)[1]["enabledByDefault"]);
}

TEST (Host, ParamsShowStringIdsAndValueTexts)
{
    const auto run = runHost ({ "params", builtpaths::bundle });
    ASSERT_EQ (run.exitCode, 0);
    auto lines = juce::StringArray::fromLines (run.output.trim());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 432);
    EXPECT_TRUE (lines[0].startsWith ("0\tchainSize\t"));
    EXPECT_TRUE (lines[4].startsWith ("4\tthreshold\tThreshold\t")) << lines[4];
    EXPECT_TRUE (lines[4].endsWith ("-30.0 dB")) << lines[4];
    EXPECT_TRUE (lines[431].startsWith ("431\tsectionSend5_6\tSend 5F\t")) << lines[431];
}

// Hosts offer a discrete parameter's values as a list and step through them; a continuous one
// they sweep. Every int, bool and choice parameter reaches the host with its count of values,
// every float as continuous (its snapping is the module's own).
TEST (Host, IntBoolAndChoiceParametersReachTheHostAsDiscrete)
{
    const auto run = runHost ({ "params", builtpaths::bundle });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto lines = juce::StringArray::fromLines (run.output.trim());
    lines.removeEmptyStrings();

    TarnelCompressorProcessor processor;
    const auto& ours = processor.getParameters();
    ASSERT_EQ (lines.size(), ours.size());
    int discrete = 0;
    for (int i = 0; i < ours.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (ours[i]);
        ASSERT_NE (p, nullptr);
        const auto columns = juce::StringArray::fromTokens (lines[i], "\t", "");
        ASSERT_EQ (columns.size(), 6) << lines[i];
        ASSERT_EQ (columns[1], p->getParameterID()) << "host order";

        const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
        const auto expected = isFloat ? juce::String ("continuous") : juce::String (p->getNumSteps());
        EXPECT_EQ (columns[4], expected) << lines[i];
        discrete += isFloat ? 0 : 1;
    }
    // The chain size (10 values), the slot lanes (7) and every switch and choice.
    EXPECT_EQ (lines[0].upToLastOccurrenceOf ("\t", false, false), "0\tchainSize\tChain Size\t0\t10");
    EXPECT_EQ (discrete, 2 + 10 * 17 + 10);
}

TEST (Host, BadInputGivesAOneLineErrorAndNonZeroExit)
{
    const auto missing = tempFile ("does-not-exist.wav").getFullPathName();
    const auto out = tempFile ("bad-input-out.wav").getFullPathName();
    const juce::StringArray cases[] = {
        { "info", "/no/such/bundle.vst3" },
        { "render", builtpaths::bundle, "--in", missing, "--out", out },
        { "render", builtpaths::bundle, "--in", "sine:1000:-20:0.1", "--out", out, "--set", "noSuchId=3" },
        { "render", builtpaths::bundle, "--in", "sine:abc:-20:0.1", "--out", out },
        { "bench", builtpaths::bundle, "--seconds", "-1" },
        { "frobnicate" },
    };
    for (const auto& args : cases)
    {
        const auto run = runHost (args);
        EXPECT_NE (run.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
    }
}

namespace
{
// Renders a noise file through the bundle and checks the output is the input delayed by exactly
// the latency the host reports.
void expectTransparentRender (const juce::String& tag, double rate, const juce::StringArray& sets)
{
    const auto in = noiseSignal ((int) (rate * 0.5), 0.1f);
    // ctest runs tests in parallel processes: every test keeps to files of its own.
    const auto inFile = tempFile (tag + "-in-" + juce::String ((int) rate) + ".wav");
    const auto outFile = tempFile (tag + "-out-" + juce::String ((int) rate) + ".wav");
    writeStereoWav (inFile, in, in, rate);

    juce::StringArray args { "render", builtpaths::bundle, "--in", inFile.getFullPathName(), "--out", outFile.getFullPathName(), "--block", "256" };
    for (const auto& s : sets)
        args.addArray ({ "--set", s });
    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const int latency = (int) parseJson (run.output)["latency"];
    EXPECT_GT (latency, 0);

    const auto out = readWav (outFile);
    ASSERT_EQ (out.getNumSamples(), (int) in.size());
    for (int c = 0; c < 2; ++c)
        for (int i = latency; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (c, i), in[(size_t) (i - latency)], 1e-6f) << "rate " << rate << " sample " << i;
}

juce::StringArray transparentChain (int slots)
{
    juce::StringArray sets { "chainSize=" + juce::String (slots) };
    for (int s = 0; s < slots; ++s)
        sets.add ((s == 0 ? juce::String ("threshold") : "threshold_s" + juce::String (s + 1)) + "=0");
    return sets;
}
} // namespace

TEST (Host, TenSlotSeriesChainIsTimeAligned)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        expectTransparentRender ("series", rate, transparentChain (10));
}

TEST (Host, ParallelSectionIsTimeAligned)
{
    // One lane with the default gains: half the lane plus half the aligned dry lane.
    auto sets = transparentChain (3);
    sets.addArray ({ "slotLane=1", "slotLane_s2=1", "slotLane_s3=0" });
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        expectTransparentRender ("parallel", rate, sets);
}

TEST (Host, StateRoundTripsThroughTheHost)
{
    // Settings that touch every kind of parameter, the routing and the section gains.
    const juce::StringArray sets { "chainSize=4", "circuitType=KV-76", "threshold=-33.3", "ratio=7.5",
                                   "attack=2.5", "circuitType_s2=KV-670", "timeConstant_s2=3", "stereoMode_s2=M/S",
                                   "slotLane_s3=2", "slotLane_s4=2", "sectionRet1_2=0.8", "sectionDrive1=3",
                                   "distortion_s3=0.4", "autoGain_s4=1", "makeupGainB_s2=2.5" };
    const auto stateFile = tempFile ("round-trip.state");
    const auto firstOut = tempFile ("round-trip-1.wav");
    const auto secondOut = tempFile ("round-trip-2.wav");
    stateFile.deleteFile();

    juce::StringArray first { "render", builtpaths::bundle, "--in", "noise:-12:0.5", "--out", firstOut.getFullPathName(),
                              "--state-out", stateFile.getFullPathName() };
    for (const auto& s : sets)
        first.addArray ({ "--set", s });
    const auto a = runHost (first);
    ASSERT_EQ (a.exitCode, 0) << a.output;
    ASSERT_TRUE (stateFile.existsAsFile());

    const auto secondState = tempFile ("round-trip-2.state");
    const auto b = runHost ({ "render", builtpaths::bundle, "--in", "noise:-12:0.5", "--out", secondOut.getFullPathName(),
                              "--state-in", stateFile.getFullPathName(), "--state-out", secondState.getFullPathName() });
    ASSERT_EQ (b.exitCode, 0) << b.output;

    // Every value, flag, scale and the bridge identity come back: the second save is the first.
    juce::MemoryBlock saved, resaved;
    ASSERT_TRUE (stateFile.loadFileAsData (saved));
    ASSERT_TRUE (secondState.loadFileAsData (resaved));
    EXPECT_EQ (saved, resaved);
    EXPECT_EQ ((int) parseJson (a.output)["latency"], (int) parseJson (b.output)["latency"]);

    const auto one = readWav (firstOut), two = readWav (secondOut);
    ASSERT_EQ (one.getNumSamples(), two.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < one.getNumSamples(); ++i)
            ASSERT_EQ (one.getSample (c, i), two.getSample (c, i)) << "channel " << c << " sample " << i;
}

namespace
{
void setPlainValue (TarnelCompressorProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

juce::File writeBlock (const juce::String& name, const juce::MemoryBlock& block)
{
    const auto file = tempFile (name);
    // (Replacing a file with no data deletes it.)
    EXPECT_TRUE (block.isEmpty() ? file.deleteFile() && file.create().wasOk() : file.replaceWithData (block.getData(), block.getSize()));
    return file;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

// Besides its own host state, the host takes the state block the plug-in saves itself (as
// kv5r-presets writes it) and hands it to the module as a host restores a plug-in's state:
// the render then is the render with the same settings made by --set.
TEST (Host, StateInTakesThePluginsOwnBlock)
{
    TarnelCompressorProcessor processor;
    setPlainValue (processor, "chainSize", 2.0f);
    setPlainValue (processor, "circuitType", 3.0f);
    setPlainValue (processor, "threshold", -40.0f);
    setPlainValue (processor, "ratio", 8.0f);
    setPlainValue (processor, "threshold_s2", -20.0f);
    juce::MemoryBlock own;
    processor.getStateInformation (own);
    const auto stateFile = writeBlock ("own-block.state", own);

    const auto withState = tempFile ("own-block-state.wav"), withSets = tempFile ("own-block-sets.wav"),
               plain = tempFile ("own-block-default.wav");
    const juce::String in = "noise:-12:0.5";
    const auto a = runHost ({ "render", builtpaths::bundle, "--in", in, "--out", withState.getFullPathName(), "--state-in",
                              stateFile.getFullPathName() });
    ASSERT_EQ (a.exitCode, 0) << a.output;
    const auto b = runHost ({ "render", builtpaths::bundle, "--in", in, "--out", withSets.getFullPathName(), "--set", "chainSize=2",
                              "--set", "circuitType=KV-76", "--set", "threshold=-40", "--set", "ratio=8", "--set", "threshold_s2=-20" });
    ASSERT_EQ (b.exitCode, 0) << b.output;
    const auto c = runHost ({ "render", builtpaths::bundle, "--in", in, "--out", plain.getFullPathName() });
    ASSERT_EQ (c.exitCode, 0) << c.output;

    EXPECT_TRUE (sameSamples (readWav (withState), readWav (withSets)));
    EXPECT_FALSE (sameSamples (readWav (withState), readWav (plain)));
    EXPECT_EQ ((int) parseJson (a.output)["latency"], (int) parseJson (b.output)["latency"]);
}

// A state file the plug-in does not take is one clear error, not a render of the defaults.
TEST (Host, StateInThePluginDoesNotTakeIsAnError)
{
    juce::MemoryBlock junk (100);
    juce::Random random (7);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);

    const auto xmlBlock = [] (const juce::XmlElement& xml) {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    };
    juce::XmlElement otherRoot ("Preset");
    otherRoot.setAttribute ("ratio", 4);
    juce::XmlElement controllerOnly ("VST3PluginState");
    controllerOnly.createNewChildElement ("IEditController")->addTextElement (junk.toBase64Encoding());
    juce::XmlElement junkComponent ("VST3PluginState");
    junkComponent.createNewChildElement ("IComponent")->addTextElement (junk.toBase64Encoding());

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        const char* says;
    };
    const Case cases[] = {
        { "junk", junk, "did not take" },
        { "empty", {}, "holds no state" },
        { "another XML root", xmlBlock (otherRoot), "did not take" },
        { "host state without a component state", xmlBlock (controllerOnly), "holds no state" },
        { "host state with a junk component state", xmlBlock (junkComponent), "did not take" },
    };
    const auto out = tempFile ("refused-state.wav");
    for (const auto& c : cases)
    {
        const auto file = writeBlock ("refused.state", c.block);
        const auto run = runHost ({ "render", builtpaths::bundle, "--in", "sine:1000:-20:0.1", "--out", out.getFullPathName(),
                                    "--state-in", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << c.name << ": " << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.says) && run.output.contains (file.getFullPathName())) << c.name << ": " << run.output;
    }
}

// No command ignores an option: one it does not take is refused before anything runs.
TEST (Host, EveryCommandRefusesTheOptionsItDoesNotTake)
{
    const auto out = tempFile ("refused-option.wav").getFullPathName();
    const auto state = tempFile ("refused-option.state").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        const char* refused;
    };
    const Case cases[] = {
        { { "info", builtpaths::bundle, "--in", "noise:-12:1" }, "--in" },
        { { "params", builtpaths::bundle, "--rate", "44100" }, "--rate" },
        { { "render", builtpaths::bundle, "--in", "noise:-12:0.1", "--out", out, "--seconds", "1" }, "--seconds" },
        { { "render", builtpaths::bundle, "--in", "noise:-12:0.1", "--out", out, "--editor" }, "--editor" },
        { { "bench", builtpaths::bundle, "--state-out", state }, "--state-out" },
        { { "bench", builtpaths::bundle, "--in", "noise:-12:1" }, "--in" },
        { { "run", builtpaths::bundle, "--seconds", "0.2", "--out", out }, "--out" },
        { { "run", builtpaths::bundle, "--seconds", "0.2", "--sidechain", "noise:-12:1" }, "--sidechain" },
    };
    for (const auto& c : cases)
    {
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, 1) << c.args.joinIntoString (" ");
        EXPECT_EQ (run.output.trim(), "kv5r-host: " + c.args[0] + " does not take " + c.refused) << c.args.joinIntoString (" ");
    }
    EXPECT_FALSE (juce::File (out).exists());
    EXPECT_FALSE (juce::File (state).exists());
}

// run restores --state-in before it plays and writes --state-out once it stopped, as render does.
TEST (Host, RunRestoresAndWritesItsStateFiles)
{
    const auto first = tempFile ("run-first.state"), second = tempFile ("run-second.state");
    first.deleteFile();
    second.deleteFile();
    const auto a = runHost ({ "run", builtpaths::bundle, "--seconds", "0.3", "--set", "threshold=-33", "--set", "ratio=6",
                              "--state-out", first.getFullPathName() });
    ASSERT_EQ (a.exitCode, 0) << a.output;
    const auto b = runHost ({ "run", builtpaths::bundle, "--seconds", "0.3", "--state-in", first.getFullPathName(), "--state-out",
                              second.getFullPathName() });
    ASSERT_EQ (b.exitCode, 0) << b.output;

    // The state that went through both runs renders as the settings themselves.
    const auto fromState = tempFile ("run-state.wav"), fromSets = tempFile ("run-sets.wav");
    ASSERT_EQ (runHost ({ "render", builtpaths::bundle, "--in", "noise:-12:0.3", "--out", fromState.getFullPathName(), "--state-in",
                          second.getFullPathName() })
                   .exitCode,
               0);
    ASSERT_EQ (runHost ({ "render", builtpaths::bundle, "--in", "noise:-12:0.3", "--out", fromSets.getFullPathName(), "--set",
                          "threshold=-33", "--set", "ratio=6" })
                   .exitCode,
               0);
    EXPECT_TRUE (sameSamples (readWav (fromState), readWav (fromSets)));

    const auto missing = runHost ({ "run", builtpaths::bundle, "--seconds", "0.3", "--state-in", tempFile ("no-such.state").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.contains ("cannot read state file")) << missing.output;
}

// A state file whose component state claims more bytes than its base-64 text can hold is
// refused with one line before anything is decoded (the framework would reserve the claimed
// size first: a damaged prefix aborted the host, a large one took gigabytes).
TEST (Host, DamagedStateSizePrefixIsOneClearError)
{
    const auto good = tempFile ("prefix-good.state");
    const auto out = tempFile ("prefix-out.wav");
    const auto saved = runHost ({ "render", builtpaths::bundle, "--in", "sine:1000:-20:0.1", "--out", out.getFullPathName(),
                                  "--state-out", good.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    juce::MemoryBlock block;
    ASSERT_TRUE (good.loadFileAsData (block));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    const auto text = component->getAllSubText();
    const auto encoded = text.fromFirstOccurrenceOf (".", false, false);

    for (const juce::String prefix : { "2000000000", "99999999999999999999", "-5", "12x", "", "1e9" })
    {
        component->deleteAllTextElements();
        component->addTextElement (prefix + "." + encoded);
        juce::MemoryBlock damaged;
        juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
        const auto file = tempFile ("prefix-damaged.state");
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto run = runHost ({ "render", builtpaths::bundle, "--in", "sine:1000:-20:0.1", "--out", out.getFullPathName(),
                                    "--state-in", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << prefix << ": " << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
        EXPECT_TRUE (run.output.contains ("size prefix")) << run.output;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0) << prefix;
    }

    // The undamaged prefix still loads.
    const auto again = runHost ({ "render", builtpaths::bundle, "--in", "sine:1000:-20:0.1", "--out", out.getFullPathName(),
                                  "--state-in", good.getFullPathName() });
    EXPECT_EQ (again.exitCode, 0) << again.output;
}

// Levels of a signal that holds NaN are measured on its finite samples, and the rest counted.
TEST (Host, LevelsOfInputWithNaNCountTheNonFiniteSamples)
{
    auto in = noiseSignal (4800, 0.25f);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[2000] = std::numeric_limits<float>::infinity();
    const auto inFile = tempFile ("nan-in.wav");
    writeStereoWav (inFile, in, in, 48000.0);

    const auto run = runHost ({ "render", builtpaths::bundle, "--in", inFile.getFullPathName(), "--out",
                                tempFile ("nan-out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto summary = parseJson (run.output);
    const auto input = summary["input"];
    ASSERT_TRUE (input["peakDbfs"].isDouble() || input["peakDbfs"].isInt()) << run.output;
    EXPECT_NEAR ((double) input["peakDbfs"], -12.04, 0.2);
    EXPECT_TRUE (std::isfinite ((double) input["rmsDbfs"]));
    EXPECT_EQ ((int) input["nonFiniteSamples"], 4); // two channels of two bad samples
    EXPECT_FALSE (summary["output"].hasProperty ("nonFiniteSamples"));
}

namespace
{
// A program of that name on the PATH, or an empty text.
juce::String findOnPath (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
        if (folder.isNotEmpty())
            if (const auto file = juce::File (folder).getChildFile (name); file.existsAsFile())
                return file.getFullPathName();
    return {};
}
} // namespace

// A host without a display loads the module, renders and exits without touching X: no
// connection to an X server's socket or port (a plug-in that dialled :0 attached to whatever X
// server listened there, and hung in it or died with it). strace notes every connection the
// host and the module try.
TEST (Host, CommandsWithoutADisplayDialNoXServer)
{
    const auto strace = findOnPath ("strace");
    if (strace.isEmpty() || runProgram ({ strace, "-o", "/dev/null", "true" }).exitCode != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
#if JUCE_DEBUG
    // A Debug build's framework assertion finds a tracer on the process and breaks into it with
    // kill (0, SIGTRAP), which stops the traced host and every process of its group.
    GTEST_SKIP() << "a Debug build's assertions stop a traced program: traced in Release builds";
#endif

    const auto log = tempFile ("headless-connects.txt");
    const juce::StringArray commands[] = {
        { "info", builtpaths::bundle },
        { "params", builtpaths::bundle },
        { "render", builtpaths::bundle, "--in", "sine:1000:-6:0.5", "--out", tempFile ("headless.wav").getFullPathName() },
        { "bench", builtpaths::bundle, "--seconds", "0.5" },
    };
    for (const auto& command : commands)
    {
        log.deleteFile();
        // The leak checker of a sanitizer build traces the process itself, which strace prevents.
        // setsid: whatever signals its own process group reaches neither the test nor ctest.
        juce::StringArray args { strace, "-f", "-e", "trace=connect", "-o", log.getFullPathName(), "setsid", "--wait",
                                 "env", "-u", "DISPLAY", "ASAN_OPTIONS=detect_leaks=0", builtpaths::hostProgram };
        args.addArray (command);
        const auto run = runProgram (args);
        EXPECT_EQ (run.exitCode, 0) << command[0] << ": " << run.output;

        const auto trace = log.loadFileAsString();
        ASSERT_TRUE (trace.contains ("+++ exited with 0 +++")) << command[0] << ": no trace\n"
                                                               << trace;
        for (const auto& line : juce::StringArray::fromLines (trace))
        {
            const bool dialsX = line.contains ("connect(") && (line.contains ("X11-unix") || line.contains ("htons(6000)"));
            EXPECT_FALSE (dialsX) << command[0] << ": " << line;
        }
    }
}
