// The "art?" reply: needle geometry, angles, colours and the two pictures decoded back.
#include "ArtReplyProbes.h"
#include "bridge/art/MeterFaceArt.h"
#include "processor/dsp/CircuitRegistry.h"

#include <gtest/gtest.h>

using namespace brovane::art;
using arttest::request;

namespace
{
// A missing key gives a void var, which reads as 0.0, so a lost number fails its comparison unless
// 0 is expected.
double number (const juce::var& reply, const char* key)
{
    return reply.getProperty (key, {});
}
} // namespace

TEST (MeterFaceArt, DefaultRequestGeometryAndPictures)
{
    const auto reply = buildMeterFaceArt (request ("{}"), 3);

    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","),
               "t,circuit,w,h,pivotX,pivotY,needleLen,needleW,needleLight,faceX,faceY,faceW,faceH,"
               "fillFace,stroke,font,ink,angles,base,overlay");
    EXPECT_EQ (reply["t"].toString(), "art");
    EXPECT_EQ ((int) reply["circuit"], 3);
    EXPECT_EQ ((int) reply["w"], 448);
    EXPECT_EQ ((int) reply["h"], 224);
    EXPECT_NEAR (number (reply, "pivotX"), 224.0, 1e-4);
    // The pivot lies below the picture, which is 224 high. With a needle of 415.43 the tip of an
    // upright needle is at 508.52 - 415.43, about row 93.
    EXPECT_NEAR (number (reply, "pivotY"), 508.52, 0.005);
    EXPECT_NEAR (number (reply, "needleLen"), 415.43, 0.005);
    EXPECT_NEAR (number (reply, "needleW"), 1.6896, 1e-5);
    // The face is wider than the box and centred on it: 448 + 2 x 40 = 528. From top to bottom it
    // fits with a margin of 16 on both sides: 16 + 192 + 16 = 224.
    EXPECT_EQ ((int) reply["faceX"], -40);
    EXPECT_EQ ((int) reply["faceY"], 16);
    EXPECT_EQ ((int) reply["faceW"], 528);
    EXPECT_EQ ((int) reply["faceH"], 192);
    EXPECT_FALSE ((bool) reply["fillFace"]);
    EXPECT_DOUBLE_EQ (number (reply, "stroke"), 1.0);
    EXPECT_DOUBLE_EQ (number (reply, "font"), 1.0);

    const auto base = arttest::decodeImage (reply, "base");
    const auto overlay = arttest::decodeImage (reply, "overlay");
    ASSERT_TRUE (base.isValid());
    ASSERT_TRUE (overlay.isValid());
    EXPECT_TRUE (arttest::isPng (arttest::decodeBytes (reply, "base")));
    EXPECT_EQ (base.getBounds(), juce::Rectangle<int> (0, 0, 448, 224));
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 448, 224));

    const auto baseAlpha = arttest::countAlpha (base);
    // The base covers each pixel of the box, so nothing behind it shows through; the overlay must
    // have clear pixels, or it would hide what lies under it.
    EXPECT_EQ (baseAlpha.opaque, 448 * 224);
    const auto overlayAlpha = arttest::countAlpha (overlay);
    EXPECT_GT (overlayAlpha.clear, 0);
    EXPECT_GT (overlayAlpha.partial + overlayAlpha.opaque, 0);
    // The glass lies only over the window: the housing's margin stays clear.
    EXPECT_EQ (overlay.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (overlay.getPixelAt (4, 220).getAlpha(), 0);
}

TEST (MeterFaceArt, FilledFaceAndLargestBox)
{
    const auto filled = buildMeterFaceArt (request (R"({"fillFace": true})"), 0);
    EXPECT_TRUE ((bool) filled["fillFace"]);
    // Filling the face leaves its rectangle as in the default reply; the same four numbers are
    // expected with fillFace off.
    EXPECT_EQ ((int) filled["faceX"], -40);
    EXPECT_EQ ((int) filled["faceY"], 16);
    EXPECT_EQ ((int) filled["faceW"], 528);
    EXPECT_EQ ((int) filled["faceH"], 192);

    const auto big = buildMeterFaceArt (request (R"({"boxW": 2048, "boxH": 1024, "outW": 2048})"), 0);
    // In the largest box the face is centred both ways: 16 + 2016 + 16 = 2048 and 118 + 788 + 118
    // = 1024.
    EXPECT_EQ ((int) big["faceX"], 16);
    EXPECT_EQ ((int) big["faceY"], 118);
    EXPECT_EQ ((int) big["faceW"], 2016);
    EXPECT_EQ ((int) big["faceH"], 788);
    EXPECT_NEAR (number (big, "pivotX"), 1024.0, 1e-4);
    // The needle's width follows the face, not the box: 0.0032 x 2016 = 6.4512 here and 0.0032 x
    // 528 = 1.6896 in the default reply.
    EXPECT_NEAR (number (big, "needleW"), 6.4512, 1e-4);
    EXPECT_EQ (arttest::decodeImage (big, "base").getBounds(), juce::Rectangle<int> (0, 0, 2048, 1024));

    // A taller box with the face filled: the window grows, the face stays centred.
    const auto tallFilled = buildMeterFaceArt (request (R"({"boxH": 400, "fillFace": true})"), 0);
    const auto tall = buildMeterFaceArt (request (R"({"boxH": 400})"), 0);
    EXPECT_EQ ((int) tallFilled["faceY"], (int) tall["faceY"]);
    // With the same place for the face, a difference in the base shows that fillFace does change
    // the drawing.
    EXPECT_FALSE (arttest::samePixels (arttest::decodeImage (tallFilled, "base"), arttest::decodeImage (tall, "base")));
}

TEST (MeterFaceArt, LimitsOfTheBox)
{
    // Each number lies outside its range, and -1e999 is beyond what a double can hold. boxW ends
    // at 2048, boxH at 32, stroke at 4, and font at 1, which is also its default.
    const auto reply = buildMeterFaceArt (request (R"({"boxW": 1e10, "boxH": -1e300, "outW": 5000, "stroke": 9, "font": -1e999})"), 0);
    EXPECT_EQ ((int) reply["w"], 2048); // outW limited to the limited boxW
    EXPECT_EQ ((int) reply["h"], 32);
    // The margins of 16 above and below use up a box of 32 rows. A face without height still gives
    // a complete reply with pictures that decode.
    EXPECT_EQ ((int) reply["faceH"], 0);
    EXPECT_DOUBLE_EQ (number (reply, "stroke"), 4.0);
    EXPECT_DOUBLE_EQ (number (reply, "font"), 1.0);
    EXPECT_EQ (arttest::decodeImage (reply, "overlay").getBounds(), juce::Rectangle<int> (0, 0, 2048, 32));

    const auto narrow = buildMeterFaceArt (request (R"({"boxW": 10, "outW": 10})"), 0);
    EXPECT_EQ ((int) narrow["w"], 32);
    EXPECT_EQ ((int) narrow["faceW"], 32);
}

TEST (MeterFaceArt, AnglesOfBothScales)
{
    const auto vu = buildMeterFaceArt (request ("{}"), 3)["angles"];
    // The list has 101 entries, index 0 to 100. An ASSERT, as the lines below index into it.
    ASSERT_EQ (vu.size(), 101);
    EXPECT_NEAR ((double) vu[0], 0.483456, 1e-5);
    EXPECT_NEAR ((double) vu[10], 0.224324, 1e-5);
    // Index 20 is angle 0 on both scales. The VU scale runs evenly to both sides, from 0.483456
    // down to -0.483456, but its steps are not equal: half of the first twenty indices use up more
    // than half of that stretch.
    EXPECT_NEAR ((double) vu[20], 0.0, 1e-5);
    EXPECT_NEAR ((double) vu[100], -0.483456, 1e-5);

    // Circuit 1 has the linear scale, with 0.161152 / 20 = 0.0080576 a step. Sixty steps after
    // index 20 it reaches -0.483456 at index 80 and stays there to the end, so the needle does not
    // leave the scale.
    const auto linear = buildMeterFaceArt (request (R"({"circuit": 1})"), 3)["angles"];
    ASSERT_EQ (linear.size(), 101);
    EXPECT_NEAR ((double) linear[0], 0.161152, 1e-5);
    EXPECT_NEAR ((double) linear[20], 0.0, 1e-5);
    EXPECT_NEAR ((double) linear[80], -0.483456, 1e-5);
    EXPECT_NEAR ((double) linear[100], -0.483456, 1e-5);
}

TEST (MeterFaceArt, NeedleColourByCircuit)
{
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        const auto reply = buildMeterFaceArt (request (R"({"circuit": )" + juce::String (circuit) + "}"), 0);
        // The focused circuit passed in is 0 throughout, so a match shows that the request's own
        // circuit wins over it.
        EXPECT_EQ ((int) reply["circuit"], circuit);
        // One circuit has the light needle, and the same one has the light ink; the others share
        // the dark pair.
        EXPECT_EQ ((bool) reply["needleLight"], circuit == circuitVintageVCA) << circuit;
        EXPECT_EQ (reply["ink"].toString(), circuit == circuitVintageVCA ? "B9BBBE" : "5A4321") << circuit;
    }
    EXPECT_EQ ((int) buildMeterFaceArt (request (R"({"circuit": -5})"), 6)["circuit"], 6);
}
