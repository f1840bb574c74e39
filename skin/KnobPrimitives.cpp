/*
 * Paints two ring patterns from pie wedges that reach the centre of a circle. drawTickRing gathers
 * its wedges into one path of one colour, while drawConicSheen fills each wedge separately with a
 * colour from conicSheenColour. Both leave their last colour set on g.
 */
#include "skin/KnobPrimitives.h"

#include <algorithm>

namespace brovane
{
namespace
{
// The width alone sets the diameter, so in wide, low bounds the circle extends past the top and
// bottom.
juce::Rectangle<float> circleOf (juce::Rectangle<float> bounds)
{
    const auto w = std::max (0.0f, bounds.getWidth());
    return { bounds.getCentreX() - w * 0.5f, bounds.getCentreY() - w * 0.5f, w, w };
}
} // namespace

void drawTickRing (juce::Graphics& g, juce::Rectangle<float> bounds, float startDegrees,
                   float stepDegrees, float wedgeDegrees, juce::Colour colour)
{
    // A step that cannot advance would never end the loop.
    if (! (stepDegrees > 0.0f) || ! std::isfinite (startDegrees) || ! std::isfinite (stepDegrees))
        return;

    const auto circle = circleOf (bounds);
    juce::Path path;

    for (int i = 0;; ++i)
    {
        const auto a = startDegrees + (float) i * stepDegrees;
        // The end is exclusive, so the first tick is not repeated at 360: start 0 and step 30 give
        // 12 wedges, the last at 330.
        if (! (a < startDegrees + 360.0f))
            break;
        path.addPieSegment (circle, juce::degreesToRadians (a),
                            juce::degreesToRadians (a + wedgeDegrees), 0.0f);
    }

    g.setColour (colour);
    g.fillPath (path);
}

// Relies on entries 0 to 18 being in ascending angle order. Between entries at 20 and 40 degrees,
// 25 gives t = 0.25; angles outside the table take the nearest end colour.
juce::Colour conicSheenColour (const SheenTable& table, float degrees)
{
    int j = 18;
    for (int k = 1; k <= 18; ++k)
    {
        if (table[(size_t) k].angleDegrees >= degrees)
        {
            j = k;
            break;
        }
    }

    const auto& lo = table[(size_t) j - 1];
    const auto& hi = table[(size_t) j];
    const auto t = juce::jlimit (0.0f, 1.0f, (degrees - lo.angleDegrees) / std::max (hi.angleDegrees - lo.angleDegrees, 0.01f));
    return juce::Colour (lo.argb).interpolatedWith (juce::Colour (hi.argb), t);
}

void drawConicSheen (juce::Graphics& g, juce::Rectangle<float> bounds, const SheenTable& table)
{
    const auto circle = circleOf (bounds);

    for (int d = 0; d < 360; d += 2)
    {
        juce::Path wedge;
        // Each wedge runs 0.15 degrees into the next to hide seams. The 90 degree shift puts table
        // angle 0 at the left, because JUCE measures clockwise from the top.
        wedge.addPieSegment (circle, juce::degreesToRadians ((float) d - 90.0f),
                             juce::degreesToRadians ((float) d + 2.15f - 90.0f), 0.0f);
        g.setColour (conicSheenColour (table, (float) d));
        g.fillPath (wedge);
    }
}
} // namespace brovane
