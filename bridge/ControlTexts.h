#pragma once

// Display texts of parameter values as the controller shows them, per circuit where a circuit
// reads its controls in its own way (stepped ratios, "ALL", "Nuke", the KV-670 dial ...).
// Fixed decimals round half away from zero.

#include <juce_core/juce_core.h>

namespace brovane::texts
{
/** x with exactly `decimals` decimals, halves away from zero, never "-0". */
juce::String fixed (double x, int decimals);
/** x with at most six significant digits and no trailing zeros. */
juce::String general (double x);

juce::String dbText (double db);
juce::String timeText (double ms);
juce::String frequencyText (double hz);
juce::String ratioText (int circuit, double ratio);
juce::String thresholdText (int circuit, bool peakReduction, bool inputCaption, double db);
juce::String attackText (int circuit, double ms);
juce::String releaseText (int circuit, double ms);
} // namespace brovane::texts
