// The editor window on the real processor: its members built in order (the plate's z-order is
// the order they are added), their first captions, properties and states, the scale it opens
// at, the circuit it opens on, the skin step, the layout applied to the controls, and a
// teardown that closes its own windows and menus before any control goes.
#include "editor/RefreshLogic.h"
#include "editor/EditorLayout.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

using paramtest::setPlain;

namespace
{
using Area = std::optional<juce::Rectangle<int>>;

std::unique_ptr<TarnelCompressorEditor> openEditor (TarnelCompressorProcessor& p)
{
    return std::unique_ptr<TarnelCompressorEditor> (dynamic_cast<TarnelCompressorEditor*> (p.createEditor()));
}

// Puts the main display the editor sees back to the framework's after a test.
struct InjectedDisplay
{
    explicit InjectedDisplay (Area area)
    {
        saved = TarnelCompressorEditor::displayAreaSource();
        TarnelCompressorEditor::displayAreaSource() = [area] { return area; };
    }
    ~InjectedDisplay() { TarnelCompressorEditor::displayAreaSource() = saved; }
    brovane::editorlayout::DisplayAreaFunction saved;
};

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds or about three seconds have passed; windows
    and menus reach the desktop late on a busy machine. */
template <typename Condition>
bool runMessageLoopUntil (Condition condition)
{
    for (int i = 0; i < 150 && ! condition(); ++i)
        runMessageLoop (20);
    return condition();
}
} // namespace

TEST (EditorConstruction, PlateChildrenAreAddedInOrder)
{
    TarnelCompressorProcessor p;
    auto e = openEditor (p);
    ASSERT_NE (e, nullptr);

    // The editor itself holds the info box, the plate and the host's corner resizer;
    // everything else is on the plate.
    ASSERT_EQ (e->getNumChildComponents(), 3);
    // The info box, added first, is always on top, so it stays above the plate.
    EXPECT_EQ (e->getChildComponent (0), &e->plate);
    EXPECT_EQ (e->getChildComponent (1), &e->helpCard);
    EXPECT_TRUE (e->helpCard.isAlwaysOnTop());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (e->getChildComponent (2)), nullptr);
    EXPECT_FALSE (e->helpCard.isVisible());

    std::vector<juce::Component*> expected;
    for (auto* b : e->circuitButtons)
        expected.push_back (b);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &e->vuMeter, &e->meterTab, &e->graphTab, &e->expandTab, &e->historyPanel, &e->railMeter,
             &e->thresholdKnob, &e->ratioKnob, &e->makeupKnob, &e->attackKnob, &e->kneeKnob, &e->releaseKnob,
             &e->characterKnob, &e->mixKnob, &e->inputKnob, &e->outputKnob, &e->scHpfKnob, &e->scLpfKnob,
             &e->timeConstantKnob, &e->thresholdBKnob, &e->timeConstantBKnob, &e->makeupBKnob, &e->arSelectKnob,
             &e->autoGainButton, &e->outCompButton, &e->autoReleaseButton, &e->sidechainButton, &e->chainViewport,
             e->mixerPanel.get(), &e->scIntButton, &e->scExtButton, &e->scListenButton, &e->scOffButton,
             e->linkModeSelector.get(), &e->compButton, &e->limitButton, &e->linkButton, &e->dcTrim, &e->dcTrimB,
             &e->allInButton, &e->ratioBlock, e->stereoModeSelector.get(), e->audioModeSelector.get(),
             &e->prevPresetButton, &e->nextPresetButton, &e->presetNameButton, &e->savePresetButton, &e->aButton,
             &e->bButton, &e->bypassButton, &e->undoButton, &e->redoButton, &e->wrenchButton, &e->updateChip })
        expected.push_back (c);

    ASSERT_EQ (e->plate.getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (e->plate.getChildComponent (i), expected[(size_t) i]) << "plate child " << i;

    // The chain bar's content: ten chips, then +, -, the lane mode and the mixer key.
    ASSERT_EQ (e->chainContent.getNumChildComponents(), 14);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (e->chainContent.getChildComponent (i), e->chainChips[i]);
        EXPECT_EQ (e->chainChips[i]->getButtonText(), juce::String (i + 1));
    }
    EXPECT_EQ (e->chainContent.getChildComponent (10), &e->addSlotButton);
    EXPECT_EQ (e->chainContent.getChildComponent (11), &e->removeSlotButton);
    EXPECT_EQ (e->chainContent.getChildComponent (12), &e->laneModeButton);
    EXPECT_EQ (e->chainContent.getChildComponent (13), &e->mixerButton);
    EXPECT_EQ (e->chainViewport.getViewedComponent(), &e->chainContent);
    EXPECT_EQ (e->chainViewport.getScrollBarThickness(), 6);
    bool self = true, children = false;
    e->chainContent.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    // The ratio keys sit in their block.
    for (auto& key : e->ratioButtons)
        EXPECT_EQ (key.getParentComponent(), &e->ratioBlock);
}

TEST (EditorConstruction, FirstStatesCaptionsAndProperties)
{
    TarnelCompressorProcessor p;
    auto e = openEditor (p);

    // Hidden at first; everything else on the plate shows.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &e->historyPanel, &e->railMeter, e->mixerPanel.get(), e->linkModeSelector.get(), &e->allInButton,
             &e->ratioBlock, &e->updateChip })
        EXPECT_FALSE (c->isVisible()) << c->getName();
    EXPECT_TRUE (e->vuMeter.isVisible());
    EXPECT_TRUE (e->thresholdKnob.isVisible());

    // Keys switched on at construction, keys that toggle, keys that do not.
    for (juce::Button* on : std::initializer_list<juce::Button*> { &e->meterTab, &e->scIntButton, &e->compButton, &e->linkButton })
        EXPECT_TRUE (on->getToggleState()) << on->getButtonText();
    for (juce::Button* off : std::initializer_list<juce::Button*> { &e->graphTab, &e->expandTab, &e->scExtButton, &e->limitButton })
        EXPECT_FALSE (off->getToggleState()) << off->getButtonText();
    for (juce::Button* toggles : std::initializer_list<juce::Button*> {
             &e->meterTab, &e->graphTab, &e->expandTab, &e->autoGainButton, &e->outCompButton, &e->autoReleaseButton,
             &e->sidechainButton, &e->scIntButton, &e->scExtButton, &e->scListenButton, &e->scOffButton, &e->compButton,
             &e->limitButton, &e->linkButton, e->circuitButtons[0] })
        EXPECT_TRUE (toggles->getClickingTogglesState()) << toggles->getButtonText();
    for (juce::Button* plain : std::initializer_list<juce::Button*> { &e->bypassButton, &e->mixerButton, &e->laneModeButton, &e->ratioButtons[0] })
        EXPECT_FALSE (plain->getClickingTogglesState());
    EXPECT_FALSE (e->undoButton.isEnabled());
    EXPECT_FALSE (e->redoButton.isEnabled());

    const auto prop = [] (juce::Component& c, const char* name) { return c.getProperties()[name]; };
    EXPECT_EQ (prop (e->meterTab, "style").toString(), "tab");
    EXPECT_TRUE ((bool) prop (e->graphTab, "sepLeft"));
    EXPECT_EQ (prop (e->autoGainButton, "style").toString(), "cap");
    EXPECT_FALSE (prop (e->sidechainButton, "style").isString());
    EXPECT_EQ (prop (e->bypassButton, "icon").toString(), "bypass");
    EXPECT_TRUE ((bool) prop (e->aButton, "slash"));
    EXPECT_TRUE (prop (e->presetNameButton, "flat").isVoid());
    EXPECT_EQ (prop (e->wrenchButton, "icon").toString(), "dots");
    EXPECT_EQ (prop (e->redoButton, "icon").toString(), "redo");
    EXPECT_EQ (prop (e->ratioButtons[0], "style").toString(), "capstack");
    EXPECT_TRUE ((bool) prop (e->ratioButtons[0], "roundTop"));
    EXPECT_FALSE ((bool) prop (e->ratioButtons[0], "roundBottom"));
    EXPECT_TRUE ((bool) prop (e->ratioButtons[3], "roundBottom"));

    // Knobs: captions, sizes, cap settings and the first scales.
    EXPECT_EQ (e->makeupKnob.getCaption(), "MAKE UP");
    EXPECT_EQ (e->outputKnob.getSuffix(), " dB");
    EXPECT_EQ (e->makeupKnob.dotCount, 15);
    EXPECT_EQ (e->attackKnob.capVariant, 1);
    EXPECT_TRUE (e->attackKnob.altArt1);
    EXPECT_FLOAT_EQ (e->mixKnob.getCapParameter(), 0.92f);
    EXPECT_FLOAT_EQ (e->characterKnob.getCapParameter(), 1.08f);
    EXPECT_FLOAT_EQ (e->timeConstantKnob.halfRangeDegrees, 75.0f);
    EXPECT_FLOAT_EQ (e->arSelectKnob.labelRadiusScale, 1.55f);
    EXPECT_FALSE (e->arSelectKnob.highlightEnabled);
    EXPECT_TRUE (e->inputKnob.scaleLabelsAtTicks);
    EXPECT_EQ (e->kneeKnob.getTickLabels(), (juce::StringArray { "Hard", "", "", "", "Soft" }));
    ASSERT_EQ (e->thresholdKnob.getTickPositions().size(), 7u);
    EXPECT_FLOAT_EQ (e->thresholdKnob.getTickPositions().back(), 1.0f);
    EXPECT_TRUE (e->thresholdBKnob.getTickLabels().isEmpty());
    e->timeConstantKnob.slider.setValue (2.6, juce::dontSendNotification);
    EXPECT_EQ (e->timeConstantKnob.formatValue(), "TC 4");
    e->arSelectKnob.slider.setValue (0.0, juce::dontSendNotification); // bound: follows the slot's value
    EXPECT_EQ (e->arSelectKnob.formatValue(), "FIXED");

    // The settings switches default to on; the state carries their negations.
    EXPECT_TRUE (e->showTargetZone);
    EXPECT_TRUE (e->showInfoBoxes);
    e.reset();
    p.parameters.state.setProperty ("helpOff", true, nullptr);
    e = openEditor (p);
    EXPECT_TRUE (e->showTargetZone);
    EXPECT_FALSE (e->showInfoBoxes);

    EXPECT_TRUE (e->isResizable());
    EXPECT_TRUE (e->isTimerRunning());
    EXPECT_EQ (e->getTimerInterval(), 33);
    EXPECT_EQ (&e->getLookAndFeel(), &e->editorLookAndFeel);
}

TEST (EditorConstruction, InitialScaleFromTheStoredScaleOrTheMainDisplay)
{
    struct Case
    {
        float stored;
        Area area;
        int width, height;
    };
    const Case cases[] = {
        { 3.0f, juce::Rectangle<int> (0, 0, 1920, 1040), 2240, 1564 },
        { 0.3f, juce::Rectangle<int> (0, 0, 1920, 1040), 560, 391 },
        { 0.0f, juce::Rectangle<int> (0, 0, 1920, 1040), 1120, 782 }, // 1.679 and 1.164: at most 1
        { 0.0f, juce::Rectangle<int> (0, 0, 1280, 680), 788, 550 },   // 0.703
        { 0.0f, juce::Rectangle<int> (0, 0, 1280, 720), 845, 590 },   // 0.7545
        { 0.0f, juce::Rectangle<int> (0, 0, 400, 300), 560, 391 },    // never below 0.5
        { 0.0f, std::nullopt, 1120, 782 },                            // no main display
        { 0.05f, std::nullopt, 1120, 782 },                           // 0.05 counts as not stored
    };
    for (const auto& c : cases)
    {
        const InjectedDisplay display (c.area);
        TarnelCompressorProcessor p;
        p.editorScale = c.stored;
        auto e = openEditor (p);
        EXPECT_EQ (e->getWidth(), c.width) << c.stored;
        EXPECT_EQ (e->getHeight(), c.height) << c.stored;
        EXPECT_FLOAT_EQ (p.editorScale.load(), (float) c.width / 1120.0f);
        EXPECT_FLOAT_EQ (e->uiScale, (float) c.width / 1120.0f);
        EXPECT_FLOAT_EQ (e->plate.getTransform().mat11, (float) c.width / 1120.0f);
        EXPECT_EQ (e->plate.getBounds(), juce::Rectangle<int> (0, 0, 1120, 782));
    }
}

TEST (EditorConstruction, OpensOnTheFocusedSlotAndItsCircuit)
{
    TarnelCompressorProcessor p;
    setPlain (p, "chainSize", 3.0f);
    p.setFocusedSlot (7);
    p.parameters.getParameter ("circuitType_s3")->setValueNotifyingHost (0.5f);

    auto e = openEditor (p);
    EXPECT_EQ (e->selectedSlot, 2);
    EXPECT_EQ (p.focusedSlot.load(), 2);
    EXPECT_EQ (e->selectedSlotParameterId ("ratio"), "ratio_s3");
    EXPECT_EQ (e->currentCircuit, 4);
    for (int i = 0; i < numCircuits; ++i)
        EXPECT_EQ (e->circuitButtons[i]->getToggleState(), i == 4) << i;
    EXPECT_EQ (e->circuitButtons[4]->getButtonText(), "KV-76B");
    EXPECT_EQ (e->vuMeter.label, "KV-76 BLUE");
    EXPECT_EQ (e->currentSkin, brovane::circuitSkin (4));

    // Slot 1 of the same processor shows its own circuit.
    e.reset();
    p.setFocusedSlot (0);
    e = openEditor (p);
    EXPECT_EQ (e->selectedSlot, 0);
    EXPECT_EQ (e->currentCircuit, 0);
    EXPECT_TRUE (e->circuitButtons[0]->getToggleState());
}

TEST (EditorConstruction, SkinStepReachesEverySkinnedComponent)
{
    TarnelCompressorProcessor p;
    auto e = openEditor (p);

    for (const int circuit : { 6, 4, 8, 0 })
    {
        e->currentCircuit = circuit;
        e->applyCircuitSkin();
        const auto* skin = brovane::circuitSkin (circuit);
        EXPECT_EQ (e->currentSkin, skin);
        EXPECT_EQ (e->editorLookAndFeel.skin, skin);
        for (auto* knob : e->allKnobs())
            EXPECT_EQ (&knob->getSkin(), skin) << knob->getCaption();
        EXPECT_EQ (e->vuMeter.skin, skin);
        EXPECT_EQ (e->historyPanel.skin, skin);
        for (auto* selector : e->allSelectors())
            EXPECT_EQ (selector->skin, skin);
        EXPECT_EQ (e->mixerPanel->skin, brovane::circuitSkin (0)); // the mixer keeps circuit 0's look
    }

    struct Names
    {
        int circuit;
        const char* voicing;
        const char* meter;
    };
    for (const auto& n : { Names { 6, "GLOW", "KV-670" }, Names { 4, "GRIT", "KV-76 BLUE" }, Names { 3, "BITE", "KV-76" },
                           Names { 12, "VELVET", "KV-1B" } })
    {
        e->currentCircuit = n.circuit;
        e->applyCircuitSkin();
        EXPECT_EQ (e->characterKnob.getTickLabels(), (juce::StringArray { "CLEAN", "", n.voicing })) << n.circuit;
        EXPECT_EQ (e->vuMeter.label, n.meter) << n.circuit;
    }

    // A window whose size no longer matches its scale is sized again.
    e->currentCircuit = 0;
    e->uiScale = 0.5f;
    e->setSize (900, 700);
    e->uiScale = 0.5f; // as if the scale had been chosen while the size was stale
    e->applyCircuitSkin();
    EXPECT_EQ (e->getWidth(), 560);
    EXPECT_EQ (e->getHeight(), 391);
}

TEST (EditorConstruction, LayoutPlacesTheControlsOnTheGrid)
{
    TarnelCompressorProcessor p;
    p.editorScale = 1.0f;
    auto e = openEditor (p);

    const int normalX[] = { 315, 370, 425, 479, 534, 589, 644, 698, 753 };
    for (int i = 0; i < numCircuits; ++i)
        EXPECT_EQ (e->circuitButtons[i]->getBounds(), juce::Rectangle<int> (normalX[i], 731, 53, 24)) << i;
    EXPECT_EQ (e->characterKnob.getPosition(), juce::Point<int> (940, 131));
    EXPECT_EQ (e->vuMeter.getBounds(), juce::Rectangle<int> (254, 120, 612, 214));

    struct Spot
    {
        juce::Component* c;
        int x;
    };
    for (const auto& s : { Spot { &e->wrenchButton, 1082 }, Spot { &e->savePresetButton, 1044 }, Spot { &e->bButton, 1010 },
                           Spot { &e->aButton, 985 }, Spot { &e->bypassButton, 949 }, Spot { &e->prevPresetButton, 419 },
                           Spot { &e->undoButton, 59 }, Spot { &e->redoButton, 83 } })
        EXPECT_EQ (s.c->getX(), s.x);
    EXPECT_EQ (e->updateChip.getBounds(), juce::Rectangle<int> (208, 11, 112, 20));

    // EXPAND moves the circuit row into the top bar and the preset group to the right.
    e->expanded = true;
    e->layoutTopBar();
    e->resized();
    const int expandX[] = { 235, 286, 336, 387, 438, 488, 539, 590, 640 };
    for (int i = 0; i < numCircuits; ++i)
        EXPECT_EQ (e->circuitButtons[i]->getBounds(), juce::Rectangle<int> (expandX[i], 9, 49, 24)) << i;
    EXPECT_EQ (e->prevPresetButton.getX(), 705);
    EXPECT_EQ (e->historyPanel.getBounds(), juce::Rectangle<int> (8, 73, 1008, 512));
    EXPECT_TRUE (e->historyPanel.expanded);
    EXPECT_EQ (e->characterKnob.getY(), 616);
    EXPECT_FLOAT_EQ (e->characterKnob.getKnobSize(), 64.0f);

    // Leaving it puts CHARACTER back in the same pass.
    e->expanded = false;
    e->layoutTopBar();
    e->resized();
    EXPECT_EQ (e->characterKnob.getBounds(), juce::Rectangle<int> (940, 131, 159, 175));
    EXPECT_FLOAT_EQ (e->characterKnob.getKnobSize(), 86.0f);
    EXPECT_FALSE (e->historyPanel.expanded);
    EXPECT_EQ (e->prevPresetButton.getX(), 419);
}

TEST (EditorConstruction, TwoEditorsInARowEachListenOnceToTheChecker)
{
    TarnelCompressorProcessor p;
    auto& checker = *p.getUpdateChecker();
    const auto before = checker.getState();

    // Each editor adds one listener while open and asks once for a check within the limits.
    const int listenersBefore = checker.getNumListeners();
    const int unforcedBefore = checker.getCheckRequestCount (false);
    const int forcedBefore = checker.getCheckRequestCount (true);
    for (int round = 1; round <= 2; ++round)
    {
        auto editor = openEditor (p);
        EXPECT_EQ (checker.getNumListeners(), listenersBefore + 1) << "editor " << round;
        EXPECT_EQ (checker.getCheckRequestCount (false), unforcedBefore + round) << "editor " << round;
        editor->timerCallback();
        editor.reset();
        EXPECT_EQ (checker.getNumListeners(), listenersBefore) << "editor " << round;
    }
    EXPECT_EQ (checker.getCheckRequestCount (false), unforcedBefore + 2);
    EXPECT_EQ (checker.getCheckRequestCount (true), forcedBefore);

    int firstCalls = 0, secondCalls = 0;
    {
        auto first = openEditor (p);
        first->updateRelay.callback = [&firstCalls] { ++firstCalls; };
        checker.setState (tnl::upd::UpdateState::CheckFailed);
        checker.handleUpdateNowIfNeeded();
        EXPECT_EQ (firstCalls, 1);
    }

    auto second = openEditor (p);
    second->updateRelay.callback = [&secondCalls] { ++secondCalls; };
    checker.setState (before);
    checker.handleUpdateNowIfNeeded();
    EXPECT_EQ (firstCalls, 1); // the closed editor's relay is gone
    EXPECT_EQ (secondCalls, 1);

    second.reset();
    checker.setState (tnl::upd::UpdateState::CheckFailed);
    checker.handleUpdateNowIfNeeded();
    checker.setState (before);
    checker.handleUpdateNowIfNeeded();
    EXPECT_EQ (secondCalls, 1);
}

TEST (EditorConstruction, ClosingWithTheMixerWindowAndAMenuOpenLeavesNoWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    // The host counts as in front: the refresh keeps the mixer window shown.
    brovane::refresh::foregroundProbeOverride() = [] (juce::Component&) { return true; };
    TarnelCompressorProcessor p;
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();

    auto e = openEditor (p);
    e->addToDesktop (0);
    e->setVisible (true);

    // The detached mixer, on the screen: its panel draws with the editor's look-and-feel.
    e->showMixerWindow (true);
    ASSERT_NE (e->detachedMixerPanel, nullptr);
    EXPECT_EQ (&e->detachedMixerPanel->getLookAndFeel(), &e->editorLookAndFeel);
    EXPECT_TRUE (e->isMixerWindowShowing());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return e->mixerWindow->isShowing(); }));

    // A menu in the menu look-and-feel, open over the wrench key (the open menu keeps its own
    // copy: this one must not outlive the editor's look-and-feel).
    int menuResult = -1;
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&e->menuLookAndFeel);
        menu.addItem (1, "Open Manual");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&e->wrenchButton),
                            [&menuResult] (int r) { menuResult = r; });
    }
    EXPECT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() >= windowsBefore + 3; }))
        << "editor, mixer window and menu on the desktop";

    juce::Component::SafePointer<juce::Component> window (e->mixerWindow.get()), panel (e->detachedMixerPanel);
    e.reset();
    runMessageLoopUntil ([&] { return desktop.getNumComponents() == windowsBefore; });

    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (panel, nullptr);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()); // none left open
    EXPECT_EQ (menuResult, 0);                               // dismissed, not chosen
    brovane::refresh::foregroundProbeOverride() = {};
}

TEST (EditorConstruction, ScalePublishedOnEveryLayout)
{
    TarnelCompressorProcessor p;
    p.editorScale = 1.0f;
    auto e = openEditor (p);
    for (const int width : { 560, 2240, 845 })
    {
        e->setSize (width, juce::roundToInt ((float) width * 782.0f / 1120.0f));
        EXPECT_FLOAT_EQ (p.editorScale.load(), (float) width / 1120.0f);
        EXPECT_GT (e->pendingRepaintAt, 0u);
        EXPECT_EQ (e->plate.getTransform().mat00, (float) width / 1120.0f);
    }
}

TEST (EditorConstruction, MixerHostCentresItsPanelAtTheFittingScale)
{
    TarnelCompressorProcessor p;
    {
        TarnelCompressorEditor::MixerHost empty (nullptr);
        empty.setSize (100, 100); // without a panel nothing happens
        EXPECT_EQ (empty.getPanel(), nullptr);
    }
    TarnelCompressorEditor::MixerHost host (std::make_unique<brovane::MixerPanel> (p));
    auto* panel = host.getPanel();
    float reported = 0.0f;
    host.onScale = [&reported] (float s) { reported = s; };

    host.setSize (1560, 840);
    EXPECT_FLOAT_EQ (reported, 1.5f);
    EXPECT_EQ (panel->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1560, 840));

    // Not the panel's aspect: scaled to fit and centred, 70 px above and below.
    host.setSize (780, 560);
    EXPECT_FLOAT_EQ (reported, 0.75f);
    EXPECT_EQ (panel->getBoundsInParent(), juce::Rectangle<int> (0, 70, 780, 420));
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1040, 560));
}

TEST (EditorConstruction, PresetDisplayFollowsTheStoreAndTheComparison)
{
    TarnelCompressorProcessor p;
    auto e = openEditor (p);
    EXPECT_EQ (e->presetNameButton.getButtonText(), "Default");
    EXPECT_TRUE (e->aButton.getToggleState());
    EXPECT_FALSE (e->bButton.getToggleState());
    EXPECT_FALSE (e->vuMeter.zoneVisible);

    // ">" loads the next listed preset; the store's change shows its name.
    e->nextPresetButton.onClick();
    ASSERT_TRUE (juce::isPositiveAndBelow (e->presetStore->current, e->presetStore->entries.size()));
    EXPECT_EQ (e->presetNameButton.getButtonText(), e->presetStore->entries[e->presetStore->current].name);

    // A preset with a suggested range shows it as the meter's target zone, unless switched off.
    int withRange = -1;
    for (int i = 0; i < e->presetStore->entries.size() && withRange < 0; ++i)
        if (e->presetStore->entries[i].grHi > 0.0f)
            withRange = i;
    ASSERT_GE (withRange, 0);
    ASSERT_TRUE (e->presetStore->loadPreset (withRange));
    const auto& entry = e->presetStore->entries.getReference (withRange);
    EXPECT_TRUE (e->vuMeter.zoneVisible);
    EXPECT_FLOAT_EQ (e->vuMeter.zoneLow, entry.grLo);
    EXPECT_FLOAT_EQ (e->vuMeter.zoneHigh, entry.grHi);
    e->showTargetZone = false;
    e->refreshPresetDisplay();
    EXPECT_FALSE (e->vuMeter.zoneVisible);
    EXPECT_FLOAT_EQ (e->vuMeter.zoneHigh, 0.0f);

    // B and back to A.
    e->bButton.onClick();
    EXPECT_TRUE (p.isShowingSideB());
    EXPECT_TRUE (e->bButton.getToggleState());
    EXPECT_FALSE (e->aButton.getToggleState());
    e->aButton.onClick();
    EXPECT_FALSE (p.isShowingSideB());
    EXPECT_TRUE (e->aButton.getToggleState());
}
