// The procedural knob kinds: what turns with the value and what stays, the pointers and arcs,
// and the minimum widths that take over on small knobs. Small knobs are drawn at four times
// their size so that pixel counts measure widths to a quarter pixel.

#include "skin/ProceduralKnobs.h"
#include "skin/KnobRendering.h"

#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

using namespace brovane;

namespace
{
constexpr int kZoom = 4;

// One knob of size s (logical px) centred in a square of side box, drawn at kZoom x.
juce::Image knob (int kind, float s, float degrees, bool back, bool cap, bool top, int altIndicator = 0, float box = 0.0f)
{
    if (box <= 0.0f)
        box = s * 1.6f + 8.0f;
    const auto side = (int) std::ceil (box * (float) kZoom);
    return kittest::render (side, side, [&] (juce::Graphics& g) {
            g.addTransform (juce::AffineTransform::scale ((float) kZoom));
            const juce::Rectangle<float> r (0.0f, 0.0f, box, box);
            if (back)
                drawKnobBackLayer (g, kind, r, s, nullptr);
            if (cap)
                drawKnobCap (g, kind, r, s, juce::degreesToRadians (degrees), altIndicator, nullptr);
            if (top)
                drawKnobTopLayer (g, kind, r, s, nullptr, false); });
}

bool isLight (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getBrightness() > 0.7f;
}
bool isAccent (juce::Colour c)
{
    return c.getAlpha() > 100 && c.getBlue() > 180 && c.getRed() < 120;
}

// Pixels along a horizontal or vertical run through (x, y) that satisfy pred.
template <typename Pred>
int runLength (const juce::Image& image, int x, int y, bool horizontal, Pred pred)
{
    int n = 0;
    const auto len = horizontal ? image.getWidth() : image.getHeight();
    for (int i = 0; i < len; ++i)
        if (pred (horizontal ? image.getPixelAt (i, y) : image.getPixelAt (x, i)))
            ++n;
    return n;
}

// Pixel of a logical point (relative to the knob centre, in units of s) in a zoomed image.
juce::Colour at (const juce::Image& image, float s, float dx, float dy)
{
    const auto c = (float) image.getWidth() * 0.5f;
    return image.getPixelAt ((int) (c + dx * s * (float) kZoom), (int) (c + dy * s * (float) kZoom));
}
} // namespace

TEST (ProceduralKnobs, OnlyTheSixKindsAreProcedural)
{
    for (int kind = -1; kind <= 18; ++kind)
        EXPECT_EQ (isProceduralKnobKind (kind), kind == 0 || kind == 3 || kind == 4 || kind == 6 || kind == 10 || kind == 13) << kind;
}

TEST (ProceduralKnobs, CentreCapsStayWhileTheGripTurns)
{
    // Kind 0's knurl and kind 4's knurl turn; their top-layer centre caps are opaque and fixed.
    struct Case
    {
        int kind;
        float capRadius, gripRadius;
    };
    for (const auto& c : { Case { 0, 0.26f, 0.29f }, Case { 4, 0.38f, 0.45f } })
    {
        const auto a = knob (c.kind, 86.0f, 0.0f, true, true, true, 1);
        const auto b = knob (c.kind, 86.0f, 1.7f, true, true, true, 1);
        const auto centre = (int) (a.getWidth() / 2), inner = (int) (c.capRadius * 0.8f * 86.0f * kZoom);
        // The sheen's anti-aliased wedge seams let a trace of the knurl through: allow a few levels.
        int capWorst = 0, gripWorst = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto r = std::hypot ((float) (x - centre), (float) (y - centre));
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                const auto d = std::max ({ std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                           std::abs (pa.getBlue() - pb.getBlue()) });
                if (r < (float) inner)
                    capWorst = std::max (capWorst, d);
                else if (std::abs (r - c.gripRadius * 86.0f * kZoom) < 4.0f)
                    gripWorst = std::max (gripWorst, d);
            }
        EXPECT_LE (capWorst, 12) << c.kind;
        EXPECT_GT (gripWorst, 40) << c.kind;
    }
}

TEST (ProceduralKnobs, Kind0PointerFollowsTheValueUnlessSuppressed)
{
    constexpr float s = 86.0f;
    const auto up = knob (0, s, 0.0f, false, true, false);
    const auto right = knob (0, s, 90.0f, false, true, false);
    const auto hidden = knob (0, s, 0.0f, false, true, false, 1);
    EXPECT_TRUE (isLight (at (up, s, 0.0f, -0.36f)));
    EXPECT_TRUE (isLight (at (up, s, 0.0f, -0.24f)));
    EXPECT_FALSE (isLight (at (up, s, 0.0f, -0.20f)));
    EXPECT_TRUE (isLight (at (right, s, 0.36f, 0.0f)));
    EXPECT_FALSE (isLight (at (right, s, 0.0f, -0.36f)));
    EXPECT_FALSE (isLight (at (hidden, s, 0.0f, -0.36f)));
}

TEST (ProceduralKnobs, Kind3ValueArcGrowsFromTheLowEnd)
{
    constexpr float s = 86.0f;
    const auto r = (0.41f * s + std::max (0.05995f * s, 2.6f) * 0.5f + 2.5f) / s;
    const auto low = knob (3, s, -135.0f, false, true, false);
    const auto mid = knob (3, s, 0.0f, false, true, false);
    const auto high = knob (3, s, 135.0f, false, true, false);

    const auto countAccent = [] (const juce::Image& im) {
        int n = 0;
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
                n += isAccent (im.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_EQ (countAccent (low), 0);
    EXPECT_TRUE (isAccent (at (mid, s, -r, 0.0f))); // 9 o'clock lies on the way to 12
    EXPECT_FALSE (isAccent (at (mid, s, r, 0.0f))); // 3 o'clock not yet
    EXPECT_TRUE (isAccent (at (high, s, r, 0.0f)));
    EXPECT_TRUE (isAccent (at (high, s, r * 0.7071f, r * 0.7071f)));
    EXPECT_NEAR ((float) countAccent (high) / (float) countAccent (mid), 2.0f, 0.1f);

    // Suppressed, the ring goes (track and arc) and the face keeps its pointer: nothing of the
    // cap lies outside the face.
    const auto bare = knob (3, s, 135.0f, false, true, false, 1);
    EXPECT_EQ (countAccent (bare), 0);
    const auto c = (float) bare.getWidth() * 0.5f, faceRadius = 0.41f * s * (float) kZoom;
    int outside = 0;
    for (int y = 0; y < bare.getHeight(); ++y)
        for (int x = 0; x < bare.getWidth(); ++x)
            if (std::hypot ((float) x + 0.5f - c, (float) y + 0.5f - c) > faceRadius + 1.0f)
                outside += bare.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (outside, 0);
    EXPECT_TRUE (isLight (at (bare, s, 0.27f, 0.27f))); // the pointer at 135 degrees
}

TEST (ProceduralKnobs, MinimumWidthsOnSmallKnobs)
{
    constexpr float s = 20.0f;
    const auto zoom = (float) kZoom;

    // Kind 0 pointer: 1.8 px wide (0.026 s would be 0.52 px).
    {
        const auto image = knob (0, s, 0.0f, false, true, false);
        const auto y = (int) ((float) image.getHeight() * 0.5f - 0.33f * s * zoom);
        const auto w = runLength (image, 0, y, true, isLight);
        EXPECT_NEAR ((float) w / zoom, 1.8f, 0.5f);
    }
    // Kind 3: arc at least 2.6 px wide, pointer at least 1.8 px.
    {
        const auto image = knob (3, s, 135.0f, false, true, false);
        const auto x = image.getWidth() / 2;
        const auto arc = runLength (image, x, 0, false, isAccent);
        EXPECT_NEAR ((float) arc / zoom, 2.6f, 0.5f);

        const auto pointer = knob (3, s, 90.0f, false, true, false);
        const auto py = pointer.getHeight() / 2;
        const auto light = [] (juce::Colour c) { return c.getAlpha() > 100 && c.getBrightness() > 0.6f && c.getSaturation() < 0.2f; };
        EXPECT_NEAR ((float) runLength (pointer, (int) ((float) pointer.getWidth() * 0.5f + 0.25f * s * zoom), py, false, light) / zoom, 1.8f, 0.5f);
    }
    // Kind 10: cream dot at least 5 px; kind 13: dark dot at least 4.4 px.
    {
        const auto image = knob (10, s, 0.0f, false, true, false);
        const auto dotCentreY = (int) ((float) image.getHeight() * 0.5f + (-0.2432f * s + 2.5f) * zoom);
        const auto cream = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 180 && c.getBlue() < c.getRed(); };
        EXPECT_NEAR ((float) runLength (image, 0, dotCentreY, true, cream) / zoom, 5.0f, 0.6f);
    }
    {
        const auto image = knob (13, s, 0.0f, true, true, false);
        const auto dotCentreY = (int) ((float) image.getHeight() * 0.5f + (-0.36f * s + 2.2f) * zoom);
        const auto dark = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.3f; };
        // The run also crosses the body edge shadows far from the dot: count near the centre only.
        int n = 0;
        const auto cx = image.getWidth() / 2;
        for (int x = cx - (int) (5.0f * zoom); x <= cx + (int) (5.0f * zoom); ++x)
            n += dark (image.getPixelAt (x, dotCentreY)) ? 1 : 0;
        EXPECT_NEAR ((float) n / zoom, 4.4f, 0.6f);
    }
}

TEST (ProceduralKnobs, Kind6DrawsOnlyItsShadingRing)
{
    constexpr float s = 86.0f;
    const auto back = knob (6, s, 0.0f, true, true, false);
    EXPECT_EQ (kittest::countDiffering (back, juce::Colours::transparentBlack), 0);
    const auto top = knob (6, s, 0.0f, false, false, true);
    EXPECT_EQ (at (top, s, 0.0f, 0.0f).getAlpha(), 0);    // inside the inner disc
    EXPECT_GT (at (top, s, 0.18f, 0.18f).getAlpha(), 30); // on the ring, lower right
    EXPECT_EQ (at (top, s, 0.0f, 0.45f).getAlpha(), 0);   // outside
}

TEST (ProceduralKnobs, LayersRestoreTheCallersGraphicsState)
{
    const auto image = kittest::render (200, 200, [] (juce::Graphics& g) {
        for (int kind : { 0, 3, 4, 6, 10, 13 })
        {
            drawKnobBackLayer (g, kind, { 0, 0, 100, 100 }, 86.0f, nullptr);
            drawKnobCap (g, kind, { 0, 0, 100, 100 }, 86.0f, 1.0f, 0, nullptr);
            drawKnobTopLayer (g, kind, { 0, 0, 100, 100 }, 86.0f, nullptr, false);
        }
        // Neither clipped nor turned by the knobs:
        g.setColour (juce::Colours::red);
        g.fillRect (150, 150, 10, 10); });
    EXPECT_EQ (image.getPixelAt (155, 155), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (149, 149), juce::Colours::transparentBlack);
}
