// Value texts of the float host parameters.
//
// Values reach these functions after the framework has snapped them to their grid in single
// precision, so a knee of 0.3 arrives as 0.29999998: percentages are therefore rounded to the
// nearest whole number rather than truncated, or they would read one low.
#include "ParameterTexts.h"

#include <cmath>

namespace
{
juce::String withDecimals (double value, int decimals)
{
    // A negative zero would otherwise read "-0.0".
    return juce::String (value == 0.0 ? 0.0 : value, decimals);
}

// Nearest whole number of v * 100, product formed in single precision (ties to even).
int wholePercent (float fraction)
{
    return juce::roundToInt (fraction * 100.0f);
}

// Truncation toward zero, as the whole-unit texts of time and frequency want.
// Out-of-range input is limited first so the conversion stays defined.
juce::String truncatedInteger (float value)
{
    if (std::isnan (value))
        return "0";
    return juce::String (static_cast<int> (juce::jlimit (-1.0e9f, 1.0e9f, value)));
}
} // namespace

juce::String decibelValueText (float decibels, int)
{
    return withDecimals (decibels, 1) + " dB";
}

juce::String ratioValueText (float ratio, int)
{
    return withDecimals (ratio, 1) + ":1";
}

juce::String percentValueText (float fraction, int)
{
    return juce::String (wholePercent (fraction)) + "%";
}

juce::String characterValueText (float fraction, int)
{
    return juce::String (wholePercent (fraction)) + " %";
}

juce::String dcThresholdValueText (float fraction, int)
{
    return withDecimals (fraction * 10.0f, 1);
}

juce::String attackValueText (float milliseconds, int)
{
    return withDecimals (milliseconds, 1) + " ms";
}

juce::String releaseValueText (float milliseconds, int)
{
    if (milliseconds < 1000.0f)
        return truncatedInteger (milliseconds) + " ms";
    return withDecimals (milliseconds / 1000.0f, 2) + " s";
}

juce::String highPassValueText (float hertz, int)
{
    return truncatedInteger (hertz) + " Hz";
}

juce::String lowPassValueText (float hertz, int)
{
    if (hertz >= 1000.0f)
        return withDecimals (hertz / 1000.0f, 1) + " kHz";
    return truncatedInteger (hertz) + " Hz";
}

juce::String blendValueText (float fraction, int)
{
    // Both sides come from the same whole percent, so they always add up to 100.
    const auto b = wholePercent (fraction);
    return "A " + juce::String (100 - b) + " / B " + juce::String (b);
}

juce::String signedDecibelValueText (float decibels, int)
{
    return (decibels >= 0.0f ? "+" : "") + withDecimals (decibels, 1) + " dB";
}

juce::String linearGainValueText (float gain, int)
{
    if (gain <= 0.0005f)
        return "-inf";
    return withDecimals (20.0 * std::log10 (static_cast<double> (gain)), 1) + " dB";
}

juce::String sendValueText (float decibels, int maximumLength)
{
    if (decibels <= -59.5f)
        return "-inf";
    return signedDecibelValueText (decibels, maximumLength);
}
