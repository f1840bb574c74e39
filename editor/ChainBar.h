/*
    The chain bar's behaviour over the editor's own components: the viewport on the plate, its
    content, the ten chips and the four buttons. The bar keeps no model of the chain; it reads
    the processor's parameters on every refresh, lays itself out when anything it shows has
    changed, and edits the chain through brovane::chain. A click selects a slot, a right-click
    bypasses it, a drag beyond 4 px reorders the chain with the other chips gliding aside.

    The editor owns the components and the selected slot and forwards the chips' presses,
    drags and releases; what the editor does beyond the bar (rewiring the faceplate, the
    mixer panels) comes back through the hooks.
*/
#pragma once

#include "controls/PainterComponent.h"
#include "editor/ChainBarModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TarnelCompressorProcessor;

class ChainBar : private juce::ComponentListener
{
public:
    struct Parts
    {
        juce::Component& plate; // the design-grid content the viewport lies on
        juce::Viewport& viewport;
        PainterComponent& content; // the viewport's content: chips, buttons, separators
        juce::OwnedArray<juce::TextButton>& chips;
        juce::TextButton& addButton;
        juce::TextButton& removeButton;
        juce::TextButton& laneModeButton;
        juce::TextButton& mixerButton;
    };

    // selectedSlot is the editor's member: the slot the faceplate shows.
    ChainBar (TarnelCompressorProcessor& processor, Parts parts, int& selectedSlot);
    ~ChainBar() override;

    // Creates the ten chips and sets up the content, the viewport and the buttons: chips get
    // chipListener as their mouse listener (the editor, which forwards to the chip handlers
    // below); the buttons get the bar's actions. Nothing is added to the plate.
    void setUp (juce::MouseListener* chipListener);

    // Hooks (all optional).
    std::function<void (int slot)> onSlotSelected;          // rewire the faceplate to a new slot
    std::function<void()> onChainInSeries;                  // hide both mixer hostings, mark the mixer dirty
    std::function<void()> onLanesChanged;                   // the lanes were rewritten: refresh the mixer
    std::function<void (bool parallel)> onLaneModeSwitched; // after the lane-mode button switched
    std::function<void()> onMixerButton;                    // open or close the docked mixer
    std::function<bool()> isExpanded;                       // the enlarged history hides the bar
    std::function<const brovane::CircuitSkin*()> currentSkin;

    // Re-reads the chain and lays the bar out when anything it shows changed.
    void refreshChainBar();
    // Selects a slot of the chain (clamped to it).
    void selectSlot (int slot);
    // Structure edits followed by the refreshes the bar needs.
    void moveSlot (int from, int to);
    void removeSlot (int slot);
    void setParallelLanes (bool parallel);
    // The buttons' actions.
    void addSlotAction();
    void laneModeAction();

    // Press, drag and release on a chip (events from the chip's mouse listener).
    void chipMouseDown (const juce::MouseEvent& e);
    void chipMouseDrag (const juce::MouseEvent& e);
    void chipMouseUp (const juce::MouseEvent& e);

    int getChainStart() const noexcept { return chainStart; }
    // What the view shows of the bar as laid out and scrolled now.
    const brovane::chain::ChainBarView& getView() const noexcept { return view; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getDropIndex() const noexcept { return dropIndex; }
    bool hasDragMoved() const noexcept { return dragMoved; }
    brovane::chain::ChainBarCache& getCache() noexcept { return cache; }

private:
    int chipIndexOf (const juce::Component* c) const;
    void applyLayout (int n, bool parallel);
    // Shows the items the view holds whole and marks where more follow; on every layout and
    // every scroll (the content moves under the view).
    void applyView();
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    TarnelCompressorProcessor& processor;
    Parts parts;
    int& selectedSlot;

    brovane::chain::ChainBarCache cache;
    brovane::chain::ChainBarLayout layout;
    brovane::chain::ChainBarView view;
    int chainStart = 108;
    int dragIndex = -1, dropIndex = -1;
    bool dragMoved = false;
    juce::Point<int> dragStart, dragChipOrigin;

    JUCE_DECLARE_NON_COPYABLE (ChainBar)
};
