// Painter components paint only through their function; the wrench button is exactly the
// look-and-feel's background for its properties.
#include "controls/PlateView.h"
#include "controls/WrenchButton.h"
#include "editor/TarnelCompressorEditor.h"
#include "skin/BrovaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The temporary Graphics ends with its statement, so the fill is finished before the image is
// returned. Each call makes new pixels, so painting into one result leaves the next one usable as
// a reference.
juce::Image filled (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colour (0xff336699));
    return image;
}

// Compares exactly, alpha included, over the size of a; both images must have the same size, since
// b's own size is not looked at.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Runs one component through three paints on the same image: without a function, then twice with
// one. Painter needs a default constructor and an assignable paintFunction.
template <typename Painter>
void checkPainter()
{
    Painter painter;
    painter.setBounds (0, 0, 40, 30);

    // A filled background rather than a blank one, so that clearing would show up as well as
    // drawing.
    auto image = filled (40, 30);
    {
        juce::Graphics g (image);
        painter.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (samePixels (image, filled (40, 30)));

    int calls = 0;
    painter.paintFunction = [&calls] (juce::Graphics& g) {
        ++calls;
        g.fillAll (juce::Colours::red);
    };
    {
        juce::Graphics g (image);
        painter.paintEntireComponent (g, false);
    }
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (image.getPixelAt (20, 15), juce::Colours::red);
    {
        juce::Graphics g (image);
        painter.paintEntireComponent (g, false);
    }
    // The count goes up with each paint, so the function is called anew and not replaced by a kept
    // picture.
    EXPECT_EQ (calls, 2);
}
} // namespace

TEST (PainterComponents, PaintOnlyThroughTheirFunction)
{
    checkPainter<PlateView>();
    checkPainter<TarnelCompressorEditor::ChainContent>();
    checkPainter<TarnelCompressorEditor::RatioBlock>();
}

TEST (WrenchButton, PaintsTheLookAndFeelBackgroundOnly)
{
    // Declared before the button and so destroyed after it; the button also lets go of it at the
    // end of the test.
    BrovaneLookAndFeel lookAndFeel;
    WrenchButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.getProperties().set ("style", "capsule");
    button.getProperties().set ("flat", true);
    button.getProperties().set ("icon", "dots");
    button.setBounds (0, 0, 34, 24);
    // With no text the background is all there is to compare.
    EXPECT_TRUE (button.getButtonText().isEmpty());

    for (const bool down : { false, true })
    {
        juce::Image drawn (juce::Image::ARGB, 34, 24, true), expected (juce::Image::ARGB, 34, 24, true);
        {
            juce::Graphics g (drawn);
            button.paintButton (g, false, down);
        }
        {
            juce::Graphics g (expected);
            lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), false, down);
        }
        EXPECT_TRUE (samePixels (drawn, expected)) << down;

        // Not blank: the look-and-feel did draw the key.
        bool any = false;
        for (int y = 0; y < 24 && ! any; ++y)
            for (int x = 0; x < 34 && ! any; ++x)
                any = drawn.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_TRUE (any);
    }
    button.setLookAndFeel (nullptr);
}
