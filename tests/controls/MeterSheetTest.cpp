// The gallery draws the "meters" and "mixer" sheets; on the mixer sheet every strip of the
// chain of ten shows its head and its label. Its editor sheets show the meters moving.
#include "controls/MixerStrip.h"
#include "support/BuiltPaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// Where the mixer sheet puts its fourth panel (the chain of ten) and how it scales it.
constexpr float sheetScale = 0.75f;
const juce::Point<float> tenSlotPanel (10.0f + 1120.0f * sheetScale + 20.0f, 8.0f + 782.0f * sheetScale + 30.0f + 22.0f);

// Pixels in area (panel coordinates) that differ from the pixel at its top-left corner.
int drawnPixels (const juce::Image& sheet, juce::Rectangle<float> area)
{
    const auto r = (area * sheetScale).translated (tenSlotPanel.x, tenSlotPanel.y).toNearestInt();
    const auto base = sheet.getPixelAt (r.getX(), r.getY());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += sheet.getPixelAt (x, y) != base ? 1 : 0;
    return n;
}
} // namespace

TEST (MeterSheets, GalleryDrawsMetersAndEveryMixerStrip)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::ChildProcess gallery;
    ASSERT_TRUE (gallery.start (juce::StringArray { builtpaths::galleryProgram, folder.getFile().getFullPathName(), "meters", "mixer" }));
    const auto output = gallery.readAllProcessOutput();
    ASSERT_TRUE (gallery.waitForProcessToFinish (120000));
    ASSERT_EQ (gallery.getExitCode(), 0u) << output;

    const auto meters = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("meters.png"));
    ASSERT_TRUE (meters.isValid());
    EXPECT_GT (meters.getHeight(), 1000);

    const auto mixer = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("mixer.png"));
    ASSERT_TRUE (mixer.isValid());

    std::array<int, 10> lanes {};
    auto strips = brovane::buildMixerStrips (10, lanes);
    brovane::layoutMixerStrips (strips, { 40.0f, 140.0f, 1040.0f, 560.0f });
    ASSERT_EQ (strips.size(), 13u);
    for (const auto& s : strips)
    {
        const juce::Rectangle<float> label (s.bounds.getX(), s.faderTrack.getBottom() + 18.0f, s.bounds.getWidth(), 16.0f);
        EXPECT_GT (drawnPixels (mixer, s.header), 40) << s.kind << " " << s.slot;
        EXPECT_GT (drawnPixels (mixer, label), 15) << s.kind << " " << s.slot;
    }
    folder.getFile().deleteRecursively();
}

// The EXPAND and GRAPH sheets show the real editor after a tone burst: the level rails beside
// the enlarged history are lit, and the gain-reduction trace of the meter window's history
// (the accent red) has left the 0 dB line.
TEST (MeterSheets, GalleryDrawsTheEditorsExpandAndGraphViewsWithMovingMeters)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::ChildProcess gallery;
    ASSERT_TRUE (gallery.start (juce::StringArray { builtpaths::galleryProgram, folder.getFile().getFullPathName(), "expand-0-KV-D1",
                                                    "graph-0-KV-D1" }));
    const auto output = gallery.readAllProcessOutput();
    ASSERT_TRUE (gallery.waitForProcessToFinish (120000));
    ASSERT_EQ (gallery.getExitCode(), 0u) << output;

    const auto count = [] (const juce::Image& image, juce::Rectangle<int> area, auto&& isWanted) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += isWanted (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };

    const auto expand = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("expand-0-KV-D1.png"));
    ASSERT_EQ (expand.getBounds(), juce::Rectangle<int> (0, 0, 1120, 782));
    const auto lit = count (expand, { 1022, 73, 88, 512 }, [] (juce::Colour c) {
        return c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 30;
    });
    EXPECT_GT (lit, 1000);

    const auto graph = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("graph-0-KV-D1.png"));
    ASSERT_EQ (graph.getBounds(), juce::Rectangle<int> (0, 0, 1120, 782));
    // The history panel of the meter window, below its 0 dB line.
    const auto reduction = count (graph, { 430, 190, 400, 120 }, [] (juce::Colour c) {
        return c.getRed() > 150 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60;
    });
    EXPECT_GT (reduction, 100);
    folder.getFile().deleteRecursively();
}
