// Two threads on one processor, as a host and an editor drive it: the audio thread processes
// blocks (side chain on and off) while the message thread sets random parameters, saves and
// loads state, changes chain size, lanes and circuits, reports the latency and reads what the
// editor reads (meters, the level history). Under ThreadSanitizer (`./kv5r tsan`) any data race
// between the two is a report; in the plain build the test checks that the output stays finite.
// The run is bounded by a number of rounds, KV5R_STRESS_ROUNDS (default 150).
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace testsupport;

namespace
{
int stressRounds()
{
    if (const char* text = std::getenv ("KV5R_STRESS_ROUNDS"))
        return std::max (1, std::atoi (text));
    return 150;
}

// One message-thread action per round, chosen at random.
void messageThreadRound (TarnelCompressorProcessor& p, juce::Random& random, juce::MemoryBlock& saved)
{
    auto& params = p.getParameters();
    switch (random.nextInt (8))
    {
        case 0:
            for (int k = 0; k < 8; ++k)
                params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
            break;
        case 1:
            p.getStateInformation (saved);
            break;
        case 2:
            if (saved.getSize() > 0)
                p.setStateInformation (saved.getData(), (int) saved.getSize());
            break;
        case 3:
            setParam (p, "chainSize", (float) (1 + random.nextInt (10)));
            break;
        case 4:
            setParam (p, "slotLane_s" + juce::String (2 + random.nextInt (9)), (float) random.nextInt (7));
            break;
        case 5:
        {
            const int slot = random.nextInt (10);
            setParam (p, slot == 0 ? juce::String ("circuitType") : "circuitType_s" + juce::String (slot + 1),
                      (float) random.nextInt (9));
            break;
        }
        case 6:
            p.setCircuitWithCompensation (random.nextInt (10), random.nextInt (9));
            break;
        default:
            setParam (p, "slotBypass_s" + juce::String (2 + random.nextInt (9)), random.nextBool() ? 1.0f : 0.0f);
            break;
    }

    // What the editor and the host read meanwhile.
    p.reportPendingLatency();
    const int index = p.historyWriteIndex.load();
    float sum = 0.0f;
    // The records around the write position too: the history panel reads the whole ring.
    for (int k = -64; k <= 64; ++k)
    {
        const auto record = p.levelHistory[(size_t) ((index - k + TarnelCompressorProcessor::historySize)
                                                     % TarnelCompressorProcessor::historySize)]
                                .load();
        sum += record.inputPeak + record.outputPeak + record.gainReduction;
    }
    sum += p.railA.load() + p.activity.load() + p.inputPeak[0].load() + p.outputPeakMax.exchange (0.0f);
    EXPECT_TRUE (std::isfinite (sum));
    juce::ignoreUnused (p.getFocusedCircuitTraits(), p.getChainSize());
}
} // namespace

TEST (ProcessorStress, AudioAndMessageThreadsShareTheProcessorSafely)
{
    TarnelCompressorProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (p.setBusesLayout (layout));
    setParam (p, "distortion", 0.5f);
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (! done.load())
        {
            const int n = 32 + random.nextInt (225);
            buffer.setSize (4, n, false, false, true);
            const bool sidechain = random.nextBool();
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, c < 2 || sidechain ? 0.5f * (2.0f * random.nextFloat() - 1.0f) : 0.0f);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    juce::Random random (7);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const int rounds = stressRounds();
    long waits = 0;
    for (int r = 0; r < rounds; ++r)
    {
        messageThreadRound (p, random, saved);
        // Mostly the audio thread runs a block between two actions; sometimes several actions
        // (state loads among them) land on one block.
        if (random.nextInt (4) != 0)
        {
            const long target = blocks.load() + 1;
            while (blocks.load() < target)
                std::this_thread::yield();
            ++waits;
        }
    }

    done = true;
    audio.join();
    // Each wait saw at least one more block; how many more ran depends on the machine's load.
    EXPECT_GE (blocks.load(), waits);
    EXPECT_GT (waits, (long) rounds / 2);
    EXPECT_EQ (nonFinite.load(), 0);
}
