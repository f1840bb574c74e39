/*
    Contact sheet "vu-faces": the needle meter of every circuit skin as the meter widget
    paints it (housing, bezel, face colour, scale, a needle at -10 dB, glass), at the editor's
    proportions and on a squat face, plus both scales drawn with heavy strokes and large
    numerals as the controller's art export may ask.
*/
#include "SheetRegistry.h"

#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"
#include "skin/VuFaces.h"

namespace
{
constexpr float pixelScale = 2.0f;

void drawMeter (juce::Graphics& g, const brovane::CircuitSkin& skin, juce::Rectangle<float> area, float dB,
                float lineScale = 1.0f, float fontScale = 1.0f)
{
    const int mode = skin.style == 1 ? 1 : 0;
    brovane::drawMeterLadder (g, skin, area.expanded (6.0f));
    const auto face = area.reduced (2.0f);
    brovane::drawMeterBezel (g, face);
    brovane::drawMeterWindow (g, skin, face);
    const auto ink = skin.style == 2 ? juce::Colour (0xffe8e8e6) : juce::Colour (0xff1d1a16);
    brovane::drawVuFace (g, face, ink, lineScale, fontScale, mode);

    const auto geo = brovane::vuFaceGeometry (face);
    const auto a = brovane::vuNeedleAngle (brovane::vuScaleFraction (dB, mode));
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (face.toNearestInt());
        g.setColour (juce::Colour (0xff101010));
        g.drawLine ({ geo.pivot, geo.pivot + juce::Point<float> (std::sin (a), -std::cos (a)) * (geo.arcRadius + 40.0f * geo.unit) },
                    std::max (1.2f, 4.0f * geo.unit));
    }
    brovane::drawNeedle (g, face);
}

juce::Image drawVuSheet()
{
    constexpr float cellW = 330.0f, cellH = 180.0f;
    const float width = cellW * 3.0f, height = cellH * 5.0f;
    juce::Image sheet (juce::Image::ARGB, (int) (width * pixelScale), (int) (height * pixelScale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.fillAll (juce::Colour (0xff303134));

    for (int c = 0; c < gallery::numSkins; ++c)
    {
        const auto* skin = brovane::circuitSkin (c);
        juce::Rectangle<float> cell ((float) (c % 3) * cellW, (float) (c / 3) * cellH, cellW, cellH);
        g.setColour (skin->darkInk ? juce::Colour (0xffc9c3b4) : juce::Colour (0xff2a2b2e));
        g.fillRect (cell.reduced (2.0f));
        drawMeter (g, *skin, cell.reduced (24.0f, 20.0f).withTrimmedBottom (18.0f).withSizeKeepingCentre (250.0f, 98.0f), -10.0f);
        g.setColour (skin->ink);
        g.setFont (brovane::getFont (11.0f / 1.22f, 700));
        g.drawText (gallery::skinName (c) + "  style " + juce::String (skin->style), cell.removeFromBottom (26.0f),
                    juce::Justification::centred, true);
    }

    // Other proportions and the art export's heavier strokes and larger numerals.
    const juce::Rectangle<float> cell (0.0f, cellH * 4.0f, cellW, cellH);
    drawMeter (g, *brovane::circuitSkin (3), cell.translated (cellW, -cellH).reduced (30.0f, 40.0f), 0.0f);
    drawMeter (g, *brovane::circuitSkin (1), juce::Rectangle<float> (30.0f, cellH * 4.0f + 20.0f, 280.0f, 130.0f), 6.0f, 2.0f, 1.4f);
    drawMeter (g, *brovane::circuitSkin (6), juce::Rectangle<float> (cellW + 40.0f, cellH * 4.0f + 30.0f, 160.0f, 120.0f), -20.0f);
    drawMeter (g, *brovane::circuitSkin (5), juce::Rectangle<float> (cellW * 2.0f + 20.0f, cellH * 4.0f + 20.0f, 290.0f, 140.0f), -3.0f, 1.6f, 1.2f);
    return sheet;
}

const gallery::SheetRegistration registration ("vu-faces", [] { return drawVuSheet(); });
} // namespace
