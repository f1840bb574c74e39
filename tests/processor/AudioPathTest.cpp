// The block audio path and chain routing of the real processor.
#include "ProcessorTestSupport.h"

#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST (SubBlocks, GeneratorLengths)
{
    uint32_t seed = TarnelCompressorProcessor::initialSubBlockSeed;
    EXPECT_EQ (TarnelCompressorProcessor::nextSubBlockLength (seed, 0.0, 48000.0), 23);
    EXPECT_EQ (TarnelCompressorProcessor::nextSubBlockLength (seed, 0.0, 48000.0), 9);
    EXPECT_EQ (TarnelCompressorProcessor::nextSubBlockLength (seed, 0.0, 48000.0), 11);

    // Large moves shorten the sub-blocks: N = 4 gives 2..6 samples; a small one only to 12.
    seed = 1u;
    for (int i = 0; i < 2000; ++i)
    {
        const int big = TarnelCompressorProcessor::nextSubBlockLength (seed, 30.0, 48000.0);
        ASSERT_GE (big, 2);
        ASSERT_LE (big, 6);
        const int small = TarnelCompressorProcessor::nextSubBlockLength (seed, 0.01, 48000.0);
        ASSERT_GE (small, 8);
        ASSERT_LE (small, 24);
    }
}

namespace
{
// Input delayed by d samples, compared sample by sample after the first d.
void expectDelayed (const std::vector<float>& in, const std::vector<float>& out, int d, float gain, float tolerance)
{
    ASSERT_EQ (in.size(), out.size());
    for (size_t i = (size_t) d; i < out.size(); ++i)
        ASSERT_NEAR (out[i], gain * in[i - (size_t) d], tolerance) << "sample " << i;
}
} // namespace

TEST (ChainRouting, ParallelLaneWithDefaultGainsAndASilencedSend)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    makeTransparent (p);
    setParam (p, "slotLane", 3.0f);
    p.prepareToPlay (rate, 256);
    const int latency = p.getLatencySamples();
    EXPECT_EQ (latency, p.getSlot (0).getLatency());

    const auto in = noise (24000, 0.1f, 7);
    auto l = in, r = in;
    runBlocks (p, l, r, 256);
    // 0.5 x processed (the delayed input) + 0.5 x dry aligned to the lane.
    expectDelayed (in, l, latency, 1.0f, 1e-5f);

    setParam (p, "sectionSend1_3", -59.5f);
    auto l2 = in, r2 = in;
    runBlocks (p, l2, r2, 256);
    // Once the send has glided shut, only half the dry lane remains.
    std::vector<float> tailIn (in.begin() + 20000, in.end()), tailOut (l2.begin() + 20000, l2.end());
    expectDelayed (tailIn, tailOut, latency, 0.5f, 1e-5f);
}

TEST (ChainRouting, BypassingASerialSlotFadesWithoutChangingTheLatency)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    setParam (p, "threshold", -40.0f); // compressing, so processed and dry differ
    p.prepareToPlay (rate, 128);
    const int latency = p.getLatencySamples();

    const auto in = sine (48000, 220.0, rate, 0.5f);
    auto l = in, r = in;
    runBlocks (p, l, r, 128);

    setParam (p, "slotBypass", 1.0f);
    auto l2 = in, r2 = in;
    runBlocks (p, l2, r2, 128);
    EXPECT_EQ (p.computeChainLatency(), latency);
    // 150 ms later the output is the input delayed by the slot's latency.
    std::vector<float> tailIn (in.begin() + 7300, in.end()), tailOut (l2.begin() + 7300, l2.end());
    expectDelayed (tailIn, tailOut, latency, 1.0f, 1e-6f);
    // Before the fade ended it was not.
    EXPECT_GT (std::abs (l2[3000] - in[(size_t) 3000 - (size_t) latency]), 1e-3f);
}

TEST (HostBypass, DryInputDelayedByTheLatencyWithFadesBothWays)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    setParam (p, "threshold", -40.0f);
    p.prepareToPlay (rate, 256);
    const int latency = p.getLatencySamples();
    const auto in = sine (24000, 330.0, rate, 0.5f);

    auto l = in, r = in;
    runBlocks (p, l, r, 256);
    setParam (p, "bypass", 1.0f);
    auto l2 = in, r2 = in;
    runBlocks (p, l2, r2, 256);
    std::vector<float> tailIn (in.begin() + 7300, in.end()), tailOut (l2.begin() + 7300, l2.end());
    expectDelayed (tailIn, tailOut, latency, 1.0f, 1e-6f);

    // Back on: 150 ms later the output is the processed signal again (compressed, so quieter).
    setParam (p, "bypass", 0.0f);
    auto l3 = in, r3 = in;
    runBlocks (p, l3, r3, 256);
    float peakLate = 0.0f;
    for (size_t i = 12000; i < l3.size(); ++i)
        peakLate = std::max (peakLate, std::abs (l3[i]));
    EXPECT_LT (peakLate, 0.45f);
    EXPECT_NEAR (l3[10], in[(size_t) 10 - (size_t) std::min (latency, 10)], latency <= 10 ? 1e-3f : 1.0f);
}

TEST (HostBypass, OutputMetersReadTheBlockTheReturnFadeLeaves)
{
    // During the return fade and after it, the output maximum of a block is the largest sample
    // the block leaves in the host buffer.
    TarnelCompressorProcessor p;
    setParam (p, "threshold", -40.0f);
    p.prepareToPlay (48000.0, 256);
    const auto in = sine (256 * 120, 330.0, 48000.0, 0.5f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 120; ++block)
    {
        if (block == 30)
            setParam (p, "bypass", 1.0f);
        if (block == 60)
            setParam (p, "bypass", 0.0f);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data() + block * 256, 256);
        p.outputPeakMax = 0.0f;
        p.processBlock (buffer, midi);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
        if (block < 30 || block >= 60)
        {
            ASSERT_EQ (p.outputPeakMax.load(), peak) << "block " << block;
        }
    }
}

TEST (HostBypass, ALongBlockDuringTheReturnFadeIsProcessedInChunks)
{
    const double rate = 48000.0;
    const auto in = noise (5000, 0.2f, 3);
    std::vector<float> outs[2];

    for (int variant = 0; variant < 2; ++variant)
    {
        TarnelCompressorProcessor p;
        p.prepareToPlay (rate, 8192);
        setParam (p, "bypass", 1.0f);
        auto l = noise (4096, 0.2f, 9), r = l;
        runBlocks (p, l, r, 1024);
        setParam (p, "bypass", 0.0f);

        auto l2 = in, r2 = in;
        if (variant == 0)
            runBlocks (p, l2, r2, 5000);
        else
        {
            // The same audio handed over as 2048 + 2048 + 904.
            std::vector<float> a (l2.begin(), l2.begin() + 2048), b (l2.begin() + 2048, l2.begin() + 4096), c (l2.begin() + 4096, l2.end());
            auto ar = a, br = b, cr = c;
            runBlocks (p, a, ar, 2048);
            runBlocks (p, b, br, 2048);
            runBlocks (p, c, cr, 904);
            l2.assign (a.begin(), a.end());
            l2.insert (l2.end(), b.begin(), b.end());
            l2.insert (l2.end(), c.begin(), c.end());
        }
        outs[variant] = l2;
    }
    EXPECT_EQ (outs[0], outs[1]);
}

TEST (AudioPath, NonFiniteSideChainLeavesTheHostBufferUntouched)
{
    TarnelCompressorProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    setParam (p, "scExternal", 1.0f);
    p.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (4, 128);
    for (int i = 0; i < 128; ++i)
    {
        buffer.setSample (0, i, 0.1f);
        buffer.setSample (1, i, 0.1f);
        buffer.setSample (2, i, i == 5 ? std::nanf ("") : 0.5f);
        buffer.setSample (3, i, i == 9 ? INFINITY : 0.5f);
    }
    juce::MidiBuffer midi;
    for (int b = 0; b < 4; ++b)
        p.processBlock (buffer, midi);

    EXPECT_TRUE (std::isnan (buffer.getSample (2, 5)));
    EXPECT_TRUE (std::isinf (buffer.getSample (3, 9)));
    EXPECT_EQ (buffer.getSample (2, 6), 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

// A key beyond +60 dBFS is heard as silence, like a non-finite one: the output is that of a
// twin whose side chain was 0 there.
TEST (AudioPath, HugeSideChainSamplesAreHeardAsSilence)
{
    TarnelCompressorProcessor p, twin;
    for (auto* q : { &p, &twin })
    {
        auto layout = q->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (q->setBusesLayout (layout));
        setParam (*q, "scExternal", 1.0f);
        setParam (*q, "threshold", -30.0f);
        q->prepareToPlay (48000.0, 128);
    }

    juce::AudioBuffer<float> a (4, 128), b (4, 128);
    juce::MidiBuffer midi;
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 128; ++i)
            for (int c = 0; c < 4; ++c)
            {
                const float v = (c < 2 ? 0.1f : 0.5f) * (float) std::sin (0.05 * (block * 128 + i));
                a.setSample (c, i, v);
                b.setSample (c, i, v);
            }
        if (block == 20)
        {
            a.setSample (2, 7, 1.0e20f);
            a.setSample (3, 8, -3.0e38f);
            b.setSample (2, 7, 0.0f);
            b.setSample (3, 8, 0.0f);
        }
        p.processBlock (a, midi);
        twin.processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << ", sample " << i;
    }
}

namespace
{
// Runs two processors side by side over blocks of 128 stereo samples: fill (block, a, b) writes
// each one's input, then both process it and the first slot's statistics must match bit for bit.
template <typename Fill>
void expectTwinStatistics (TarnelCompressorProcessor& p, TarnelCompressorProcessor& twin, int blocks, Fill&& fill,
                           bool sameOutput)
{
    juce::AudioBuffer<float> a (2, 128), b (2, 128);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        fill (block, a, b);
        p.processBlock (a, midi);
        twin.processBlock (b, midi);
        ASSERT_EQ (p.getSlot (0).getMeanSquare1s(), twin.getSlot (0).getMeanSquare1s()) << "block " << block;
        ASSERT_EQ (p.getSlot (0).getPeak1s(), twin.getSlot (0).getPeak1s()) << "block " << block;
        for (int c = 0; sameOutput && c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << ", sample " << i;
    }
    EXPECT_GT (p.getSlot (0).getMeanSquare1s(), 0.0);
}
} // namespace

TEST (AudioPath, InputBeyondTheSlotBoundCountsAsSilenceInTheStatistics)
{
    // The block is measured once for the first slot; a block holding samples beyond the slots'
    // input bound leaves the slot to clean and measure it itself.
    TarnelCompressorProcessor p, twin;
    for (auto* q : { &p, &twin })
    {
        setParam (*q, "threshold", -30.0f);
        q->prepareToPlay (48000.0, 128);
    }
    expectTwinStatistics (
        p, twin, 60,
        [] (int block, juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                {
                    const float v = 0.3f * (float) std::sin (0.03 * (block * 128 + i) + c);
                    a.setSample (c, i, v);
                    b.setSample (c, i, v);
                }
            if (block == 20 || block == 21)
            {
                a.setSample (0, 5, 5000.0f);
                a.setSample (1, 90, -1.0e30f);
                b.setSample (0, 5, 0.0f);
                b.setSample (1, 90, 0.0f);
            }
        },
        true);
}

TEST (ChainRouting, AFirstSlotOnAParallelLaneMeasuresWhatItsSendFeedsIt)
{
    // The first slot on lane 1 behind a -6 dB send hears the chain input scaled by the send: its
    // statistics are those of a serial first slot fed that scaled input.
    TarnelCompressorProcessor p, twin;
    for (auto* q : { &p, &twin })
        setParam (*q, "threshold", -30.0f);
    setParam (p, "slotLane", 1.0f);
    setParam (p, "sectionSend1_1", -6.0f);
    p.prepareToPlay (48000.0, 128);
    twin.prepareToPlay (48000.0, 128);
    const float send = (float) std::pow (10.0, (double) getParam (p, "sectionSend1_1") / 20.0);
    ASSERT_LT (send, 0.9f);
    expectTwinStatistics (
        p, twin, 40,
        [send] (int block, juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                {
                    const float v = 0.4f * (float) std::sin (0.02 * (block * 128 + i) + 2 * c);
                    a.setSample (c, i, v);
                    b.setSample (c, i, v * send);
                }
        },
        false);
}

TEST (AudioPath, MetersAndHistoryReadWhatTheAudioProduced)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    setParam (p, "threshold", -30.0f);
    p.prepareToPlay (rate, 480);
    const auto in = sine (48000, 1000.0, rate, 0.5f);
    auto l = in, r = in;
    runBlocks (p, l, r, 480);

    EXPECT_NEAR (p.inputPeakMax.exchange (0.0f), 0.5f, 1e-3f);
    EXPECT_GT (p.outputPeakMax.exchange (0.0f), 0.0f);
    EXPECT_GT (p.gainReductionMax.exchange (0.0f), 3.0f);
    // The held peak decays by one block's release factor whenever the block peak only equals it.
    EXPECT_NEAR (p.inputPeak[0].load(), 0.5f, 0.03f);
    EXPECT_FLOAT_EQ (p.activity.load(), 1.0f);

    // 1000 records of 48 samples each; the newest carries the input peak and the reduction.
    EXPECT_EQ (p.historyWriteIndex.load(), 1000);
    const auto last = p.levelHistory[999].load();
    EXPECT_NEAR (last.inputPeak, 0.5f, 0.01f);
    EXPECT_GT (last.gainReduction, 3.0f);
    EXPECT_LT (last.outputPeak, last.inputPeak);
}

TEST (AudioPath, OddHostBehaviourNeverCrashes)
{
    struct Case
    {
        double rate;
        int prepared;
        int channelsIn, channelsOut;
        bool sidechain;
    };
    const Case cases[] = {
        { 22050.0, 64, 1, 1, false },
        { 44100.0, 512, 1, 2, true },
        { 48000.0, 256, 2, 2, true },
        { 96000.0, 1024, 2, 2, false },
        { 192000.0, 128, 1, 2, false },
        { 88200.0, 33, 2, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        TarnelCompressorProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.channelsIn == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.inputBuses.add (c.sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
        layout.outputBuses.add (c.channelsOut == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        setParam (p, "chainSize", 4.0f);
        setParam (p, "slotLane_s3", 2.0f);
        setParam (p, "circuitType_s2", 6.0f);
        p.prepareToPlay (c.rate, c.prepared);

        juce::MidiBuffer midi;
        for (int n : { 0, 1, 7, c.prepared, 4 * c.prepared })
        {
            juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), n);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.01f * (float) i) + (i == 3 ? NAN : 0.0f));
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < p.getMainBusNumOutputChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << n;
        }
    }
}

TEST (ChainRouting, ASlotReenteringTheChainStartsFromCleanState)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    setParam (p, "chainSize", 2.0f);
    p.prepareToPlay (rate, 256);

    // Fill slot 2's delay lines with loud audio, take it out of the chain mid-signal ...
    auto loud = sine (4800, 200.0, rate, 0.9f), loudR = loud;
    runBlocks (p, loud, loudR, 256);
    setParam (p, "chainSize", 1.0f);
    std::vector<float> quiet (4800, 0.0f), quietR (4800, 0.0f);
    runBlocks (p, quiet, quietR, 256);

    // ... and bring it back on silence: nothing of the old audio may come out.
    setParam (p, "chainSize", 2.0f);
    std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
    runBlocks (p, l, r, 256);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_EQ (l[i], 0.0f) << i;
}

// Every gain of a parallel section at its in-range maximum, nine slots of high gain into two
// lanes: the sum may overflow, but what leaves the section is always finite, and the section
// comes back to normal levels once the gains do.
TEST (ChainRouting, AnOverflowingSectionSumNeverLeavesTheSection)
{
    const double rate = 48000.0;
    TarnelCompressorProcessor p;
    setParam (p, "chainSize", 9.0f);
    for (int s = 0; s < 9; ++s)
    {
        const auto id = [s] (const char* base) { return s == 0 ? juce::String (base) : base + juce::String ("_s") + juce::String (s + 1); };
        setParam (p, id ("slotLane"), s < 6 ? 1.0f : 2.0f);
        setParam (p, id ("threshold"), 0.0f);
        setParam (p, id ("ratio"), 1.0f);
        setParam (p, id ("inputGain"), 20.0f);
        setParam (p, id ("makeupGain"), 50.0f);
        setParam (p, id ("outputGain"), 50.0f);
    }
    for (const char* id : { "sectionRet1_1", "sectionRet1_2", "sectionDry1" })
        setParam (p, id, 2.0f);
    setParam (p, "sectionOut1", 24.0f);
    setParam (p, "sectionDrive1", 24.0f);
    setParam (p, "sectionSend1_1", 12.0f);
    setParam (p, "sectionSend1_2", 12.0f);
    p.prepareToPlay (rate, 480);

    auto left = sine (48000, 1000.0, rate, 0.25f), right = left;
    runBlocks (p, left, right, 480);
    int nonFinite = 0;
    for (size_t i = 0; i < left.size(); ++i)
        nonFinite += (std::isfinite (left[i]) ? 0 : 1) + (std::isfinite (right[i]) ? 0 : 1);
    EXPECT_EQ (nonFinite, 0);

    // Sane gains again: a plain section output within a couple of seconds.
    for (int s = 0; s < 9; ++s)
    {
        const auto id = [s] (const char* base) { return s == 0 ? juce::String (base) : base + juce::String ("_s") + juce::String (s + 1); };
        setParam (p, id ("inputGain"), 0.0f);
        setParam (p, id ("makeupGain"), 0.0f);
        setParam (p, id ("outputGain"), 0.0f);
    }
    setParam (p, "sectionOut1", 0.0f);
    setParam (p, "sectionDrive1", 0.0f);
    setParam (p, "sectionSend1_1", 0.0f);
    setParam (p, "sectionSend1_2", 0.0f);
    auto l2 = sine (96000, 1000.0, rate, 0.25f), r2 = l2;
    runBlocks (p, l2, r2, 480);
    float peak = 0.0f;
    for (size_t i = 48000; i < l2.size(); ++i)
        peak = std::max (peak, std::abs (l2[i]));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 4.0f);
    EXPECT_GT (peak, 0.01f);
}
