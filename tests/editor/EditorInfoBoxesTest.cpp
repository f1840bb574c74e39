// The info boxes in the real editor: which control carries which role, the role map rebuilt for
// a changed chip count, the card laid out at the editor's scale beside the control, and the
// settings menu's switch hiding a shown card.
#include "controls/HelpHover.h"
#include "editor/SettingsMenu.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The real editor with the hover's clock and pointer-over-editor test injected.
struct InfoBoxBench
{
    InfoBoxBench()
    {
        p.editorScale = 1.0f;
        editor.reset (dynamic_cast<TarnelCompressorEditor*> (p.createEditor()));
        auto& hover = editor->helpHoverUnit();
        hover.clock = [this] { return now; };
        hover.pointerOverEditor = [] { return true; };
    }

    // A pointer move over a component, at a point in its own coordinates.
    void moveOver (juce::Component& c, juce::Point<float> at = { 3.0f, 3.0f })
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent e (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, at, time, 0, false);
        editor->helpPointerEvent (e, false);
    }

    // Rests past the 2000 ms and lets one refresh tick pass.
    void restAndTick()
    {
        now += HelpHover::restMs;
        editor->timerCallback();
    }

    juce::String roleOf (const juce::Component& c) const { return editor->helpRoles->roleOf (&c); }

    juce::uint32 now = 5000;
    TarnelCompressorProcessor p;
    std::unique_ptr<TarnelCompressorEditor> editor;
};
} // namespace

TEST (EditorInfoBoxes, EveryControlCarriesItsRole)
{
    InfoBoxBench b;
    auto& e = *b.editor;
    e.helpHoverUnit();
    ASSERT_NE (e.stereoModeSelector, nullptr);
    ASSERT_NE (e.audioModeSelector, nullptr);
    ASSERT_NE (e.linkModeSelector, nullptr);

    const std::pair<juce::Component*, const char*> expected[] = {
        { &e.thresholdKnob, "threshold" },
        { &e.ratioKnob, "ratio" },
        { &e.makeupKnob, "makeup" },
        { &e.kneeKnob, "knee" },
        { &e.attackKnob, "attack" },
        { &e.releaseKnob, "release" },
        { &e.characterKnob, "character" },
        { &e.mixKnob, "mix" },
        { &e.inputKnob, "input" },
        { &e.outputKnob, "output" },
        { &e.scHpfKnob, "sc_hpf" },
        { &e.scLpfKnob, "sc_lpf" },
        { &e.timeConstantKnob, "time_constant" },
        { &e.dcTrim, "dc_threshold" },
        { &e.dcTrimB, "dc_threshold" },
        { &e.arSelectKnob, "ar_select" },
        { &e.thresholdBKnob, "threshold_b" },
        { &e.timeConstantBKnob, "time_constant_b" },
        { &e.makeupBKnob, "makeup_b" },
        { &e.linkButton, "ctrl_link" },
        { &e.autoGainButton, "auto_gain" },
        { &e.autoReleaseButton, "auto_release" },
        { &e.outCompButton, "out_comp" },
        { &e.sidechainButton, "sc_panel" },
        { &e.scIntButton, "sc_internal" },
        { &e.scExtButton, "sc_external" },
        { &e.scListenButton, "sc_listen" },
        { &e.scOffButton, "sc_off" },
        { &e.compButton, "opto_comp" },
        { &e.limitButton, "opto_limit" },
        { &e.allInButton, "all_in" },
        { &e.ratioBlock, "ratio_btn" },
        { &e.ratioButtons[0], "ratio_btn" },
        { &e.ratioButtons[3], "ratio_btn" },
        { e.stereoModeSelector.get(), "stereo_mode" },
        { e.audioModeSelector.get(), "audio_mode" },
        { e.linkModeSelector.get(), "stereo_mode" },
        { e.circuitButtons[0], "circuit" },
        { e.circuitButtons[8], "circuit" },
        { e.chainChips[0], "chain_chip" },
        { e.chainChips[9], "chain_chip" },
        { &e.addSlotButton, "chain_add" },
        { &e.removeSlotButton, "chain_remove" },
        { &e.laneModeButton, "chain_mode" },
        { &e.mixerButton, "chain_router" },
        { &e.meterTab, "meter" },
        { &e.graphTab, "graph" },
        { &e.expandTab, "expand" },
        { &e.historyPanel.zoomInButton, "hist_zoom" },
        { &e.historyPanel.zoomOutButton, "hist_zoom" },
        { &e.historyPanel.pauseButton, "hist_pause" },
        { &e.historyPanel, "history" },
        { &e.prevPresetButton, "preset_prev" },
        { &e.nextPresetButton, "preset_next" },
        { &e.presetNameButton, "preset_name" },
        { &e.aButton, "preset_a" },
        { &e.bButton, "preset_b" },
        { &e.wrenchButton, "settings" },
        { &e.bypassButton, "bypass" },
        { &e.undoButton, "undo" },
        { &e.redoButton, "redo" },
    };
    for (const auto& [component, role] : expected)
        EXPECT_EQ (b.roleOf (*component), role) << role;

    // Display-only parts and the SAVE key carry none.
    for (juce::Component* none : std::initializer_list<juce::Component*> { &e.vuMeter, &e.railMeter, &e.savePresetButton, &e.updateChip, &e.plate, &e.chainViewport })
        EXPECT_TRUE (b.roleOf (*none).isEmpty()) << none->getName();

    // 19 knobs and trims, 12 keys, the ratio block and its 4 keys, 3 selectors, 9 circuit keys,
    // 10 chips, 4 chain keys, 3 tabs, 4 in the history panel, 5 preset keys and the last four.
    EXPECT_EQ (e.helpRoles->size(), 78);

    // Every editor role of the vocabulary is registered, and only those.
    std::set<juce::String> registered;
    for (const auto& [component, role] : e.helpRoles->entries())
    {
        const auto* info = brovane::findControlRole (role);
        ASSERT_NE (info, nullptr) << role;
        EXPECT_NE (info->uses & brovane::roleOfEditor, 0) << role;
        registered.insert (role);
    }
    for (const auto& row : brovane::controlRoleTable())
        EXPECT_EQ (registered.count (row.name) == 1, (row.uses & brovane::roleOfEditor) != 0) << row.name;
}

TEST (EditorInfoBoxes, RoleMapFollowsTheChipCount)
{
    InfoBoxBench b;
    auto& e = *b.editor;
    e.helpHoverUnit();
    ASSERT_EQ (e.helpRoles->chipCountAtBuild, 10);

    auto* extra = e.chainChips.add (new juce::TextButton ("11"));
    e.chainContent.addChildComponent (extra);
    b.moveOver (*extra);
    EXPECT_EQ (e.helpRoles->chipCountAtBuild, 11);
    EXPECT_EQ (b.roleOf (*extra), "chain_chip");
    EXPECT_EQ (e.helpHoverUnit().getHoveredRole(), "chain_chip");

    b.moveOver (e.mixKnob);
    e.chainChips.removeLast();
    e.timerCallback();
    EXPECT_EQ (e.helpRoles->chipCountAtBuild, 10);
    EXPECT_EQ (e.helpRoles->size(), 78);
}

TEST (EditorInfoBoxes, CardFollowsTheEditorScale)
{
    InfoBoxBench b;
    auto& e = *b.editor;
    struct Case
    {
        int width;             // the window width (0: keep it and set the scale below)
        float scale;           // the editor's scale the card sees
        int cardWidth, margin; // 2 x round(14 s) + round(272 s)
    };
    const Case cases[] = {
        { 1120, 1.0f, 300, 14 },
        { 2240, 2.0f, 600, 28 },
        { 560, 0.5f, 150, 7 },
        { 0, 0.05f, 300, 14 }, // at or below 0.05 the card counts the scale as 1
        { 0, 0.0f, 300, 14 },
    };
    for (const auto& c : cases)
    {
        if (c.width > 0)
            e.setSize (c.width, juce::roundToInt ((float) c.width * 782.0f / 1120.0f));
        else
            e.uiScale = c.scale;
        ASSERT_FLOAT_EQ (e.uiScale, c.scale);

        b.moveOver (e.mixKnob);
        e.helpCard.setVisible (false);
        b.restAndTick();
        ASSERT_TRUE (e.helpCard.isVisible()) << c.scale;
        EXPECT_EQ (e.helpCard.getWidth(), c.cardWidth) << c.scale;
        EXPECT_EQ (e.helpCard.getMargin(), c.margin) << c.scale;
        EXPECT_FLOAT_EQ (e.helpCard.getScale(), c.scale > 0.05f ? c.scale : 1.0f);
        EXPECT_EQ (e.helpCard.getTitle(), e.mixKnob.getCaption());
    }
}

TEST (EditorInfoBoxes, CardSitsBesideTheControlInEditorPixels)
{
    InfoBoxBench b;
    auto& e = *b.editor;
    e.setSize (560, 391); // scale 0.5: the plate's controls are drawn at half their grid size

    // The wrench near the right edge: its card goes to its left, 4 px (round (8 x 0.5)) away.
    b.moveOver (e.wrenchButton);
    b.restAndTick();
    ASSERT_TRUE (e.helpCard.isVisible());
    const auto wrench = e.getLocalArea (&e.wrenchButton, e.wrenchButton.getLocalBounds());
    EXPECT_EQ (e.helpHoverUnit().getHoverArea(), wrench);
    const int m = e.helpCard.getMargin();
    EXPECT_EQ (e.helpCard.getRight() - m, wrench.getX() - 4);
    EXPECT_EQ (e.helpCard.getY() + m, juce::jmax (4, wrench.getY()));

    // THRESHOLD on the left: to its right.
    b.moveOver (e.thresholdKnob.slider);
    b.restAndTick();
    ASSERT_TRUE (e.helpCard.isVisible());
    const auto knob = e.getLocalArea (&e.thresholdKnob, e.thresholdKnob.getLocalBounds());
    EXPECT_EQ (e.helpCard.getX() + m, knob.getRight() + 4);
    EXPECT_GE (e.helpCard.getY() + m, 4);
    EXPECT_LE (e.helpCard.getBottom() - m, e.getHeight() - 4);
}

TEST (EditorInfoBoxes, SwitchingThemOffInTheMenuHidesTheCardWithinOneTick)
{
    if (! haveTestDisplay())
        GTEST_SKIP() << "the settings menu opens on a display";
    InfoBoxBench b;
    auto& e = *b.editor;
    b.moveOver (e.ratioKnob.slider);
    b.restAndTick();
    ASSERT_TRUE (e.helpCard.isVisible());

    e.showSettingsPanel (true);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_NE (e.settingsMenu, nullptr);
    e.settingsMenu->handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    e.timerCallback();
    EXPECT_FALSE (e.helpCard.isVisible());
    EXPECT_TRUE ((bool) b.p.parameters.state.getProperty ("helpOff", false));

    // None shows while they are off, however long the pointer rests or moves to other controls.
    b.restAndTick();
    b.moveOver (e.attackKnob.slider);
    b.restAndTick();
    b.restAndTick();
    EXPECT_FALSE (e.helpCard.isVisible());

    // Switched on again, the rested control gets its card at the next tick.
    e.settingsMenu->handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    e.timerCallback();
    EXPECT_TRUE (e.helpCard.isVisible());
    EXPECT_EQ (e.helpCard.getTitle(), e.attackKnob.getCaption());
}

TEST (EditorInfoBoxes, CardTextFollowsTheShownCircuit)
{
    InfoBoxBench b;
    auto& e = *b.editor;
    struct Case
    {
        int circuit;
        const char* paragraphStart;
    };
    const Case cases[] = {
        { 5, "Sets how much of the signal the optical cell sees" },
        { 3, "There is no threshold knob on this design" },
        { 1, "The level above which compression starts." },
    };
    for (const auto& c : cases)
    {
        e.chooseCircuit (c.circuit);
        e.timerCallback();
        ASSERT_EQ (e.currentCircuit, c.circuit);
        b.moveOver (e.mixKnob); // another control first, so the threshold's clock starts afresh
        b.moveOver (e.thresholdKnob.slider);
        b.restAndTick();
        ASSERT_TRUE (e.helpCard.isVisible()) << c.circuit;
        EXPECT_TRUE (e.helpCard.getParagraph().startsWith (c.paragraphStart)) << c.circuit << ": " << e.helpCard.getParagraph();
        // The knob's caption for the circuit is the card's title.
        EXPECT_EQ (e.helpCard.getTitle(), e.thresholdKnob.getCaption()) << c.circuit;
        EXPECT_TRUE (e.helpCard.getTitle().isNotEmpty());
    }
}
