#pragma once

// Measured timing data of the fitted-curve model, over the attack knob position pA and the
// release knob position pR (both 0..1).

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

namespace tt1btables
{
constexpr std::array<double, 10> attackGrid { 0.0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 };
// Attack base Ta, ms.
constexpr std::array<double, 10> attackBaseMs { 1.2, 1.2, 4.2, 7.2, 12.2, 27.2, 47.2, 66.2, 83.8, 93.2 };
// Attack exponent base c1.
constexpr std::array<double, 10> attackExponentBase { 0.0, 0.0, 0.51, 0.68, 0.86, 1.1157, 1.1063, 1.0959, 1.0844, 1.072 };
// Attack scale c2.
constexpr std::array<double, 10> attackScale { 0.3197, 0.5556, 0.6205, 0.5501, 0.5656, 0.5557, 0.6013, 0.6316, 0.7033, 0.7133 };

constexpr std::array<double, 11> releaseGrid { 0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 };
// Release base Tr, ms.
constexpr std::array<double, 11> releaseBaseMs { 11.2, 11.2, 22.3, 46.7, 88.8, 150.7, 231.3, 399.2, 882.8, 2851.3, 4915.8 };

constexpr std::array<double, 8> releaseLawGrid { 0.0, 0.15, 0.3, 0.5, 0.7, 0.8, 0.9, 1.0 };
// Rate base R7, dB per second.
constexpr std::array<double, 8> rateBase { 5285.0, 1936.6, 208.8, 40.31, 15.07, 8.1, 2.48, 1.7 };
// Growth base R30, per second.
constexpr std::array<double, 8> growthBase { 36.0, 0.14, 7.435, 6.45, 2.22, 0.45, 0.09, 0.02 };
// Rate exponent E8.
constexpr std::array<double, 8> rateExponent { 3.1, 3.1, 2.37, 2.16, 1.89, 1.47, 1.05, 1.05 };
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.125, 11.96, 0.8, 0.045, 1.0 };
} // namespace tt1btables
