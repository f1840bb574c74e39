// The "plate?" reply: sizes, circuit choice, the centred crop, the lift of style 0 and a
// picture that does not decode.
#include "ArtReplyProbes.h"
#include "bridge/art/ArtEncoding.h"
#include "bridge/art/FaceplateArt.h"

#include <gtest/gtest.h>

using namespace brovane::art;
using arttest::request;

namespace
{
// A 2240 x 1504 PNG: red rows above 32, blue rows from 1471 (below a centred 1439-row crop),
// grey in between.
juce::MemoryBlock bandedPicture (juce::Colour middle = juce::Colour (0xff969696))
{
    // The bands follow from the default plate of 1230 x 790: at the full width of 2240 the crop is
    // 2240 x 790 / 1230, about 1439 rows. That leaves 65 rows, 32 above the crop and 33 below it,
    // and these are the ones coloured.
    juce::Image image (juce::Image::RGB, 2240, 1504, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (middle);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, 2240, 32);
    g.setColour (juce::Colours::blue);
    g.fillRect (0, 1471, 2240, 33);
    return writePng (image);
}

// Takes every third pixel in both directions and returns the mean of red + green + blue, so the
// scale runs to 765, not 255. The caller uses it as a ratio, where the scale cancels out.
double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }
    // (n + 2) / 3 is the number of steps the loops make: for 790 rows it is 264, from row 0 to row
    // 789.
    return sum / (double) (((image.getHeight() + 2) / 3) * ((image.getWidth() + 2) / 3));
}
} // namespace

TEST (FaceplateArt, EveryStyleHasAPicture)
{
    for (int style = 0; style <= 8; ++style)
    {
        const auto bytes = faceplatePicture (style);
        // An ASSERT, because the lines below read through the pointer and must not run when it is
        // null.
        ASSERT_NE (bytes.data, nullptr) << style;
        EXPECT_TRUE (arttest::isJpeg (juce::MemoryBlock (bytes.data, bytes.size))) << style;
        const auto image = juce::ImageFileFormat::loadFrom (bytes.data, bytes.size);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 2240, 1504)) << style;
    }
    // A style past the last has no picture, and null data is how that is told.
    EXPECT_EQ (faceplatePicture (9).data, nullptr);
}

TEST (FaceplateArt, DefaultAndLimitedSizes)
{
    const auto reply = buildPlateArt (request ("{}"), 3);
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,circuit,ok,w,h,ink,image");
    EXPECT_EQ (reply["t"].toString(), "plate");
    EXPECT_EQ ((int) reply["circuit"], 3);
    EXPECT_TRUE ((bool) reply["ok"]);
    EXPECT_EQ (reply["ink"].toString(), "B9B9BD");
    EXPECT_TRUE (arttest::isJpeg (arttest::decodeBytes (reply, "image")));
    EXPECT_EQ (arttest::decodeImage (reply, "image").getBounds(), juce::Rectangle<int> (0, 0, 1230, 790));

    // Width is limited to 64 to 2400 and height to at least 32. The reply's w and h are the
    // limited numbers, so they agree with the picture sent.
    const auto wide = buildPlateArt (request (R"({"w": 4000, "h": 10})"), 0);
    EXPECT_EQ ((int) wide["w"], 2400);
    EXPECT_EQ ((int) wide["h"], 32);
    EXPECT_EQ (arttest::decodeImage (wide, "image").getBounds(), juce::Rectangle<int> (0, 0, 2400, 32));

    // A circuit above the last is limited to 8, while a negative one takes the circuit given as
    // the second argument, here 6.
    EXPECT_EQ ((int) buildPlateArt (request (R"({"circuit": 12, "w": 64, "h": 32})"), 0)["circuit"], 8);
    EXPECT_EQ ((int) buildPlateArt (request (R"({"circuit": -5, "w": 64, "h": 32})"), 6)["circuit"], 6);
    EXPECT_EQ ((int) buildPlateArt (request (R"({"w": -1e300, "h": 1e10})"), 0)["w"], 64);
}

TEST (FaceplateArt, CentredCropOfTheDefaultAspect)
{
    const auto picture = bandedPicture();
    // The picture is captured by reference and EncodedPicture only points into its bytes, so
    // picture has to outlive each use of the lambda. The style is ignored, which gives each
    // circuit the same source.
    const auto fromBanded = [&picture] (int) { return EncodedPicture { picture.getData(), picture.getSize() }; };
    const auto image = arttest::decodeImage (buildPlateArt (request ("{}"), 4, fromBanded), "image");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1230, 790));
    // Rows 32 to 1470 only: neither the red top nor the blue bottom shows.
    for (int x : { 0, 615, 1229 })
        for (int y : { 0, 1, 395, 788, 789 })
        {
            // 150 is the grey 0x96 of the middle rows. The margin of 16 leaves room for JPEG loss
            // and resampling, yet a red or blue row would miss by far more: one of the two
            // channels would be 0.
            const auto c = image.getPixelAt (x, y);
            EXPECT_LT (std::abs (c.getRed() - 150), 16) << x << "," << y;
            EXPECT_LT (std::abs (c.getBlue() - 150), 16) << x << "," << y;
        }

    // A request narrower than the picture keeps its full height: the red top shows.
    const auto taller = arttest::decodeImage (buildPlateArt (request (R"({"w": 1230, "h": 830})"), 4, fromBanded), "image");
    // At 1230 x 830 the full width would need 2240 x 830 / 1230, about 1512 rows, more than the
    // 1504 there are. So the sides are cropped instead, and the 32 red rows fill about the top 17
    // rows of the reply.
    EXPECT_GT (taller.getPixelAt (615, 0).getRed() - taller.getPixelAt (615, 0).getBlue(), 40);
}

TEST (FaceplateArt, StyleZeroIsLifted)
{
    const auto picture = bandedPicture();
    const auto fromBanded = [&picture] (int) { return EncodedPicture { picture.getData(), picture.getSize() }; };
    // Both circuits draw the same source at the same size, so the lift is what sets the two
    // results apart.
    const auto lifted = arttest::decodeImage (buildPlateArt (request ("{}"), 3, fromBanded), "image"); // style 0
    const auto plain = arttest::decodeImage (buildPlateArt (request ("{}"), 4, fromBanded), "image");  // style 3
    // A ratio of means evens out the JPEG noise of single pixels. The margin still admits rounding
    // of the lifted grey: 160 / 150 is 1.067 and 161 / 150 is 1.073.
    EXPECT_NEAR (meanBrightness (lifted) / meanBrightness (plain), 1.07, 0.005);
    EXPECT_NEAR (lifted.getPixelAt (600, 400).getGreen(), 161, 3); // 150 x 1.07 = 160.5

    // Lifting caps at 255.
    const auto white = bandedPicture (juce::Colours::white);
    const auto fromWhite = [&white] (int) { return EncodedPicture { white.getData(), white.getSize() }; };
    // 255 x 1.07 is about 272, which would wrap to 16 in a byte; a bright pixel shows that the
    // value was capped.
    EXPECT_GE (arttest::decodeImage (buildPlateArt (request ("{}"), 3, fromWhite), "image").getPixelAt (600, 400).getGreen(), 250);
}

TEST (FaceplateArt, APictureThatDoesNotDecode)
{
    // The first two bytes are those of a real JPEG, so a look at the signature is not enough to
    // turn this data down; decoding has to fail.
    const char junk[] = "\xff\xd8 not a picture";
    const auto fromJunk = [&junk] (int) { return EncodedPicture { junk, sizeof (junk) }; };
    const auto reply = buildPlateArt (request ("{}"), 5, fromJunk);
    // A failed reply ends after ok: it has no size, ink or image for a client to read.
    EXPECT_EQ (arttest::keysOf (reply).joinIntoString (","), "t,circuit,ok");
    EXPECT_EQ ((int) reply["circuit"], 5);
    EXPECT_FALSE ((bool) reply["ok"]);

    // An empty EncodedPicture takes the same way out as bytes that do not decode.
    const auto none = buildPlateArt (request ("{}"), 5, [] (int) { return EncodedPicture {}; });
    EXPECT_FALSE ((bool) none["ok"]);
}

TEST (FaceplateArt, DrawnInBandsLikeInOnePiece)
{
    const auto picture = bandedPicture();
    const auto fromBanded = [&picture] (int) { return EncodedPicture { picture.getData(), picture.getSize() }; };
    auto work = makePlateArt (request (R"({"w": 2400, "h": 1600})"), 4, fromBanded);
    int pieces = 0;
    // A deadline long past still lets one piece run, so each call does the least it can. The last
    // call returns true and is not counted.
    while (! work->render (0.0)) // one piece a call
        ++pieces;
    EXPECT_GE (pieces, 8);
    // The drawn picture is read from the work itself, before any JPEG encoding, which makes an
    // exact comparison possible.
    ASSERT_EQ (work->pictures.size(), 1u);
    const auto& banded = work->pictures.front().image;

    const auto source = juce::ImageFileFormat::loadFrom (picture.getData(), picture.getSize());
    juce::Image whole (juce::Image::RGB, 2400, 1600, true, juce::SoftwareImageType());
    {
        juce::Graphics g (whole);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // 2400 x 1600 needs 2240 x 2 / 3, about 1493 source rows; of the 11 left over, 5 lie above
        // the crop.
        g.drawImage (source, 0, 0, 2400, 1600, 0, 5, 2240, 1493); // the centred crop of 3:2
    }
    // No difference at all is allowed: a band that sampled the source from a slightly shifted
    // place would show as a seam.
    EXPECT_EQ (arttest::largestDifference (banded, whole), 0);
}
