#include "AttackRange.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float attackCurve = 0.3f;
}

float attackValueFromPosition (float start, float end, float position)
{
    auto d = position < 0.0f ? 0.0f : std::min (1.0f, position);
    if (d > 0.0f)
        d = std::exp (std::log (d) / attackCurve);
    return start + (end - start) * d;
}

float attackPositionFromValue (float start, float end, float milliseconds)
{
    auto x = (milliseconds - start) / (end - start);
    if (x < 0.0f)
        return 0.0f;
    x = std::min (1.0f, x);
    if (x > 0.0f)
        x = std::exp (std::log (x) * attackCurve);
    return x;
}

float snapAttackValue (float start, float end, float milliseconds)
{
    const auto snapped = milliseconds >= 1.0f
                             ? std::floor ((milliseconds - start) / 0.1f + 0.5f) * 0.1f + start
                             : std::floor (milliseconds * 1000.0f + 0.5f) / 1000.0f;
    if (start >= snapped || start >= end)
        return start;
    return std::min (end, snapped);
}

juce::NormalisableRange<float> makeAttackRange()
{
    juce::NormalisableRange<float> range { 0.0f, 200.0f, attackValueFromPosition, attackPositionFromValue, snapAttackValue };
    // The functions map as a skew of the attack curve would; the range says so, for those who
    // read its numbers (the controller's catalog, a slider's skew factor). Its interval stays
    // 0: the grid (1 us below 1 ms, 0.1 ms above) is not one step.
    range.skew = attackCurve;
    return range;
}
