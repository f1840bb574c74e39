/*
    The two places the parallel mixer shows: docked over the whole design grid of the plate,
    opened and closed with the chain bar's MIXER button, and detached in a window of its own
    ("KV-5R - Parallel Mixer") that the user moves and resizes beside the faceplate. The
    window's content scales the 1040 x 560 panel to its size and centres it, and every resize
    stores the scale in the processor's mixerScale, so the next window opens at it. DOCK in
    the window closes it and opens the docked panel instead; DETACH on the docked panel does
    the opposite, so the two never show at once.

    The chain actions the panels trigger, the controller's mixer-dirty flag and the editor's
    scale come from the editor through hooks. The docked panel, the window and the pointer to
    the window's panel are the owner's (the editor's members of those names); the hosting
    creates, shows and hides them but never destroys them.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TarnelCompressorProcessor;

namespace brovane
{
class MixerPanel;
}

// The mixer window's content: owns one panel (kept at 1040 x 560) and scales it to fit.
class MixerHost : public juce::Component
{
public:
    static constexpr int panelWidth = 1040, panelHeight = 560;

    explicit MixerHost (std::unique_ptr<brovane::MixerPanel> panelToHost);
    ~MixerHost() override;

    // Receives the panel's scale after every layout.
    std::function<void (float)> onScale;

    brovane::MixerPanel* getPanel() const noexcept { return panel.get(); }

    // s = min(height / 560, width / 1040); the panel is scaled by s and centred.
    void resized() override;

private:
    std::unique_ptr<brovane::MixerPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerHost)
};

// The detached mixer's window: native title bar, minimise and close, resizable by its edges,
// held to the panel's aspect, always on top.
class MixerWindow : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff141314;

    // onDesktop false keeps the window off the screen (for tests of the hosting logic).
    explicit MixerWindow (bool onDesktop = true);

    // Called by the close button, when set.
    std::function<void()> onClose;
    void closeButtonPressed() override;

    // Size limits of the window: aspect 1040 / 560, 520 x 280 up to 2080 x 1120, each grown
    // by the native frame's border once the window manager reports it (it may report it late:
    // the limits are derived again when it does). Returns whether the frame was known.
    bool updateSizeLimits();
    void resized() override;
    // Showing again keeps the place the window had (the window manager would choose another).
    void setVisible (bool shouldBeVisible) override;

private:
    bool frameKnown = false;
    bool shownBefore = false;
    juce::ComponentBoundsConstrainer limits; // used when the window has no constrainer of its own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerWindow)
};

class MixerHosting
{
public:
    // Where the owner keeps the hostings. The window's host owns the detached panel.
    struct Members
    {
        std::unique_ptr<brovane::MixerPanel>& mixerPanel;
        std::unique_ptr<MixerWindow>& mixerWindow;
        brovane::MixerPanel*& detachedMixerPanel;
    };

    // The docked panel lies on plate; the window opens centred around editor.
    MixerHosting (TarnelCompressorProcessor& processor, juce::Component& plate, juce::Component& editor, Members members);
    ~MixerHosting();

    // Hooks (all optional).
    std::function<void (int)> selectSlot;          // the chain bar's selection
    std::function<void (int)> removeSlot;          // the chain bar's removal
    std::function<void()> addSlot;                 // the chain bar's add action
    std::function<void()> markMixerDirty;          // the controller's mixer description is stale
    std::function<float()> editorScale;            // the editor's scale (window size without a stored scale)
    juce::LookAndFeel* panelLookAndFeel = nullptr; // given to the detached panel
    // Where the editor's top-left corner is on the screen, as the window opens centred on the
    // editor (the framework's idea of it when not set).
    std::function<juce::Point<int>()> editorScreenPosition;

    // Creates the docked panel, wires it and adds it, hidden, to the plate.
    void createDockedPanel();
    // Connects a panel's select, remove and add callbacks to the chain actions.
    void wireMixer (brovane::MixerPanel& panel);

    // MIXER: the docked panel over the whole grid, refreshed, shown or hidden, in front.
    void mixerButtonAction();
    // Shows (creating it the first time) or hides the mixer window.
    void showMixerWindow (bool show);
    bool isMixerWindowShowing() const;
    // The chain went to series: neither hosting shows.
    void hideForSeriesChain();

    brovane::MixerPanel* getDockedPanel() const noexcept { return mixerPanel.get(); }
    brovane::MixerPanel* getDetachedPanel() const noexcept { return detachedMixerPanel; }
    MixerWindow* getWindow() const noexcept { return mixerWindow.get(); }
    MixerHost* getHost() const;

    // Closes and deletes the window with its host and panel (the panel's look-and-feel first).
    void deleteWindow();

    // The window's first scale: the stored mixerScale, else the editor's scale, else 1
    // (values at or below 0.05 count as none), limited to 0.5..2.
    static float initialScale (float storedMixerScale, float editorScale);
    // The window's first content size for those scales: 1040 x 560 times the first scale.
    static juce::Point<int> initialHostSize (float storedMixerScale, float editorScale);

private:
    void refreshBoth();
    void dirty();
    void createWindow();
    // Puts the window (width x height with its title bar) centred on the editor, on screen.
    void centreAroundEditor (int width, int height);

    TarnelCompressorProcessor& processor;
    juce::Component& plate;
    juce::Component& editor;
    std::unique_ptr<brovane::MixerPanel>& mixerPanel;
    std::unique_ptr<MixerWindow>& mixerWindow;
    brovane::MixerPanel*& detachedMixerPanel;

    JUCE_DECLARE_NON_COPYABLE (MixerHosting)
};
