#include "PassThroughCircuit.h"
#include "SlotTestSupport.h"

#include "processor/slot/SwitchLevelOffsets.h"
#include "processor/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace slottest;

namespace
{
int largestCircuitLatency (const CompressorSlot& slot)
{
    int m = 0;
    for (int i = 0; i < numCircuits; ++i)
        m = std::max (m, slot.getCircuit (i).getLatency());
    return m;
}

int argMaxAbs (const std::vector<float>& v)
{
    return (int) (std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - v.begin());
}
} // namespace

TEST (CompressorSlot, LatencyIsLargestCircuitLatencyPlusSaturation)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        CompressorSlot slot;
        prepareSlot (slot, rate);
        const int expectedSaturation = rate < 60000.0 ? 23 : 7;
        EXPECT_EQ (slot.getMaxCircuitLatency(), largestCircuitLatency (slot)) << rate;
        EXPECT_EQ (slot.getSaturationLatency(), expectedSaturation) << rate;
        EXPECT_EQ (slot.getLatency(), largestCircuitLatency (slot) + expectedSaturation) << rate;

        const int latency = slot.getLatency();
        for (int c : { 1, 2, 3, 4, 5, 6, 7, 8, 0, 5 })
        {
            slot.selectCircuit (c);
            EXPECT_EQ (slot.getLatency(), latency) << "rate " << rate << " circuit " << c;
        }
    }

    // Before prepare the current circuit's own latency counts.
    CompressorSlot fresh;
    EXPECT_EQ (fresh.getLatency(), fresh.getCurrent().getLatency() + fresh.getSaturationLatency());
}

TEST (CompressorSlot, ImpulseArrivesAtTheReportedLatencyWhateverTheCircuit)
{
    CompressorSlot slot;
    slot.threshold = 0.0;
    prepareSlot (slot, 44100.0, 0);
    const int latency = slot.getLatency();

    Stereo s (1024);
    s.left[7] = s.right[7] = 0.02f;
    run (slot, s, 128);
    EXPECT_EQ (argMaxAbs (s.left), 7 + latency);
    EXPECT_EQ (s.left[(size_t) (7 + latency)], 0.02f); // below threshold and no drive: exact

    // After a switch and its fade, a circuit with a shorter own latency is aligned the same way.
    slot.selectCircuit (circuitClassicVCA);
    Stereo silence (4096);
    run (slot, silence);
    ASSERT_FALSE (slot.isFading());
    Stereo t (1024);
    t.left[7] = t.right[7] = 0.02f;
    run (slot, t, 100);
    EXPECT_EQ (argMaxAbs (t.left), 7 + latency);
    EXPECT_EQ (slot.getLatency(), latency);
}

// Circuit 0 compresses a steady DC level; the switch goes to circuit 1.
class SlotSwitchFade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slot.threshold = -30.0;
        slot.ratio = 4.0;
        prepareSlot (slot, rate, 0);
        steady = runConstant (slot, level, 44100).left.back();
        ASSERT_LT (steady, level * 0.5f); // really compressing
    }

    const double rate = 44100.0;
    const float level = 0.5f;
    CompressorSlot slot;
    float steady = 0.0f;
};

TEST_F (SlotSwitchFade, OutgoingPlaysAloneForMaxLatencyThenFadesLinearlyOver20ms)
{
    const int maxLatency = slot.getMaxCircuitLatency();
    const int sat = slot.getSaturationLatency();
    const int latency = slot.getLatency();
    const double step = 1.0 / (0.02 * rate);
    const int fadeLength = (int) std::lround (0.02 * rate);
    const int length = maxLatency + fadeLength + sat + 600;

    // What the incoming circuit gives on its own from a reset, aligned like in the slot.
    CompressorSlot twin;
    twin.threshold = -30.0;
    twin.ratio = 4.0;
    prepareSlot (twin, rate, 1);
    const Stereo alone = runConstant (twin, level, length + sat, 256);

    slot.selectCircuit (1);
    EXPECT_TRUE (slot.isFading());
    EXPECT_FALSE (slot.isSnapshotFading());
    EXPECT_EQ (slot.getLatency(), latency);

    const Stereo out = runConstant (slot, level, length, 256);
    for (int k = 0; k < out.size(); ++k)
    {
        const int j = k - sat; // sample index at the circuit stage
        float expected = steady;
        if (j >= 0)
        {
            const float incoming = alone.left[(size_t) k];
            const double x = std::clamp ((j - maxLatency) * step, 0.0, 1.0);
            expected = steady + (incoming - steady) * (float) x;
        }
        ASSERT_NEAR (out.left[(size_t) k], expected, 2e-6) << "sample " << k;
        ASSERT_NEAR (out.right[(size_t) k], expected, 2e-6) << "sample " << k;
    }
    // The outgoing circuit alone, unchanged, for the whole wait.
    for (int k = 0; k <= maxLatency + sat; ++k)
        ASSERT_NEAR (out.left[(size_t) k], steady, 1e-6) << k;
    // Then the incoming circuit alone.
    EXPECT_FALSE (slot.isFading());
    for (int k = maxLatency + fadeLength + sat + 1; k < out.size(); ++k)
        ASSERT_NEAR (out.left[(size_t) k], alone.left[(size_t) k], 1e-7) << k;
    EXPECT_EQ (slot.getLatency(), latency);
}

TEST_F (SlotSwitchFade, OldPathGainScalesOnlyTheOutgoingCircuit)
{
    slot.selectCircuit (1);
    slot.oldPathGain = 0.5;
    const int maxLatency = slot.getMaxCircuitLatency();
    const int sat = slot.getSaturationLatency();
    const Stereo out = runConstant (slot, level, 4096, 512);
    EXPECT_NEAR (out.left[(size_t) (sat + maxLatency / 2)], steady * 0.5f, 1e-6);
    EXPECT_EQ (slot.oldPathGain, 1.0); // back to unity once the fade is over
}

TEST_F (SlotSwitchFade, ReselectingTheCurrentCircuitPushesSettingsWithoutFade)
{
    slot.threshold = -10.0; // mirror only; not yet in the circuit
    const double before = slot.getCurrent().staticCurve (-5.0);
    slot.selectCircuit (0);
    EXPECT_FALSE (slot.isFading());
    EXPECT_GT (slot.getCurrent().staticCurve (-5.0), before); // higher threshold, less reduction
    // Not reset: the circuit keeps its reduction.
    EXPECT_LT (slot.getCurrent().getGainReduction(), -3.0);
}

TEST_F (SlotSwitchFade, SwitchDuringFadeDropsTheFadingCircuit)
{
    const int maxLatency = slot.getMaxCircuitLatency();
    const int sat = slot.getSaturationLatency();
    const int first = 300;

    // Circuit 1 running alone from a reset on the same input.
    CompressorSlot twin;
    twin.threshold = -30.0;
    twin.ratio = 4.0;
    prepareSlot (twin, rate, 1);
    const Stereo alone = runConstant (twin, level, first + maxLatency + 2 * sat, 256);

    slot.selectCircuit (1);
    runConstant (slot, level, first);
    slot.selectCircuit (2);
    EXPECT_TRUE (slot.isFading());
    EXPECT_NEAR (slot.getFadePosition(), -maxLatency / (0.02 * rate), 1e-12); // a new wait

    // During the new wait the output is circuit 1 alone: circuit 0 has left at once.
    const Stereo out = runConstant (slot, level, maxLatency + sat);
    for (int j = 0; j < maxLatency; ++j)
        ASSERT_EQ (out.left[(size_t) (j + sat)], alone.left[(size_t) (first + j + sat)]) << j;
}

TEST_F (SlotSwitchFade, ResetEndsTheFade)
{
    slot.selectCircuit (1);
    slot.reset();
    EXPECT_FALSE (slot.isFading());
}

TEST (CompressorSlot, SwitchBeforePrepareIsImmediate)
{
    CompressorSlot slot;
    slot.selectCircuit (5);
    EXPECT_FALSE (slot.isFading());
    EXPECT_EQ (slot.getCurrentIndex(), 5);
    EXPECT_EQ (&slot.getCurrent(), &slot.getCircuit (5));
    // Processing before prepare runs the circuit without alignment.
    Stereo s (64, 0.25f);
    run (slot, s);
    EXPECT_TRUE (std::isfinite (s.left.back()));
}

TEST (CompressorSlot, SnapshotCrossfadeIsA150msRaisedCosineOnKV670Only)
{
    const double rate = 44100.0;
    CompressorSlot slot, twin;
    prepareSlot (slot, rate, circuitKV670);
    prepareSlot (twin, rate, circuitKV670);
    runConstant (slot, 0.5f, 2000);
    runConstant (twin, 0.5f, 2000);

    slot.startSnapshotCrossfade();
    ASSERT_TRUE (slot.isSnapshotFading());
    slot.oldPathGain = 0.5; // makes the outgoing twin distinguishable
    // A second start during the fade does nothing.
    slot.startSnapshotCrossfade();
    EXPECT_EQ (slot.oldPathGain, 0.5);

    // The spare is an exact copy, so both paths carry the twin's signal t: the output is
    // t · (0.5 + 0.5 · share), the share rising on a raised cosine from the first sample.
    const int sat = slot.getSaturationLatency();
    const double step = 1.0 / (0.15 * rate);
    const int length = (int) (0.15 * rate) + sat + 300;
    const Stereo out = runConstant (slot, 0.5f, length, 256);
    const Stereo ref = runConstant (twin, 0.5f, length, 256);
    for (int k = 0; k < out.size(); ++k)
    {
        const int j = k - sat;
        float expected = ref.left[(size_t) k];
        if (j >= 0)
        {
            const double x = std::clamp (j * step, 0.0, 1.0);
            const float share = (float) (0.5 - 0.5 * std::cos (brovane::pi * x));
            const float t = ref.left[(size_t) k];
            expected = 0.5f * t + (t - 0.5f * t) * share;
        }
        ASSERT_NEAR (out.left[(size_t) k], expected, 2e-6) << k;
    }
    EXPECT_FALSE (slot.isFading());

    // With another circuit current nothing fades.
    slot.selectCircuit (0);
    runConstant (slot, 0.0f, 4096);
    ASSERT_FALSE (slot.isFading());
    slot.startSnapshotCrossfade();
    EXPECT_FALSE (slot.isFading());
}

TEST (CompressorSlot, OutputGainAndOutputCompensation)
{
    CompressorSlot slot;
    slot.outputGain = 6.0;
    slot.makeupGain = 4.0;
    EXPECT_NEAR (slot.updateOutputGain(), std::pow (10.0, 6.0 / 20.0), 1e-12);

    slot.outComp = true;
    slot.outCompRef = 4.0; // equal to the makeup: the output gain is outputGain alone
    EXPECT_NEAR (slot.updateOutputGain(), std::pow (10.0, 6.0 / 20.0), 1e-12);
    slot.makeupGain = 10.0; // 6 dB more makeup, 6 dB less output
    EXPECT_NEAR (slot.updateOutputGain(), 1.0, 1e-12);
}

TEST (CompressorSlot, OutputGainChangeIsDelayedByTheSaturationLatency)
{
    CompressorSlot slot;
    slot.threshold = 0.0;
    prepareSlot (slot, 48000.0, 0);
    runConstant (slot, 0.25f, 1000);

    slot.outputGain = 20.0 * std::log10 (2.0);
    slot.updateOutputGain();
    const Stereo out = runConstant (slot, 0.25f, 256, 256);
    const int d = slot.getSaturationLatency();
    for (int k = 0; k < d; ++k)
        ASSERT_EQ (out.left[(size_t) k], 0.25f) << k;
    for (int k = d; k < 256; ++k)
        ASSERT_NEAR (out.left[(size_t) k], 0.5f, 1e-6) << k;
}

TEST (CompressorSlot, AutoGainFollowsTheEstimateAndGlidesBackToExactlyUnity)
{
    CompressorSlot slot, twin;
    for (CompressorSlot* s : { &slot, &twin })
    {
        s->threshold = -30.0;
        s->ratio = 4.0;
        prepareSlot (*s, 48000.0, 0);
    }
    slot.autoGain = 1;

    // The estimate: reduction at 0 dBFS, weighted by the attack time.
    const double g = -slot.getCurrent().staticCurve (0.0);
    const double x = std::clamp ((10.0 * std::log (10.0) - 0.1) / 249.9, 0.0, 1.0);
    const double expected = g * std::exp (-1.0 - 5.0 * std::cbrt (x) * std::cbrt (x));
    EXPECT_NEAR (slot.estimateAutoMakeup (slot.getCurrent()), expected, 1e-12);
    ASSERT_GT (expected, 1.0);

    Stereo a (48000, 0.1f), b (48000, 0.1f);
    run (slot, a, 480);
    run (twin, b, 480);
    EXPECT_NEAR (slot.getAutoMakeupDb(), expected, 1e-6);
    EXPECT_NEAR (20.0 * std::log10 (a.left.back() / b.left.back()), expected, 1e-4);

    // "-12 dB" lowers the target by 12 dB.
    slot.autoGain = 2;
    runConstant (slot, 0.1f, 48000, 480);
    EXPECT_NEAR (slot.getAutoMakeupDb(), expected - 12.0, 1e-6);

    // Off again: back to exactly 0 dB, and then the output is untouched by it.
    slot.autoGain = 0;
    runConstant (slot, 0.1f, 48000, 480);
    EXPECT_EQ (slot.getAutoMakeupDb(), 0.0);
    EXPECT_EQ (slot.getAutoGainFactor(), 1.0);
    runConstant (twin, 0.1f, 96000, 480);
    Stereo c (4800, 0.1f), d (4800, 0.1f);
    for (size_t i = 0; i < c.left.size(); ++i)
        c.left[i] = d.left[i] = c.right[i] = d.right[i] = (float) std::sin (0.01 * (double) i) * 0.3f;
    run (slot, c, 480);
    run (twin, d, 480);
    EXPECT_EQ (c.left, d.left);
}

namespace
{
// A circuit with a fixed 12 dB reduction at 0 dBFS and no attack control.
class FixedReduction : public PassThroughCircuit<circuitClassicVCA>
{
public:
    double staticCurve (double inputDb) const override { return inputDb - 12.0; }
};
} // namespace

TEST (CompressorSlot, AutoMakeupUsesTenMillisecondsWithoutAnAttackControl)
{
    CompressorSlot slot;
    const FixedReduction noAttack;
    ASSERT_FALSE (noAttack.getTraits().hasAttack);
    const double x = (10.0 * std::log (10.0) - 0.1) / 249.9;
    const double at10 = 12.0 * std::exp (-1.0 - 5.0 * std::pow (std::cbrt (x), 2.0));
    for (double attackMs : { 0.1, 10.0, 80.0 })
    {
        slot.attack = attackMs;
        EXPECT_NEAR (slot.estimateAutoMakeup (noAttack), at10, 1e-12) << attackMs;
    }
    // The slowest attack on a circuit with one leaves the least makeup.
    slot.attack = 250.0;
    slot.selectCircuit (0);
    EXPECT_LT (slot.estimateAutoMakeup (slot.getCurrent()), -slot.getCurrent().staticCurve (0.0) * std::exp (-1.0) + 1e-12);
}

TEST (CompressorSlot, RouteDriveSendsCharacterToSaturationOrKVEL8)
{
    CompressorSlot slot;
    slot.distortion = 1.7;
    slot.routeDrive();
    EXPECT_EQ (slot.getSaturation().driveTarget, 1.0);
    EXPECT_EQ (slot.getKVEL8().driveAmount, 0.0);

    slot.el8Audio = 1;
    slot.distortion = 0.4;
    slot.selectCircuit (circuitKVEL8); // routes the drive as it selects
    EXPECT_EQ (slot.getSaturation().driveTarget, 0.0);
    EXPECT_EQ (slot.getKVEL8().driveAmount, 0.4);

    slot.el8Audio = 0;
    slot.routeDrive();
    EXPECT_EQ (slot.getSaturation().driveTarget, 0.4);
    EXPECT_EQ (slot.getKVEL8().driveAmount, 0.0);

    // The saturation voicing follows the selected circuit.
    EXPECT_EQ (slot.getSaturation().voicing, circuitKVEL8);
}

TEST (CompressorSlot, HoldBitsTravelToReleaseAtTheSwitch)
{
    CompressorSlot slot;
    slot.holdGainsForSwitch();
    slot.pendingOldPathDb = -6.0f;
    EXPECT_EQ (slot.holdMask.load(), CompressorSlot::holdMakeupBit | CompressorSlot::holdOutputBit);

    uint32_t release = 0;
    EXPECT_EQ (slot.advanceHold (512, release), CompressorSlot::holdMakeupBit | CompressorSlot::holdOutputBit);
    EXPECT_EQ (release, 0u);

    slot.takeSwitchCompensation();
    EXPECT_EQ (slot.holdMask.load(), 0u);
    EXPECT_EQ (slot.pendingOldPathDb.load(), 0.0f);
    EXPECT_NEAR (slot.oldPathGain, std::pow (10.0, -6.0 / 20.0), 1e-12);

    EXPECT_EQ (slot.advanceHold (512, release), 0u);
    EXPECT_EQ (release, CompressorSlot::holdMakeupBit | CompressorSlot::holdOutputBit);
    EXPECT_EQ (slot.advanceHold (512, release), 0u);
    EXPECT_EQ (release, 0u); // a release acts once
    EXPECT_EQ (slot.holdSamples, 0);
}

TEST (CompressorSlot, HoldLapsesAfter8192Samples)
{
    CompressorSlot slot;
    slot.holdGainsForSwitch();
    uint32_t release = 0;
    int held = 0;
    while (slot.advanceHold (512, release) != 0)
        held += 512;
    EXPECT_EQ (held, 8192); // 16 sub-blocks held; the 17th passes 8192 and lapses
    EXPECT_EQ (slot.holdMask.load(), 0u);
    EXPECT_EQ (release, 0u);
}

// Both circuits get the mirror before prepare, so their static curves are the ones the
// estimate must use.
class SlotSwitchEstimate : public ::testing::Test
{
protected:
    void configure (int from, int to)
    {
        slot.threshold = -30.0;
        slot.ratio = 4.0;
        slot.selectCircuit (to);
        slot.selectCircuit (from);
        slot.prepare (48000.0, 512);
    }

    double formula (int from, int to)
    {
        const double p = 20.0 * std::log10 (slot.getPeak1s());
        const double yC = slot.getCircuit (from).staticCurve (p);
        const double yN = slot.getCircuit (to).staticCurve (p);
        const double wN = std::clamp ((p - yN) / 6.0, 0.0, 1.0);
        const double wC = std::clamp ((p - yC) / 6.0, 0.0, 1.0);
        double delta = (yC - yN) - (wN * switchLevelOffsets[(size_t) to] - wC * switchLevelOffsets[(size_t) from]);
        if (slot.autoGain > 0)
            delta += slot.estimateAutoMakeup (slot.getCircuit (from)) - slot.estimateAutoMakeup (slot.getCircuit (to));
        return std::clamp (delta, -24.0, 24.0);
    }

    void playTone (float amplitude, int samples = 48000)
    {
        Stereo s (samples);
        for (int i = 0; i < samples; ++i)
            s.left[(size_t) i] = s.right[(size_t) i] = amplitude * (float) std::sin (0.05 * i);
        run (slot, s, 512);
    }

    CompressorSlot slot;
};

TEST_F (SlotSwitchEstimate, SilentInputOrSameCircuitGivesZero)
{
    configure (0, 1);
    EXPECT_EQ (slot.estimateSwitchDelta (1), 0.0);
    playTone (0.0001f); // about -83 dBFS mean square: below the gate
    EXPECT_EQ (slot.estimateSwitchDelta (1), 0.0);
    playTone (0.5f);
    EXPECT_EQ (slot.estimateSwitchDelta (0), 0.0);
    EXPECT_NE (slot.estimateSwitchDelta (1), 0.0);
}

TEST_F (SlotSwitchEstimate, FollowsTheLevelFormula)
{
    for (int to : { 1, 5, 8 })
    {
        configure (0, to);
        playTone (0.7f);
        EXPECT_NEAR (slot.estimateSwitchDelta (to), formula (0, to), 1e-9) << to;
        slot.autoGain = 1;
        EXPECT_NEAR (slot.estimateSwitchDelta (to), formula (0, to), 1e-9) << to;
        slot.autoGain = 0;
    }
    // The other way round.
    configure (1, 0);
    playTone (0.7f);
    EXPECT_NEAR (slot.estimateSwitchDelta (0), formula (1, 0), 1e-9);
    EXPECT_GT (slot.estimateSwitchDelta (0), -24.0 - 1e-12);
}

TEST_F (SlotSwitchEstimate, LeavesTheSlotsOwnCircuitsAlone)
{
    configure (1, 0);
    playTone (0.7f);
    const double before = slot.getCircuit (0).staticCurve (-10.0);
    const double deltaBefore = slot.estimateSwitchDelta (0);
    slot.threshold = -50.0; // mirror changed, not yet pushed anywhere
    const double delta = slot.estimateSwitchDelta (0);
    EXPECT_EQ (slot.getCircuit (0).staticCurve (-10.0), before);
    EXPECT_NE (delta, deltaBefore); // the estimate did see the lower threshold
}

namespace
{
// The lengths of a block's sub-blocks: a fixed sequence of 2 to 24 samples that wraps every
// ring at some point over a few blocks.
std::vector<int> subBlockLengths (int blockLength, unsigned& state)
{
    std::vector<int> lengths;
    for (int pos = 0; pos < blockLength;)
    {
        state = state * 1664525u + 1013904223u;
        const int k = std::min (2 + (int) ((state >> 24) % 23u), blockLength - pos);
        lengths.push_back (k);
        pos += k;
    }
    return lengths;
}

void fillNoise (Stereo& s, unsigned& state)
{
    for (int i = 0; i < s.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        s.left[(size_t) i] = 0.5f * ((float) (state >> 8) / 16777216.0f - 0.5f);
        state = state * 1664525u + 1013904223u;
        s.right[(size_t) i] = 0.5f * ((float) (state >> 8) / 16777216.0f - 0.5f);
    }
}

bool sameBits (const Stereo& a, const Stereo& b)
{
    return std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float)) == 0
           && std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float)) == 0;
}
} // namespace

TEST (CompressorSlot, DelaysRunWholeGiveTheSubBlocksSamplesAndState)
{
    // For every circuit and both saturation latencies: blocks whose sub-blocks after the first
    // run only the statistics and the circuit, with the stages after it once over the rest, equal
    // the same sub-blocks through process, bit for bit, over enough blocks to wrap every ring.
    // Then the drive comes on (the saturation stage runs its dry path from the state the delays
    // left) and both keep processing sub-block by sub-block: the states must match as well.
    for (double rate : { 48000.0, 96000.0 })
        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            CompressorSlot plain, whole;
            for (auto* slot : { &plain, &whole })
            {
                slot->threshold = -30.0;
                prepareSlot (*slot, rate, circuit);
            }
            unsigned lengthState = 7u + (unsigned) circuit, noiseState = 99u;
            for (int b = 0; b < 12; ++b)
            {
                const int blockLength = b == 5 ? 37 : 512; // one short block moves the rings' phase
                Stereo a (blockLength);
                fillNoise (a, noiseState);
                Stereo w = a;
                const auto lengths = subBlockLengths (blockLength, lengthState);
                ASSERT_TRUE (whole.mayProcessDelaysWhole()) << circuit;
                int pos = 0;
                for (size_t j = 0; j < lengths.size(); ++j)
                {
                    const int k = lengths[j];
                    plain.process (a.left.data() + pos, a.right.data() + pos, nullptr, nullptr, k);
                    if (j == 0)
                        whole.process (w.left.data(), w.right.data(), nullptr, nullptr, k);
                    else
                        whole.processInputAndCircuit (w.left.data() + pos, w.right.data() + pos, nullptr, nullptr, k, nullptr);
                    pos += k;
                }
                whole.processDelaysWhole (w.left.data() + lengths[0], w.right.data() + lengths[0], blockLength - lengths[0]);
                ASSERT_TRUE (sameBits (a, w)) << "rate " << rate << " circuit " << circuit << " block " << b;
                EXPECT_EQ (plain.getMeanSquare1s(), whole.getMeanSquare1s());
                EXPECT_EQ (plain.getPeak1s(), whole.getPeak1s());
            }

            for (auto* slot : { &plain, &whole })
            {
                slot->distortion = 0.6;
                slot->routeDrive();
            }
            EXPECT_FALSE (whole.mayProcessDelaysWhole());
            Stereo a (600);
            fillNoise (a, noiseState);
            Stereo w = a;
            for (int pos = 0; pos < a.size(); pos += 20)
            {
                plain.process (a.left.data() + pos, a.right.data() + pos, nullptr, nullptr, 20);
                whole.process (w.left.data() + pos, w.right.data() + pos, nullptr, nullptr, 20);
            }
            EXPECT_TRUE (sameBits (a, w)) << "rate " << rate << " circuit " << circuit;
        }
}

TEST (CompressorSlot, DelaysRunWholeOnlyWhileTheStagesAfterTheCircuitJustDelay)
{
    // Each case changes one thing a sub-block could then do beyond delaying; after a settled
    // stretch the slot allows whole delays again once that is undone.
    struct Case
    {
        const char* what;
        std::function<void (CompressorSlot&)> change, undo;
    };
    const std::vector<Case> cases {
        { "drive", [] (CompressorSlot& s) { s.distortion = 0.3; s.routeDrive(); },
          [] (CompressorSlot& s) { s.distortion = 0.0; s.routeDrive(); } },
        { "output gain", [] (CompressorSlot& s) { s.outputGain = -3.0; s.updateOutputGain(); },
          [] (CompressorSlot& s) { s.outputGain = 0.0; s.updateOutputGain(); } },
        { "automatic gain", [] (CompressorSlot& s) { s.autoGain = 1; }, [] (CompressorSlot& s) { s.autoGain = 0; } },
        { "circuit switch", [] (CompressorSlot& s) { s.selectCircuit (3); }, [] (CompressorSlot&) {} },
    };
    for (const auto& c : cases)
    {
        CompressorSlot slot;
        slot.threshold = -30.0;
        prepareSlot (slot, 48000.0, 1);
        Stereo s (512, 0.25f);
        run (slot, s, 16);
        EXPECT_TRUE (slot.mayProcessDelaysWhole()) << c.what;
        c.change (slot);
        EXPECT_FALSE (slot.mayProcessDelaysWhole()) << c.what;
        c.undo (slot);
        // Long enough for every fade, glide and the output gain's ring to come to rest.
        Stereo settle (48000, 0.25f);
        run (slot, settle, 16);
        EXPECT_TRUE (slot.mayProcessDelaysWhole()) << c.what;
    }
}

TEST (CompressorSlot, RailsWithoutReductionsOfTheirOwnReadTheOneReduction)
{
    // A reader takes getGainReduction once for both rails of every circuit but those the slot
    // names: for each other circuit, compressing different signals on the two channels, both rails
    // read exactly that reduction; the named ones do read their own (their rails part somewhere).
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        CompressorSlot slot;
        slot.threshold = -40.0;
        prepareSlot (slot, 48000.0, circuit);
        Stereo s (4096);
        unsigned state = 5u;
        fillNoise (s, state);
        for (int i = 0; i < s.size(); ++i)
            s.right[(size_t) i] *= 0.05f * (float) (1 + i / 512);
        bool railsParted = false;
        for (int pos = 0; pos < s.size(); pos += 16)
        {
            slot.process (s.left.data() + pos, s.right.data() + pos, nullptr, nullptr, 16);
            const auto& c = slot.getCurrent();
            if (! slot.currentHasOwnRails())
            {
                ASSERT_EQ (c.getGainReductionB(), c.getGainReduction()) << circuit << " at " << pos;
                ASSERT_EQ (c.getGainReductionC(), c.getGainReduction()) << circuit << " at " << pos;
            }
            railsParted = railsParted || c.getGainReductionB() != c.getGainReduction() || c.getGainReductionC() != c.getGainReduction();
        }
        EXPECT_EQ (railsParted, slot.currentHasOwnRails()) << circuit;
    }
}
