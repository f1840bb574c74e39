/*
    The info box: a light card with a bold title and a paragraph, drawn over a soft drop shadow
    beside the control the pointer rests on. The card's bounds include a margin on every side
    that holds the shadow; the visible box is the bounds reduced by that margin.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HelpCard : public juce::Component
{
public:
    // Hidden, always on top, and transparent to the mouse (children included).
    HelpCard();

    // Lays out the title and the paragraph at a scale and sets the card's size to fit them:
    // width 2 x margin + round(272 x scale), height 2 x margin + round(2 x inset + text + 2).
    void layoutHelpCard (const juce::String& newTitle, const juce::String& newParagraph, float newScale);

    // Puts the laid-out card beside a target area of a parent of the given size (both in the
    // parent's pixels), makes it visible and brings it to the front without focus.
    void showBeside (juce::Rectangle<int> targetArea, int parentWidth, int parentHeight);

    void paint (juce::Graphics& g) override;

    float getScale() const noexcept { return scale; }
    float getInset() const noexcept { return inset; }
    int getMargin() const noexcept { return margin; }
    const juce::TextLayout& getTextLayout() const noexcept { return textLayout; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getParagraph() const noexcept { return paragraph; }

private:
    float scale = 1.0f;
    float inset = 11.0f;
    int margin = 14;
    juce::TextLayout textLayout;
    juce::String title, paragraph; // the text last laid out

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpCard)
};

// Top-left corner of the visible box of a card (boxWidth x boxHeight) beside a target area in
// a parent of parentWidth x parentHeight: right of the area, else left of it, else centred
// below it; never nearer than 4 px to the left or top edge, and 4 px inside the right and
// bottom edges when there is room. gap is the space between area and box.
juce::Point<int> helpCardBoxPosition (juce::Rectangle<int> targetArea, int boxWidth, int boxHeight, int gap,
                                      int parentWidth, int parentHeight);
