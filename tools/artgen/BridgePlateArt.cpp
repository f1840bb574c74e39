/*
 * Queues five JPEG plates whose closures call paintPlate with a style number when they are run.
 */
#include "BridgePlateArt.h"

#include "PlateArtPainter.h"

#include "skin/PlateBands.h"

namespace artgen
{
void appendBridgePlateArt (std::vector<ArtItem>& items)
{
    using brovane::plates::plateImageHeight;
    using brovane::plates::plateImageWidth;
    static const char* const names[] = { "bridge_plate_style0.jpg", "bridge_plate_style1.jpg", "bridge_plate_style2.jpg",
                                         "bridge_plate_style5.jpg", "bridge_plate_style6.jpg" };
    // Runs parallel to names, so both need the same order: index 3 pairs the style5 file with
    // style 5.
    static const int styles[] = { 0, 1, 2, 5, 6 };
    for (int i = 0; i < 5; ++i)
        items.push_back ({ "bridgeplates", names[i], plateImageWidth, plateImageHeight, false,
                           [style = styles[i]] { return paintPlate (style); },
                           ArtFormat::jpeg });
}
} // namespace artgen
