// Layout of the editor's controls on the design grid: the normal and EXPAND pages, the EXPAND
// rail for the knobs a face shows, the side-chain panel and the top bar.
#include "editor/EditorLayout.h"
#include "processor/dsp/CircuitRegistry.h"

#include <gtest/gtest.h>

using namespace brovane::editorlayout;
using Rect = juce::Rectangle<int>;

namespace
{
// The knobs each circuit's face shows (the ratio knob of the FET circuits is hidden: its
// button block takes the place).
const std::set<juce::String> facesKnobs[9] = {
    { "inputKnob", "thresholdKnob", "ratioKnob", "attackKnob", "releaseKnob", "kneeKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "ratioKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "ratioKnob", "attackKnob", "releaseKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "attackKnob", "releaseKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "attackKnob", "releaseKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "timeConstantKnob", "makeupKnob", "thresholdBKnob", "timeConstantBKnob", "makeupBKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "ratioKnob", "attackKnob", "releaseKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
    { "inputKnob", "thresholdKnob", "ratioKnob", "attackKnob", "arSelectKnob", "releaseKnob", "makeupKnob", "characterKnob", "mixKnob", "outputKnob" },
};
// Indexed by circuit, like facesKnobs, so both tables must keep the same order. Circuit 0 has
// style 7 and circuit 3 has style 0: the two numbers are not interchangeable.
const int styles[9] = { 7, 1, 2, 0, 3, 4, 5, 6, 8 };

// The style and the shown knobs come from the tables above, while the low-pass and trim flags are
// read from the circuit registry, so a trait changed there can move the rectangles expected below.
// The circuit indexes both tables unchecked and must lie in 0 to 8.
LayoutInput face (int circuit, bool expanded)
{
    LayoutInput in;
    in.circuit = circuit;
    in.style = styles[circuit];
    in.expanded = expanded;
    in.hasScLowPass = circuitTraitsFor (circuit).hasScLowPass;
    in.hasDcTrims = circuitTraitsFor (circuit).hasDcTrims;
    in.visibleKnobs = facesKnobs[circuit];
    return in;
}
} // namespace

TEST (EditorLayout, CircuitButtonsOnBothPages)
{
    // The steps alternate between 54 and 55 because the positions fit a pitch of 54.75 with each
    // key rounded on its own: 315 + 2 x 54.75 = 424.5 gives 425. Adding a rounded 55 eight times
    // would put the last key at 755 instead of 753.
    const int normalX[] = { 315, 370, 425, 479, 534, 589, 644, 698, 753 };
    // Here the positions fit a pitch of 50 2/3, again rounded per key: 235 + 7 x 50.67 = 589.67
    // gives 590.
    const int expandX[] = { 235, 286, 336, 387, 438, 488, 539, 590, 640 };
    const auto normal = layoutEditor (face (0, false));
    const auto expand = layoutEditor (face (0, true));
    // Both arrays hold nine positions, so a further circuit needs its x added to each before this
    // loop reaches it.
    for (int i = 0; i < numCircuits; ++i)
    {
        const auto name = "circuitButton" + juce::String (i);
        EXPECT_EQ (normal.bounds.at (name), Rect (normalX[i], 731, 53, 24)) << i;
        EXPECT_EQ (expand.bounds.at (name), Rect (expandX[i], 9, 49, 24)) << i;
    }
}

TEST (EditorLayout, NormalPageKnobsAndKeys)
{
    const auto l = layoutEditor (face (0, false));
    EXPECT_EQ (l.knobs.at ("characterKnob").bounds, Rect (940, 131, 159, 175));
    EXPECT_EQ (l.knobs.at ("inputKnob").bounds, Rect (21, 537, 159, 175));
    EXPECT_EQ (l.knobs.at ("makeupKnob").bounds, Rect (665, 364, 159, 175));
    EXPECT_EQ (l.knobs.at ("thresholdKnob").knobSize, 86.0f);
    // Circuit 0 does not show this knob, yet the normal page still gives it a size and an offset.
    EXPECT_EQ (l.knobs.at ("arSelectKnob").knobSize, 62.0f);
    EXPECT_EQ (l.knobs.at ("arSelectKnob").knobTopOffset, 22.2f);
    EXPECT_EQ (l.bounds.at ("vuMeter"), Rect (254, 120, 612, 214));
    EXPECT_EQ (l.bounds.at ("expandTab"), Rect (592, 147, 64, 18));
    // The AUTO keys start where the dials' boxes end; -MAKEUP hangs below the OUTPUT GAIN box;
    // the knee trims spread across the column with both end captions each.
    EXPECT_EQ (l.bounds.at ("autoGainButton"), Rect (824, 446, 46, 28));
    // 824 is the right edge of the make-up box checked above: 665 + 159.
    EXPECT_EQ (l.bounds.at ("autoReleaseButton"), Rect (824, 619, 46, 28));
    // The two keys share one rectangle, so a face that showed both would draw them on top of each
    // other.
    EXPECT_EQ (l.bounds.at ("linkButton"), l.bounds.at ("autoReleaseButton"));
    EXPECT_EQ (l.bounds.at ("outCompButton"), Rect (984, 708, 70, 28));
    EXPECT_EQ (l.bounds.at ("dcTrim"), Rect (8, 725, 96, 46));
    EXPECT_EQ (l.bounds.at ("dcTrimB"), Rect (104, 725, 96, 46));
    EXPECT_EQ (l.trimCentreOffsetA, 0.0f);
    EXPECT_EQ (l.trimCentreOffsetB, 0.0f);
    // Ratio key rectangles are relative to the ratio block, not to the editor: the normal block
    // starts at x 504 and is 114 x 286, and this key fits inside it only as a local position.
    EXPECT_EQ (l.ratioButtons[3], Rect (42, 223, 28, 47));
    EXPECT_EQ (l.bounds.count ("railMeter"), 0u); // it keeps its bounds
    EXPECT_FALSE (l.historyExpanded);
    EXPECT_FALSE (l.selectorsPlainCaption);
    EXPECT_TRUE (l.trimCaptionShown);

    // The FET plates carry bigger threshold and make-up dials and smaller time dials.
    const auto fet = layoutEditor (face (4, false));
    EXPECT_EQ (fet.knobs.at ("thresholdKnob").knobSize, 94.0f);
    EXPECT_EQ (fet.knobs.at ("makeupKnob").knobSize, 94.0f);
    EXPECT_EQ (fet.knobs.at ("attackKnob").knobSize, 80.0f);
    EXPECT_EQ (fet.knobs.at ("releaseKnob").knobSize, 80.0f);
    // The FET sizes leave the ratio knob at the common 86, although the FET faces hide it.
    EXPECT_EQ (fet.knobs.at ("ratioKnob").knobSize, 86.0f);
}

TEST (EditorLayout, ExpandRailSpreadsTheShownKnobs)
{
    const auto d1 = layoutEditor (face (0, true));
    // The steps expected in these tests fit 1092 units, the 1120 grid less 14 at each side, shared
    // among the places and cut to whole units: 1092 / 10 = 109.2 gives 109. The remainder stays
    // free at the right, so ten knobs end at 1104 and not at 1106.
    EXPECT_EQ (expandRailStep ((int) facesKnobs[0].size()), 109);
    EXPECT_EQ (d1.knobs.at ("outputKnob").bounds, Rect (14 + 9 * 109, 616, 109, 136));
    EXPECT_EQ (d1.knobs.at ("outputKnob").bounds.getRight(), 1104);
    // The row's order is the layout's own. The set of visible knobs is sorted by name, which would
    // put attackKnob ahead of inputKnob.
    EXPECT_EQ (d1.knobs.at ("inputKnob").bounds, Rect (14, 616, 109, 136));
    EXPECT_EQ (d1.knobs.at ("kneeKnob").bounds.getX(), 14 + 5 * 109); // input, threshold, ratio, attack, release, knee
    EXPECT_EQ (d1.knobs.at ("kneeKnob").knobSize, 64.0f);
    EXPECT_TRUE (d1.knobs.at ("kneeKnob").suppressCaptionBelow);
    EXPECT_EQ (d1.knobs.at ("kneeKnob").captionOffset, -4.0f);
    // A knob this face hides keeps its normal box and size.
    EXPECT_EQ (d1.knobs.at ("timeConstantKnob").bounds, Rect (481, 364, 159, 175));
    // The size is optional, and an empty one marks a knob the rail leaves alone.
    EXPECT_FALSE (d1.knobs.at ("timeConstantKnob").knobSize.has_value());

    const auto vca = layoutEditor (face (1, true));
    // Seven knobs make the step 156 with no remainder; make-up is fourth, so its box starts at 14
    // + 468 = 482.
    EXPECT_EQ (vca.knobs.at ("makeupKnob").bounds, Rect (14 + 3 * 156, 616, 156, 136));
    EXPECT_EQ (vca.knobs.at ("outputKnob").bounds.getRight(), 14 + 7 * 156);
    // The key is centred under the make-up dial: the dial's centre is 14 + 3 x 156 + 78 = 560, and
    // half the key's 60 units to the left gives 530. The 16 is that 30 less the 14 margin.
    EXPECT_EQ (vca.bounds.at ("autoGainButton"), Rect (3 * 156 + 78 - 16, 744, 60, 20));
    EXPECT_EQ (vca.bounds.at ("autoReleaseButton"), Rect (530, 744, 60, 20)); // no release knob in the row

    const auto stepped = layoutEditor (face (2, true)); // the style with the lower captions
    EXPECT_EQ (stepped.knobs.at ("ratioKnob").captionOffset, -10.0f);

    const auto ar = layoutEditor (face (8, true));
    // The dial shrinks in the same proportion as the others, 86 to 64, so 62 becomes about 46.1.
    // Dereferencing the optional needs a face that shows this knob, as circuit 8 does; for a
    // hidden one it may be empty.
    EXPECT_FLOAT_EQ (*ar.knobs.at ("arSelectKnob").knobSize, 62.0f * 64.0f / 86.0f);
    EXPECT_FLOAT_EQ (*ar.knobs.at ("arSelectKnob").knobTopOffset, 22.2f * 64.0f / 86.0f);
    EXPECT_EQ (ar.knobs.at ("arSelectKnob").bounds.getX(), 14 + 4 * 109); // input, threshold, ratio, attack

    EXPECT_EQ (d1.bounds.at ("historyPanel"), Rect (8, 73, 1008, 512));
    // The meter starts 6 units after the history panel's right edge at 1016, and both end at 585,
    // above the knob row at 616.
    EXPECT_EQ (d1.bounds.at ("railMeter"), Rect (1022, 73, 88, 512));
    EXPECT_EQ (d1.bounds.at ("meterTab"), Rect (416, 100, 64, 18));
    EXPECT_TRUE (d1.historyExpanded);
    EXPECT_TRUE (d1.selectorsPlainCaption);
}

TEST (EditorLayout, ExpandPlacesKeysTrimsAndRatioBlockUnderTheirKnobs)
{
    const auto twin = layoutEditor (face (6, true)); // step 109, threshold second, threshold B fifth
    // The trims' screws stand 48 units either side of the threshold dial's centre (14 + c).
    EXPECT_EQ (twin.bounds.at ("dcTrim"), Rect (109 + 54 - 82, 742, 96, 34));
    EXPECT_EQ (twin.bounds.at ("dcTrimB"), Rect (109 + 54 + 14, 742, 96, 34));
    EXPECT_EQ (twin.bounds.at ("stereoModeSelector"), Rect (826, 93, 150, 44));
    EXPECT_FLOAT_EQ (twin.knobs.at ("thresholdKnob").labelClearanceScale, 64.0f / 86.0f);
    EXPECT_FALSE (twin.trimCaptionShown);
    // Centred under threshold B: 14 + 4 x 109 + 54 = 504, less half of the key's 70 units, is 469.
    EXPECT_EQ (twin.bounds.at ("linkButton"), Rect (4 * 109 + 54 - 21, 744, 70, 20));
    EXPECT_EQ (twin.bounds.at ("linkModeSelector"), Rect (34, 93, 150, 44));

    const auto fet = layoutEditor (face (3, true)); // nine in the row with the ratio's place: step 121
    // The set for circuit 3 holds eight knobs without the ratio. Its box is still laid out third
    // in the row, because the ratio block needs that place.
    EXPECT_EQ (fet.knobs.at ("ratioKnob").bounds, Rect (14 + 2 * 121, 616, 121, 136));
    // The block is wider than its place, 127 against 121. It spans 253 to 380 over a box from 256
    // to 377, reaching into both neighbours, which is why it must also come to the front.
    EXPECT_EQ (fet.bounds.at ("ratioBlock"), Rect (2 * 121 + 60 - 49, 616, 127, 114));
    EXPECT_EQ (fet.ratioButtons[2], Rect (64, 68, 26, 15));
    EXPECT_TRUE (fet.ratioCompact);
    EXPECT_TRUE (fet.ratioBlockToFront);

    const auto opto = layoutEditor (face (5, true));
    // The two keys form a pair around the threshold dial's centre at 14 + 182 + 91 = 287: COMP
    // spans 223 to 283 and LIMIT 291 to 351.
    EXPECT_EQ (opto.bounds.at ("compButton"), Rect (182 + 91 - 50, 744, 60, 20));
    EXPECT_EQ (opto.bounds.at ("limitButton"), Rect (182 + 91 + 18, 744, 60, 20));
    EXPECT_FALSE (opto.ratioCompact);
    // This face has no ratio knob either, but it gets no place for the block: six knobs give step
    // 182, where seven would give 156. The block keeps its normal rectangle.
    EXPECT_EQ (opto.bounds.at ("ratioBlock"), Rect (504, 364, 114, 286));
    EXPECT_FALSE (opto.trimsPlaced);
}

TEST (EditorLayout, LeavingExpandPutsTheKnobsBack)
{
    auto in = face (0, true);
    // Proves that EXPAND really moved the knob, without which the checks after the switch back
    // would show nothing.
    EXPECT_NE (layoutEditor (in).knobs.at ("characterKnob").bounds, Rect (940, 131, 159, 175));
    in.expanded = false;
    const auto back = layoutEditor (in);
    EXPECT_EQ (back.knobs.at ("characterKnob").bounds, Rect (940, 131, 159, 175));
    // Size, caption offset and caption flag must be given explicitly on the normal page. If the
    // layout left them out, a control could keep the 64 dial and the hidden caption from the rail.
    EXPECT_EQ (back.knobs.at ("characterKnob").knobSize, 86.0f);
    EXPECT_EQ (back.knobs.at ("characterKnob").captionOffset, 0.0f);
    EXPECT_FALSE (back.knobs.at ("characterKnob").suppressCaptionBelow);
}

TEST (EditorLayout, SidechainPanelOnBothPages)
{
    for (const bool expanded : { false, true })
    {
        const auto d1 = layoutEditor (face (0, expanded));
        EXPECT_EQ (d1.bounds.at ("sidechainButton"), Rect (30, 116, 140, 28));
        // Circuit 0 has the low-pass, so both knobs are stacked, with the high-pass 141 units
        // lower.
        EXPECT_EQ (d1.bounds.at ("scLpfKnob"), Rect (40, 165, 120, 120));
        EXPECT_EQ (d1.bounds.at ("scHpfKnob"), Rect (40, 306, 120, 120));
        EXPECT_EQ (d1.bounds.at ("scOffButton"), Rect (104, 486, 56, 24));
        // Without a low-pass the high-pass knob takes its place.
        EXPECT_EQ (layoutEditor (face (1, expanded)).bounds.at ("scHpfKnob"), Rect (40, 165, 120, 120));
    }
}

TEST (EditorLayout, TopBar)
{
    struct Case
    {
        const char* name;
        Rect normal, expanded;
    };
    // Only the preset group differs between the pages. On EXPAND the circuit keys fill the bar up
    // to 640 + 49 = 689, so the group starts at 705, and the name narrows from 230 to 170 so that
    // it ends at 927, before the bypass key at 949.
    const Case cases[] = {
        { "wrenchButton", { 1082, 8, 22, 26 }, { 1082, 8, 22, 26 } },
        { "savePresetButton", { 1044, 8, 22, 26 }, { 1044, 8, 22, 26 } },
        { "bButton", { 1010, 8, 16, 26 }, { 1010, 8, 16, 26 } },
        { "aButton", { 985, 8, 28, 26 }, { 985, 8, 28, 26 } },
        { "bypassButton", { 949, 8, 22, 26 }, { 949, 8, 22, 26 } },
        { "prevPresetButton", { 419, 8, 20, 26 }, { 705, 8, 20, 26 } },
        { "presetNameButton", { 445, 8, 230, 26 }, { 731, 8, 170, 26 } },
        { "nextPresetButton", { 681, 8, 20, 26 }, { 907, 8, 20, 26 } },
        { "undoButton", { 59, 8, 22, 26 }, { 59, 8, 22, 26 } },
        { "redoButton", { 83, 8, 22, 26 }, { 83, 8, 22, 26 } },
        { "updateChip", { 208, 11, 112, 20 }, { 208, 11, 112, 20 } },
    };
    const auto normal = layoutTopBar (false), expanded = layoutTopBar (true);
    // The loop below only looks up names from the table; the size check catches a control that the
    // layout places but the table lacks.
    EXPECT_EQ (normal.size(), std::size (cases));
    for (const auto& c : cases)
    {
        EXPECT_EQ (normal.at (c.name), c.normal) << c.name;
        EXPECT_EQ (expanded.at (c.name), c.expanded) << c.name;
    }
}
