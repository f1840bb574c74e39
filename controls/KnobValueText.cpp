/*
 * Turns knob values into short texts and typed texts back into values. Both directions branch on
 * the unit suffix, compared exactly, with the leading space in " ms" and " Hz". The functions keep
 * no state and can be called in any order.
 */
#include "controls/KnobValueText.h"

#include <cmath>

namespace brovane
{
namespace
{
// Integer part, 0 for a value that has none (so a bad value cannot reach an integer cast).
long long integerPart (double v)
{
    // 9.0e18 lies just below the largest long long, about 9.22e18, so the cast stays in range.
    return std::isfinite (v) && std::abs (v) < 9.0e18 ? (long long) std::trunc (v) : 0;
}

long long nearest (double v)
{
    return std::isfinite (v) && std::abs (v) < 9.0e18 ? (long long) std::llround (v) : 0;
}
} // namespace

juce::String formatKnobValue (double v, const juce::String& suffix)
{
    if (suffix == ":1")
        return juce::String (v, 1) + ":1";
    if (suffix == "%")
        return juce::String (integerPart (v * 100.0)) + "%";
    if (suffix == " ms")
        return v >= 1000.0 ? juce::String (v / 1000.0, 1) + " s" : juce::String (integerPart (v)) + " ms";
    if (suffix == " Hz")
        return v >= 1000.0 ? juce::String (v / 1000.0, 1) + " kHz" : juce::String (integerPart (v)) + " Hz";
    if (suffix.isEmpty())
    {
        if (v < 0.005)
            return "Hard";
        if (v > 0.995)
            return "Soft";
        return juce::String (nearest (v * 100.0)) + "%";
    }
    return juce::String (v, 1) + suffix;
}

juce::String scaleNumeral (double v)
{
    // From 999.5 on, rounding would print 1000, so the k form starts there: 999.5 gives "1k", 1040
    // also "1k", 1500 "1.5k".
    if (std::abs (v) >= 999.5)
    {
        const auto x = v / 1000.0;
        const auto n = nearest (x);
        return (std::abs (x - (double) n) <= 0.05 ? juce::String (n) : juce::String (x, 1)) + "k";
    }
    // The nudge away from zero lets a value a hair under a half, such as 2.4999995, round to 3.
    return juce::String (nearest (v < 0.0 ? v - 1.0e-6 : v + 1.0e-6));
}

std::optional<double> parseTypedValue (const juce::String& typed, const juce::String& suffix, double rangeStart)
{
    const auto text = typed.trim().toLowerCase();
    if (text.isEmpty())
        return std::nullopt;
    if (text.contains ("inf") || text.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
        return rangeStart;

    const auto number = text.retainCharacters ("0123456789,-.").replaceCharacter (',', '.');
    if (number.isEmpty() || number == "-" || number == ".")
        return std::nullopt;

    auto v = number.getDoubleValue();
    // "ms" also ends in "s", so it is ruled out before seconds are scaled.
    if (suffix == " ms" && text.endsWith ("s") && ! text.endsWith ("ms"))
        v *= 1000.0;
    else if (suffix == " Hz" && text.contains ("k"))
        v *= 1000.0;
    else if (suffix == "%")
        v *= 0.01;

    if (! std::isfinite (v))
        return std::nullopt;
    return v;
}

bool isNumericLabel (const juce::String& label)
{
    return label.isNotEmpty() && label.containsOnly ("+-0123456789.k");
}
} // namespace brovane
