/*
 * Turns the plate styles and the logo into generator list entries, each holding a painting
 * function instead of a finished image. plateFileName and the append loop both ask isJpegStyle, so
 * a plate's extension and its stored format agree. storedName supplies the plate names as C
 * strings.
 */
#include "PlateArt.h"

#include "LogoArtPainter.h"
#include "PlateArtPainter.h"

#include "skin/PlateBands.h"

namespace artgen
{
namespace
{
bool isJpegStyle (int style) noexcept
{
    return style == 3 || style == 4 || style == 8;
}

// The item table keeps plain C strings: one static name per style.
const char* storedName (int style)
{
    // Filled on the first call and kept until program exit, so the returned pointers outlive the
    // loop that stores them.
    static const juce::StringArray names = [] {
        juce::StringArray list;
        for (int s = 0; s < brovane::plates::plateStyleCount; ++s)
            list.add (plateFileName (s));
        return list;
    }();
    return names[style].toRawUTF8();
}
} // namespace

juce::String plateFileName (int style)
{
    return "plate_style" + juce::String (style) + (isJpegStyle (style) ? ".jpg" : ".png");
}

void appendPlateAndLogoArt (std::vector<ArtItem>& items)
{
    using brovane::plates::plateImageHeight;
    using brovane::plates::plateImageWidth;
    for (int style = 0; style < brovane::plates::plateStyleCount; ++style)
        items.push_back ({ "plates", storedName (style), plateImageWidth, plateImageHeight, false,
                           [style] { return paintPlate (style); },
                           isJpegStyle (style) ? ArtFormat::jpeg : ArtFormat::png });

    items.push_back ({ "logo", "kv5r_logo.png", logoPngWidth, logoPngHeight, true,
                       [] { return paintLogoPng (juce::File (KV5R_LOGO_SVG)); } });
}
} // namespace artgen
