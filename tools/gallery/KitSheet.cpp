/*
    Contact sheet "kit": one row per circuit skin (index 0..8 and the default) on a plate of
    the skin's brightness, with engraved captions, screws, the panel keys the look-and-feel
    picks (off, on, down), both key families, ghost and tab buttons and the step parts; then
    one row of the skin-independent top-bar capsules, drawer toggles and stacked toggles.
*/
#include "SheetRegistry.h"

#include "skin/BrovaneLookAndFeel.h"
#include "skin/EngravedText.h"
#include "skin/Keys.h"
#include "skin/StepParts.h"
#include "skin/Typefaces.h"

namespace
{
// Layout is in unscaled units: drawKitSheet scales the whole context once by pixelScale, so the
// 1240 units of width become 2480 pixels and no drawing code below multiplies by the scale itself.
constexpr float rowHeight = 64.0f;
constexpr float sheetWidth = 1240.0f;
constexpr float pixelScale = 2.0f;

// Paints through a temporary button that is never added to a component, so the look-and-feel's
// background routine runs without a window. "on" travels as the button's toggle state, "down" as a
// direct argument, and the highlight is always false. The properties must be set before the draw
// call, since the button is gone on return. The size is cut to whole units, while the position
// keeps its fraction.
void paintButton (juce::Graphics& g, BrovaneLookAndFeel& laf, juce::Rectangle<float> r, const juce::String& text,
                  std::initializer_list<std::pair<const char*, juce::var>> props, bool on, bool down)
{
    juce::TextButton button (text);
    button.setSize ((int) r.getWidth(), (int) r.getHeight());
    button.setToggleState (on, juce::dontSendNotification);
    for (const auto& p : props)
        button.getProperties().set (p.first, p.second);

    // The button's own origin is 0, 0, so the context is moved to r instead. The saved state
    // undoes the move on return; without it the offsets of successive buttons would add up.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (r.getX(), r.getY()));
    laf.drawButtonBackground (g, button, juce::Colours::transparentBlack, false, down);
}

// Points the shared look-and-feel at this row's skin and leaves it there, so each row has to set
// its own before it paints a button. The skin is read without a null check: index must be one that
// circuitSkin answers with a skin.
void drawSkinRow (juce::Graphics& g, BrovaneLookAndFeel& laf, int index, float top)
{
    const auto* skin = brovane::circuitSkin (index);
    laf.skin = skin;

    const juce::Rectangle<float> row (0.0f, top, sheetWidth, rowHeight);
    // Skins with dark ink get the light plate and the others the dark one, so the engraved
    // captions stand out on both.
    g.setColour (juce::Colour (skin->darkInk ? 0xffd9d4c6 : 0xff2b2c2f));
    g.fillRect (row);
    g.setColour (juce::Colour (0x40000000));
    g.fillRect (row.withHeight (1.0f).withY (row.getBottom() - 1.0f));

    const auto cy = top + rowHeight * 0.5f;
    brovane::drawScrewHead (g, { 14.0f, top + 14.0f }, 1.0f, 14.0f * 0.37f + 25.0f);
    brovane::drawScrewHead (g, { 14.0f, top + rowHeight - 14.0f }, 1.0f, 40.0f);

    const auto caption = juce::String (index) + "  " + gallery::skinName (index) + "  style " + juce::String (skin->style);
    brovane::drawEngravedText (g, *skin, caption, { 30.0f, top + 6.0f, 150.0f, 18.0f },
                               juce::Justification::centredLeft, brovane::getFont (11.0f / 1.22f, 700), 1.0f);
    brovane::drawEngravedText (g, *skin, "THRESHOLD", { 30.0f, top + 26.0f, 150.0f, 16.0f },
                               juce::Justification::centredLeft, brovane::getFont (10.0f / 1.22f, 400), 1.0f);
    brovane::drawEngravedText (g, *skin, "engraved at alpha 0.5", { 30.0f, top + 42.0f, 150.0f, 16.0f },
                               juce::Justification::centredLeft, brovane::getFont (9.0f / 1.22f, 400), 0.5f);

    float x = 190.0f;
    // A cursor from left to right: each call hands out a box centred on the row and moves x on by
    // its width plus 8. The first key sits at 190 and is 58 wide, so the second starts at 256. The
    // order of the calls is therefore the order on the sheet, and an extra x += 8 between groups
    // makes their gap 16.
    const auto key = [&] (float w, float h) {
        juce::Rectangle<float> r (x, cy - h * 0.5f, w, h);
        x += w + 8.0f;
        return r;
    };

    // What the look-and-feel chooses for a panel key ("auto"), then the "cap" style.
    paintButton (g, laf, key (58, 22), "ATTACK", {}, false, false);
    paintButton (g, laf, key (58, 22), "ATTACK", {}, true, false);
    paintButton (g, laf, key (58, 22), "ATTACK", {}, false, true);
    paintButton (g, laf, key (58, 26), "CAP", { { "style", "cap" } }, true, false);
    x += 8.0f;

    // Both key families painted directly.
    brovane::drawHardwareKey (g, key (50, 22), "HW", false, false, 11.0f, skin->style == 2, skin->style == 4);
    brovane::drawHardwareKey (g, key (50, 22), "HW ON", true, false, 11.0f, skin->style == 2, skin->style == 4);
    auto lamp = key (50, 22);
    brovane::drawLampKey (g, lamp, "LAMP", false, *skin, 11.0f, 0.0f);
    lamp = key (50, 22);
    brovane::drawLampKey (g, lamp, "LAMP", true, *skin, 11.0f, 0.0f);
    x += 8.0f;

    paintButton (g, laf, key (44, 22), "GHOST", { { "style", "ghost" } }, false, false);
    paintButton (g, laf, key (44, 22), "GHOST", { { "style", "ghost" } }, true, false);
    paintButton (g, laf, key (30, 22), ">", { { "style", "ghost" } }, false, false);
    paintButton (g, laf, key (30, 22), "||", { { "style", "ghost" } }, true, false);
    x += 8.0f;

    paintButton (g, laf, key (52, 20), "TAB", { { "style", "tab" } }, true, false);
    // Takes back the gap that key() has just added, so the second tab starts exactly where the
    // first ends and its "sepLeft" edge falls on the joint.
    x -= 8.0f;
    paintButton (g, laf, key (52, 20), "TAB", { { "style", "tab" }, { "sepLeft", true } }, false, false);
    x += 8.0f;

    brovane::drawStepArrow (g, key (18, 22), true, juce::Colour (0xffd9b070));
    // Leaves 3 of the 8 units, here and after the window, so arrow, window and arrow read as one
    // control.
    x -= 5.0f;
    brovane::drawStepWindow (g, key (56, 22), "4:1", juce::Colour (0xffe2a44a), 11.0f);
    x -= 5.0f;
    brovane::drawStepArrow (g, key (18, 22), false, juce::Colour (0xffd9b070));
    x += 8.0f;

    // Ends at 1168 of the 1240 units; keys added to this row have only the remaining 72 before the
    // image clips them.
    paintButton (g, laf, key (44, 22), "MUTE", { { "style", "mixercap" } }, true, false);
}

// Fills two row heights, which the "+ 2" in drawKitSheet reserves. Capsules and drawer toggles are
// centred 22 below the top; the second band starts at 48, and its three segments of 22 end at 114
// of the 128 units.
void drawCommonRow (juce::Graphics& g, BrovaneLookAndFeel& laf, float top)
{
    // Drops the skin left by the last drawSkinRow, so these buttons are painted with none set.
    laf.skin = nullptr;
    g.setColour (juce::Colour (0xff0c0c0d));
    g.fillRect (juce::Rectangle<float> (0.0f, top, sheetWidth, rowHeight * 2.0f));

    float x = 12.0f;
    const auto cy = top + 22.0f;
    const auto at = [&] (float w, float h) {
        juce::Rectangle<float> r (x, cy - h * 0.5f, w, h);
        x += w + 8.0f;
        return r;
    };

    using P = std::initializer_list<std::pair<const char*, juce::var>>;
    // Like paintButton, but with a fixed height of 28 and the style and icon preset. The extras
    // are set last, so one with the same key would replace a preset.
    const auto capsule = [&] (const char* icon, const char* text, bool on, float w, P extra = {}) {
        juce::TextButton b (text);
        b.setSize ((int) w, 28);
        b.setToggleState (on, juce::dontSendNotification);
        b.getProperties().set ("style", "capsule");
        b.getProperties().set ("icon", icon);
        for (const auto& p : extra)
            b.getProperties().set (p.first, p.second);
        const auto r = at (w, 28);
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (r.getX(), r.getY()));
        laf.drawButtonBackground (g, b, {}, false, false);
    };

    capsule ("prev", "", false, 28);
    capsule ("next", "", false, 28);
    capsule ("bypass", "", false, 32);
    capsule ("bypass", "", true, 32);
    capsule ("ab", "A", true, 26, { { "slash", true }, { "flat", true } });
    // Closes the gap so that the A and B halves touch: B starts 26 after A, which is A's width.
    x -= 8.0f;
    capsule ("ab", "B", false, 18, { { "flat", true } });
    capsule ("undo", "", false, 30);
    capsule ("redo", "", false, 30);
    capsule ("save", "", false, 30);
    capsule ("dots", "", false, 30);
    capsule ("name", "Vocal Glue (factory)", false, 190);
    capsule ("", "SETTINGS", false, 80);
    capsule ("", "FLAT", false, 60, { { "flat", true } });

    paintButton (g, laf, at (90, 20), "HISTORY", { { "style", "drawer" } }, false, false);
    paintButton (g, laf, at (90, 20), "HISTORY", { { "style", "drawer" } }, true, false);

    // A stacked toggle group of three segments, and arrow forms of a key label.
    x = 12.0f;
    const auto stackTop = top + 48.0f;
    // The step of 22 equals the segment height, so the segments join without a gap. Only the outer
    // ends are rounded, the middle one is on, and the shadow value goes to the segment right below
    // it.
    for (int i = 0; i < 3; ++i)
    {
        juce::TextButton b ("seg");
        b.setSize (46, 22);
        b.setToggleState (i == 1, juce::dontSendNotification);
        b.getProperties().set ("style", "capstack");
        b.getProperties().set ("roundTop", i == 0);
        b.getProperties().set ("roundBottom", i == 2);
        b.getProperties().set ("topShadow", i == 2 ? 0.5 : 0.0);
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (x, stackTop + 22.0f * (float) i));
        laf.drawButtonBackground (g, b, {}, false, false);
    }

    x = 80.0f;
    // Arrow and weight are not arguments of drawHardwareKey but variables shared across the
    // namespace, so they are set before each call.
    for (const int arrow : { 1, -1, 2, -2 })
    {
        brovane::keyLabelArrow = arrow;
        brovane::keyLabelWeightOverride = 700;
        brovane::drawHardwareKey (g, { x, stackTop + 4.0f, 54.0f, 40.0f }, "LINK", false, false, 11.0f, false, false);
        x += 62.0f;
    }
    // Without these resets the loop's last values, -2 and 700, could carry over to the keys below
    // and to sheets drawn later in the same run.
    brovane::keyLabelArrow = 0;
    brovane::keyLabelWeightOverride = 0;

    brovane::drawHardwareKey (g, { x, stackTop + 4.0f, 54.0f, 40.0f }, "A LONG TWO LINE LABEL", false, false, 11.0f, false, false);
    x += 62.0f;
    brovane::drawHardwareKey (g, { x, stackTop + 4.0f, 54.0f, 40.0f }, "ACCENT", true, false, 11.0f, true, false);
    x += 62.0f;
    for (int i = 0; i < 4; ++i)
        brovane::drawScrewHead (g, { x + 20.0f + 36.0f * (float) i, stackTop + 24.0f }, 2.0f, 30.0f * (float) i);
}

juce::Image drawKitSheet()
{
    const auto rows = gallery::numSkins;
    // Ten skins, for example, would give 12 rows of 64, or 768 units and 1536 pixels.
    const auto height = rowHeight * (float) (rows + 2);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (sheetWidth * pixelScale), juce::roundToInt (height * pixelScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    // One look-and-feel serves all the rows; since each row function sets the skin first, the rows
    // do not depend on their order.
    BrovaneLookAndFeel laf;
    for (int i = 0; i < rows; ++i)
        drawSkinRow (g, laf, i, rowHeight * (float) i);
    drawCommonRow (g, laf, rowHeight * (float) rows);
    return image;
}

// Only the name and the function are registered at start-up; the drawing waits until main calls
// it, after JUCE is initialised. The name is also what the command line selects and the stem of
// the PNG file.
const gallery::SheetRegistration kitSheet ("kit", [] { return drawKitSheet(); });
} // namespace
