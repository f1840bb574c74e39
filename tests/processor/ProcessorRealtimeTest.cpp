// The processor's block call must neither allocate nor lock once prepared, whatever the host
// and the user do between blocks: moves that glide, switches, circuit changes, bypass fades,
// parallel sections and the host bypass.
#include "ProcessorTestSupport.h"

#include "bridge/ControllerBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <thread>

#include "support/AudioThreadProbe.h"

using namespace testsupport;

// The processor's code lives in a shared library that this program links: the counting
// allocator and locks must see what that code does, or every zero below would hold vacuously.
TEST (ProcessorRealtime, ProbeSeesTheProcessorsOwnAllocationsAndLocks)
{
    long allocationsSeen = 0, locksSeen = 0;
    {
        AudioThreadProbe probe;
        TarnelCompressorProcessor p;
        p.prepareToPlay (48000.0, 512);
        allocationsSeen = allocations.load();
        locksSeen = locks.load();
    }
    EXPECT_GT (allocationsSeen, 0);
    EXPECT_GT (locksSeen, 0);
}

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

// Hostile audio (not finite, huge, denormal) in blocks of the prepared size, shorter and longer,
// processed and bypassed (the host calling the bypassed block itself too): every path that cleans
// it, or splits a block into prepared pieces, stays clean.
TEST (ProcessorRealtime, HostileBlocksOfAnyLengthNeitherAllocateNorLock)
{
    TarnelCompressorProcessor p;
    setParam (p, "chainSize", 3.0f);
    setParam (p, "slotLane", 1.0f);
    setParam (p, "slotLane_s2", 2.0f);
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> storage (2, 5000);
    const float hostile[] = { NAN, INFINITY, -INFINITY, 1.0e30f, 1.0e-40f, 0.5f, -0.25f };
    juce::MidiBuffer midi;

    long allocationsSeen = 0, locksSeen = 0;
    for (bool bypassed : { false, true })
    {
        setParam (p, "bypass", bypassed ? 1.0f : 0.0f);
        for (int n : { 256, 37, 300, 1000, 4100 })
            for (bool direct : { false, true })
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        storage.setSample (c, i, hostile[(size_t) (i * 5 + c) % std::size (hostile)]);
                float* channels[2] = { storage.getWritePointer (0), storage.getWritePointer (1) };
                juce::AudioBuffer<float> view (channels, 2, n);
                {
                    AudioThreadProbe probe;
                    if (direct)
                        p.processBlockBypassed (view, midi);
                    else
                        p.processBlock (view, midi);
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

// The audio thread under the probe while the message thread changes the routing (chain size,
// lanes, circuits, slot and host bypass), sets parameters and loads state, with the bridge
// started: the audio thread itself never allocates, frees or locks.
TEST (ProcessorRealtime, AudioThreadStaysCleanWhileTheMessageThreadRewiresAndLoads)
{
    TarnelCompressorProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (p.setBusesLayout (layout));
    if (auto* bridge = p.getBridge(); bridge != nullptr && ! bridge->isAlive())
        bridge->start();
    setParam (p, "distortion", 0.4f);
    p.prepareToPlay (48000.0, 256);

    juce::MemoryBlock saved;
    setParam (p, "chainSize", 5.0f);
    setParam (p, "slotLane_s2", 2.0f);
    setParam (p, "circuitType_s3", 6.0f);
    p.getStateInformation (saved);
    setParam (p, "chainSize", 1.0f);

    std::atomic<bool> done { false };
    std::atomic<long> blocks { 0 };
    ProbeTotals totals;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        for (int warmUp = 0; warmUp < 4; ++warmUp)
            p.processBlock (buffer, midi);
        while (! done.load())
        {
            const bool sidechain = random.nextBool();
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, c < 2 || sidechain ? 0.4f * (2.0f * random.nextFloat() - 1.0f) : 0.0f);
            {
                AudioThreadProbe probe;
                p.processBlock (buffer, midi);
                totals.add();
            }
            blocks.fetch_add (1);
        }
    });

    const auto waitBlocks = [&blocks] (int count) {
        const long target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    const std::function<void()> changes[] = {
        [&] { setParam (p, "chainSize", 4.0f); },
        [&] { setParam (p, "slotLane_s2", 1.0f); },
        [&] { setParam (p, "slotLane_s3", 3.0f); },
        [&] { setParam (p, "circuitType_s2", 6.0f); },
        [&] { p.setCircuitWithCompensation (0, 3); setParam (p, "circuitType", 3.0f); },
        [&] { setParam (p, "slotBypass_s2", 1.0f); },
        [&] { setParam (p, "slotBypass", 1.0f); },
        [&] { setParam (p, "bypass", 1.0f); },
        [&] { setParam (p, "chainSize", 10.0f); },
        [&] { setParam (p, "bypass", 0.0f); },
        [&] { p.setStateInformation (saved.getData(), (int) saved.getSize()); },
        [&] { setParam (p, "slotBypass", 0.0f); },
        [&] { setParam (p, "timeConstant_s3", 4.0f); },
        [&] { p.reportPendingLatency(); setParam (p, "chainSize", 2.0f); },
        [&] { p.setStateInformation (saved.getData(), (int) saved.getSize()); },
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& change : changes)
        {
            change();
            waitBlocks (3);
        }

    done = true;
    audio.join();
    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (totals.allocations, 0);
    EXPECT_EQ (totals.deallocations, 0);
    EXPECT_EQ (totals.locks, 0);
}
