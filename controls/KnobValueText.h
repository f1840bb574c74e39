/*
    The knob's built-in value texts, chosen by its unit suffix, the numerals of its scales, and
    the reading of a typed value.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brovane
{
// Value text by suffix: ":1" ratio, "%" (v x 100, truncated), " ms" and " Hz" (switching to
// " s" and " kHz" from 1000), empty (Hard / percent / Soft), any other with one decimal.
juce::String formatKnobValue (double v, const juce::String& suffix);

// Scale numeral: thousands as "2k" or "1.5k", else the nearest integer.
juce::String scaleNumeral (double v);

// A typed text read as a value of a knob with this suffix, or nothing when it holds no
// number. Text containing "inf" or the infinity sign gives rangeStart. " ms" reads "1.5s" as
// 1500, " Hz" reads "2k" as 2000, "%" reads "50" as 0.5. Not limited to the range.
std::optional<double> parseTypedValue (const juce::String& text, const juce::String& suffix, double rangeStart);

// True for a non-empty label made only of "+-0123456789.k".
bool isNumericLabel (const juce::String& label);
} // namespace brovane
