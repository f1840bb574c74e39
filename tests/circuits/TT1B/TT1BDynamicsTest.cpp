// Signal behaviour of the fitted-curve model: selection, crossfade, latency and safety.

#include "circuits/CircuitTestKit.h"
#include "circuits/TT1B/TT1B.h"
#include "processor/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Runs tones through the TT1B at 44.1 kHz and compares its output and reduction readings between
// circuits that differ in one respect, such as a knob, the selection, the key or the SIMD
// encoding. Signals are processed in place, by run in blocks or by trace one sample at a time when
// the course of the reduction matters. Matching runs are compared to the bit, so both circuits
// need the same settings, the same history and the same cutting into calls. Several tests first
// require a clear reduction, so that two idle circuits cannot pass as equal.
constexpr double rate = 44100.0;
using brovane::pi;

// A bass-heavy programme: a strong 60 Hz tone with a quieter 2.5 kHz tone on top.
std::vector<float> programme (double seconds, double low = 0.5, double high = 0.15)
{
    // The arguments are the amplitudes of the two tones, so the peak can reach their sum: 0.65 by
    // default, 1.4 for 0.9 and 0.5.
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) (low * std::sin (2.0 * pi * 60.0 * (double) i / rate) + high * std::sin (2.0 * pi * 2500.0 * (double) i / rate));
    return s;
}

std::vector<float> tone (double amplitude, double hz, double seconds)
{
    std::vector<float> s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) i / rate));
    return s;
}

struct Stereo
{
    std::vector<float> left, right;
};

// The left channel sets the length and the last block may be shorter. A null key stays null in
// each block, while a given one moves along with the audio.
void run (TT1B& tt, Stereo& s, int block = 256, const float* keyL = nullptr, const float* keyR = nullptr)
{
    for (size_t start = 0; start < s.left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, s.left.size() - start);
        tt.process (s.left.data() + start, s.right.data() + start, keyL ? keyL + start : nullptr, keyR ? keyR + start : nullptr, n);
    }
}

// Reduction (dB, 0 or below) after each sample.
std::vector<double> trace (TT1B& tt, std::vector<float> l, std::vector<float> r)
{
    std::vector<double> out (l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        // Calls of one sample make the getter report the reduction after that very sample. l and r
        // are copies, so the caller's signal is not overwritten.
        tt.process (&l[i], &r[i], nullptr, nullptr, 1);
        out[i] = tt.getGainReduction();
    }
    return out;
}
} // namespace

TEST (TT1BDynamics, FixedIgnoresTheAttackAndReleaseSettings)
{
    const std::pair<double, double> settings[] = { { 0.5, 50.0 }, { 30.0, 900.0 }, { 300.0, 10000.0 } };
    std::vector<Stereo> outputs;
    for (const auto& [a, r] : settings)
    {
        TT1B tt;
        tt.setArSelect (TT1B::fixedSelect);
        tt.setThreshold (-40.0);
        tt.setAttack (a);
        tt.setRelease (r);
        EXPECT_EQ (tt.getTrimWeight(), 18.6024);
        tt.prepare (rate, 512);
        Stereo s { programme (0.5), programme (0.5, 0.3, 0.2) };
        run (tt, s);
        // Makes sure that the signal is compressed; without reduction the outputs would match
        // whatever the knobs did.
        EXPECT_LT (tt.getGainReduction(), -6.0);
        outputs.push_back (s);
    }
    for (size_t k = 1; k < outputs.size(); ++k)
    {
        EXPECT_EQ (outputs[k].left, outputs[0].left);
        EXPECT_EQ (outputs[k].right, outputs[0].right);
    }
}

TEST (TT1BDynamics, ManualDoesNotDependOnTheFixedEnvelope)
{
    // The attack knob moves Manual's reduction; it does not move Fixed's.
    TT1B fast, slow;
    // The two ends of the knob: 0.5 ms is at position 0 and 300 ms at position 1.
    fast.setAttack (0.5);
    slow.setAttack (300.0);
    for (auto* tt : { &fast, &slow })
        tt->prepare (rate, 512);
    const auto a = trace (fast, tone (0.5, 1000.0, 0.02), tone (0.5, 1000.0, 0.02));
    const auto b = trace (slow, tone (0.5, 1000.0, 0.02), tone (0.5, 1000.0, 0.02));
    // After 20 ms the fast attack must be at least 1 dB deeper, which means a lower number since
    // reductions are negative. The fixed reading has to be the same to the bit.
    EXPECT_LT (a.back(), b.back() - 1.0);
    EXPECT_EQ (fast.getFixedReduction(), slow.getFixedReduction());
}

TEST (TT1BDynamics, SelectChangeCrossfadesLinearlyOver10ms)
{
    const int switchAt = (int) (0.3 * rate);
    // 10 ms are 441 samples. The switch falls on sample 13230 of 15876, which leaves 2205 samples
    // after the fade to compare.
    const int fade = (int) std::lround (0.01 * rate);
    const auto in = tone (0.5, 3000.0, 0.36);

    // Manual throughout, Fix./Man. throughout, and Manual switched to Fix./Man.
    TT1B manual, fixedManual, switched;
    fixedManual.setArSelect (TT1B::fixedManual);
    for (auto* tt : { &manual, &fixedManual, &switched })
    {
        tt->setThreshold (-40.0);
        tt->setAttack (80.0);
        tt->prepare (rate, 512);
    }
    const auto from = trace (manual, in, in);
    const auto to = trace (fixedManual, in, in);

    std::vector<double> got (in.size());
    auto l = in, r = in;
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Set before the sample is processed, so sample switchAt is the first one of the fade,
        // with a weight of 0.
        if ((int) i == switchAt)
            switched.setArSelect (TT1B::fixedManual);
        switched.process (&l[i], &r[i], nullptr, nullptr, 1);
        got[i] = switched.getGainReduction();
    }

    // The two selections must be clearly apart at the switch, or the following checks would pass
    // without any fade.
    ASSERT_GT (std::abs (to[(size_t) switchAt] - from[(size_t) switchAt]), 0.5);
    for (int i = 0; i < switchAt; ++i)
        ASSERT_EQ (got[(size_t) i], from[(size_t) i]) << i;
    for (int k = 0; k <= fade; ++k)
    {
        const size_t i = (size_t) (switchAt + k);
        // Weight of the new selection: 0 at the switch, 220 / 441 = 0.499 near the middle, and 1
        // from sample 441 on.
        const double phi = std::min (1.0, (double) k / fade);
        ASSERT_NEAR (got[i], from[i] + (to[i] - from[i]) * phi, 0.05) << k;
    }
    // To match to the bit here, the envelopes behind the new selection must have been running
    // since the start, not from the switch. The two samples after the fade are left out of the
    // exact comparison.
    for (size_t i = (size_t) (switchAt + fade + 2); i < in.size(); ++i)
        ASSERT_EQ (got[i], to[i]) << i;
}

TEST (TT1BDynamics, SettingTheSameSelectionAgainDoesNothing)
{
    TT1B a, b;
    for (auto* tt : { &a, &b })
        tt->prepare (rate, 512);
    Stereo x { programme (0.2), programme (0.2) }, y = x;
    const size_t half = x.left.size() / 2;
    a.process (x.left.data(), x.right.data(), nullptr, nullptr, (int) half);
    b.process (y.left.data(), y.right.data(), nullptr, nullptr, (int) half);
    // Manual is the selection a new circuit starts with, so this call changes nothing and must not
    // disturb the running envelopes.
    b.setArSelect (TT1B::manualSelect);
    a.process (x.left.data() + half, x.right.data() + half, nullptr, nullptr, (int) (x.left.size() - half));
    b.process (y.left.data() + half, y.right.data() + half, nullptr, nullptr, (int) (y.left.size() - half));
    EXPECT_EQ (x.left, y.left);
}

TEST (TT1BDynamics, ReleaseStartsSlowlyThenAccelerates)
{
    TT1B tt;
    tt.prepare (rate, 512);
    auto in = tone (0.5, 441.0, 0.5);
    // Silence for 0.1 s follows the tone, so sample 22050 is the first silent one and the release
    // can be watched from there.
    in.resize (in.size() + (size_t) (0.1 * rate), 0.0f);
    std::vector<double> g (in.size());
    auto l = in, r = in;
    for (size_t i = 0; i < in.size(); ++i)
    {
        tt.process (&l[i], &r[i], nullptr, nullptr, 1);
        g[i] = tt.getProgramReduction();
    }
    const size_t stop = (size_t) (0.5 * rate);
    const size_t ms = (size_t) (0.001 * rate);
    // This reading is positive, so a falling reduction gives positive differences. One ms is cut
    // to 44 samples: the first span runs from sample 22050 to 22094, the later one from 22270 to
    // 22314.
    const double firstMs = g[stop] - g[stop + ms];
    const double laterMs = g[stop + 5 * ms] - g[stop + 6 * ms];
    // There must be enough reduction to release from, or the two speeds would say little.
    EXPECT_GT (g[stop], 5.0);
    EXPECT_LT (firstMs, laterMs);
}

TEST (TT1BDynamics, LatencyAndDryPath)
{
    for (const auto& [r, expected] : { std::pair { 44100.0, 23 }, std::pair { 48000.0, 23 }, std::pair { 96000.0, 7 } })
    {
        SCOPED_TRACE (r);
        TT1B tt;
        tt.prepare (r, 64);
        // Fewer samples at 96 kHz than at the two lower rates, so the value is read after prepare
        // and again for each rate.
        EXPECT_EQ (tt.getLatency(), expected);
        circuittest::expectDryPathIsExactDelay (tt, expected, 1, 6);
    }
}

TEST (TT1BDynamics, ListenPutsTheStrongerKeyOnBothOutputs)
{
    TT1B tt;
    tt.setScListen (true);
    tt.prepare (rate, 512);
    // No external key is set, so the audio is its own key, and the right channel is the stronger
    // one.
    Stereo s { tone (0.1, 500.0, 0.1), tone (0.6, 700.0, 0.1) };
    run (tt, s);
    EXPECT_EQ (s.left, s.right);
    double peak = 0.0;
    for (size_t i = s.left.size() / 2; i < s.left.size(); ++i)
        peak = std::max (peak, (double) std::abs (s.left[i]));
    // The stronger tone comes out at its own level. The static curve already takes off more than
    // 14 dB at -10 dB, so a listen signal that went through the reduction would miss this by far.
    EXPECT_NEAR (peak, 0.6, 0.02);
}

TEST (TT1BDynamics, NonFiniteInputGivesFiniteOutput)
{
    for (int select = 0; select < 3; ++select)
    {
        TT1B tt;
        tt.setArSelect (select);
        tt.setAttack (300.0);
        tt.setRelease (10000.0); // both knobs at the top of their tables
        tt.prepare (rate, 512);
        Stereo s { programme (0.1, 0.9, 0.5), programme (0.1, 0.9, 0.5) };
        s.left[100] = std::numeric_limits<float>::quiet_NaN();
        s.right[300] = std::numeric_limits<float>::infinity();
        s.left[500] = -std::numeric_limits<float>::infinity();
        // Finite, so it is not caught by a test for NaN or infinity; the bound of 4 below has to
        // hold for it too.
        s.right[501] = std::numeric_limits<float>::max();
        run (tt, s);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i])) << i;
            ASSERT_LE (std::abs (s.left[i]), 4.0f);
        }
        // The readings are checked as well, because a bad value kept in an envelope could remain
        // there after the audio has recovered.
        EXPECT_TRUE (std::isfinite (tt.getGainReduction()));
        EXPECT_TRUE (std::isfinite (tt.getMeter()));
    }
}

TEST (TT1BDynamics, NonFiniteKeySamplesCountAsZero)
{
    auto key = tone (0.8, 200.0, 0.2);
    auto badKey = key;
    badKey[400] = std::numeric_limits<float>::quiet_NaN();
    badKey[800] = std::numeric_limits<float>::infinity();
    // Zeros in the reference key at the places of the bad samples: the outputs agree only if those
    // samples are taken as 0.
    key[400] = key[800] = 0.0f;
    TT1B a, b;
    for (auto* tt : { &a, &b })
    {
        tt->setScExternal (true);
        tt->prepare (rate, 512);
    }
    Stereo x { tone (0.05, 900.0, 0.2), tone (0.05, 900.0, 0.2) }, y = x;
    run (a, x, 256, key.data(), key.data());
    run (b, y, 256, badKey.data(), badKey.data());
    EXPECT_LT (a.getGainReduction(), -3.0);
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);
}

TEST (TT1BDynamics, ResetRestartsIdentically)
{
    TT1B tt;
    tt.prepare (rate, 512);
    const Stereo in { programme (0.2), programme (0.2) };
    auto a = in;
    run (tt, a);
    // Only reset stands between the two runs, so it has to clear the envelopes, filters and delays
    // that the first one filled.
    tt.reset();
    auto b = in;
    run (tt, b);
    EXPECT_EQ (a.left, b.left);
}

// AVX and AVX2 are the circuit's own; its oversampler decimates in AVX-512 where the processor
// has it.
KV5R_ENCODING_TEST_SUITE (TT1BEncodings, SimdEncoding::avx, SimdEncoding::avx2, SimdEncoding::avx512);

TEST_P (TT1BEncodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Every selection, with a crossfade, the side-chain filters, an external key, listen, and a
    // signal loud enough for the clipper and the soft limit.
    struct Case
    {
        int select;
        double scHighPass, scLowPass, makeupDb;
        bool external, listen;
    };
    const Case cases[] = { { TT1B::fixedSelect, 20.0, 20000.0, 0.0, false, false },
                           { TT1B::fixedManual, 120.0, 6000.0, 12.0, false, false },
                           { TT1B::manualSelect, 20.0, 20000.0, 24.0, true, false },
                           { TT1B::manualSelect, 300.0, 20000.0, 0.0, false, true } };
    const Stereo base { programme (0.6, 0.9, 0.4), tone (0.7, 330.0, 0.6) };
    const std::vector<float> key = tone (0.9, 90.0, 0.6);
    for (const Case& c : cases)
    {
        TT1B narrow, wide;
        // narrow is the reference, held to the baseline encoding; wide may go up to the encoding
        // under test.
        narrow.limitEncoding (baselineEncoding);
        wide.limitEncoding (GetParam());
        EXPECT_EQ (narrow.encodingInUse(), baselineEncoding);
        // The circuit's own code ends at AVX2, so that is passed as the upper bound even when the
        // test asks for AVX-512.
        EXPECT_EQ (wide.encodingInUse(), encodingtest::expectedEncoding (GetParam(), SimdEncoding::avx2));
        Stereo outputs[2] = { base, base };
        TT1B* circuits[2] = { &narrow, &wide };
        for (int k = 0; k < 2; ++k)
        {
            TT1B& tt = *circuits[k];
            tt.prepare (rate, 512);
            tt.setThreshold (-40.0);
            tt.setRatio (8.0);
            tt.setMakeup (c.makeupDb);
            tt.setScHighPass (c.scHighPass);
            tt.setScLowPass (c.scLowPass);
            tt.setScExternal (c.external);
            tt.setScListen (c.listen);
            // Starts on a selection other than the wanted one, because setting the same one again
            // would start no crossfade.
            tt.setArSelect (c.select == TT1B::manualSelect ? TT1B::fixedSelect : TT1B::manualSelect);
            // Calls of 37 samples are no multiple of 2, 4 or 8, so the block borders keep moving
            // against the SIMD lanes. The key is passed in each case, also where the external key
            // is off.
            run (tt, outputs[k], 37, key.data(), key.data());
            tt.setArSelect (c.select);
            // The second pass takes the output of the first as its input and goes on with the same
            // state. The fade of 441 samples spreads over its first 12 calls.
            run (tt, outputs[k], 37, key.data(), key.data());
        }
        for (size_t i = 0; i < base.left.size(); ++i)
        {
            ASSERT_EQ (outputs[0].left[i], outputs[1].left[i]) << "case " << (&c - cases) << ", sample " << i;
            ASSERT_EQ (outputs[0].right[i], outputs[1].right[i]) << "case " << (&c - cases) << ", sample " << i;
        }
    }
}

TEST_P (TT1BEncodings, GiveTheBaselineBitsAtEveryStretchLength)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Calls of every length from 1 to 33 samples end the stretches at every place of a quad and
    // of a pair. The cases reach each branch of the stages: silence below the detectors' floor,
    // levels in and over the knee and past the 60 dB clamp, attack steps short enough for the
    // exponential, the bright and the deep turns of the low-frequency trim.
    struct Case
    {
        double thresholdDb, ratio, attackMs, amplitude, hz;
    };
    const Case cases[] = { { -20.0, 2.0, 10.0, 0.3, 1000.0 },  // in and over the knee
                           { -60.0, 10.0, 0.5, 3.0, 5000.0 },  // past the clamp, fast and bright
                           { -45.0, 4.0, 300.0, 1.0, 60.0 } }; // deep in the bass
    for (const Case& c : cases)
    {
        // Bursts with silence between them, then a level that settles.
        std::vector<float> left = tone (c.amplitude, c.hz, 0.15), right = tone (0.5 * c.amplitude, 1.5 * c.hz, 0.15);
        // Of each three stretches of 700 samples the middle one is silent: 700 to 1399, 2800 to
        // 3499 and 4900 to 5599. From 5600 to the end at 6615 the tone runs on and can settle.
        for (size_t i = 0; i < left.size(); ++i)
            if ((i / 700) % 3 == 1)
                left[i] = right[i] = 0.0f;
        // The two circuits are compared at the same call length, never one length with another.
        // Length 1 gives 6615 calls, length 33 gives 200 full calls and one of 15 samples.
        for (int length = 1; length <= 33; ++length)
        {
            TT1B narrow, wide;
            narrow.limitEncoding (baselineEncoding);
            wide.limitEncoding (GetParam());
            // Fresh copies for each length, since process overwrites its input.
            Stereo outputs[2] = { { left, right }, { left, right } };
            TT1B* circuits[2] = { &narrow, &wide };
            std::vector<double> readings[2];
            for (int k = 0; k < 2; ++k)
            {
                TT1B& tt = *circuits[k];
                tt.prepare (rate, 512);
                tt.setThreshold (c.thresholdDb);
                tt.setRatio (c.ratio);
                tt.setAttack (c.attackMs);
                tt.setArSelect (TT1B::fixedManual);
                for (size_t start = 0; start < left.size(); start += (size_t) length)
                {
                    const int n = (int) std::min ((size_t) length, left.size() - start);
                    tt.process (outputs[k].left.data() + start, outputs[k].right.data() + start, nullptr, nullptr, n);
                    // The readings are kept after each call, so a difference in the envelopes
                    // shows up even where the output samples happen to agree.
                    readings[k].insert (readings[k].end(), { tt.getGainReduction(), tt.getProgramReduction(), tt.getFixedReduction() });
                }
            }
            ASSERT_EQ (outputs[0].left, outputs[1].left) << "case " << (&c - cases) << ", length " << length;
            ASSERT_EQ (outputs[0].right, outputs[1].right) << "case " << (&c - cases) << ", length " << length;
            ASSERT_EQ (readings[0], readings[1]) << "case " << (&c - cases) << ", length " << length;
        }
    }
}
