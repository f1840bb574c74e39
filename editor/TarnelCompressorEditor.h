#pragma once

// The plug-in's editor window. Every control lives on the 1120 x 782 design grid of the plate
// view, which is drawn scaled to the window. The editor owns every control, its two
// look-and-feels and its relay listeners; members are declared in construction order, so
// destruction runs bottom-up: the attachments before the controls they bind, the plate's
// controls before the plate, and both look-and-feels after every control that uses them.
//
// The members are public: the other parts of the editor and the controller bridge read and
// drive the controls through the editor.
//
// Source files: TarnelCompressorEditor.cpp (construction, teardown, painting, keys, preset
// display, update chip), EditorPlacement.cpp (size, scale and grid layout), EditorSkin.cpp
// (spreading the circuit skin), EditorWiring.cpp (parameter bindings and the per-circuit face),
// EditorActions.cpp (what the controls do), EditorRefresh.cpp (the 33 ms tick),
// EditorChainBar.cpp, EditorMixerHosting.cpp, EditorInfoBoxes.cpp, EditorSettingsMenu.cpp.

#include "bridge/BridgeEditorHooks.h"
#include "controls/HelpCard.h"
#include "controls/HistoryPanel.h"
#include "controls/LabeledKnob.h"
#include "controls/MixerPanel.h"
#include "controls/PainterComponent.h"
#include "controls/PlateView.h"
#include "controls/RailMeter.h"
#include "controls/RatioKeys.h"
#include "controls/ScrewTrim.h"
#include "controls/StepSelector.h"
#include "controls/VUMeter.h"
#include "controls/WrenchButton.h"
#include "editor/EditorLayout.h"
#include "editor/EditorScale.h"
#include "editor/MixerHosting.h"
#include "skin/PlatePainting.h"
#include "editor/RefreshLogic.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetStore.h"
#include "processor/dsp/CircuitRegistry.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/CircuitSkin.h"
#include "skin/SystemMenuLookAndFeel.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TarnelCompressorProcessor;

class ChainBar;
class SettingsMenu;
class HelpHover;
class ControlRoleMap;

class TarnelCompressorEditor : public juce::AudioProcessorEditor,
                               public juce::Timer,
                               public brovane::BridgeEditorHooks
{
public:
    explicit TarnelCompressorEditor (TarnelCompressorProcessor& owner);
    ~TarnelCompressorEditor() override;

    // Press, drag and release on a chain chip (the editor listens to every chip).
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // Fills what the plate's rounded corners leave uncovered.
    void paint (juce::Graphics& g) override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; any other key goes to the host.
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    // The 33 ms refresh.
    void timerCallback() override;

    // Width and height of the design grid, in design units.
    static constexpr int designWidth = 1120;
    static constexpr int designHeight = 782;
    static constexpr int refreshIntervalMs = 33;
    static constexpr int circuitCount = numCircuits;
    static constexpr int chipCount = 10;

    //==============================================================================================
    // Nested classes.

    // The chain bar's content and the FET ratio block: painted by functions the editor sets.
    class ChainContent : public PainterComponent
    {
    };
    class RatioBlock : public PainterComponent
    {
    };

    // The detached mixer's content (owns its panel and scales it) and its window
    // (editor/MixerHosting.h).
    using MixerHost = ::MixerHost;
    using MixerWindow = ::MixerWindow;

    // Feeds pointer moves, exits, presses, drags and wheel moves over the editor's children to
    // the info boxes.
    class HelpRelay : public juce::MouseListener
    {
    public:
        explicit HelpRelay (TarnelCompressorEditor& e)
            : editor (e) {}
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        TarnelCompressorEditor& editor;
    };

    // Reports every press in the editor to the controller bridge as user interaction.
    class BridgeMouseRelay : public juce::MouseListener
    {
    public:
        explicit BridgeMouseRelay (TarnelCompressorProcessor& p)
            : processor (p) {}
        void mouseDown (const juce::MouseEvent& e) override;

        TarnelCompressorProcessor& processor;
    };

    // Forwards each status change of the update checker to a held callback.
    class UpdateRelay : public tnl::upd::UpdateChecker::Listener
    {
    public:
        std::function<void()> callback;
        void updateCheckerChanged() override
        {
            if (callback)
                callback();
        }
    };

    //==============================================================================================
    // Window, skin and identity.

    // The per-slot parameter id of the shown slot (the base id for slot 1, else "_s" + number).
    juce::String selectedSlotParameterId (const juce::String& baseId) const;
    // The selected slot's parameter of a base id; null when the tree lacks it.
    juce::RangedAudioParameter* selectedSlotParameter (const juce::String& baseId) const;

    // Size limits and aspect ratio, then the window size for uiScale.
    void applyEditorSize();
    // The scale the window opens at (stored scale, else the main display's room, else 1).
    float chooseInitialScale() const;
    // Where the initial scale reads the main display's user area; tests replace it.
    static brovane::editorlayout::DisplayAreaFunction& displayAreaSource();

    // Spreads the current circuit's skin to every skinned component.
    void applyCircuitSkin();
    // The plate view's painting; bare leaves out the line that joins OUTPUT GAIN to -MAKEUP
    // (the docked mixer's backdrop shows the plate without its controls).
    void drawPlate (juce::Graphics& g, bool bare = false);
    // Places the controls on the grid for the face shown (normal or EXPAND page).
    void applyLayout (const brovane::editorlayout::EditorLayout& layout);
    // The component a layout names by its member name ("thresholdKnob", "circuitButton3", ...).
    juce::Component* layoutTarget (const juce::String& name);
    // The fixed top bar and the preset display in it.
    void layoutTopBar();
    void refreshPresetDisplay();

    // The update status chip.
    void updateUpdateChip();
    void onUpdateChipClicked();
    void autoHideUpdateChip();
    // Runs a function once after a delay in ms on the message thread (a framework timer).
    std::function<void (int, std::function<void()>)> scheduleUpdateChipHide;

    //==============================================================================================
    // Parameter bindings and the per-circuit face.
    void attachSlotParameters();
    void detachSlotParameters();
    void updateControlVisibility();
    void chooseCircuit (int index);
    void updateRatioBlockVisibility (int circuit);
    void refreshRatioButtons();
    void onRatioButton (int index);
    // OUTPUT knob callbacks while output compensation is on.
    void onOutputKnobChange();
    void onOutputKnobDragStart();
    void onOutputKnobDragEnd();

    // What the controls do.
    void onMeterTab();
    void onGraphTab();
    void onExpandTab();
    void onSidechainButton();
    // The switch keys of the selected slot (AUTO, AUTO, LISTEN, OFF, INT, EXT, COMP, LIMIT).
    void onSwitchKey (juce::Button& key);
    void onLinkButton();
    void toggleOutputCompensation();
    void onBypassButton();
    void onRatioKnobChange();
    void onDcTrimBChange();
    // The side-B control b drives the side-A control a while LINK is on.
    void linkKnobPair (juce::Slider& b, juce::Slider& a);
    void stepPreset (int delta);
    // Presets: the browser window beside the editor and the "Save preset" dialog.
    void togglePresetBrowser();
    void showSavePresetDialog();
    void savePresetDialogFinished (int result);

    // Chain bar.
    void refreshChainBar();
    void selectSlot (int slot);
    void onAddSlot();
    void removeSlot (int slot);
    void onLaneModeButton();
    // The "+" or ">" signs between consecutive chips.
    void paintChainSeparators (juce::Graphics& g);
    // The chain bar's behaviour over the components above, made on first use.
    ChainBar& chainBarUnit();

    // Mixer hosting.
    void wireMixer (brovane::MixerPanel& panel);
    void onMixerButton();
    // Also what the controller bridge asks of the editor.
    void showMixerWindow (bool show) override;
    bool isMixerWindowShowing() const override;
    // The docked and detached hostings over the three members below, made on first use.
    MixerHosting& mixerHostingUnit();
    // The info boxes' role of a point on a mixer panel; nothing for any other component.
    std::optional<juce::String> mixerRoleAt (juce::Component& component, juce::Point<int> point);
    // The knob of a controller knob role, for its filmstrip (EditorKnobArt.cpp).
    brovane::KnobArtSource exportKnobArt (const juce::String& role) override;

    // Info boxes.
    // Fills the role map (helpRoles) with every control that has a role.
    void registerControlIds();
    void helpPointerEvent (const juce::MouseEvent& e, bool isPress);
    void helpPointerLeft (const juce::MouseEvent& e);

    // Settings menu.
    void showSettingsPanel (bool show);

    //==============================================================================================
    // Members, in construction order.

    TarnelCompressorProcessor& processor;
    BridgeMouseRelay bridgeMouseRelay;
    HelpRelay helpRelay;

    // The info box; the role registry and the hover state are the help hover's (helpHoverUnit).
    HelpCard helpCard;

    BrovaneLookAndFeel editorLookAndFeel;
    brovane::SystemMenuLookAndFeel menuLookAndFeel;
    const brovane::CircuitSkin* currentSkin = nullptr;
    int selectedSlot = 0;
    bool rewiring = false;
    std::unique_ptr<juce::AlertWindow> saveDialog;

    juce::OwnedArray<juce::TextButton> chainChips;
    juce::TextButton addSlotButton { "+" }, removeSlotButton { "-" }, mixerButton { "MIXER" }, laneModeButton { "SERIES" };

    std::unique_ptr<brovane::MixerPanel> mixerPanel;
    std::unique_ptr<MixerWindow> mixerWindow;
    brovane::MixerPanel* detachedMixerPanel = nullptr; // owned by the mixer window's host
    std::unique_ptr<MixerHosting> mixerHosting;

    // The chain bar's drag and what it last laid out are the bar's own (chainBarUnit).
    ChainContent chainContent;
    juce::Viewport chainViewport;
    std::unique_ptr<ChainBar> chainBar;

    PlateView plate;
    float uiScale = 1.0f;
    int lastWidth = 0;
    juce::uint32 pendingRepaintAt = 0;
    juce::Point<int> lastTopLeft;
    bool hasLastTopLeft = false;
    bool windowsHidden = false, browserWasVisible = false, mixerWasVisible = false;
    bool ratioButtonWrite = false;
    bool outputGestureOpen = false;
    int wiredSlot = -1;

    juce::OwnedArray<juce::TextButton> circuitButtons;
    juce::TextButton meterTab { "METER" }, graphTab { "GRAPH" }, expandTab { "EXPAND" };
    bool graphMode = false;
    bool expanded = false;
    brovane::HistoryPanel historyPanel;
    brovane::VUMeter vuMeter;
    std::unique_ptr<PresetStore> presetStore;              // on the processor's parameter tree
    std::unique_ptr<brovane::PresetBrowser> presetBrowser; // created on first use

    juce::TextButton undoButton, redoButton;
    juce::TextButton prevPresetButton { "<" }, nextPresetButton { ">" };
    juce::TextButton presetNameButton;
    juce::TextButton savePresetButton { "SAVE" };
    juce::TextButton aButton { "A" }, bButton { "B" };
    WrenchButton wrenchButton;
    juce::TextButton updateChip;
    tnl::upd::UpdateChecker* updateChecker = nullptr;
    UpdateRelay updateRelay;
    bool updateChipVisible = false;
    bool showTargetZone = true;
    bool showInfoBoxes = true;
    std::unique_ptr<SettingsMenu> settingsMenu; // the menu last opened under the wrench
    std::unique_ptr<ControlRoleMap> helpRoles;  // the info boxes' roles of the controls
    std::unique_ptr<HelpHover> helpHover;       // the info boxes' hover tracking, made on first use
    HelpHover& helpHoverUnit();
    int lastAllButtonsIn = brovane::refresh::allButtonsInNotSeen;
    brovane::GrRailMeter railMeter;

    LabeledKnob thresholdKnob { "THRESHOLD", " dB" };
    LabeledKnob ratioKnob { "RATIO", ":1" };
    LabeledKnob makeupKnob { "MAKE UP", " dB" };
    LabeledKnob kneeKnob { "KNEE", "" };
    LabeledKnob attackKnob { "ATTACK", " ms" };
    LabeledKnob releaseKnob { "RELEASE", " ms" };
    LabeledKnob characterKnob { "CHARACTER", "%" };
    LabeledKnob mixKnob { "MIX", "%" };
    LabeledKnob inputKnob { "INPUT GAIN", " dB" };
    LabeledKnob outputKnob { "OUTPUT GAIN", " dB" };
    LabeledKnob scHpfKnob { "SC HPF", " Hz" };
    LabeledKnob scLpfKnob { "SC LPF", " Hz" };
    LabeledKnob timeConstantKnob { "TIME CONSTANT", "" };
    ScrewTrim dcTrim, dcTrimB;
    LabeledKnob arSelectKnob { "", "" };
    LabeledKnob thresholdBKnob { "THRESHOLD", " dB" };
    LabeledKnob timeConstantBKnob { "TIME CONSTANT", "" };
    LabeledKnob makeupBKnob { "MAKE UP", " dB" };

    juce::TextButton linkButton { "LINK" };
    juce::TextButton autoGainButton { "AUTO" };
    juce::TextButton bypassButton { "" };
    juce::TextButton autoReleaseButton { "AUTO" };
    juce::TextButton outCompButton { "-MAKEUP" };
    juce::TextButton sidechainButton { "SIDECHAIN" };
    bool sidechainOpen = false;
    juce::TextButton scIntButton { "INT" }, scExtButton { "EXT" }, scListenButton { "LISTEN" }, scOffButton { "OFF" };
    std::unique_ptr<StepSelector> linkModeSelector;
    juce::TextButton compButton { "COMP" }, limitButton { "LIMIT" }, allInButton { "ALL IN" };
    RatioBlock ratioBlock;
    std::array<juce::TextButton, 4> ratioButtons;
    // The ratio keys' logic; its styled flag records that the keys have been styled once.
    brovane::RatioKeys ratioKeys { { &ratioButtons[0], &ratioButtons[1], &ratioButtons[2], &ratioButtons[3] } };
    std::unique_ptr<StepSelector> stereoModeSelector, audioModeSelector;

    // The slider bindings of the shown slot, one per parameter below; null while unbound.
    enum SlotAttachment
    {
        inputGainAttachment,
        outputGainAttachment,
        thresholdAttachment,
        ratioAttachment,
        makeupGainAttachment,
        kneeAttachment,
        attackAttachment,
        releaseAttachment,
        distortionAttachment,
        mixAttachment,
        scHPFAttachment,
        scLPFAttachment,
        timeConstantAttachment,
        arSelectAttachment,
        thresholdBAttachment,
        timeConstantBAttachment,
        makeupGainBAttachment,
        dcThresholdAttachment,
        dcThresholdBAttachment,
        slotAttachmentCount
    };
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, slotAttachmentCount> slotAttachments;

    brovane::plates::LogoArt logo; // the logo's drawable (logoDrawable) and fallback image (logoImage)
    int currentCircuit = 0;
    int lastAudioMode = -1, lastStereoMode = -1;
    brovane::plates::PlateCache plateCache;

    //==============================================================================================
    // Convenience lists (built from the members above, nothing owned).

    // The seventeen knobs, in the order of the parameter table.
    std::array<LabeledKnob*, 17> allKnobs();
    // The three step selectors (null where not created).
    std::array<StepSelector*, 3> allSelectors();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelCompressorEditor)
};
