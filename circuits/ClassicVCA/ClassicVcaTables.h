#pragma once

// Measured figures of the KV-160: the ratio-knob law and the detector's emphasis bands.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

namespace classicvca
{
// Ratio knob law: positions on the warped knob axis p (0..1) and the effective ratio there.
constexpr std::array<double, 8> ratioBreakpoints { 0.0, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95, 1.0 };
constexpr std::array<double, 8> ratioValues { 1.0, 2.09, 3.05, 4.24, 5.96, 9.5, 42.4, 120.0 };

// Exponent that warps the knob travel onto the breakpoint axis.
constexpr double ratioKnobWarp = 0.28;

// Detector emphasis: corner frequencies (Hz) of the five shelving stages and their gains (dB).
constexpr std::array<double, 5> emphasisBandsHz { 45.0, 210.0, 1000.0, 4700.0, 12500.0 };
constexpr double emphasisStageDb = 6.85;
constexpr double emphasisLastStageExtraDb = 1.8;
constexpr double emphasisOutputDb = -13.25;
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.06, 24.91666666666667, 0.65, 0.02, 2.0 };
} // namespace classicvca
