#pragma once

// The KV-160 ratio knob: the panel runs from 1 to 40, the circuit compresses at effective
// ratios from 1 to 120. Shared by the circuit, the editor and the control catalog, so it is
// header-only and needs nothing but the standard library.

#include "ClassicVcaTables.h"

#include <algorithm>
#include <cmath>

// Effective ratio (1..120) for a ratio knob value (1..40; values outside count as the ends,
// a non-finite value as 1). Interpolates log(ratio - 1) linearly between measured breakpoints.
inline double ratioFromKnob (double knobValue) noexcept
{
    using namespace classicvca;

    if (! std::isfinite (knobValue))
        return 1.0;

    const double a = std::clamp (knobValue - 1.0, 0.0, 39.0) / 39.0;
    const double p = std::pow (a, ratioKnobWarp);

    if (p <= 0.0)
        return 1.0;
    if (p >= 1.0)
        return 120.0;

    size_t i = 0;
    while (i + 2 < ratioBreakpoints.size() && p > ratioBreakpoints[i + 1])
        ++i;

    // The small offset keeps the logarithm finite at a ratio of 1.
    const double lo = std::log (ratioValues[i] - 1.0 + 0.001);
    const double hi = std::log (ratioValues[i + 1] - 1.0 + 0.001);
    const double t = (p - ratioBreakpoints[i]) / (ratioBreakpoints[i + 1] - ratioBreakpoints[i]);
    return std::exp (lo + (hi - lo) * t) + 1.0;
}
