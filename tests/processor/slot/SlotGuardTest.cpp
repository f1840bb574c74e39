// Non-finite audio: nothing that is not a finite number may stay in a slot's state, whether it
// came in with the input or arose inside the slot.

#include "SlotTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace slottest;

namespace
{
bool allFinite (const Stereo& s)
{
    for (int i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[(size_t) i]) || ! std::isfinite (s.right[(size_t) i]))
            return false;
    return true;
}

bool slotStateFinite (const CompressorSlot& slot)
{
    return std::isfinite (slot.getMeanSquare1s()) && std::isfinite (slot.getPeak1s())
           && std::isfinite (slot.getAutoMakeupDb()) && std::isfinite (slot.getAutoMakeupTarget())
           && std::isfinite (slot.getAutoGainFactor()) && std::isfinite (slot.getOutputGainFactor())
           && std::isfinite (slot.oldPathGain) && std::isfinite (slot.getCurrent().getGainReduction())
           && std::isfinite (slot.getCurrent().getMeter());
}

Stereo tone (int n, float amplitude)
{
    Stereo s (n);
    for (int i = 0; i < n; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = amplitude * (float) std::sin (0.013 * i);
    return s;
}

void configure (CompressorSlot& slot)
{
    slot.threshold = -30.0;
    slot.autoGain = 1;
    slot.distortion = 0.5;
    prepareSlot (slot, 48000.0, 0);
}
} // namespace

// A bad sample in the input counts as silence: the slot then runs exactly like a twin that got
// a zero there, with every statistic and the automatic gain still finite.
class SlotBadInput : public ::testing::TestWithParam<float>
{
};

TEST_P (SlotBadInput, CountsAsZeroAndPoisonsNothing)
{
    CompressorSlot slot, twin;
    configure (slot);
    configure (twin);

    Stereo a = tone (480, 0.5f), b = tone (480, 0.5f);
    run (slot, a);
    run (twin, b);

    Stereo bad = tone (480, 0.5f), zero = tone (480, 0.5f);
    for (int i : { 3, 200, 201, 479 })
    {
        bad.left[(size_t) i] = GetParam();
        bad.right[(size_t) (i / 2)] = GetParam();
        zero.left[(size_t) i] = 0.0f;
        zero.right[(size_t) (i / 2)] = 0.0f;
    }
    run (slot, bad, 480);
    run (twin, zero, 480);
    EXPECT_TRUE (allFinite (bad));
    EXPECT_TRUE (slotStateFinite (slot));
    EXPECT_EQ (slot.getMeanSquare1s(), twin.getMeanSquare1s());
    EXPECT_EQ (slot.getPeak1s(), twin.getPeak1s());

    Stereo after = tone (9600, 0.5f), twinAfter = tone (9600, 0.5f);
    run (slot, after, 480);
    run (twin, twinAfter, 480);
    EXPECT_EQ (after.left, twinAfter.left);
    EXPECT_EQ (after.right, twinAfter.right);
    EXPECT_TRUE (slotStateFinite (slot));
    EXPECT_NE (slot.estimateSwitchDelta (1), 0.0); // statistics still usable
}

INSTANTIATE_TEST_SUITE_P (NaNAndInfinities, SlotBadInput,
                          ::testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity()));

// Finite samples beyond +60 dBFS are treated like the non-finite ones.
INSTANTIATE_TEST_SUITE_P (BeyondTheInputBound, SlotBadInput,
                          ::testing::Values (1000.5f, -1.0e10f, 3.0e38f, -std::numeric_limits<float>::max()));

// A few huge samples in the middle of a tone: every circuit passes no peak and is back at the
// tone's level well within its own release time, as if the samples had been silence.
TEST (SlotGuard, HugeFiniteSamplesNeitherPassNorPoisonTheDetector)
{
    const double rate = 48000.0;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
        for (const float huge : { 1.0e10f, -1.0e20f, 3.0e38f })
        {
            CompressorSlot slot, twin;
            slot.threshold = -30.0;
            twin.threshold = -30.0;
            prepareSlot (slot, rate, circuit);
            prepareSlot (twin, rate, circuit);

            Stereo a = tone (4 * (int) rate, 0.5f), b = a;
            for (int i = (int) rate; i < (int) rate + 5; ++i)
            {
                a.left[(size_t) i] = a.right[(size_t) i] = huge;
                b.left[(size_t) i] = b.right[(size_t) i] = 0.0f;
            }
            run (slot, a, 480);
            run (twin, b, 480);

            float peak = 0.0f;
            for (float v : a.left)
                peak = std::max (peak, std::abs (v));
            EXPECT_LT (peak, 4.0f) << "circuit " << circuit << ", sample " << huge;
            // From half a second after the samples on the slot runs as its twin does.
            for (int i = (int) (1.5 * rate); i < a.size(); i += 97)
                ASSERT_FLOAT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << "circuit " << circuit << ", sample " << huge << ", at " << i;
        }
}

TEST (SlotGuard, DenormalBurstLeavesTheSlotFinite)
{
    CompressorSlot slot, twin;
    configure (slot);
    configure (twin);

    Stereo burst (4800), silence (4800);
    for (int i = 0; i < burst.size(); ++i)
        burst.left[(size_t) i] = burst.right[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + i % 7);
    run (slot, burst, 480);
    run (twin, silence, 480);
    EXPECT_TRUE (allFinite (burst));
    EXPECT_TRUE (slotStateFinite (slot));

    // Once the burst has left the delays, the slot matches one that heard silence (a
    // denormal is below every threshold).
    Stereo a = tone (9600, 0.4f), b = tone (9600, 0.4f);
    run (slot, a, 480);
    run (twin, b, 480);
    EXPECT_TRUE (allFinite (a));
    for (int i = slot.getLatency() + 64; i < a.size(); ++i)
        ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1e-6f) << i;
}

// An output that overflows mutes the block and resets the slot, ending a running fade and
// clearing every circuit.
TEST (SlotGuard, NonFiniteOutputMutesTheBlockAndResets)
{
    CompressorSlot slot;
    slot.threshold = -30.0;
    prepareSlot (slot, 48000.0, 0);
    Stereo loud (48000, 0.5f);
    run (slot, loud, 480);
    ASSERT_LT (slot.getCircuit (0).getGainReduction(), -3.0);

    // An output gain far beyond the parameter's range (inputs stop at +60 dBFS, so no gain in
    // range can overflow) during a fade: neither circuit reduces the loud block, so it overflows.
    slot.ratio = 1.0;
    slot.selectCircuit (1); // circuit 0 now fades out
    slot.getCircuit (0).setRatio (1.0);
    slot.outputGain = 760.0;
    slot.updateOutputGain();
    Stereo huge (480, 900.0f);
    run (slot, huge, 480);

    for (int i = 0; i < huge.size(); ++i)
        ASSERT_EQ (huge.left[(size_t) i], 0.0f) << i;
    EXPECT_FALSE (slot.isFading());
    EXPECT_EQ (slot.getCircuit (0).getGainReduction(), 0.0);
    EXPECT_TRUE (slotStateFinite (slot));

    // Back to normal gain: a block or two may still carry the delayed overflow and stay muted;
    // after that the slot passes the signal, finite, at its latency.
    slot.outputGain = 0.0;
    slot.updateOutputGain();
    Stereo after = tone (4800, 0.01f);
    const Stereo in = after;
    run (slot, after, 480);
    EXPECT_TRUE (allFinite (after));
    EXPECT_TRUE (slotStateFinite (slot));
    const int latency = slot.getLatency();
    for (int i = 960; i < after.size(); ++i)
        ASSERT_NEAR (after.left[(size_t) i], in.left[(size_t) (i - latency)], 1e-3f) << i;
}
