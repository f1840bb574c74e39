/*
 * Converts between fader travel and linear gain by way of decibels, with one straight segment per
 * branch, and formats send levels.
 */
#include "FaderLaw.h"

#include <cmath>

namespace brovane
{
float faderFractionToGain (float fraction) noexcept
{
    // Written as a negation so that NaN gives silence too.
    if (! (fraction > 0.0f))
        return 0.0f;

    const double f = fraction;
    double db;

    if (f >= 0.8)
        db = (f - 0.8) / 0.2 * 6.0;
    else if (f >= 0.5)
        db = (f - 0.5) / 0.3 * 12.0 - 12.0;
    else
        db = 2.0 * f * 48.0 - 60.0;

    // Fraction 0.65 is -6 dB, a gain of about 0.501.
    return (float) juce::jlimit (0.0, 2.0, std::pow (10.0, db / 20.0));
}

float gainToFaderFraction (float gain) noexcept
{
    if (! (gain > 0.0005f))
        return 0.0f;

    double db = 20.0 * std::log10 ((double) gain);

    if (db < -60.0)
        return 0.0f;

    // Keeps the fraction from passing 1: 0.8 + 6 / 6 x 0.2.
    db = juce::jmin (db, 6.0);

    if (db >= 0.0)
        return (float) (0.8 + db / 6.0 * 0.2);

    if (db >= -12.0)
        return (float) (0.5 + (db + 12.0) / 12.0 * 0.3);

    return (float) ((db + 60.0) / 48.0 * 0.5);
}

juce::String formatSendDb (double decibels)
{
    if (! (decibels > -59.5))
        return "-inf";

    return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 1) + " dB";
}
} // namespace brovane
