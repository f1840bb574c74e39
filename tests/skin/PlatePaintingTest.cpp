// The plate view's painter: the nine embedded plates, the cache rebuilt per style and pixel
// scale but held over while a resize is under way, determinism, the fallback fill for a plate
// that does not decode, and the top bar, logo and separator lines drawn over the plate.
#include "editor/EditorLayout.h"
#include "skin/PlatePainting.h"
#include "processor/dsp/CircuitRegistry.h"

#include "skin/CircuitSkin.h"

#include <gtest/gtest.h>

using namespace brovane::plates;

namespace
{
// Paints the plate view into an image at a pixel scale, as the scaled editor does.
juce::Image paintAt (float scale, const PlateFrame& frame, PlateCache& cache, LogoArt& logo, const juce::Image* plate = nullptr)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1120.0f * scale), juce::roundToInt (782.0f * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (plate != nullptr)
        drawPlate (g, frame, *plate, cache, logo);
    else
        drawPlate (g, frame, cache, logo);
    return image;
}

PlateFrame frameFor (int circuit, juce::uint32 now = 1000, juce::uint32 pendingRepaintAt = 0)
{
    PlateFrame f;
    f.skin = brovane::circuitSkin (circuit);
    f.now = now;
    f.pendingRepaintAt = pendingRepaintAt;
    return f;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

TEST (PlatePainting, EveryStyleHasItsPlate)
{
    for (int style = 0; style < 9; ++style)
    {
        const auto& plate = plateImageForStyle (style);
        ASSERT_TRUE (plate.isValid()) << style;
        EXPECT_EQ (plate.getWidth(), 2240) << style;
        EXPECT_EQ (plate.getHeight(), 1504) << style;
        EXPECT_EQ (&plateImageForStyle (style), &plate); // decoded once, kept
    }
    EXPECT_FALSE (plateImageForStyle (9).isValid());
    EXPECT_FALSE (plateImageForStyle (-1).isValid());
    // Circuit 3 shows style 0, circuit 4 style 3; no skin yet reads as circuit 0 (style 7).
    EXPECT_EQ (&circuitPlateImage (brovane::circuitSkin (3)), &plateImageForStyle (0));
    EXPECT_EQ (&circuitPlateImage (brovane::circuitSkin (4)), &plateImageForStyle (3));
    EXPECT_EQ (&circuitPlateImage (nullptr), &plateImageForStyle (7));
}

TEST (PlatePainting, AnotherStyleRebuildsAtOnce)
{
    PlateCache cache;
    LogoArt logo;
    paintAt (1.0f, frameFor (3), cache, logo);
    EXPECT_EQ (cache.rebuilds, 1);
    EXPECT_EQ (cache.style, 0);

    // Even in the middle of a resize a new style is made for the paint.
    paintAt (1.0f, frameFor (4, 2000, 2100), cache, logo);
    EXPECT_EQ (cache.rebuilds, 2);
    EXPECT_EQ (cache.style, 3);
    EXPECT_EQ (cache.image.getWidth(), 1120);
    EXPECT_EQ (cache.image.getHeight(), 782);

    // The same style and scale draws the cache as it is.
    paintAt (1.0f, frameFor (4), cache, logo);
    EXPECT_EQ (cache.rebuilds, 2);
}

TEST (PlatePainting, AResizeKeepsTheOldCacheUntilTheDelayEnds)
{
    PlateCache cache;
    LogoArt logo;
    paintAt (1.0f, frameFor (0), cache, logo);
    ASSERT_EQ (cache.rebuilds, 1);

    // The window went from 1120 to 840 wide at t = 5000: the repaint is due at 5150.
    const juce::uint32 due = 5000 + 150;
    for (const juce::uint32 now : { 5000u, 5060u, 5149u })
    {
        const auto shown = paintAt (0.75f, frameFor (0, now, due), cache, logo);
        EXPECT_EQ (cache.rebuilds, 1) << now;
        EXPECT_FLOAT_EQ (cache.scale, 1.0f) << now;
        EXPECT_EQ (shown.getWidth(), 840);
    }

    paintAt (0.75f, frameFor (0, due, due), cache, logo);
    EXPECT_EQ (cache.rebuilds, 2);
    EXPECT_FLOAT_EQ (cache.scale, 0.75f);
    EXPECT_EQ (cache.image.getWidth(), 840);
    EXPECT_EQ (cache.image.getHeight(), 587);

    paintAt (0.75f, frameFor (0, due + 400, due), cache, logo);
    EXPECT_EQ (cache.rebuilds, 2); // once

    // A new pixel scale with nothing pending (another screen) rebuilds at once.
    paintAt (2.0f, frameFor (0, due + 500, 0), cache, logo);
    EXPECT_EQ (cache.rebuilds, 3);
    EXPECT_EQ (cache.image.getWidth(), 2240);
}

TEST (PlatePainting, EqualArgumentsGiveIdenticalPixels)
{
    for (const int circuit : { 1, 4 })
    {
        PlateCache a, b;
        LogoArt la, lb;
        const auto first = paintAt (0.7545f, frameFor (circuit), a, la);
        const auto second = paintAt (0.7545f, frameFor (circuit), b, lb);
        EXPECT_TRUE (samePixels (first, second)) << circuit;
        EXPECT_TRUE (samePixels (a.image, b.image)) << circuit;
    }
}

TEST (PlatePainting, AnUndecodablePlateFillsTheArea)
{
    const char garbage[] = "\x89PNG\r\n\x1a\nthis is not a plate";
    const auto plate = decodePlateImage (garbage, sizeof (garbage));
    EXPECT_FALSE (plate.isValid());
    EXPECT_FALSE (decodePlateImage (nullptr, 0).isValid());

    PlateCache cache;
    LogoArt logo;
    const auto shown = paintAt (1.0f, frameFor (2), cache, logo, &plate);
    EXPECT_EQ (cache.rebuilds, 0);
    EXPECT_FALSE (cache.image.isValid());
    for (const auto p : { juce::Point<int> (560, 400), juce::Point<int> (100, 300), juce::Point<int> (1000, 760) })
        EXPECT_EQ (shown.getPixelAt (p.x, p.y).getARGB(), 0xff1a1a1au) << p.toString();
    // The rounded corners stay clear.
    EXPECT_EQ (shown.getPixelAt (1119, 781).getAlpha(), 0);
}

TEST (PlatePainting, TopBarLogoAndLinesOverThePlate)
{
    const juce::Image none;
    PlateCache cache;
    LogoArt logo;
    auto frame = frameFor (0);
    frame.makeupLinkVisible = true;
    const auto shown = paintAt (1.0f, frame, cache, logo, &none);

    // The bar's gradient runs from 0xff2b2b30 at the top to 0xff17171a at its foot.
    EXPECT_LE (channelDistance (shown.getPixelAt (600, 1), juce::Colour (0xff2b2b30)), 1);
    EXPECT_LE (channelDistance (shown.getPixelAt (600, 40), juce::Colour (0xff17171a)), 1);
    EXPECT_EQ (shown.getPixelAt (600, 0).getARGB(), 0xff3a3a40u);
    EXPECT_EQ (shown.getPixelAt (600, 41).getARGB(), 0xff060607u);

    // The logo: the SVG parsed on the first paint, something drawn in its box.
    EXPECT_TRUE (logo.loaded);
    ASSERT_NE (logo.drawable, nullptr);
    EXPECT_NEAR (logo.drawable->getDrawableBounds().getWidth() / logo.drawable->getDrawableBounds().getHeight(),
                 290.03f / 261.33f, 0.05f);
    int logoPixels = 0;
    for (int y = 9; y < 33; ++y)
        for (int x = 16; x < 43; ++x)
            logoPixels += channelDistance (shown.getPixelAt (x, y), shown.getPixelAt (x, 1)) > 40 ? 1 : 0;
    EXPECT_GT (logoPixels, 40);

    // Separators at 208 and 910 and the output link line, on the normal page only.
    const auto plain = juce::Colour (0xff1a1a1a);
    EXPECT_GT (channelDistance (shown.getPixelAt (208, 400), plain), 5);
    EXPECT_GT (channelDistance (shown.getPixelAt (910, 400), plain), 5);
    EXPECT_GT (channelDistance (shown.getPixelAt (1019, 650), plain), 25);
    frame.expanded = true;
    const auto expanded = paintAt (1.0f, frame, cache, logo, &none);
    EXPECT_EQ (expanded.getPixelAt (208, 400).getARGB(), 0xff1a1a1au);
    EXPECT_EQ (expanded.getPixelAt (1019, 650).getARGB(), 0xff1a1a1au);
}

TEST (PlatePainting, LogoFallsBackToItsBitmap)
{
    juce::Image bitmap (juce::Image::ARGB, 371, 334, true);
    bitmap.clear (bitmap.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (bitmap, png);

    LogoArt logo;
    loadLogo (logo, "<html>no logo here</html>", png.getData(), png.getDataSize());
    EXPECT_EQ (logo.drawable, nullptr);
    ASSERT_TRUE (logo.image.isValid());
    EXPECT_EQ (logo.image.getWidth(), 371);

    LogoArt nothing;
    loadLogo (nothing, "", "not an image", 12);
    EXPECT_TRUE (nothing.loaded);
    EXPECT_EQ (nothing.drawable, nullptr);
    EXPECT_FALSE (nothing.image.isValid());
}

TEST (PlatePainting, DamagedPlateBytesNeverCrash)
{
    for (const int style : { 3, 0 })
    {
        const auto bytes = embeddedPlateBytes (style);
        ASSERT_NE (bytes.data, nullptr);
        for (const size_t n : { (size_t) 2, (size_t) 100, bytes.size / 2, bytes.size - 10 })
        {
            const auto image = decodePlateImage (bytes.data, n);
            if (image.isValid())
            {
                EXPECT_EQ (image.getWidth(), 2240) << style << " " << n;
            }
        }
        juce::MemoryBlock damaged (bytes.data, bytes.size);
        for (size_t i = 400; i < 2000; i += 7)
            static_cast<char*> (damaged.getData())[i] ^= 0x5a;
        const auto image = decodePlateImage (damaged.getData(), damaged.getSize());
        if (image.isValid())
        {
            EXPECT_EQ (image.getWidth(), 2240) << style;
        }
    }
    EXPECT_EQ (embeddedPlateBytes (9).data, nullptr);
}

TEST (PlatePainting, TheLogoIsAnSvgOfPathsWithItsBitmap)
{
    const auto svg = embeddedLogoSvg();
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (static_cast<const char*> (svg.data), (int) svg.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 290.03 261.33");
    int paths = 0;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "path");
        ++paths;
    }
    EXPECT_GT (paths, 0);

    const auto png = embeddedLogoPng();
    const auto bitmap = decodePlateImage (png.data, png.size);
    ASSERT_TRUE (bitmap.isValid());
    EXPECT_EQ (bitmap.getWidth(), 371);
    EXPECT_EQ (bitmap.getHeight(), 334);
    EXPECT_EQ (bitmap.getPixelAt (0, 0).getAlpha(), 0);      // outside the mark
    EXPECT_GT (bitmap.getPixelAt (185, 12).getAlpha(), 200); // the frame's top edge
}

TEST (PlatePainting, PlateFeaturesLandOnTheGrid)
{
    // Through each style's band maps the meter well sits under the meter, the top seam under
    // the bar and the circuit row's printed frame round the circuit buttons.
    for (int style = 0; style < 9; ++style)
    {
        PlateCache cache;
        rebuildPlateCache (cache, plateImageForStyle (style), style, 1.0f);
        const auto& grid = cache.image;
        const auto panel = grid.getPixelAt (560, 450).getBrightness();
        EXPECT_LT (grid.getPixelAt (560, 230).getBrightness(), panel - 0.05f) << "meter well, style " << style;
        EXPECT_LT (grid.getPixelAt (560, 42).getBrightness(), panel) << "top seam, style " << style;
        const auto frameEdge = grid.getPixelAt (560, 722), outside = grid.getPixelAt (560, 718);
        EXPECT_GT (channelDistance (frameEdge, outside), 8) << "circuit row frame, style " << style;
        // The fold between the centre field and the columns.
        EXPECT_GT (channelDistance (grid.getPixelAt (208, 600), grid.getPixelAt (205, 600)), 2) << "column fold, style " << style;
    }
}

namespace
{
// Mean brightness (0..255) of a run of pixels along a row or a column.
float rowMean (const juce::Image& image, int y, int x0, int x1)
{
    float sum = 0.0f;
    for (int x = x0; x < x1; ++x)
        sum += image.getPixelAt (x, y).getBrightness() * 255.0f;
    return sum / (float) (x1 - x0);
}

float columnMean (const juce::Image& image, int x, int y0, int y1)
{
    float sum = 0.0f;
    for (int y = y0; y < y1; ++y)
        sum += image.getPixelAt (x, y).getBrightness() * 255.0f;
    return sum / (float) (y1 - y0);
}

// The largest step between neighbouring rows (or columns) of an area: a drawn line or the edge
// of a band shows as a step, the plate's grain does not.
float largestRowStep (const juce::Image& image, juce::Rectangle<int> area)
{
    float largest = 0.0f;
    for (int y = area.getY() + 1; y < area.getBottom(); ++y)
        largest = std::max (largest, std::abs (rowMean (image, y, area.getX(), area.getRight())
                                               - rowMean (image, y - 1, area.getX(), area.getRight())));
    return largest;
}
} // namespace

// On the EXPAND page the knob row below the history stands on a plain part of the plate: the
// normal page's lower row (the INPUT and OUTPUT GAIN boxes, the circuit keys' frame and its
// dots, a dark bottom band) does not show behind it.
TEST (PlatePainting, ExpandPageShowsAPlainPlateUnderTheKnobRow)
{
    PlateCache cache;
    LogoArt logo;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        auto frame = frameFor (circuit);
        frame.expanded = true;
        const auto image = paintAt (1.0f, frame, cache, logo);
        // Across the whole width, between the side columns' edges and inside the side rails of KV-160.
        for (const auto& area : { juce::Rectangle<int> (30, 590, 172, 180), juce::Rectangle<int> (216, 590, 688, 180),
                                  juce::Rectangle<int> (918, 590, 172, 180) })
        {
            EXPECT_LT (largestRowStep (image, area), 3.0f) << circuit << " " << area.toString();
            float largestColumnStep = 0.0f;
            for (int x = area.getX() + 1; x < area.getRight(); ++x)
                largestColumnStep = std::max (largestColumnStep, std::abs (columnMean (image, x, area.getY(), area.getBottom())
                                                                           - columnMean (image, x - 1, area.getY(), area.getBottom())));
            EXPECT_LT (largestColumnStep, 3.0f) << circuit << " " << area.toString();
        }
    }
}

// The -MAKEUP key hangs below the OUTPUT GAIN box on a plain strip of every plate: not across
// the box's frame, nor across the edge of the plates' dark bottom band.
TEST (PlatePainting, MakeupKeyStandsOnAPlainStripOfEveryPlate)
{
    const auto key = brovane::editorlayout::layoutEditor ({}).bounds.at ("outCompButton");
    PlateCache cache;
    LogoArt logo;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        const auto image = paintAt (1.0f, frameFor (circuit), cache, logo);
        // The grain of the light plates moves a row's mean by up to 5; the frame and the band's
        // edge by 11 and more.
        EXPECT_LT (largestRowStep (image, key.expanded (0, 1)), 6.0f) << circuit;
    }
}
