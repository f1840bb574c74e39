// The wiring inside the real editor window: the face follows the circuit parameter within one
// tick, the keys follow their parameters, the tabs leave EXPAND, a held knob keeps its gesture
// across a slot change, and the mixer window hides and comes back with the host.
#include "WiringFixture.h"

#include "controls/HelpHover.h"
#include "editor/RefreshLogic.h"
#include "editor/SettingsMenu.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace wiringtest;

namespace
{
struct EditorBench
{
    EditorBench()
    {
        p.editorScale = 1.0f;
        editor.reset (dynamic_cast<TarnelCompressorEditor*> (p.createEditor()));
        brovane::wiring::sliderMouseDownHook() = [this] (const juce::Slider& s) { return held.count (&s) > 0; };
    }
    ~EditorBench()
    {
        editor.reset();
        brovane::wiring::sliderMouseDownHook() = {};
        brovane::refresh::foregroundProbeOverride() = {};
    }

    void tick() { editor->timerCallback(); }

    TarnelCompressorProcessor p;
    std::unique_ptr<TarnelCompressorEditor> editor;
    std::set<const juce::Slider*> held;
};
} // namespace

TEST (EditorWiring, AutomatedCircuitChangesTheFaceWithinOneTick)
{
    EditorBench b;
    auto& e = *b.editor;
    param (b.p, "circuitType").setValueNotifyingHost (0.75f);
    b.tick();
    EXPECT_EQ (e.currentCircuit, 6);
    EXPECT_TRUE (e.circuitButtons[6]->getToggleState());
    EXPECT_TRUE (e.linkButton.isVisible());
    EXPECT_TRUE (e.timeConstantKnob.isVisible());
    EXPECT_FALSE (e.ratioKnob.isVisible());

    param (b.p, "circuitType").setValueNotifyingHost (3.0f / 8.0f);
    b.tick();
    EXPECT_TRUE (e.ratioBlock.isVisible());
    EXPECT_FALSE (e.ratioKnob.isVisible());
    EXPECT_EQ (e.thresholdKnob.getCaption(), "INPUT");
}

TEST (EditorWiring, KeysAndLabelsFollowTheirParameters)
{
    EditorBench b;
    auto& e = *b.editor;
    param (b.p, "circuitType").setValueNotifyingHost (5.0f / 8.0f);
    param (b.p, "optoMode").setValueNotifyingHost (1.0f);
    b.tick();
    EXPECT_TRUE (e.limitButton.getToggleState());
    EXPECT_FALSE (e.compButton.getToggleState());

    param (b.p, "circuitType").setValueNotifyingHost (7.0f / 8.0f);
    setPlain (b.p, "el8Audio", 1.0f);
    b.tick();
    b.tick();
    EXPECT_EQ (e.characterKnob.getTickLabels(), juce::StringArray ({ "STOCK", "", "DIST 2+" }));

    // INT clicked while on: the write is 0 and the next tick lights INT again.
    e.scIntButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (param (b.p, "scExternal").getValue(), 0.0f);
    b.tick();
    EXPECT_TRUE (e.scIntButton.getToggleState());
}

TEST (EditorWiring, GraphTabLeavesExpand)
{
    EditorBench b;
    auto& e = *b.editor;
    e.expandTab.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (e.expanded);
    e.graphTab.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (e.expanded);
    EXPECT_TRUE (e.graphMode);
    EXPECT_TRUE (e.graphTab.getToggleState());
    EXPECT_FALSE (e.meterTab.getToggleState());
    EXPECT_TRUE (e.vuMeter.graphMode);
}

TEST (EditorWiring, HeldThresholdAcrossASlotChange)
{
    EditorBench b;
    auto& e = *b.editor;
    setPlain (b.p, "chainSize", 3.0f);
    GestureRecorder recorder (b.p);
    b.held.insert (&e.thresholdKnob.slider);
    {
        juce::Slider::ScopedDragNotification drag (e.thresholdKnob.slider);
        e.selectedSlot = 2;
        e.updateControlVisibility();
        b.held.clear();
    }
    EXPECT_EQ (recorder.gestures(), (std::vector<juce::String> { "b:threshold", "e:threshold", "b:threshold_s3", "e:threshold_s3" }));
}

TEST (EditorWiring, ChoosingACircuitIsOneUndoStep)
{
    EditorBench b;
    auto& e = *b.editor;
    const auto before = b.p.takeParameterSnapshot();
    const int steps = b.p.getNumUndoSteps();
    e.circuitButtons[6]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FLOAT_EQ (param (b.p, "circuitType").getValue(), 0.75f);
    EXPECT_EQ (b.p.getNumUndoSteps(), steps + 1);
    EXPECT_EQ (e.currentCircuit, 6);
    b.p.undo();
    EXPECT_EQ (b.p.takeParameterSnapshot(), before);
    b.tick();
    EXPECT_EQ (e.currentCircuit, 0);
}

TEST (EditorWiring, MixerWindowHidesAndReturnsWithTheHost)
{
    EditorBench b;
    auto& e = *b.editor;
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setVisible (true);
    e.addSlotButton.onClick(); // a parallel chain: a series one hides the mixer
    e.laneModeButton.onClick();
    e.showMixerWindow (true);
    e.togglePresetBrowser();
    bool foreground = true;
    brovane::refresh::foregroundProbeOverride() = [&] (juce::Component&) { return foreground; };
    // The editor's own ticks may find its window not yet mapped (and hide the two) on a busy
    // machine: once the window manager has it on screen, only the test's ticks act.
    EXPECT_TRUE (steadyValue ([&e] { return brovane::refresh::editorShownWithHost (e, {}); }));
    e.stopTimer();
    b.tick();
    ASSERT_NE (e.mixerWindow, nullptr);
    ASSERT_NE (e.presetBrowser, nullptr);
    ASSERT_TRUE (e.presetBrowser->isVisible());
    ASSERT_TRUE (e.mixerWindow->isVisible());

    foreground = false;
    b.tick();
    EXPECT_FALSE (e.mixerWindow->isVisible());
    EXPECT_FALSE (e.presetBrowser->isVisible());
    foreground = true;
    b.tick();
    EXPECT_TRUE (e.mixerWindow->isVisible());
    EXPECT_TRUE (e.presetBrowser->isVisible());

    // Both windows move with the editor, by as much as it moved on the screen (the window
    // manager may place it otherwise than asked); the editor's own timer is stopped, so that the
    // move is the next tick's.
    const auto editorPlace = [&e] { return brovane::refresh::editorScreenPosition (e); };
    const auto editorAt = steadyValue (editorPlace);
    b.tick();
    e.setTopLeftPosition (e.getPosition() + juce::Point<int> (30, -10));
    const auto moved = steadyValue (editorPlace) - editorAt;
    EXPECT_EQ (moved.x, 30);
    const auto browserAt = e.presetBrowser->getPosition(), mixerAt = e.mixerWindow->getPosition();
    b.tick();
    EXPECT_EQ (e.presetBrowser->getPosition(), browserAt + moved);
    EXPECT_EQ (e.mixerWindow->getPosition(), mixerAt + moved);
    brovane::refresh::foregroundProbeOverride() = {};
}

// The preset browser's window carries the product's name, as the mixer's window does, where a
// window manager reads it (it read "Untitled").
TEST (EditorWiring, PresetBrowserWindowIsNamedAfterTheProduct)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    EditorBench b;
    auto& e = *b.editor;
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setVisible (true);
    e.togglePresetBrowser();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_NE (e.presetBrowser, nullptr);
    EXPECT_EQ (e.presetBrowser->getName(), "KV-5R - Presets");

    const juce::File xprop ("/usr/bin/xprop");
    if (! xprop.existsAsFile() || e.presetBrowser->getWindowHandle() == nullptr)
        return;
    juce::ChildProcess query;
    ASSERT_TRUE (query.start (juce::StringArray { xprop.getFullPathName(), "-id",
                                                  juce::String ((juce::pointer_sized_uint) e.presetBrowser->getWindowHandle()), "WM_NAME" }));
    const auto answer = query.readAllProcessOutput();
    EXPECT_TRUE (answer.contains ("\"KV-5R - Presets\"")) << answer;
}

TEST (EditorChainBar, AddingAndSelectingASlotRewiresTheFace)
{
    EditorBench b;
    auto& e = *b.editor;
    e.addSlotButton.onClick();
    EXPECT_EQ ((int) std::lround (plain (b.p, "chainSize")), 2);
    b.tick();
    EXPECT_TRUE (e.chainChips[1]->isVisible());
    EXPECT_FALSE (e.chainChips[2]->isVisible());

    // The second slot runs circuit 6: choosing its chip shows that circuit's face.
    param (b.p, "circuitType_s2").setValueNotifyingHost (0.75f);
    e.selectSlot (0);
    e.chainChips[1]->onClick();
    EXPECT_EQ (e.selectedSlot, 1);
    EXPECT_EQ (b.p.focusedSlot.load(), 1);
    EXPECT_EQ (e.wiredSlot, 1);
    EXPECT_EQ (e.currentCircuit, 6);
    EXPECT_TRUE (e.linkButton.isVisible());

    // Removing it selects the first slot again, with its own face.
    e.removeSlotButton.onClick();
    b.tick();
    EXPECT_EQ ((int) std::lround (plain (b.p, "chainSize")), 1);
    EXPECT_EQ (e.selectedSlot, 0);
    EXPECT_EQ (e.currentCircuit, 0);
    EXPECT_FALSE (e.chainChips[1]->isVisible());
}

// Opening the editor on a FET slot writes no parameter (a host would record it as automation,
// the processor as an undo step): the first tick learns ALL BUTTONS IN as it stands, whatever
// the ratio, and only a change seen while the editor is open moves the ratio.
TEST (EditorWiring, OpeningOnAFetSlotWritesNoParameter)
{
    struct Case
    {
        float circuit, ratio;
        bool allButtonsIn;
    };
    for (const auto& c : { Case { 3.0f, 40.0f, false }, Case { 4.0f, 20.0f, true } })
    {
        TarnelCompressorProcessor p;
        p.editorScale = 1.0f;
        param (p, "circuitType").setValueNotifyingHost (c.circuit / 8.0f);
        setPlain (p, "ratio", c.ratio);
        param (p, "allButtonsIn").setValueNotifyingHost (c.allButtonsIn ? 1.0f : 0.0f);
        GestureRecorder recorder (p);

        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto& e = dynamic_cast<TarnelCompressorEditor&> (*editor);
        for (int tick = 0; tick < 5; ++tick)
            e.timerCallback();
        EXPECT_TRUE (recorder.events.empty()) << recorder.events.front().id;
        EXPECT_NEAR (plain (p, "ratio"), c.ratio, 1e-4);
        EXPECT_EQ (p.getNumUndoSteps(), 0);

        // The user switches ALL IN (or the host automates it) while the editor is open.
        setPlain (p, "ratio", c.allButtonsIn ? 40.0f : 20.0f);
        param (p, "allButtonsIn").setValueNotifyingHost (c.allButtonsIn ? 0.0f : 1.0f);
        e.timerCallback();
        EXPECT_NEAR (plain (p, "ratio"), c.allButtonsIn ? 37.0f : 40.0f, 1e-4);
    }
}

// The chain bar hides with the enlarged history by the next tick and is whole again after
// every way back (the EXPAND tab, METER, GRAPH), also when a circuit key was pressed meanwhile.
TEST (EditorChainBar, HiddenInExpandAndWholeAfterEveryWayBack)
{
    using Leave = std::function<void (TarnelCompressorEditor&)>;
    const std::pair<const char*, Leave> ways[] = {
        { "EXPAND", [] (TarnelCompressorEditor& e) { e.expandTab.setToggleState (false, juce::sendNotificationSync); } },
        { "METER", [] (TarnelCompressorEditor& e) { e.meterTab.setToggleState (true, juce::sendNotificationSync); } },
        { "GRAPH", [] (TarnelCompressorEditor& e) { e.graphTab.setToggleState (true, juce::sendNotificationSync); } },
    };
    for (const auto& [way, leave] : ways)
        for (const bool circuitKey : { false, true })
        {
            SCOPED_TRACE (juce::String ("back by ") + way + (circuitKey ? " after a circuit key" : ""));
            EditorBench b;
            auto& e = *b.editor;
            setPlain (b.p, "chainSize", 3.0f);
            b.tick();
            const auto barParts = [&e] {
                std::vector<juce::Component*> parts { &e.chainViewport, &e.addSlotButton, &e.removeSlotButton, &e.laneModeButton };
                for (auto* chip : e.chainChips)
                    parts.push_back (chip);
                return parts;
            };

            e.expandTab.setToggleState (true, juce::sendNotificationSync);
            b.tick();
            for (auto* part : barParts())
                EXPECT_FALSE (part->isVisible()) << part->getName() << " " << (part == &e.chainViewport ? "viewport" : "");
            EXPECT_FALSE (e.mixerButton.isVisible());

            if (circuitKey)
            {
                e.circuitButtons[5]->onClick();
                b.tick();
                EXPECT_FALSE (e.chainChips[0]->isVisible());
            }

            leave (e);
            b.tick();
            EXPECT_FALSE (e.expanded);
            EXPECT_TRUE (e.chainViewport.isVisible());
            for (int k = 0; k < TarnelCompressorEditor::chipCount; ++k)
                EXPECT_EQ (e.chainChips[k]->isVisible(), k < 3) << k;
            for (auto* button : { &e.addSlotButton, &e.removeSlotButton, &e.laneModeButton })
                EXPECT_TRUE (button->isVisible()) << button->getButtonText();
            EXPECT_EQ (e.chainChips[0]->getButtonText(), circuitKey ? "1 KV-2A" : "1 KV-D1");
        }
}

TEST (EditorSettingsMenu, TheSwitchesReachTheEditorAndTheState)
{
    if (! haveTestDisplay())
        GTEST_SKIP() << "the settings menu opens on a display";
    EditorBench b;
    auto& e = *b.editor;
    e.showSettingsPanel (true);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_NE (e.settingsMenu, nullptr);

    e.settingsMenu->handleSettingsMenuResult (SettingsMenu::targetZoneItem);
    EXPECT_FALSE (e.showTargetZone);
    EXPECT_TRUE ((bool) b.p.parameters.state.getProperty ("grZoneOff", false));

    e.helpCard.setVisible (true);
    e.settingsMenu->handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    EXPECT_FALSE (e.showInfoBoxes);
    EXPECT_FALSE (e.helpCard.isVisible());
    EXPECT_TRUE ((bool) b.p.parameters.state.getProperty ("helpOff", false));

    e.settingsMenu->handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    b.tick();
    EXPECT_TRUE (e.showInfoBoxes);
    EXPECT_FALSE ((bool) b.p.parameters.state.getProperty ("helpOff", true));
}

TEST (EditorInfoBoxes, ACardShowsAfterTheRestAndNotWhileSwitchedOff)
{
    EditorBench b;
    auto& e = *b.editor;
    juce::uint32 now = 1000;
    auto& hover = e.helpHoverUnit();
    hover.clock = [&now] { return now; };
    hover.pointerOverEditor = [] { return true; };

    auto& slider = e.thresholdKnob.slider;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent over (source, { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                 juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 0, false);
    e.helpPointerEvent (over, false);
    EXPECT_EQ (hover.getHoveredRole(), "threshold");
    b.tick();
    EXPECT_FALSE (e.helpCard.isVisible());
    now += HelpHover::restMs + 50;
    b.tick();
    EXPECT_TRUE (e.helpCard.isVisible());

    e.showInfoBoxes = false;
    b.tick();
    EXPECT_FALSE (e.helpCard.isVisible());
}
