// Stereo modes, the link switch, external keys, non-finite input and whole-value copies.

#include "KV670TestSupport.h"

#include "circuits/CircuitTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

using namespace kv670test;

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo programme (double ampL, double ampR, double seconds = 0.4)
{
    return { sine (ampL, 997.0, seconds, rate), sine (ampR, 331.0, seconds, rate) };
}

Stereo render (KV670& kv, Stereo s, int blockSize = 200)
{
    kv.prepare (rate, 512);
    run (kv, s.left, s.right, blockSize);
    return s;
}
} // namespace

TEST (KV670Stereo, DualMonoLeavesTheOtherChannelUntouched)
{
    KV670 loud, quiet;
    for (auto* kv : { &loud, &quiet })
        kv->setStereoMode (KV670::dualMono);
    const auto a = render (loud, programme (0.9, 0.02));
    const auto b = render (quiet, programme (0.0, 0.02));
    EXPECT_LT (loud.getGainReductionB(), -6.0);
    EXPECT_EQ (loud.getGainReductionC(), 0.0);
    EXPECT_EQ (a.right, b.right);
}

TEST (KV670Stereo, LinkedLRReducesBothSidesAlike)
{
    KV670 kv; // Linked L/R is the default
    std::vector<double> diff;
    auto s = programme (0.9, 0.0);
    kv.prepare (rate, 512);
    run (kv, s.left, s.right, 128, [&] (size_t, int) { diff.push_back (kv.getGainReductionB() - kv.getGainReductionC()); });
    EXPECT_LT (kv.getGainReductionC(), -6.0);
    for (double d : diff)
        ASSERT_EQ (d, 0.0);
    EXPECT_EQ (kv.getGainReduction(), 0.5 * (kv.getGainReductionB() + kv.getGainReductionC()));
}

TEST (KV670Stereo, WithTheLinkOnTheBSideControlsChangeNothing)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        KV670 plain, tweaked;
        for (auto* kv : { &plain, &tweaked })
        {
            kv->setStereoMode (mode);
            kv->setThreshold (-36.0);
            kv->setTimeConstant (5);
        }
        tweaked.setThresholdB (-55.0);
        tweaked.setTimeConstantB (4);
        tweaked.setMakeupB (7.5);
        tweaked.setDcThresholdB (0.15);
        const auto a = render (plain, programme (0.6, 0.3));
        const auto b = render (tweaked, programme (0.6, 0.3));
        EXPECT_EQ (a.left, b.left) << "mode " << mode;
        EXPECT_EQ (a.right, b.right) << "mode " << mode;

        // With the link off, side B takes them.
        KV670 unlinked = tweaked;
        unlinked.setCtrlLink (false);
        const auto c = render (unlinked, programme (0.6, 0.3));
        EXPECT_NE (a.right, c.right) << "mode " << mode;
    }
}

TEST (KV670Stereo, UnlinkedSideBUsesItsOwnThresholdAndMakeup)
{
    KV670 kv;
    kv.setStereoMode (KV670::dualMono);
    kv.setCtrlLink (false);
    kv.setThresholdB (0.0);
    kv.setMakeupB (6.0);
    auto s = render (kv, programme (0.5, 0.5));
    EXPECT_LT (kv.getGainReductionB(), -6.0);
    EXPECT_EQ (kv.getGainReductionC(), 0.0); // 0 dBFS threshold: side B never reduces
    double peakL = 0.0, peakR = 0.0;
    for (size_t i = s.left.size() / 2; i < s.left.size(); ++i)
    {
        peakL = std::max (peakL, (double) std::abs (s.left[i]));
        peakR = std::max (peakR, (double) std::abs (s.right[i]));
    }
    EXPECT_NEAR (peakR, 0.5 * std::pow (10.0, 6.0 / 20.0), 0.08);
    EXPECT_LT (peakL, 0.3);
}

TEST (KV670Stereo, MidSideModesDetectTheMidOnSideA)
{
    for (int mode : { (int) KV670::dualMS, (int) KV670::linkedMS })
    {
        // A pure mid signal reaches side A at twice its amplitude and side B not at all.
        KV670 ms, reference;
        ms.setStereoMode (mode);
        reference.setStereoMode (KV670::dualMono);
        auto mid = programme (0.25, 0.0);
        mid.right = mid.left;
        auto doubled = programme (0.5, 0.0);

        std::vector<double> grMs, grRef;
        ms.prepare (rate, 512);
        reference.prepare (rate, 512);
        auto decoded = mid;
        run (ms, decoded.left, decoded.right, 160, [&] (size_t, int) {
            grMs.push_back (ms.getGainReductionB());
            // Side B's key is silent; only the link hands it side A's level.
            ASSERT_EQ (ms.getGainReductionC(), mode == KV670::dualMS ? 0.0 : ms.getGainReductionB()); });
        if (mode == KV670::dualMS)
        {
            run (reference, doubled.left, doubled.right, 160, [&] (size_t, int) { grRef.push_back (reference.getGainReductionB()); });
            EXPECT_EQ (grMs, grRef);
        }
        EXPECT_LT (grMs.back(), -6.0);
        // The decoded output stays equal on both outputs.
        EXPECT_EQ (decoded.left, decoded.right) << "mode " << mode;
    }
}

TEST (KV670Stereo, MidSideListenShowsTheEncodedKeys)
{
    KV670 kv;
    kv.setStereoMode (KV670::dualMS);
    kv.setScListen (true);
    auto s = programme (0.0, 0.0, 0.1);
    s.left = sine (0.25, 997.0, 0.1, rate);
    s.right = s.left;
    for (auto& v : s.right)
        v = -v; // pure side
    const auto out = render (kv, s);
    double peakL = 0.0, peakR = 0.0;
    for (size_t i = out.left.size() / 2; i < out.left.size(); ++i)
    {
        peakL = std::max (peakL, (double) std::abs (out.left[i]));
        peakR = std::max (peakR, (double) std::abs (out.right[i]));
    }
    EXPECT_EQ (peakL, 0.0);
    EXPECT_NEAR (peakR, 0.5, 0.01); // L - R after the 23 Hz high-pass
}

TEST (KV670Stereo, ExternalKeyDrivesTheDetectorAndFallsBackWhenMissing)
{
    const auto key = sine (0.9, 200.0, 0.4, rate);
    KV670 kv;
    kv.setScExternal (true);
    kv.prepare (rate, 512);
    auto s = programme (0.01, 0.01);
    run (kv, s.left, s.right, 256, {}, key.data(), key.data());
    EXPECT_LT (kv.getGainReduction(), -6.0);

    // With one key buffer missing the internal side chain (here a quiet input) is used.
    kv.reset();
    auto t = programme (0.01, 0.01);
    run (kv, t.left, t.right, 256, {}, key.data(), nullptr);
    EXPECT_EQ (kv.getGainReduction(), 0.0);
}

TEST (KV670Stereo, NonFiniteKeySamplesCountAsZero)
{
    auto key = sine (0.9, 200.0, 0.3, rate);
    auto badKey = key;
    auto zeroKey = key;
    badKey[1000] = std::numeric_limits<float>::quiet_NaN();
    badKey[2000] = std::numeric_limits<float>::infinity();
    zeroKey[1000] = zeroKey[2000] = 0.0f;

    KV670 bad, zero;
    for (auto* kv : { &bad, &zero })
    {
        kv->setScExternal (true);
        kv->prepare (rate, 512);
    }
    auto a = programme (0.3, 0.3, 0.3);
    auto b = a;
    run (bad, a.left, a.right, 256, {}, badKey.data(), badKey.data());
    run (zero, b.left, b.right, 256, {}, zeroKey.data(), zeroKey.data());
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_LT (bad.getGainReduction(), -3.0);
}

TEST (KV670Stereo, NonFiniteInputGivesFiniteOutput)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        KV670 kv;
        kv.setStereoMode (mode);
        kv.setScListen (mode == 3);
        auto s = programme (0.7, 0.7, 0.1);
        s.left[100] = std::numeric_limits<float>::quiet_NaN();
        s.right[200] = std::numeric_limits<float>::infinity();
        s.left[300] = -std::numeric_limits<float>::infinity();
        const auto out = render (kv, s);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << "mode " << mode << " at " << i;
            ASSERT_LE (std::abs (out.left[i]), 10.0f);
        }
        EXPECT_TRUE (std::isfinite (kv.getGainReduction()));
        EXPECT_TRUE (std::isfinite (kv.getMeter()));
    }
}

TEST (KV670Stereo, ACopyOfARunningInstanceIsAnExactTwin)
{
    static_assert (std::is_copy_constructible_v<KV670> && std::is_copy_assignable_v<KV670>);
    KV670 original;
    original.setTimeConstant (6);
    auto first = programme (0.7, 0.4, 0.3);
    render (original, first);

    KV670 twin;
    twin = original;
    auto a = programme (0.5, 0.8, 0.2);
    auto b = a;
    run (original, a.left, a.right);
    run (twin, b.left, b.right);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_EQ (original.getMeter(), twin.getMeter());
}

TEST (KV670Stereo, ResetClearsSignalStateAndKeepsSettings)
{
    KV670 kv;
    kv.setStereoMode (KV670::dualMono);
    const auto a = render (kv, programme (0.7, 0.4));
    kv.reset();
    EXPECT_EQ (kv.getGainReduction(), 0.0);
    EXPECT_EQ (kv.getMeter(), 0.0);
    auto again = programme (0.7, 0.4);
    run (kv, again.left, again.right, 200);
    EXPECT_EQ (a.left, again.left);
}

TEST (KV670Stereo, SettingsChangedAfterUseRenderAsOnAFreshInstance)
{
    // The detector's timings are kept between blocks: every setting they depend on, changed
    // after the instance has run, must reach them.
    const std::vector<std::function<void (KV670&)>> changes = {
        [] (KV670& kv) { kv.setTimeConstant (4); },
        [] (KV670& kv) {
            kv.setCtrlLink (false);
            kv.setTimeConstantB (6);
        },
        [] (KV670& kv) {
            kv.setCtrlLink (false);
            kv.setThresholdB (-12.0);
        },
        [] (KV670& kv) {
            kv.setCtrlLink (false);
            kv.setTimeConstantB (2);
            kv.setStereoMode (KV670::dualMono);
        },
        [] (KV670& kv) { kv.setThreshold (-18.0); },
    };
    for (size_t i = 0; i < changes.size(); ++i)
    {
        KV670 used, fresh;
        render (used, programme (0.7, 0.4, 0.1));
        changes[i](used);
        changes[i](fresh);
        const auto a = render (used, programme (0.7, 0.4));
        const auto b = render (fresh, programme (0.7, 0.4));
        EXPECT_EQ (a.left, b.left) << "change " << i;
        EXPECT_EQ (a.right, b.right) << "change " << i;
    }

    // A new rate reaches them too.
    KV670 used, fresh;
    render (used, programme (0.7, 0.4, 0.1));
    auto a = programme (0.7, 0.4), b = programme (0.7, 0.4);
    used.prepare (96000.0, 512);
    fresh.prepare (96000.0, 512);
    run (used, a.left, a.right, 200);
    run (fresh, b.left, b.right, 200);
    EXPECT_EQ (a.left, b.left);
}

// AVX and AVX2 are the circuit's own; its oversampler decimates in AVX-512 where the processor
// has it.
KV5R_ENCODING_TEST_SUITE (KV670Encodings, SimdEncoding::avx, SimdEncoding::avx2, SimdEncoding::avx512);

TEST_P (KV670Encodings, GiveTheBaselineBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Every stereo mode, unlinked sides with their own time constants (the hold laws of 5 and 6
    // among them), the character stage on and off, the side-chain high-pass, an external key and
    // listen, in calls of 37 samples.
    struct Case
    {
        int stereoMode, timeConstant, timeConstantB;
        bool link;
        double character, scHighPass;
        bool external, listen;
    };
    const Case cases[] = { { KV670::linkedLR, 1, 1, true, 1.0, 20.0, false, false },
                           { KV670::dualMono, 5, 2, false, 3.0, 200.0, false, false },
                           { KV670::dualMS, 6, 3, false, 0.0, 20.0, true, false },
                           { KV670::linkedMS, 4, 6, false, 2.0, 20.0, false, false },
                           { KV670::linkedLR, 2, 5, false, 1.0, 400.0, false, true } };
    const Stereo signal = programme (0.8, 0.5);
    circuittest::Stereo base, key;
    base.left = signal.left;
    base.right = signal.right;
    key.left = key.right = sine (0.9, 90.0, 0.4, rate);
    for (const Case& c : cases)
        circuittest::expectEncodingsAgree<KV670> (
            GetParam(), SimdEncoding::avx2,
            [&c] (KV670& kv) {
                kv.prepare (rate, 512);
                kv.setThreshold (-30.0);
                kv.setThresholdB (-24.0);
                kv.setStereoMode (c.stereoMode);
                kv.setTimeConstant (c.timeConstant);
                kv.setTimeConstantB (c.timeConstantB);
                kv.setCtrlLink (c.link);
                kv.setModeValue (c.character);
                kv.setScHighPass (c.scHighPass);
                kv.setScExternal (c.external);
                kv.setScListen (c.listen);
            },
            base, &key, 37, ("case " + std::to_string (&c - cases)).c_str());
}

TEST_P (KV670Encodings, GiveTheBaselineBitsAtEveryCallLength)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    // Where the processor has AVX2 the detector's levels and the outputs are worked out two
    // samples at a time, with an odd last sample on its own: calls of every length around those
    // pairs and around the 32-sample stretches, with the dry/wet mix at several shares. The signal starts silent and then near the detector's floors (the
    // linked weight's at 1e-9 and the level's at 1e-7) while the envelope rises from nothing,
    // then it is noise whose level jumps (so the detector attacks and releases from sample to
    // sample), with one side silent or nearly so for a while.
    circuittest::Stereo signal;
    const int n = 9000;
    signal.left.resize ((size_t) n);
    signal.right.resize ((size_t) n);
    uint32_t state = 12345u;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return 2.0f * (float) (state >> 8) / 16777216.0f - 1.0f;
    };
    for (int i = 0; i < n; ++i)
    {
        const float scale = i < 400 ? 0.0f : i < 800          ? 1e-9f
                                         : i < 1200           ? 1e-7f
                                         : (i / 150) % 3 == 0 ? 0.9f
                                                              : 0.08f;
        signal.left[(size_t) i] = scale * noise();
        signal.right[(size_t) i] = 0.5f * scale * noise();
        if (i >= 5000 && i < 6500)
            signal.right[(size_t) i] = i < 5750 ? 0.0f : 1e-9f * noise();
    }

    // Linked sides with the attack weight, linked sides under a hold law (no weight), unlinked.
    struct Case
    {
        int stereoMode, timeConstant, timeConstantB;
        bool link;
        double mix;
    };
    const Case cases[] = { { KV670::linkedLR, 1, 1, true, 1.0 },
                           { KV670::linkedMS, 5, 2, false, 0.6 },
                           { KV670::dualMono, 2, 4, false, 0.25 } };
    for (const Case& c : cases)
        for (int length : { 1, 2, 3, 5, 30, 31, 32, 33, 34, 63, 64, 65 })
            circuittest::expectEncodingsAgree<KV670> (
                GetParam(), SimdEncoding::avx2,
                [&c] (KV670& kv) {
                    kv.prepare (rate, 512);
                    kv.setThreshold (-30.0);
                    kv.setThresholdB (-20.0);
                    kv.setStereoMode (c.stereoMode);
                    kv.setTimeConstant (c.timeConstant);
                    kv.setTimeConstantB (c.timeConstantB);
                    kv.setCtrlLink (c.link);
                    kv.setMix (c.mix);
                },
                signal, nullptr, length,
                ("case " + std::to_string (&c - cases) + ", calls of " + std::to_string (length)).c_str());
}
