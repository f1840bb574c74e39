// The chain bar: chips for the slots, add, remove, lane mode and mixer keys, driven by the
// ChainBar unit (editor/ChainBar.h) over the editor's own components.
#include "TarnelCompressorEditor.h"

#include "editor/ChainBar.h"
#include "editor/ChainBarModel.h"
#include "editor/ChainEditing.h"
#include "processor/TarnelCompressorProcessor.h"

// Makes the unit on first use and returns the same one afterwards, so the forwarding methods below
// need no set-up call of their own. The callbacks hold a plain this, so the unit must not outlive
// the editor.
ChainBar& TarnelCompressorEditor::chainBarUnit()
{
    if (chainBar == nullptr)
    {
        chainBar = std::make_unique<ChainBar> (
            processor,
            ChainBar::Parts { plate, chainViewport, chainContent, chainChips, addSlotButton, removeSlotButton, laneModeButton,
                              mixerButton },
            selectedSlot);
        chainBar->onSlotSelected = [this] (int) { updateControlVisibility(); };
        chainBar->onChainInSeries = [this] { mixerHostingUnit().hideForSeriesChain(); };
        // Switching back to series does nothing here, and neither does a switch while mixerPanel
        // is still null.
        chainBar->onLaneModeSwitched = [this] (bool parallel) {
            // Into parallel the docked mixer opens (when it is not open already).
            if (parallel && mixerPanel != nullptr && ! mixerPanel->isVisible())
                onMixerButton();
        };
        // The docked and the detached panel are refreshed alike, and either pointer may be null.
        chainBar->onLanesChanged = [this] {
            for (auto* panel : { mixerPanel.get(), detachedMixerPanel })
                if (panel != nullptr)
                    panel->refreshFromParameters (true);
        };
        chainBar->onMixerButton = [this] { onMixerButton(); };
        chainBar->isExpanded = [this] { return expanded; };
        chainBar->currentSkin = [this] { return currentSkin; };
        // Comes last, once all the callbacks are in place, so that the set-up can already use
        // them.
        chainBar->setUp (this);
    }
    return *chainBar;
}

namespace
{
bool isChip (const juce::OwnedArray<juce::TextButton>& chips, const juce::Component* c)
{
    // Compares addresses only, so c is not dereferenced and may be null.
    for (auto* chip : chips)
        if (chip == c)
            return true;
    return false;
}
} // namespace

void TarnelCompressorEditor::mouseDown (const juce::MouseEvent& e)
{
    // eventComponent is the component that received the mouse. It can also be the editor itself or
    // another component it listens to, so only presses that land on a chip go on to the unit.
    if (! isChip (chainChips, e.eventComponent))
        return;
    chainBarUnit().chipMouseDown (e);
}

void TarnelCompressorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! isChip (chainChips, e.eventComponent))
        return;
    chainBarUnit().chipMouseDrag (e);
}

void TarnelCompressorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! isChip (chainChips, e.eventComponent))
        return;
    chainBarUnit().chipMouseUp (e);
}

void TarnelCompressorEditor::refreshChainBar() { chainBarUnit().refreshChainBar(); }
void TarnelCompressorEditor::selectSlot (int slot) { chainBarUnit().selectSlot (slot); }
void TarnelCompressorEditor::onAddSlot() { chainBarUnit().addSlotAction(); }
void TarnelCompressorEditor::removeSlot (int slot) { chainBarUnit().removeSlot (slot); }
void TarnelCompressorEditor::onLaneModeButton() { chainBarUnit().laneModeAction(); }

void TarnelCompressorEditor::paintChainSeparators (juce::Graphics& g)
{
    // The chain's start comes from the unit, so a first paint can be what builds it.
    brovane::chain::paintChainSeparators (g, brovane::chain::chainSize (processor), brovane::chain::isParallel (processor),
                                          chainBarUnit().getChainStart(), currentSkin);
}
