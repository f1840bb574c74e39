// The FET ratio keys over a real processor's ratio parameter: the tables, the click rule,
// one undo step per click and the keys' looks following the parameter.
#include "controls/RatioKeys.h"

#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/CircuitSkin.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

using namespace brovane;

namespace
{
struct RatioFixture : ::testing::Test
{
    TarnelCompressorProcessor processor;
    juce::Component block;
    std::array<juce::TextButton, 4> buttons;
    std::unique_ptr<RatioKeys> keys;
    juce::RangedAudioParameter* ratio = processor.parameters.getParameter ("ratio");

    RatioFixture()
    {
        block.setSize (120, 260);
        for (int k = 0; k < 4; ++k)
        {
            block.addAndMakeVisible (buttons[(size_t) k]);
            buttons[(size_t) k].setBounds (60, 40 + k * 50, 40, 44);
        }
        keys = std::make_unique<RatioKeys> (RatioKeys::Keys { &buttons[0], &buttons[1], &buttons[2], &buttons[3] });
    }

    void setRatio (float r)
    {
        ratio->setValueNotifyingHost (ratio->convertTo0to1 (r));
    }

    // Lit keys as a mask (bit 3 = key 0).
    int lit() const
    {
        int mask = 0;
        for (int k = 0; k < 4; ++k)
            if (buttons[(size_t) k].getToggleState())
                mask |= 1 << (3 - k);
        return mask;
    }

    double shadowOf (int k) const
    {
        return (double) buttons[(size_t) k].getProperties()["topShadow"];
    }
};
} // namespace

TEST (RatioTables, MaskOfARatio)
{
    struct Case
    {
        double ratio;
        int mask;
    };
    for (auto c : { Case { 40.0, 15 }, Case { 38.5, 15 }, Case { 38.4, 14 }, Case { 37.0, 14 }, Case { 6.0, 1 },
                    Case { 23.5, 3 }, Case { 1.0, 1 }, Case { 20.0, 8 }, Case { 26.5, 6 }, Case { 29.5, 12 } })
        EXPECT_EQ (ratioToButtonMask (c.ratio), c.mask) << c.ratio;

    for (int mask = 0; mask < 16; ++mask)
    {
        const double r = ratioForButtonMask (mask);
        const bool hasRatio = ! (mask == 0 || mask == 5 || mask == 9 || mask == 10 || mask == 11 || mask == 13);
        EXPECT_EQ (r > 0.0, hasRatio) << mask;
        if (hasRatio)
        {
            EXPECT_EQ (ratioToButtonMask (r), mask) << mask;
        }
    }
}

TEST (RatioTables, ClickRule)
{
    EXPECT_EQ (ratioClickMask (14, 1, false), 4); // plain click on a lit key: that key alone
    EXPECT_EQ (ratioClickMask (2, 0, true), 14);  // Shift on 20 while 8 is lit: 20 + 12 + 8
    EXPECT_EQ (ratioClickMask (14, 1, true), 10); // Shift on the middle of a run: a gap
    EXPECT_EQ (ratioClickMask (14, 0, true), 6);  // Shift on the end of a run: shorter run
    EXPECT_EQ (ratioClickMask (1, 3, true), 0);   // the last key taken out
}

TEST_F (RatioFixture, KeysShowTheRatio)
{
    ASSERT_NE (ratio, nullptr);
    struct Case
    {
        float ratio;
        int mask;
    };
    for (auto c : { Case { 40.0f, 15 }, Case { 38.5f, 15 }, Case { 37.0f, 14 }, Case { 6.0f, 1 }, Case { 23.5f, 3 } })
    {
        setRatio (c.ratio);
        keys->refresh (ratio);
        EXPECT_EQ (lit(), c.mask) << c.ratio;
    }

    keys->refresh (nullptr); // no parameter: nothing happens
    EXPECT_EQ (lit(), 3);
}

TEST_F (RatioFixture, ClicksWriteOneUndoStepEach)
{
    setRatio (8.0f);
    keys->refresh (ratio);
    const int steps = processor.getNumUndoSteps();

    keys->click (ratio, 0, true); // Shift on 20 with 8 lit
    EXPECT_FLOAT_EQ ((float) RatioKeys::plainRatio (*ratio), 34.0f);
    EXPECT_EQ (lit(), 14);
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);
    EXPECT_FALSE (keys->writing);

    keys->click (ratio, 1, true); // Shift on 12 of 20 + 12 + 8: no ratio for the gap
    EXPECT_FLOAT_EQ ((float) RatioKeys::plainRatio (*ratio), 34.0f);
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);

    keys->click (ratio, 1, false); // plain click on a lit key
    EXPECT_FLOAT_EQ ((float) RatioKeys::plainRatio (*ratio), 12.0f);
    EXPECT_EQ (lit(), 4);
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 2);

    processor.undo();
    EXPECT_FLOAT_EQ ((float) RatioKeys::plainRatio (*ratio), 34.0f);
}

TEST_F (RatioFixture, KeysAreStyledAndShadowsFollowTheKeyAbove)
{
    for (int k = 0; k < 4; ++k)
    {
        const auto& props = buttons[(size_t) k].getProperties();
        EXPECT_EQ (props["style"].toString(), "capstack");
        EXPECT_EQ ((bool) props["roundTop"], k == 0);
        EXPECT_EQ ((bool) props["roundBottom"], k == 3);
        EXPECT_FALSE (buttons[(size_t) k].getClickingTogglesState());
    }

    // Ratio 4 is the default-range start: only the last key lit. The first refresh styles
    // even though the states match.
    setRatio (4.0f);
    for (auto& b : buttons)
        b.setToggleState (false, juce::dontSendNotification);
    buttons[3].setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (keys->styled);
    keys->refresh (ratio);
    EXPECT_TRUE (keys->styled);
    EXPECT_DOUBLE_EQ (shadowOf (0), 0.35);
    for (int k = 1; k < 4; ++k)
        EXPECT_DOUBLE_EQ (shadowOf (k), 0.65) << k;

    setRatio (28.0f); // 20 + 12
    keys->refresh (ratio);
    EXPECT_DOUBLE_EQ (shadowOf (0), 0.35);
    EXPECT_DOUBLE_EQ (shadowOf (1), 0.15);
    EXPECT_DOUBLE_EQ (shadowOf (2), 0.15);
    EXPECT_DOUBLE_EQ (shadowOf (3), 0.65);
}

TEST_F (RatioFixture, PaintsWellLabelsAndHeadingInBothLayouts)
{
    setRatio (20.0f);
    keys->refresh (ratio);
    const auto none = juce::Colours::transparentBlack;
    for (bool compact : { false, true })
    {
        keys->compact = compact;
        if (compact)
            for (int k = 0; k < 4; ++k)
                buttons[(size_t) k].setBounds (10 + k * 26, 30, 24, 30);
        for (int circuit : { 3, 4 })
        {
            const auto image = kittest::render (block.getWidth(), block.getHeight(), [&] (juce::Graphics& g) { keys->paint (g, *circuitSkin (circuit)); });
            // The well under the keys is #0A0A0B (darker where a shadow falls); heading and
            // labels leave ink elsewhere.
            const auto key = buttons[1].getBounds().getCentre();
            EXPECT_EQ (image.getPixelAt (key.x, key.y).getAlpha(), 255) << compact;
            EXPECT_LE (kittest::brightness (image.getPixelAt (key.x, key.y)), 3.0f * 0x0b) << compact;
            const auto label = compact ? juce::Rectangle<int> (0, 60, 120, 30) : juce::Rectangle<int> (0, 40, 53, 200);
            EXPECT_GT (kittest::countDiffering (image, none, label), 10) << compact << circuit;
            EXPECT_GT (kittest::countDiffering (image, none, { 0, 0, 120, 28 }), 10) << compact << circuit;
        }
    }
}

TEST_F (RatioFixture, PaintsThroughTheEditorsRatioBlock)
{
    TarnelCompressorEditor::RatioBlock ratioBlock;
    ratioBlock.setSize (block.getWidth(), block.getHeight());
    const CircuitSkin* current = nullptr;
    keys->attachTo (ratioBlock, [&] { return current; });
    for (auto& b : buttons)
        EXPECT_EQ (b.getParentComponent(), &ratioBlock);

    setRatio (12.0f);
    keys->refresh (ratio);
    const auto paintBlock = [&] { return kittest::render (ratioBlock.getWidth(), ratioBlock.getHeight(), [&] (juce::Graphics& g) { ratioBlock.paint (g); }); };
    const auto plain = paintBlock();
    const auto direct = kittest::render (block.getWidth(), block.getHeight(), [&] (juce::Graphics& g) { keys->paint (g, *circuitSkin (0)); });
    EXPECT_TRUE (kittest::sameImage (plain, direct));

    current = circuitSkin (4); // a light plate: labels drawn in another colour
    EXPECT_FALSE (kittest::sameImage (paintBlock(), plain));
}
