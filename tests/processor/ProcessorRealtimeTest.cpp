// The processor's block call must neither allocate nor lock once prepared, whatever the host
// and the user do between blocks: moves that glide, switches, circuit changes, bypass fades,
// parallel sections and the host bypass.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include "support/AudioThreadProbe.h"

using namespace testsupport;

TEST (ProcessorRealtime, BlocksNeitherAllocateNorLockAfterPrepare)
{
    TarnelCompressorProcessor p;
    setParam (p, "chainSize", 6.0f);
    setParam (p, "slotLane_s3", 1.0f);
    setParam (p, "slotLane_s4", 2.0f);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);

    const std::function<void (int)> changes[] = {
        [&] (int) { setParam (p, "threshold", -40.0f); },
        [&] (int) { setParam (p, "circuitType_s2", 6.0f); },
        [&] (int) { setParam (p, "timeConstant_s2", 3.0f); },
        [&] (int) { setParam (p, "slotBypass_s3", 1.0f); },
        [&] (int) { setParam (p, "circuitType", 3.0f); },
        [&] (int) { setParam (p, "bypass", 1.0f); },
        [&] (int) { setParam (p, "bypass", 0.0f); },
        [&] (int) { setParam (p, "sectionRet1_2", 0.9f); },
        [&] (int) { setParam (p, "circuitType_s5", 8.0f); },
    };

    long allocationsSeen = 0, locksSeen = 0;
    for (const auto& change : changes)
    {
        change (0);
        for (int b = 0; b < 20; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
            {
                AudioThreadProbe probe;
                p.processBlock (buffer, midi);
            }
            allocationsSeen += allocations.load();
            locksSeen += locks.load();
        }
    }
    EXPECT_EQ (allocationsSeen, 0);
    EXPECT_EQ (locksSeen, 0);
}

// A routing change moves the chain latency; the block that finds it must only publish it.
TEST (ProcessorRealtime, RoutingChangesThatMoveTheLatencyTakeNoLock)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const std::function<void()> changes[] = {
        [&] { setParam (p, "chainSize", 4.0f); },
        [&] { setParam (p, "slotLane_s2", 1.0f); },
        [&] { setParam (p, "slotLane_s3", 2.0f); },
        [&] { setParam (p, "chainSize", 1.0f); },
        [&] { setParam (p, "chainSize", 10.0f); },
    };

    int latencyChanges = 0;
    for (const auto& change : changes)
    {
        const int before = p.computeChainLatency();
        change();
        latencyChanges += p.computeChainLatency() != before ? 1 : 0;
        buffer.clear();
        {
            AudioThreadProbe probe;
            p.processBlock (buffer, midi);
            EXPECT_EQ (locks.load(), 0);
            EXPECT_EQ (allocations.load(), 0);
        }
    }
    EXPECT_GE (latencyChanges, 3);
}
