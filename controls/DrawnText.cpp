#include "controls/DrawnText.h"

#include <map>
#include <tuple>

namespace brovane
{
namespace
{
juce::Path outlineOf (const DrawnText& t, juce::Rectangle<float> box)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (t.font, t.text, 0.0f, 0.0f, box.getWidth(), t.ellipsis);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(), t.justification);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline;
}

// Glyph layout does not depend on where the box lies: the bounds of a text in a box at the
// origin, kept per text, font and box size, serve every knob that paints the same label.
// Message thread only, as the controls that ask.
juce::Rectangle<float> boundsAtOrigin (const DrawnText& t)
{
    using Key = std::tuple<juce::String, juce::String, float, float, int, float, float, int, bool>;
    static std::map<Key, juce::Rectangle<float>> known;
    const Key key { t.text, t.font.getTypefaceName(), t.font.getHeight(), t.font.getExtraKerningFactor(),
                    t.font.getStyleFlags(), t.area.getWidth(), t.area.getHeight(), t.justification.getFlags(), t.ellipsis };
    if (const auto found = known.find (key); found != known.end())
        return found->second;
    if (known.size() > 4096)
        known.clear();
    const auto bounds = outlineOf (t, t.area.withPosition (0.0f, 0.0f)).getBounds();
    known.emplace (key, bounds);
    return bounds;
}
} // namespace

juce::Rectangle<float> inkBounds (const DrawnText& t)
{
    if (t.text.trim().isEmpty())
        return {};
    if (t.rotation == 0.0f)
        return boundsAtOrigin (t).translated (t.area.getX(), t.area.getY());

    auto outline = outlineOf (t, t.area);
    outline.applyTransform (juce::AffineTransform::rotation (t.rotation, t.pivot.x, t.pivot.y));
    return outline.getBounds();
}

DrawnText translated (DrawnText t, float dx, float dy)
{
    t.area = t.area.translated (dx, dy);
    t.pivot += juce::Point<float> (dx, dy);
    return t;
}
} // namespace brovane
