// Behaviour both FET models share, run on the real StudioFET and VintageFET classes.

#include "FetTestSignals.h"

#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Declared without a body, so a model added to FetModels without its own specialisation fails to
// compile as soon as a test reads its index or knee value.
template <typename Model>
struct ModelInfo;

template <>
struct ModelInfo<StudioFET>
{
    static constexpr int index = 3;
    // Expected staticCurve output for an input of -30 dB at the default threshold of -30 and ratio
    // 4. It lies about 0.86 dB below the input, so the curve already bends at the threshold. The
    // two models differ by only about 0.003 dB here, which the 1e-7 tolerance still tells apart.
    static constexpr double kneeAtRatio4 = -30.8577696;
};

template <>
struct ModelInfo<VintageFET>
{
    static constexpr int index = 4;
    static constexpr double kneeAtRatio4 = -30.8608888;
};

// Empty on purpose: every test builds its own TypeParam, so no circuit state passes from one test
// to the next.
template <typename Model>
class FetModelTest : public ::testing::Test
{
};

using FetModels = ::testing::Types<StudioFET, VintageFET>;
TYPED_TEST_SUITE (FetModelTest, FetModels);
} // namespace

// Reads the traits on an unprepared model and again after prepare and several setters. Both must
// equal the table row picked by ModelInfo's index, so traits may not depend on the current
// settings.
TYPED_TEST (FetModelTest, TraitsAreTheCircuitRowWhateverTheSettings)
{
    TypeParam m;
    const CircuitTraits expected = circuitTraitsFor (ModelInfo<TypeParam>::index);
    EXPECT_EQ (m.getTraits(), expected);
    m.prepare (96000.0, 256);
    m.setRatio (37.0);
    m.setAllButtonsIn (true);
    m.setThreshold (-50.0);
    m.setScHighPass (500.0);
    EXPECT_EQ (m.getTraits(), expected);
    EXPECT_TRUE (expected.hasAllButtonsIn && expected.inputCaption && ! expected.hasScLowPass);
}

// Runs without prepare, so getters and staticCurve must work from construction alone.
TYPED_TEST (FetModelTest, FreshModelDefaultsAndStaticCurve)
{
    TypeParam m;
    EXPECT_EQ (m.getSampleRate(), 44100.0);
    EXPECT_EQ (m.getInputGain(), 1.0);
    EXPECT_EQ (m.getThreshold(), -30.0);
    EXPECT_EQ (m.getRatio(), 4.0);
    EXPECT_EQ (m.getRatioSet().setIndex, -1);
    EXPECT_EQ (m.getGainReduction(), 0.0);
    EXPECT_EQ (m.getGainReductionB(), m.getGainReduction());
    EXPECT_EQ (m.getGainReductionC(), m.getGainReduction());
    EXPECT_EQ (m.getMeter(), 0.0);

    EXPECT_NEAR (m.staticCurve (-30.0), ModelInfo<TypeParam>::kneeAtRatio4, 1e-7);
    // Exact equality: 20 dB under the threshold the curve returns its input untouched, with no
    // residue of the knee.
    EXPECT_EQ (m.staticCurve (-50.0), -50.0);
    m.setThreshold (-60.0);
    m.setRatio (20.0);
    // Without the cap, 160 dB over the threshold at 20:1 would ask for about 152 dB of reduction.
    // The cap leaves 100 - 60 = 40.
    EXPECT_EQ (m.staticCurve (100.0), 40.0); // at most 60 dB of reduction
}

// Finite values outside a range move to its nearest end, while NaN and infinity are dropped and
// the previous value stays.
TYPED_TEST (FetModelTest, SettersClampAndIgnoreNonFiniteValues)
{
    TypeParam m;
    m.setRatio (0.5);
    EXPECT_EQ (m.getRatio(), 1.0);
    m.setRatio (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (m.getRatio(), 1.0);
    m.setThreshold (std::numeric_limits<double>::infinity());
    // Infinity must not be clamped to the top of the range; the default of -30 has to survive.
    EXPECT_EQ (m.getThreshold(), -30.0);

    m.setAttack (5.0);
    EXPECT_EQ (m.getDetector().getAttackMs(), 0.8);
    m.setAttack (0.0);
    EXPECT_EQ (m.getDetector().getAttackMs(), 0.02);
    // The shape follows the clamped attack time, from 1.0 at the fastest 0.02 ms down to 0.4 at
    // the slowest 0.8 ms.
    EXPECT_EQ (m.getAttackShape(), 1.0);
    m.setAttack (0.8);
    EXPECT_NEAR (m.getAttackShape(), 0.4, 1e-9);

    m.setRelease (20.0);
    EXPECT_EQ (m.getDetector().getReleaseMs(), 90.0);
    m.setRelease (9000.0);
    EXPECT_EQ (m.getDetector().getReleaseMs(), 1100.0);

    // The ratio value 38.5 comes with all buttons from the processor; the model only needs the flag.
    m.setRatio (36.0);
    // A ratio need not hit a set's nominal value: 36 selects the same last set, index 5, while
    // 38.2 below lies outside the sets and gives -1. All buttons switches comboMode off, although
    // the ratio still stands at 36.
    EXPECT_EQ (m.getRatioSet().setIndex, 5);
    EXPECT_TRUE (m.getRatioSet().comboMode);
    m.setAllButtonsIn (true);
    EXPECT_FALSE (m.getRatioSet().comboMode);
    m.setAllButtonsIn (false);
    m.setRatio (38.2);
    EXPECT_EQ (m.getRatioSet().setIndex, -1);
}

TYPED_TEST (FetModelTest, LatencyPerRateAndMixZeroIsAnExactDelay)
{
    struct Case
    {
        double rate;
        int latency;
    };
    // Latency is not proportional to the rate: going from 48000 to 96000 adds 32 samples, going on
    // to 192000 adds 96. The expected values are therefore listed per rate.
    for (const Case c : { Case { 44100.0, 66 }, Case { 48000.0, 70 }, Case { 96000.0, 102 }, Case { 192000.0, 198 } })
    {
        SCOPED_TRACE (c.rate);
        TypeParam m;
        m.prepare (c.rate, 512);
        EXPECT_EQ (m.getLatency(), c.latency);
        m.setMix (0.0);
        // A low threshold and all buttons keep the compressor busy, so any wet signal leaking into
        // the output at mix 0 breaks the exact comparison.
        m.setThreshold (-40.0);
        m.setAllButtonsIn (true);

        const auto input = fettest::noise (3000, 0.9, 3);
        auto left = input;
        auto right = input;
        for (auto& v : right)
            v = -v;
        // Odd block sizes must not matter.
        size_t pos = 0;
        // The first five blocks cover 1405 samples, so the last is cut from 2000 to the remaining
        // 1595. Both 1000 and 1595 exceed the 512 given to prepare, so longer calls than announced
        // must work too.
        for (int block : { 1, 7, 64, 333, 1000, 2000 })
        {
            const int n = (int) std::min ((size_t) block, left.size() - pos);
            m.process (left.data() + pos, right.data() + pos, nullptr, nullptr, n);
            pos += (size_t) n;
        }
        for (size_t i = 0; i < input.size(); ++i)
        {
            // The first latency samples must be silent. The right channel carries the negated
            // input, so swapped or merged channels would fail.
            const float expected = i >= (size_t) c.latency ? input[i - (size_t) c.latency] : 0.0f;
            ASSERT_EQ (left[i], expected) << "sample " << i;
            ASSERT_EQ (right[i], -expected) << "sample " << i;
        }
        EXPECT_EQ (m.getLatency(), c.latency); // unchanged by processing
    }
}

// A tone peaking at -10 dB is 20 dB over the threshold. At the default 4:1 that asks for roughly
// 15 dB of reduction, which leaves room for the looser limits of 12 and 10 dB below.
TYPED_TEST (FetModelTest, StepOverThresholdNeverRaisesTheGain)
{
    TypeParam m;
    m.prepare (48000.0, 480);
    m.setThreshold (-30.0);
    auto left = fettest::sine (48000, std::pow (10.0, -10.0 / 20.0), 1000.0, 48000.0);
    auto right = left;
    double deepest = 0.0;
    for (size_t start = 0; start < left.size(); start += 480)
    {
        m.process (left.data() + start, right.data() + start, nullptr, nullptr, 480);
        ASSERT_LE (m.getGainReduction(), 0.0);
        ASSERT_LE (m.getMeter(), 0.0);
        deepest = std::min (deepest, m.getGainReduction());
    }
    EXPECT_LT (deepest, -12.0);
    // The output settles well below the input.
    const double in = std::pow (10.0, -10.0 / 20.0);
    // Measures the last 4800 samples, after the attack has settled. They hold exactly 100 periods
    // of 1000 Hz, as toneAmplitude needs for an exact result.
    const double out = fettest::toneAmplitude (left, 48000 - 4800, 4800, 1000.0, 48000.0);
    EXPECT_LT (fettest::dB (out / in), -10.0);
    // The needle follows the reduction.
    EXPECT_NEAR (m.getMeter(), m.getGainReduction(), 1.0);
}

// Feeds two identically set models the same tone, except that in block 3 one gets NaN and
// infinities where the other gets zeros. Later equality shows that a bad sample acts like silence
// and leaves nothing behind in the detector or filters.
TYPED_TEST (FetModelTest, NonFiniteInputNeverPoisonsLaterBlocks)
{
    TypeParam poisoned, reference;
    for (auto* m : { &poisoned, &reference })
    {
        m->prepare (44100.0, 256);
        m->setThreshold (-35.0);
        m->setRatio (25.0);
    }

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    const auto signal = fettest::sine (256 * 40, 0.5, 440.0, 44100.0);
    for (int block = 0; block < 40; ++block)
    {
        std::vector<float> aL (signal.begin() + block * 256, signal.begin() + (block + 1) * 256);
        auto aR = aL;
        auto bL = aL;
        auto bR = aL;
        if (block == 3)
        {
            for (int i = 0; i < 256; i += 5)
            {
                // Stepping by 5 while indexing modulo 3 goes through all three bad values: i = 0,
                // 5, 10 picks entries 0, 2, 1. The right channel is filled from its end with a
                // shifted choice, so the two channels get different bad values.
                aL[(size_t) i] = bad[i % 3];
                aR[(size_t) (255 - i)] = bad[(i + 1) % 3];
                bL[(size_t) i] = 0.0f;
                bR[(size_t) (255 - i)] = 0.0f;
            }
        }
        poisoned.process (aL.data(), aR.data(), nullptr, nullptr, 256);
        reference.process (bL.data(), bR.data(), nullptr, nullptr, 256);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE (std::isfinite (aL[(size_t) i]) && std::isfinite (aR[(size_t) i])) << block << ":" << i;
            ASSERT_LE (std::abs (aL[(size_t) i]), 10.0f);
        }
        // Once the raw samples have left the dry delay, both run identically.
        if (block >= 5)
        {
            // Block 3 ends at sample 1024 and block 5 starts at 1280, well beyond the 66 samples
            // of latency at 44100. The comparison is exact, so even a tiny leftover in a recursive
            // state would show.
            ASSERT_EQ (aL, bL) << "block " << block;
            ASSERT_EQ (aR, bR) << "block " << block;
        }
        ASSERT_TRUE (std::isfinite (poisoned.getGainReduction()) && std::isfinite (poisoned.getMeter()));
    }
    // Guards against passing trivially: the model must still be compressing after the bad block.
    EXPECT_LT (poisoned.getGainReduction(), -1.0);
}

TYPED_TEST (FetModelTest, LevelCompensationLowersTheWetSignalBy20DbAtMinus10)
{
    TypeParam on, off;
    for (auto* m : { &on, &off })
    {
        m->prepare (48000.0, 512);
        m->setThreshold (-10.0);
    }
    on.setLevelCompensation (true);
    // A threshold of -10 gives a factor of 0.1, which is -20 dB.
    EXPECT_NEAR (on.getLevelCompFactor(), 0.1, 1e-15);
    off.setLevelCompensation (false);
    EXPECT_EQ (off.getLevelCompFactor(), 1.0);

    auto aL = fettest::sine (9600, 0.3, 500.0, 48000.0);
    auto aR = aL, bL = aL, bR = aL;
    fettest::processInBlocks (on, aL, aR, 512);
    fettest::processInBlocks (off, bL, bR, 512);
    // Skips the start, including the 70 samples of latency at 48000, and then expects a plain
    // scaling by 0.1, so compensation must not alter the compression itself.
    for (size_t i = 200; i < aL.size(); ++i)
        ASSERT_NEAR (aL[i], 0.1f * bL[i], 1e-6f) << i;
}

// The monitored signal carries the input gain but no gain reduction. Equality is exact, so the
// expected value is computed in double and rounded to float once.
TYPED_TEST (FetModelTest, ListenOutputsTheSideChainDelayedByLookaheadLessOne)
{
    TypeParam m;
    m.prepare (48000.0, 512);
    m.setScListen (true);
    m.setInputGain (6.0);
    const int delay = m.getLookaheadLength() - 1;
    const auto input = fettest::noise (2000, 0.5, 11);
    auto left = input;
    auto right = input;
    fettest::processInBlocks (m, left, right, 300);
    const double g = std::pow (10.0, 6.0 / 20.0);
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double expected = i >= (size_t) delay ? (double) input[i - (size_t) delay] * g : 0.0;
        ASSERT_EQ (left[i], (float) expected) << i;
    }
}

TYPED_TEST (FetModelTest, ExternalSideChainKeysTheDetector)
{
    TypeParam keyed;
    keyed.prepare (48000.0, 480);
    keyed.setScExternal (true);
    auto left = fettest::sine (24000, 0.001, 1000.0, 48000.0); // far below threshold
    auto right = left;
    const auto key = fettest::sine (24000, 0.9, 200.0, 48000.0);
    // Calls process directly because processInBlocks passes null side-chain pointers. The audio
    // sits at -60 dB and the key near -1 dB, so reduction can only come from the key.
    for (size_t s = 0; s < left.size(); s += 480)
        keyed.process (left.data() + s, right.data() + s, key.data() + s, key.data() + s, 480);
    EXPECT_LT (keyed.getGainReduction(), -10.0);

    // Without side-chain buffers the model keys itself: no reduction for the quiet signal.
    TypeParam unkeyed;
    unkeyed.prepare (48000.0, 480);
    unkeyed.setScExternal (true);
    auto l2 = fettest::sine (24000, 0.001, 1000.0, 48000.0);
    auto r2 = l2;
    fettest::processInBlocks (unkeyed, l2, r2, 480);
    EXPECT_EQ (unkeyed.getGainReduction(), 0.0);
}

TYPED_TEST (FetModelTest, CellDriveAddsHarmonicsThatGrowWithReduction)
{
    // Output H2 relative to the fundamental for a 750 Hz sine at a given threshold.
    const auto secondHarmonic = [] (double drive, double thresholdDb, double* reductionOut) {
        TypeParam m;
        m.prepare (48000.0, 480);
        m.setModeValue (drive);
        m.setThreshold (thresholdDb);
        // The slowest attack and longest release keep the gain from following the waveform, so the
        // second harmonic measured comes from the cell rather than from gain ripple.
        m.setAttack (0.8);
        m.setRelease (1100.0);
        auto left = fettest::sine (48000, 0.3, 750.0, 48000.0);
        auto right = left;
        fettest::processInBlocks (m, left, right, 480);
        *reductionOut = m.getGainReduction();
        // One period of 750 Hz is 64 samples at 48000, so 4096 samples hold 64 whole periods, and
        // 128 of its second harmonic.
        const double h1 = fettest::toneAmplitude (left, 48000 - 4096, 4096, 750.0, 48000.0);
        return fettest::dB (fettest::toneAmplitude (left, 48000 - 4096, 4096, 1500.0, 48000.0) / h1);
    };

    double gr0 = 0.0, gr1 = 0.0, gr2 = 0.0, grOff = 0.0;
    // The tone peaks near -10.5 dB. A threshold of 0 leaves it alone, while -24 and -40 put it
    // about 13.5 and 29.5 dB over, giving three clearly separated amounts of reduction.
    const double none = secondHarmonic (1.0, 0.0, &gr0);
    const double some = secondHarmonic (1.0, -24.0, &gr1);
    const double more = secondHarmonic (1.0, -40.0, &gr2);
    const double off = secondHarmonic (0.0, -40.0, &grOff);
    EXPECT_GT (gr0, -0.1);
    EXPECT_LT (gr1, -8.0);
    EXPECT_LT (gr2, gr1 - 8.0);
    EXPECT_GT (some, none + 3.0);
    EXPECT_GT (more, some + 3.0);
    // The same compression without the cell adds no second harmonic.
    EXPECT_NEAR (grOff, gr2, 0.5);
    EXPECT_LT (off, -120.0);
}

TYPED_TEST (FetModelTest, ResetKeepsSettingsAndOddCallsAreSafe)
{
    TypeParam m;
    m.prepare (44100.0, 64);
    m.setRatio (28.0);
    m.setThreshold (-40.0);
    auto left = fettest::sine (4410, 0.5, 300.0, 44100.0);
    auto right = left;
    fettest::processInBlocks (m, left, right, 64);
    EXPECT_LT (m.getGainReduction(), -3.0);

    // reset clears the running state, so reduction and meter return to zero, but ratio, threshold
    // and latency must survive without another prepare.
    m.reset();
    EXPECT_EQ (m.getGainReduction(), 0.0);
    EXPECT_EQ (m.getMeter(), 0.0);
    EXPECT_EQ (m.getRatioSet().setIndex, 2);
    EXPECT_EQ (m.getThreshold(), -40.0);
    EXPECT_EQ (m.getLatency(), 66);

    // Null buffers and empty or negative counts do nothing harmful.
    m.process (nullptr, nullptr, nullptr, nullptr, 64);
    m.process (left.data(), right.data(), nullptr, nullptr, 0);
    m.process (left.data(), right.data(), nullptr, nullptr, -5);
    EXPECT_TRUE (std::isfinite (m.getMeter()));

    // A model that was never prepared leaves the audio alone.
    TypeParam fresh;
    std::vector<float> l (32, 0.25f), r (32, -0.25f);
    fresh.process (l.data(), r.data(), nullptr, nullptr, 32);
    EXPECT_EQ (l[31], 0.25f);
}

// Covers zero, negative, NaN, far too low and far too high rates. The check for a rate above 0
// also rejects NaN, since comparisons with NaN are false. The limit of 1000 samples matters for
// 1.0e9, because latency grows with the rate.
TYPED_TEST (FetModelTest, OddSampleRatesGiveASafeResult)
{
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 50.0, 1.0e9 })
    {
        SCOPED_TRACE (rate);
        TypeParam m;
        m.prepare (rate, 128);
        EXPECT_GT (m.getSampleRate(), 0.0);
        EXPECT_GE (m.getLatency(), 0);
        EXPECT_LT (m.getLatency(), 1000);
        auto left = fettest::noise (1024, 1.0, 5);
        auto right = left;
        fettest::processInBlocks (m, left, right, 128);
        for (float v : left)
            ASSERT_TRUE (std::isfinite (v));
    }
}

// The output does not depend on how the host cuts the signal into blocks, in the paths where each
// sample's work reads another buffer or an earlier stage: an external key with its own left and
// right, the side-chain listen, and all buttons with level compensation and a partial mix. Block
// lengths cross every stretch boundary the models work in.
TYPED_TEST (FetModelTest, BlockLengthsNeverChangeTheOutput)
{
    struct Case
    {
        bool external, listen, allButtons;
    };
    const auto render = [] (const Case& c, const std::vector<int>& blocks) {
        TypeParam m;
        m.prepare (48000.0, 2048);
        m.setThreshold (-36.0);
        m.setScExternal (c.external);
        m.setScListen (c.listen);
        m.setAllButtonsIn (c.allButtons);
        m.setLevelCompensation (c.allButtons);
        // The partial mix and level compensation ride on the allButtons flag, so one case covers
        // all three together.
        m.setMix (c.allButtons ? 0.7 : 1.0);
        m.setModeValue (2.0);
        auto left = fettest::noise (6000, 0.8, 11);
        auto right = fettest::noise (6000, 0.5, 12);
        const auto keyL = fettest::noise (6000, 0.9, 13);
        const auto keyR = fettest::noise (6000, 0.2, 14);
        size_t pos = 0;
        for (size_t b = 0; pos < left.size(); ++b)
        {
            // The list repeats until the signal ends. The seven mixed lengths add up to 664, so
            // nine rounds cover 5976 samples and the final call is cut to 24.
            const int n = (int) std::min ((size_t) blocks[b % blocks.size()], left.size() - pos);
            m.process (left.data() + pos, right.data() + pos, keyL.data() + pos, keyR.data() + pos, n);
            pos += (size_t) n;
        }
        // Appends right to left so that one vector comparison checks both channels.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    for (const Case c : { Case { true, false, false }, Case { false, true, true }, Case { true, true, false }, Case { false, false, true } })
    {
        SCOPED_TRACE (testing::Message() << "external " << c.external << " listen " << c.listen << " all " << c.allButtons);
        // Calls of one sample serve as the reference. Each render uses a fresh model and the same
        // seeds, so a difference can only come from where the blocks are cut.
        const auto single = render (c, { 1 });
        EXPECT_EQ (render (c, { 31, 32, 33, 2, 65, 1, 500 }), single);
        EXPECT_EQ (render (c, { 2048 }), single);
    }
}
