/*
 * Builds the compressor's editor window, connects its controls to the processor and runs the top
 * bar, the presets and the update chip. The constructor works in a fixed order: the selected slot
 * comes first because parameter ids are derived from it, then the controls, then their bindings,
 * skin and size, and the refresh timer last. The destructor begins by stopping that timer and the
 * checker's messages. Clicks go through lambdas to the editor's methods, while news from the
 * preset store and the shared update checker comes back through callbacks that redraw the top bar.
 * Delayed and modal callbacks hold a SafePointer, since the editor may close before they run.
 */
#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "controls/DialFunctions.h"
#include "editor/ChainBar.h"
#include "editor/CircuitFaces.h"
#include "editor/EditorKeys.h"
#include "editor/RefreshLogic.h"
#include "controls/HelpHover.h"
#include "editor/SettingsMenu.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/slot/CompressorSlot.h"
#include "update/UpdateChipContent.h"

#include <cmath>

namespace
{
// Rounded half away from zero, as the fixed value texts read their steps.
int roundHalfAway (double v) noexcept
{
    return (int) std::round (v);
}

// The knob joins the plate last, so fields set before the call are in place when it first shows.
// The order of the calls is also the knobs' stacking order, later ones on top.
void setUpKnob (juce::Component& plate, LabeledKnob& knob, float size, int capVariant, int dotCount)
{
    knob.setKnobSize (size);
    knob.repaint();
    knob.capVariant = capVariant;
    knob.repaint();
    knob.dotCount = dotCount;
    knob.repaint();
    plate.addAndMakeVisible (knob);
}

// JUCE flips the state before it calls onClick, so a handler on such a key reads the new state.
void makeToggle (juce::Button& key)
{
    key.setClickingTogglesState (true);
}

// Without notification onClick stays silent; otherwise lighting a key during construction would
// run its handler on a half-built editor.
void switchOnQuietly (juce::Button& key)
{
    key.setToggleState (true, juce::dontSendNotification);
}
} // namespace

//==================================================================================================
// Construction and teardown

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , bridgeMouseRelay (owner)
    , helpRelay (*this)
    , presetStore (std::make_unique<PresetStore> (owner.parameters))
    , updateChecker (owner.getUpdateChecker())
{
    // 1. The slot the controls edit: the focused one, inside the chain.
    selectedSlot = juce::jlimit (0, processor.getChainSize() - 1, processor.focusedSlot.load());
    // The clamped slot is written back so that processor and editor agree: with a chain of 3 and a
    // stored focus of 7, both end up at slot 2.
    processor.setFocusedSlot (selectedSlot);

    // 2. Look-and-feel, relays, keyboard focus, the info box.
    setLookAndFeel (&editorLookAndFeel);
    // The second argument asks for the events of all nested children too, so the relays hear the
    // mouse over every control and not just over the bare editor.
    addMouseListener (&bridgeMouseRelay, true);
    addMouseListener (&helpRelay, true);
    setWantsKeyboardFocus (true);
    addChildComponent (helpCard);

    // 3. The controller bridge learns that the editor is open.
    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorOpened();

    // 4. The plate view.
    plate.paintFunction = [this] (juce::Graphics& g) { drawPlate (g); };
    addAndMakeVisible (plate);

    // 5. Circuit buttons; the selected slot's circuit lit.
    for (int i = 0; i < circuitCount; ++i)
    {
        auto* button = circuitButtons.add (new juce::TextButton (brovane::editorlayout::circuitDisplayName (i)));
        makeToggle (*button);
        button->onClick = [this, i] { chooseCircuit (i); };
        plate.addAndMakeVisible (button);
    }
    // The circuit is read from the slot chosen in step 1. If the parameter is not found,
    // currentCircuit keeps its initial value, which the next line still uses as an index into the
    // buttons.
    if (auto* type = processor.parameters.getParameter (selectedSlotParameterId ("circuitType")))
        currentCircuit = brovane::editorlayout::circuitIndexFromNormalised (type->getValue());
    switchOnQuietly (*circuitButtons[currentCircuit]);

    // 6. The needle meter and the rail meter's sources.
    plate.addAndMakeVisible (vuMeter);
    // The lambda looks up the focused slot on each call, so the needle follows a change of slot
    // without a new source. It captures the processor and not the editor, and the clamp to 0..9
    // keeps the index within the slots. The relaxed load is enough for one number that orders no
    // other data.
    vuMeter.setSource ([&p = processor] {
        const int f = juce::jlimit (0, 9, p.focusedSlot.load());
        return (float) p.getSlot (f).getCurrent().getMeter() * p.activity.load (std::memory_order_relaxed);
    });
    railMeter.setSource (brovane::railSourceOf (processor));

    // 7. Tabs.
    makeToggle (meterTab);
    switchOnQuietly (meterTab);
    meterTab.getProperties().set ("style", "tab");
    meterTab.onClick = [this] { onMeterTab(); };
    plate.addAndMakeVisible (meterTab);
    for (auto* tab : { &graphTab, &expandTab })
    {
        makeToggle (*tab);
        tab->getProperties().set ("style", "tab");
        tab->getProperties().set ("sepLeft", true);
        plate.addAndMakeVisible (tab);
    }
    graphTab.onClick = [this] { onGraphTab(); };
    expandTab.onClick = [this] { onExpandTab(); };

    // 8. The level history and the rail meter, hidden until EXPAND.
    plate.addAndMakeVisible (historyPanel);
    // The panel is given a plain pointer to the processor and does not own it; the processor
    // outlives its editor.
    historyPanel.history = &processor;
    historyPanel.setVisible (false);
    plate.addChildComponent (railMeter);

    // 9. Knobs: size, cap variant, dot count; added to the plate in this order.
    setUpKnob (plate, thresholdKnob, 86, 0, 13);
    setUpKnob (plate, ratioKnob, 86, 0, 13);
    setUpKnob (plate, makeupKnob, 86, 0, 15);
    attackKnob.altArt1 = true;
    setUpKnob (plate, attackKnob, 86, 1, 11);
    setUpKnob (plate, kneeKnob, 86, 1, 11);
    releaseKnob.altArt1 = true;
    setUpKnob (plate, releaseKnob, 86, 1, 11);
    setUpKnob (plate, characterKnob, 86, 1, 11);
    setUpKnob (plate, mixKnob, 62, 1, 11);
    setUpKnob (plate, inputKnob, 62, 1, 13);
    setUpKnob (plate, outputKnob, 62, 1, 13);
    setUpKnob (plate, scHpfKnob, 56, 1, 9);
    setUpKnob (plate, scLpfKnob, 56, 1, 9);
    for (auto* tc : { &timeConstantKnob, &thresholdBKnob, &timeConstantBKnob, &makeupBKnob })
    {
        const bool isTimeConstant = tc == &timeConstantKnob || tc == &timeConstantBKnob;
        if (isTimeConstant)
        {
            tc->altArt11 = true;
            tc->halfRangeDegrees = 75.0f;
        }
        // The dot counts match side A where there is a counterpart: 13 for threshold and 15 for
        // makeup. The time constant knobs get 6, one for each of their labels "1" to "6".
        setUpKnob (plate, *tc, 86, 0, isTimeConstant ? 6 : (tc == &makeupBKnob ? 15 : 13));
    }
    arSelectKnob.altArt16 = true;
    arSelectKnob.halfRangeDegrees = 45.0f;
    arSelectKnob.knobTopOffset = 22.2f;
    arSelectKnob.highlightEnabled = false;
    arSelectKnob.labelFontSize = 12.5f;
    arSelectKnob.labelRadiusScale = 1.55f;
    setUpKnob (plate, arSelectKnob, 62, 0, 0);

    // 10. Cap parameters (the A/R SELECT knob keeps the default).
    for (auto* k : { &thresholdKnob, &ratioKnob, &makeupKnob, &attackKnob, &kneeKnob, &releaseKnob, &timeConstantKnob,
                     &thresholdBKnob, &timeConstantBKnob, &makeupBKnob, &characterKnob })
        k->setCapParameter (1.08f);
    // The split follows knob size: the 86 knobs above take 1.08, and these at 62 and 56 take 0.92.
    for (auto* k : { &mixKnob, &inputKnob, &outputKnob, &scHpfKnob, &scLpfKnob })
        k->setCapParameter (0.92f);

    // 11. First tick labels and value texts (the per-circuit face replaces them).
    auto& tree = processor.parameters;
    // Turns plain values into the normalised positions of the parameter, so that a label such as
    // "100" sits where the parameter's own range puts 100. The lambda holds the tree by reference
    // and is used only inside this constructor.
    const auto at = [&tree] (const juce::String& id, std::vector<float> values) { return brovane::normalisedPositions (tree, id, values); };
    const juce::StringArray tcLabels { "1", "2", "3", "4", "5", "6" };
    // The parameter counts from 0 and the panel from 1: a value of 0 reads "TC 1" and 5 reads "TC
    // 6". Values in between are rounded first, so 4.6 also reads "TC 6".
    const auto tcText = [] (double v) { return "TC " + juce::String (roundHalfAway (v) + 1); };
    timeConstantKnob.setTickLabels (tcLabels);
    timeConstantKnob.setValueTextFunction (tcText);
    timeConstantBKnob.setTickLabels (tcLabels);
    timeConstantBKnob.setValueTextFunction (tcText);
    arSelectKnob.setTickLabels ({ "FIXED", "FIX/MAN", "MANUAL" });
    // Rounds to a step and clamps before indexing the three texts, so 1.4 reads "FIX./MAN." and a
    // value above 2 still reads "MANUAL" instead of running past the array.
    arSelectKnob.setValueTextFunction ([] (double v) {
        static const char* const texts[] = { "FIXED", "FIX./MAN.", "MANUAL" };
        return juce::String (texts[juce::jlimit (0, 2, roundHalfAway (v))]);
    });
    thresholdKnob.setTickLabels ({ "-60", "-50", "-40", "-30", "-20", "-10", "0" },
                                 at ("threshold", { -60, -50, -40, -30, -20, -10, 0 }));
    ratioKnob.setTickLabels ({ "1", "2", "4", "8", "20", "40" }, at (selectedSlotParameterId ("ratio"), { 1, 2, 4, 8, 20, 40 }));
    makeupKnob.setTickLabels ({ "-20", "0", "50" }, at ("makeupGain", { -20, 0, 50 }));
    kneeKnob.setTickLabels ({ "Hard", "", "", "", "Soft" });
    attackKnob.setTickLabels ({ "0", "1", "10", "50", "200" }, at (selectedSlotParameterId ("attack"), { 0, 1, 10, 50, 200 }));
    releaseKnob.setTickLabels ({ "5", "100", "500", "2k", "5k" },
                               at (selectedSlotParameterId ("release"), { 5, 100, 500, 2000, 5000 }));
    characterKnob.setTickLabels ({ "CLEAN", "", "CRYSTAL" });
    mixKnob.setTickLabels ({ "DRY", "50", "WET" });
    inputKnob.setTickLabels ({ "-20", "0", "+20" });
    outputKnob.setTickLabels ({ "-50", "0", "+50" });
    scHpfKnob.setTickLabels ({ "20", "100", "500", "2k" }, at (selectedSlotParameterId ("scHPF"), { 20, 100, 500, 2000 }));
    scLpfKnob.setTickLabels ({ "500", "2k", "8k", "20k" }, at (selectedSlotParameterId ("scLPF"), { 500, 2000, 8000, 20000 }));
    inputKnob.scaleLabelsAtTicks = true;
    outputKnob.scaleLabelsAtTicks = true;

    // 12. Toggle keys on the plate, and the OUTPUT knob's callbacks.
    for (auto* key : { &autoGainButton, &outCompButton })
    {
        makeToggle (*key);
        key->getProperties().set ("style", "cap");
    }
    autoGainButton.onClick = [this] { onSwitchKey (autoGainButton); };
    plate.addAndMakeVisible (autoGainButton);
    outCompButton.onClick = [this] { toggleOutputCompensation(); };
    plate.addAndMakeVisible (outCompButton);
    // The attachment hears the slider through a listener of its own, so these three functions stay
    // in place when SlotBindings drops or makes the OUTPUT attachment.
    outputKnob.slider.onValueChange = [this] { onOutputKnobChange(); };
    outputKnob.slider.onDragStart = [this] { onOutputKnobDragStart(); };
    outputKnob.slider.onDragEnd = [this] { onOutputKnobDragEnd(); };
    makeToggle (autoReleaseButton);
    autoReleaseButton.getProperties().set ("style", "cap");
    autoReleaseButton.onClick = [this] { onSwitchKey (autoReleaseButton); };
    plate.addAndMakeVisible (autoReleaseButton);
    makeToggle (sidechainButton);
    sidechainButton.onClick = [this] { onSidechainButton(); };
    plate.addAndMakeVisible (sidechainButton);

    // 13. Chain chips "1" .. "10"; the editor follows their presses and drags.
    for (int i = 0; i < chipCount; ++i)
    {
        auto* chip = chainChips.add (new juce::TextButton (juce::String (i + 1)));
        chip->onClick = [this, i] {
            // Letting go of a chip after dragging it still counts as a click on it. The test keeps
            // the end of a drag from also changing the selected slot.
            if (! chainBarUnit().hasDragMoved())
                selectSlot (i);
        };
        chip->addMouseListener (this, false);
        chainContent.addAndMakeVisible (chip);
    }

    // 14. The chain bar's viewport.
    chainContent.setInterceptsMouseClicks (false, true);
    // The content lets clicks on its own empty area pass through while its children still receive
    // theirs.
    chainContent.paintFunction = [this] (juce::Graphics& g) { paintChainSeparators (g); };
    // With false the viewport does not delete its content, which is a member of the editor and
    // would otherwise be destroyed twice.
    chainViewport.setViewedComponent (&chainContent, false);
    // Only the horizontal bar may appear, when the chain is wider than the view; vertical
    // scrolling is off with or without a bar.
    chainViewport.setScrollBarsShown (false, true, false, true);
    chainViewport.setScrollBarThickness (6);
    plate.addAndMakeVisible (chainViewport);

    // 15. Add and remove.
    addSlotButton.onClick = [this] { onAddSlot(); };
    removeSlotButton.onClick = [this] { removeSlot (selectedSlot); };
    chainContent.addAndMakeVisible (addSlotButton);
    chainContent.addAndMakeVisible (removeSlotButton);

    // 16. The docked mixer, hidden over the plate. Around its content it dims the bare plate:
    // pieces of the controls under it (SIDECHAIN, -MAKEUP, the selectors, a label cut by the
    // content's edge) would show through the dimming.
    mixerHostingUnit().createDockedPanel();
    // mixerPanel is used directly here, so the docked panel must have been created first.
    mixerPanel->paintBackdrop = [this] (juce::Graphics& g) {
        g.fillAll (juce::Colour (0xff0a0a0a));
        // Passing true draws the plate without the makeup link, which belongs to the OUT COMP key
        // and would otherwise appear with no key beside it.
        drawPlate (g, true);
    };

    // 17. Lane mode and mixer keys.
    mixerButton.setClickingTogglesState (false);
    // A click leaves the lit state of these two keys alone; their handlers run with the state
    // unchanged and must set it if it is to change.
    laneModeButton.setClickingTogglesState (false);
    mixerButton.onClick = [this] { onMixerButton(); };
    laneModeButton.onClick = [this] { onLaneModeButton(); };
    chainContent.addAndMakeVisible (laneModeButton);
    chainContent.addAndMakeVisible (mixerButton);
    chainBarUnit();

    // 18. Side-chain keys; INT on.
    switchOnQuietly (scIntButton);
    for (auto* key : { &scIntButton, &scExtButton, &scListenButton, &scOffButton })
    {
        makeToggle (*key);
        // The pointer is captured by value, so each handler keeps its own key; a reference to the
        // loop variable would dangle once the loop ends.
        key->onClick = [this, key] { onSwitchKey (*key); };
        plate.addAndMakeVisible (key);
    }

    // 19. The two-way stereo selector.
    linkModeSelector = std::make_unique<StepSelector> (tree, selectedSlotParameterId ("stereoMode"),
                                                       juce::StringArray { "Link", "Dual" }, "Stereo Mode",
                                                       std::vector<float> { 1.0f / 3.0f, 0.0f });
    // The selector was given explicit positions because it offers two of the stereoMode choices,
    // in a different order. Of four evenly spaced choices 0 is the first and 1/3 the second, which
    // the four-way selector in step 25 calls "Dual Mono" and "Linked L/R".
    plate.addAndMakeVisible (*linkModeSelector);
    linkModeSelector->setVisible (false);

    // 20. COMP / LIMIT and LINK.
    makeToggle (compButton);
    switchOnQuietly (compButton);
    makeToggle (limitButton);
    compButton.onClick = [this] { onSwitchKey (compButton); };
    limitButton.onClick = [this] { onSwitchKey (limitButton); };
    plate.addAndMakeVisible (compButton);
    plate.addAndMakeVisible (limitButton);
    makeToggle (linkButton);
    switchOnQuietly (linkButton);
    linkButton.getProperties().set ("style", "cap");
    linkButton.onClick = [this] { onLinkButton(); };
    plate.addAndMakeVisible (linkButton);

    // 21. Side B drives side A while linked.
    linkKnobPair (thresholdBKnob.slider, thresholdKnob.slider);
    linkKnobPair (timeConstantBKnob.slider, timeConstantKnob.slider);
    linkKnobPair (makeupBKnob.slider, makeupKnob.slider);

    // 22. The DC trims.
    plate.addAndMakeVisible (dcTrim);
    plate.addAndMakeVisible (dcTrimB);
    // Both trims run from HARD to SOFT; each says so at its own ends.
    dcTrim.setEndCaptions ("HARD", "SOFT");
    dcTrimB.setEndCaptions ("HARD", "SOFT");
    dcTrimB.slider.onValueChange = [this] { onDcTrimBChange(); };
    ratioKnob.slider.onValueChange = [this] { onRatioKnobChange(); };

    // 23. ALL IN (its function is carried by the ratio block).
    plate.addAndMakeVisible (allInButton);
    allInButton.setVisible (false);

    // 24. The FET ratio keys in their block.
    for (int i = 0; i < 4; ++i)
    {
        auto& key = ratioButtons[(size_t) i];
        key.setButtonText ({});
        key.getProperties().set ("style", "capstack");
        // Only the outer ends of the stack are marked round: key 0 at the top and key 3 at the
        // bottom.
        key.getProperties().set ("roundTop", i == 0);
        key.getProperties().set ("roundBottom", i == 3);
        key.setClickingTogglesState (false);
        key.onClick = [this, i] { onRatioButton (i); };
    }
    // The skin is passed as a function, so the block gets the value of currentSkin at the moment
    // it asks and not the one held during construction.
    ratioKeys.attachTo (ratioBlock, [this] { return currentSkin; });
    plate.addAndMakeVisible (ratioBlock);
    ratioBlock.setVisible (false);

    // 25. Four-way stereo and audio mode selectors.
    stereoModeSelector = std::make_unique<StepSelector> (tree, selectedSlotParameterId ("stereoMode"),
                                                         juce::StringArray { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" },
                                                         "Stereo Mode");
    audioModeSelector = std::make_unique<StepSelector> (tree, selectedSlotParameterId ("el8Audio"),
                                                        juce::StringArray { "Off", "Dist 2", "Dist 3" }, "Audio Mode");
    // The ids given to these selectors belong to the slot selected at opening.
    // SlotBindings::attach hands them new ids for the slot it binds, so the objects themselves
    // survive a change of slot.
    plate.addAndMakeVisible (*stereoModeSelector);
    plate.addAndMakeVisible (*audioModeSelector);

    // 26. Top bar keys and their icons.
    for (auto* key : { &prevPresetButton, &nextPresetButton, &presetNameButton, &savePresetButton, &aButton, &bButton, &bypassButton })
    {
        plate.addAndMakeVisible (key);
        key->getProperties().set ("style", "capsule");
    }
    const auto icon = [] (juce::Button& key, const char* name, bool flat) {
        key.getProperties().set ("icon", name);
        // The property is left unset rather than set to false; of the keys below only the preset
        // name goes without it.
        if (flat)
            key.getProperties().set ("flat", true);
    };
    icon (bypassButton, "bypass", true);
    bypassButton.setClickingTogglesState (false);
    bypassButton.onClick = [this] { onBypassButton(); };
    icon (prevPresetButton, "prev", true);
    icon (nextPresetButton, "next", true);
    icon (savePresetButton, "save", true);
    icon (presetNameButton, "name", false);
    icon (aButton, "ab", true);
    aButton.getProperties().set ("slash", true);
    icon (bButton, "ab", true);
    icon (wrenchButton, "dots", true);
    wrenchButton.getProperties().set ("style", "capsule");
    icon (undoButton, "undo", true);
    icon (redoButton, "redo", true);
    for (auto* key : { &undoButton, &redoButton })
    {
        key->getProperties().set ("style", "capsule");
        plate.addAndMakeVisible (key);
    }
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.onClick = [this] { processor.redo(); };
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    // 27. The settings key.
    plate.addAndMakeVisible (wrenchButton);
    wrenchButton.onClick = [this] { showSettingsPanel (true); };

    // 28. The update chip, hidden until the shared checker has something to show.
    plate.addChildComponent (updateChip);
    updateChip.getProperties().set ("style", "capsule");
    updateChip.onClick = [this] { onUpdateChipClicked(); };
    // The function runs later on the message thread, by which time the editor may be gone. Whoever
    // schedules one must therefore pass a function that checks for this, as updateUpdateChip does.
    scheduleUpdateChipHide = [] (int ms, std::function<void()> fn) { juce::Timer::callAfterDelay (ms, std::move (fn)); };
    if (updateChecker != nullptr)
    {
        // The order matters: the callback is set before the relay is registered, so no status
        // meets an empty function. The chip then shows the state the shared checker has already
        // reached, and only after that is a check requested, so that its results are heard.
        updateRelay.callback = [this] { updateUpdateChip(); };
        updateChecker->addListener (&updateRelay);
        updateUpdateChip();
        updateChecker->requestCheck (false);
    }

    // 29. Presets and compare.
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    presetNameButton.onClick = [this] { togglePresetBrowser(); };
    savePresetButton.onClick = [this] { showSavePresetDialog(); };
    aButton.onClick = [this] {
        // The side is switched first because refreshPresetDisplay asks the processor which side is
        // showing and lights A or B from the answer.
        processor.switchABSide (false);
        refreshPresetDisplay();
    };
    bButton.onClick = [this] {
        processor.switchABSide (true);
        refreshPresetDisplay();
    };

    // 30. The two switches of the settings menu, stored with the state.
    showTargetZone = ! (bool) processor.parameters.state.getProperty ("grZoneOff", false);
    // Both switches are stored as "off" flags, so a state without them shows everything. They must
    // be read before refreshPresetDisplay below, which uses showTargetZone to decide on the
    // meter's zone.
    showInfoBoxes = ! (bool) processor.parameters.state.getProperty ("helpOff", false);

    // 31. Loads, saves and renames show in the top bar.
    presetStore->onChange = [this] { refreshPresetDisplay(); };

    // 32. The preset display, the top bar and the first bindings (before the window has a size).
    refreshPresetDisplay();
    layoutTopBar();
    attachSlotParameters();

    // 33. The circuit's skin and face.
    applyCircuitSkin();
    updateControlVisibility();

    // 34-36. Resizable with the corner resizer; the first size; the refresh.
    setResizable (true, true);
    // The scale is chosen before applyEditorSize runs, so the first size the host sees already
    // uses it.
    uiScale = chooseInitialScale();
    applyEditorSize();
    // Started once everything is built, since a tick may touch the controls and bindings made
    // above.
    startTimer (refreshIntervalMs);
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    // 1-2. No tick and no checker status reaches a half-destroyed editor.
    stopTimer();
    // The checker comes from the processor and can go on after this editor closes; it would be
    // left holding a pointer to a relay that no longer exists.
    if (updateChecker != nullptr)
        updateChecker->removeListener (&updateRelay);

    // 3. The relays.
    removeMouseListener (&bridgeMouseRelay);
    removeMouseListener (&helpRelay);

    // 4. The controller bridge learns that the editor closed.
    if (auto* bridge = processor.getBridge())
        bridge->notifyEditorClosed();

    // 5. The mixer window goes before any control (its panel uses the editor's look-and-feel).
    mixerHostingUnit().deleteWindow();

    // 6-7. Open menus use the menu look-and-feel; the save dialog is a window of its own.
    juce::PopupMenu::dismissAllActiveMenus();
    saveDialog.reset();

    // 8. Then the members go in reverse order, the look-and-feels after every control.
    setLookAndFeel (nullptr);
}

//==================================================================================================
// Identity

juce::String TarnelCompressorEditor::selectedSlotParameterId (const juce::String& baseId) const
{
    // The result depends on selectedSlot at the time of the call, so an id kept across a change of
    // slot still names the old slot's parameter.
    return slotParameterId (baseId, selectedSlot);
}

juce::RangedAudioParameter* TarnelCompressorEditor::selectedSlotParameter (const juce::String& baseId) const
{
    // JUCE returns null for an id the tree does not know, so callers must test the result.
    return processor.parameters.getParameter (selectedSlotParameterId (baseId));
}

// The order is the same as in knobParameterTable of the slot bindings. The two DC trims are not
// part of this list.
std::array<LabeledKnob*, 17> TarnelCompressorEditor::allKnobs()
{
    return { &thresholdKnob, &ratioKnob, &makeupKnob, &kneeKnob, &attackKnob, &releaseKnob, &mixKnob,
             &characterKnob, &inputKnob, &outputKnob, &scHpfKnob, &scLpfKnob, &timeConstantKnob,
             &arSelectKnob, &thresholdBKnob, &timeConstantBKnob, &makeupBKnob };
}

// These are borrowed pointers; the editor keeps ownership, and an entry is null until the
// constructor has made that selector.
std::array<StepSelector*, 3> TarnelCompressorEditor::allSelectors()
{
    return { stereoModeSelector.get(), audioModeSelector.get(), linkModeSelector.get() };
}

//==================================================================================================
// Painting and keys

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
}

// Serves both the plate's own painting and the docked mixer's backdrop, which asks for the bare
// version.
void TarnelCompressorEditor::drawPlate (juce::Graphics& g, bool bare)
{
    brovane::plates::PlateFrame frame;
    frame.skin = currentSkin;
    frame.expanded = expanded;
    // The link is drawn only while the OUT COMP key is visible, so it follows whatever shows or
    // hides that key.
    frame.makeupLinkVisible = ! bare && outCompButton.isVisible();
    frame.now = juce::Time::getMillisecondCounter();
    frame.pendingRepaintAt = pendingRepaintAt;
    brovane::plates::drawPlate (g, frame, plateCache, logo);
}

bool TarnelCompressorEditor::keyPressed (const juce::KeyPress& key)
{
    switch (brovane::editorlayout::editorKeyAction (key))
    {
        case brovane::editorlayout::EditorKeyAction::undo:
            processor.undo();
            return true;
        case brovane::editorlayout::EditorKeyAction::redo:
            processor.redo();
            return true;
        case brovane::editorlayout::EditorKeyAction::none:
            break;
    }
    // Returning false hands the key back to JUCE, which offers it to the parent components, so
    // keys the editor does not use are not swallowed.
    return false;
}

//==================================================================================================
// Preset display

void TarnelCompressorEditor::refreshPresetDisplay()
{
    // An index of -1, or one past the end of the list, gives no entry, and the name then reads
    // "Default". The pointer leads into the store's own array, so it must not be kept beyond this
    // call.
    const auto* entry = juce::isPositiveAndBelow (presetStore->current, presetStore->entries.size())
                            ? &presetStore->entries.getReference (presetStore->current)
                            : nullptr;
    presetNameButton.setButtonText (entry != nullptr ? entry->name : juce::String ("Default"));

    const bool sideB = processor.isShowingSideB();
    // Both keys are set from the same flag, so exactly one of them is lit.
    aButton.setToggleState (! sideB, juce::dontSendNotification);
    bButton.setToggleState (sideB, juce::dontSendNotification);

    // The target zone of a preset that suggests a gain-reduction range, while the setting is on.
    vuMeter.zoneVisible = entry != nullptr && entry->grHi > 0.0f && showTargetZone;
    // The entry is read only when zoneVisible is true, which already implies that it is not null.
    // A preset with grLo 3 and grHi 6 gives a zone from 3 to 6; one with grHi 0 gives none, and
    // both limits fall back to 0.
    vuMeter.zoneLow = vuMeter.zoneVisible ? entry->grLo : 0.0f;
    vuMeter.zoneHigh = vuMeter.zoneVisible ? entry->grHi : 0.0f;
    vuMeter.repaint();

    // The browser does not exist until it is first opened. A hidden one is skipped because
    // togglePresetBrowser refreshes it when it is shown again.
    if (presetBrowser != nullptr && presetBrowser->isVisible())
        presetBrowser->refresh();
    plate.repaint();
}

//==================================================================================================
// Nested classes

void TarnelCompressorEditor::HelpRelay::mouseMove (const juce::MouseEvent& e) { editor.helpPointerEvent (e, false); }
void TarnelCompressorEditor::HelpRelay::mouseEnter (const juce::MouseEvent& e) { editor.helpPointerEvent (e, false); }
void TarnelCompressorEditor::HelpRelay::mouseExit (const juce::MouseEvent& e) { editor.helpPointerLeft (e); }
// The flag is true for events that operate something, a press, a drag or the wheel, and false for
// mere pointer movement.
void TarnelCompressorEditor::HelpRelay::mouseDown (const juce::MouseEvent& e) { editor.helpPointerEvent (e, true); }
void TarnelCompressorEditor::HelpRelay::mouseDrag (const juce::MouseEvent& e) { editor.helpPointerEvent (e, true); }
void TarnelCompressorEditor::HelpRelay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    editor.helpPointerEvent (e, true);
}

void TarnelCompressorEditor::BridgeMouseRelay::mouseDown (const juce::MouseEvent&)
{
    // The bridge throttles these to one "interact" message per 250 ms.
    if (auto* bridge = processor.getBridge())
        bridge->notifyInteraction();
}

//==================================================================================================
// Update chip

void TarnelCompressorEditor::updateUpdateChip()
{
    if (updateChecker == nullptr)
        return;

    const int s = (int) updateChecker->getState();
    // The latest version is passed along only in states 3 and 7 and the status message only in 8
    // and 9. In state 8, for example, the version is an empty string and the message is filled in.
    const bool manual = updateChecker->isManual();
    const auto c = tnl::upd::updateChipContent (s, manual,
                                                s == 3 || s == 7 ? updateChecker->getLatestVersion() : juce::String(),
                                                s == 8 || s == 9 ? updateChecker->getStatusMessage() : juce::String(),
                                                updateChecker->getPercent());

    updateChip.setButtonText (c.text);
    updateChip.setToggleState (c.toggled, juce::dontSendNotification);
    updateChip.setTooltip (c.tooltip);

    // The top bar is laid out again only when the chip appears or disappears; a new text or
    // percentage changes the chip in place.
    if (c.visible != updateChipVisible)
    {
        updateChipVisible = c.visible;
        updateChip.setVisible (c.visible);
        layoutTopBar();
    }

    // Only the outcome of a manual check is timed to vanish, after 5 seconds. Several of these
    // timers can be pending at once, as a later status does not cancel an earlier one.
    if (c.visible && manual && tnl::upd::updateChipHidesByItself (s))
        scheduleUpdateChipHide (5000, [safe = juce::Component::SafePointer<TarnelCompressorEditor> (this)] {
            if (safe != nullptr)
                safe->autoHideUpdateChip();
        });
}

void TarnelCompressorEditor::autoHideUpdateChip()
{
    // The state is checked again because it may have moved on during the delay. If the user
    // started a download in the meantime and that state does not hide by itself, the chip stays.
    if (updateChecker == nullptr || ! tnl::upd::updateChipHidesByItself ((int) updateChecker->getState()))
        return;
    // The flag is cleared together with the component, so the next updateUpdateChip sees a
    // difference and can bring the chip back.
    updateChipVisible = false;
    updateChip.setVisible (false);
    layoutTopBar();
}

void TarnelCompressorEditor::onUpdateChipClicked()
{
    if (updateChecker == nullptr)
        return;
    // The action follows from the checker's state at the moment of the click, not from the text
    // the chip last showed.
    switch (tnl::upd::updateChipAction ((int) updateChecker->getState()))
    {
        case tnl::upd::UpdateChipAction::forcedCheck: updateChecker->requestCheck (true); break;
        case tnl::upd::UpdateChipAction::startDownload: updateChecker->startDownload(); break;
        case tnl::upd::UpdateChipAction::openDownloadPage: updateChecker->openDownloadPage(); break;
        case tnl::upd::UpdateChipAction::none: break;
    }
}

//==============================================================================================
// Presets

void TarnelCompressorEditor::togglePresetBrowser()
{
    // The list is loaded before the browser is created or refreshed, so it has entries to show the
    // first time.
    presetStore->ensureLoaded();
    if (presetBrowser == nullptr)
    {
        presetBrowser = std::make_unique<brovane::PresetBrowser> (presetStore.get());
        // Closing only hides the browser. Destroying it here would delete the object whose
        // callback is still running; keeping it also lets the next opening reuse it.
        presetBrowser->onClose = [this] { presetBrowser->setVisible (false); };
        presetBrowser->onSave = [this] { showSavePresetDialog(); };
        presetBrowser->setSize (brovane::PresetBrowser::normalWidth, brovane::PresetBrowser::browserHeight);
        presetBrowser->setOpaque (false);
        presetBrowser->setAlwaysOnTop (true);
        // The window manager's name for it, as the mixer's window has one.
        presetBrowser->setName ("KV-5R - Presets");
        // With no style flags the window has no native title bar, so it is closed through onClose
        // or by toggling it again.
        presetBrowser->addToDesktop (0);
    }

    // Beside the editor (where the display server has it: a host may have moved its window since
    // the editor opened), inside the user area of the display that holds it.
    const auto editorBounds = getLocalBounds() + brovane::refresh::editorScreenPosition (*this);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);
    // If no display is found, the editor's own bounds stand in for the user area, so the position
    // is still defined.
    const auto area = display != nullptr ? display->userArea : editorBounds;
    const int w = presetBrowser->getWidth(), h = presetBrowser->getHeight();
    int x = editorBounds.getRight() + 8;
    // The right side is tried first, then the left, and the left edge of the area wins at the end.
    // With the editor from 100 to 1100, a browser 300 wide and an area from 0 to 1280, x starts at
    // 1108 and would end at 1408; the left gives 100 - 8 - 300 = -208, which is raised to 0.
    if (x + w > area.getRight())
        x = editorBounds.getX() - 8 - w;
    x = juce::jmax (area.getX(), x);
    // The browser lines up with the editor's top and moves up only as far as its height requires.
    // For an editor at 500, a height of 700 and an area ending at 1040, y becomes 340. If the
    // browser is taller than the area, its top edge stays visible.
    const int y = juce::jmax (area.getY(), juce::jmin (editorBounds.getY(), area.getBottom() - h));
    presetBrowser->setTopLeftPosition (x, y);

    if (presetBrowser->isVisible())
    {
        presetBrowser->setVisible (false);
        return;
    }
    presetBrowser->setVisible (true);
    presetBrowser->toFront (true);
    presetBrowser->refresh();
}

void TarnelCompressorEditor::showSavePresetDialog()
{
    const auto* entry = juce::isPositiveAndBelow (presetStore->current, presetStore->entries.size())
                            ? &presetStore->entries.getReference (presetStore->current)
                            : nullptr;
    // A dialog still open from an earlier call is closed first, so there is never more than one.
    saveDialog.reset();
    saveDialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name for the current settings:", juce::MessageBoxIconType::NoIcon);
    saveDialog->addTextEditor ("nm", entry != nullptr ? entry->name : juce::String ("My preset"));
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Component::SafePointer<TarnelCompressorEditor> safe (this);
    // The final false tells JUCE not to delete the dialog when it is dismissed, since saveDialog
    // owns it and the callback still has to read the typed name. The SafePointer covers an editor
    // that closed in the meantime.
    saveDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result) {
                                     if (safe != nullptr)
                                         safe->savePresetDialogFinished (result);
                                 }),
                                 false);
}

void TarnelCompressorEditor::savePresetDialogFinished (int result)
{
    // Cancel and Escape both arrive as 0 and skip straight to closing the dialog.
    if (result == 1 && saveDialog != nullptr)
    {
        const auto name = saveDialog->getTextEditorContents ("nm").trim();
        // A name made only of spaces is empty after trimming; nothing is saved then and no message
        // appears.
        if (name.isNotEmpty() && ! presetStore->saveUserPreset (name))
        {
            // A failed write gets a text that names the folder and what may be blocking it; for
            // other failures the store's own error text is shown.
            const auto message = presetStore->lastFailureIsWrite
                                     ? "KV-5R could not write to " + PresetStore::presetsFolder().getFullPathName() + ".\n"
                                           + "Check that your DAW may write to the Documents folder (Windows Security > Ransomware protection > "
                                             "Controlled folder access, or OneDrive's folder settings), then save again."
                                     : presetStore->lastError;
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", message);
        }
    }
    // Reached for every result, and only after the name has been read, because the text field goes
    // with the dialog.
    saveDialog.reset();
}
