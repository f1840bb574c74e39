#pragma once

// Measured data of the stepped-ratio model: the eight ratio steps with their detector
// character, the attack and release tables and the gain curve of every step.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

namespace kvel8tables
{
constexpr int stepCount = 8;
constexpr int curvePointCount = 24;
constexpr double curveFirstInputDb = -39.66; // curve input of the first point, dB
constexpr double curveLastInputDb = 6.34;    // curve input of the last point, dB
constexpr double curveStepDb = 2.0;

struct StepRow
{
    double ratio;
    bool longAttackTable; // the long attack table applies
    double dipSlope;      // dB of reduction taken back per dB above the dip start (0: none)
    double dipStartDb;    // curve input where the dip starts
    double punchBaseDb;
    double peakWeight;   // weight of the fast-peak term (0: none)
    double holdFraction; // share of the reduction held (0: none)
};

constexpr std::array<StepRow, stepCount> steps { {
    { 1.0, false, 0.0, 0.0, 0.0, 0.0, 0.0 },
    { 2.0, false, 0.056, -13.6, 3.4, 0.0, 0.0 },
    { 3.0, false, 0.0, 0.0, 4.0, 0.0, 0.0 },
    { 4.0, false, 0.0, 0.0, 5.0, 0.0, 0.0 },
    { 6.0, false, 0.073, -9.6, 1.5, 0.0, 0.0 },
    { 10.0, false, 0.0, 0.0, 0.0, 0.0, 0.5 },
    { 20.0, true, 0.08, -7.6, 0.0, 0.25, 0.0 },
    { 50.0, true, 0.07, -10.6, 0.0, 0.25, 0.45 },
} };

// Attack tables in ms over five points of the knob's travel.
constexpr std::array<double, 5> shortAttackMs { 0.03, 2.5, 4.0, 6.5, 28.0 };
constexpr std::array<double, 5> longAttackMs { 0.03, 2.5, 6.5, 13.0, 28.0 };
// Release table in ms.
constexpr std::array<double, 5> releaseMs { 40.0, 130.0, 380.0, 650.0, 850.0 };

using CurveRow = std::array<double, curvePointCount>;

// Reduction in dB (before the factor 1.075) at curve inputs -39.66, -37.66 ... 6.34 dB.
constexpr std::array<CurveRow, stepCount> curves { {
    // ratio 1
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    // ratio 2
    { 0.015, 0.019, 0.022, 0.025, 0.028, 0.033, 0.04, 0.052, 0.072, 0.108, 0.18, 0.324,
      0.602, 1.083, 1.828, 2.84, 4.02, 5.278, 6.61, 8.02, 9.498, 11.03, 12.56, 14.133 },
    // ratio 3
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003, 0.003, 0.005, 0.01, 0.028,
      0.115, 0.437, 1.163, 2.283, 3.658, 5.096, 6.599, 8.164, 9.774, 11.421, 13.061, 14.73 },
    // ratio 4
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003, 0.005, 0.025,
      0.19, 0.813, 1.934, 3.367, 4.88, 6.452, 8.073, 9.732, 11.422, 13.114, 14.832, 16.567 },
    // ratio 6
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003,
      0.004, 0.119, 1.008, 2.475, 4.136, 5.829, 7.556, 9.319, 11.103, 12.881, 14.679, 16.49 },
    // ratio 10
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003,
      0.213, 1.656, 3.455, 5.291, 7.147, 9.023, 10.91, 12.795, 14.69, 16.59, 18.489, 20.373 },
    // ratio 20
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003,
      0.003, 0.004, 0.005, 0.622, 2.466, 4.39, 6.316, 8.257, 10.211, 12.15, 14.087, 16.03 },
    // ratio 50 ("Nuke")
    { 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.002, 0.003,
      0.003, 0.315, 2.161, 4.104, 6.05, 8.005, 9.967, 11.927, 13.885, 15.846, 17.813, 19.776 },
} };
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.065, 23.0, 0.65, 0.02, 1.0 };
} // namespace kvel8tables
