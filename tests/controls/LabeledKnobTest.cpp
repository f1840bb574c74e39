// The labeled knob: value texts, value maps and their reset by an attachment, typed entry
// (as one change gesture and one undo step), the highlight on an injected clock, and where a
// value change repaints.
#include "controls/BridgeEditDepth.h"
#include "controls/LabeledKnob.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/KnobArt.h"

#include "processor/dsp/CircuitRegistry.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Builds a left-to-itself mouse event for direct calls to a component's handlers. The position is
// in the target's own coordinates, no modifier keys are held, and the press point and press time
// equal the current ones. The target is also the event component, which lets a test pretend that a
// click came from a child.
juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, position, now, clicks, false };
}

// Paints the component and its children into an image that starts out fully transparent. Pixels
// that nothing paints keep an alpha of 0, which the scale style test at the end depends on.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Bounding box of the pixels that differ between two images of one size (empty when none).
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // The loops run over the size of the first image and read both at the same coordinates, so the
    // second must be at least as large.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
            {
                const juce::Rectangle<int> px (x, y, 1, 1);
                // The first differing pixel replaces the empty rectangle instead of being joined
                // to it. Differences at (3, 4) and (7, 5) give x 3, y 4, width 5, height 2.
                area = any ? area.getUnion (px) : px;
                any = true;
            }
    return area;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    return differingArea (a, b).isEmpty();
}

// Counts gesture starts and ends separately, so a test can tell an unclosed gesture from a missing
// one. Value changes are ignored. It has to be removed from the parameter before it is destroyed.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
};

// A knob on a fixed clock whose pointer test the test decides.
struct ClockedKnob
{
    explicit ClockedKnob (const juce::String& suffix = {})
        : knob ("ATTACK", suffix)
    {
        // Both callbacks capture this object's address, so it must stay where it was built. A
        // copied or moved instance would carry callbacks that still read the old one.
        knob.setClock ([this] { return now; });
        knob.setHoverTest ([this] { return hovered; });
        knob.setBounds (0, 0, 180, 200);
        knob.slider.setRange (0.0, 10.0);
    }

    // The clock and the hover flag are declared before the knob, so they are ready before it is
    // built and outlive it when the members are destroyed in reverse order.
    juce::uint32 now = 5000;
    bool hovered = false;
    LabeledKnob knob;
};
} // namespace

TEST (LabeledKnob, FormatsValuesBySuffix)
{
    struct Case
    {
        const char* suffix;
        double value;
        const char* text;
    };
    // Milliseconds and hertz change unit for the 1500 and 2000 cases. Below that, decimals are cut
    // and not rounded: 999.9 ms reads 999 and 440.7 Hz reads 440. Percent cuts too, so 0.257 reads
    // 25%. With no suffix, the two ends are words and 0.5 is a percentage.
    const Case cases[] = {
        { "", 0.0, "Hard" },
        { "", 1.0, "Soft" },
        { "", 0.5, "50%" },
        { " ms", 1500.0, "1.5 s" },
        { " ms", 999.9, "999 ms" },
        { " Hz", 2000.0, "2.0 kHz" },
        { " Hz", 440.7, "440 Hz" },
        { "%", 0.257, "25%" },
        { ":1", 4.0, "4.0:1" },
        { " dB", -3.25, "-3.2 dB" },
    };
    for (const auto& c : cases)
    {
        LabeledKnob knob ("X", c.suffix);
        // The wide range keeps setValue from clamping the case values. A new slider spans 0 to 10,
        // which would turn 1500 into 10 and -3.25 into 0.
        knob.slider.setRange (-10000.0, 10000.0);
        knob.slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.formatValue(), juce::String (c.text)) << c.suffix << " " << c.value;
    }

    LabeledKnob custom ("X", "%");
    // The text function wins over the suffix: by the % rule, 0.25 would read 25%.
    custom.setValueTextFunction ([] (double v) { return "v=" + juce::String (v, 2); });
    custom.slider.setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (custom.formatValue(), "v=0.25");
}

TEST (LabeledKnob, SteppedValuesSpreadInsideTheRangeAndSnapWhileDragged)
{
    LabeledKnob knob ("RATIO", ":1");
    knob.setBounds (0, 0, 180, 200);
    knob.slider.setRange (0.0, 10.0);
    knob.setSteppedValues ({ 1.0, 2.0, 4.0 }, {});

    // The three steps sit evenly between 0.02 and 0.98, which are 0.48 apart. The range ends 0 and
    // 10 take the remaining positions 0 and 1, so values outside the steps still have a place on
    // the travel.
    const double values[] = { 0.0, 1.0, 2.0, 4.0, 10.0 };
    const double positions[] = { 0.0, 0.02, 0.5, 0.98, 1.0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (knob.slider.valueToProportionOfLength (values[i]), positions[i], 1.0e-6) << values[i];
    // Only the steps themselves are listed here. The two pairs added for the range ends are part
    // of the slider's mapping but not of stepPositions.
    ASSERT_EQ (knob.stepPositions.size(), 3u);
    EXPECT_NEAR (knob.stepPositions[1], 0.5f, 1.0e-6f);

    // A drag to the middle of the travel lands on the middle step.
    const auto attempted = knob.slider.proportionOfLengthToValue (0.53);
    // Position 0.53 lies between step 2 at 0.5 and step 4 at 0.98, so it reads as 2 + 2 x 0.03 /
    // 0.48 = 2.125, and the snap for a drag brings it to 2.
    knob.slider.setValue (knob.slider.snapValue (attempted, juce::Slider::absoluteDrag));
    EXPECT_EQ (knob.slider.getValue(), 2.0);

    // And a real drag: 95 px up from the bottom of a 190 px travel.
    knob.slider.setValue (1.0);
    auto& s = knob.slider;
    const juce::Point<float> start (50.0f, 100.0f);
    // The press must come first, because the slider measures the drag from the position and value
    // it stores there. On a 190 px travel, 57 px is 0.3, which moves step 1 from 0.02 to 0.32.
    // That reads as 1.625 and snaps to 2.
    s.mouseDown (mouseEventAt (s, start, 1));
    s.mouseDrag (mouseEventAt (s, start.translated (0.0f, -57.0f), 1));
    s.mouseUp (mouseEventAt (s, start.translated (0.0f, -57.0f), 1));
    EXPECT_EQ (s.getValue(), 2.0);
}

TEST (LabeledKnob, StepsEndingAtTheRangeEndAddNoTopPair)
{
    LabeledKnob knob ("MODE", "");
    knob.slider.setRange (0.0, 4.0);
    // Given positions are used as they are. The last step is already the range maximum at position
    // 1, so no pair follows it, while the first step is above the minimum and still gets a (0, 0)
    // pair below it.
    knob.setSteppedValues ({ 1.0, 2.0, 4.0 }, { 0.1f, 0.5f, 1.0f });
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (4.0), 1.0, 1.0e-9);
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (3.0), 0.75, 1.0e-6); // 2..4 spans 0.5..1
    EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.05), 0.5, 1.0e-6); // (0, 0) .. (1, 0.1)

    // Fewer than two values leave the map as it was.
    knob.setSteppedValues ({ 3.0 }, {});
    EXPECT_EQ (knob.stepPositions.size(), 3u);
}

TEST (LabeledKnob, ClampAppliesOnlyToDraggedValues)
{
    LabeledKnob knob ("X", " dB");
    knob.slider.setRange (0.0, 10.0);
    knob.setValueClampFunction ([] (double v) { return std::min (v, 6.0); });
    // A value set from code passes the clamp untouched. The limit of 6 is applied in snapValue,
    // and there only for the drag modes, so 9 survives with notDragging and becomes 6 in both
    // kinds of drag.
    knob.slider.setValue (9.0);
    EXPECT_EQ (knob.slider.getValue(), 9.0);
    EXPECT_EQ (knob.slider.snapValue (9.0, juce::Slider::notDragging), 9.0);
    EXPECT_EQ (knob.slider.snapValue (9.0, juce::Slider::absoluteDrag), 6.0);
    EXPECT_EQ (knob.slider.snapValue (9.0, juce::Slider::velocityDrag), 6.0);
}

TEST (LabeledKnob, ClearingRestoresTheRangeFromBeforeTheFirstMap)
{
    LabeledKnob knob ("X", " Hz");
    knob.slider.setRange (20.0, 2000.0, 1.0);
    // The map takes over the slider's value conversion: half the travel is now 200, where the
    // plain range would give 1010.
    knob.setContinuousMap ({ 20.0, 200.0, 2000.0 }, { 0.0f, 0.5f, 1.0f });
    EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.5), 200.0, 1.0e-9);
    // Two more maps are laid over the first one. Clearing must therefore return to the range saved
    // before the first map, not to the map that was active just before.
    knob.setSteppedValues ({ 100.0, 500.0 }, {});
    knob.setContinuousMap ({ 20.0, 1000.0, 2000.0 }, { 0.0f, 0.9f, 1.0f });
    // The tolerance is wider here because 0.9f is about 2.4e-8 below 0.9. The upper segment climbs
    // 1000 over 0.1 of the travel, so that gap becomes an error of about 0.00024.
    EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.9), 1000.0, 1.0e-3);

    knob.clearValueMaps();
    EXPECT_TRUE (knob.stepPositions.empty());
    EXPECT_EQ (knob.slider.getMinimum(), 20.0);
    EXPECT_EQ (knob.slider.getMaximum(), 2000.0);
    EXPECT_EQ (knob.slider.getInterval(), 1.0);
    // With the map gone the travel is linear again: (20 + 2000) / 2 = 1010. The interval of 1 has
    // to come back as well, since a map replaces the whole range object.
    EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.5), 1010.0, 1.0e-9);

    // Unequal or too short maps are ignored.
    knob.setContinuousMap ({ 1.0, 2.0 }, { 0.0f });
    knob.setContinuousMap ({ 1.0 }, { 0.0f });
    EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.5), 1010.0, 1.0e-9);
}

TEST (LabeledKnob, AnAttachmentRemovesTheMapAndReapplyBringsItBack)
{
    TarnelCompressorProcessor processor;
    auto* release = processor.parameters.getParameter ("release");
    ASSERT_NE (release, nullptr);

    LabeledKnob knob ("RELEASE", " ms");
    // The attachment comes before the map because its constructor gives the slider the parameter's
    // own range. In the opposite order the map would be lost at once.
    auto attachment = std::make_unique<juce::SliderParameterAttachment> (*release, knob.slider);
    knob.setContinuousMap ({ 5.0, 100.0, 5000.0 }, { 0.0f, 0.5f, 1.0f });
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (100.0), 0.5, 1.0e-9);

    // The new attachment is built before the old one is released, and its constructor overwrites
    // the range. 100 ms then no longer sits at half travel until the map is applied again.
    attachment = std::make_unique<juce::SliderParameterAttachment> (*release, knob.slider);
    EXPECT_GT (std::abs (knob.slider.valueToProportionOfLength (100.0) - 0.5), 0.01);

    knob.reapplyValueMap();
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (100.0), 0.5, 1.0e-9);

    // The stepped map comes back the same way.
    knob.setSteppedValues ({ 50.0, 100.0, 200.0 }, {});
    attachment = std::make_unique<juce::SliderParameterAttachment> (*release, knob.slider);
    // Reapplying restores the map that was set last: now the stepped one, whose middle step of 100
    // sits at 0.5.
    knob.reapplyValueMap();
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (100.0), 0.5, 1.0e-6);
}

TEST (LabeledKnob, TypedEntryReadsUnitsAndAlwaysCloses)
{
    struct Case
    {
        const char* suffix;
        const char* text;
        double expected;
    };
    // Units scale the number, so 1.5s on a millisecond knob is 1500 and 50 on a percent knob is
    // 0.5. A comma counts as a decimal point. Text for minus infinity gives the range minimum,
    // 99999 is limited to the maximum of 5000, and text without a number leaves the starting value
    // of 7.
    const Case cases[] = {
        { " dB", "-inf", 0.0 },
        { " ms", "1.5s", 1500.0 },
        { " ms", "250ms", 250.0 },
        { " Hz", "2k", 2000.0 },
        { "%", "50", 0.5 },
        { " dB", "3,5", 3.5 },
        { " dB", ".", 7.0 },
        { " dB", "", 7.0 },
        { " dB", "abc", 7.0 },
        { " dB", "-", 7.0 },
        { " ms", "99999", 5000.0 },
        { " dB", "\xe2\x88\x9e", 0.0 },
    };
    for (const auto& c : cases)
    {
        ClockedKnob k (c.suffix);
        auto& knob = k.knob;
        knob.slider.setRange (0.0, 5000.0);
        // The starting value of 7 differs from the range minimum of 0, so an entry that was
        // ignored can be told from one that went to the minimum.
        knob.slider.setValue (7.0, juce::dontSendNotification);
        knob.typedEntryEnabled = true;

        const auto caption = knob.captionArea().getCentre();
        knob.mouseDoubleClick (mouseEventAt (knob, caption, 2));
        ASSERT_NE (knob.getTypedEditor(), nullptr) << c.text;
        // The editor opens with the value text up to its first space, so 7.0 dB is offered as 7.0.
        // A text without a space, such as a percentage, is offered whole.
        EXPECT_EQ (knob.getTypedEditor()->getText(), knob.formatValue().upToFirstOccurrenceOf (" ", false, false));

        // The conversion from UTF-8 is needed for the case written as escaped bytes, since a plain
        // char pointer is expected to hold ASCII.
        knob.getTypedEditor()->setText (juce::String::fromUTF8 (c.text), juce::dontSendNotification);
        knob.commitTypedValue (true);
        EXPECT_EQ (knob.getTypedEditor(), nullptr);
        EXPECT_EQ (knob.getNumChildComponents(), 1); // the slider alone
        EXPECT_NEAR (knob.slider.getValue(), c.expected, 1.0e-9) << c.suffix << " " << c.text;
    }

    // Off, outside the caption, or on the slider: no editor.
    ClockedKnob k;
    k.knob.mouseDoubleClick (mouseEventAt (k.knob, k.knob.captionArea().getCentre(), 2));
    EXPECT_EQ (k.knob.getTypedEditor(), nullptr);
    k.knob.typedEntryEnabled = true;
    k.knob.mouseDoubleClick (mouseEventAt (k.knob, k.knob.knobArea().getCentre(), 2));
    EXPECT_EQ (k.knob.getTypedEditor(), nullptr);
    // The position alone would fall in the caption, but the event component is the slider. The
    // knob has to look at both, or a double click on its child could open the editor.
    k.knob.mouseDoubleClick (mouseEventAt (k.knob.slider, k.knob.captionArea().getCentre(), 2));
    EXPECT_EQ (k.knob.getTypedEditor(), nullptr);

    // Escape drops the text.
    k.knob.mouseDoubleClick (mouseEventAt (k.knob, k.knob.captionArea().getCentre(), 2));
    ASSERT_NE (k.knob.getTypedEditor(), nullptr);
    k.knob.getTypedEditor()->setText ("3");
    k.knob.commitTypedValue (false);
    EXPECT_EQ (k.knob.getTypedEditor(), nullptr);
    EXPECT_EQ (k.knob.slider.getValue(), 0.0);
}

TEST (LabeledKnob, TypedEntryIsOneGestureAndOneUndoStep)
{
    TarnelCompressorProcessor processor;
    auto* release = processor.parameters.getParameter ("release");
    ASSERT_NE (release, nullptr);
    // The counter is declared after the processor and so is destroyed before it, which is why it
    // is removed by hand at the end of the test.
    GestureCounter gestures;
    release->addListener (&gestures);

    ClockedKnob k (" ms");
    auto& knob = k.knob;
    juce::SliderParameterAttachment attachment (*release, knob.slider);
    knob.setBoundParameter (release);
    knob.typedEntryEnabled = true;
    // Steps are compared with this count, so the test does not depend on what building the
    // processor and attaching the slider left in the history.
    const auto stepsBefore = processor.getNumUndoSteps();

    knob.mouseDoubleClick (mouseEventAt (knob, knob.captionArea().getCentre(), 2));
    ASSERT_NE (knob.getTypedEditor(), nullptr);
    knob.getTypedEditor()->setText ("1.5s");
    // Return goes through the editor's own message, which closes it from inside its callback.
    knob.getTypedEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The Return key only posts a message. The editor stays open until the message loop delivers
    // it, so the checks below need this wait.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EXPECT_EQ (knob.getTypedEditor(), nullptr);
    EXPECT_NEAR (release->convertFrom0to1 (release->getValue()), 1500.0f, 0.5f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (processor.getNumUndoSteps(), stepsBefore + 1);
    // The pointer is not over the knob here, so the typed entry itself must cause the highlight.
    // The fixed clock keeps it from running out during the wait above.
    EXPECT_TRUE (knob.isHighlighted());

    // Text that holds no number opens no gesture.
    knob.mouseDoubleClick (mouseEventAt (knob, knob.captionArea().getCentre(), 2));
    knob.getTypedEditor()->setText (".");
    knob.commitTypedValue (true);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (processor.getNumUndoSteps(), stepsBefore + 1);

    release->removeListener (&gestures);
}

TEST (LabeledKnob, HighlightFollowsHoverBridgeEditsAndDrags)
{
    ClockedKnob k;
    auto& knob = k.knob;
    knob.setCaption ("ATTACK");

    // Not hovered, no bridge edit: no highlight.
    knob.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FALSE (knob.isHighlighted());

    // Hovered: highlighted until now + 1000, cleared at the first tick after.
    k.hovered = true;
    // The synchronous notification makes the knob react before the next line runs; an asynchronous
    // one would need the message loop.
    knob.slider.setValue (4.0, juce::sendNotificationSync);
    EXPECT_TRUE (knob.isHighlighted());
    EXPECT_TRUE (knob.isTimerRunning());
    // The change came at 5000, so the highlight runs until 6000. At 5999 a tick must leave both
    // the highlight and the timer alone.
    k.now += 999;
    knob.timerCallback();
    EXPECT_TRUE (knob.isHighlighted());
    EXPECT_TRUE (knob.isTimerRunning());
    k.now += 1;
    // At exactly 6000 the highlight is already over by the clock alone. The tick after it is what
    // stops the timer.
    EXPECT_FALSE (knob.isHighlighted());
    knob.timerCallback();
    EXPECT_FALSE (knob.isTimerRunning());

    // A bridge edit highlights without hover.
    k.hovered = false;
    {
        // The edit scope covers just the value change. The highlight outlives it, because the end
        // time is set at the moment of the change.
        const brovane::ScopedBridgeEdit edit;
        knob.slider.setValue (5.0, juce::sendNotificationSync);
    }
    EXPECT_TRUE (knob.isHighlighted());
    k.now += 1000;
    EXPECT_FALSE (knob.isHighlighted());

    // Switched off: never.
    knob.highlightEnabled = false;
    k.hovered = true;
    knob.slider.setValue (6.0, juce::sendNotificationSync);
    knob.sliderDragStarted (&knob.slider);
    EXPECT_FALSE (knob.isHighlighted());
    // The drag is ended while highlighting is still off, so no open drag is carried into the next
    // part.
    knob.sliderDragEnded (&knob.slider);
    knob.highlightEnabled = true;

    // A drag holds the highlight however long it lasts, and one second after it.
    k.hovered = false;
    knob.sliderDragStarted (&knob.slider);
    // A minute passes without a value change, far beyond the one second limit, and the tick must
    // still not clear the highlight. The second is counted from the end of the drag.
    k.now += 60000;
    knob.timerCallback();
    EXPECT_TRUE (knob.isHighlighted());
    knob.sliderDragEnded (&knob.slider);
    k.now += 999;
    EXPECT_TRUE (knob.isHighlighted());
    k.now += 1;
    EXPECT_FALSE (knob.isHighlighted());
}

TEST (LabeledKnob, HighlightShowsTheValueInTheCaption)
{
    BrovaneLookAndFeel lookAndFeel;
    ClockedKnob k;
    auto& knob = k.knob;
    knob.setLookAndFeel (&lookAndFeel);
    knob.slider.setValue (3.0, juce::dontSendNotification);
    const auto plain = render (knob);

    k.hovered = true;
    // Setting 3 again directly would change nothing and send no notification, so the value goes
    // through 4 to start the highlight.
    knob.slider.setValue (4.0, juce::sendNotificationSync);
    knob.slider.setValue (3.0, juce::sendNotificationSync); // the cap back where it was, the value in the caption
    ASSERT_TRUE (knob.isHighlighted());
    const auto lit = render (knob);
    const auto changed = differingArea (plain, lit);
    EXPECT_FALSE (changed.isEmpty());
    // Text may reach two pixels above or below the caption area, but no further to the sides.
    // Anything that changed elsewhere would mean that the highlight alters more than the caption.
    EXPECT_TRUE (knob.captionArea().toNearestInt().expanded (0, 2).contains (changed)) << changed.toString();

    k.now += 1000;
    knob.timerCallback();
    EXPECT_TRUE (sameImage (plain, render (knob)));
    knob.setLookAndFeel (nullptr);
}

// Both renders are complete, so the test compares pictures and not repaint calls. It shows that
// pixels outside the knob and the caption do not depend on the value, which is what makes a
// partial repaint enough.
TEST (LabeledKnob, AValueChangeRepaintsOnlyTheKnobAndTheCaption)
{
    BrovaneLookAndFeel lookAndFeel;
    for (int circuit = 0; circuit <= numCircuits; ++circuit) // each circuit's skin, then the default
    {
        ClockedKnob k;
        auto& knob = k.knob;
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSkin (brovane::circuitSkin (circuit));
        knob.setTickLabels ({ "0", "2", "4", "6", "8", "10" });
        knob.slider.setValue (2.0, juce::dontSendNotification);
        const auto before = render (knob);
        k.hovered = true;
        knob.slider.setValue (7.0, juce::sendNotificationSync);
        const auto after = render (knob);

        const auto changed = differingArea (before, after);
        EXPECT_FALSE (changed.isEmpty()) << circuit;
        // Rounding outwards keeps partly covered edge pixels inside. The union is one bounding
        // box, so it also takes in the space between the two areas.
        const auto allowed = knob.knobArea().getSmallestIntegerContainer().getUnion (
            knob.captionArea().getSmallestIntegerContainer().expanded (0, 2));
        EXPECT_TRUE (allowed.contains (changed)) << circuit << ": " << changed.toString();
        knob.setLookAndFeel (nullptr);
    }
}

TEST (LabeledKnob, ANullSkinPaintsAsCircuitZero)
{
    BrovaneLookAndFeel lookAndFeel;
    LabeledKnob plain ("INPUT", " dB"), zero ("INPUT", " dB");
    for (auto* knob : { &plain, &zero })
    {
        knob->setLookAndFeel (&lookAndFeel);
        knob->setBounds (0, 0, 180, 200);
        knob->slider.setRange (-20.0, 20.0);
        knob->slider.setValue (5.0, juce::dontSendNotification);
        knob->setTickLabels ({ "-20", "0", "+20" });
    }
    zero.setSkin (brovane::circuitSkin (0));
    EXPECT_TRUE (sameImage (render (plain), render (zero)));
    // The addresses are compared: without a skin, the knob refers to the very object of circuit 0
    // and not to an equal copy.
    EXPECT_EQ (&plain.getSkin(), brovane::circuitSkin (0));
    plain.setLookAndFeel (nullptr);
    zero.setLookAndFeel (nullptr);
}

TEST (LabeledKnob, ASingleDotDrawsNoDots)
{
    BrovaneLookAndFeel lookAndFeel;
    LabeledKnob none ("X", " dB"), one ("X", " dB"), two ("X", " dB");
    for (auto* knob : { &none, &one, &two })
    {
        knob->setLookAndFeel (&lookAndFeel);
        knob->setSkin (brovane::circuitSkin (3)); // dot ring
        knob->setBounds (0, 0, 180, 200);
    }
    none.dotCount = 0;
    one.dotCount = 1;
    two.dotCount = 2;
    EXPECT_TRUE (sameImage (render (none), render (one)));
    // The counter-check: two dots must change the picture, otherwise the equality above would also
    // hold for a skin that draws no dots at all.
    EXPECT_FALSE (sameImage (render (none), render (two)));
    for (auto* knob : { &none, &one, &two })
        knob->setLookAndFeel (nullptr);
}

TEST (LabeledKnob, KindFollowsStepsAndTheBackdropSitsOnTheKnob)
{
    LabeledKnob knob ("X", "");
    knob.setSkin (brovane::circuitSkin (7)); // the dial kind
    EXPECT_EQ (knob.resolveKnobKind(), 14);
    knob.setSteppedValues ({ 0.0, 0.5, 1.0 }, {});
    // The stepped kind depends on whether its image can be loaded: 15 with it, 13 as the fallback.
    // The test asks for the image the same way, so it passes in both cases.
    const bool steppedArt = brovane::loadKnobArt (brovane::KnobArtImage::steppedDialCap).isValid();
    EXPECT_EQ (knob.resolveKnobKind(), steppedArt ? 15 : 13);
    knob.clearValueMaps();
    EXPECT_EQ (knob.resolveKnobKind(), 14);

    // The kind-6 backdrop: a square of side 1.5 x size, placed by the image's knob centre.
    knob.setBounds (0, 0, 200, 220);
    knob.setKnobSize (60.0f);
    const auto area = knob.knobArea();
    const auto backdrop = brovane::knobBackdropArea (area, 60.0f);
    const auto d = 60.0f * 1.5f;
    EXPECT_FLOAT_EQ (backdrop.getWidth(), d);
    EXPECT_FLOAT_EQ (backdrop.getHeight(), d);
    // For size 60 the side is 90, so the left edge is 44.973 to the left of the knob's centre and
    // the top edge 44.037 above it. Plain centring would use 45 for both.
    EXPECT_NEAR (backdrop.getX(), area.getCentreX() - d * 0.4997f, 1.0e-4f);
    EXPECT_NEAR (backdrop.getY(), area.getCentreY() - d * 0.4893f, 1.0e-4f);
    EXPECT_EQ (knob.slider.getBounds(), area.toNearestInt());
}

TEST (LabeledKnob, IgnoresSizesThatAreNoSize)
{
    LabeledKnob knob ("X", "");
    // NaN compares false with everything, so a test for values below zero would let it through.
    // Each bad size must leave the default of 86 in place.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f })
    {
        knob.setKnobSize (bad);
        EXPECT_EQ (knob.getKnobSize(), 86.0f);
    }
}

// On the test display: moving the keyboard focus away commits the typed text.
TEST (LabeledKnob, LosingTheFocusCommitsTypedEntry)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display";

    juce::Component window, other;
    window.setBounds (100, 100, 300, 220);
    ClockedKnob k (" dB");
    window.addAndMakeVisible (k.knob);
    other.setWantsKeyboardFocus (true);
    other.setBounds (200, 0, 80, 40);
    window.addAndMakeVisible (other);
    // Keyboard focus needs a real native window, so the parent goes on the desktop, and the
    // message loop runs before focus is relied on.
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    k.knob.typedEntryEnabled = true;
    k.knob.mouseDoubleClick (mouseEventAt (k.knob, k.knob.captionArea().getCentre(), 2));
    ASSERT_NE (k.knob.getTypedEditor(), nullptr);
    // Without focus in the editor to begin with, moving it away would send no focus loss and the
    // rest would prove nothing.
    ASSERT_TRUE (k.knob.getTypedEditor()->hasKeyboardFocus (false));
    k.knob.getTypedEditor()->setText ("4");
    other.grabKeyboardFocus();
    // The wait ends as soon as the editor is gone and gives up after 10 rounds of 20 ms.
    for (int i = 0; i < 10 && k.knob.getTypedEditor() != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (k.knob.getTypedEditor(), nullptr);
    EXPECT_EQ (k.knob.slider.getValue(), 4.0);
    window.removeFromDesktop();
}

// Every scale style with label sets that do not fit its rules (none, one, more labels than
// steps, positions shorter than labels): it paints, and the knob is there.
TEST (LabeledKnob, EveryScaleStyleCopesWithOddLabelSets)
{
    BrovaneLookAndFeel lookAndFeel;
    struct Setup
    {
        juce::StringArray labels;
        std::vector<float> positions;
        std::vector<double> steps;
    };
    // Besides missing labels, the sets hold an empty label inside a list, seven labels for three
    // steps, one label for two steps, and four positions for three labels, the last of them out of
    // order.
    const Setup setups[] = {
        { {}, {}, {} },
        { { "5" }, {}, {} },
        { { "SLOW", "", "MID", "FAST" }, { 0.0f }, {} },
        { { "0", "25", "50", "75", "100" }, {}, {} },
        { { "1", "2", "4", "8", "16", "32", "64" }, {}, { 1.0, 2.0, 4.0 } },
        { { "A" }, {}, { 0.0, 10.0 } },
        { { "-12", "0", "+1.5k" }, { 0.0f, 0.5f, 1.0f, 0.7f }, {} },
    };
    for (int circuit = 0; circuit <= numCircuits; ++circuit) // each circuit's skin, then the default
        for (const auto& setup : setups)
            for (const bool variant : { false, true })
            {
                LabeledKnob knob ("X", " Hz");
                knob.setLookAndFeel (&lookAndFeel);
                knob.setSkin (brovane::circuitSkin (circuit));
                knob.setBounds (0, 0, 150, 170);
                knob.setKnobSize (variant ? 40.0f : 86.0f);
                knob.slider.setRange (0.0, 10.0);
                knob.setTickLabels (setup.labels, setup.positions);
                if (! setup.steps.empty())
                    knob.setSteppedValues (setup.steps, {});
                knob.altArt11 = knob.altArt1 = knob.altArt16 = variant;
                knob.scaleLabelsAtTicks = variant;
                knob.bareKnob = variant;
                knob.setCaptionBelow (variant);

                const auto image = render (knob);
                const auto centre = knob.knobArea().getCentre().toInt();
                // The image starts transparent, so any alpha at the knob's centre proves that
                // something was drawn there.
                EXPECT_GT (image.getPixelAt (centre.x, centre.y).getAlpha(), 0) << circuit;
                knob.setLookAndFeel (nullptr);
            }
}
