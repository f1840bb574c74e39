#include "editor/EditorLayout.h"

#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane::editorlayout
{
namespace
{
using Rect = juce::Rectangle<int>;

int nearest (float v) noexcept
{
    return (int) std::nearbyint (v); // ties to even in the default rounding mode
}

// Every page knob is 159 x 175 units on the normal page.
constexpr int knobBoxWidth = 159, knobBoxHeight = 175;
// x of the two AUTO keys beside the make-up and release dials.
constexpr int autoKeyX = 824;
// Width of a knee trim: its screw and both end captions.
constexpr int trimWidth = 96;

struct KnobSpot
{
    const char* name;
    int x, y;
};

// The CHARACTER knob's box is that of its normal knob size (86) centred on y 211.
const int characterY = nearest (211.0f - 86.0f * 1.85f / 2.0f);

const KnobSpot knobSpots[] = {
    { "inputKnob", 21, 537 },
    { "outputKnob", 940, 537 },
    { "thresholdKnob", 297, 364 },
    { "ratioKnob", 481, 364 },
    { "makeupKnob", 665, 364 },
    { "attackKnob", 297, 537 },
    { "kneeKnob", 481, 537 },
    { "releaseKnob", 665, 537 },
    { "characterKnob", 940, characterY },
    { "mixKnob", 940, 364 },
    { "timeConstantKnob", 481, 364 },
    { "thresholdBKnob", 297, 537 },
    { "timeConstantBKnob", 481, 537 },
    { "makeupBKnob", 665, 537 },
    { "arSelectKnob", 481, 537 },
};

void commonLayout (EditorLayout& l)
{
    for (int i = 0; i < 9; ++i)
        l.bounds["circuitButton" + juce::String (i)] = { nearest (315.0f + (float) i * 54.77778f), 731, 53, 24 };

    l.bounds["vuMeter"] = { 254, 120, 612, 214 };
    l.bounds["meterTab"] = { 464, 147, 64, 18 };
    l.bounds["graphTab"] = { 528, 147, 64, 18 };
    l.bounds["expandTab"] = { 592, 147, 64, 18 };
    l.bounds["historyPanel"] = { 254, 120, 612, 214 };
    l.historyExpanded = false;

    for (const auto& k : knobSpots)
        l.knobs[k.name].bounds = { k.x, k.y, knobBoxWidth, knobBoxHeight };

    l.bounds["ratioBlock"] = { 504, 364, 114, 286 };
    for (int k = 0; k < 4; ++k)
        l.ratioButtons[(size_t) k] = { 42, 79 + 48 * k, 28, 47 };

    // The two AUTO keys start where the knobs' boxes end (824): at 819 the release dial's
    // "1k" stood 3 units from the key.
    l.bounds["autoGainButton"] = { autoKeyX, 446, 46, 28 };
    l.bounds["autoReleaseButton"] = { autoKeyX, 619, 46, 28 };
    // -MAKEUP hangs below the OUTPUT GAIN box: at y 692 it straddled the box's frame (698, 699)
    // and, on the plates with a dark bottom band, the band's edge (705).
    l.bounds["outCompButton"] = { 984, 708, 70, 28 };

    // Each knee trim carries both ends of its travel, HARD and SOFT, so the two are spread
    // across the column with their screws in their middles.
    l.trimCentreOffsetA = 0.0f;
    l.trimCentreOffsetB = 0.0f;
    l.bounds["dcTrim"] = { 8, 725, trimWidth, 46 };
    l.bounds["dcTrimB"] = { 104, 725, trimWidth, 46 };
    l.trimCaptionShown = true;

    l.bounds["stereoModeSelector"] = { 944, 54, 150, 44 };
    l.bounds["audioModeSelector"] = { 944, 54, 150, 44 };
    l.bounds["linkModeSelector"] = { 25, 54, 150, 44 };
    l.selectorsPlainCaption = false;

    l.bounds["allInButton"] = { 976, 730, 86, 26 };
    l.bounds["compButton"] = { 27, 730, 70, 26 };
    l.bounds["limitButton"] = { 104, 730, 70, 26 };

    // LINK and the auto-release AUTO key are never shown together.
    l.bounds["linkButton"] = l.bounds["autoReleaseButton"];
}

void normalLayout (EditorLayout& l, const LayoutInput& in)
{
    for (const auto* name : { "thresholdKnob", "ratioKnob", "makeupKnob", "attackKnob", "kneeKnob", "releaseKnob",
                              "timeConstantKnob", "thresholdBKnob", "timeConstantBKnob", "makeupBKnob",
                              "characterKnob", "mixKnob", "inputKnob", "outputKnob" })
    {
        auto& k = l.knobs[name];
        k.knobSize = 86.0f;
        k.captionOffset = 0.0f;
        k.suppressCaptionBelow = false;
    }

    // The plates of the two FET circuits have bigger threshold and make-up dials.
    if (in.style == 0 || in.style == 3)
    {
        l.knobs["thresholdKnob"].knobSize = 94.0f;
        l.knobs["makeupKnob"].knobSize = 94.0f;
        l.knobs["attackKnob"].knobSize = 80.0f;
        l.knobs["releaseKnob"].knobSize = 80.0f;
    }

    l.ratioCompact = false;

    auto& ar = l.knobs["arSelectKnob"];
    ar.captionOffset = 0.0f;
    ar.suppressCaptionBelow = false;
    ar.knobSize = 62.0f;
    ar.knobTopOffset = 22.2f;
}

void expandLayout (EditorLayout& l, const LayoutInput& in)
{
    l.bounds["historyPanel"] = { 8, 73, 1008, 512 };
    l.historyExpanded = true;
    l.bounds["railMeter"] = { 1022, 73, 88, 512 };
    l.bounds["meterTab"] = { 416, 100, 64, 18 };
    l.bounds["graphTab"] = { 480, 100, 64, 18 };
    l.bounds["expandTab"] = { 544, 100, 64, 18 };

    for (int i = 0; i < 9; ++i)
        l.bounds["circuitButton" + juce::String (i)] = { nearest (235.0f + (float) i * 50.66667f), 9, 49, 24 };

    // The rail: the shown knobs in a fixed order; on the FET circuits the ratio knob's place
    // holds the ratio button block.
    const bool fet = isFetCircuit (in.circuit);
    std::vector<juce::String> row;
    for (const auto* name : expandRailOrder())
        if (in.visibleKnobs.count (name) > 0 || (fet && juce::String (name) == "ratioKnob"))
            row.push_back (name);

    const int step = expandRailStep ((int) row.size());
    // The rail's knobs are the normal ones drawn at 64 / 86 of their size; the text labels
    // around them keep their distance in the same proportion, or they stand off the small dial.
    constexpr float railScale = 64.0f / 86.0f;
    const float captionOffset = in.style == 2 ? -10.0f : -4.0f;
    std::map<juce::String, int> centre;
    for (int k = 0; k < (int) row.size(); ++k)
    {
        auto& knob = l.knobs[row[(size_t) k]];
        const bool ar = row[(size_t) k] == "arSelectKnob";
        knob.knobSize = ar ? 46.139534f : 64.0f; // the normal 62 and 22.2 scaled by 64 / 86
        if (ar)
            knob.knobTopOffset = 16.5209312f;
        knob.labelClearanceScale = railScale;
        knob.suppressCaptionBelow = true;
        knob.captionOffset = captionOffset;
        knob.bounds = { 14 + k * step, 616, step, 136 };
        centre[row[(size_t) k]] = k * step + step / 2;
    }

    const auto under = [&centre] (const char* knob, int offset, int fallback) {
        const auto it = centre.find (knob);
        return it != centre.end() ? it->second + offset : fallback;
    };

    if (in.hasDcTrims)
    {
        // Side by side under the threshold dial (whose centre is c + 14), each with both end
        // captions.
        l.trimCentreOffsetA = 0.0f;
        l.trimCentreOffsetB = 0.0f;
        l.trimCaptionShown = false;
        l.bounds["dcTrim"] = { under ("thresholdKnob", -82, 464), 742, trimWidth, 34 };
        l.bounds["dcTrimB"] = { under ("thresholdKnob", 14, 560), 742, trimWidth, 34 };
    }
    else
    {
        l.trimsPlaced = false;
    }

    l.ratioCompact = fet;
    if (fet)
    {
        l.bounds["ratioBlock"] = { under ("ratioKnob", -49, 497), 616, 127, 114 };
        for (int k = 0; k < 4; ++k)
            l.ratioButtons[(size_t) k] = { 10 + 27 * k, 68, 26, 15 };
        l.ratioBlockToFront = true;
    }

    l.bounds["autoGainButton"] = { under ("makeupKnob", -16, 530), 744, 60, 20 };
    l.bounds["autoReleaseButton"] = { under ("releaseKnob", -16, 530), 744, 60, 20 };
    l.bounds["outCompButton"] = { under ("outputKnob", -16, 530), 744, 60, 20 };
    l.bounds["compButton"] = { under ("thresholdKnob", -50, 496), 744, 60, 20 };
    l.bounds["limitButton"] = { under ("thresholdKnob", 18, 564), 744, 60, 20 };

    // The right-hand selectors stand 14 units left of 840, clear of the history's 0 dB label.
    l.bounds["stereoModeSelector"] = { 826, 93, 150, 44 };
    l.bounds["audioModeSelector"] = { 826, 93, 150, 44 };
    l.bounds["linkModeSelector"] = { 34, 93, 150, 44 };
    l.selectorsPlainCaption = true;

    l.bounds["linkButton"] = { under ("thresholdBKnob", -21, 525), 744, 70, 20 };
}

void sidechainPanel (EditorLayout& l, const LayoutInput& in)
{
    l.bounds["sidechainButton"] = { 30, 116, 140, 28 };
    l.bounds["scLpfKnob"] = { 40, 165, 120, 120 };
    // Without a low-pass the high-pass knob takes its place.
    l.bounds["scHpfKnob"] = in.hasScLowPass ? Rect (40, 306, 120, 120) : Rect (40, 165, 120, 120);
    l.bounds["scIntButton"] = { 40, 456, 56, 24 };
    l.bounds["scExtButton"] = { 104, 456, 56, 24 };
    l.bounds["scListenButton"] = { 40, 486, 56, 24 };
    l.bounds["scOffButton"] = { 104, 486, 56, 24 };
}
} // namespace

const std::array<const char*, 15>& expandRailOrder()
{
    static const std::array<const char*, 15> order = {
        "inputKnob", "thresholdKnob", "ratioKnob", "timeConstantKnob", "attackKnob", "arSelectKnob", "releaseKnob",
        "kneeKnob", "makeupKnob", "thresholdBKnob", "timeConstantBKnob", "makeupBKnob", "characterKnob", "mixKnob",
        "outputKnob"
    };
    return order;
}

int expandRailStep (int knobCount) noexcept
{
    return 1092 / std::max (knobCount, 1);
}

EditorLayout layoutEditor (const LayoutInput& input)
{
    EditorLayout l;
    commonLayout (l);
    if (input.expanded)
        expandLayout (l, input);
    else
        normalLayout (l, input);
    sidechainPanel (l, input);
    return l;
}

std::map<juce::String, juce::Rectangle<int>> layoutTopBar (bool expanded)
{
    std::map<juce::String, juce::Rectangle<int>> b;
    constexpr int y = 8, h = 26;
    const int wrench = 1082;
    b["wrenchButton"] = { wrench, y, 22, h };
    b["savePresetButton"] = { wrench - 38, y, 22, h };
    b["bButton"] = { wrench - 72, y, 16, h };
    b["aButton"] = { wrench - 97, y, 28, h };
    const int bypass = b["aButton"].getX() - 36;
    b["bypassButton"] = { bypass, y, 22, h };

    const int w = expanded ? 170 : 230;
    const int x0 = expanded ? bypass - (w + 52) - 22 : 560 - (w + 52) / 2;
    b["prevPresetButton"] = { x0, y, 20, h };
    b["presetNameButton"] = { x0 + 26, y, w, h };
    b["nextPresetButton"] = { x0 + 26 + w + 6, y, 20, h };

    b["undoButton"] = { 59, y, 22, h };
    b["redoButton"] = { 83, y, 22, h };
    b["updateChip"] = { 208, 11, 112, 20 };
    return b;
}
} // namespace brovane::editorlayout
