/*
    Light, operating-system-like popup menus (near-white background, thin grey outline,
    dark text, grey highlight, drawn tick and submenu arrow) for menus that should read as
    system menus against the dark panel. Uses the framework's default typeface.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane
{
class SystemMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SystemMenuLookAndFeel();
    ~SystemMenuLookAndFeel() override;

    // Near-white fill with a 1 px grey outline over the whole menu window (pixels).
    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;

    // One item or separator in its integer area.
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    // The framework's default sans-serif at 12.5 px, plain.
    juce::Font getPopupMenuFont() override;

    // Separator 60 x 11 px; item 26 px high, its text width (truncated) + 56 px wide.
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    // 3 px around the items.
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemMenuLookAndFeel)
};
} // namespace brovane
