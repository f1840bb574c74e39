// The editor's 33 ms refresh: it pulls what the window shows from the processor and the
// parameter tree, in the order of its steps. The computations are in editor/RefreshLogic.h.
#include "TarnelCompressorEditor.h"

#include "editor/CircuitFaceSetup.h"
#include "editor/EditorWiringAccess.h"
#include "editor/ParameterWrites.h"
#include "editor/RefreshLogic.h"
#include "controls/HelpHover.h"
#include "editor/SettingsMenu.h"
#include "editor/SlotBindings.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

void TarnelCompressorEditor::timerCallback()
{
    namespace r = brovane::refresh;
    namespace w = brovane::wiring;
    auto& tree = processor.parameters;

    // 2. The deferred plate repaint after a resize.
    if (pendingRepaintAt != 0 && juce::Time::getMillisecondCounter() >= pendingRepaintAt)
    {
        pendingRepaintAt = 0;
        plate.repaint();
    }

    // The info boxes as the settings menu last switched them; the hover first in the tick.
    if (settingsMenu != nullptr)
        showInfoBoxes = settingsMenu->showsInfoBoxes();
    helpHoverUnit().tick (showInfoBoxes);

    // 3, 4. The preset browser and the mixer window move with the editor and hide while the host
    // is not in front.
    {
        r::WindowFollowing following { lastTopLeft, hasLastTopLeft, windowsHidden, browserWasVisible, mixerWasVisible };
        following.tick ([this] { return r::editorScreenPosition (*this); }, [this] { return r::editorShownWithHost (*this, {}); },
                        presetBrowser.get(), mixerWindow.get());
        lastTopLeft = following.lastTopLeft;
        hasLastTopLeft = following.hasLastTopLeft;
        windowsHidden = following.windowsHidden;
        browserWasVisible = following.browserWasVisible;
        mixerWasVisible = following.mixerWasVisible;
    }

    // 5. Undo and redo.
    if (undoButton.isEnabled() != (processor.getNumUndoSteps() > 0))
        undoButton.setEnabled (processor.getNumUndoSteps() > 0);
    if (redoButton.isEnabled() != (processor.getNumRedoSteps() > 0))
        redoButton.setEnabled (processor.getNumRedoSteps() > 0);

    // 6. The processor's focused slot.
    const int focused = juce::jlimit (0, processor.getChainSize() - 1, processor.focusedSlot.load());
    if (focused != selectedSlot)
        selectSlot (focused);

    // 7. The slot's circuit, also when automation changed it.
    if (auto type = w::normalisedValue (tree, "circuitType", selectedSlot))
    {
        const int c = circuitIndexFromNormalised (*type);
        if (c != currentCircuit)
        {
            currentCircuit = c;
            for (int i = 0; i < circuitButtons.size(); ++i)
                circuitButtons[i]->setToggleState (i == c, juce::dontSendNotification);
            updateControlVisibility();
        }
    }

    // 8, 9. The chain bar and the mixer panels.
    refreshChainBar();
    for (auto* panel : { mixerPanel.get(), detachedMixerPanel })
        if (panel != nullptr && panel->isShowing())
        {
            panel->setSelectedSlot (selectedSlot);
            panel->refreshFromParameters (false);
        }

    // 10 to 15. Meters.
    r::pushMeterRings (processor, vuMeter);
    if (auto threshold = w::plainValue (tree, "threshold", selectedSlot))
        historyPanel.thresholdLevel = (float) *threshold;
    if (railMeter.isVisible())
        r::updateRailLevels (processor, railMeter);
    r::updateVuCurve (processor, selectedSlot, vuMeter);

    // 16. The host bypass key: on while processing.
    if (auto* bypass = tree.getRawParameterValue ("bypass"))
    {
        const bool processing = ! (bypass->load() > 0.5f);
        if (bypassButton.getToggleState() != processing)
        {
            bypassButton.setToggleState (processing, juce::dontSendNotification);
            bypassButton.repaint();
        }
    }

    // 17, 20, 21. Key states and selectors from the parameters.
    auto controls = w::controlsOf (*this);
    r::refreshKeyStates (tree, selectedSlot, controls);

    // 18. OUTPUT while output compensation is on.
    w::SlotBindings (tree, controls, slotAttachments, { wiredSlot, rewiring, outputGestureOpen }).refreshOutputBinding (selectedSlot);

    // 19. Circuit 6's two channels.
    if (linkButton.isVisible())
        if (auto link = w::normalisedValue (tree, "ctrlLink", selectedSlot))
        {
            const int s = (int) std::lround (w::plainValue (tree, "stereoMode", selectedSlot).value_or (0.0));
            const bool linked = *link > 0.5f;
            if (s != lastStereoMode || linkButton.getToggleState() != linked)
            {
                lastStereoMode = s;
                linkButton.setToggleState (linked, juce::dontSendNotification);
                brovane::faces::updateLinkedChannelCaptions (controls, linked, s);
            }
            if (linked)
                brovane::faces::syncLinkedKnobs (controls);
        }

    // 22. Circuit 7's audio mode on the CHARACTER labels.
    const int mode = r::audioModeOf (tree, selectedSlot, currentCircuit);
    if (mode != lastAudioMode)
    {
        lastAudioMode = mode;
        characterKnob.setTickLabels (brovane::faces::characterLabels (currentCircuit, mode));
        characterKnob.repaint();
    }

    // 23, 24. The FET circuits' all-buttons-in rule and the ratio keys.
    if (! rewiring && ! controls.isMouseDownOn (ratioKnob.slider))
        r::applyAllButtonsInRule (tree, selectedSlot, lastAllButtonsIn);
    if (ratioBlock.isVisible())
        refreshRatioButtons();
}
