// Signal behaviour of the stepped-ratio model: stereo detection, drive, latency and safety.

#include "circuits/CircuitTestKit.h"
#include "circuits/KVEL8/KVEL8.h"
#include "processor/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Feeds sines through the KVEL8 model at 48 kHz and checks the samples and reduction readings that
// come back. A typical test sets up a circuit and passes it with an input to rendered, which
// prepares it and lets run overwrite a copy of the signal block by block; the test then reads the
// returned samples or the circuit's getters. Where two runs must agree they are compared to the
// bit, so both have to start from the same state, by a prepare or a reset.
constexpr double rate = 48000.0;
using brovane::pi;

// The length is cut to whole samples, so 0.3 s gives 14400 and 0.015 s gives 720; the phase starts
// at 0.
std::vector<float> sine (double amplitude, double hz, double seconds)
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

// Overwrites s in place. The left channel sets the length, so the right channel and any key must
// be at least as long; the last block is shorter when the length is no multiple of block.
void run (KVEL8& el8, Stereo& s, const float* keyL = nullptr, const float* keyR = nullptr, int block = 240)
{
    for (size_t start = 0; start < s.left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, s.left.size() - start);
        // A missing key has to stay null in each block: adding start to a null pointer would no
        // longer pass "no key".
        el8.process (s.left.data() + start, s.right.data() + start,
                     keyL ? keyL + start : nullptr, keyR ? keyR + start : nullptr, n);
    }
}

// Takes the signal by value, so the caller's input can be rendered again, but the circuit by
// reference, so its readings can be checked afterwards.
Stereo rendered (KVEL8& el8, Stereo s)
{
    el8.prepare (rate, 512);
    run (el8, s);
    return s;
}

// RMS of the difference a - b from sample from onwards. It needs from below a.size(), or the
// division is 0 by 0, and b at least as long as a.
double rms (const std::vector<float>& a, const std::vector<float>& b, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < a.size(); ++i)
        sum += ((double) a[i] - b[i]) * ((double) a[i] - b[i]);
    return std::sqrt (sum / (double) (a.size() - from));
}
} // namespace

// The right channel is the exact negative of the left, so their mean is 0 at each sample and a
// detector fed with the mean sees silence, although each channel peaks at 0.7 (about -3 dB).
TEST (KVEL8Dynamics, LinkedModesDetectTheMeanOfBothChannels)
{
    Stereo antiPhase { sine (0.7, 500.0, 0.3), {} };
    antiPhase.right = antiPhase.left;
    for (auto& v : antiPhase.right)
        v = -v;

    for (int mode : { 1, 2, 3 })
    {
        KVEL8 el8;
        el8.setStereoMode (mode);
        rendered (el8, antiPhase);
        EXPECT_EQ (el8.getGainReduction(), 0.0) << "mode " << mode;
    }

    // In mode 0 each channel is detected by itself, so the same signal is reduced. The two
    // readings must be equal to the bit because the channels differ only in sign.
    KVEL8 dual;
    dual.setStereoMode (0);
    rendered (dual, antiPhase);
    EXPECT_LT (dual.getGainReduction(), -6.0);
    EXPECT_EQ (dual.getGainReductionB(), dual.getGainReductionC());
}

// The right peak of 0.001 is -60 dB, 30 dB under the default threshold, so only the left channel
// is reduced. Reductions are negative, so the larger one is the lower number, here the left
// channel's B reading.
TEST (KVEL8Dynamics, DualMonoReportsEachChannelAndTheLargerReduction)
{
    KVEL8 el8;
    el8.setStereoMode (0);
    rendered (el8, { sine (0.7, 500.0, 0.3), sine (0.001, 500.0, 0.3) });
    EXPECT_LT (el8.getGainReductionB(), -6.0);
    EXPECT_GT (el8.getGainReductionC(), -0.01);
    EXPECT_EQ (el8.getGainReduction(), el8.getGainReductionB());
}

TEST (KVEL8Dynamics, DualMSBehavesExactlyLikeLinkedLR)
{
    KVEL8 a, b;
    a.setStereoMode (1);
    b.setStereoMode (2);
    // Different levels and frequencies left and right, so that swapped or mixed channels would
    // show.
    const Stereo in { sine (0.6, 400.0, 0.2), sine (0.2, 900.0, 0.2) };
    const auto x = rendered (a, in);
    const auto y = rendered (b, in);
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);
}

TEST (KVEL8Dynamics, DriveOnlyActsInTheAudioModes)
{
    const Stereo in { sine (0.5, 300.0, 0.3), sine (0.5, 300.0, 0.3) };

    // Audio mode off: the drive never moves and the output does not change.
    KVEL8 off, offDriven;
    offDriven.setDriveAmount (1.0);
    const auto a = rendered (off, in);
    const auto b = rendered (offDriven, in);
    // Read after the whole signal has run, so an amount of 1 had 0.3 s in which to move the drive.
    EXPECT_EQ (offDriven.getDrive(), 0.0);
    EXPECT_EQ (a.left, b.left);

    for (int mode : { 1, 2 })
    {
        KVEL8 clean, driven;
        for (auto* el8 : { &clean, &driven })
            el8->setModeValue (mode);
        driven.driveAmount = 1.0;
        // Prepared here and not through rendered, because the drive must be read after exactly 720
        // samples, one time constant: 1 - 1/e is about 0.632.
        driven.prepare (rate, 512);

        // The drive follows with 15 ms smoothing.
        Stereo first { sine (0.5, 300.0, 0.015), sine (0.5, 300.0, 0.015) };
        run (driven, first);
        EXPECT_NEAR (driven.getDrive(), 1.0 - std::exp (-1.0), 0.01) << "mode " << mode;

        // Distortion rises well above the undriven mode's (the terms gain 26 dB).
        const auto reference = rendered (off, in);
        const auto c = rendered (clean, in);
        // Clears what the first 15 ms left behind, so that driven starts the full signal afresh as
        // clean did in rendered.
        driven.reset();
        auto d = in;
        run (driven, d);
        // The second half starts 150 ms in, ten time constants of the drive smoothing, so the
        // start-up does not count.
        const size_t from = d.left.size() / 2;
        // The difference from the output with the audio mode off serves as the distortion. A
        // factor of 4 is 12 dB, well inside the 26 dB the terms gain.
        EXPECT_GT (rms (d.left, reference.left, from), 4.0 * rms (c.left, reference.left, from)) << "mode " << mode;
    }
}

TEST (KVEL8Dynamics, ModeValueRoundsToTheNearestMode)
{
    const Stereo in { sine (0.5, 300.0, 0.1), sine (0.5, 300.0, 0.1) };
    KVEL8 a, b;
    // Cutting off the fraction would select mode 1 here and the outputs would differ.
    a.setModeValue (1.5); // halves away from zero
    b.setModeValue (2.0);
    a.driveAmount = b.driveAmount = 0.5;
    EXPECT_EQ (rendered (a, in).left, rendered (b, in).left);
}

TEST (KVEL8Dynamics, LatencyAndDryPath)
{
    for (const auto& [r, expected] : { std::pair { 44100.0, 23 }, std::pair { 48000.0, 23 }, std::pair { 96000.0, 7 } })
    {
        SCOPED_TRACE (r);
        KVEL8 el8;
        el8.prepare (r, 64);
        // The delay in samples depends on the rate, so it is read after prepare.
        EXPECT_EQ (el8.getLatency(), expected);
        circuittest::expectDryPathIsExactDelay (el8, expected, 2, 4);
    }
}

TEST (KVEL8Dynamics, WetSignalStaysUnderTheSoftLimit)
{
    // Pushes the level up from several sides: 24 dB of makeup is a factor of about 16, the inputs
    // peak at 2 and 4, and full drive is on.
    KVEL8 el8;
    el8.setMakeup (24.0);
    el8.setThreshold (-60.0);
    el8.setModeValue (2.0);
    el8.driveAmount = 1.0;
    const auto out = rendered (el8, { sine (2.0, 200.0, 0.2), sine (4.0, 150.0, 0.2) });
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_LE (std::abs (out.left[i]), 1.32f);
        ASSERT_LE (std::abs (out.right[i]), 1.32f);
    }
}

TEST (KVEL8Dynamics, NonFiniteInputIsReplacedAndOutputStaysFinite)
{
    for (int step : { 0, 3, 7 })
    {
        KVEL8 el8;
        // Ratios 1, 4 and 50 select the steps 0, 3 and 7 of the loop.
        el8.setRatio (step == 0 ? 1.0 : step == 3 ? 4.0
                                                  : 50.0);
        Stereo s { sine (0.7, 300.0, 0.1), sine (0.7, 300.0, 0.1) };
        s.left[50] = std::numeric_limits<float>::quiet_NaN();
        s.right[70] = std::numeric_limits<float>::infinity();
        s.left[90] = -std::numeric_limits<float>::infinity();
        // The largest float is finite, so a check for NaN and infinity lets it through; its square
        // fits a double but not a float.
        s.right[91] = std::numeric_limits<float>::max();
        const auto out = rendered (el8, s);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
        EXPECT_TRUE (std::isfinite (el8.getGainReduction()));
        EXPECT_TRUE (std::isfinite (el8.getMeter()));
    }

    // The dry path carries the replaced sample, 0.
    KVEL8 dry;
    dry.prepare (rate, 64);
    dry.setMix (0.0);
    // At 48 kHz the delay is 23 samples, so the sample at index 1 comes out at index 24, inside
    // this one block of 64.
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    l[1] = std::numeric_limits<float>::quiet_NaN();
    dry.process (l.data(), r.data(), nullptr, nullptr, 64);
    for (float v : l)
        EXPECT_EQ (v, 0.0f);
}

TEST (KVEL8Dynamics, NonFiniteKeySamplesCountAsZero)
{
    auto key = sine (0.8, 250.0, 0.2);
    auto badKey = key;
    badKey[500] = std::numeric_limits<float>::quiet_NaN();
    badKey[900] = -std::numeric_limits<float>::infinity();
    // The reference key holds zeros at the two places where badKey holds the bad samples, so equal
    // outputs prove the replacement.
    key[500] = key[900] = 0.0f;

    KVEL8 a, b;
    for (auto* el8 : { &a, &b })
    {
        el8->setScExternal (true);
        el8->prepare (rate, 512);
    }
    Stereo x { sine (0.05, 700.0, 0.2), sine (0.05, 700.0, 0.2) };
    Stereo y = x;
    run (a, x, key.data(), key.data());
    run (b, y, badKey.data(), badKey.data());
    // The audio itself peaks at only 0.05 (-26 dB), so a reduction this deep shows that the
    // external key is in use.
    EXPECT_LT (a.getGainReduction(), -3.0);
    EXPECT_EQ (x.left, y.left);
    EXPECT_EQ (x.right, y.right);
}

TEST (KVEL8Dynamics, ListenCarriesTheFilteredKey)
{
    KVEL8 el8;
    el8.setScListen (true);
    el8.setScHighPass (2000.0); // corner near 2 kHz, far above the 60 Hz tone
    const auto out = rendered (el8, { sine (0.5, 60.0, 0.2), sine (0.5, 60.0, 0.2) });
    double peak = 0.0;
    // Skips the filter's start-up. Even a first-order slope would bring the tone down to about 0.5
    // * 60 / 2000 = 0.015; the lower bound rules out a muted output.
    for (size_t i = out.left.size() / 2; i < out.left.size(); ++i)
        peak = std::max (peak, (double) std::abs (out.left[i]));
    EXPECT_LT (peak, 0.05);
    EXPECT_GT (peak, 0.0);
}

TEST (KVEL8Dynamics, ResetRestartsIdentically)
{
    KVEL8 el8;
    el8.setRatio (50.0);
    const Stereo in { sine (0.6, 220.0, 0.2), sine (0.3, 330.0, 0.2) };
    const auto a = rendered (el8, in);
    // No prepare in between: reset alone must bring back the state that the first render started
    // from.
    el8.reset();
    auto b = in;
    run (el8, b);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// AVX is the circuit's own; its oversampler decimates in AVX-512 where the processor has it.
KV5R_ENCODING_TEST_SUITE (KVEL8Encodings, SimdEncoding::avx, SimdEncoding::avx512);

TEST_P (KVEL8Encodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Both stereo modes, the unity step's ceiling, the hold steps, every audio mode with drive,
    // the side-chain filters and presence, an external key and listen, in calls of 37 samples.
    struct Case
    {
        double ratio, threshold;
        int mode, stereo;
        double scHighPass, scLowPass;
        bool external, listen;
    };
    const Case cases[] = { { 4.0, -30.0, 0, 1, 20.0, 20000.0, false, false },
                           { 1.0, -10.0, 0, 0, 20.0, 20000.0, false, false },
                           { 10.0, -45.0, 1, 0, 400.0, 8000.0, false, false },
                           { 50.0, -50.0, 2, 1, 150.0, 20000.0, true, false },
                           { 20.0, -40.0, 2, 0, 20.0, 20000.0, false, true } };
    circuittest::Stereo base, key;
    base.left = sine (0.7, 220.0, 0.3);
    base.right = sine (0.4, 3300.0, 0.3);
    key.left = key.right = sine (0.9, 90.0, 0.3);
    // c must stay a reference into cases, since its address gives the case number in the failure
    // message.
    for (const Case& c : cases)
        circuittest::expectEncodingsAgree<KVEL8> (
            GetParam(), SimdEncoding::avx,
            [&c] (KVEL8& el8) {
                // Prepared before the setters, the other way round from rendered, so the settings
                // must also take effect on a prepared circuit.
                el8.prepare (rate, 512);
                el8.setRatio (c.ratio);
                el8.setThreshold (c.threshold);
                el8.setModeValue (c.mode);
                el8.setDriveAmount (0.7);
                el8.setStereoMode (c.stereo);
                el8.setScHighPass (c.scHighPass);
                el8.setScLowPass (c.scLowPass);
                el8.setScExternal (c.external);
                el8.setScListen (c.listen);
            },
            base, &key, 37, ("case " + std::to_string (&c - cases)).c_str());
}
