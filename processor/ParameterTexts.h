#pragma once

// Value texts of the float host parameters. Units live only here (every unit label is empty).
// Each function takes the parameter's value in natural units, already snapped to the
// parameter's grid, and a maximum length that it ignores: the whole text is always returned.

#include <juce_core/juce_core.h>

// Decibels with one decimal: "-30.0 dB".
juce::String decibelValueText (float decibels, int maximumLength);

// Compression ratio with one decimal: "4.0:1".
juce::String ratioValueText (float ratio, int maximumLength);

// Fraction 0..1 as a whole percent without a blank: "30%".
juce::String percentValueText (float fraction, int maximumLength);

// Character amount 0..1 as a whole percent with a blank: "25 %".
juce::String characterValueText (float fraction, int maximumLength);

// DC threshold 0..1 shown on its 0..10 dial scale with one decimal: "8.6".
juce::String dcThresholdValueText (float fraction, int maximumLength);

// Attack time in milliseconds with one decimal: "10.0 ms".
juce::String attackValueText (float milliseconds, int maximumLength);

// Release time: whole milliseconds below 1 s ("100 ms"), seconds with two decimals from 1 s ("1.23 s").
juce::String releaseValueText (float milliseconds, int maximumLength);

// Side-chain high-pass frequency in whole hertz: "20 Hz".
juce::String highPassValueText (float hertz, int maximumLength);

// Side-chain low-pass frequency: whole hertz below 1 kHz ("999 Hz"), kilohertz with one decimal from 1 kHz ("2.4 kHz").
juce::String lowPassValueText (float hertz, int maximumLength);

// Legacy rail blend 0..1 as two percentages that add up to 100: "A 50 / B 50".
juce::String blendValueText (float fraction, int maximumLength);

// Decibels with an explicit "+" at and above zero: "+0.0 dB", "-3.5 dB".
juce::String signedDecibelValueText (float decibels, int maximumLength);

// Linear gain 0..2 shown in decibels; 0.0005 and below read "-inf".
juce::String linearGainValueText (float gain, int maximumLength);

// Send level in decibels; -59.5 dB and below read "-inf" (the send is silent there).
juce::String sendValueText (float decibels, int maximumLength);
