#pragma once

// Constants of the KV-2A model.

#include "processor/dsp/GrMeterBallistics.h"

namespace tt2atables
{
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.0896, 16.685267857142858, 1.664, 0.02, 1.0 };
} // namespace tt2atables
