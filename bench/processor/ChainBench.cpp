// Prints the real-time factor of the whole processor at 48 kHz stereo, 512-sample blocks:
// 1, 5 and 10 slots in series and one parallel section of six lanes, for every circuit.
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <chrono>
#include <cstdio>

namespace
{
// Each table cell builds a processor of its own, sets its slots through the parameters, prepares
// it and then times blocks of noise, so no state carries over between cells. Parameters are set by
// plain value and converted to the normalised range on the way; an id the processor does not know
// is skipped silently.
void set (TarnelCompressorProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::String slotId (const char* base, int slot)
{
    // Slot 0 keeps the bare id, and later slots count from 2: slot 1 of "threshold" is
    // "threshold_s2".
    return slot == 0 ? juce::String (base) : juce::String (base) + "_s" + juce::String (slot + 1);
}

double realTimeFactor (int circuit, int slots, bool parallel)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr double seconds = 2.0;

    TarnelCompressorProcessor p;
    set (p, "chainSize", (float) slots);
    for (int s = 0; s < slots; ++s)
    {
        set (p, slotId ("circuitType", s), (float) circuit);
        set (p, slotId ("threshold", s), -30.0f);
        set (p, slotId ("distortion", s), 0.3f);
        if (parallel)
            set (p, slotId ("slotLane", s), (float) (s % 6 + 1));
    }
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (1);
    // Rounds down to whole blocks: 96000 / 512 = 187.5 gives 187.
    const int blocks = (int) (seconds * rate / block);

    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is refilled each time because processing works in place; the fill lies inside
        // the timed span, so its cost counts too.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        p.processBlock (buffer, midi);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // Audio seconds over elapsed seconds: 187 blocks hold about 1.995 s, so a run of 0.02 s gives
    // about 100.
    return elapsed > 0.0 ? (blocks * block / rate) / elapsed : 0.0;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::printf ("real-time factor, 48 kHz stereo, 512-sample blocks, character 0.3\n");
    std::printf ("%-8s %10s %10s %10s %12s\n", "circuit", "1 slot", "5 slots", "10 slots", "6 lanes");
    for (int c = 0; c < numCircuits; ++c)
        std::printf ("%-8s %10.1f %10.1f %10.1f %12.1f\n", circuitInfo (c).displayName, realTimeFactor (c, 1, false),
                     realTimeFactor (c, 5, false), realTimeFactor (c, 10, false), realTimeFactor (c, 6, true));
    return 0;
}
