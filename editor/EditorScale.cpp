/*
 * Converts between scales and window sizes on the design grid and keeps no state of its own.
 * initialEditorScale and editorSizeForScale lead from a stored scale or a screen to a window size.
 * resizeOutcome goes back from a width to a scale, and the caller passes its returned width and
 * repaint time into the next pass.
 */
#include "editor/EditorScale.h"

namespace brovane::editorlayout
{
std::optional<juce::Rectangle<int>> mainDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

float initialEditorScale (float storedScale, const DisplayAreaFunction& userArea)
{
    if (storedScale > 0.05f)
        return juce::jlimit (0.5f, 2.0f, storedScale);

    const auto area = userArea != nullptr ? userArea() : std::nullopt;
    if (! area.has_value())
        return 1.0f;

    // A 1280 x 720 area gives 1240 / 1120 = 1.107 and 590 / 782 = 0.754, so the height decides and
    // the editor opens at 0.754.
    const float s = std::min ((float) (area->getWidth() - 40) / (float) designWidth,
                              (float) (area->getHeight() - 130) / (float) designHeight);
    return juce::jlimit (0.5f, 1.0f, s);
}

void configureConstrainer (juce::ComponentBoundsConstrainer& constrainer)
{
    constrainer.setSizeLimits (560, 391, 2240, 1564);
    constrainer.setFixedAspectRatio ((double) designWidth / (double) designHeight);
}

juce::Point<int> editorSizeForScale (float scale)
{
    // Written as a negated test so that NaN, which fails each comparison, also counts as 1.
    if (! (scale > 0.05f))
        scale = 1.0f;
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

ResizeOutcome resizeOutcome (int width, int lastWidth, float scale, juce::uint32 pendingRepaintAt, juce::uint32 now)
{
    ResizeOutcome r { scale, false, pendingRepaintAt, width };
    if (width > 0)
    {
        r.scale = (float) width / (float) designWidth;
        r.publishScale = true;
    }
    // The first pass has no earlier width and schedules nothing; each further change of width
    // restarts the delay.
    if (lastWidth > 0 && lastWidth != width)
        r.pendingRepaintAt = now + resizeRepaintDelayMs;
    return r;
}
} // namespace brovane::editorlayout
