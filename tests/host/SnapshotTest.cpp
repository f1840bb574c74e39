// kv5r-host snapshot opens the built module's editor as a host does, in a window on the test
// display (1280 x 720), and writes the window's pixels as the X server holds them; without a
// display it refuses. Tests run in parallel: each window is read from its own off-screen copy,
// so windows of other tests cannot overlap it.
#include "SnapshotRun.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

using namespace snapshottest;

TEST (HostSnapshot, OpensAtTheDisplaysScaleWithTheTopBar)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    const auto file = snapshotFile ("default.png");
    const auto run = runHost ({ "snapshot", builtpaths::bundle, "--out", file.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    // min ((1280 - 40) / 1120, (720 - 130) / 782) = 0.7545: 845 x 590.
    EXPECT_EQ (image.getWidth(), 845);
    EXPECT_EQ (image.getHeight(), 590);
    // The top bar's gradient, near its two ends (rows 1 and 29 are grid rows 1.3..2.7 and 38.4..39.8).
    EXPECT_LE (distance (image.getPixelAt (600, 1), juce::Colour (0xff2b2b30)), 2);
    EXPECT_LE (distance (image.getPixelAt (600, 29), juce::Colour (0xff17171a)), 2);
}

TEST (HostSnapshot, WidthAndSettingsReachTheEditor)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    const auto file = snapshotFile ("small.png");
    const auto run = runHost ({ "snapshot", builtpaths::bundle, "--out", file.getFullPathName(), "--width", "560",
                                "--set", "circuitType=KV-76B", "--settle", "300" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 560);
    EXPECT_EQ (image.getHeight(), 391);
    // The KV-76B face is a light plate.
    EXPECT_GT (image.getPixelAt (75, 150).getBrightness(), 0.6f);

    // The window is read from its own off-screen copy, so even one larger than the screen
    // (1280 x 720) comes out whole.
    const auto bigFile = snapshotFile ("big.png");
    const auto big = runHost ({ "snapshot", builtpaths::bundle, "--out", bigFile.getFullPathName(), "--width", "2240",
                                "--settle", "200" });
    ASSERT_EQ (big.exitCode, 0) << big.output;
    const auto bigImage = juce::ImageFileFormat::loadFrom (bigFile);
    EXPECT_EQ (bigImage.getWidth(), 2240);
    EXPECT_EQ (bigImage.getHeight(), 1564);
    EXPECT_LE (distance (bigImage.getPixelAt (1600, 3), juce::Colour (0xff2b2b30)), 2);
}

TEST (HostSnapshot, OpensOnASavedState)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";
    const auto state = snapshotFile ("opto.state"), wav = snapshotFile ("opto.wav");
    const auto saved = runHost ({ "render", builtpaths::bundle, "--in", "silence:0.1", "--out", wav.getFullPathName(),
                                  "--set", "circuitType=KV-2A", "--state-out", state.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto file = snapshotFile ("opto.png");
    const auto run = runHost ({ "snapshot", builtpaths::bundle, "--out", file.getFullPathName(), "--state-in",
                                state.getFullPathName(), "--settle", "300" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getPixelAt (75, 250).getBrightness(), 0.6f); // the KV-2A face is a light plate (clear of its controls)

    const auto missing = runHost ({ "snapshot", builtpaths::bundle, "--out", file.getFullPathName(), "--state-in",
                                    snapshotFile ("absent.state").getFullPathName() });
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("cannot read state file")) << missing.output;
}

TEST (HostSnapshot, RefusesWithoutADisplay)
{
    const auto file = snapshotFile ("none.png");
    const auto run = runHost ({ "snapshot", builtpaths::bundle, "--out", file.getFullPathName() }, false);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("snapshot needs an X display")) << run.output;
    EXPECT_FALSE (file.exists());

    for (const auto& bad : { juce::StringArray { "snapshot", builtpaths::bundle },
                             juce::StringArray { "snapshot", builtpaths::bundle, "--out", "x.png", "--width", "-5" },
                             juce::StringArray { "snapshot", builtpaths::bundle, "--out", "x.png", "--settle" } })
    {
        const auto refused = runHost (bad);
        EXPECT_NE (refused.exitCode, 0) << bad.joinIntoString (" ");
    }
}
