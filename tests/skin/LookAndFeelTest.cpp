/*
 * Checks the look-and-feel by drawing buttons off screen and comparing pixels. A ButtonSetup
 * describes the button; drawButton builds it, sets its state by hand and passes it to
 * drawButtonBackground, which picks the look from the "style" property and the skin pointer.
 * Expected results are either colours at chosen points or whole images that direct paints with the
 * brovane drawing functions on a canvas of the same size. The skin has to be set before a button
 * is drawn, as it is read during drawing.
 */
#include "processor/dsp/CircuitRegistry.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/Keys.h"
#include "skin/StepParts.h"

#include "ImageProbes.h"

#include <gtest/gtest.h>

namespace
{
enum class Pointer
{
    idle,
    hover,
    down
};

// The tests fill this by position, text first, then the properties and the toggle state, so the
// order of these fields must stay.
struct ButtonSetup
{
    juce::String text;
    std::vector<std::pair<juce::String, juce::var>> props;
    bool on = false;
    Pointer pointer = Pointer::idle;
    bool enabled = true;
    int w = 80, h = 28;
};

juce::Image drawButton (BrovaneLookAndFeel& laf, const ButtonSetup& setup)
{
    juce::TextButton button (setup.text);
    button.setSize (setup.w, setup.h);
    button.setToggleState (setup.on, juce::dontSendNotification);
    button.setEnabled (setup.enabled);
    for (const auto& p : setup.props)
        button.getProperties().set (p.first, p.second);
    // Setting the state by hand needs no mouse or window. In JUCE a pressed button also counts as
    // over, so down reaches the look-and-feel with both flags set.
    if (setup.pointer == Pointer::hover)
        button.setState (juce::Button::buttonOver);
    if (setup.pointer == Pointer::down)
        button.setState (juce::Button::buttonDown);

    return kittest::render (setup.w, setup.h, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, juce::Colours::red, button.isOver(), button.isDown()); });
}

// Paints through the same renderer as drawButton, so both sides round and blend alike and can be
// compared pixel for pixel.
juce::Image direct (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    return kittest::render (w, h, paint);
}
} // namespace

TEST (BrovaneLookAndFeel, CapsuleBodyAndTextColours)
{
    BrovaneLookAndFeel laf;
    // A "dots" capsule: (12, 14) is body, (40, 14) the middle dot in the text colour.
    auto capsule = [&] (bool on, Pointer p, bool enabled = true, bool flat = false) {
        ButtonSetup s;
        s.props = { { "style", "capsule" }, { "icon", "dots" }, { "flat", flat } };
        s.on = on;
        s.pointer = p;
        s.enabled = enabled;
        return drawButton (laf, s);
    };

    EXPECT_EQ (capsule (false, Pointer::idle).getPixelAt (12, 14), juce::Colour (0xff0f0f11));
    EXPECT_EQ (capsule (false, Pointer::hover).getPixelAt (12, 14), juce::Colour (0xff1a1a1c));
    EXPECT_EQ (capsule (false, Pointer::down).getPixelAt (12, 14), juce::Colour (0xff242426));

    EXPECT_EQ (capsule (false, Pointer::idle).getPixelAt (40, 14), juce::Colour (0xffcfcdc8));
    EXPECT_EQ (capsule (false, Pointer::hover).getPixelAt (40, 14), juce::Colour (0xffe6e4df));
    EXPECT_EQ (capsule (true, Pointer::idle).getPixelAt (40, 14), juce::Colour (0xff4f8bf7));
    // Disabled wins over on: the dot turns grey although the toggle is set.
    EXPECT_EQ (capsule (true, Pointer::idle, false).getPixelAt (40, 14), juce::Colour (0xff4b4a48));

    // Flat: no body, dimmer idle text, hover text as usual.
    const auto flat = capsule (false, Pointer::idle, true, true);
    EXPECT_EQ (flat.getPixelAt (12, 14), juce::Colours::transparentBlack);
    EXPECT_EQ (flat.getPixelAt (40, 14), juce::Colour (0xffa9a7a2));
    EXPECT_EQ (capsule (false, Pointer::hover, true, true).getPixelAt (40, 14), juce::Colour (0xffe6e4df));
}

TEST (BrovaneLookAndFeel, DisabledCapsuleKeepsTheBypassIconColour)
{
    BrovaneLookAndFeel laf;
    ButtonSetup s;
    s.props = { { "style", "capsule" }, { "icon", "bypass" } };
    s.on = true;
    const auto enabled = drawButton (laf, s);
    s.enabled = false;
    // This icon is an exception to the greying of disabled capsules, and the whole image has to
    // match, body included.
    EXPECT_TRUE (kittest::sameImage (enabled, drawButton (laf, s)));

    // The symbol is blue when on, grey when off.
    auto blueness = [] (const juce::Image& im) {
        // The score is the largest excess of blue over red. The blue 4f8bf7 would give 247 - 79 =
        // 168, while greys and warm tones stay near 0, hence the limits 150 and 10.
        int best = 0;
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
                best = juce::jmax (best, (int) im.getPixelAt (x, y).getBlue() - (int) im.getPixelAt (x, y).getRed());
        return best;
    };
    EXPECT_GT (blueness (enabled), 150);
    s.on = false;
    EXPECT_LT (blueness (drawButton (laf, s)), 10);
}

TEST (BrovaneLookAndFeel, GhostColoursFollowTheSkinStyle)
{
    struct Case
    {
        int circuit;
        bool on;
        Pointer pointer;
        juce::uint32 fill;
    };
    // The alpha bytes are the factors times 255: 0.88 gives 224 = e0 and 0.22 gives 56 = 38. A
    // pressed fill keeps five sixths of each channel: b8 is 184, and 184 * 5 / 6 = 153.3 is cut to
    // 153 = 99.
    const Case cases[] = {
        { 1, false, Pointer::idle, 0xe031619c },  // accent at 0.88
        { 1, false, Pointer::hover, 0xff31619c }, // accent at 1.0
        { 1, true, Pointer::idle, 0xffb8443a },   // fill when on
        { 1, true, Pointer::down, 0xff993830 },   // five sixths, truncated
        { 2, false, Pointer::idle, 0x38d9dbde },  // bright: accent at 0.22
        { 2, false, Pointer::hover, 0x4cd9dbde }, // bright: accent at 0.3 (the framework rounds 76.5 to even)
        { 2, true, Pointer::idle, 0xffe8564a },
        { 0, false, Pointer::hover, 0xff4a3a20 }, // style 7
        { 8, false, Pointer::hover, 0xff23365a },
        { 8, false, Pointer::down, 0xff1d2d4b },  // down (always also over) darkens the hover fill
        { 3, false, Pointer::hover, 0xff4a3a20 }, // any other style
    };

    BrovaneLookAndFeel laf;
    for (const auto& c : cases)
    {
        laf.skin = brovane::circuitSkin (c.circuit);
        ButtonSetup s;
        s.props = { { "style", "ghost" } };
        s.on = c.on;
        s.pointer = c.pointer;
        const auto pixel = drawButton (laf, s).getPixelAt (40, 14);
        // JUCE stores ARGB pixels premultiplied, so a translucent colour can change slightly when
        // it is read back. Sending the expected colour through a fill of its own gives it the same
        // rounding.
        const auto want = direct (1, 1, [&] (juce::Graphics& g) { g.fillAll (juce::Colour (c.fill)); })
                              .getPixelAt (0, 0);
        EXPECT_EQ (pixel, want) << c.circuit << " " << juce::Colour (c.fill).toString() << " got " << pixel.toString();
    }
}

TEST (BrovaneLookAndFeel, TabFillAndSeparator)
{
    BrovaneLookAndFeel laf;
    auto tab = [&] (bool on, bool sep, Pointer p = Pointer::idle) {
        ButtonSetup s;
        s.props = { { "style", "tab" }, { "sepLeft", sep } };
        s.on = on;
        s.pointer = p;
        return drawButton (laf, s);
    };

    EXPECT_EQ (tab (true, false).getPixelAt (40, 2), juce::Colour (0xff4a3a20));
    const auto off = tab (false, false).getPixelAt (40, 2);
    EXPECT_EQ (off, direct (1, 1, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0x66fff4de)); })
                        .getPixelAt (0, 0));
    // Tabs have no hover or down look of their own.
    EXPECT_TRUE (kittest::sameImage (tab (false, false, Pointer::hover), tab (false, false)));
    EXPECT_TRUE (kittest::sameImage (tab (false, false, Pointer::down), tab (false, false)));

    EXPECT_EQ (tab (false, true).getPixelAt (0, 14), juce::Colour (0xff4a3a20));
    // A tab that is on leaves its left separator out, so asking for one changes nothing.
    EXPECT_TRUE (kittest::sameImage (tab (true, true), tab (true, false)));
}

TEST (BrovaneLookAndFeel, PanelKeysAreLampOrHardwareByCircuit)
{
    BrovaneLookAndFeel laf;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        SCOPED_TRACE (circuit);
        const auto& skin = *brovane::circuitSkin (circuit);
        laf.skin = &skin;

        for (const bool on : { false, true })
        {
            ButtonSetup s { "ATTACK", {}, on };
            const auto viaLaf = drawButton (laf, s);
            // Both candidates are painted for each circuit and state, and wantLamp then says which
            // one must match. The hardware key also depends on the skin, through its flags for
            // styles 2 and 4.
            const auto lamp = direct (80, 28, [&] (juce::Graphics& g) {
                juce::Rectangle<float> area (0, 0, 80, 28);
                brovane::drawLampKey (g, area, "ATTACK", on, skin, 12.5f, 1.5f); });
            const auto hardware = direct (80, 28, [&] (juce::Graphics& g) { brovane::drawHardwareKey (g, { 0, 0, 80, 28 }, "ATTACK", on, false, 12.0f, skin.style == 2, skin.style == 4); });

            const bool wantLamp = circuit == circuitBrovaneDigital || isFetCircuit (circuit) || circuit == circuitKV670 || circuit == circuitTT1B;
            EXPECT_TRUE (kittest::sameImage (viaLaf, wantLamp ? lamp : hardware));

            // Unknown styles behave like "auto".
            s.props = { { "style", "something" } };
            // The earlier image is the reference, so an unknown name must land on the same choice
            // of lamp or hardware key.
            EXPECT_TRUE (kittest::sameImage (drawButton (laf, s), viaLaf));
        }
    }
}

TEST (BrovaneLookAndFeel, CapStyleAndNullSkin)
{
    BrovaneLookAndFeel laf;
    ButtonSetup cap { "CAP", { { "style", "cap" } }, true };

    // "cap" forces hardware keys unless the style keeps lamp keys (circuit 7 has style 6).
    laf.skin = brovane::circuitSkin (7);
    EXPECT_TRUE (kittest::sameImage (drawButton (laf, cap), direct (80, 28, [] (juce::Graphics& g) { brovane::drawHardwareKey (g, { 0, 0, 80, 28 }, "CAP", true, false, 12.0f, false, false); })));

    ButtonSetup plain { "KEY", {}, true };
    laf.skin = brovane::circuitSkin (0);
    const auto circuit0 = drawButton (laf, plain);
    laf.skin = nullptr;
    // Without a skin the button must look as it does for circuit 0, so a null pointer is a valid
    // setting and must not be followed.
    EXPECT_TRUE (kittest::sameImage (drawButton (laf, plain), circuit0));
}

TEST (BrovaneLookAndFeel, KeyLabelSizeSwitchesAtHeight24)
{
    BrovaneLookAndFeel laf;
    laf.skin = brovane::circuitSkin (1); // hardware keys
    // 23 and 24 lie on the two sides of the switch: 24 already takes the larger size, 12 for
    // hardware keys and 12.5 for lamp keys, while 23 takes 11 in both.
    for (const int h : { 23, 24 })
    {
        ButtonSetup s { "ATTACK", {}, false };
        s.h = h;
        const auto size = h >= 24 ? 12.0f : 11.0f;
        EXPECT_TRUE (kittest::sameImage (drawButton (laf, s), direct (80, h, [&] (juce::Graphics& g) { brovane::drawHardwareKey (g, { 0, 0, 80, (float) h }, "ATTACK", false, false, size, false, false); })))
            << h;

        ButtonSetup m { "MUTE", { { "style", "mixercap" } }, true };
        m.h = h;
        m.pointer = Pointer::down;
        EXPECT_TRUE (kittest::sameImage (drawButton (laf, m), direct (80, h, [&] (juce::Graphics& g) { brovane::drawHardwareKey (g, { 0, 0, 80, (float) h }, "MUTE", true, true, size, false, false); })))
            << h;
    }

    laf.skin = brovane::circuitSkin (0); // lamp keys
    for (const int h : { 23, 24 })
    {
        ButtonSetup s { "ATTACK", {}, true };
        s.h = h;
        EXPECT_TRUE (kittest::sameImage (drawButton (laf, s), direct (80, h, [&] (juce::Graphics& g) {
            juce::Rectangle<float> area (0, 0, 80, (float) h);
            brovane::drawLampKey (g, area, "ATTACK", true, *brovane::circuitSkin (0), h >= 24 ? 12.5f : 11.0f, 1.5f); })))
            << h;
    }
}

TEST (BrovaneLookAndFeel, CapstackIsAToggleFaceWithoutLabel)
{
    BrovaneLookAndFeel laf;
    // The shadow is stored as a double property and drawn as the float 0.6f. The expected face is
    // painted without text, so a trace of the label would fail the comparison.
    ButtonSetup s { "LABEL", { { "style", "capstack" }, { "roundTop", true }, { "topShadow", 0.6 } }, false };
    EXPECT_TRUE (kittest::sameImage (drawButton (laf, s), direct (80, 28, [] (juce::Graphics& g) { brovane::drawToggleFace (g, { 0, 0, 80, 28 }, false, true, false, 0.6f); })));
}

TEST (BrovaneLookAndFeel, DrawerShowsItsTriangleAsAShape)
{
    BrovaneLookAndFeel laf;
    // Drawing at four times the size gives the triangle enough rows to measure; the canvas is 120
    // * 4 by 24 * 4 to match.
    constexpr float scale = 4.0f;
    auto drawer = [&] (bool on) {
        juce::TextButton button ("HISTORY");
        button.setSize (120, 24);
        button.setToggleState (on, juce::dontSendNotification);
        button.getProperties().set ("style", "drawer");
        return kittest::render (480, 96, [&] (juce::Graphics& g) {
            g.addTransform (juce::AffineTransform::scale (scale));
            laf.drawButtonBackground (g, button, {}, false, false); });
    };

    // Ink rows of the right-most shape (the triangle), counted as label-coloured pixels.
    auto triangleRows = [] (const juce::Image& im, juce::Colour ink) {
        auto inked = [&] (int x, int y) { return kittest::brightness (im.getPixelAt (x, y)) > kittest::brightness (ink) * 0.7f; };
        int right = -1;
        // The scan runs leftwards and stops at the first column with ink, the right end of the
        // triangle. Starting 20 px in and skipping 8 rows at top and bottom keeps the button's
        // edges out of it.
        for (int x = im.getWidth() - 20; x > 0 && right < 0; --x)
            for (int y = 8; y < im.getHeight() - 8; ++y)
                if (inked (x, y))
                    right = x;
        std::vector<int> rows;
        for (int y = 8; y < im.getHeight() - 8; ++y)
        {
            int n = 0;
            // The window covers 15 columns ending at the triangle's right end, under 4 px at
            // natural size. Rows without ink are dropped, so front is the top row of the shape and
            // back its bottom row.
            for (int x = right - 14; x <= right; ++x)
                n += inked (x, y) ? 1 : 0;
            if (n > 0)
                rows.push_back (n);
        }
        return rows;
    };

    const auto up = triangleRows (drawer (true), juce::Colour (0xffe2a44a));
    const auto down = triangleRows (drawer (false), juce::Colour (0xffa8a29a));
    // These have to be ASSERTs placed before front and back, which are undefined on an empty
    // vector; a triangle that was not drawn then fails here.
    ASSERT_GE (up.size(), 6u);
    ASSERT_GE (down.size(), 6u);
    EXPECT_LT (up.front() + 4, up.back());     // pointing up: widest at the bottom
    EXPECT_GT (down.front(), down.back() + 4); // pointing down: widest at the top
}

TEST (BrovaneLookAndFeel, PopupColoursAndSilentOverrides)
{
    BrovaneLookAndFeel laf;
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff14120e));
    EXPECT_EQ (laf.findColour (juce::PopupMenu::textColourId), juce::Colour (0xffc9bfa6));
    EXPECT_EQ (laf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff34301f));
    EXPECT_EQ (laf.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xfff2e6c6));

    juce::Slider slider;
    juce::TextButton button ("TEXT");
    button.setSize (60, 20);
    const auto image = kittest::render (60, 60, [&] (juce::Graphics& g) {
        // JUCE's text button paints its background first and its text second. The background
        // already draws the key labels, so drawButtonText must stay silent or they would appear
        // twice. Both calls share one canvas, and a pixel from either fails the count.
        laf.drawRotarySlider (g, 0, 0, 60, 60, 0.5f, 1.0f, 5.0f, slider);
        laf.drawButtonText (g, button, true, true); });
    EXPECT_EQ (kittest::countDiffering (image, juce::Colours::transparentBlack), 0);
}
