// The mixer panel's painting: the dimmed surround, the plate (background photograph, streak
// texture, sheen, frame, screws, title), the column separators and the strips.
#include "controls/FaderArt.h"
#include "controls/MixerBackground.h"
#include "controls/MixerPanel.h"
#include "skin/CircuitSkin.h"
#include "skin/EngravedText.h"
#include "skin/Keys.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace brovane
{
namespace
{
// Shared by the fixed strip titles, the captions under the faders and SERIES, so a change here
// resizes all of them together.
juce::Font labelFont()
{
    return getFont (13.5f / 1.22f, 400, 0.08f);
}

// A dark hardware key centred in area (at most 76 x 24), dimmed when asked.
void drawStripKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit, float fontSize, float opacity)
{
    // The layer blends the finished key as one picture, so overlapping parts don't show through
    // each other at half opacity. Both tests must stay identical, since each begun layer needs its
    // end.
    if (opacity < 1.0f)
        g.beginTransparencyLayer (opacity);
    drawHardwareKey (g, area, text, lit, false, fontSize, false, false);
    if (opacity < 1.0f)
        g.endTransparencyLayer();
}

// Straddles the header's top right corner: the disc runs from 8 px inside the right edge to 6 px
// beyond it. With the header inset 4 px in its strip, the badge reaches 2 px outside the strip's
// bounds at the right and top.
void drawRemoveBadge (juce::Graphics& g, const juce::Rectangle<float>& header)
{
    const juce::Rectangle<float> disc (header.getRight() - 8.0f, header.getY() - 6.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff2a2a2e));
    g.fillEllipse (disc);
    const auto white = juce::Colours::white.withAlpha (0.85f);
    g.setColour (white);
    g.drawEllipse (disc, 1.0f);
    const auto c = disc.getCentre();
    const juce::PathStrokeType stroke (1.4f);
    juce::Path cross;
    cross.startNewSubPath (c.x - 3.0f, c.y - 3.0f);
    cross.lineTo (c.x + 3.0f, c.y + 3.0f);
    cross.startNewSubPath (c.x + 3.0f, c.y - 3.0f);
    cross.lineTo (c.x - 3.0f, c.y + 3.0f);
    g.strokePath (cross, stroke);
}
} // namespace

void MixerPanel::paint (juce::Graphics& g)
{
    // Skin 0 stands in while the owner has set no skin.
    const auto& s = skin != nullptr ? *skin : *circuitSkin (0);
    const auto content = contentBounds();

    if (! detached)
    {
        if (paintBackdrop)
        {
            // Its colours stay its own: an image drawn later takes the current colour's alpha.
            const juce::Graphics::ScopedSaveState saved (g);
            paintBackdrop (g);
        }
        g.fillAll (juce::Colours::black.withAlpha (0.6f));
    }

    paintPlate (g, s, content);

    // Column separators, between each pair of neighbouring columns.
    const auto& xs = columns.x;
    // Starts at 1 because each line needs a left neighbour; with no columns laid out yet the loop
    // doesn't run.
    for (size_t j = 1; j < xs.size(); ++j)
    {
        // Middle of the gap, floored so the 1 px lines land on whole pixels. With 96 wide columns
        // at 0 and 106, the gap is 96 to 106 and the dark line sits at 101, the light one at 102.
        // The height of 408 is the 420 column less 6 at each end.
        const float sx = std::floor ((xs[j - 1] + columns.width + xs[j]) / 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (sx, columns.top + 6.0f, 1.0f, 408.0f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRect (juce::Rectangle<float> (sx + 1.0f, columns.top + 6.0f, 1.0f, 408.0f));
    }

    for (int i = 0; i < (int) strips.size(); ++i)
        paintStrip (g, s, i);
}

void MixerPanel::paintPlate (juce::Graphics& g, const CircuitSkin& s, juce::Rectangle<float> content)
{
    {
        // The rounded clip trims photograph, texture and sheen at the corners. It has to end with
        // this block, because the dark frame below lies partly outside the plate and would be cut.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path plate;
        plate.addRoundedRectangle (content, 6.0f);
        g.reduceClipRegion (plate);

        // Without a photograph a solid grey goes down instead, so the plate still covers what
        // opaqueArea() reports as covered.
        const auto& background = loadMixerBackground();
        if (background.isValid())
            g.drawImage (background, content, juce::RectanglePlacement::fillDestination);
        else
        {
            g.setColour (juce::Colour (0xff2a2a2d));
            g.fillRect (content);
        }

        // The texture is kept between paints and made again only when the plate's whole-pixel size
        // changes. The minimum of 1 keeps the image size valid when the panel has no area yet.
        const int tw = juce::jmax (1, (int) content.getWidth()), th = juce::jmax (1, (int) content.getHeight());
        if (! texture.isValid() || texture.getWidth() != tw || texture.getHeight() != th)
            texture = makeMixerTexture (tw, th);
        g.drawImageAt (texture, (int) content.getX(), (int) content.getY());

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.06f), content.getY(),
                                                           juce::Colours::black.withAlpha (0.015f), content.getBottom()));
        g.fillRect (content);
    }

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (juce::Rectangle<float> (content.getX() + 1.0f, content.getY() + 1.0f, juce::jmax (0.0f, content.getWidth() - 2.0f),
                                                    juce::jmax (0.0f, content.getHeight() - 2.0f)),
                            5.5f, 1.0f);
    // A 1.5 px stroke centred 0.5 px outside the plate: it reaches 1.25 px out and 0.25 px in. The
    // radii 5.5 and 6.5 of the two outlines follow the plate's 6 px corner.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (content.expanded (0.5f), 6.5f, 1.5f);

    // The kit's screw head is domed on every plate.
    for (auto corner : { content.getTopLeft(), content.getTopRight(), content.getBottomLeft(), content.getBottomRight() })
    {
        // The sign moves each screw 16 px inwards from its corner, whichever side it is on. The
        // last argument below depends on x, so left and right screws differ while the two on one
        // side match.
        const juce::Point<float> centre (corner.x + (corner.x < content.getCentreX() ? 16.0f : -16.0f),
                                         corner.y + (corner.y < content.getCentreY() ? 16.0f : -16.0f));
        drawScrewHead (g, centre, 1.0f, centre.x * 0.37f + 25.0f);
    }

    drawEngravedText (g, s, "PARALLEL MIXER", content.withHeight (58.0f), juce::Justification::centred,
                      getFont (20.0f, 700, 0.06f), 1.0f);
}

void MixerPanel::paintStrip (juce::Graphics& g, const CircuitSkin& s, int index)
{
    const auto& strip = strips[(size_t) index];
    const auto& b = strip.bounds;
    const bool hovered = index == hoverStrip;

    // ADD has no title, fader or key, so it is drawn whole here and returns before the code that
    // needs them.
    if (strip.kind == MixerStrip::Add)
    {
        const auto c = b.getCentre();
        juce::Path outline;
        outline.addRoundedRectangle (b.reduced (8.0f), 5.0f);
        juce::Path dashed;
        const float dashes[] = { 4.0f, 4.0f };
        // Yields the dashes as closed shapes, 4 px on and 4 px off, which is why they are filled
        // rather than stroked. The 2 is the length of the dashes array and must change with it.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (s.ink.withAlpha (hovered ? 0.55f : 0.28f));
        g.fillPath (dashed);
        g.setColour (s.ink.withAlpha (hovered ? 0.95f : 0.55f));
        g.fillRect (juce::Rectangle<float> (c.x - 9.0f, c.y - 1.0f, 18.0f, 2.0f));
        g.fillRect (juce::Rectangle<float> (c.x - 1.0f, c.y - 9.0f, 2.0f, 18.0f));
        drawEngravedText (g, s, "ADD", { b.getX(), c.y + 16.0f, b.getWidth(), 14.0f }, juce::Justification::centred,
                          getFont (9.0f / 1.22f, 500, 0.08f), 0.8f);
        return;
    }

    const bool isSlot = strip.kind == MixerStrip::Slot;
    // Strips other than slots carry slot -1; the clamp keeps the index in range, and the result is
    // used only where isSlot holds.
    const int slot = juce::jlimit (0, 9, (int) strip.slot);
    const bool bypassed = isSlot && slotBypassed[(size_t) slot];

    if (isSlot)
    {
        const auto& h = strip.header;
        // In crowded layouts the key shrinks with the header: a 96 wide strip has an 88 header and
        // a full 76 key, a 68 wide strip a 60 header and a 60 key.
        const float keyWidth = juce::jmin (76.0f, h.getWidth());
        drawStripKey (g, { h.getCentreX() - keyWidth / 2.0f, h.getCentreY() - 12.0f, keyWidth, 24.0f }, slotLabel (strip),
                      slot == selectedSlot, 12.0f, bypassed ? 0.5f : 1.0f);
        if (hovered && chainCount > 1)
            drawRemoveBadge (g, h);
    }
    else
    {
        // ADD has returned and slots took the other branch, so whatever is neither Drive nor Dry
        // is Master.
        const char* title = strip.kind == MixerStrip::Drive ? "DRIVE" : strip.kind == MixerStrip::Dry ? "DRY"
                                                                                                      : "MASTER";
        drawEngravedText (g, s, title, strip.header, juce::Justification::centred, labelFont(), 1.0f);
    }

    // Tracks of every kind end 348 below the column top, so the captions line up across strips at
    // 366 to 382, clear of the value box at 390.
    const juce::Rectangle<float> labelArea (b.getX(), strip.faderTrack.getBottom() + 18.0f, b.getWidth(), 16.0f);
    if (strip.hasFader())
    {
        const bool decibel = strip.kind == MixerStrip::Drive || strip.kind == MixerStrip::Master;
        renderFaderArt (g, s, strip.faderTrack, stripFraction (strip), decibel);
        if (index != editStrip)
        {
            // The caption gives way to the value during a drag or a flash, then returns to its
            // resting word.
            const bool showValue = index == dragStrip || index == flashIndex;
            const juce::String text = showValue ? valueText (strip) : juce::String (decibel ? "LEVEL" : "RETURN");
            drawEngravedText (g, s, text, labelArea, juce::Justification::centred, labelFont(), 1.0f);
        }
    }
    else
        drawEngravedText (g, s, "SERIES", labelArea, juce::Justification::centred, labelFont(), 0.6f);

    // Lit from the same bypass flag that dims the chip above, but kept at full opacity.
    if (isSlot)
        drawStripKey (g, strip.valueBox, "MUTE", bypassed, strip.valueBox.getHeight() < 24.0f ? 11.0f : 12.0f, 1.0f);
}
} // namespace brovane
