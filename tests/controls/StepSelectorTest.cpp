// The step selector: which step a value shows, the arrow keys with wrap-around, the popup
// (a real menu on the test display), rebinding, and selectors with too few items.
#include "controls/StepSelector.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Drives a selector bound to a real processor parameter, mostly by calling its mouse and menu
// handlers directly with made-up presses, so only the popup test needs a window. Each test sets a
// normalised value, acts on the selector, then reads the parameter back and compares the shown
// index. A listener counts gestures and writes, which shows that an accepted choice is one
// complete gesture and a rejected one leaves no trace.
juce::MouseEvent pressAt (juce::Component& target, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p (x, y);
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, p, now, 1, false };
}

struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0, writes = 0;
    void parameterValueChanged (int, float) override { ++writes; }
    // The conditional yields the counter itself, not a copy, so the increment lands in begins or
    // ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

// GoogleTest builds a new fixture for every test, so parameter changes don't carry over. The
// processor is a member and therefore outlives the selectors and listeners local to a test body.
struct Fixture : ::testing::Test
{
    void set (const char* id, float normalised)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }
    float get (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    TarnelCompressorProcessor processor;
    const juce::StringArray three { "Fixed", "Fix./Man.", "Manual" };
};
} // namespace

TEST_F (Fixture, ShowsTheNearestStep)
{
    struct Case
    {
        float value;
        std::vector<float> positions;
        int index;
    };
    // Without positions the three steps sit at 0, 0.5 and 1, so 0.74 is nearer to 0.5 and 0.76
    // nearer to 1. With positions given, 0.25 is an exact tie and goes to the lower step, and 0.9
    // lies past the last position, 0.4, and stays on the last step.
    const Case cases[] = {
        { 0.74f, {}, 1 },
        { 0.76f, {}, 2 },
        { 0.0f, {}, 0 },
        { 1.0f, {}, 2 },
        { 0.25f, { 0.0f, 0.5f, 1.0f }, 0 },
        { 0.26f, { 0.0f, 0.5f, 1.0f }, 1 },
        { 0.9f, { 0.0f, 0.2f, 0.4f }, 2 },
    };
    for (const auto& c : cases)
    {
        set ("knee", c.value);
        StepSelector selector (processor.parameters, "knee", three, "KNEE", c.positions);
        EXPECT_EQ (selector.currentIndex(), c.index) << c.value;
        EXPECT_EQ (selector.getShownIndex(), c.index) << c.value;
    }

    StepSelector missing (processor.parameters, "noSuchParameter", three, "X");
    EXPECT_EQ (missing.currentIndex(), 0);
    missing.setIndex (2); // nothing to write, no failure
    EXPECT_EQ (missing.getShownIndex(), 0);
}

TEST_F (Fixture, ArrowsWrapAndOnlyTheRowActs)
{
    StepSelector selector (processor.parameters, "arSelect", three, "A/R");
    selector.setBounds (0, 0, 120, 40);
    ParameterEvents counter;
    auto* p = processor.parameters.getParameter ("arSelect");
    p->addListener (&counter);

    set ("arSelect", 0.0f);
    // Zeroes the counts after the set above. The listener is registered by address, so assigning
    // over it keeps the registration.
    counter = {};
    selector.mouseDown (pressAt (selector, 5.0f, 20.0f)); // left of the first: the last
    EXPECT_FLOAT_EQ (get ("arSelect"), 1.0f);
    EXPECT_EQ (selector.getShownIndex(), 2);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    selector.mouseDown (pressAt (selector, 110.0f, 37.0f)); // right of the last: the first
    EXPECT_FLOAT_EQ (get ("arSelect"), 0.0f);
    // The presses at y 37 and 16 probe the inner edges of the row; 38 and 15 below must already
    // miss. This one steps from index 0 to 1, which is 0.5 with three items.
    selector.mouseDown (pressAt (selector, 102.0f, 16.0f));
    EXPECT_FLOAT_EQ (get ("arSelect"), 0.5f);
    EXPECT_EQ (counter.begins, 3);

    // Above, below and beside the row: nothing.
    for (auto [x, y] : { std::pair { 5.0f, 15.0f }, { 5.0f, 38.0f }, { 110.0f, 5.0f }, { -1.0f, 20.0f }, { 120.0f, 20.0f } })
        selector.mouseDown (pressAt (selector, x, y));
    EXPECT_FLOAT_EQ (get ("arSelect"), 0.5f);
    EXPECT_EQ (counter.begins, 3);
    // The parameter outlives this local counter and would otherwise keep a dangling pointer to it.
    p->removeListener (&counter);
}

TEST_F (Fixture, MenuResultsAndRebinding)
{
    StepSelector selector (processor.parameters, "stereoMode", { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, "STEREO");
    ParameterEvents counter;
    auto* p = processor.parameters.getParameter ("stereoMode");
    p->addListener (&counter);

    // Menu results count from 1, so 3 picks index 2, and 2 of 3 intervals gives 2/3. With four
    // items 5 is the first result out of range, and 0 is what a dismissed menu returns.
    selector.handleMenuResult (3);
    EXPECT_NEAR (get ("stereoMode"), 2.0f / 3.0f, 1.0e-6f);
    EXPECT_EQ (counter.begins, 1);
    for (int unknown : { 0, -1, 5, 99 })
        selector.handleMenuResult (unknown);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.writes, 1);
    p->removeListener (&counter);

    // Rebinding to slot 2 shows and writes slot 2's parameter.
    set ("stereoMode_s2", 1.0f);
    selector.setParameterId ("stereoMode_s2");
    EXPECT_EQ (selector.getShownIndex(), 3);
    selector.setIndex (0);
    EXPECT_FLOAT_EQ (get ("stereoMode_s2"), 0.0f);
    // The first parameter keeps its value, so the write went only to the new binding.
    EXPECT_NEAR (get ("stereoMode"), 2.0f / 3.0f, 1.0e-6f);
}

TEST_F (Fixture, FewerThanTwoItemsWriteNothing)
{
    for (const auto& items : { juce::StringArray { "Only" }, juce::StringArray {} })
    {
        set ("knee", 0.3f);
        StepSelector selector (processor.parameters, "knee", items, "ONE");
        selector.setBounds (0, 0, 120, 40);
        for (float x : { 5.0f, 60.0f, 110.0f })
            selector.mouseDown (pressAt (selector, x, 20.0f));
        selector.setIndex (0);
        // Result 1 would name the only item of the first list, yet it must not write: 0.3 would
        // turn into a step position.
        selector.handleMenuResult (1);
        EXPECT_FLOAT_EQ (get ("knee"), 0.3f);
        EXPECT_EQ (selector.currentIndex(), 0);

        // The image starts fully transparent, so any alpha at the probed pixel comes from the
        // selector's painting.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        juce::Graphics g (image);
        selector.paintEntireComponent (g, false);
        EXPECT_GT (image.getPixelAt (60, 27).getAlpha(), 0); // the window is still drawn
    }
}

// The popup is a real menu window on the test display: a choice is written inside one gesture,
// dismissing it writes nothing.
TEST_F (Fixture, PopupChoiceWritesOneGestureAndDismissingNothing)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display";

    juce::Component window;
    window.setBounds (100, 100, 200, 80);
    StepSelector selector (processor.parameters, "stereoMode", { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, "STEREO");
    selector.setBounds (20, 20, 140, 40);
    window.addAndMakeVisible (selector);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    ParameterEvents counter;
    auto* p = processor.parameters.getParameter ("stereoMode");
    // Set before the listener is added, so this write is not counted among those expected below.
    set ("stereoMode", 0.0f);
    p->addListener (&counter);

    // Recognises the menu by the growing number of desktop components and takes the last one. It
    // returns null if the press opened nothing, which the assertions after each call catch.
    const auto openMenu = [&]() -> juce::Component* {
        const auto before = juce::Desktop::getInstance().getNumComponents();
        selector.mouseDown (pressAt (selector, 70.0f, 25.0f));
        const auto after = juce::Desktop::getInstance().getNumComponents();
        return after > before ? juce::Desktop::getInstance().getComponent (after - 1) : nullptr;
    };

    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // The first down key highlights the first item, so three of them reach the third.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice arrives through the message loop, not inside keyPressed. Waiting for the end of
    // the gesture, the last event of a choice, stops early and gives up after 20 rounds of 20 ms.
    for (int i = 0; i < 20 && counter.ends == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.writes, 1);
    EXPECT_NEAR (get ("stereoMode"), 2.0f / 3.0f, 1.0e-6f); // the third item
    EXPECT_EQ (selector.getShownIndex(), 2);

    menu = openMenu();
    ASSERT_NE (menu, nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the dismissal be delivered first; a mistaken write would only show up once the loop has
    // run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.writes, 1);

    p->removeListener (&counter);
    window.removeFromDesktop();
}
