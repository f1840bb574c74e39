// The gallery draws the "widgets" sheet: one band per circuit skin and the default, none blank.
#include "support/BuiltPaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (WidgetSheet, EveryRowIsDrawn)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::ChildProcess gallery;
    ASSERT_TRUE (gallery.start (juce::StringArray { builtpaths::galleryProgram, folder.getFile().getFullPathName(), "widgets" }));
    const auto output = gallery.readAllProcessOutput();
    ASSERT_TRUE (gallery.waitForProcessToFinish (60000));
    ASSERT_EQ (gallery.getExitCode(), 0u) << output;

    const auto sheet = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile ("widgets.png"));
    ASSERT_TRUE (sheet.isValid());
    constexpr int rows = 10;
    const auto band = sheet.getHeight() / rows;
    ASSERT_GT (band, 0);

    for (int row = 0; row < rows; ++row)
    {
        // The plate colour sits at the band's right end; count pixels that differ from it.
        const auto top = row * band;
        const auto plate = sheet.getPixelAt (sheet.getWidth() - 2, top + band / 2);
        int drawn = 0, total = 0;
        for (int y = top + 4; y < top + band - 4; y += 2)
            for (int x = 0; x < sheet.getWidth(); x += 2, ++total)
                drawn += sheet.getPixelAt (x, y) != plate ? 1 : 0;
        EXPECT_GT (drawn, total / 20) << "row " << row;
    }
    folder.getFile().deleteRecursively();
}
