// Knob filmstrips rendered from real knobs: the cap's size and place in every frame, exact
// frames, the background and the label rows, the EXPAND geometry and the knob left as it was.
#include "ArtReplyProbes.h"
#include "bridge/art/ArtEncoding.h"
#include "bridge/art/KnobStripArt.h"
#include "processor/dsp/CircuitRegistry.h"

#include "controls/LabeledKnob.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/CircuitSkin.h"

#include <gtest/gtest.h>

using namespace brovane::art;
using arttest::request;

namespace
{
// A laid-out knob and the context that goes with it. The look and feel is declared before the knob
// so that it is destroyed after it.
struct KnobFixture
{
    BrovaneLookAndFeel lookAndFeel;
    LabeledKnob knob { "THRESHOLD", " dB" };

    // The size is a parameter so that a test can build a knob shrunk as in the expanded layout
    // beside one of normal size.
    explicit KnobFixture (int circuit, float size = 86.0f)
    {
        knob.setLookAndFeel (&lookAndFeel);
        knob.setSkin (brovane::circuitSkin (circuit));
        knob.setBounds (0, 0, 180, 210);
        knob.setKnobSize (size);
        knob.slider.setRange (-40.0, 0.0);
        // The value lies between the ends of the range, so a knob left at the first or last
        // frame's position would be noticed.
        knob.slider.setValue (-12.0, juce::dontSendNotification);
        knob.setTickLabels ({ "-40", "-30", "-20", "-10", "0" });
    }

    // The knob must let go of the look and feel while both still exist; JUCE does not allow one to
    // be destroyed while a component uses it.
    ~KnobFixture() { knob.setLookAndFeel (nullptr); }

    // Builds the context a request with this json would have for this knob. An empty label stands
    // for a strip without caption rows.
    KnobStripContext context (int circuit, const juce::String& json, const juce::String& label = "THRESHOLD") const
    {
        KnobStripContext c;
        c.role = "threshold";
        c.label = label;
        c.strip = readFilmstripRequest (request (json), false);
        c.circuit = circuit;
        // The size repeats the knob's bounds from the constructor; the position decides which
        // piece of the plate lies behind the knob.
        c.knobOnGrid = { 400, 300, 180, 210 };
        return c;
    }
};

juce::Image solidPlate (juce::Colour colour)
{
    juce::Image plate (juce::Image::RGB, 2240, 1564, true, juce::SoftwareImageType());
    // The Graphics is a temporary that ends with this statement, so nothing still draws on the
    // plate when it is returned.
    juce::Graphics (plate).fillAll (colour);
    return plate;
}

// Counts the value changes the slider reports, to show that a capture causes none.
struct NotificationCounter : juce::Slider::Listener
{
    int changes = 0;
    void sliderValueChanged (juce::Slider*) override { ++changes; }
};
} // namespace

TEST (KnobStripArt, DefaultStrip)
{
    KnobFixture f (3);
    juce::Image strip;
    const auto reply = renderKnobStrip (f.knob, f.context (3, "{}"), strip);
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,role,ok,format,frames,w,h,circuit,ink");
    EXPECT_EQ (reply["role"].toString(), "threshold");
    EXPECT_TRUE ((bool) reply["ok"]);
    EXPECT_EQ (reply["format"].toString(), "jpeg");
    EXPECT_EQ ((int) reply["frames"], 31);
    EXPECT_EQ ((int) reply["w"], 176);
    EXPECT_EQ ((int) reply["h"], 112);
    EXPECT_EQ ((int) reply["circuit"], 3);
    EXPECT_EQ (reply["ink"].toString(), "B9B9BD");
    // Frames are stacked from top to bottom: 31 x 112 = 3472 rows, and frame i starts at row i x
    // 112.
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));
    EXPECT_FALSE (strip.hasAlphaChannel());
    // The strip has to be a software image, whose pixels lie in plain memory, whatever image type
    // the platform would choose by default.
    EXPECT_TRUE (dynamic_cast<juce::SoftwareImageType*> (strip.getPixelData()->createType().get()) != nullptr);
    // The knob turns from frame to frame.
    EXPECT_GT (arttest::largestDifference (arttest::frameOf (strip, 112, 0), arttest::frameOf (strip, 112, 30)), 40);
}

TEST (KnobStripArt, CapSizeAndCentreInEveryFrameOfEveryCircuit)
{
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        KnobFixture f (circuit);
        juce::Image strip;
        // The clear background and the empty label leave the knob alone in the frame when the cap
        // is looked for.
        const auto reply = renderKnobStrip (f.knob, f.context (circuit, R"({"alpha": true, "frames": 7})", ""), strip);
        EXPECT_EQ (reply["format"].toString(), "png");
        ASSERT_TRUE (strip.hasAlphaChannel());
        // Style 6 has a cap 1.12 times as wide as the others: 77 x 1.12 = 86.24.
        const float expectedWidth = brovane::circuitSkin (circuit)->style == 6 ? 86.24f : 77.0f;
        for (int i = 0; i < 7; ++i)
        {
            const auto cap = findCap (arttest::frameOf (strip, 112, i));
            ASSERT_TRUE (cap.found) << "circuit " << circuit << " frame " << i;
            EXPECT_NEAR ((float) cap.width, expectedWidth, 1.0f) << "circuit " << circuit << " frame " << i;
            // 88 and 56 are the middle of a 176 x 112 frame. A centre that wandered from frame to
            // frame would make the knob wobble as it turns.
            EXPECT_NEAR (cap.centre.x, 88, 1) << "circuit " << circuit << " frame " << i;
            EXPECT_NEAR (cap.centre.y, 56, 1) << "circuit " << circuit << " frame " << i;
        }
    }
}

TEST (KnobStripArt, ExactFrames)
{
    KnobFixture f (0);
    juce::Image full, exact, beyond;
    // Eleven frames divide the turn into steps of 0.1, so frame 3 is position 0.3 and frame 10 is
    // the end. The exact frames below are compared with these.
    renderKnobStrip (f.knob, f.context (0, R"({"frames": 11, "alpha": true})"), full);

    const auto reply = renderKnobStrip (f.knob, f.context (0, R"({"pos": 0.3, "alpha": true})"), exact);
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,role,ok,exact,pos,format,frames,w,h,circuit,ink");
    EXPECT_EQ ((int) reply["frames"], 1);
    EXPECT_TRUE ((bool) reply["exact"]);
    EXPECT_DOUBLE_EQ ((double) reply["pos"], 0.3);
    // Close but not equal: the position 0.3 and the fourth frame may be rounded differently, so
    // small differences along edges are allowed.
    EXPECT_LE (arttest::largestDifference (exact, arttest::frameOf (full, 112, 3)), 8);

    const auto end = renderKnobStrip (f.knob, f.context (0, R"({"pos": 1.7, "alpha": true})"), beyond);
    // The reply echoes the position as it was asked for, while the picture is that of the end of
    // the turn.
    EXPECT_DOUBLE_EQ ((double) end["pos"], 1.7);
    EXPECT_LE (arttest::largestDifference (beyond, arttest::frameOf (full, 112, 10)), 8);
}

TEST (KnobStripArt, BackgroundAndLabelRows)
{
    KnobFixture f (4);
    auto context = f.context (4, R"({"frames": 4})", "");
    context.plate = solidPlate (juce::Colour (0xff336699));
    juce::Image strip;
    renderKnobStrip (f.knob, context, strip);
    // Without a label the bottom 13 rows of each frame are the plate behind the knob.
    const auto tile = knobBackgroundTile (context);
    // The frame's last 13 rows, 99 to 111, are the label rows. The copy detaches them from the
    // tile, as a clipped image shares its parent's pixels.
    const auto tileRows = tile.getClippedImage ({ 0, 99, 176, 13 }).createCopy();
    EXPECT_EQ (arttest::countDiffering (tileRows, { 0, 0, 170, 13 }, juce::Colour (0xff336699)), 0);
    // Each frame has its own background, so the rows are checked in all four; in the last one they
    // start at 3 x 112 + 99 = 435.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (arttest::largestDifference (strip.getClippedImage ({ 0, i * 112 + 99, 176, 13 }).createCopy(), tileRows), 0) << i;
    // Above them the knob covers the plate.
    EXPECT_GT (arttest::countDiffering (strip, { 0, 0, 176, 99 }, juce::Colour (0xff336699)), 2000);

    context.label = "THRESHOLD";
    renderKnobStrip (f.knob, context, strip);
    // With a label the same rows hold text, so some pixels must differ from the plate.
    EXPECT_GT (arttest::countDiffering (strip, { 0, 99, 176, 13 }, juce::Colour (0xff336699)), 20);

    // The piece of plate around the knob: left half red, right half blue, knob on the left.
    juce::Image halves (juce::Image::RGB, 2240, 1564, true, juce::SoftwareImageType());
    {
        juce::Graphics g (halves);
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 1120, 1564);
    }
    context.plate = halves;
    context.knobOnGrid = { 100, 300, 180, 210 };
    renderKnobStrip (f.knob, context, strip);
    EXPECT_EQ (strip.getPixelAt (2, 2).getARGB(), 0xffff0000u);
    // The plate turns blue at pixel 1120, yet a knob at 800 is already on blue: grid positions are
    // scaled to the plate's width, not used as its pixels.
    context.knobOnGrid = { 800, 300, 180, 210 };
    renderKnobStrip (f.knob, context, strip);
    EXPECT_EQ (strip.getPixelAt (2, 2).getARGB(), 0xff0000ffu);

    // No plate: near-black.
    context.plate = {};
    renderKnobStrip (f.knob, context, strip);
    EXPECT_EQ (strip.getPixelAt (2, 2).getARGB(), 0xff1a1a1au);
    // Row 446 is in the label rows of the last frame, so the fallback colour is checked there as
    // well as in the first frame's corner.
    EXPECT_EQ (strip.getPixelAt (2, 3 * 112 + 110).getARGB(), 0xff1a1a1au);
}

TEST (KnobStripArt, ExpandedKnobIsCapturedAtItsNormalSize)
{
    KnobFixture expandedKnob (0, 60.0f), normalKnob (0, 86.0f);
    // The three settings are given values of their own, so the checks after the capture can tell a
    // restored value from a default.
    expandedKnob.knob.knobTopOffset = 5.0f;
    expandedKnob.knob.setCaptionOffset (-3.0f);
    expandedKnob.knob.setCaptionBelowSuppressed (true);
    auto expandedContext = expandedKnob.context (0, R"({"frames": 3, "alpha": true})");
    expandedContext.expanded = true;

    juce::Image fromExpanded, fromNormal;
    renderKnobStrip (expandedKnob.knob, expandedContext, fromExpanded);
    renderKnobStrip (normalKnob.knob, normalKnob.context (0, R"({"frames": 3, "alpha": true})"), fromNormal);
    // Any of these settings still in force during the capture would move or resize something and
    // break the exact match with the normal knob.
    EXPECT_EQ (arttest::largestDifference (fromExpanded, fromNormal), 0);

    EXPECT_FLOAT_EQ (expandedKnob.knob.getKnobSize(), 60.0f);
    EXPECT_FLOAT_EQ (expandedKnob.knob.knobTopOffset, 5.0f);
    EXPECT_FLOAT_EQ (expandedKnob.knob.getCaptionOffset(), -3.0f);
    EXPECT_TRUE (expandedKnob.knob.isCaptionBelowSuppressed());
    // Setting the fields back is not enough: the slider's bounds follow from them, so the layout
    // has to be done again as well.
    EXPECT_EQ (expandedKnob.knob.slider.getBounds(), expandedKnob.knob.knobArea().toNearestInt());

    // The size depends on role and circuit: release is 80 on circuit 3 and 86 on circuit 7. For
    // sc_lpf on circuit 0 the size passed in comes back unchanged.
    EXPECT_FLOAT_EQ (normalKnobSize ("threshold", 0, 60.0f), 94.0f);
    EXPECT_FLOAT_EQ (normalKnobSize ("release", 3, 60.0f), 80.0f);
    EXPECT_FLOAT_EQ (normalKnobSize ("release", 7, 60.0f), 86.0f);
    EXPECT_FLOAT_EQ (normalKnobSize ("sc_lpf", 0, 60.0f), 60.0f);
    EXPECT_FLOAT_EQ (normalKnobSize ("ar_select", 8, 60.0f), 62.0f);
}

TEST (KnobStripArt, TheKnobIsLeftAsItWas)
{
    KnobFixture f (6);
    NotificationCounter counter;
    f.knob.slider.addListener (&counter);
    const auto before = f.knob.createComponentSnapshot (f.knob.getLocalBounds());

    juce::Image strip;
    renderKnobStrip (f.knob, f.context (6, R"({"frames": 5})"), strip);

    // The frames show other positions than the knob's own, but a listener such as a parameter
    // attachment must not take them for moves by the user.
    EXPECT_EQ (counter.changes, 0);
    EXPECT_DOUBLE_EQ (f.knob.slider.getValue(), -12.0);
    EXPECT_EQ (f.knob.getCaption(), "THRESHOLD");
    EXPECT_FALSE (f.knob.hideScale);
    EXPECT_FALSE (f.knob.bareKnob);
    EXPECT_FLOAT_EQ (f.knob.getKnobSize(), 86.0f);
    // The snapshot catches what the getters above do not cover, such as a child left moved or
    // hidden.
    EXPECT_EQ (arttest::largestDifference (f.knob.createComponentSnapshot (f.knob.getLocalBounds()), before), 0);
    // counter is declared after f and is destroyed first, so it has to leave the slider's
    // listeners while it still exists.
    f.knob.slider.removeListener (&counter);
}

TEST (KnobStripArt, LargestOpaqueStripIsPng)
{
    KnobFixture f (3);
    juce::Image strip;
    // 128 frames of 512 rows make 65536, one more than the 65535 rows a JPEG can have. The strip
    // therefore becomes a PNG although it has no alpha.
    const auto reply = renderKnobStrip (f.knob, f.context (3, R"({"frames": 128, "w": 512, "h": 512})"), strip);
    EXPECT_EQ (reply["format"].toString(), "png");
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 512, 65536));
    EXPECT_TRUE (encodesAsPng (false, strip.getHeight()));
}

TEST (KnobStripArt, RolesAndErrors)
{
    EXPECT_EQ (knobRoles().size(), 17);
    // Role names are matched whole and with their case, so "Threshold" is no role.
    EXPECT_TRUE (isKnobRole ("threshold"));
    EXPECT_TRUE (isKnobRole ("makeup_b"));
    EXPECT_FALSE (isKnobRole ("bypass"));
    EXPECT_FALSE (isKnobRole ("Threshold"));
    // This reply is built from the role's name alone, without a knob, and repeats the name as it
    // was asked for.
    const auto none = noKnobReply ("Threshold");
    EXPECT_EQ (arttest::keysOf (none).joinIntoString (","), "t,role,ok,error");
    EXPECT_EQ (none["error"].toString(), "no knob for this role");

    KnobFixture f (0);
    // A knob 7 pixels wide counts as not laid out and is refused with its own error.
    f.knob.setBounds (0, 0, 7, 200);
    juce::Image strip;
    const auto reply = renderKnobStrip (f.knob, f.context (0, "{}"), strip);
    EXPECT_FALSE ((bool) reply["ok"]);
    EXPECT_EQ (reply["error"].toString(), "knob not laid out");
    // The strip stays invalid after an error, so ok has to be checked before the image is used.
    EXPECT_FALSE (strip.isValid());
}
