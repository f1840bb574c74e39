// Request keys of the art requests: defaults, limits, and numbers that do not fit an int.
#include "ArtReplyProbes.h"
#include "bridge/art/ArtRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brovane::art;
using arttest::request;

// The arguments after the key are the default, the minimum and the maximum: here 112, 32 and 512.
TEST (ArtRequest, NumbersAreLimitedBeforeTheyBecomeInts)
{
    struct Case
    {
        const char* json;
        int expected;
    };
    // A finite number outside the range goes to the nearer limit, while an infinite one counts as
    // missing. True converts to 1 and is raised to the minimum, 32.
    const Case cases[] = {
        { R"({})", 112 }, // missing: default
        { R"({"w": 200})", 200 },
        { R"({"w": 200.9})", 200 }, // truncated as the framework converts
        { R"({"w": "300"})", 300 }, // text converted
        { R"({"w": 1e10})", 512 },  // would wrap as an int
        { R"({"w": -1e300})", 32 },
        { R"({"w": 1e999})", 112 }, // parses as infinity: default
        { R"({"w": -1e999})", 112 },
        { R"({"w": 31.9})", 32 },
        { R"({"w": true})", 32 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readInt (request (c.json), "w", 112, 32, 512), c.expected) << c.json;

    // JSON has no way to write a NaN, so the object is built by hand. The Ptr keeps it alive while
    // the var shares it.
    juce::DynamicObject::Ptr nan = new juce::DynamicObject();
    nan->setProperty ("w", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (readInt (juce::var (nan.get()), "w", 112, 32, 512), 112);
    EXPECT_EQ (readInt (juce::var(), "w", 112, 32, 512), 112); // not an object at all
}

TEST (ArtRequest, CircuitChoice)
{
    // The second argument is the focused circuit, used when the request names none.
    EXPECT_EQ (chooseCircuit (request (R"({})"), 4), 4);
    // A negative number means the focused circuit, not the nearest limit; a number too high is
    // limited to 8, as the next cases show.
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": -5})"), 6), 6);
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": 12})"), 6), 8);
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": 1e10})"), 6), 8);
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": -1e300})"), 6), 6);
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": 3})"), 6), 3);
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": -0.5})"), 6), 0); // truncates to 0 as an int would
    // Infinity is treated like a missing key and falls back to the focused circuit, unlike the
    // finite 1e10 above.
    EXPECT_EQ (chooseCircuit (request (R"({"circuit": 1e999})"), 2), 2);
    EXPECT_EQ (chooseCircuit (request (R"({})"), 42), 8); // a focused circuit out of range is limited
}

TEST (ArtRequest, FilmstripFramesAndExactPositions)
{
    // The second argument is the value of alpha when the request has no such key; an explicit key
    // overrides it.
    auto strip = readFilmstripRequest (request (R"({})"), true);
    EXPECT_FALSE (strip.exact);
    EXPECT_EQ (strip.frames, 31);
    EXPECT_EQ (strip.width, 176);
    EXPECT_EQ (strip.height, 112);
    EXPECT_EQ (strip.stripHeight(), 3472);
    EXPECT_TRUE (strip.alpha);
    EXPECT_FLOAT_EQ (strip.framePosition (0), 0.0f);
    // Frames are spread evenly with both ends included, so frame 15 of 31 is at 15 / (31 - 1) =
    // 0.5.
    EXPECT_FLOAT_EQ (strip.framePosition (15), 0.5f);
    EXPECT_FLOAT_EQ (strip.framePosition (30), 1.0f);

    // Two is the minimum, which leaves a frame for each end of the travel; the maximum is 128.
    EXPECT_EQ (readFilmstripRequest (request (R"({"frames": 1})"), true).frames, 2);
    EXPECT_EQ (readFilmstripRequest (request (R"({"frames": -1e300})"), true).frames, 2);
    EXPECT_EQ (readFilmstripRequest (request (R"({"frames": 1e10})"), true).frames, 128);
    EXPECT_FALSE (readFilmstripRequest (request (R"({"alpha": false})"), true).alpha);
    EXPECT_FALSE (readFilmstripRequest (request (R"({})"), false).alpha);

    // An exact position overrides "frames": the 9 is ignored and one frame remains.
    strip = readFilmstripRequest (request (R"({"pos": 1.5, "frames": 9})"), true);
    EXPECT_TRUE (strip.exact);
    EXPECT_EQ (strip.frames, 1);
    EXPECT_DOUBLE_EQ (strip.pos, 1.5);               // echoed as received
    EXPECT_FLOAT_EQ (strip.framePosition (0), 1.0f); // drawn at the end

    // Zero is a valid position, so a test for a non-zero value would not do here.
    EXPECT_TRUE (readFilmstripRequest (request (R"({"pos": 0})"), true).exact);
    // A negative or infinite position is ignored as a whole, and the request becomes an ordinary
    // strip with the default 31 frames.
    EXPECT_FALSE (readFilmstripRequest (request (R"({"pos": -0.2})"), true).exact);
    EXPECT_EQ (readFilmstripRequest (request (R"({"pos": -0.2})"), true).frames, 31);
    EXPECT_FALSE (readFilmstripRequest (request (R"({"pos": 1e999})"), true).exact);
}
