// The parallel mixer, docked over the plate or in a window of its own, through the mixer
// hosting (editor/MixerHosting.h) over the editor's mixerPanel, mixerWindow and
// detachedMixerPanel. The controller learns of every change through its mixer-dirty flag.
#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "controls/MixerHoverRoles.h"
#include "editor/RefreshLogic.h"
#include "processor/TarnelCompressorProcessor.h"

MixerHosting& TarnelCompressorEditor::mixerHostingUnit()
{
    if (mixerHosting == nullptr)
    {
        mixerHosting = std::make_unique<MixerHosting> (processor, plate, *this,
                                                       MixerHosting::Members { mixerPanel, mixerWindow, detachedMixerPanel });
        mixerHosting->selectSlot = [this] (int slot) { selectSlot (slot); };
        mixerHosting->removeSlot = [this] (int slot) { removeSlot (slot); };
        mixerHosting->addSlot = [this] { onAddSlot(); };
        mixerHosting->markMixerDirty = [this] {
            if (auto* bridge = processor.getBridge())
                bridge->mixerDirty.store (true);
        };
        mixerHosting->editorScale = [this] { return uiScale; };
        mixerHosting->editorScreenPosition = [this] { return brovane::refresh::editorScreenPosition (*this); };
        mixerHosting->panelLookAndFeel = &editorLookAndFeel;
    }
    return *mixerHosting;
}

void TarnelCompressorEditor::wireMixer (brovane::MixerPanel& panel)
{
    mixerHostingUnit().wireMixer (panel);
}

void TarnelCompressorEditor::onMixerButton()
{
    mixerHostingUnit().mixerButtonAction();
}

void TarnelCompressorEditor::showMixerWindow (bool show)
{
    mixerHostingUnit().showMixerWindow (show);
}

bool TarnelCompressorEditor::isMixerWindowShowing() const
{
    return mixerWindow != nullptr && mixerWindow->isVisible();
}

std::optional<juce::String> TarnelCompressorEditor::mixerRoleAt (juce::Component& component, juce::Point<int> point)
{
    // The help hover keeps only the answer of a panel in the editor's own window: the docked one.
    if (auto* panel = dynamic_cast<brovane::MixerPanel*> (&component))
        return brovane::mixerHoverId (*panel, point);
    return std::nullopt;
}
