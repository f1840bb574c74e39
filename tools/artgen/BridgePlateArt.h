#pragma once

// The generator's "bridgeplates" set: the controller's faceplate pictures of the styles whose
// editor plates are PNG (0, 1, 2, 5 and 6), drawn by the same plate painter and stored as JPEG.

#include "ArtRegistry.h"

namespace artgen
{
void appendBridgePlateArt (std::vector<ArtItem>& items);
} // namespace artgen
