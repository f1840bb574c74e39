#pragma once

// The generator's "plates" and "logo" sets.

#include "ArtRegistry.h"

namespace artgen
{
// File name of the plate of a style: PNG for most styles, JPEG for 3, 4 and 8.
juce::String plateFileName (int style);

// Appends the nine plates (set "plates") and the logo bitmap (set "logo").
void appendPlateAndLogoArt (std::vector<ArtItem>& items);
} // namespace artgen
