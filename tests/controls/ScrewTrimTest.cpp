// The screw trim's layout (offset from either edge, caption space) and the slot's angle.
#include "controls/ScrewTrim.h"

#include <gtest/gtest.h>

#include <cmath>

// A negative offset counts from the right edge, so the centre moves with the width: 120 - 26 = 94
// and 200 - 26 = 174. A positive one counts from the left, and 0 means the middle.
TEST (ScrewTrim, NegativeOffsetKeepsTheDistanceFromTheRightEdge)
{
    ScrewTrim trim;
    trim.centreOffset = -26;
    for (int width : { 120, 200 })
    {
        trim.setBounds (0, 0, width, 50);
        EXPECT_FLOAT_EQ (trim.screwCentreX(), (float) width - 26.0f);
        EXPECT_NEAR (trim.slider.getBounds().toFloat().getCentreX(), width - 26.0f, 0.5f) << width;
        // The caption takes 13 of the 50 pixels.
        EXPECT_EQ (trim.slider.getHeight(), 37);
    }

    // Assigning the offset does not lay out anything by itself, hence the call to resized. The
    // width is still 200 from the loop, so offset 0 gives 100.
    trim.centreOffset = 26;
    trim.resized();
    EXPECT_NEAR (trim.slider.getBounds().toFloat().getCentreX(), 26.0f, 0.5f);
    trim.centreOffset = 0;
    trim.resized();
    EXPECT_NEAR (trim.slider.getBounds().toFloat().getCentreX(), 100.0f, 0.5f);
}

TEST (ScrewTrim, HiddenCaptionGivesTheScrewTheFullHeight)
{
    ScrewTrim trim;
    trim.setBounds (0, 0, 100, 50);
    EXPECT_FLOAT_EQ (trim.screwDiameter(), 37.0f);
    trim.captionShown = false;
    trim.resized();
    EXPECT_FLOAT_EQ (trim.screwDiameter(), 50.0f);
    EXPECT_EQ (trim.slider.getBounds(), juce::Rectangle<int> (25, 0, 50, 50));

    // 5 - 13 would be negative; the diameter must stop at 0, and painting must cope with that.
    trim.setBounds (0, 0, 100, 5); // shorter than the caption: no screw, no failure
    trim.captionShown = true;
    trim.resized();
    EXPECT_FLOAT_EQ (trim.screwDiameter(), 0.0f);
    juce::Image image (juce::Image::ARGB, 100, 5, true);
    juce::Graphics g (image);
    trim.paintEntireComponent (g, false);
}

TEST (ScrewTrim, TheSlotTurnsFromMinus140ToPlus140Degrees)
{
    ScrewTrim trim;
    // Set before the bounds, so the layout they trigger already gives the screw the full 100
    // pixels.
    trim.captionShown = false;
    trim.setBounds (0, 0, 120, 100);
    trim.setEndCaptions ("-", "+");

    const auto d = 100.0f, cx = 60.0f, cy = 50.0f + 0.3f;
    // The unit for the probe distances, about 27 pixels: 0.55 * l is some 15 pixels from the
    // centre.
    const auto l = 0.86f * 0.64f * (d - 2.0f) * 0.5f;
    const auto brightness = [] (const juce::Image& image, juce::Point<float> p) {
        const auto c = image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
        return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
    };

    for (auto [value, degrees] : { std::pair { 0.0, -140.0f }, { 0.5, 0.0f }, { 1.0, 140.0f } })
    {
        trim.slider.setValue (value, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 120, 100, true);
        {
            juce::Graphics g (image);
            trim.paintEntireComponent (g, false);
        }
        const auto a = juce::degreesToRadians (degrees);
        // Image y runs downwards, so positive angles turn clockwise; at 0 degrees the slot is
        // horizontal.
        const juce::Point<float> along (std::cos (a), std::sin (a)), across (-std::sin (a), std::cos (a));
        const juce::Point<float> centre (cx, cy);
        // Dark on both sides of the centre along the slot, and brighter at right angles to it:
        // together they pin the angle, which darkness alone would not.
        for (float t : { 0.35f, 0.55f, -0.35f })
            EXPECT_LT (brightness (image, centre + along * (t * l)), 60) << degrees << " along " << t;
        for (float t : { 0.45f, -0.45f })
            EXPECT_GT (brightness (image, centre + across * (t * l)), 90) << degrees << " across " << t;
    }
}
