/*
 * Supplies the embedded faceplates and logo and paints the plate view from them. Each plate is
 * decoded on demand into a process-wide table, then resampled through its style's bands into the
 * caller's PlateCache, and paints draw from that cache. drawPlate does the work in a fixed order:
 * plate, top bar, logo, then the normal layout's lines, each over the last. The logo is loaded on
 * the first paint into the caller's LogoArt. Coordinates are grid units throughout, so the
 * caller's transform sets the size on screen.
 */
#include "skin/PlatePainting.h"

#include "skin/LogoSvg.h"
#include "skin/PlateBands.h"
#include "skin/ImageResampling.h"
#include "skin/KeptUntilShutdown.h"
#include "skin/KnobArt.h"

#include <PlateArtData.h>

#include <array>

namespace brovane::plates
{
namespace
{
// Gives functions that return a reference something lasting to refer to when there is no plate for
// the style.
const juce::Image& invalidImage()
{
    static const juce::Image none;
    return none;
}

// Top bar colours.
constexpr juce::uint32 barTop = 0xff2b2b30, barBottom = 0xff17171a;
constexpr juce::uint32 barTopLine = 0xff3a3a40, barBottomLine = 0xff060607;
constexpr juce::uint32 noPlateFill = 0xff1a1a1a;
constexpr juce::uint32 linkGrey = 0xff6c6c71;

// Fills rows 0 to 41 with opaque colours, hiding the plate there, and adds a faint light line at
// row 42, just below the bar.
void drawTopBar (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (barTop), 0.0f, 0.0f, juce::Colour (barBottom), 0.0f, 42.0f, false));
    g.fillRect (0.0f, 0.0f, (float) gridWidth, 42.0f);
    g.setColour (juce::Colour (barTopLine));
    g.fillRect (0.0f, 0.0f, (float) gridWidth, 1.0f);
    g.setColour (juce::Colour (barBottomLine));
    g.fillRect (0.0f, 41.0f, (float) gridWidth, 1.0f);
    // The cast selects the overload that takes alpha as 0 to 255; 14 is about 5 % opacity. The
    // float overload used elsewhere expects 0 to 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 14));
    g.fillRect (0.0f, 42.0f, (float) gridWidth, 1.0f);
}

void drawLogo (juce::Graphics& g, LogoArt& logo)
{
    // The flag records the attempt, not its success, so artwork that fails to load is not parsed
    // again at every paint.
    if (! logo.loaded)
    {
        const auto svg = embeddedLogoSvg(), png = embeddedLogoPng();
        loadLogo (logo, juce::String::fromUTF8 (static_cast<const char*> (svg.data), (int) svg.size), png.data, png.size);
    }

    if (logo.drawable != nullptr)
    {
        const auto b = logo.drawable->getDrawableBounds();
        // Guards the division below. The logo is always 24 units high, with its width following
        // the drawable's proportions.
        if (b.getHeight() > 0.0f)
            logo.drawable->drawWithin (g, { 16.0f, 9.0f, 24.0f * b.getWidth() / b.getHeight(), 24.0f },
                                       juce::RectanglePlacement::centred, 1.0f);
    }
    else if (logo.image.isValid())
    {
        g.setOpacity (1.0f);
        // Same height and corner as the drawable: a 371 x 334 bitmap gets a width of 24 * 371 /
        // 334 = 26.7 units.
        g.drawImage (logo.image, { 16.0f, 9.0f, 24.0f * (float) logo.image.getWidth() / (float) logo.image.getHeight(), 24.0f },
                     juce::RectanglePlacement::centred);
    }
}

void drawNormalLayoutLines (juce::Graphics& g, bool makeupLinkVisible)
{
    if (makeupLinkVisible)
    {
        // The gradient spans 537 to 702 but the line only 614 to 708, so the line begins part-way
        // through the fade, at an alpha of about 116 instead of 140, and holds 89 for its last 6
        // units.
        g.setGradientFill (juce::ColourGradient (juce::Colour (linkGrey).withAlpha ((juce::uint8) 140), 0.0f, 537.0f,
                                                 juce::Colour (linkGrey).withAlpha ((juce::uint8) 89), 0.0f, 702.0f, false));
        g.fillRect (1018.5f, 614.0f, 2.0f, 94.0f); // down to the -MAKEUP key at y 708
    }
    // Each separator is a dark column with a faint light one directly to its right, which reads as
    // a groove.
    for (const float x : { 208.0f, 910.0f })
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        g.fillRect (x, 151.0f, 1.0f, 555.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
        g.fillRect (x + 1.0f, 151.0f, 1.0f, 555.0f);
    }
}
} // namespace

// The result points into the embedded data and owns nothing. The styles mix PNG and JPEG, so a
// replaced plate of another format needs its symbol name changed here too.
PlateBytes embeddedPlateBytes (int style) noexcept
{
    using namespace PlateArtData;
    switch (style)
    {
        case 0: return { plate_style0_png, (size_t) plate_style0_pngSize };
        case 1: return { plate_style1_png, (size_t) plate_style1_pngSize };
        case 2: return { plate_style2_png, (size_t) plate_style2_pngSize };
        case 3: return { plate_style3_jpg, (size_t) plate_style3_jpgSize };
        case 4: return { plate_style4_jpg, (size_t) plate_style4_jpgSize };
        case 5: return { plate_style5_png, (size_t) plate_style5_pngSize };
        case 6: return { plate_style6_png, (size_t) plate_style6_pngSize };
        case 7: return { plate_style7_png, (size_t) plate_style7_pngSize };
        case 8: return { plate_style8_jpg, (size_t) plate_style8_jpgSize };
        default: return {};
    }
}

PlateBytes embeddedLogoSvg() noexcept
{
    return { PlateArtData::kv5r_logo_svg, (size_t) PlateArtData::kv5r_logo_svgSize };
}

PlateBytes embeddedLogoPng() noexcept
{
    return { PlateArtData::kv5r_logo_png, (size_t) PlateArtData::kv5r_logo_pngSize };
}

juce::Image decodePlateImage (const void* data, size_t numBytes)
{
    // The knob art's decoder already refuses damaged PNG streams before the framework sees them.
    return brovane::decodeKnobArt (data, numBytes);
}

const juce::Image& plateImageForStyle (int style)
{
    // The table starts with invalid images, and an invalid slot means "not decoded yet". Slots are
    // filled without a lock, so calls must not overlap on several threads.
    auto& table = keptUntilShutdown ([] { return std::array<juce::Image, plateStyleCount> {}; });
    if (style < 0 || style >= plateStyleCount)
        return invalidImage();

    auto& slot = table[(size_t) style];
    if (! slot.isValid())
    {
        const auto bytes = embeddedPlateBytes (style);
        // A failed decode leaves the slot invalid, so the next request tries again. Once valid,
        // the slot is not written again, and the returned reference keeps showing the same plate.
        slot = decodePlateImage (bytes.data, bytes.size);
    }
    return slot;
}

const juce::Image& circuitPlateImage (const CircuitSkin* currentSkin)
{
    return plateImageForStyle ((currentSkin != nullptr ? currentSkin : circuitSkin (0))->style);
}

// The tolerance absorbs rounding noise in the scale, which would otherwise force a costly resample
// at each paint: 1.5 against 1.5004 still matches, 1.5 against 1.502 does not.
bool plateCacheIsStale (const PlateCache& cache, int style, float pixelScale) noexcept
{
    return ! cache.image.isValid() || cache.style != style || cache.width != gridWidth || cache.height != gridHeight
           || std::abs (cache.scale - pixelScale) > 0.001f;
}

void rebuildPlateCache (PlateCache& cache, const juce::Image& plate, int style, float pixelScale)
{
    // The bands are built from the plate's real size because some end at its edge. For style 0 and
    // a height of 1504, grid rows 0 to 400 take 800 pixels, the next 282 take 504 and the last 100
    // take 200, so one uniform scale would misplace the rows.
    cache.image = resampleImageArea (plate, gridHeight, pixelScale,
                                     horizontalBands (style, plate.getWidth()),
                                     verticalBands (style, plate.getHeight()),
                                     plateDitherSeed (style));
    // These fields are the key that plateCacheIsStale compares. They must hold exactly the values
    // the image was made with, or the cache would be rebuilt at each paint or kept when outdated.
    cache.style = style;
    cache.width = gridWidth;
    cache.height = gridHeight;
    cache.scale = pixelScale;
    ++cache.rebuilds;
}

void loadLogo (LogoArt& logo, const juce::String& svgText, const void* pngData, size_t pngSize)
{
    logo.loaded = true;
    logo.drawable = parseLogoSvg (svgText);
    // The bitmap is decoded only when the SVG gives no drawable, so normally just one of the two
    // is held.
    if (logo.drawable == nullptr && pngData != nullptr && pngSize > 0)
        logo.image = decodePlateImage (pngData, pngSize);
}

void drawPlate (juce::Graphics& g, const PlateFrame& frame, PlateCache& cache, LogoArt& logo)
{
    drawPlate (g, frame, circuitPlateImage (frame.skin), cache, logo);
}

// The cache is keyed by style, size and scale, not by the plate passed in. A caller that supplies
// a different plate for the same style needs a fresh cache, or the earlier pixels are drawn again.
void drawPlate (juce::Graphics& g, const PlateFrame& frame, const juce::Image& plate, PlateCache& cache, LogoArt& logo)
{
    // A null skin is resolved as in circuitPlateImage, so the style recorded in the cache matches
    // the plate that was chosen.
    const auto* skin = frame.skin != nullptr ? frame.skin : circuitSkin (0);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) gridWidth, (float) gridHeight);
    // The rounded corners cut only the top and the bottom 6 units: the rows between are drawn
    // with a plain clip. A path clip costs every fill an edge table, and the framework lets it
    // cut into the last pixel column of whatever is repainted, so partial repaints would not
    // give the pixels of a whole one.
    constexpr float cornerRadius = 6.0f;
    juce::Path corners;
    const auto drawBand = [&] (juce::Rectangle<float> band, bool rounded) {
        const juce::Graphics::ScopedSaveState saved (g);
        // Returns false when the band lies outside the area being repainted, so a partial repaint
        // skips the band and any cache work it would cause.
        if (! g.reduceClipRegion (band.toNearestInt()))
            return;
        if (rounded)
        {
            // The path is built for the first rounded band that is really painted and reused by
            // the other; a repaint of the middle alone never builds it.
            if (corners.isEmpty())
                corners.addRoundedRectangle (area, cornerRadius);
            g.reduceClipRegion (corners);
        }

        if (plate.isValid())
        {
            // The clamped scale is also the one stored in the cache. At a factor of 5 both sides
            // of the comparison are 4, so the cache still counts as fresh. The first band painted
            // may rebuild it; the later ones find it ready.
            const auto s = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
            if (plateCacheIsStale (cache, skin->style, s))
            {
                // While a resize is under way a cache of the same style is drawn stretched; the
                // refresh timer repaints when the delay ends and the cache is made then.
                const bool resizing = cache.image.isValid() && cache.style == skin->style && frame.now < frame.pendingRepaintAt;
                // Without a valid cache of this style there is nothing to stretch, so the first
                // paint and a change of style rebuild even during a resize. With pendingRepaintAt
                // at 0 the unsigned comparison is never true and no delay applies.
                if (! resizing)
                    rebuildPlateCache (cache, plate, skin->style, s);
            }
            if (! g.getClipBounds().isEmpty())
            {
                // Stretching to the grid area makes the result the right size even when the cache
                // was made for another scale.
                g.drawImage (cache.image, area, juce::RectanglePlacement::stretchToFit);
                if (frame.expanded)
                {
                    // Pixels per grid unit come from the cache image rather than from s, since the
                    // cache may still have an older scale during a resize. For a cache 1564 pixels
                    // high, unit is 2: the source starts at row 724 and is 326 pixels high,
                    // stretched over the 197 units below expandCoverTop.
                    const auto unit = (float) cache.image.getHeight() / (float) gridHeight;
                    const auto bandTop = juce::roundToInt ((float) plainBandTop * unit);
                    const auto bandHeight = juce::roundToInt ((float) (plainBandBottom - plainBandTop) * unit);
                    g.drawImage (cache.image, 0, expandCoverTop, gridWidth, gridHeight - expandCoverTop, 0, bandTop,
                                 cache.image.getWidth(), bandHeight);
                }
            }
        }
        else
        {
            g.setColour (juce::Colour (noPlateFill));
            g.fillRect (area);
        }
    };
    // The three bands cover rows 0 to 6, 6 to 776 and 776 to 782 without overlap, so no row is
    // painted twice.
    drawBand (area.withHeight (cornerRadius), true);
    drawBand (area.reduced (0.0f, cornerRadius), false);
    drawBand (area.withTrimmedTop (area.getHeight() - cornerRadius), true);

    // By now each band's saved state has been restored, so these parts are drawn under the
    // caller's own clip.
    drawTopBar (g);
    drawLogo (g, logo);
    if (! frame.expanded)
        drawNormalLayoutLines (g, frame.makeupLinkVisible);
}
} // namespace brovane::plates
