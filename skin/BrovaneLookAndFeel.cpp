/*
 * Collects a button's live state and component properties into one ButtonState, then passes it to
 * the drawing function chosen by its "style" property. Body and label are painted in that single
 * pass, and the other two overrides exist to suppress what the base class would draw.
 */
#include "BrovaneLookAndFeel.h"

#include "ButtonStyles.h"
#include "Keys.h"
#include "StepParts.h"

BrovaneLookAndFeel::BrovaneLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff14120e));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffc9bfa6));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff34301f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xfff2e6c6));
}

BrovaneLookAndFeel::~BrovaneLookAndFeel() = default;

void BrovaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool, bool shouldDrawButtonAsDown)
{
    using namespace brovane::buttons;

    ButtonState b;
    b.area = button.getLocalBounds().toFloat();
    // Other button kinds keep the default label, since only TextButton is asked for its text here.
    if (auto* tb = dynamic_cast<juce::TextButton*> (&button))
        b.label = tb->getButtonText();
    b.on = button.getToggleState();
    b.down = shouldDrawButtonAsDown;
    // In JUCE isOver() is also true while the button is held down, so hover and down can both be
    // set.
    b.hover = button.isOver();
    b.enabled = button.isEnabled();
    // Points into the button rather than copying, so b must not outlive this call.
    b.properties = &button.getProperties();

    const auto& currentSkin = skin != nullptr ? *skin : *brovane::circuitSkin (0);
    const auto style = b.text ("style");

    // A style that matches no branch ends as a panel key; "cap" goes there too and differs only in
    // the last argument.
    if (style == "capsule")
        drawCapsule (g, b);
    else if (style == "ghost")
        drawGhost (g, b, currentSkin);
    else if (style == "tab")
        drawTab (g, b);
    else if (style == "drawer")
        drawDrawer (g, b);
    else if (style == "capstack")
        brovane::drawToggleFace (g, b.area, b.on, b.flag ("roundTop"), b.flag ("roundBottom"), b.number ("topShadow"));
    else if (style == "mixercap")
        brovane::drawHardwareKey (g, b.area, b.label, b.on, b.down, b.area.getHeight() >= 24.0f ? 12.0f : 11.0f, false, false);
    else
        drawPanelKey (g, b, currentSkin, style == "cap");
}

void BrovaneLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

void BrovaneLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}
