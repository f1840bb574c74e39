#pragma once

// The parallel mixer's two images: the panel background (a dark brushed-metal plate under
// uneven light, stored as JPEG) and the fader cap seen from above (stored as raw RGBA with
// transparent corners). The panel evens out the light and flattens the cap when it loads them.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artgen
{
struct ArtItem;

constexpr int mixerBackgroundWidth = 2240, mixerBackgroundHeight = 1504;
constexpr int faderCapWidth = 123, faderCapHeight = 196;

juce::Image paintMixerBackground();
juce::Image paintFaderCap();

// Adds the set "mixer" to the generator's list.
void appendMixerArt (std::vector<ArtItem>& list);
} // namespace artgen
