#pragma once

// The attack time's own value mapping: 0..200 ms with the position following (v / 200)^0.3,
// so the short times get most of the travel, and a grid of 1 us below 1 ms and 0.1 ms above.
// All arithmetic is in single precision with logf, expf and floorf, so positions and snapped
// values match the host's view bit for bit.

#include <juce_core/juce_core.h>

// Attack time in ms (range start s to end e) at normalised position p (0..1).
float attackValueFromPosition (float start, float end, float position);

// Normalised position (0..1) of an attack time in ms.
float attackPositionFromValue (float start, float end, float milliseconds);

// Attack time in ms snapped to its grid and limited to start..end.
float snapAttackValue (float start, float end, float milliseconds);

// The 0..200 ms range built from the three functions above, with the skew factor (0.3) that
// describes their mapping.
juce::NormalisableRange<float> makeAttackRange();
