#include "PlateArtPainter.h"

#include "skin/PlateBands.h"
#include "skin/CircuitSkin.h"
#include "skin/EngravedText.h"

#include <cmath>

namespace artgen
{
namespace
{
using brovane::plates::plateImageHeight;
using brovane::plates::plateImageWidth;

enum class Finish
{
    brushed,
    painted,
};

// The look of one plate. Colours are ARGB words.
struct PlateLook
{
    int style;
    int circuit; // the circuit whose skin gives the ink
    Finish finish;
    juce::uint32 panel;  // the centre field
    juce::uint32 column; // the side columns (left of x 208, right of x 910)
    juce::uint32 recess; // the meter well
    juce::uint32 accent; // a style's own stripe or band (alpha 0: none)
    float texture;       // strength of the finish, in 8-bit levels
    bool rackEars;       // separate ears at both ends (the style whose outer bands show them)
};

// One row per style, in style order.
const PlateLook looks[] = {
    { 0, 3, Finish::brushed, 0xff19191b, 0xff141416, 0xff0b0b0c, 0x00000000, 2.6f, false }, // black anodised
    { 1, 1, Finish::painted, 0xff222325, 0xff1c1d1f, 0xff0d0d0e, 0x00000000, 2.2f, true },  // black paint, rack ears
    { 2, 2, Finish::painted, 0xff363b42, 0xff2e3238, 0xff121417, 0xff22262b, 2.0f, false }, // slate, console strip
    { 3, 4, Finish::brushed, 0xffc3c5c7, 0xffb6b8ba, 0xff1d2c40, 0xff2d5a8c, 3.4f, false }, // brushed silver, blue
    { 4, 5, Finish::painted, 0xffb9b7ae, 0xffaeaca3, 0xff26261f, 0x00000000, 2.4f, false }, // light grey enamel
    { 5, 6, Finish::painted, 0xff3a3935, 0xff33322e, 0xff11110f, 0xff2a2926, 3.0f, false }, // dark hammer grey
    { 6, 7, Finish::painted, 0xff5a1f1e, 0xff4c1a19, 0xff120909, 0xff1a1111, 2.2f, false }, // oxblood
    { 7, 0, Finish::brushed, 0xff2b3038, 0xff252a31, 0xff0d0f12, 0xff4f9fc4, 2.4f, false }, // blue-grey anodised
    { 8, 8, Finish::brushed, 0xff222833, 0xff1d222b, 0xff0b0d11, 0xffa9b1bb, 2.4f, false }, // navy anodised
};

// Grid units to image pixels through the style's band maps.
struct GridMap
{
    std::vector<brovane::AxisSegment> h, v;

    explicit GridMap (int style)
        : h (brovane::plates::horizontalBands (style, plateImageWidth))
        , v (brovane::plates::verticalBands (style, plateImageHeight))
    {
    }

    float x (float u) const { return brovane::mapAxis (u, h); }
    float y (float u) const { return brovane::mapAxis (u, v); }

    juce::Rectangle<float> rect (juce::Rectangle<float> r) const
    {
        const auto x0 = x (r.getX()), y0 = y (r.getY());
        return { x0, y0, x (r.getRight()) - x0, y (r.getBottom()) - y0 };
    }

    // Column of grid x at pixel px (inverse of x()), for the texture pass.
    float gridX (float px) const { return inverse (px, h); }
    float gridY (float py) const { return inverse (py, v); }

    static float inverse (float p, const std::vector<brovane::AxisSegment>& segments)
    {
        for (const auto& s : segments)
            if (p < s.sourceEnd || &s == &segments.back())
            {
                if (p < s.sourceStart)
                    return s.designStart;
                const auto span = s.sourceEnd - s.sourceStart;
                return span > 0.0f ? s.designStart + (p - s.sourceStart) / span * (s.designEnd - s.designStart) : s.designStart;
            }
        return 0.0f;
    }
};

int clampLevel (float v) noexcept
{
    return juce::jlimit (0, 255, (int) std::lround (v));
}

// The panel colour with its finish, pixel by pixel. The texture runs in flat streaks (brushed)
// or as sparse grain over a slow mottle (painted): both read as metal yet keep the PNGs small.
void paintFinish (juce::Image& image, const PlateLook& look, const GridMap& map)
{
    juce::Random random (0x5eed0000 + look.style * 7919);
    const juce::Colour panel (look.panel), column (look.column);
    const int w = image.getWidth(), h = image.getHeight();

    // Slow mottle for painted plates: a coarse grid of offsets, interpolated.
    constexpr int gx = 29, gy = 21;
    float mottle[gy][gx];
    for (auto& row : mottle)
        for (auto& m : row)
            m = (random.nextFloat() - 0.5f) * look.texture * 1.2f;

    // Column boundaries in pixels (a soft two-pixel edge).
    const float leftEdge = map.x (208.0f), rightEdge = map.x (910.0f);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    std::vector<float> streak ((size_t) w);
    for (int py = 0; py < h; ++py)
    {
        const float u = map.gridY ((float) py + 0.5f) / 782.0f;
        // Light from above: a little brighter at the top, a little darker at the bottom.
        const float light = 1.0f + 0.05f * (0.4f - u);

        if (look.finish == Finish::brushed)
        {
            const float rowShade = (random.nextFloat() - 0.5f) * look.texture * 0.8f;
            for (int px = 0; px < w;)
            {
                const int len = 40 + random.nextInt (320);
                const float offset = rowShade + (random.nextFloat() + random.nextFloat() - 1.0f) * look.texture;
                for (int i = 0; i < len && px < w; ++i, ++px)
                    streak[(size_t) px] = offset;
            }
        }

        const float my = juce::jlimit (0.0f, (float) (gy - 1) - 0.001f, (float) py / (float) h * (float) (gy - 1));
        const int iy = (int) my;
        const float fy = my - (float) iy;

        for (int px = 0; px < w; ++px)
        {
            const float t = juce::jlimit (0.0f, 1.0f, std::min ((float) px - leftEdge, rightEdge - (float) px) * 0.5f + 0.5f);
            const auto base = column.interpolatedWith (panel, t);
            float offset = 0.0f;
            if (look.finish == Finish::brushed)
            {
                offset = streak[(size_t) px];
            }
            else
            {
                const float mx = (float) px / (float) w * (float) (gx - 1);
                const int ix = juce::jmin (gx - 2, (int) mx);
                const float fx = mx - (float) ix;
                const float top = mottle[iy][ix] + (mottle[iy][ix + 1] - mottle[iy][ix]) * fx;
                const float bottom = mottle[iy + 1][ix] + (mottle[iy + 1][ix + 1] - mottle[iy + 1][ix]) * fx;
                offset = std::round (top + (bottom - top) * fy);
                if (random.nextInt (100) < 3)
                    offset += (float) (random.nextInt (7) - 3) * look.texture * 0.5f;
            }
            data.setPixelColour (px, py,
                                 juce::Colour ((juce::uint8) clampLevel ((float) base.getRed() * light + offset),
                                               (juce::uint8) clampLevel ((float) base.getGreen() * light + offset),
                                               (juce::uint8) clampLevel ((float) base.getBlue() * light + offset)));
        }
    }
}

// A line of grid thickness along x or y, taken through the map.
void fillGrid (juce::Graphics& g, const GridMap& map, juce::Rectangle<float> r, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (map.rect (r));
}

void seams (juce::Graphics& g, const GridMap& map, const PlateLook& look)
{
    const bool light = juce::Colour (look.panel).getPerceivedBrightness() > 0.5f;
    // The top bar's strip and the seam under it.
    fillGrid (g, map, { 0.0f, 0.0f, 1120.0f, 42.0f }, juce::Colour (look.column).darker (0.5f));
    fillGrid (g, map, { 0.0f, 42.0f, 1120.0f, 1.5f }, juce::Colours::black.withAlpha (0.6f));
    fillGrid (g, map, { 0.0f, 43.5f, 1120.0f, 0.8f }, juce::Colours::white.withAlpha (light ? 0.35f : 0.08f));

    // Where the centre field meets the columns: a fold in the sheet.
    for (const float x : { 208.0f, 910.0f })
    {
        fillGrid (g, map, { x, 44.0f, 1.0f, 738.0f }, juce::Colours::black.withAlpha (light ? 0.22f : 0.35f));
        fillGrid (g, map, { x + 1.0f, 44.0f, 0.7f, 738.0f }, juce::Colours::white.withAlpha (light ? 0.30f : 0.06f));
    }

    // Edges of the sheet.
    fillGrid (g, map, { 0.0f, 44.0f, 1.0f, 738.0f }, juce::Colours::white.withAlpha (light ? 0.25f : 0.05f));
    fillGrid (g, map, { 1119.0f, 44.0f, 1.0f, 738.0f }, juce::Colours::black.withAlpha (0.45f));
    fillGrid (g, map, { 0.0f, 780.5f, 1120.0f, 1.5f }, juce::Colours::black.withAlpha (0.55f));
}

void accents (juce::Graphics& g, const GridMap& map, const PlateLook& look)
{
    const juce::Colour accent (look.accent);
    switch (look.style)
    {
        case 2: // a darker console strip behind the circuit row
        case 5:
        case 6:
            fillGrid (g, map, { 0.0f, 706.0f, 1120.0f, 74.5f }, accent.withAlpha (0.85f));
            fillGrid (g, map, { 0.0f, 705.0f, 1120.0f, 1.0f }, juce::Colours::black.withAlpha (0.5f));
            fillGrid (g, map, { 0.0f, 706.0f, 1120.0f, 0.7f }, juce::Colours::white.withAlpha (0.07f));
            break;
        case 7: // a thin coloured line under the top seam
        case 8:
            fillGrid (g, map, { 0.0f, 47.0f, 1120.0f, 1.2f }, accent.withAlpha (0.55f));
            break;
        default:
            break;
    }
}

// The well the meter sits in; the blue-faced style rings it in its colour.
void meterWell (juce::Graphics& g, const GridMap& map, const PlateLook& look)
{
    const auto well = map.rect ({ 246.0f, 112.0f, 628.0f, 230.0f });
    const auto corner = 8.0f * 2.0f;
    if (look.style == 3)
    {
        g.setColour (juce::Colour (look.accent));
        g.fillRoundedRectangle (map.rect ({ 240.0f, 106.0f, 640.0f, 242.0f }), corner + 6.0f);
    }
    g.setColour (juce::Colour (look.recess));
    g.fillRoundedRectangle (well, corner);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (well.reduced (2.0f), corner, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (well.expanded (2.0f), corner + 2.0f, 1.6f);
}

// Printed rules: the knob rows, the circuit row's frame with a dot over each button, and a
// frame round each side column's lower knob.
void printedRules (juce::Graphics& g, const GridMap& map, const PlateLook& look)
{
    const auto ink = brovane::circuitSkin (look.circuit)->ink;
    for (const float y : { 357.0f, 530.0f })
    {
        fillGrid (g, map, { 228.0f, y, 664.0f, 1.0f }, ink.withAlpha (0.22f));
        fillGrid (g, map, { 228.0f, y - 4.0f, 1.0f, 9.0f }, ink.withAlpha (0.22f));
        fillGrid (g, map, { 891.0f, y - 4.0f, 1.0f, 9.0f }, ink.withAlpha (0.22f));
    }

    const auto frame = map.rect ({ 305.0f, 722.0f, 510.0f, 42.0f });
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (ink.withAlpha (0.38f));
    g.drawRoundedRectangle (frame, 10.0f, 2.4f);
    for (int i = 0; i < 9; ++i)
    {
        const float cx = std::round (315.0f + (float) i * 54.77778f) + 26.5f;
        g.setColour (ink.withAlpha (0.5f));
        g.fillEllipse (map.rect ({ cx - 1.6f, 715.5f, 3.2f, 3.2f }));
    }

    for (const float x : { 21.0f, 940.0f })
    {
        g.setColour (ink.withAlpha (0.16f));
        g.drawRoundedRectangle (map.rect ({ x + 6.0f, 531.0f, 147.0f, 168.0f }), 12.0f, 2.0f);
    }
}

// A screw in its countersunk hole, drawn round on the grid whatever the band's stretch.
void screw (juce::Graphics& g, const GridMap& map, juce::Point<float> centre, float angle, float r = 6.5f)
{
    constexpr int side = 64;
    juce::Image head (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    {
        juce::Graphics hg (head);
        hg.setColour (juce::Colours::black.withAlpha (0.6f));
        hg.fillEllipse (0.0f, 0.0f, (float) side, (float) side);
        hg.setColour (juce::Colours::white.withAlpha (0.12f));
        hg.drawEllipse (1.0f, 1.0f, (float) side - 2.0f, (float) side - 2.0f, 1.5f);
        brovane::drawScrewHead (hg, { side * 0.5f, side * 0.5f }, (float) side / 14.0f, angle);
    }
    g.drawImage (head, map.rect ({ centre.x - r, centre.y - r, 2.0f * r, 2.0f * r }), juce::RectanglePlacement::stretchToFit);
}

void screwsAndEars (juce::Graphics& g, const GridMap& map, const PlateLook& look)
{
    if (look.rackEars)
    {
        // Narrow ears at both ends (clear of the side knobs and keys), each with two
        // upright slots and a screw in each.
        constexpr float ear = 26.0f;
        for (const float x0 : { 0.0f, 1120.0f - ear })
        {
            fillGrid (g, map, { x0, 44.0f, ear, 738.0f }, juce::Colour (look.column).brighter (0.25f).withAlpha (0.9f));
            fillGrid (g, map, { x0 == 0.0f ? ear - 1.0f : x0, 44.0f, 1.0f, 738.0f }, juce::Colours::black.withAlpha (0.6f));
            for (const float y : { 92.0f, 700.0f })
            {
                const auto slot = map.rect ({ x0 + 6.0f, y - 15.0f, 14.0f, 30.0f });
                g.setColour (juce::Colours::black.withAlpha (0.8f));
                g.fillRoundedRectangle (slot, slot.getWidth() * 0.5f);
                screw (g, map, { x0 + ear * 0.5f, y }, 20.0f + y * 0.1f, 5.5f);
            }
        }
        return;
    }

    const juce::Point<float> corners[] = { { 12.0f, 62.0f }, { 1108.0f, 62.0f }, { 12.0f, 762.0f }, { 1108.0f, 762.0f } };
    float angle = 12.0f + (float) look.style * 17.0f;
    for (const auto& c : corners)
    {
        screw (g, map, c, angle);
        angle += 37.0f;
    }
}
} // namespace

juce::Image paintPlate (int style)
{
    const auto& look = looks[juce::jlimit (0, brovane::plates::plateStyleCount - 1, style)];
    const GridMap map (look.style);

    juce::Image image (juce::Image::RGB, plateImageWidth, plateImageHeight, false, juce::SoftwareImageType());
    paintFinish (image, look, map);

    juce::Graphics g (image);
    seams (g, map, look);
    accents (g, map, look);
    meterWell (g, map, look);
    printedRules (g, map, look);
    screwsAndEars (g, map, look);
    return image;
}
} // namespace artgen
