#pragma once

// Where every control of the editor sits on the 1120 x 782 design grid, in the normal and the
// EXPAND page, plus the side-chain panel and the fixed top bar. Pure functions of the face
// being shown; the editor applies the result to its components. Controls are named by the
// editor's member names ("thresholdKnob", "circuitButton3", ...). Coordinates are whole grid
// units, rounded to nearest with ties to even.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <optional>
#include <set>

namespace brovane::editorlayout
{
// What the layout depends on.
struct LayoutInput
{
    int circuit = 0;           // circuit index 0..8 shown
    int style = 0;             // its skin style
    bool expanded = false;     // EXPAND page
    bool hasScLowPass = false; // the circuit's traits
    bool hasDcTrims = false;
    std::set<juce::String> visibleKnobs; // knob member names shown on this face (the EXPAND rail)
};

// A knob's box and, where the pass sets them, its look on this page.
struct KnobPlacement
{
    juce::Rectangle<int> bounds;
    std::optional<float> knobSize;      // unset: the knob keeps its size
    std::optional<float> knobTopOffset; // unset: unchanged
    float captionOffset = 0.0f;
    bool suppressCaptionBelow = false;
    float labelClearanceScale = 1.0f; // the knob's labelClearanceScale on this page
};

struct EditorLayout
{
    std::map<juce::String, juce::Rectangle<int>> bounds; // every control other than the big knobs
    std::map<juce::String, KnobPlacement> knobs;         // the fifteen page knobs
    std::array<juce::Rectangle<int>, 4> ratioButtons;    // inside the ratio block
    bool historyExpanded = false;                        // also shows its "+", "-" and "||" buttons (every pass
                                                         // also releases the history's pause)
    bool ratioCompact = false;
    bool ratioBlockToFront = false;
    bool selectorsPlainCaption = false;
    bool trimCaptionShown = true;
    bool trimsPlaced = true; // false: the trims keep their bounds and caption state
    float trimCentreOffsetA = -26.0f, trimCentreOffsetB = 26.0f;
};

// The page knobs in the EXPAND rail's order.
const std::array<const char*, 15>& expandRailOrder();

// The whole layout pass below the top bar (common part, normal or EXPAND page, side chain).
EditorLayout layoutEditor (const LayoutInput& input);

// The top bar's fixed positions (its name width and position follow the page).
std::map<juce::String, juce::Rectangle<int>> layoutTopBar (bool expanded);

// Step of the EXPAND rail for n knobs (integer division of 1092).
int expandRailStep (int knobCount) noexcept;
} // namespace brovane::editorlayout
