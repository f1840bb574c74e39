// Release timing of the six time constants, the stereo-link blend and the holds of 5 and 6.

#include "KV670TestSupport.h"

#include <gtest/gtest.h>

using namespace kv670test;

namespace
{
constexpr double rate = 44100.0;

// Drives both inputs with a 441 Hz tone (ending on a zero crossing), then silence, and
// returns the reduction trace of the silent part.
std::vector<double> releaseTrace (KV670& kv, double toneSeconds, double releaseSeconds,
                                  double (ICompressorCircuit::*reader)() const = &ICompressorCircuit::getGainReduction)
{
    kv.prepare (rate, 512);
    auto tone = sine (0.5, 441.0, toneSeconds, rate);
    auto toneR = tone;
    run (kv, tone, toneR, 441);
    auto quiet = silence (releaseSeconds, rate);
    return reductionTrace (kv, quiet, quiet, reader);
}

// Seconds until the reduction has fallen to 1/e of its value when the tone stopped.
double timeToFallByE (const std::vector<double>& trace)
{
    const double target = trace.front() / std::exp (1.0);
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i] > target)
            return (double) i / rate;
    return -1.0;
}
} // namespace

TEST (KV670Timing, ReleaseFollowsEachTimeConstant)
{
    for (const auto& [tc, releaseMs] : { std::pair { 1, 118.0 }, std::pair { 2, 300.0 }, std::pair { 3, 790.0 }, std::pair { 4, 1850.0 } })
    {
        KV670 kv;
        kv.setTimeConstant (tc);
        const auto trace = releaseTrace (kv, 0.6, 3.0 * releaseMs / 1000.0 + 0.05);
        ASSERT_LT (trace.front(), -8.0) << "time constant " << tc;
        EXPECT_NEAR (timeToFallByE (trace) * 1000.0, releaseMs, 0.04 * releaseMs) << "time constant " << tc;
    }
}

TEST (KV670Timing, LinkedSidesWithDifferentTimeConstantsShareTheBlendedRelease)
{
    // Side A at 1, side B at 4: (2 + 8) / (2/104 + 8/1850) = 424.54 ms for both detectors.
    KV670 kv;
    kv.setCtrlLink (false);
    kv.setStereoMode (KV670::linkedLR);
    kv.setTimeConstant (1);
    kv.setTimeConstantB (4);
    kv.setThresholdB (-30.0);
    const auto traceA = releaseTrace (kv, 0.6, 1.5, &ICompressorCircuit::getGainReductionB);
    EXPECT_NEAR (timeToFallByE (traceA) * 1000.0, 424.54, 0.04 * 424.54);

    KV670 kvB;
    kvB.setCtrlLink (false);
    kvB.setTimeConstant (1);
    kvB.setTimeConstantB (4);
    const auto traceB = releaseTrace (kvB, 0.6, 1.5, &ICompressorCircuit::getGainReductionC);
    EXPECT_NEAR (timeToFallByE (traceB) * 1000.0, 424.54, 0.04 * 424.54);

    // In Dual Mono each side keeps its own row.
    KV670 dual;
    dual.setCtrlLink (false);
    dual.setStereoMode (KV670::dualMono);
    dual.setTimeConstant (1);
    dual.setTimeConstantB (4);
    EXPECT_NEAR (timeToFallByE (releaseTrace (dual, 0.6, 0.5, &ICompressorCircuit::getGainReductionB)) * 1000.0, 118.0, 5.0);
}

TEST (KV670Timing, TimeConstantFiveHoldsTwoThirdsOfThePeakAndLetsItGoSlowly)
{
    KV670 kv;
    kv.setTimeConstant (5);
    const auto trace = releaseTrace (kv, 9.0, 3.5);
    const double x = -trace.front();
    ASSERT_GT (x, 8.0);

    const auto at = [&] (double s) { return -trace[(size_t) (s * rate)]; };
    // Within about a second the reduction falls to near H2, about 0.641 of the held peak.
    EXPECT_GT (at (1.0), 0.45 * x);
    EXPECT_LT (at (1.0), 0.68 * x);
    // Then it decays with the 3410 ms time constant.
    EXPECT_NEAR (at (3.0) / at (2.0), std::exp (-1.0 / 3.41), 0.03);

    // A time constant without hold would have let go completely by then.
    KV670 plain;
    plain.setTimeConstant (2);
    EXPECT_GT (releaseTrace (plain, 1.0, 3.0).back(), -0.01);
}

TEST (KV670Timing, TimeConstantSixKeepsASlowAverageOfTheReduction)
{
    KV670 kv;
    kv.setTimeConstant (6);
    const auto trace = releaseTrace (kv, 9.0, 6.0);
    const double x = -trace.front();
    ASSERT_GT (x, 8.0);
    const auto at = [&] (double s) { return -trace[(size_t) (s * rate)]; };
    // The held part (H1 toward 0.55, H2 toward 0.45 of the average) releases over seconds.
    EXPECT_GT (at (2.0), 0.25 * x);
    EXPECT_LT (at (2.0), 0.75 * x);
    EXPECT_GT (at (5.0), 0.35 * at (2.0));
    EXPECT_LT (at (5.0), at (2.0));
}
