/*
 * Paints a knob as separate static and turning layers, choosing by kind between a filmstrip, dial
 * images and the procedural painters. Back, cap and top layer each reject kinds outside 0 to 17,
 * then bracket their drawing with a saved graphics state so the caller's transform, clip and
 * opacity come back. The geometry functions are pure and shared: the dial layers all take their
 * rectangle from dialImageArea, and the dial cap and the finger holes take their turn from
 * dialAngleDegrees, which keeps them aligned. Art that is null or has no pixels is skipped without
 * a substitute.
 */
#include "skin/KnobRendering.h"

#include "skin/KnobPaintHelpers.h"
#include "skin/ProceduralKnobs.h"

#include <cmath>

namespace brovane
{
using namespace knobpaint;

namespace
{
// The factor table doubles as the list of filmstrip kinds: an entry of 0 or less means the kind
// has no strip. The range test has to come first because it guards the index.
bool isFilmstripKind (int kind) noexcept
{
    return kind >= 0 && kind < (int) filmstripDrawFactors.size() && filmstripDrawFactors[(size_t) kind] > 0.0f;
}

bool hasPixels (const juce::Image* image) noexcept
{
    return image != nullptr && image->isValid() && image->getWidth() > 0 && image->getHeight() > 0;
}

// Images are drawn at full opacity whatever colour the caller left set (the framework
// composites images with the current colour's opacity).
void drawImageInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    g.setOpacity (1.0f);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

// The dial's back and top art use the same rectangle as its cap, so the three images register on
// each other. The saved state confines the resampling quality and the opacity to this one image.
void drawUnrotatedDialArt (juce::Graphics& g, const juce::Image* art, juce::Rectangle<float> box, float s, bool stepped)
{
    if (! hasPixels (art))
        return;
    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawImageInto (g, *art, dialImageArea (box, s, stepped));
    g.restoreState();
}

void drawIndexMark (juce::Graphics& g, const KnobFrame& k)
{
    // The mark is 3.6 % of s wide but at least 2 pixels, so it survives on small knobs: s = 100
    // gives 3.6, s = 40 gives 2 rather than 1.44.
    const auto iw = std::max (0.036f * k.s, 2.0f);
    const juce::Rectangle<float> mark (k.cx - iw * 0.5f, k.y (-0.768f), iw, std::max (0.0f, 0.102f * k.s));
    // The pale copy, 0.8 pixels to the right and down, goes first; the dark mark then covers all
    // but its lower right edge.
    g.setColour (whiteF (0.35f));
    g.fillRoundedRectangle (mark.translated (0.8f, 0.8f), 1.0f);
    g.setColour (argb (0xff1a1a1a));
    g.fillRoundedRectangle (mark, 1.0f);
}
} // namespace

int filmstripFrameCount (const juce::Image& strip) noexcept
{
    // The inner maximum prevents a division by zero for an empty image. A strip of 64 x 6464
    // pixels gives 101 frames.
    return std::max (1, strip.getHeight() / std::max (1, strip.getWidth()));
}

int filmstripFrameIndex (float angleRadians, int frameCount) noexcept
{
    // A count below 1 is treated as a single frame, so the result is then 0 for any angle.
    const auto last = std::max (1, frameCount) - 1;
    const auto degrees = (double) angleRadians * 180.0 / juce::MathConstants<double>::pi;
    // Maps the 270-degree travel linearly onto 0 to last: with 101 frames an angle of 0 gives 135
    // / 270 * 100 = frame 50.
    const auto position = (degrees + 135.0) / 270.0 * (double) last;

    // NaN shows the lowest frame; clamping before rounding keeps huge angles in range.
    if (! (position > 0.0))
        return 0;
    if (position >= (double) last)
        return last;
    return juce::jlimit (0, last, (int) std::lround (position));
}

float dialAngleDegrees (float angleRadians) noexcept
{
    // The dial turns further than the value angle, 302.4 degrees over a travel of 270, so its
    // twelve o'clock does not fall at mid-travel. At angle 0, t is 0.5 and the dial stands at (5 -
    // 4.22) * 30.24 = 23.6 degrees. Unlike the filmstrip index, the result is not clamped.
    const auto t = (juce::radiansToDegrees (angleRadians) + 135.0f) / 270.0f;
    return ((t * 10.0f) - 4.22f) * 30.24f;
}

juce::Rectangle<float> dialImageArea (juce::Rectangle<float> box, float s, bool stepped) noexcept
{
    // The offsets below are fractions of the scaled side f, so the image keeps its position
    // relative to the knob at every size.
    const auto f = std::max (0.0f, dialImageScale * s * (stepped ? steppedDialScale : 1.0f));
    return { box.getCentreX() - f * 0.5f + dialImageOffsetX * f,
             box.getCentreY() - f * 0.5f + dialImageOffsetY * f, f, f };
}

juce::Rectangle<int> filmstripFrameArea (int kind, juce::Rectangle<float> box, float s, float artScale) noexcept
{
    if (! isFilmstripKind (kind))
        return {};

    // The kind must have passed the check above before it may index the table.
    auto d = s * filmstripDrawFactors[(size_t) kind];
    if (kind == 11 || kind == 12)
        d *= artScale;
    d = std::max (0.0f, d);

    // Position and side are rounded separately, which keeps the frame square. A centre at 50 with
    // d = 41 puts the left edge at 29.5, rounded to 30, with a side of 41.
    return { (int) std::lround (box.getCentreX() - d * 0.5f), (int) std::lround (box.getCentreY() - d * 0.5f),
             (int) std::lround (d), (int) std::lround (d) };
}

void drawKnobBackLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s, const juce::Image* backArt)
{
    if (kind < 0 || kind > 17)
        return;

    if (kind == 14 || kind == 15)
    {
        drawUnrotatedDialArt (g, backArt, box, s, kind == 15);
        return;
    }

    g.saveState();
    // The result is ignored on purpose of the dispatch: a kind without a procedural painter
    // returns false and leaves the back layer empty.
    drawProceduralBackLayer (g, kind, box, s);
    g.restoreState();
}

void drawKnobCap (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s, float angleRadians,
                  int altIndicator, const juce::Image* capArt, float artScale)
{
    if (kind < 0 || kind > 17)
        return;

    const auto cx = box.getCentreX(), cy = box.getCentreY();
    // Everything below, including the added rotation, lasts until the restoreState at the end, so
    // each branch has to fall through to it rather than return.
    g.saveState();

    if (hasPixels (capArt))
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // This test comes before the others, so a kind with a positive draw factor never reaches the
    // dial or procedural branches.
    if (isFilmstripKind (kind))
    {
        // The frame is drawn upright: the cap's rotation and its undoing cancel, so neither
        // is applied and the frame lands on whole pixels.
        if (hasPixels (capArt))
        {
            const auto w = std::max (1, capArt->getWidth());
            const auto k = filmstripFrameIndex (angleRadians, filmstripFrameCount (*capArt));
            const auto dest = filmstripFrameArea (kind, box, s, artScale);
            g.setOpacity (1.0f);
            // Frames are square and stacked downwards, so frame k starts at row k * w: frame 50 of
            // a 64-pixel-wide strip starts at row 3200.
            g.drawImage (*capArt, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, k * w, w, w);
        }
    }
    else if (kind == 14 || kind == 15)
    {
        if (hasPixels (capArt))
        {
            // Kind 14 turns by its own dial scale, while kind 15 follows the value angle one to
            // one with a constant added.
            const auto turn = kind == 14 ? juce::degreesToRadians (dialAngleDegrees (angleRadians))
                                         : angleRadians + steppedCapExtraRadians;
            // The pivot is the box centre, not the image's, so an image shifted by the dial
            // offsets still turns about the knob's axis. The transform must be added before the
            // image is drawn.
            g.addTransform (juce::AffineTransform::rotation (turn, cx, cy));
            drawImageInto (g, *capArt, dialImageArea (box, s, kind == 15));
        }
    }
    else
    {
        // Procedural caps are painted as if pointing to 12 o'clock and turned here. The angle is
        // passed on as well because kind 3 has to undo the turn for its value ring.
        g.addTransform (juce::AffineTransform::rotation (angleRadians, cx, cy));
        drawProceduralCap (g, kind, box, s, angleRadians, altIndicator);
    }

    g.restoreState();
}

void drawKnobTopLayer (juce::Graphics& g, int kind, juce::Rectangle<float> box, float s,
                       const juce::Image* topArt, bool showIndexMark)
{
    if (kind < 0 || kind > 17)
        return;

    if (kind == 14 || kind == 15)
    {
        // The art goes first, since the index mark has to lie above it.
        drawUnrotatedDialArt (g, topArt, box, s, kind == 15);
        if (kind == 14 && showIndexMark)
        {
            g.saveState();
            drawIndexMark (g, KnobFrame (box, s));
            g.restoreState();
        }
        return;
    }

    g.saveState();
    drawProceduralTopLayer (g, kind, box, s);
    g.restoreState();
}

// The holes are placed by calculation instead of rotating the graphics context. That way each
// hole's shading can be worked out from where it currently stands, and the light stays in place
// while the dial turns.
void drawKnobPointerOverlay (juce::Graphics& g, juce::Rectangle<float> box, float s, float angleRadians)
{
    const KnobFrame k (box, s);
    const auto theta = dialAngleDegrees (angleRadians);
    // The holes' centres lie 0.3642 s from the knob centre and their radius is 0.0228 s: 36.4 and
    // 2.28 pixels at s = 100.
    const auto rho = 0.6f * s * 0.607f;
    const auto h = std::max (0.0f, 0.6f * s * 0.038f);

    for (int i = 0; i < 6; ++i)
    {
        // phi runs counterclockwise from 3 o'clock, because hy subtracts the sine; subtracting
        // theta therefore turns the holes clockwise. With theta 0 the first hole sits 7.5 degrees
        // below 3 o'clock.
        const auto phi = juce::degreesToRadians (60.0f * (float) i - 7.5f - theta);
        const auto hx = k.cx + rho * std::cos (phi);
        const auto hy = k.cy - rho * std::sin (phi);
        // The cosine is 1 for a hole at 130.6 degrees, towards the upper left, and -1 for the one
        // opposite. The base grey v thus runs from 227 / 255 = 0.89 down to 81 / 255 = 0.32.
        const auto light = std::cos (phi - juce::degreesToRadians (130.6f));
        const auto e = std::max (light, 0.0f);
        const auto v = juce::jlimit (0.0f, 1.0f, (73.0f * light + 154.0f) / 255.0f);
        const juce::Rectangle<float> hole (hx - h, hy - h, 2.0f * h, 2.0f * h);

        // The clip lives for one pass of the loop, so each hole gets its own. It also trims the
        // rim stroke, which would otherwise reach past the edge of a small hole.
        ScopedEllipseClip clip (g, hole);
        g.setColour (juce::Colour::fromFloatRGBA (v, v, std::max (v - 0.016f, 0.0f), 0.92f));
        g.fillEllipse (hole);
        // The inner shadow comes from the upper left and weakens in lit holes, from an opacity of
        // 0.38 at e = 0 to about 0.08 at e = 1. The highlight from the lower right grows the other
        // way, from 0.1 to 0.3.
        g.setGradientFill (linear ({ hx - 0.72f * h, hy - 0.72f * h }, { hx + 0.45f * h, hy + 0.45f * h },
                                   { { 0.0, blackF ((1.0f - 0.78f * e) * 0.38f) }, { 1.0, black (0) } }));
        g.fillEllipse (hole);
        g.setGradientFill (linear ({ hx + 0.75f * h, hy + 0.75f * h }, { hx - 0.15f * h, hy - 0.15f * h },
                                   { { 0.0, whiteF (0.2f * e + 0.1f) }, { 1.0, white (0) } }));
        g.fillEllipse (hole);
        // The rim is inset by 0.3 pixels on each side; the maximum stops the diameter going
        // negative when the hole is narrower than 0.6 pixels.
        const auto rimD = std::max (0.0f, 2.0f * h - 0.6f);
        g.setColour (blackF ((1.0f - 0.85f * e) * 0.2f));
        g.drawEllipse ({ hx - rimD * 0.5f, hy - rimD * 0.5f, rimD, rimD }, std::max (0.1f * h, 0.8f));
    }
}
} // namespace brovane
