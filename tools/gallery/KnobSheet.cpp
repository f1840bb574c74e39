/*
    Contact sheet "knobs": one row per knob kind a circuit skin can show (its own kind, its
    stepped and alternate-art kinds, and the procedural kind it falls back to), each at three
    sizes and three values (lowest, middle, highest), composed as the knob widget composes
    them: backdrop, back layer, cap, top layer and the dial overlay, on a plate of the skin's
    brightness.
*/
#include "SheetRegistry.h"

#include "skin/CircuitSkin.h"
#include "skin/KnobArt.h"
#include "skin/KnobRendering.h"
#include "skin/Typefaces.h"

namespace
{
constexpr float pixelScale = 2.0f;
constexpr float rowHeight = 150.0f;
constexpr float labelWidth = 190.0f;
constexpr float sizes[] = { 40.0f, 64.0f, 96.0f };
constexpr float values[] = { -135.0f, 0.0f, 135.0f };

struct Row
{
    int circuit; // a skin index (gallery::skinName)
    int kind;    // the kind drawn
    const char* why;
};

// The skin's own kind, then the kinds its stepped or alternate-art knobs and its art
// fallback resolve to.
std::vector<Row> rows()
{
    std::vector<Row> list;
    for (int c = 0; c < gallery::numSkins; ++c)
    {
        const auto k = brovane::circuitSkin (c)->knobKind;
        list.push_back ({ c, brovane::resolveKnobKind ({ k }), "knob" });
        switch (k)
        {
            case 1:
                list.push_back ({ c, 2, "alternate art" });
                list.push_back ({ c, 0, "fallback" });
                break;
            case 5:
                list.push_back ({ c, 4, "fallback" });
                break;
            case 7:
                list.push_back ({ c, 6, "fallback" });
                break;
            case 11:
                list.push_back ({ c, 12, "alternate art" });
                list.push_back ({ c, 10, "fallback" });
                break;
            case 14:
                list.push_back ({ c, 15, "stepped" });
                list.push_back ({ c, 13, "stepped fallback" });
                break;
            case 16:
                list.push_back ({ c, 17, "alternate art" });
                list.push_back ({ c, 3, "fallback" });
                break;
            default:
                break;
        }
    }
    return list;
}

void drawKnob (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s, float degrees)
{
    const auto angle = juce::degreesToRadians (degrees);
    if (kind == 6)
        brovane::drawKnobBackdrop (g, box, s);
    brovane::drawKnobBackLayer (g, kind, box, s, brovane::knobBackArt (kind));
    brovane::drawKnobCap (g, kind, box, s, angle, 0, brovane::knobCapArt (kind));
    brovane::drawKnobTopLayer (g, kind, box, s, brovane::knobTopArt (kind), kind == 14);
    if (kind == 14)
        brovane::drawKnobPointerOverlay (g, box, s, angle);
}

juce::Image drawKnobSheet()
{
    const auto list = rows();
    float cellWidth = 0.0f;
    for (auto s : sizes)
        cellWidth += s * 1.7f;
    const auto width = labelWidth + cellWidth * 3.0f + 20.0f;
    const auto height = rowHeight * (float) list.size();

    juce::Image sheet (juce::Image::ARGB, (int) (width * pixelScale), (int) (height * pixelScale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    float top = 0.0f;
    for (const auto& row : list)
    {
        const auto* skin = brovane::circuitSkin (row.circuit);
        const juce::Rectangle<float> band (0.0f, top, width, rowHeight);
        g.setColour (skin->darkInk ? juce::Colour (0xffc9c3b4) : juce::Colour (0xff2a2b2e));
        g.fillRect (band);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (band.withHeight (1.0f));

        g.setColour (skin->ink);
        g.setFont (brovane::getFont (13.0f / 1.22f, 700));
        g.drawText (gallery::skinName (row.circuit) + "  kind " + juce::String (row.kind),
                    band.withWidth (labelWidth).reduced (10.0f, 0.0f).withTrimmedBottom (rowHeight * 0.5f).withTrimmedTop (rowHeight * 0.3f),
                    juce::Justification::bottomLeft, true);
        g.setFont (brovane::getFont (11.0f / 1.22f, 400));
        g.drawText (row.why, band.withWidth (labelWidth).reduced (10.0f, 0.0f).withTrimmedTop (rowHeight * 0.52f).withHeight (18.0f),
                    juce::Justification::topLeft, true);

        float x = labelWidth;
        for (auto value : values)
        {
            for (auto s : sizes)
            {
                const juce::Rectangle<float> box (x, top + rowHeight * 0.5f - s * 0.8f, s * 1.7f, s * 1.6f);
                drawKnob (g, row.kind, box, s, value);
                x += s * 1.7f;
            }
            g.setColour (skin->tickColour.withAlpha (0.3f));
            g.fillRect (juce::Rectangle<float> (x - 1.0f, top + 10.0f, 1.0f, rowHeight - 20.0f));
        }
        top += rowHeight;
    }
    return sheet;
}

const gallery::SheetRegistration registration ("knobs", [] { return drawKnobSheet(); });
} // namespace
