// What a user sees of the chain bar and of the linked KV-670 face in the editor as a host shows
// it: the chips read off the picture as dark runs along the bar, the signs between them told
// apart by their shape ("+" has a horizontal bar, ">" has none), and the KV-670 captions measured
// by the width of their ink.
#include "SnapshotRun.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace snapshottest;

namespace
{
int brightness (juce::Colour c)
{
    return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
}

struct Run
{
    int start, end; // [start, end)
    int width() const { return end - start; }
};

// The runs of near-black pixels (buttons and chips on the plate) along a row, at least 8 wide.
std::vector<Run> darkRuns (const juce::Image& image, int y)
{
    std::vector<Run> runs;
    for (int x = 0; x < image.getWidth();)
    {
        if (brightness (image.getPixelAt (x, y)) >= 30)
        {
            ++x;
            continue;
        }
        int end = x;
        while (end < image.getWidth() && brightness (image.getPixelAt (end, y)) < 30)
            ++end;
        if (end - x >= 8)
            runs.push_back ({ x, end });
        x = end;
    }
    return runs;
}

int wideRuns (const std::vector<Run>& runs)
{
    return (int) std::count_if (runs.begin(), runs.end(), [] (const Run& r) { return r.width() >= 30; });
}

struct ChainBarPicture
{
    std::vector<Run> chips;  // the chips, left to right
    int top = 0, bottom = 0; // the rows the chips cover
};

// The chain bar sits above the display: the rows between the top bar and the meter where the most
// wide dark runs line up. The chips are the wide runs before the first narrow one (the "+" key).
ChainBarPicture findChainBar (const juce::Image& image)
{
    const int from = image.getHeight() / 16, to = image.getHeight() / 6;
    int best = -1, bestCount = 0;
    for (int y = from; y < to; ++y)
        if (const int n = wideRuns (darkRuns (image, y)); n > bestCount)
            best = y, bestCount = n;

    ChainBarPicture bar;
    if (best < 0)
        return bar;
    for (const auto& run : darkRuns (image, best))
    {
        if (run.width() < 30)
            break;
        bar.chips.push_back (run);
    }
    // The chips' fill may be lighter at the top; their dark outline runs their whole height.
    const auto dark = [&image, x = bar.chips.front().start] (int y) { return brightness (image.getPixelAt (x, y)) < 30; };
    bar.top = bar.bottom = best;
    while (bar.top > 0 && dark (bar.top - 1))
        --bar.top;
    while (bar.bottom + 1 < image.getHeight() && dark (bar.bottom + 1))
        ++bar.bottom;
    return bar;
}

// The light sign between two chips: none, "+" (a horizontal bar at least 3 px wide) or ">" (two
// short strokes meeting at a point, no row of it wider than 2 px).
enum class Sign
{
    none,
    plus,
    chevron
};

Sign signBetween (const juce::Image& image, const ChainBarPicture& bar, size_t left)
{
    int ink = 0, widestRow = 0;
    for (int y = bar.top; y <= bar.bottom; ++y)
    {
        int row = 0;
        for (int x = bar.chips[left].end; x < bar.chips[left + 1].start; ++x)
            row += brightness (image.getPixelAt (x, y)) >= 75 ? 1 : 0;
        ink += row;
        widestRow = std::max (widestRow, row);
    }
    if (ink < 3)
        return Sign::none;
    return widestRow >= 3 ? Sign::plus : Sign::chevron;
}

juce::Image snapshot (const juce::String& name, const juce::StringArray& sets)
{
    const auto file = snapshotFile (name);
    juce::StringArray args { "snapshot", builtpaths::bundle, "--out", file.getFullPathName(), "--settle", "300" };
    for (const auto& s : sets)
        args.addArray ({ "--set", s });
    const auto run = runHost (args);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return juce::ImageFileFormat::loadFrom (file);
}

// The columns with light ink in a caption's rows, from the first to the last.
int inkWidth (const juce::Image& image, juce::Rectangle<int> area)
{
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (brightness (image.getPixelAt (x, y)) >= 150)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}
} // namespace

TEST (HostSnapshot, ChainBarShowsFourChipsJoinedByTheirSigns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    struct Case
    {
        const char* what;
        juce::StringArray sets;
        Sign sign;
    };
    const Case cases[] = {
        { "parallel", { "chainSize=4", "slotLane=1", "slotLane_s2=2", "slotLane_s3=3", "slotLane_s4=4" }, Sign::plus },
        { "series", { "chainSize=4" }, Sign::chevron },
    };
    for (const auto& c : cases)
    {
        const auto image = snapshot (juce::String ("chain-") + c.what + ".png", c.sets);
        ASSERT_TRUE (image.isValid()) << c.what;
        const auto bar = findChainBar (image);
        ASSERT_EQ (bar.chips.size(), 4u) << c.what << ": chip rows " << bar.top << ".." << bar.bottom;
        for (size_t i = 0; i + 1 < bar.chips.size(); ++i)
            EXPECT_EQ (signBetween (image, bar, i), c.sign) << c.what << ", after chip " << i + 1;
        // The chips are alike in width (their captions "1 KV-D1" .. "4 KV-D1").
        for (const auto& chip : bar.chips)
            EXPECT_NEAR (chip.width(), bar.chips[0].width(), 2) << c.what;
    }

    // One slot: one chip and no sign.
    const auto single = snapshot ("chain-single.png", {});
    ASSERT_TRUE (single.isValid());
    EXPECT_EQ (findChainBar (single).chips.size(), 1u);
}

TEST (HostSnapshot, LinkedMidSideCaptionsOnTheKv670)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    const auto midSide = snapshot ("kv670-ms.png", { "circuitType=KV-670", "stereoMode=Linked M/S" });
    const auto leftRight = snapshot ("kv670-lr.png", { "circuitType=KV-670", "stereoMode=Linked L/R" });
    ASSERT_TRUE (midSide.isValid());
    ASSERT_TRUE (leftRight.isValid());

    // The captions over the two THRESHOLD knobs (grid 255..480 wide, rows 375..395 and 548..568
    // at the screen's scale 845 / 1120): "THRESHOLD LAT" and "THRESHOLD VERT" run wider than
    // "THRESHOLD L" and "THRESHOLD R" by about the width of "AT" and "VERT".
    const float s = (float) midSide.getWidth() / 1120.0f;
    const auto caption = [s] (int gridY) {
        return juce::Rectangle<float> (255.0f * s, (float) gridY * s, 225.0f * s, 20.0f * s).toNearestInt();
    };
    const int lat = inkWidth (midSide, caption (375)), l = inkWidth (leftRight, caption (375));
    const int vert = inkWidth (midSide, caption (548)), r = inkWidth (leftRight, caption (548));
    EXPECT_GT (l, 40);
    EXPECT_GT (r, 40);
    EXPECT_GE (lat - l, 8) << lat << " vs " << l;
    EXPECT_GE (vert - r, 18) << vert << " vs " << r;
}
