#pragma once

// Renders of both FET models straight through the circuit, over the modes the processor-level
// references do not reach: continuous ratios across the curve grid, every ratio set (the
// combination stages with their smoothers and leads) and all buttons in, each with its own
// attack, release, drive and side-chain settings. The signal steps between a loud and a quiet
// level so every detector attacks and releases. Shared by the test and the writer of its
// stored samples, so both render the same way.

#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"
#include "support/StoredRenders.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fetModeRenders
{
constexpr int length = 2000;
constexpr std::array<double, 2> rates { 44100.0, 96000.0 };

struct Setting
{
    double ratio;
    bool allButtons;
    double attackMs, releaseMs, drive, highPassHz, lowPassHz;
};

// Continuous ratios on and between the grid points, the six sets, all buttons in.
inline const std::array<Setting, 10> settings { {
    { 4.0, false, 0.02, 60.0, 1.0, 20.0, 20000.0 },
    { 10.0, false, 0.3, 400.0, 2.0, 300.0, 20000.0 },
    { 20.0, false, 0.8, 1100.0, 3.0, 20.0, 6000.0 },
    { 22.0, false, 0.05, 90.0, 1.0, 20.0, 20000.0 },
    { 25.0, false, 0.2, 200.0, 2.5, 150.0, 20000.0 },
    { 28.0, false, 0.4, 500.0, 1.5, 20.0, 8000.0 },
    { 31.0, false, 0.8, 50.0, 3.0, 600.0, 20000.0 },
    { 34.0, false, 0.02, 800.0, 0.5, 20.0, 20000.0 },
    { 37.0, false, 0.1, 300.0, 2.0, 20.0, 12000.0 },
    { 4.0, true, 0.3, 120.0, 2.0, 200.0, 20000.0 },
} };

struct Case
{
    bool vintage;
    double rate;
    Setting setting;
};

inline std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (bool vintage : { false, true })
        for (double rate : rates)
            for (const auto& s : settings)
                cases.push_back ({ vintage, rate, s });
    return cases;
}

inline std::string nameOf (const Case& k)
{
    return std::string (k.vintage ? "vintage" : "studio") + " ratio " + std::to_string (k.setting.ratio)
           + (k.setting.allButtons ? " all buttons" : "") + " @" + std::to_string ((int) k.rate);
}

// Interleaved stereo output of one case, processed in calls of at most maxCall samples
// (the lengths cycle through 1..maxCall so the cuts fall everywhere).
inline std::vector<float> render (const Case& k, int maxCall)
{
    std::unique_ptr<FetCircuit> c;
    if (k.vintage)
        c = std::make_unique<VintageFET>();
    else
        c = std::make_unique<StudioFET>();
    const Setting& s = k.setting;
    c->prepare (k.rate, 512);
    c->setInputGain (6.0);
    c->setThreshold (-34.0);
    c->setRatio (s.ratio);
    c->setAllButtonsIn (s.allButtons);
    c->setAttack (s.attackMs);
    c->setRelease (s.releaseMs);
    c->setModeValue (s.drive);
    c->setScHighPass (s.highPassHz);
    c->setScLowPass (s.lowPassHz);
    c->setMix (1.0);

    auto signal = burstSignal (length, k.rate, 7u, 0.05, 110.0, 2330.0);
    return processInCycledCalls (*c, std::move (signal.left), std::move (signal.right), maxCall);
}
} // namespace fetModeRenders
