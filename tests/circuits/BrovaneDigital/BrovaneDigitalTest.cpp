#include "circuits/BrovaneDigital/BrovaneDigital.h"
#include "circuits/BrovaneDigital/BrovaneDigitalTables.h"
#include "circuits/BrovaneDigital/SuffixMaxima.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (int n, float value = 0.0f)
        : left ((size_t) n, value)
        , right ((size_t) n, value) {}
};

// Runs a whole buffer through the circuit in blocks of blockSize.
void run (BrovaneDigital& c, Stereo& s, int blockSize = 256, const Stereo* side = nullptr)
{
    const int n = (int) s.left.size();
    for (int pos = 0; pos < n; pos += blockSize)
    {
        const int len = std::min (blockSize, n - pos);
        c.process (s.left.data() + pos, s.right.data() + pos,
                   side != nullptr ? side->left.data() + pos : nullptr,
                   side != nullptr ? side->right.data() + pos : nullptr, len);
    }
}

// Reduction (dB) that the detector path aims for at a steady level: the knee curve scaled
// by the slope (what staticCurve reports) plus the extra depth that only the process path adds.
double processTarget (const BrovaneDigital& c, double levelDb)
{
    const double v = levelDb - c.staticCurve (levelDb);
    return v > 0.0 ? v + (1.0 - std::exp (-v / 3.0)) * c.getExtraDepth() : v;
}
} // namespace

TEST (BrovaneDigital, LatencyFollowsTheLookaheadAtCommonRates)
{
    BrovaneDigital c;
    c.prepare (44100.0, 512);
    EXPECT_EQ (c.getLatency(), 65);
    EXPECT_EQ (c.getLookahead(), 66);
    EXPECT_EQ (c.getAverageLength(), 30);

    c.prepare (48000.0, 512);
    EXPECT_EQ (c.getLatency(), 71);
    EXPECT_EQ (c.getLookahead(), 72);
    EXPECT_EQ (c.getAverageLength(), 32);

    // A rate so low that the lookahead would be a single sample has no delay at all.
    c.prepare (500.0, 512);
    EXPECT_EQ (c.getLatency(), 0);
}

TEST (BrovaneDigital, ImpulseBelowThresholdComesOutExactAndDelayed)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        BrovaneDigital c;
        c.prepare (rate, 512);
        c.setThreshold (-20.0);
        const int latency = c.getLatency();

        Stereo s (1000);
        s.left[10] = 0.01f; // -40 dBFS, far below the threshold
        s.right[10] = -0.005f;
        run (c, s, 100);

        for (int i = 0; i < 1000; ++i)
        {
            const float expectL = i == 10 + latency ? 0.01f : 0.0f;
            const float expectR = i == 10 + latency ? -0.005f : 0.0f;
            ASSERT_EQ (s.left[(size_t) i], expectL) << "rate " << rate << " sample " << i;
            ASSERT_EQ (s.right[(size_t) i], expectR) << "rate " << rate << " sample " << i;
        }
        EXPECT_EQ (c.getGainReduction(), 0.0);
    }
}

// A signal of constant magnitude (alternating sign) keeps the peak detector at one level.
class BrovaneDigitalSteadyTone : public ::testing::TestWithParam<std::tuple<double, double, double>>
{
};

TEST_P (BrovaneDigitalSteadyTone, SettlesToTheProcessPathReduction)
{
    const auto [ratio, knee, levelDb] = GetParam();
    BrovaneDigital c;
    c.prepare (48000.0, 512);
    c.setThreshold (-24.0);
    c.setRatio (ratio);
    c.setKnee (knee);
    c.setAttack (5.0);
    c.setRelease (100.0);

    const float amp = (float) std::pow (10.0, levelDb / 20.0);
    Stereo s (96000);
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = s.right[i] = (i % 2 == 0) ? amp : -amp;
    run (c, s, 480);

    const double expected = processTarget (c, 20.0 * std::log10 ((double) amp));
    ASSERT_GT (expected, 0.5);
    // The extra depth makes the steady reduction deeper than the static curve alone.
    EXPECT_GT (expected, levelDb - c.staticCurve (levelDb));
    EXPECT_NEAR (-c.getGainReduction(), expected, 1e-6);

    const double outDb = 20.0 * std::log10 (std::abs ((double) s.left.back()) / (double) amp);
    EXPECT_NEAR (outDb, -expected, 1e-4);
    EXPECT_NEAR (s.right.back(), s.left.back(), 1e-7);
}

INSTANTIATE_TEST_SUITE_P (RatiosKneesLevels, BrovaneDigitalSteadyTone,
                          ::testing::Values (std::make_tuple (4.0, 0.0, -6.0),
                                             std::make_tuple (2.0, 0.3, -10.0),
                                             std::make_tuple (7.0, 0.6, -3.0),
                                             std::make_tuple (40.0, 1.0, 0.0),
                                             std::make_tuple (1.6, 0.1, 6.0)));

TEST (BrovaneDigital, RatioOneCompressesNothingAndAbove40ActsAs40)
{
    BrovaneDigital c;
    c.prepare (44100.0, 512);
    c.setThreshold (-40.0);
    c.setRatio (1.0);
    EXPECT_EQ (c.getSlope(), 0.0);
    for (double level : { -60.0, -30.0, 0.0, 12.0 })
        EXPECT_EQ (c.staticCurve (level), level);

    // Loud audio passes exactly, only delayed, each channel its own (long enough for the delay
    // lines to move their kept samples to the front several times).
    Stereo s (6000);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = (float) std::sin (0.05 * (double) i) * 0.9f;
        s.right[i] = (float) std::cos (0.031 * (double) i) * 0.7f;
    }
    const Stereo in = s;
    run (c, s, 61);
    const int latency = c.getLatency();
    for (size_t i = (size_t) latency; i < s.left.size(); ++i)
    {
        ASSERT_EQ (s.left[i], in.left[i - (size_t) latency]) << i;
        ASSERT_EQ (s.right[i], in.right[i - (size_t) latency]) << i;
    }

    c.setRatio (40.0);
    const double slope40 = c.getSlope();
    const double curve40 = c.staticCurve (0.0);
    EXPECT_NEAR (slope40, 0.9546, 1e-9); // the interpolation's 1e-12 guard keeps it a hair short
    c.setRatio (100.0);
    EXPECT_EQ (c.getSlope(), slope40);
    EXPECT_EQ (c.staticCurve (0.0), curve40);

    // Below 1 counts as 1; a grid ratio gives its slope exactly.
    c.setRatio (0.5);
    EXPECT_EQ (c.getSlope(), 0.0);
    c.setRatio (4.0);
    EXPECT_NEAR (c.getSlope(), 0.7661, 1e-9);
}

TEST (BrovaneDigital, KneeSelectsAndWeightsItsRows)
{
    namespace T = brovaneDigitalTables;
    BrovaneDigital c;
    c.setThreshold (-30.0);
    c.setRatio (4.0);

    struct Case
    {
        double knee;
        int row;
        double weight;
        int curveRow; // the table row that the curve equals at whole overshoots
    };
    for (const Case& k : { Case { 0.0, 0, 0.0, 0 }, Case { 0.25, 0, 1.0, 1 }, Case { 0.5, 1, 1.0, 2 }, Case { 1.0, 2, 1.0, 3 } })
    {
        c.setKnee (k.knee);
        EXPECT_EQ (c.getKneeRow(), k.row) << k.knee;
        EXPECT_DOUBLE_EQ (c.getKneeWeight(), k.weight) << k.knee;
        for (int col = 1; col < T::kneeColumns; ++col)
        {
            const double x = col - 14.0;
            EXPECT_NEAR (-30.0 + x - c.staticCurve (-30.0 + x), 0.7661 * T::kneeCurves[k.curveRow][col], 1e-9)
                << "knee " << k.knee << " overshoot " << x;
        }
    }

    // 14 dB or more below the threshold nothing is reduced with any knee; with knee 0 nothing
    // from 2 dB below.
    for (double knee : { 0.0, 0.25, 0.6, 1.0 })
    {
        c.setKnee (knee);
        for (double x : { -14.0, -20.0, -80.0 })
            EXPECT_EQ (c.staticCurve (-30.0 + x), -30.0 + x) << knee << " " << x;
    }
    c.setKnee (0.0);
    for (int k = 1; k <= 120; ++k)
    {
        const double x = k == 120 ? -2.0 : -14.0 + 0.1 * k;
        EXPECT_EQ (c.staticCurve (-30.0 + x), -30.0 + x) << x;
    }
}

TEST (BrovaneDigital, KneeCurveLookupEnds)
{
    namespace T = brovaneDigitalTables;
    // Above +20 dB the curve continues at unit slope, with extra slope past +26 dB on rows 2, 3.
    EXPECT_DOUBLE_EQ (BrovaneDigital::kneeCurveLookup (0, 20.0), 18.464);
    EXPECT_DOUBLE_EQ (BrovaneDigital::kneeCurveLookup (1, 30.0), 10.0 + 18.7937);
    EXPECT_DOUBLE_EQ (BrovaneDigital::kneeCurveLookup (2, 30.0), 10.0 + 18.9962 + 4.0 * 0.063);
    EXPECT_DOUBLE_EQ (BrovaneDigital::kneeCurveLookup (3, 30.0), 10.0 + 18.9808 + 4.0 * 0.104);
    // The last interval extrapolates its fourth point linearly, so it meets +20 dB smoothly.
    EXPECT_NEAR (BrovaneDigital::kneeCurveLookup (3, 19.999999), T::kneeRow3[34], 1e-5);
    // Midway the spline lies between its neighbours.
    const double mid = BrovaneDigital::kneeCurveLookup (1, 0.5);
    EXPECT_GT (mid, T::kneeRow1[14]);
    EXPECT_LT (mid, T::kneeRow1[15]);
}

TEST (BrovaneDigital, StaticCurveIsTheSlopedBlendOfItsTwoKneeRows)
{
    // The sample loop reads the blended row as one cubic per segment; it must be the same curve
    // as the spline through each row, blended and scaled by the slope.
    struct Setting
    {
        double knee, ratio;
    };
    for (const Setting setting : { Setting { 0.0, 4.0 }, Setting { 0.1, 2.0 }, Setting { 0.37, 10.0 }, Setting { 0.75, 1.3 },
                                   Setting { 1.0, 40.0 } })
    {
        BrovaneDigital c;
        c.setThreshold (-30.0);
        c.setKnee (setting.knee);
        c.setRatio (setting.ratio);
        const int row = c.getKneeRow();
        const double w = c.getKneeWeight();
        for (double x = -15.0; x <= 32.0; x += 0.0625)
        {
            const double lower = BrovaneDigital::kneeCurveLookup (row, x);
            const double upper = BrovaneDigital::kneeCurveLookup (row + 1, x);
            const double expected = -30.0 + x - c.getSlope() * (lower + w * (upper - lower));
            EXPECT_NEAR (c.staticCurve (-30.0 + x), expected, 1e-12) << setting.knee << " " << setting.ratio << " " << x;
        }
    }
}

TEST (BrovaneDigital, AttackIsStretchedAbove100msAndClamped)
{
    BrovaneDigital c;
    c.setAttack (200.0);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.25);
    c.setAttack (100.0);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.1);
    c.setAttack (140.0);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.16);
    c.setAttack (1000.0);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.25);
    c.setAttack (0.0);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.00001);

    // The extra depth is full up to 10 ms of attack and fades for slower ones.
    c.setRatio (4.0);
    c.setAttack (10.0);
    EXPECT_NEAR (c.getExtraDepth(), std::pow (0.7661 / 0.766, 0.65), 1e-9);
    c.setAttack (70.0);
    EXPECT_NEAR (c.getExtraDepth(), std::pow (0.7661 / 0.766, 0.65) * std::exp (-1.0), 1e-9);
}

TEST (BrovaneDigital, ReleaseClampsAndMapsOntoItsGrid)
{
    BrovaneDigital c;
    c.setRelease (5.0);
    EXPECT_DOUBLE_EQ (c.getReleaseTime(), 0.02);
    EXPECT_DOUBLE_EQ (c.getReleasePosition(), 0.0);
    c.setRelease (143.0);
    EXPECT_NEAR (c.getReleasePosition(), 0.4, 1e-12);
    c.setRelease (5000.0);
    EXPECT_DOUBLE_EQ (c.getReleaseTime(), 2.0);
    EXPECT_NEAR (c.getReleasePosition(), 1.0, 1e-12);
}

TEST (BrovaneDigital, AppliedGainNeverExceedsUnityAndReleases)
{
    for (bool autoRelease : { false, true })
    {
        BrovaneDigital c;
        c.prepare (44100.0, 512);
        c.setThreshold (-30.0);
        c.setRatio (10.0);
        c.setAutoRelease (autoRelease);

        // Loud bursts, then quiet: the output never gets louder than its delayed input.
        Stereo s (44100);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            const float amp = (i / 4000) % 2 == 0 ? 0.9f : 0.01f;
            s.left[i] = s.right[i] = (float) std::sin (0.03 * (double) i) * amp;
        }
        const Stereo in = s;
        run (c, s, 128);
        const size_t latency = (size_t) c.getLatency();
        for (size_t i = latency; i < s.left.size(); ++i)
            ASSERT_LE (std::abs (s.left[i]), std::abs (in.left[i - latency]) * 1.000001f + 1e-9f) << i;
        EXPECT_LT (c.getGainReduction(), 0.0);

        // After a long silence the reduction is gone.
        Stereo quiet (44100 * 3);
        run (c, quiet, 512);
        EXPECT_GT (c.getGainReduction(), -0.01) << autoRelease;
        EXPECT_LE (c.getMeter(), 0.0);
    }
}

TEST (BrovaneDigital, MeterFollowsTheReduction)
{
    BrovaneDigital c;
    c.prepare (48000.0, 512);
    c.setThreshold (-30.0);
    Stereo s (48000, 0.5f);
    run (c, s, 480);
    EXPECT_LT (c.getGainReduction(), -6.0);
    EXPECT_NEAR (c.getMeter(), c.getGainReduction(), 0.5);
    EXPECT_LE (c.getMeter(), 0.0);
}

TEST (BrovaneDigital, NonFiniteInputGivesFiniteOutput)
{
    BrovaneDigital c;
    c.prepare (44100.0, 512);
    c.setThreshold (-30.0);
    Stereo s (4000, 0.3f);
    s.left[100] = std::numeric_limits<float>::quiet_NaN();
    s.right[200] = std::numeric_limits<float>::infinity();
    s.left[300] = -std::numeric_limits<float>::infinity();
    Stereo side (4000, std::numeric_limits<float>::quiet_NaN());
    c.setScExternal (true);
    run (c, s, 64, &side);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (s.left[i])) << i;
        ASSERT_TRUE (std::isfinite (s.right[i])) << i;
    }
    EXPECT_TRUE (std::isfinite (c.getGainReduction()));
    EXPECT_TRUE (std::isfinite (c.getMeter()));

    // Non-finite settings leave the previous ones.
    c.setRatio (std::numeric_limits<double>::quiet_NaN());
    c.setAttack (std::numeric_limits<double>::infinity());
    EXPECT_NEAR (c.getSlope(), 0.7661, 1e-9);
    EXPECT_DOUBLE_EQ (c.getAttackTime(), 0.01);
}

TEST (BrovaneDigital, ScListenOutputsTheFilteredDetectorSignal)
{
    BrovaneDigital c;
    c.prepare (48000.0, 512);
    c.setScListen (true);

    // Without filters the listened signal is the input itself, undelayed.
    Stereo s (256, 0.25f);
    run (c, s);
    EXPECT_EQ (s.left[0], 0.25f);

    // With the external key on, the side-chain is heard, through the high-pass.
    c.reset();
    c.setScExternal (true);
    c.setScHighPass (1000.0);
    Stereo audio (4800, 0.5f);
    Stereo key (4800, 0.2f);
    run (c, audio, 480, &key);
    EXPECT_NEAR (audio.left[0], 0.2f * (float) (1.0 - (1.0 - std::exp (-2.0 * M_PI * 1000.0 / 48000.0))), 1e-6);
    EXPECT_NEAR (audio.left.back(), 0.0f, 1e-6); // DC removed by the high-pass

    // The external key drives the reduction: a loud key compresses quiet audio.
    BrovaneDigital d;
    d.prepare (48000.0, 512);
    d.setThreshold (-30.0);
    d.setScExternal (true);
    Stereo quiet (48000, 0.01f);
    Stereo loud (48000, 0.9f);
    run (d, quiet, 480, &loud);
    EXPECT_LT (d.getGainReduction(), -10.0);
    EXPECT_LT (quiet.left.back(), 0.01f * 0.5f);
}

// A missing side-chain channel means that channel's own input keys it: in calls of odd and even
// lengths, a model given only the left key renders exactly as one given the right input as its
// right key.
TEST (BrovaneDigital, MissingKeyChannelReadsItsOwnInput)
{
    const int n = 6000;
    Stereo input (n), key (n);
    for (int i = 0; i < n; ++i)
    {
        input.left[(size_t) i] = 0.4f * (float) std::sin (0.013 * i);
        input.right[(size_t) i] = (i / 700) % 2 == 0 ? 0.05f : 0.8f * (float) std::sin (0.07 * i);
        key.left[(size_t) i] = 0.6f * (float) std::sin (0.002 * i);
    }
    key.right = input.right;

    BrovaneDigital oneKey, bothKeys;
    for (auto* c : { &oneKey, &bothKeys })
    {
        c->prepare (48000.0, 512);
        c->setThreshold (-30.0);
        c->setScExternal (true);
    }
    Stereo a = input, b = input;
    for (int pos = 0, call = 0; pos < n; ++call)
    {
        const int len = std::min (1 + (call * 7) % 24, n - pos);
        oneKey.process (a.left.data() + pos, a.right.data() + pos, key.left.data() + pos, nullptr, len);
        bothKeys.process (b.left.data() + pos, b.right.data() + pos, key.left.data() + pos, key.right.data() + pos, len);
        pos += len;
    }
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << i;
        ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << i;
    }
    EXPECT_LT (oneKey.getGainReduction(), -1.0); // the keys did compress
}

TEST (BrovaneDigital, MixAndMakeup)
{
    BrovaneDigital c;
    c.prepare (48000.0, 512);
    c.setThreshold (-30.0);
    c.setMakeup (6.0);
    c.setMix (0.0);
    Stereo s (48000, 0.5f);
    run (c, s, 480);
    EXPECT_FLOAT_EQ (s.left.back(), 0.5f); // all dry: neither reduction nor makeup
    c.setMix (1.0);
    c.setThreshold (0.0);
    c.reset();
    Stereo t (4800, 0.1f);
    run (c, t, 480);
    EXPECT_NEAR (t.left.back(), 0.1f * (float) std::pow (10.0, 6.0 / 20.0), 1e-6);
}

TEST (BrovaneDigital, TraitsAreTheCircuitRow)
{
    BrovaneDigital c;
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (circuitBrovaneDigital));
    c.setRatio (20.0);
    c.setKnee (1.0);
    c.prepare (96000.0, 64);
    EXPECT_EQ (c.getTraits(), circuitTraitsFor (0));
    EXPECT_EQ (c.getGainReductionB(), c.getGainReduction());
}

TEST (BrovaneDigital, FreshModelDefaults)
{
    BrovaneDigital c;
    EXPECT_EQ (c.getSampleRate(), 44100.0);
    EXPECT_EQ (c.getInputGain(), 1.0);
    EXPECT_EQ (c.staticCurve (-60.0), -60.0);
    EXPECT_EQ (c.getLatency(), 65); // sized for the default rate before any prepare
    // Processing before prepare is safe.
    Stereo s (128, 0.5f);
    c.process (s.left.data(), s.right.data(), nullptr, nullptr, 128);
    EXPECT_TRUE (std::isfinite (s.left.back()));
}

// The model keeps tables worked out from its settings (the attack step, the knee segments)
// filled in as they are read: after a change of attack, knee, ratio or rate, a model that has
// already run and is then reset must render exactly as a fresh model with the new settings.
TEST (BrovaneDigital, ChangedSettingsAfterUseThenResetRenderAsAFreshModel)
{
    struct Change
    {
        const char* what;
        double rate, attackMs, knee, ratio;
    };
    const Change changes[] = {
        { "attack 2 to 40 ms", 48000.0, 40.0, 0.0, 4.0 },
        { "attack 2 to 0.05 ms", 48000.0, 0.05, 0.0, 4.0 },
        { "attack 2 to 220 ms", 48000.0, 220.0, 0.0, 4.0 },
        { "rate 48 to 96 kHz", 96000.0, 2.0, 0.0, 4.0 },
        { "knee and ratio", 48000.0, 2.0, 0.8, 12.0 },
    };

    auto loudNoise = [] (int n, unsigned seed) {
        Stereo s (n);
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float level = (i / 3000) % 2 == 0 ? 0.7f : 0.05f;
            s.left[(size_t) i] = level * (2.0f * (float) (seed >> 8) / 16777216.0f - 1.0f);
            s.right[(size_t) i] = -0.5f * s.left[(size_t) i];
        }
        return s;
    };

    for (const auto& change : changes)
    {
        BrovaneDigital used;
        used.prepare (48000.0, 512);
        used.setThreshold (-30.0);
        used.setAttack (2.0);
        Stereo first = loudNoise (12000, 5u);
        run (used, first, 37);

        used.prepare (change.rate, 512);
        used.setAttack (change.attackMs);
        used.setKnee (change.knee);
        used.setRatio (change.ratio);
        used.reset();

        BrovaneDigital fresh;
        fresh.prepare (change.rate, 512);
        fresh.setThreshold (-30.0);
        fresh.setAttack (change.attackMs);
        fresh.setKnee (change.knee);
        fresh.setRatio (change.ratio);

        Stereo a = loudNoise (12000, 9u), b = loudNoise (12000, 9u);
        run (used, a, 37);
        run (fresh, b, 37);
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << change.what << " at " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << change.what << " at " << i;
        }
    }
}

KV5R_ENCODING_TEST_SUITE (BrovaneDigitalEncodings, SimdEncoding::avx, SimdEncoding::avx2);

TEST_P (BrovaneDigitalEncodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Each case runs loud and quiet noise (so the envelope both attacks and releases) in call
    // lengths from 1 to 40 through both encodings (the AVX one with the detector's four-wide
    // AVX2 reduction and output where the processor has it); every output sample and meter
    // reading must be the same bits.
    struct Case
    {
        const char* what;
        double rate;
        bool autoRelease, external, listen;
        double highPassHz, lowPassHz;
        double mix, inputDb, makeupDb;
    };
    const Case cases[] = {
        { "plain", 48000.0, false, false, false, 20.0, 20000.0, 1.0, 0.0, 0.0 },
        { "auto release", 44100.0, true, false, false, 20.0, 20000.0, 1.0, 0.0, 0.0 },
        { "external key", 96000.0, false, true, false, 20.0, 20000.0, 1.0, 0.0, 0.0 },
        { "side-chain filters", 48000.0, false, false, false, 120.0, 6000.0, 1.0, 0.0, 0.0 },
        { "listen with filters", 48000.0, true, true, true, 300.0, 20000.0, 1.0, 0.0, 0.0 },
        { "part wet, input gain and makeup", 48000.0, false, false, false, 20.0, 20000.0, 0.37, 7.5, 4.0 },
        { "dry, input cut", 44100.0, false, false, false, 20.0, 20000.0, 0.0, -60.0, -3.0 },
    };
    for (const Case& c : cases)
    {
        BrovaneDigital narrow, wide;
        narrow.limitEncoding (baselineEncoding);
        wide.limitEncoding (GetParam());
        EXPECT_EQ (narrow.encodingInUse(), baselineEncoding);
        EXPECT_EQ (wide.encodingInUse(), GetParam());
        for (auto* model : { &narrow, &wide })
        {
            model->prepare (c.rate, 512);
            model->setThreshold (-30.0);
            model->setAttack (1.0);
            model->setRelease (60.0);
            model->setAutoRelease (c.autoRelease);
            model->setScExternal (c.external);
            model->setScListen (c.listen);
            model->setScHighPass (c.highPassHz);
            model->setScLowPass (c.lowPassHz);
            model->setMix (c.mix);
            model->setInputGain (c.inputDb);
            model->setMakeup (c.makeupDb);
        }

        const int n = 20000;
        Stereo signal (n), key (n);
        unsigned seed = 3u;
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float level = (i / 2500) % 2 == 0 ? 0.8f : 0.02f;
            signal.left[(size_t) i] = level * (2.0f * (float) (seed >> 8) / 16777216.0f - 1.0f);
            signal.right[(size_t) i] = 0.6f * signal.left[(size_t) i];
            key.left[(size_t) i] = key.right[(size_t) i] = (i / 1700) % 2 == 0 ? 0.9f : 0.0f;
        }
        Stereo a = signal, b = signal;
        for (int pos = 0, call = 0; pos < n; ++call)
        {
            const int len = std::min (1 + (call * 7) % 40, n - pos);
            narrow.process (a.left.data() + pos, a.right.data() + pos, key.left.data() + pos, key.right.data() + pos, len);
            wide.process (b.left.data() + pos, b.right.data() + pos, key.left.data() + pos, key.right.data() + pos, len);
            ASSERT_EQ (narrow.getMeter(), wide.getMeter()) << c.what << " at " << pos;
            pos += len;
        }
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << c.what << " at " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << c.what << " at " << i;
        }
        EXPECT_EQ (narrow.getGainReduction(), wide.getGainReduction()) << c.what;
    }
}

TEST (BrovaneDigital, SuffixMaximaEqualTheOneRunLoop)
{
    // Window lengths around the four runs' boundaries and the lookaheads of common rates, with
    // ties, the window's floor of -infinity and rising and falling stretches.
    unsigned seed = 11u;
    for (int count : { 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 66, 72, 73, 144, 288, 577 })
    {
        std::vector<double> v ((size_t) count);
        for (int k = 0; k < count; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const int pick = (int) (seed >> 28);
            v[(size_t) k] = pick == 0  ? -std::numeric_limits<double>::infinity()
                            : pick < 4 ? 3.0
                            : pick < 8 ? (double) k * 0.01
                                       : (double) (seed >> 8) / 16777216.0 * 20.0 - 1.0;
        }
        std::vector<double> expected = v;
        for (int k = count - 2; k >= 0; --k)
            expected[(size_t) k] = std::max (expected[(size_t) k], expected[(size_t) k + 1]);
        suffixMaxima (v.data(), count);
        for (int k = 0; k < count; ++k)
            ASSERT_EQ (v[(size_t) k], expected[(size_t) k]) << "count " << count << " place " << k;
    }
}
