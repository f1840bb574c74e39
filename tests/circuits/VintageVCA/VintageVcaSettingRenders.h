#pragma once

// Renders of the KV-4K straight through the circuit over its stepped settings: every ratio,
// attack and release position, automatic release on and off, the side-chain high-pass and a
// few thresholds, each at a low and a high rate. The signal steps between a loud and a quiet
// level so the hold attacks, releases and tracks. Shared by the test and the writer of its
// stored samples, so both render the same way.

#include "circuits/VintageVCA/VintageVCA.h"
#include "support/StoredRenders.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vintageVcaRenders
{
constexpr int length = 2000;
constexpr std::array<double, 2> rates { 44100.0, 96000.0 };

struct Setting
{
    double ratio, attackMs, releaseMs;
    bool autoRelease;
    double highPassHz, thresholdDb;
};

// Each attack and release position at least once, every ratio with and without automatic
// release, the fastest release at ratio 10 (its floor) and the slow attacks at ratio 10 (their
// creeping stage).
inline const std::array<Setting, 12> settings { {
    { 2.0, 0.1, 100.0, false, 20.0, -30.0 },
    { 2.0, 3.0, 600.0, true, 20.0, -40.0 },
    { 2.0, 30.0, 1200.0, false, 200.0, -20.0 },
    { 4.0, 0.3, 300.0, false, 20.0, -30.0 },
    { 4.0, 1.0, 100.0, true, 120.0, -34.0 },
    { 4.0, 10.0, 600.0, false, 20.0, -50.0 },
    { 10.0, 0.1, 100.0, false, 20.0, -30.0 },
    { 10.0, 1.0, 1200.0, true, 20.0, -26.0 },
    { 10.0, 10.0, 100.0, false, 400.0, -36.0 },
    { 10.0, 30.0, 300.0, true, 20.0, -30.0 },
    { 4.0, 3.0, 1200.0, false, 20.0, -10.0 },
    { 10.0, 0.3, 600.0, false, 60.0, -44.0 },
} };

struct Case
{
    double rate;
    Setting setting;
};

inline std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (double rate : rates)
        for (const auto& s : settings)
            cases.push_back ({ rate, s });
    return cases;
}

inline std::string nameOf (const Case& k)
{
    const Setting& s = k.setting;
    return "ratio " + std::to_string ((int) s.ratio) + " attack " + std::to_string (s.attackMs) + " release "
           + std::to_string ((int) s.releaseMs) + (s.autoRelease ? " auto" : "") + " @" + std::to_string ((int) k.rate);
}

// Interleaved stereo output of one case, processed in calls of at most maxCall samples (the
// lengths cycle through 1..maxCall so the cuts fall everywhere).
inline std::vector<float> render (const Case& k, int maxCall)
{
    VintageVCA c;
    const Setting& s = k.setting;
    c.prepare (k.rate, 512);
    c.setInputGain (3.0);
    c.setThreshold (s.thresholdDb);
    c.setRatio (s.ratio);
    c.setAttack (s.attackMs);
    c.setRelease (s.releaseMs);
    c.setAutoRelease (s.autoRelease);
    c.setScHighPass (s.highPassHz);
    c.setMakeup (4.0);
    c.setMix (1.0);

    auto signal = burstSignal (length, k.rate, 11u, 0.04, 130.0, 1870.0);
    return processInCycledCalls (c, std::move (signal.left), std::move (signal.right), maxCall);
}
} // namespace vintageVcaRenders
