/*
 * Turns the ratio, attack and release control values into what the detector works with: a ratio
 * step index and two times in ms. Both times come from one interpolation law over five-point
 * tables, and the attack also needs the step, which picks its table.
 */
#include "KVEL8Curve.h"

#include "KVEL8Tables.h"

#include <algorithm>
#include <cmath>

namespace
{
// Log-scale interpolation over five table points, at a knob share mapped by ^0.3.
double fivePointLaw (const std::array<double, 5>& table, double share) noexcept
{
    const double y = 4.0 * std::clamp (std::pow (share, 0.3), 0.0, 1.0);
    // The cap at 3 keeps table[i + 1] in range: share 1 gives y = 4, so i = 3 and f = 1, the last
    // entry.
    const int i = std::min (3, (int) y);
    const double f = y - (double) i;
    return std::exp ((1.0 - f) * std::log (table[(size_t) i]) + f * std::log (table[(size_t) i + 1]));
}
} // namespace

int kvel8RatioStep (double ratio) noexcept
{
    if (std::isinf (ratio) && ratio > 0.0)
        return kvel8tables::stepCount - 1;
    // NaN and ratios below 1 count as 1. A ratio of 2.5 goes to step 2 (ratio 3), as ln 3 is
    // nearer than ln 2.
    const double v = std::isfinite (ratio) ? std::max (1.0, ratio) : 1.0;
    const double lv = std::log (v);
    int best = 0;
    double bestDistance = std::abs (lv - std::log (kvel8tables::steps[0].ratio));
    for (int s = 1; s < kvel8tables::stepCount; ++s)
    {
        const double d = std::abs (lv - std::log (kvel8tables::steps[(size_t) s].ratio));
        if (d < bestDistance)
        {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

double kvel8AttackMs (double attackSettingMs, int ratioStep) noexcept
{
    const double a = std::clamp (attackSettingMs, 0.0, 200.0);
    const auto& table = kvel8tables::steps[(size_t) std::clamp (ratioStep, 0, 7)].longAttackTable
                            ? kvel8tables::longAttackMs
                            : kvel8tables::shortAttackMs;
    return std::clamp (fivePointLaw (table, a / 200.0), 0.03, 28.0);
}

double kvel8ReleaseMs (double releaseSettingMs) noexcept
{
    const double b = std::clamp (releaseSettingMs - 5.0, 0.0, 4995.0);
    return std::clamp (fivePointLaw (kvel8tables::releaseMs, b / 4995.0), 40.0, 1200.0);
}
