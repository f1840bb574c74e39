// The "rail?" and "fader?" replies, decoded back and measured.
#include "ArtReplyProbes.h"
#include "bridge/art/FaderStripArt.h"
#include "bridge/art/RailArt.h"

#include "controls/RailMeter.h"

#include <gtest/gtest.h>

using namespace brovane::art;
using arttest::request;

TEST (RailArt, LevelRail)
{
    const auto reply = buildRailArt (request (R"({"kind": "level", "h": 176})"));
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,ok,kind,w,h,empty,full");
    EXPECT_EQ (reply["kind"].toString(), "level");
    EXPECT_EQ ((int) reply["w"], 20);
    EXPECT_EQ ((int) reply["h"], 177);

    const auto empty = arttest::decodeImage (reply, "empty");
    const auto full = arttest::decodeImage (reply, "full");
    ASSERT_EQ (empty.getBounds(), juce::Rectangle<int> (0, 0, 20, 177));
    ASSERT_EQ (full.getBounds(), juce::Rectangle<int> (0, 0, 20, 177));
    // The full level rail is lit from bottom (green) to top (red); the empty one stays dark.
    EXPECT_GT (full.getPixelAt (10, 170).getGreen(), 60);
    EXPECT_GT (full.getPixelAt (10, 4).getRed(), 100);
    EXPECT_LT (empty.getPixelAt (10, 170).getGreen(), 30);
    // The faint line below the rail lies in the extra row.
    EXPECT_GT (empty.getPixelAt (10, 176).getAlpha(), 0);
    EXPECT_EQ (empty.getPixelAt (0, 176).getAlpha(), 0);
}

TEST (RailArt, GainReductionRailAndTable)
{
    const auto reply = buildRailArt (request ("{}"));
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,ok,kind,w,h,empty,full,table");
    EXPECT_EQ (reply["kind"].toString(), "gr");
    const auto table = reply["table"];
    ASSERT_EQ (table.size(), 61);
    EXPECT_DOUBLE_EQ ((double) table[0], (double) brovane::railFraction (0.0f));
    EXPECT_DOUBLE_EQ ((double) table[0], 0.0);
    EXPECT_NEAR ((double) table[20], 0.639, 0.001); // 10 dB
    EXPECT_NEAR ((double) table[6], 0.205, 0.001);  // 3 dB
    EXPECT_DOUBLE_EQ ((double) table[60], 1.0);

    // The gain-reduction fill grows down from the top: full is red, empty is not.
    const auto full = arttest::decodeImage (reply, "full");
    const auto empty = arttest::decodeImage (reply, "empty");
    EXPECT_GT (full.getPixelAt (10, 88).getRed(), 100);
    EXPECT_LT (empty.getPixelAt (10, 88).getRed(), 40);

    // Only "gr" exactly is a gain-reduction rail; sizes are limited.
    EXPECT_EQ (buildRailArt (request (R"({"kind": "GR"})"))["kind"].toString(), "level");
    const auto limited = buildRailArt (request (R"({"w": 1e10, "h": -1e300})"));
    EXPECT_EQ ((int) limited["w"], 200);
    EXPECT_EQ ((int) limited["h"], 21);
    EXPECT_EQ (arttest::decodeImage (limited, "full").getBounds(), juce::Rectangle<int> (0, 0, 200, 21));
}

TEST (FaderArt, DefaultStrip)
{
    const auto reply = buildFaderArt (request ("{}"));
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,ok,bipolar,frames,w,h,format,ink,strip");
    EXPECT_EQ ((int) reply["frames"], 31);
    EXPECT_EQ ((int) reply["w"], 176);
    EXPECT_EQ ((int) reply["h"], 112);
    EXPECT_EQ (reply["format"].toString(), "png");
    EXPECT_EQ (reply["ink"].toString(), "CFD4DA");
    EXPECT_FALSE ((bool) reply["bipolar"]);

    const auto strip = arttest::decodeImage (reply, "strip");
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));
    EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_FALSE (arttest::samePixels (arttest::frameOf (strip, 112, 0), arttest::frameOf (strip, 112, 30)));

    // An exact frame beyond the end is drawn at the end and echoed as asked.
    const auto exact = buildFaderArt (request (R"({"pos": 1.5, "frames": 9})"));
    EXPECT_EQ (arttest::keysOf (exact).joinIntoString (","), "t,ok,exact,pos,bipolar,frames,w,h,format,ink,strip");
    EXPECT_TRUE ((bool) exact["exact"]);
    EXPECT_DOUBLE_EQ ((double) exact["pos"], 1.5);
    EXPECT_EQ ((int) exact["frames"], 1);
    EXPECT_TRUE (arttest::samePixels (arttest::decodeImage (exact, "strip"), arttest::frameOf (strip, 112, 30)));

    const auto middle = buildFaderArt (request (R"({"pos": 0.5})"));
    // (Anti-aliased edges drawn 1680 rows down may differ by a few levels.)
    EXPECT_LE (arttest::largestDifference (arttest::decodeImage (middle, "strip"), arttest::frameOf (strip, 112, 15)), 6);

    // No frame carries a piece of its neighbour's cap: the first frame's cap sits at the bottom
    // of its travel and stays out of the second frame.
    const auto first = buildFaderArt (request (R"({"pos": 0})"));
    EXPECT_EQ (arttest::largestDifference (arttest::decodeImage (first, "strip"), arttest::frameOf (strip, 112, 0)), 0);
    const auto second = buildFaderArt (request (R"({"pos": 0.0333333333})"));
    EXPECT_LE (arttest::largestDifference (arttest::decodeImage (second, "strip"), arttest::frameOf (strip, 112, 1)), 6);
}

TEST (FaderArt, FramesPositionsAndBackground)
{
    const auto two = buildFaderArt (request (R"({"frames": 1})"));
    EXPECT_EQ ((int) two["frames"], 2);
    const auto twoStrip = arttest::decodeImage (two, "strip");
    EXPECT_EQ (twoStrip.getHeight(), 224);
    EXPECT_EQ (arttest::largestDifference (arttest::frameOf (twoStrip, 112, 1), arttest::decodeImage (buildFaderArt (request (R"({"pos": 1})")), "strip")), 0);

    const auto negative = buildFaderArt (request (R"({"pos": -0.2})"));
    EXPECT_FALSE (negative.hasProperty ("exact"));
    EXPECT_EQ ((int) negative["frames"], 31);

    const auto opaque = buildFaderArt (request (R"({"alpha": false, "frames": 5, "w": 64, "h": 80})"));
    EXPECT_EQ (opaque["format"].toString(), "png");
    EXPECT_TRUE (arttest::isPng (arttest::decodeBytes (opaque, "strip")));
    const auto strip = arttest::decodeImage (opaque, "strip");
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 64, 400));
    for (int i = 0; i < 5; ++i)
        for (auto p : { juce::Point<int> (0, 0), { 63, 0 }, { 0, 79 }, { 63, 79 } })
            EXPECT_EQ (strip.getPixelAt (p.x, i * 80 + p.y).getARGB(), 0xff1a1a1au) << "frame " << i;

    const auto bipolar = buildFaderArt (request (R"({"bipolar": true, "pos": 0.3})"));
    EXPECT_TRUE ((bool) bipolar["bipolar"]);
    EXPECT_FALSE (arttest::samePixels (arttest::decodeImage (bipolar, "strip"),
                                       arttest::decodeImage (buildFaderArt (request (R"({"pos": 0.3})")), "strip")));

    const auto limited = buildFaderArt (request (R"({"frames": 1e10, "w": -1e300, "h": 1e999})"));
    EXPECT_EQ ((int) limited["frames"], 128);
    EXPECT_EQ ((int) limited["w"], 32);
    EXPECT_EQ ((int) limited["h"], 112);
}
