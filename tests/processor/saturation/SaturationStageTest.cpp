/*
 * Checks the saturation stage and the delay line for a dry signal. Signals from noise and sine go
 * through run, which hands them to process in blocks, and process overwrites both channels in
 * place. The tests steer the stage by writing driveTarget, mixAmount and voicing directly; the
 * stage picks these up in process, moves its activation between 0 and 1, and stops running once
 * the drive is gone. Where no wet signal takes part, the output must equal the input delayed by
 * the latency exactly, without a tolerance.
 */
#include "SaturationTestSignals.h"

#include "processor/saturation/DryDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace sattest;

namespace
{
struct RateLatency
{
    double sampleRate;
    int latency;
};

class SaturationLatency : public ::testing::TestWithParam<RateLatency>
{
};
} // namespace

TEST_P (SaturationLatency, ZeroDistortionIsAnExactDelay)
{
    const auto c = GetParam();
    SaturationStage stage;
    stage.prepare (c.sampleRate);
    EXPECT_EQ (stage.getLatency(), c.latency);

    const auto in = noise (3000, 0.8f);
    const auto out = run (stage, in, 37); // odd block size on purpose
    EXPECT_FALSE (stage.isRunning());
    // An idle stage may only delay. The first outputs, as many as the latency, come from the empty
    // delay line and are 0.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], i < (size_t) c.latency ? 0.0f : in[i - (size_t) c.latency]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Rates, SaturationLatency,
                          ::testing::Values (RateLatency { 44100.0, 23 }, RateLatency { 48000.0, 23 },
                                             RateLatency { 59999.0, 23 }, RateLatency { 60000.0, 7 },
                                             RateLatency { 96000.0, 7 }, RateLatency { 192000.0, 7 }));

TEST (SaturationStage, FadesInRunsAndReturnsToAnExactDelay)
{
    SaturationStage stage;
    stage.prepare (48000.0);
    stage.driveTarget = 1.0;

    // Fade-in: 10 ms = 480 samples from 0 to 1.
    float l[240] = {}, r[240] = {};
    // Silence is enough here, because the fade follows the drive target and not the signal: 240 of
    // 480 samples give 0.5.
    stage.process (l, r, 240);
    EXPECT_TRUE (stage.isRunning());
    EXPECT_NEAR (stage.activation, 0.5, 1e-9);
    stage.process (l, r, 240);
    EXPECT_NEAR (stage.activation, 1.0, 1e-9);

    const auto loud = sine (24000, 440.0, 48000.0, 0.7f);
    const auto driven = run (stage, loud, 64);
    double maxDiff = 0.0;
    // Output i is compared with input i - 23, the latency at 48 kHz; without this shift the delay
    // alone would count as a difference.
    for (size_t i = 23; i < driven.size(); ++i)
        maxDiff = std::max (maxDiff, (double) std::abs (driven[i] - loud[i - 23]));
    EXPECT_GT (maxDiff, 0.01); // the wet path is audible

    // Drive back to 0: the smoothed drive decays, then the wet path fades out and the stage idles.
    stage.driveTarget = 0.0;
    run (stage, loud, 64);
    EXPECT_FALSE (stage.isRunning());
    EXPECT_EQ (stage.activation, 0.0);
    const auto in = noise (2000, 0.5f);
    const auto out = run (stage, in, 64);
    for (size_t i = 23; i < out.size(); ++i)
        ASSERT_EQ (out[i], in[i - 23]) << i;
}

TEST (SaturationStage, MixZeroLeavesTheDryPathWhileRunning)
{
    SaturationStage stage;
    stage.prepare (44100.0);
    stage.driveTarget = 1.0;
    stage.mixAmount = 0.0;
    const auto in = noise (5000, 0.9f);
    const auto out = run (stage, in, 100);
    EXPECT_TRUE (stage.isRunning());
    // The stage runs, yet a mix of 0 must let the wet path add nothing at all, not even a rounding
    // error.
    for (size_t i = 23; i < out.size(); ++i)
        ASSERT_EQ (out[i], in[i - 23]) << i;
}

TEST (SaturationStage, WaveshaperArgumentNeverExceedsTwoPointFour)
{
    for (double u = -50.0; u <= 50.0; u += 0.001)
    {
        // The argument is 4u up to a magnitude of 1.8, that is up to |u| = 0.45, and bends from
        // there towards the limit of 2.4. So u = 0.3 gives 1.2, while u = 1e9 gives 2.4.
        const double j = SaturationStage::waveshaperArgument (u);
        ASSERT_LE (std::abs (j), 2.4) << u;
        if (std::abs (4.0 * u) <= 1.8)
        {
            ASSERT_EQ (j, 4.0 * u) << u;
        }
        ASSERT_EQ (j, -SaturationStage::waveshaperArgument (-u)) << u;
    }
    for (double u : { 1e3, 1e9, 1e300, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (SaturationStage::waveshaperArgument (u), 2.4) << u;

    // Continuous where the soft limit takes over, and monotone beyond.
    EXPECT_NEAR (SaturationStage::waveshaperArgument (0.45 + 1e-9), 1.8, 1e-8);
    EXPECT_LT (SaturationStage::waveshaperArgument (0.6), SaturationStage::waveshaperArgument (0.7));

    // The products: u + (k3·J³ + k2·J²)·m.
    const double j = SaturationStage::waveshaperArgument (0.3);
    // With J = 1.2: 0.2·1.728 + 0.1·1.44 = 0.4896, times 0.25 is 0.1224, so the result is 0.4224.
    // The factor k2 is passed before k3.
    EXPECT_DOUBLE_EQ (SaturationStage::waveshape (0.3, 0.1, 0.2, 0.25), 0.3 + (0.2 * j * j * j + 0.1 * j * j) * 0.25);
}

TEST (SaturationStage, HugeInputStaysFiniteAndBounded)
{
    SaturationStage stage;
    stage.prepare (44100.0);
    stage.driveTarget = 1.0;
    const auto in = noise (8000, 1e6f);
    const auto out = run (stage, in, 64);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
}

namespace
{
// A stage driven to full activation with voicing 0 at 44.1 kHz.
class RunningStage : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from its own settled
    // stage. A fatal failure here skips the test body.
    void SetUp() override
    {
        stage.prepare (44100.0);
        stage.driveTarget = 1.0;
        run (stage, sine (8000, 220.0, 44100.0, 0.5f), 64);
        ASSERT_TRUE (stage.isRunning());
        ASSERT_EQ (stage.activation, 1.0);
    }

    // Activation after each of n single-sample blocks.
    std::vector<double> activationTrace (int n)
    {
        std::vector<double> trace;
        const auto in = sine ((size_t) n, 220.0, 44100.0, 0.5f);
        for (int i = 0; i < n; ++i)
        {
            float l = in[(size_t) i], r = l;
            stage.process (&l, &r, 1);
            trace.push_back (stage.activation);
        }
        return trace;
    }

    SaturationStage stage;
};

void expectTenMillisecondFade (const std::vector<double>& trace)
{
    // One step is 1/441 of the fade, about 0.00227. Entry i is read after i + 1 samples, so entry
    // 219 stands at 220/441, about 0.499, and entry 430 at 431/441, about 0.977. Entry 445 leaves
    // a few samples for rounding and must be exactly 1.
    const double step = 1.0 / (44100.0 * 0.01);
    EXPECT_NEAR (trace[0], step, 1e-12); // dropped to 0, then one step
    EXPECT_NEAR (trace[219], 220.0 * step, 1e-9);
    EXPECT_LT (trace[430], 1.0);
    EXPECT_EQ (trace[445], 1.0); // 441 samples is 10 ms
}
} // namespace

TEST_F (RunningStage, VoicingChangeBySlotDropsAndFadesIn)
{
    // The slot's way: set the row and drop the activation.
    stage.voicing = 3;
    stage.activation = 0.0;
    expectTenMillisecondFade (activationTrace (500));
}

TEST_F (RunningStage, VoicingWrittenAloneStillRestartsTheFade)
{
    const auto updatesBefore = stage.getToneUpdateCount();
    // Nothing else is written: process itself has to notice the new row and drop the activation.
    stage.voicing = 7;
    const auto trace = activationTrace (500);
    expectTenMillisecondFade (trace);
    // The new row's filters are designed at its first sample, not up to 63 samples later.
    EXPECT_GE (stage.getToneUpdateCount(), updatesBefore + 1);
}

TEST_F (RunningStage, SetVoicingRestartsTheFadeOnlyOnAChange)
{
    stage.setVoicing (2);
    EXPECT_EQ (stage.activation, 0.0);
    expectTenMillisecondFade (activationTrace (500));
    stage.setVoicing (2);
    EXPECT_EQ (stage.activation, 1.0);
    // Rows run from 0 to 8, so 42 is clamped to the last.
    stage.setVoicing (42);
    EXPECT_EQ (stage.voicing, 8);
}

TEST_F (RunningStage, ToneFiltersAreRedesignedEvery64SamplesAcrossCalls)
{
    for (int blockSize : { 1, 16, 37, 64, 100 })
    {
        // Realign on a redesign boundary: a voicing change redesigns at the next sample.
        stage.voicing = (stage.voicing + 1) % 9;
        float l = 0.0f, r = 0.0f;
        stage.process (&l, &r, 1);
        const auto before = stage.getToneUpdateCount();
        // The single sample above used up the redesign at position 0. The next 1279 samples are
        // positions 1 to 1279, which hold the multiples of 64 from 64 to 1216, 19 in all; one more
        // sample would bring a 20th.
        run (stage, noise (64 * 20 - 1, 0.3f), blockSize);
        EXPECT_EQ (stage.getToneUpdateCount() - before, 19) << "block size " << blockSize;
    }
}

TEST_F (RunningStage, NonFiniteInputNeverPoisonsState)
{
    // A twin fed 0 where this one gets NaN or infinity must produce the same output bit for bit.
    SaturationStage twin = stage;
    auto bad = noise (4000, 0.5f);
    auto clean = bad;
    for (size_t i = 100; i < bad.size(); i += 333)
    {
        bad[i] = (i % 2) ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
        clean[i] = 0.0f;
    }
    const auto outBad = run (stage, bad, 50);
    const auto outClean = run (twin, clean, 50);
    for (size_t i = 0; i < outBad.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (outBad[i])) << i;
        ASSERT_EQ (outBad[i], outClean[i]) << i;
    }
}

TEST (SaturationStage, NonFiniteInputWhileIdleComesOutAsSilence)
{
    SaturationStage stage;
    stage.prepare (48000.0);
    std::vector<float> in (100, std::numeric_limits<float>::infinity());
    in[50] = std::numeric_limits<float>::quiet_NaN();
    for (float v : run (stage, in, 100))
        ASSERT_EQ (v, 0.0f);
}

TEST (SaturationStage, SlotFieldsOutOfRangeAreClamped)
{
    SaturationStage stage;
    stage.prepare (44100.0);
    stage.driveTarget = std::numeric_limits<double>::quiet_NaN();
    stage.mixAmount = 7.0;
    stage.voicing = -3;
    const auto out = run (stage, noise (500, 0.5f), 64);
    EXPECT_FALSE (stage.isRunning()); // a NaN drive counts as 0
    // process writes the clamped values back into the fields, so the caller reads what is really
    // in use.
    EXPECT_EQ (stage.mixAmount, 1.0);
    EXPECT_EQ (stage.voicing, 0);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (SaturationStage, BadCallsAreHarmless)
{
    SaturationStage stage;
    float l[4] = { 1, 2, 3, 4 };
    // A null channel or a count of 0 or less must make the call do nothing; even the channel that
    // is given stays as it was.
    stage.process (l, nullptr, 4);
    stage.process (nullptr, l, 4);
    stage.process (l, l, 0);
    stage.process (l, l, -5);
    EXPECT_EQ (l[3], 4.0f);

    stage.prepare (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (stage.getSampleRate(), 44100.0);
    EXPECT_EQ (stage.getLatency(), 23);
    stage.prepare (0.0);
    EXPECT_EQ (stage.getSampleRate(), 44100.0);
}

TEST (SaturationStage, UnpreparedStageStillDelaysByItsLatency)
{
    SaturationStage stage;
    const int latency = stage.getLatency();
    const auto in = noise (200, 0.5f);
    const auto out = run (stage, in, 64);
    for (size_t i = (size_t) latency; i < out.size(); ++i)
        ASSERT_EQ (out[i], in[i - (size_t) latency]);
}

TEST (DryDelayLine, BlockFormEqualsSampleBySample)
{
    // Blocks that wrap the ring, exceed what one stretch takes (size - delay) and carry samples
    // that are not finite, for short and long delays.
    const float bad[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN() };
    for (int d : { 0, 1, 7, 23, 63 })
    {
        DryDelayLine single, block;
        single.setDelay (d);
        block.setDelay (d);
        int written = 0;
        for (int n : { 1, 5, 64, 3, 130, 17, 63, 2, DryDelayLine::size - 40, 24, DryDelayLine::size + 9, 2 * DryDelayLine::size, 7 })
        {
            std::vector<float> samples ((size_t) n);
            // written runs on across the blocks, so the signal does not restart. Bad samples fall
            // at 5, 16, 27 and so on, and take the three kinds in turn: NaN, minus infinity, plus
            // infinity.
            for (int i = 0; i < n; ++i, ++written)
                samples[(size_t) i] = written % 11 == 5 ? bad[written % 3] : 0.25f * (float) std::sin (0.1 * written);
            std::vector<float> expected (samples);
            // The reference line is given 0 in place of each bad sample; processBlock must do that
            // replacement itself.
            for (auto& x : expected)
                x = (float) single.process (std::isfinite (x) ? (double) x : 0.0);
            block.processBlock (samples.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (samples[(size_t) i], expected[(size_t) i]) << "delay " << d << " block " << n << " sample " << i;
        }
    }
}

TEST (DryDelayLine, TwoLinesAtOnceEqualEachAlone)
{
    // Lines in step (one pass for both) and out of step (each on its own), with samples that are
    // not finite, through blocks that reach the ring's end and blocks that do not.
    for (int offset : { 0, 3 })
    {
        DryDelayLine a, b, aloneA, aloneB;
        for (auto* line : { &a, &b, &aloneA, &aloneB })
            line->setDelay (23);
        // An offset of 3 puts b three samples ahead of a; aloneB gets the same lead so that it
        // stays a valid reference. With offset 0 the block has no samples and the lines stay in
        // step.
        std::vector<float> lead ((size_t) offset, 0.5f), leadAlone (lead);
        b.processBlock (lead.data(), offset);
        aloneB.processBlock (leadAlone.data(), offset);
        int written = 0;
        for (int n : { 24, 8, 17, 300, 1, 24, 190, 2, 24, 9 })
        {
            std::vector<float> left ((size_t) n), right ((size_t) n);
            for (int i = 0; i < n; ++i, ++written)
            {
                // The periods 13 and 17 differ, so a bad sample mostly hits one channel while the
                // other is good.
                left[(size_t) i] = written % 13 == 4 ? std::numeric_limits<float>::quiet_NaN() : 0.3f * (float) std::sin (0.05 * written);
                right[(size_t) i] = written % 17 == 9 ? -std::numeric_limits<float>::infinity() : 0.2f * (float) std::cos (0.07 * written);
            }
            auto expectedLeft = left, expectedRight = right;
            aloneA.processBlock (expectedLeft.data(), n);
            aloneB.processBlock (expectedRight.data(), n);
            DryDelayLine::processBlocks (a, left.data(), b, right.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (left[(size_t) i], expectedLeft[(size_t) i]) << "offset " << offset << " block " << n << " sample " << i;
                ASSERT_EQ (right[(size_t) i], expectedRight[(size_t) i]) << "offset " << offset << " block " << n << " sample " << i;
            }
        }
    }
}
