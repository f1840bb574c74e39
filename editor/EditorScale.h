#pragma once

// The editor window's scale: the scale it opens at, its size limits and fixed aspect ratio, and
// what a new width means for the scale and the deferred plate repaint. Everything is laid out
// on a 1120 x 782 design grid that is drawn scaled, so the scale is always width / 1120.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace brovane::editorlayout
{
inline constexpr int designWidth = 1120;
inline constexpr int designHeight = 782;

// Delay after a width change before the plate is repainted (and its cache rebuilt).
inline constexpr juce::uint32 resizeRepaintDelayMs = 150;

// The user area of the main display, or nothing when there is no main display.
using DisplayAreaFunction = std::function<std::optional<juce::Rectangle<int>>()>;

// The user area of the framework's primary display (the first marked main).
std::optional<juce::Rectangle<int>> mainDisplayUserArea();

// The scale the editor opens at: a stored scale above 0.05 limited to 0.5..2; otherwise the
// largest that fits the main display's user area with room for a host's frame (40 x 130
// pixels), limited to 0.5..1; 1 without a main display.
float initialEditorScale (float storedScale, const DisplayAreaFunction& userArea = mainDisplayUserArea);

// Size limits 560 x 391 .. 2240 x 1564 and the fixed aspect ratio 1120 / 782.
void configureConstrainer (juce::ComponentBoundsConstrainer& constrainer);

// The window size for a scale (a scale not above 0.05 counts as 1), rounded to nearest, ties to even.
juce::Point<int> editorSizeForScale (float scale);

// What a layout pass at a new width changes.
struct ResizeOutcome
{
    float scale = 1.0f;                // width / 1120, or the old scale for a width of 0
    bool publishScale = false;         // the scale is to be stored in the processor
    juce::uint32 pendingRepaintAt = 0; // now + 150 ms after a change of width, else unchanged
    int lastWidth = 0;                 // the width to remember for the next pass
};

ResizeOutcome resizeOutcome (int width, int lastWidth, float scale, juce::uint32 pendingRepaintAt, juce::uint32 now);
} // namespace brovane::editorlayout
