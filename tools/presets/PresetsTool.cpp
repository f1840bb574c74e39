/*
    kv5r-presets list
        One line per preset, tab-separated: index, name, circuit, grLo, grHi.
    kv5r-presets state NAME FILE
        Loads the preset of that name into a fresh processor as the editor would and writes the
        state block the plug-in saves for a host to FILE (kv5r-host render and snapshot take it
        with --state-in, as they take their own host state).
    kv5r-presets check [K/N]
        Runs every factory preset on white noise from -36 to 0 dBFS peak in 3 dB steps (the same
        noise keys the side chain) and prints whether the output stayed finite and the mean gain
        reduction per level, read from the level history. Fails on non-finite output, and on a
        suggested range (grHi above 0) that no level reaches: a level inside the range, or two
        neighbouring levels on either side of it. With K/N only every N-th preset from the K-th
        (1-based) runs, so N runs side by side cover them all; each preset's noise has its own
        seed, so its result does not depend on which others ran.
*/
#include "presets/PresetStore.h"
#include "processor/TarnelCompressorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::String number (float v)
{
    return juce::String (v, 2);
}

int list()
{
    TarnelCompressorProcessor processor;
    PresetStore store (processor.parameters);
    store.ensureLoaded();
    for (int i = 0; i < store.entries.size(); ++i)
    {
        const auto& e = store.entries.getReference (i);
        std::cout << i << '\t' << e.name << '\t' << presets::presetCircuitName (e.circuit) << '\t'
                  << number (e.grLo) << '\t' << number (e.grHi) << '\n';
    }
    return 0;
}

int indexOfName (const PresetStore& store, const juce::String& name)
{
    for (int i = 0; i < store.entries.size(); ++i)
        if (store.entries.getReference (i).name == name)
            return i;
    return -1;
}

int state (const juce::String& name, const juce::String& path)
{
    TarnelCompressorProcessor processor;
    PresetStore store (processor.parameters);
    store.ensureLoaded();
    const int index = indexOfName (store, name);
    if (index < 0)
    {
        std::cerr << "kv5r-presets: no preset named \"" << name << "\"\n";
        return 1;
    }
    if (! store.loadPreset (index))
    {
        std::cerr << "kv5r-presets: " << store.lastError << '\n';
        return 1;
    }

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.replaceWithData (data.getData(), data.getSize()) || file.getSize() != (juce::int64) data.getSize())
    {
        std::cerr << "kv5r-presets: cannot write " << file.getFullPathName() << '\n';
        return 1;
    }
    return 0;
}

struct Measurement
{
    bool finite = true;
    float meanGr = 0.0f;
};

// One second of noise at a peak level; the gain reduction is averaged over the last half.
Measurement measure (TarnelCompressorProcessor& processor, float levelDb, juce::Random& random)
{
    processor.reset();
    const float peak = juce::Decibels::decibelsToGain (levelDb);
    const int total = (int) sampleRate;
    const int channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    Measurement m;
    int measureFrom = -1;

    for (int pos = 0; pos < total; pos += blockSize)
    {
        if (measureFrom < 0 && pos >= total / 2)
            measureFrom = processor.historyWriteIndex.load();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, peak * (2.0f * random.nextFloat() - 1.0f));
        for (int ch = 2; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, buffer, ch - 2, 0, blockSize);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < processor.getMainBusNumOutputChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                m.finite = m.finite && std::isfinite (buffer.getSample (ch, i));
    }

    const int end = processor.historyWriteIndex.load();
    double sum = 0.0;
    int count = 0;
    for (int i = measureFrom; i != end; i = (i + 1) % TarnelCompressorProcessor::historySize)
    {
        sum += processor.levelHistory[(size_t) i].gainReduction;
        ++count;
    }
    m.meanGr = count > 0 ? (float) (sum / count) : 0.0f;
    return m;
}

// "K/N" with 1 <= K <= N into first = K - 1 and step = N; false for anything else.
bool parseShard (const juce::String& text, int& first, int& step)
{
    const auto k = text.upToFirstOccurrenceOf ("/", false, false);
    const auto n = text.fromFirstOccurrenceOf ("/", false, false);
    if (! text.contains ("/") || ! k.containsOnly ("0123456789") || ! n.containsOnly ("0123456789")
        || k.isEmpty() || n.isEmpty() || k.length() > 6 || n.length() > 6)
        return false;
    first = k.getIntValue() - 1;
    step = n.getIntValue();
    return first >= 0 && first < step;
}

int check (int first, int step)
{
    TarnelCompressorProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! processor.setBusesLayout (layout))
    {
        std::cerr << "kv5r-presets: the side-chain layout was refused\n";
        return 1;
    }
    processor.prepareToPlay (sampleRate, blockSize);
    PresetStore store (processor.parameters); // factory presets only: the user's files stay unread
    int failures = 0;

    for (int index = first; index < store.entries.size(); index += step)
    {
        juce::Random random (19 + index);
        const auto entry = store.entries[index];
        store.loadPreset (index);
        bool finite = true, reached = entry.grHi <= 0.0f;
        float previous = -1.0f;
        juce::String levels;
        for (int level = 0; level <= 12; ++level)
        {
            const auto m = measure (processor, -36.0f + 3.0f * (float) level, random);
            finite = finite && m.finite;
            const float gr = m.meanGr;
            if (gr >= entry.grLo && gr <= entry.grHi)
                reached = true;
            if (previous >= 0.0f && ((previous < entry.grLo && gr > entry.grHi) || (previous > entry.grHi && gr < entry.grLo)))
                reached = true;
            previous = gr;
            levels << ' ' << juce::String (gr, 1);
        }

        const bool ok = finite && reached;
        failures += ok ? 0 : 1;
        std::cout << (ok ? "ok  " : "FAIL") << '\t' << index << '\t' << entry.name << '\t' << (finite ? "finite" : "NON-FINITE")
                  << "\trange " << number (entry.grLo) << ".." << number (entry.grHi) << (reached ? "" : " not reached")
                  << "\tmean GR" << levels << '\n';
    }

    std::cout << (failures == 0 ? "all presets passed" : juce::String (failures) + " presets failed") << '\n';
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::String command = argc > 1 ? juce::String::fromUTF8 (argv[1]) : juce::String();

    if (command == "list" && argc == 2)
        return list();
    if (command == "state" && argc == 4)
        return state (juce::String::fromUTF8 (argv[2]), juce::String::fromUTF8 (argv[3]));
    if (command == "check" && argc == 2)
        return check (0, 1);
    if (int first = 0, step = 1; command == "check" && argc == 3 && parseShard (juce::String::fromUTF8 (argv[2]), first, step))
        return check (first, step);

    std::cerr << "usage: kv5r-presets list | state NAME FILE | check [K/N]\n";
    return 2;
}
