#pragma once

// Measured figures of the KV-4K: the stepped attack and release positions with the times the
// circuit really shows at each, and the static reduction curve of each ratio.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

namespace vintagevca
{
// Attack positions: nominal panel times (ms) and the measured effective times (ms).
constexpr std::array<double, 6> attackNominalMs { 0.1, 0.3, 1.0, 3.0, 10.0, 30.0 };
constexpr std::array<double, 6> attackEffectiveMs { 0.12, 0.45, 0.85, 3.2, 14.0, 52.0 };

// Release positions: nominal panel times (ms) and the measured effective times (ms).
constexpr std::array<double, 4> releaseNominalMs { 100.0, 300.0, 600.0, 1200.0 };
constexpr std::array<double, 4> releaseEffectiveMs { 50.0, 116.0, 220.0, 400.0 };

// The three ratio steps, one curve row each.
constexpr std::array<double, 3> ratioSteps { 2.0, 4.0, 10.0 };

// Gain reduction (dB) at curve inputs -46, -44, ... +20 dB, one row per ratio step.
constexpr int curvePoints = 34;
constexpr double curveFirstInputDb = -46.0;
constexpr double curveStepDb = 2.0;

constexpr std::array<std::array<double, curvePoints>, 3> gainCurves { {
    // ratio 2
    { 0.0, 0.0, 0.0, 0.01, 0.11, 0.4, 0.89, 1.51, 2.23, 3.04, 3.93, 4.9, 5.93, 7.01, 8.12, 9.32, 10.55,
      11.72, 12.75, 13.63, 14.49, 15.38, 16.32, 17.29, 18.3, 19.37, 20.49, 21.65, 22.86, 24.09, 25.37,
      26.69, 28.04, 29.42 },
    // ratio 4
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.4, 1.51, 2.78, 4.12, 5.49, 6.88, 8.31, 9.78, 11.26,
      12.76, 14.26, 15.8, 17.36, 18.93, 20.51, 22.08, 23.69, 25.32, 26.95, 28.59, 30.22, 31.88, 33.55,
      35.23, 36.91 },
    // ratio 10
    { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.48, 2.2, 3.94, 5.68, 7.44, 9.21, 10.98,
      12.76, 14.51, 16.3, 18.09, 19.88, 21.67, 23.44, 25.24, 27.05, 28.85, 30.66, 32.44, 34.26, 36.07,
      37.89, 39.71 },
} };

// Every row is filled to its last point (a short row would silently end in zeros).
static_assert (gainCurves[0][curvePoints - 1] == 29.42 && gainCurves[1][curvePoints - 1] == 36.91
               && gainCurves[2][curvePoints - 1] == 39.71);
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.065, 23.0, 0.65, 0.02, 1.0 };
} // namespace vintagevca
