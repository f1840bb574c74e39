/*
 * Pure functions that map threshold and ratio to the gain curve's coefficients, and attack and
 * release times to 0..1 knob positions.
 */
#include "TT1BCurves.h"

#include <algorithm>
#include <cmath>

TT1BCurve tt1bCurveFor (double thresholdDb, double ratio) noexcept
{
    const double r = std::clamp ((ratio - 1.5) / 8.5, 0.0, 1.0);
    // Zero at -20.81 dB and growing as the threshold falls, which widens the knee.
    const double z = -(thresholdDb + 20.81) / 11.109;
    TT1BCurve c;
    c.kneeWidth = std::max (1.0, 1.41006 * z + 23.41212);
    c.slope = 0.57593 + 0.38916 * r - 0.15568 * r * r + (0.03071 + 0.03755 * r) * z - 0.00763 * z * z;
    c.fittedThreshold = -21.21525 - 10.27736 * z;
    c.offset = 0.08966 + 0.95664 * r + 0.2047 * z;
    return c;
}

double tt1bAttackPosition (double attackMs) noexcept
{
    const double a = std::max (0.5, attackMs);
    // The branches meet near 0.5504 at 50 ms; up to 1.5 ms gives 0, from 200 ms gives 1.
    const double p = a <= 50.0 ? std::log (a / 1.5) / 6.37 : 0.5504 + 0.4496 * std::log (a / 50.0) / std::log (4.0);
    return std::clamp (p, 0.0, 1.0);
}

double tt1bReleasePosition (double releaseMs) noexcept
{
    const double b = std::max (50.0, releaseMs);
    // Both branches give about 0.6962 at 2000 ms; 5000 ms already reaches 1.
    const double p = b <= 2000.0 ? std::log (b / 50.0) / std::log (200.0) : 0.6962 + 0.3038 * std::log (b / 2000.0) / std::log (2.5);
    return std::clamp (p, 0.0, 1.0);
}
