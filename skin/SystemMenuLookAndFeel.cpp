/*
 * Paints popup menus in a light scheme and tells the framework how much room their rows need. The
 * menu first asks for item sizes and the border, then has the background and each row drawn into
 * the resulting areas. Measuring and drawing share one font and must agree on the margins, or
 * labels get shortened. Row colours are literals in the drawing code, not lookups of the colour
 * ids.
 */
#include "SystemMenuLookAndFeel.h"

namespace brovane
{
SystemMenuLookAndFeel::SystemMenuLookAndFeel()
{
    // The visible fill comes from drawPopupMenuBackgroundWithOptions, so this id can stay fully
    // transparent.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff1d1d1f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

SystemMenuLookAndFeel::~SystemMenuLookAndFeel() = default;

void SystemMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                const juce::PopupMenu::Options&)
{
    g.setColour (juce::Colour (0xfff9f9f9));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRect (0, 0, width, height, 1);
}

void SystemMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable*, const juce::Colour*)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // In an 11 px row the line falls on row 5, the middle one. A separator has no other content,
    // hence the return.
    if (isSeparator)
    {
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillRect (x + 2, y + h / 2, w - 4, 1);
        return;
    }

    // A disabled row gets no highlight even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (0xffe3e3e3));
        g.fillRect (x + 2, y + 1, juce::jmax (w - 4, 0), juce::jmax (h - 2, 0));
    }

    const auto itemColour = juce::Colour (isActive ? 0xff1d1d1f : 0xff9a9a9c);
    const auto cy = (float) y + (float) h * 0.5f;
    const auto fx = (float) x;

    if (isTicked)
    {
        // The tick spans x + 12 to x + 20.5, inside the 32 px left margin that is kept whether or
        // not a row is ticked, so labels line up.
        juce::Path tick;
        tick.startNewSubPath (fx + 12.0f, cy);
        tick.lineTo (fx + 15.0f, cy + 3.0f);
        tick.lineTo (fx + 20.5f, cy - 3.5f);
        g.setColour (itemColour);
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (getPopupMenuFont());
    g.setColour (itemColour);
    // The label loses 32 px on the left and 12 on the right, and the clamps keep a narrow row from
    // giving a negative width. Text that does not fit ends in an ellipsis.
    g.drawText (text, juce::Rectangle<int> (x + 32, y, juce::jmax (juce::jmax (w - 32, 0) - 12, 0), h),
                juce::Justification::centredLeft, true);

    // The arrow uses the item colour still set for the label. At the ideal width it clears the
    // text: a 100 px label gives a 156 px row, so the text ends at 132 and the arrow starts at
    // 139.5.
    if (hasSubMenu)
    {
        const auto right = fx + (float) w;
        juce::Path arrow;
        arrow.startNewSubPath (right - 16.5f, cy - 4.0f);
        arrow.lineTo (right - 12.5f, cy);
        arrow.lineTo (right - 16.5f, cy + 4.0f);
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (itemColour.withAlpha (0.7f));
        g.drawText (shortcutKeyText, juce::Rectangle<int> (x, y, juce::jmax (w - 12, 0), h),
                    juce::Justification::centredRight, true);
    }
}

juce::Font SystemMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (12.5f, juce::Font::plain);
}

void SystemMenuLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                                  int& idealWidth, int& idealHeight,
                                                                  const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 60;
        idealHeight = 11;
        return;
    }

    // The float width truncated: the framework's integer width would round it up.
    idealHeight = 26;
    // The 56 px are the 44 px of label margins plus 12 px of slack, which also absorbs the
    // truncated fraction. Change it together with the offsets in drawPopupMenuItem.
    idealWidth = (int) getPopupMenuFont().getStringWidthFloat (text) + 56;
}

int SystemMenuLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 3;
}
} // namespace brovane
