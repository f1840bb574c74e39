// The "button?" reply: key states, arrows, the painter of each circuit and the background.
#include "ArtReplyProbes.h"
#include "bridge/art/ArtEncoding.h"
#include "bridge/art/ButtonArt.h"
#include "processor/dsp/CircuitRegistry.h"

#include "skin/Keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brovane::art;
using arttest::request;

namespace
{
// When json names no circuit, the reply is drawn for focused, so the tests here that leave
// "circuit" out get circuit 3.
juce::Image buttonImage (const juce::String& json, int focused = 3)
{
    return arttest::decodeImage (buildButtonArt (request (json), focused), "image");
}

// The key as the painters draw it by themselves, round-tripped through PNG like the reply.
juce::Image expectedKey (int circuit, bool hardware, bool on, bool down, int arrow)
{
    // circuitSkin returns a pointer that is dereferenced unchecked, so circuit has to be one that
    // has a skin.
    const auto& skin = *brovane::circuitSkin (circuit);
    // The sizes repeat the reply's defaults: a 112 pixel side less a pad of 14 on both sides
    // leaves the 84 pixel key. The image starts clear, so the pad stays transparent as in a reply
    // with alpha.
    juce::Image image (juce::Image::ARGB, 112, 112, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        juce::Rectangle<float> key (14.0f, 14.0f, 84.0f, 84.0f);
        // The painters take no arrow argument; it reaches them through the label globals that this
        // object sets. It has to live until the key is drawn, and the block ends it before the
        // image is encoded.
        const ScopedKeyLabelOverride labels (arrow);
        if (hardware)
            brovane::drawHardwareKey (g, key, "GR", on, down, 15.96f, skin.style == 2, skin.style == 4);
        else
            brovane::drawLampKey (g, key, "GR", on || down, skin, 15.96f, 1.5f);
    }
    // JUCE holds ARGB pixels premultiplied while PNG stores them straight, so half-clear edge
    // pixels can change by rounding on the way. Sending this image through the same trip lets the
    // tests compare pixel for pixel.
    const auto png = writePng (image);
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
}
} // namespace

TEST (ButtonArt, ReplyKeysAndStates)
{
    const auto reply = buildButtonArt (request (R"({"label": "ATT", "state": "Down", "arrow": 7})"), 4);
    // Joining the names pins their order as well as their presence; a key added, lost or moved
    // fails here.
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,ok,label,arrow,state,pad,circuit,w,h,format,ink,image");
    EXPECT_EQ (reply["t"].toString(), "button");
    EXPECT_TRUE ((bool) reply["ok"]);
    EXPECT_EQ (reply["label"].toString(), "ATT");
    // The arrow is limited to -2 to 2, so the 7 in the request comes back as 2.
    EXPECT_EQ ((int) reply["arrow"], 2);
    // States are matched with their case: "Down" is not "down" and is answered as the empty, idle
    // state.
    EXPECT_EQ (reply["state"].toString(), "");
    EXPECT_EQ ((int) reply["pad"], 14);
    EXPECT_EQ ((int) reply["circuit"], 4);
    EXPECT_EQ ((int) reply["w"], 112);
    EXPECT_EQ ((int) reply["h"], 112);
    EXPECT_EQ (reply["format"].toString(), "png");
    EXPECT_EQ (reply["ink"].toString(), "24241F");
    // Both label overrides are globals. If a reply left them set, the next key drawn anywhere in
    // the process would take over its weight and arrow.
    EXPECT_EQ (brovane::keyLabelWeightOverride, 0);
    EXPECT_EQ (brovane::keyLabelArrow, 0);

    EXPECT_EQ (buildButtonArt (request (R"({"state": "down"})"), 1)["state"].toString(), "down");
    EXPECT_EQ (buildButtonArt (request (R"({"state": "on"})"), 1)["state"].toString(), "on");
    // -1e300 lies far outside the range of int and still has to come out as the lower limit, -2.
    EXPECT_EQ ((int) buildButtonArt (request (R"({"arrow": -1e300})"), 1)["arrow"], -2);
    EXPECT_EQ (brovane::keyLabelWeightOverride, 0);
    EXPECT_EQ (brovane::keyLabelArrow, 0);
}

TEST (ButtonArt, AnUnknownStateDrawsTheIdleKey)
{
    // One circuit for each painter: 1 has the hardware key and 3 the lamp key, as the table in
    // PainterOfEachCircuit shows.
    for (int circuit : { 1, 3 })
    {
        const auto c = R"("circuit": )" + juce::String (circuit);
        const auto idle = buttonImage ("{" + c + R"(, "label": "GR"})");
        EXPECT_TRUE (arttest::samePixels (buttonImage ("{" + c + R"(, "label": "GR", "state": "Down"})"), idle));
        EXPECT_FALSE (arttest::samePixels (buttonImage ("{" + c + R"(, "label": "GR", "state": "down"})"), idle));
        EXPECT_FALSE (arttest::samePixels (buttonImage ("{" + c + R"(, "label": "GR", "state": "on"})"), idle));
        // An arrow alone, without a state, has to change the picture too.
        EXPECT_FALSE (arttest::samePixels (buttonImage ("{" + c + R"(, "label": "GR", "arrow": 2})"), idle));
    }
}

TEST (ButtonArt, PainterOfEachCircuit)
{
    // Styles 0, 3, 5, 7, 8 draw lamp keys; a hardware-key skin or style 4 or 6 the grey key.
    const bool hardware[9] = { false, true, true, false, false, true, false, true, false };
    // The table is indexed by circuit, not by style, and has nine entries; a tenth circuit would
    // need its own entry before this loop may reach it.
    for (int circuit = 0; circuit < numCircuits; ++circuit)
        for (const auto* state : { "", "on", "down" })
        {
            const juce::String s (state);
            const auto json = R"({"label": "GR", "arrow": -1, "state": ")" + s + R"(", "circuit": )" + juce::String (circuit) + "}";
            // The empty state gives false for both on and down, which is the idle key. The arrow
            // -1 goes to both sides, so the reply's arrow is checked along with its painter.
            EXPECT_TRUE (arttest::samePixels (buttonImage (json), expectedKey (circuit, hardware[circuit], s == "on", s == "down", -1)))
                << "circuit " << circuit << " state " << state;
        }
}

TEST (ButtonArt, Background)
{
    const auto clear = buttonImage (R"({"label": "GR"})");
    // Both corners lie in the 14 pixel pad, where the key itself does not reach.
    EXPECT_EQ (clear.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (clear.getPixelAt (111, 111).getAlpha(), 0);

    // An opaque button is still a PNG, and the size is not square, so swapped sides would show in
    // the bounds.
    const auto reply = buildButtonArt (request (R"({"label": "GR", "alpha": false, "w": 200, "h": 90})"), 3);
    EXPECT_EQ (reply["format"].toString(), "png");
    EXPECT_TRUE (arttest::isPng (arttest::decodeBytes (reply, "image")));
    const auto opaque = arttest::decodeImage (reply, "image");
    ASSERT_EQ (opaque.getBounds(), juce::Rectangle<int> (0, 0, 200, 90));
    for (auto p : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 89 }, { 199, 89 } })
        EXPECT_EQ (opaque.getPixelAt (p.x, p.y).getARGB(), 0xff1a1a1au);
}

TEST (ButtonArt, APadLargerThanTheKeyDrawsNothing)
{
    // A pad of 40 on a side of 32 leaves 32 - 80 = -48 pixels for the key. The reply is still ok
    // and echoes the pad, but its picture is clear in all 1024 pixels.
    const auto reply = buildButtonArt (request (R"({"label": "GR", "pad": 40, "w": 32, "h": 32})"), 3);
    EXPECT_TRUE ((bool) reply["ok"]);
    EXPECT_EQ ((int) reply["pad"], 40);
    const auto image = arttest::decodeImage (reply, "image");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    EXPECT_EQ (arttest::countAlpha (image).clear, 32 * 32);
    EXPECT_EQ (brovane::keyLabelWeightOverride, 0);

    // Exactly no room (2 x pad = side) and one pixel of room both answer.
    EXPECT_TRUE ((bool) buildButtonArt (request (R"({"pad": 16, "w": 32, "h": 32})"), 3)["ok"]);
    EXPECT_TRUE ((bool) buildButtonArt (request (R"({"pad": 15, "w": 32, "h": 40, "alpha": false})"), 1)["ok"]);
}

TEST (ButtonArt, LabelOverridesEndWithTheirScope)
{
    try
    {
        // The exception leaves the scope while the overrides are set, so the zeros after the catch
        // can only come from the destructor during unwinding.
        const ScopedKeyLabelOverride labels (-2);
        EXPECT_EQ (brovane::keyLabelWeightOverride, 700);
        EXPECT_EQ (brovane::keyLabelArrow, -2);
        throw std::runtime_error ("drawing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ (brovane::keyLabelWeightOverride, 0);
    EXPECT_EQ (brovane::keyLabelArrow, 0);
}
