// The embedded knob art and the kind resolution with its fallbacks.

#include "skin/KnobArt.h"
#include "skin/KnobKindTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace brovane;

TEST (KnobArt, EveryEmbeddedImageDecodesAtItsListedSize)
{
    // Every art kind has its image: a missing one would leave kind 9, which has no
    // procedural fallback, blank.
    for (const auto& r : knobArtRecords)
    {
        const auto bytes = knobArtBytes (r.image);
        // The two ASSERT lines come before the memcmp, which would read through a null or past a
        // very short buffer. A failed ASSERT also leaves the test, so later records go unchecked.
        ASSERT_NE (bytes.data, nullptr) << r.fileName;
        ASSERT_GT (bytes.size, 8u) << r.fileName;
        EXPECT_EQ (std::memcmp (bytes.data, "\x89PNG", 4), 0) << r.fileName;

        const auto& image = loadKnobArt (r.image);
        ASSERT_TRUE (image.isValid()) << r.fileName;
        EXPECT_EQ (image.getWidth(), r.width) << r.fileName;
        EXPECT_EQ (image.getHeight(), r.height) << r.fileName;
        // Frames are squares stacked downwards, so height over width is the frame count: 23296 /
        // 256 = 91 for a long strip and 800 / 800 = 1 for a still.
        EXPECT_EQ (image.getHeight() / image.getWidth(), r.frames) << r.fileName;
    }
}

TEST (KnobArt, TableMatchesTheKnownLayouts)
{
    std::set<std::string> names;
    for (const auto& r : knobArtRecords)
    {
        names.insert (r.fileName);
        // Comparing addresses asks the lookup for this very row. Two records with the same image
        // id could not both pass, since one id leads to one row.
        EXPECT_EQ (&knobArtRecord (r.image), &r);
        // Both strip sizes follow from square frames: 91 * 256 = 23296 and 31 * 352 = 10912.
        // Anything else must be a still of 800 x 800, or of 700 x 700 if its kind is 6.
        if (r.frames == 91)
            EXPECT_TRUE (r.width == 256 && r.height == 23296) << r.fileName;
        else if (r.frames == 31)
            EXPECT_TRUE (r.width == 352 && r.height == 10912) << r.fileName;
        else
            EXPECT_TRUE ((r.width == 800 && r.height == 800) || (r.width == 700 && r.height == 700 && r.kind == 6)) << r.fileName;
    }
    EXPECT_EQ (names.size(), knobArtRecords.size());
}

TEST (KnobArt, AccessorDecodesOnceAndHandsOutTheSameImage)
{
    const auto& a = loadKnobArt (KnobArtImage::filmstrip9);
    const auto& b = loadKnobArt (KnobArtImage::filmstrip9);
    EXPECT_EQ (&a, &b);
    ASSERT_TRUE (a.isValid());
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (da.data, db.data); // the same pixels, not a second decode
    EXPECT_NE (&loadKnobArt (KnobArtImage::filmstrip1), &a);
}

TEST (KnobArt, UndecodableBytesGiveAnEmptyImage)
{
    const char junk[] = "not an image at all, just some bytes";
    EXPECT_FALSE (decodeKnobArt (junk, sizeof (junk)).isValid());
    EXPECT_FALSE (decodeKnobArt (nullptr, 100).isValid());
    const auto bytes = knobArtBytes (KnobArtImage::backdrop);
    EXPECT_TRUE (decodeKnobArt (bytes.data, bytes.size).isValid());

    // Damaged PNG streams fail cleanly (the framework's reader alone would crash on them).
    EXPECT_FALSE (decodeKnobArt (bytes.data, 40).isValid());
    EXPECT_FALSE (decodeKnobArt (bytes.data, bytes.size / 2).isValid());
    // A PNG closes with its end chunk, so the loss of even the last byte counts as damage although
    // the picture data before it is complete.
    EXPECT_FALSE (decodeKnobArt (bytes.data, bytes.size - 1).isValid());
    juce::MemoryBlock damaged (bytes.data, bytes.size);
    // XOR with 0x55 flips four bits of the middle byte and keeps the length, so the size alone
    // cannot give the damage away.
    static_cast<char*> (damaged.getData())[bytes.size / 2] ^= 0x55;
    EXPECT_FALSE (decodeKnobArt (damaged.getData(), damaged.getSize()).isValid());
}

TEST (KnobArt, KindResolutionAndFallbacks)
{
    const auto all = [] (KnobArtImage) { return true; };
    const auto none = [] (KnobArtImage) { return false; };
    // The inner lambda holds its own copy of the id, because the returned function outlives this
    // call's parameter.
    const auto without = [] (KnobArtImage missing) {
        return std::function<bool (KnobArtImage)> ([missing] (KnobArtImage i) { return i != missing; });
    };

    struct Case
    {
        KnobKindRequest request;
        std::function<bool (KnobArtImage)> present;
        int expected;
    };
    // The braces fill the request in field order: the kind first, then flags that turn 14 into 15,
    // 1 into 2, 11 into 12 and 16 into 17. Missing art steps down a chain: 12 to 11 to 10, 17 to
    // 16 to 3, 2 to 1 to 0, while 15 drops to 13, 7 to 6 and 5 to 4. Kinds 14, 9, 3 and 0 stay as
    // they are even with no art.
    const Case cases[] = {
        { { 14, true }, all, 15 },
        { { 14, true }, without (KnobArtImage::steppedDialCap), 13 },
        { { 14, false }, none, 14 }, // no fallback for a continuous dial
        { { 11 }, all, 11 },
        { { 11, false, false, true }, all, 12 },
        { { 11, false, false, true }, without (KnobArtImage::filmstrip12), 11 },
        { { 11 }, without (KnobArtImage::filmstrip11), 10 },
        { { 11, false, false, true }, none, 10 },
        { { 7 }, all, 7 },
        { { 7 }, without (KnobArtImage::filmstrip7), 6 },
        { { 16 }, all, 16 },
        { { 16, false, false, false, true }, all, 17 },
        { { 16, false, false, false, true }, without (KnobArtImage::filmstrip17), 16 },
        { { 16 }, without (KnobArtImage::filmstrip16), 3 },
        { { 5 }, all, 5 },
        { { 5 }, without (KnobArtImage::filmstrip5), 4 },
        { { 1 }, all, 1 },
        { { 1, false, true }, all, 2 },
        { { 1, false, true }, without (KnobArtImage::filmstrip2), 1 },
        { { 1 }, without (KnobArtImage::filmstrip1), 0 },
        { { 9 }, none, 9 },
        { { 3 }, none, 3 },
        { { 0 }, none, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveKnobKind (c.request, c.present), c.expected) << c.request.skinKind;

    // With the embedded art every art kind keeps its own kind.
    EXPECT_EQ (resolveKnobKind ({ 11 }), 11);
    EXPECT_EQ (resolveKnobKind ({ 14, true }), 15);
    EXPECT_EQ (resolveKnobKind ({ 16, false, false, false, true }), 17);
}

TEST (KnobArt, ArtPerResolvedKind)
{
    for (int kind : { 1, 2, 5, 7, 9, 11, 12, 16, 17, 14, 15 })
        EXPECT_NE (knobCapArt (kind), nullptr) << kind;
    for (int kind : { 0, 3, 4, 6, 10, 13, 8, -1, 18 })
        EXPECT_EQ (knobCapArt (kind), nullptr) << kind;
    EXPECT_EQ (knobCapArt (14), &loadKnobArt (KnobArtImage::dialCap));
    EXPECT_EQ (knobCapArt (15), &loadKnobArt (KnobArtImage::steppedDialCap));
    EXPECT_EQ (knobBackArt (15), &loadKnobArt (KnobArtImage::dialBack));
    EXPECT_EQ (knobTopArt (14), &loadKnobArt (KnobArtImage::dialTop));
    EXPECT_EQ (knobBackArt (1), nullptr);
    EXPECT_EQ (knobTopArt (6), nullptr);
}

TEST (KnobArt, BackdropSquareSitsAroundTheKnobCentre)
{
    // A knob of 80 gets a backdrop of 1.5 * 80 = 120. The art's knob centre lies at 0.4997 and
    // 0.4893 of that square, so its corner goes to 50 - 59.964 = -9.964 and 50 - 58.716 = -8.716.
    const auto area = knobBackdropArea ({ 0.0f, 0.0f, 100.0f, 100.0f }, 80.0f);
    EXPECT_FLOAT_EQ (area.getWidth(), 120.0f);
    EXPECT_FLOAT_EQ (area.getHeight(), 120.0f);
    EXPECT_NEAR (area.getX(), 50.0f - 0.4997f * 120.0f, 1.0e-4f);
    EXPECT_NEAR (area.getY(), 50.0f - 0.4893f * 120.0f, 1.0e-4f);
    EXPECT_NEAR (area.getCentreX() - 50.0f, 0.0003f * 120.0f, 1.0e-4f);
    EXPECT_NEAR (area.getCentreY() - 50.0f, 0.0107f * 120.0f, 1.0e-4f);
}

namespace
{
// Centroid and horizontal extent of the fully opaque pixels of a square region.
struct OpaqueShape
{
    juce::Point<double> centre;
    int width = 0;
};

OpaqueShape opaqueShape (const juce::Image& image, juce::Rectangle<int> region)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    double sx = 0, sy = 0, n = 0;
    int minX = region.getRight(), maxX = region.getX() - 1;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (data.getPixelColour (x, y).getAlpha() == 255)
            {
                // The half moves from the pixel's corner to its middle: a lone pixel at x = 3 has
                // its centre at 3.5.
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
            }
    // Without an opaque pixel the division would be by zero. The default shape has width 0 and
    // centre (0, 0), which the checks below reject.
    if (n == 0)
        return {};
    // Taking off the region's origin makes the centre relative to the frame, so frame 45 of a
    // strip is judged by the same numbers as frame 0.
    return { { sx / n - region.getX(), sy / n - region.getY() }, maxX - minX + 1 };
}
} // namespace

TEST (KnobArt, ArtTurnsAboutTheCentresTheRenderingUses)
{
    // Filmstrip knobs sit in the middle of every frame, as wide as the widget's knob.
    for (const auto& r : knobArtRecords)
    {
        if (r.frames <= 1)
            continue;
        const auto& strip = loadKnobArt (r.image);
        // The renderer draws a frame factor times as wide as the knob, so dividing the frame width
        // by the factor gives the knob's width in art pixels: 256 / 1.556 is about 164.5.
        auto factor = filmstripDrawFactors[(size_t) r.kind];
        // Kinds 11 and 12 are also resized by the art scale, so their factor has to include it.
        if (r.kind == 11 || r.kind == 12)
            factor *= defaultKnobArtScale;
        const auto knobSize = (float) r.width / factor;
        for (int frame : { 0, r.frames / 2, r.frames - 1 })
        {
            const auto shape = opaqueShape (strip, { 0, frame * r.width, r.width, r.width });
            EXPECT_NEAR (shape.centre.x, r.width * 0.5, 1.0) << r.fileName << " frame " << frame;
            EXPECT_NEAR (shape.centre.y, r.width * 0.5, 1.0) << r.fileName << " frame " << frame;
            EXPECT_GT ((float) shape.width, 0.9f * knobSize) << r.fileName;
            EXPECT_LE ((float) shape.width, 1.02f * knobSize) << r.fileName;
        }
    }

    // The turning dial images are centred where the dial square puts the knob centre.
    for (auto id : { KnobArtImage::dialCap, KnobArtImage::steppedDialCap })
    {
        // A positive offset shifts the drawn image right and down, so the turning centre must lie
        // that share before the image's middle; an offset of 0.0107 would give 800 * 0.4893 =
        // 391.44.
        const auto shape = opaqueShape (loadKnobArt (id), { 0, 0, 800, 800 });
        EXPECT_NEAR (shape.centre.x, 800.0 * (0.5 - dialImageOffsetX), 1.5) << knobArtRecord (id).fileName;
        EXPECT_NEAR (shape.centre.y, 800.0 * (0.5 - dialImageOffsetY), 1.5) << knobArtRecord (id).fileName;
    }

    const auto backdrop = opaqueShape (loadKnobArt (KnobArtImage::backdrop), { 0, 0, 700, 700 });
    EXPECT_NEAR (backdrop.centre.x, 700.0 * backdropCentreX, 1.5);
    EXPECT_NEAR (backdrop.centre.y, 700.0 * backdropCentreY, 1.5);
}
