// The stand-in controller's picture files: every Base64 picture of a reply written as the PNG or
// JPEG it holds, under a name made only of the reply's letters and digits.
#include "tools/controller/ArtFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Returns plain Base64 of an opaque orange picture, with no prefix for the type, so the code under
// test has only the decoded bytes to tell PNG from JPEG.
juce::String encoded (juce::ImageFileFormat& format, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (juce::Colours::orange);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return juce::Base64::toBase64 (out.getData(), out.getDataSize());
}
} // namespace

TEST (ArtFiles, EveryPictureFieldBecomesAFileOfItsFormat)
{
    // The process id in the name keeps test runs that share the temp directory apart.
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv5r-art-" + juce::String ((int) ::getpid()), "");
    ASSERT_TRUE (dir.createDirectory());

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // The first juce::var made from this pointer owns the object. The temporary in the call below
    // frees it at the end of that statement, so reply must not be used afterwards.
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "knob");
    reply->setProperty ("role", "../thre shold");
    reply->setProperty ("strip", encoded (jpeg, 20, 60));
    reply->setProperty ("base", encoded (png, 7, 5));
    // Not decodable, so it has to show up in problems by its field name, while the plain ink
    // string is passed over without a report.
    reply->setProperty ("full", "not a picture!");
    reply->setProperty ("ink", "5A4321");

    juce::StringArray problems;
    const auto files = brovane::ctl::saveArtPictures (juce::var (reply), dir, 3, problems);
    ASSERT_EQ (files.size(), 2);
    // Base comes before strip although strip was set first, 3 is padded to 0003, and "../thre
    // shold" shrinks to "threshold", which keeps the path inside dir.
    EXPECT_EQ (files[0].getFileName(), "0003-knob-threshold-base.png");
    EXPECT_EQ (files[1].getFileName(), "0003-knob-threshold-strip.jpg");
    for (const auto& f : files)
        EXPECT_EQ (f.getParentDirectory(), dir);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (files[0]).getBounds(), juce::Rectangle<int> (0, 0, 7, 5));
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (files[1]).getBounds(), juce::Rectangle<int> (0, 0, 20, 60));
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("full")) << problems[0];

    // A reply that is not an object yields no files, and the directory still holds the two from
    // before.
    EXPECT_TRUE (brovane::ctl::saveArtPictures (juce::var ("text"), dir, 4, problems).isEmpty());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 2);
    dir.deleteRecursively();
}
