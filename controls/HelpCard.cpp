/*
 * Lays out, places and paints an info card. layoutHelpCard has to run before showBeside, because
 * it sets the scale, margin and component size that the placement reads; paint then draws the
 * stored layout without measuring again. Placement works on the visible box, and the margin is
 * added around it afterwards.
 */
#include "HelpCard.h"

#include "skin/Typefaces.h"

#include <cmath>

namespace
{
constexpr float designWidth = 272.0f; // width of the card's box at scale 1
const juce::Colour titleColour { 0xff17171a };
const juce::Colour paragraphColour { 0xff33322f };
const juce::Colour boxColour { 0xeef3f2ee };
const juce::Colour shadowColour { 0x8c000000 };
} // namespace

HelpCard::HelpCard()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
}

void HelpCard::layoutHelpCard (const juce::String& newTitle, const juce::String& newParagraph, float newScale)
{
    title = newTitle;
    paragraph = newParagraph;
    scale = newScale;
    inset = 11.0f * scale;
    margin = juce::roundToInt (14.0f * scale);

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (-1.5f * scale);
    text.append (title + "\n", brovane::getFont (13.0f * scale / 1.22f, 700), titleColour);
    text.append (paragraph, brovane::getFont (12.5f * scale / 1.22f, 400), paragraphColour);

    // The huge height means the text is never cut short; the card grows to fit it instead.
    textLayout.createLayout (text, designWidth * scale - 2.0f * inset, 10000000.0f);

    setSize (2 * margin + juce::roundToInt (designWidth * scale),
             2 * margin + juce::roundToInt (2.0f * inset + textLayout.getHeight() + 2.0f));
}

void HelpCard::showBeside (juce::Rectangle<int> targetArea, int parentWidth, int parentHeight)
{
    const auto box = helpCardBoxPosition (targetArea, getWidth() - 2 * margin, getHeight() - 2 * margin,
                                          juce::roundToInt (8.0f * scale), parentWidth, parentHeight);
    // The component starts one margin up and left of the box, as its bounds also hold the shadow.
    setTopLeftPosition (box.x - margin, box.y - margin);
    setVisible (true);
    toFront (false);
}

void HelpCard::paint (juce::Graphics& g)
{
    // reduced() keeps width and height at 0 or more.
    const auto box = getLocalBounds().reduced (margin).toFloat();

    const float corner = 2.0f * scale;
    juce::Path outline;
    outline.addRoundedRectangle (box, corner);
    juce::DropShadow (shadowColour, juce::roundToInt (10.0f * scale), { 0, juce::roundToInt (5.0f * scale) })
        .drawForPath (g, outline);

    g.setColour (boxColour);
    g.fillPath (outline);

    textLayout.draw (g, box.reduced (inset));
}

juce::Point<int> helpCardBoxPosition (juce::Rectangle<int> area, int boxWidth, int boxHeight, int gap,
                                      int parentWidth, int parentHeight)
{
    int x = area.getRight() + gap;
    int y = area.getY();

    // Area x 100, width 40, gap 8 and box 272 give x 148 and a right edge of 420: that fits a
    // parent 500 wide, but at 400 the limit is 396 and the left side is tried, x -180.
    if (x + boxWidth > parentWidth - 4)
        x = area.getX() - gap - boxWidth;

    // Carrying on from -180, the centred x is 100 + 20 - 136 = -16, which is raised to 4.
    if (x < 4)
    {
        x = area.getX() + area.getWidth() / 2 - boxWidth / 2;
        x = juce::jmax (4, juce::jmin (x, juce::jmax (4, parentWidth - boxWidth - 4)));
        y = area.getBottom() + gap;
    }

    // The inner jmax keeps the upper limit at 4 or more when the box is taller than the parent, so
    // the top stays in view.
    y = juce::jmax (4, juce::jmin (y, juce::jmax (4, parentHeight - boxHeight - 4)));
    return { x, y };
}
