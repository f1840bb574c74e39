/*
    The mixer panel's plate: the embedded background photograph, evened out row by row so
    that uneven light across the shot does not show as bands, and the faint streak texture
    laid over it.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
// The background decoded and evened out once per process; invalid when it does not decode.
const juce::Image& loadMixerBackground();

// Evens out the brightness of the rows in place: each row's red, green and blue are scaled
// toward the mean of the upper rows (by 0.85..1.9, then 1.1), judged over 25 rows around it.
void evenOutRows (juce::Image& image);

// The streak texture of a content box of width x height (each at least 1), seeded the same
// way every time.
juce::Image makeMixerTexture (int width, int height);
} // namespace brovane
