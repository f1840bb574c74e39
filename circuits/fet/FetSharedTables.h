#pragma once

// Measured tables shared by both FET models. Index = ratio set 0..5 (the button combinations
// 4+8, 8+12, 12+20, 4+8+12, 8+12+20 and all four); the continuous tables sit on the ratio grid.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

// Ratio values of the continuous grid the per-ratio tables are measured on.
inline constexpr std::array<double, 4> fetRatioGrid { 4.0, 8.0, 12.0, 20.0 };

// Ratio values written by the ratio block for each button combination.
inline constexpr std::array<double, 6> fetSetRatioValues { 22.0, 25.0, 28.0, 31.0, 34.0, 37.0 };

// Time of the combination-mode gain smoother per set, ms (0 = off).
inline constexpr std::array<double, 6> setFastTimeMs { 0.06, 0.0, 0.23, 0.08, 0.15, 0.2 };

// Detector release divisor per set; a continuous ratio uses fetContReleaseDivisor.
inline constexpr std::array<double, 6> setReleaseDivisor { 1.6, 1.9, 3.2, 2.8, 7.5, 12.0 };
inline constexpr double fetContReleaseDivisor = 1.0;

// Detector release floor per set, dB of reduction per second before scaling; continuous: 0.
inline constexpr std::array<double, 6> setReleaseFloor { 0.0, 26.0, 78.0, 30.0, 130.0, 250.0 };
inline constexpr double fetContReleaseFloor = 0.0;

// Weight of the gain cell's transient term on the ratio grid (continuous ratios).
inline constexpr std::array<double, 4> contCellWeight { 0.75, 1.43, 1.95, 2.93 };

// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape fetNeedleShape { 0.12, 12.458333333333336, 0.65, 0.02, 1.0 };
