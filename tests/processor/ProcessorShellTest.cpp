// The processor as a host sees it: buses, lifecycle, parameter dispatch and smoothing.
#include "ProcessorTestSupport.h"

#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layoutOf (Set in, Set side, Set out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.inputBuses.add (side);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, BusLayouts)
{
    TarnelCompressorProcessor p;
    struct Case
    {
        Set in, side, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::disabled(), Set::mono(), true },
        { Set::mono(), Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), Set::mono(), false },
        { Set::quadraphonic(), Set::disabled(), Set::quadraphonic(), false },
        { Set::stereo(), Set::quadraphonic(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layoutOf (c.in, c.side, c.out)), c.accepted)
            << c.in.getDescription() << " / " << c.side.getDescription() << " / " << c.out.getDescription();
}

TEST (ProcessorShell, IdentityAndAccessors)
{
    TarnelCompressorProcessor p;
    EXPECT_EQ (p.getName(), juce::String ("KV-5R"));
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_EQ (p.getParameters().size(), 432);
    EXPECT_EQ (p.getBypassParameter(), p.parameters.getParameter ("bypass"));
    EXPECT_EQ (p.getLatencySamples(), 0);

    p.setFocusedSlot (-3);
    EXPECT_EQ (p.focusedSlot.load(), 0);
    p.setFocusedSlot (12);
    EXPECT_EQ (p.focusedSlot.load(), 9);

    EXPECT_EQ (p.getChainSize(), 1);
    setParam (p, "chainSize", 10.0f);
    EXPECT_EQ (p.getChainSize(), 10);
}

TEST (ProcessorShell, ConstructDestroyWithoutPrepareAndBlocksBeforePrepare)
{
    for (int i = 0; i < 3; ++i)
    {
        TarnelCompressorProcessor p;
        // A block before prepare passes through untouched.
        juce::AudioBuffer<float> buffer (2, 64);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 64; ++s)
                buffer.setSample (c, s, 0.25f);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (1, 63), 0.25f);
    }
}

TEST (ProcessorShell, PrepareTwiceWithALargerBlock)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 64);
    const int latency = p.getLatencySamples();
    EXPECT_EQ (latency, p.computeChainLatency());
    EXPECT_GT (latency, 0);

    p.prepareToPlay (48000.0, 4096);
    EXPECT_EQ (p.getLatencySamples(), latency);

    auto left = noise (4096, 0.1f, 1), right = noise (4096, 0.1f, 2);
    runBlocks (p, left, right, 4096);
    for (float v : left)
        ASSERT_TRUE (std::isfinite (v));
}

// A new chain latency found by a block reaches the host from the message thread: the block
// only publishes it, the poll reports it, and the bypass paths use the reported value.
TEST (ProcessorShell, LatencyFoundByABlockIsReportedByTheMessageThreadPoll)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 64);
    const int single = p.getLatencySamples();
    EXPECT_EQ (p.getReportedLatency(), single);

    setParam (p, "chainSize", 3.0f);
    auto left = noise (64, 0.1f, 1), right = noise (64, 0.1f, 2);
    runBlocks (p, left, right, 64);
    EXPECT_EQ (p.getLatencySamples(), single);
    EXPECT_EQ (p.getReportedLatency(), single);

    p.reportPendingLatency();
    EXPECT_EQ (p.getLatencySamples(), p.computeChainLatency());
    EXPECT_EQ (p.getReportedLatency(), p.computeChainLatency());
    EXPECT_GT (p.getLatencySamples(), single);

    // The poll runs by itself on the message thread.
    setParam (p, "chainSize", 1.0f);
    runBlocks (p, left, right, 64);
    for (int i = 0; i < 50 && p.getLatencySamples() != single; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (TarnelCompressorProcessor::latencyPollMs);
    EXPECT_EQ (p.getLatencySamples(), single);
}

TEST (ParameterDispatch, ThresholdGlidesWith35msSmoothingThenSnaps)
{
    TarnelCompressorProcessor p;
    const double rate = 48000.0;
    setParam (p, "threshold_s3", -20.0f);
    p.prepareToPlay (rate, 480);
    std::vector<float> l (480, 0.0f), r (480, 0.0f);
    runBlocks (p, l, r, 480);
    EXPECT_DOUBLE_EQ (p.getSmoothedValue (2, 1), -20.0);

    setParam (p, "threshold_s3", -40.0f);
    // 35 ms later the one-pole curve has covered 1 - 1/e of the way.
    std::vector<float> l2 (1680, 0.0f), r2 (1680, 0.0f);
    runBlocks (p, l2, r2, 1680);
    EXPECT_NEAR (p.getSmoothedValue (2, 1), -20.0 - 20.0 * (1.0 - std::exp (-1.0)), 0.1);
    EXPECT_NEAR ((double) p.getSlot (2).threshold, p.getSmoothedValue (2, 1), 1e-12);

    // After a second it has snapped exactly onto the target and nothing is pending.
    std::vector<float> l3 (48000, 0.0f), r3 (48000, 0.0f);
    runBlocks (p, l3, r3, 480);
    EXPECT_EQ (p.getSmoothedValue (2, 1), -40.0);
    EXPECT_EQ ((double) p.getSlot (2).threshold, -40.0);
    EXPECT_EQ (p.getMaxPendingDistance(), 0.0);

    // Once snapped the value is not pushed again: a threshold set behind the processor's back
    // stays in the circuit (a -20 dB input then meets no reduction).
    auto& circuit = p.getSlot (2).getCurrent();
    ASSERT_LT (circuit.staticCurve (-20.0), -20.5);
    circuit.setThreshold (0.0);
    runBlocks (p, l, r, 480);
    EXPECT_DOUBLE_EQ (circuit.staticCurve (-20.0), -20.0);
}

TEST (ParameterDispatch, SettledSlotsStillFollowEveryTargetChange)
{
    // Smoothing passes over slots whose values sit on their targets; a change of a target must
    // bring the slot back, on the running slot and on one outside the chain alike, and a hold
    // set on a settled slot still holds.
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::vector<float> l (48000, 0.0f), r (48000, 0.0f);
    runBlocks (p, l, r, 256);

    for (const char* id : { "threshold", "threshold_s6" })
    {
        const int slot = juce::String (id).endsWith ("_s6") ? 5 : 0;
        const double before = p.getSmoothedValue (slot, 1);
        setParam (p, id, (float) before + 0.5f);
        const double target = getParam (p, id);
        ASSERT_NE (target, before) << id;
        runBlocks (p, l, r, 256);
        EXPECT_EQ (p.getSmoothedValue (slot, 1), target) << id;
        EXPECT_EQ ((double) p.getSlot (slot).threshold, target) << id;
    }

    p.getSlot (0).holdGainsForSwitch();
    setParam (p, "makeupGain", 6.0f);
    std::vector<float> l2 (4096, 0.0f), r2 (4096, 0.0f);
    runBlocks (p, l2, r2, 256);
    EXPECT_EQ (p.getSmoothedValue (0, 3), 0.0);
}

TEST (ParameterDispatch, SwitchesReachTheSlotThroughTheChangeMask)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ ((int) p.getSlot (1).stereoMode, (int) getParam (p, "stereoMode_s2"));

    setParam (p, "stereoMode_s2", 2.0f);
    setParam (p, "autoGain_s2", 1.0f);
    EXPECT_NE (p.getPendingChangeMask (1), 0u);
    EXPECT_NE ((int) p.getSlot (1).stereoMode, 2); // not before the next block

    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    runBlocks (p, l, r, 256);
    EXPECT_EQ ((int) p.getSlot (1).stereoMode, 2);
    EXPECT_EQ ((int) p.getSlot (1).autoGain, 1);
    EXPECT_EQ (p.getPendingChangeMask (1), 0u);

    // el8Audio reaches the slot's KV-DST circuit even when another circuit runs.
    setParam (p, "el8Audio_s2", 2.0f);
    runBlocks (p, l, r, 256);
    EXPECT_EQ ((int) p.getSlot (1).el8Audio, 2);

    // A ratio of 40 on a FET circuit engages all-buttons-in without the switch.
    setParam (p, "circuitType_s2", 3.0f);
    setParam (p, "ratio_s2", 40.0f);
    std::vector<float> l2 (9600, 0.0f), r2 (9600, 0.0f);
    runBlocks (p, l2, r2, 256);
    EXPECT_TRUE ((bool) p.getSlot (1).allButtonsIn);
    setParam (p, "ratio_s2", 8.0f);
    runBlocks (p, l2, r2, 256);
    EXPECT_FALSE ((bool) p.getSlot (1).allButtonsIn);
}

TEST (ParameterDispatch, NothingIsAppliedInsideABulkBracketThenOneFullRefresh)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::vector<float> l (256, 0.0f), r (256, 0.0f);

    p.beginBulkApply();
    setParam (p, "stereoMode", 3.0f);
    setParam (p, "threshold", -50.0f);
    runBlocks (p, l, r, 256);
    EXPECT_NE ((int) p.getSlot (0).stereoMode, 3);
    EXPECT_NE ((double) p.getSlot (0).threshold, -50.0);

    p.endBulkApply();
    EXPECT_TRUE (p.isFullRefreshPending());
    EXPECT_EQ (p.getApplyCounter(), 0);
    runBlocks (p, l, r, 256);
    EXPECT_EQ ((int) p.getSlot (0).stereoMode, 3);
    EXPECT_EQ ((double) p.getSlot (0).threshold, -50.0);
    EXPECT_FALSE (p.isFullRefreshPending());
}

TEST (ParameterDispatch, AHoldLapsesAfter8192Samples)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 64);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    runBlocks (p, l, r, 64);

    p.getSlot (0).holdGainsForSwitch();
    setParam (p, "makeupGain", 6.0f);
    std::vector<float> l2 (8192, 0.0f), r2 (8192, 0.0f);
    runBlocks (p, l2, r2, 64);
    EXPECT_EQ (p.getSmoothedValue (0, 3), 0.0); // held still

    std::vector<float> l3 (4800, 0.0f), r3 (4800, 0.0f);
    runBlocks (p, l3, r3, 64);
    EXPECT_GT (p.getSmoothedValue (0, 3), 1.0); // lapsed: gliding toward 6 dB
    EXPECT_EQ (p.getSlot (0).holdMask.load(), 0u);
}
