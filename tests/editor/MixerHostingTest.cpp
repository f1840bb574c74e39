// The mixer's two hostings on a real processor and real windows on the test display:
// the window's first size from the stored or the editor's scale, the host's scaling and
// centring with the scale stored on every resize, DOCK and DETACH, hiding for a series chain.
#include "editor/MixerHosting.h"

#include "controls/MixerPanel.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Wires a hosting to a real processor and an editor filled by its plate, and records each callback
// in a plain member that the tests read afterwards. The docked panel exists once the constructor
// ends, while the window and its detached panel stay null until a test first shows the window.
// Each test builds its own rig, so no window, count or stored scale carries over.
struct HostingRig
{
    TarnelCompressorProcessor p;
    juce::Component editor, plate;
    std::unique_ptr<brovane::MixerPanel> mixerPanel;
    std::unique_ptr<MixerWindow> mixerWindow;
    brovane::MixerPanel* detachedMixerPanel = nullptr;
    // Declared after everything passed to it: members are built in declaration order and destroyed
    // in reverse, so the hosting goes before the panels, the window and the processor.
    MixerHosting hosting { p, plate, editor, { mixerPanel, mixerWindow, detachedMixerPanel } };
    int dirtyCount = 0, removed = -1, added = 0, selected = -1;
    float editorScale = 0.75f; // windows that fit the test display

    HostingRig()
    {
        editor.setBounds (0, 0, 1120, 782);
        editor.addAndMakeVisible (plate);
        plate.setBounds (editor.getLocalBounds());
        hosting.markMixerDirty = [this] { ++dirtyCount; };
        hosting.removeSlot = [this] (int slot) { removed = slot; };
        hosting.addSlot = [this] { ++added; };
        hosting.selectSlot = [this] (int slot) { selected = slot; };
        // Read through the lambda, so a test can still change editorScale after construction, as
        // long as it does so before the window is first shown.
        hosting.editorScale = [this] { return editorScale; };
        hosting.createDockedPanel();
    }
    // A destructor's body runs before any member is destroyed, so the window closes while the
    // processor, the editor and the hosting are all alive.
    ~HostingRig() { hosting.deleteWindow(); }

    // Reads the panel's own visible flag, not isShowing(), because the editor is never put on the
    // desktop here.
    bool dockedShowing() const { return hosting.getDockedPanel()->isVisible(); }
};
} // namespace

TEST (MixerHosting, FirstScaleFromTheStoredOrTheEditorsScale)
{
    struct Case
    {
        float stored, editor, expected;
    };
    // A usable stored scale wins over the editor's, and the result stays within 0.5 to 2. Zero,
    // negative and NaN stored values fall back to the editor's scale. An editor scale of 0 or 0.04
    // is no use either and gives 1, not the lower limit.
    const Case cases[] = {
        { 0.0f, 1.25f, 1.25f },
        { 3.0f, 1.0f, 2.0f },
        { 0.05f, 0.3f, 0.5f },
        { 0.0f, 0.0f, 1.0f },
        { 1.5f, 0.7f, 1.5f },
        { -1.0f, 0.04f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.8f, 0.8f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (MixerHosting::initialScale (c.stored, c.editor), c.expected) << c.stored << " " << c.editor;

    // The panel is 1040 x 560 at scale 1, so 1.25 gives 1300 x 700. A stored 3 is first limited to
    // 2, giving 2080 x 1120.
    EXPECT_EQ (MixerHosting::initialHostSize (0.0f, 1.25f), juce::Point<int> (1300, 700));
    EXPECT_EQ (MixerHosting::initialHostSize (3.0f, 1.0f), juce::Point<int> (2080, 1120));
    EXPECT_EQ (MixerHosting::initialHostSize (0.0f, 0.0f), juce::Point<int> (1040, 560));
}

TEST (MixerHosting, WindowOpensAtTheFirstScale)
{
    {
        // Sizes that fit the test display (the large ones are checked above).
        HostingRig rig;
        // 1040 x 0.9 = 936 and 560 x 0.9 = 504, the host size expected below.
        rig.editorScale = 0.9f;
        rig.hosting.showMixerWindow (true);
        auto* window = rig.hosting.getWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (rig.hosting.isMixerWindowShowing());
        EXPECT_EQ (window->getName(), "KV-5R - Parallel Mixer");
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff141314));
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_TRUE (window->isResizable());
        EXPECT_TRUE (window->isAlwaysOnTop());
        EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton,
                   juce::ComponentPeer::windowHasCloseButton);
        EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton,
                   juce::ComponentPeer::windowHasMinimiseButton);
        auto* host = rig.hosting.getHost();
        ASSERT_NE (host, nullptr);
        EXPECT_EQ (host->getWidth(), 936);
        EXPECT_EQ (host->getHeight(), 504);

        auto* panel = rig.hosting.getDetachedPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (panel->detached);
        EXPECT_EQ (panel->detachButton.getButtonText(), "DOCK");
        // The panel keeps its unscaled bounds at any window size; the scale shows only when its
        // area is converted to the host's coordinates.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1040, 560));

        // Limits for the content (plus the frame, when the window manager names one).
        auto* limits = window->getConstrainer();
        // 520 and 2080 are the panel's 1040 at the limits 0.5 and 2. A frame can only add to them,
        // hence "at least"; it also shifts the aspect ratio, hence the wide tolerance.
        EXPECT_GE (limits->getMinimumWidth(), 520);
        EXPECT_GE (limits->getMaximumWidth(), 2080);
        EXPECT_NEAR (limits->getFixedAspectRatio(), 1040.0 / 560.0, 0.15);
    }
    {
        HostingRig rig;
        // The stored 0.75 beats the editor's 1.1: 1040 x 0.75 = 780 and 560 x 0.75 = 420.
        rig.p.mixerScale.store (0.75f);
        rig.editorScale = 1.1f;
        rig.hosting.showMixerWindow (true);
        EXPECT_EQ (rig.hosting.getHost()->getWidth(), 780);
        EXPECT_EQ (rig.hosting.getHost()->getHeight(), 420);
    }
}

TEST (MixerHosting, HostScalesAndCentresThePanelAndStoresTheScale)
{
    HostingRig rig;
    rig.hosting.showMixerWindow (true);
    auto* host = rig.hosting.getHost();
    auto* panel = rig.hosting.getDetachedPanel();

    // The host alone (the window's content follows the user's resizing the same way).
    MixerHost standalone (std::make_unique<brovane::MixerPanel> (rig.p));
    float reported = 0.0f;
    // Set before the resize, which is what reports the scale.
    standalone.onScale = [&reported] (float s) { reported = s; };
    standalone.setSize (1560, 840);
    EXPECT_FLOAT_EQ (reported, 1.5f);
    auto* big = standalone.getPanel();
    EXPECT_EQ (big->getBounds(), juce::Rectangle<int> (0, 0, 1040, 560));
    EXPECT_EQ (standalone.getLocalArea (big, big->getLocalBounds()), juce::Rectangle<int> (0, 0, 1560, 840));

    // In the window: every resize stores the scale.
    host->setSize (1040, 560);
    EXPECT_FLOAT_EQ (rig.p.mixerScale.load(), 1.0f);

    // Not the panel's aspect: 0.75, 780 x 420, 70 px above and below.
    host->setSize (780, 560);
    // The smaller of 780 / 1040 = 0.75 and 560 / 560 = 1 is taken, so the whole panel fits. That
    // leaves 560 - 420 = 140 px of height, half on each side.
    EXPECT_FLOAT_EQ (rig.p.mixerScale.load(), 0.75f);
    EXPECT_EQ (host->getLocalArea (panel, panel->getLocalBounds()), juce::Rectangle<int> (0, 70, 780, 420));

    host->setSize (1300, 400); // wider: centred sideways
    // Height now decides: 400 / 560 is about 0.714, the panel about 743 px wide, and the left
    // margin about 278. The tolerance of 1 allows for rounding to whole pixels.
    const float s = 400.0f / 560.0f;
    const auto area = host->getLocalArea (panel, panel->getLocalBounds());
    EXPECT_EQ (area.getY(), 0);
    EXPECT_NEAR (area.getX(), std::floor ((1300.0f - 1040.0f * s) * 0.5f), 1.0);
}

TEST (MixerHosting, DockAndDetachNeverShowBoth)
{
    HostingRig rig;
    rig.hosting.mixerButtonAction();
    EXPECT_TRUE (rig.dockedShowing());
    EXPECT_EQ (rig.hosting.getDockedPanel()->getBounds(), juce::Rectangle<int> (0, 0, 1120, 782));

    // Both panels use the same callback: on the docked one it opens the window, on the detached
    // one it returns to the editor.
    rig.hosting.getDockedPanel()->onDetach(); // DETACH
    EXPECT_FALSE (rig.dockedShowing());
    EXPECT_TRUE (rig.hosting.isMixerWindowShowing());

    const int dirtyBefore = rig.dirtyCount;
    rig.hosting.getDetachedPanel()->onDetach(); // DOCK
    EXPECT_TRUE (rig.dockedShowing());
    EXPECT_FALSE (rig.hosting.isMixerWindowShowing());
    // Docking may mark the mixer dirty more than once, so only an increase is required.
    EXPECT_GT (rig.dirtyCount, dirtyBefore);

    // The same window and panel come back.
    auto* window = rig.hosting.getWindow();
    // Taken while the window is hidden; equal pointers after the next detach show that docking
    // hides the window and does not rebuild it.
    auto* panel = rig.hosting.getDetachedPanel();
    rig.hosting.getDockedPanel()->onDetach();
    EXPECT_EQ (rig.hosting.getWindow(), window);
    EXPECT_EQ (rig.hosting.getDetachedPanel(), panel);
    EXPECT_FALSE (rig.dockedShowing());

    // CLOSE in the window and the close button hide it and mark the mixer dirty.
    panel->onClose();
    EXPECT_FALSE (rig.hosting.isMixerWindowShowing());
    EXPECT_FALSE (rig.dockedShowing());
    rig.hosting.showMixerWindow (true);
    const int beforeClose = rig.dirtyCount;
    window->closeButtonPressed();
    EXPECT_FALSE (rig.hosting.isMixerWindowShowing());
    EXPECT_EQ (rig.dirtyCount, beforeClose + 1);

    // CLOSE on the docked panel hides it.
    rig.hosting.mixerButtonAction();
    rig.hosting.getDockedPanel()->onClose();
    EXPECT_FALSE (rig.dockedShowing());
}

TEST (MixerHosting, HidingBeforeAnyWindowOnlyMarksTheMixerDirty)
{
    HostingRig rig;
    // Hiding must not create a window just to hide it, yet it still marks the mixer dirty once.
    rig.hosting.showMixerWindow (false);
    EXPECT_EQ (rig.hosting.getWindow(), nullptr);
    EXPECT_EQ (rig.hosting.getDetachedPanel(), nullptr);
    EXPECT_FALSE (rig.dockedShowing());
    EXPECT_EQ (rig.dirtyCount, 1);
}

TEST (MixerHosting, SeriesChainHidesBoth)
{
    HostingRig rig;
    rig.hosting.showMixerWindow (true);
    rig.hosting.mixerButtonAction();
    // Stops here if the docked panel is not up, since the hiding below would then prove nothing.
    ASSERT_TRUE (rig.dockedShowing());
    rig.hosting.hideForSeriesChain();
    EXPECT_FALSE (rig.dockedShowing());
    EXPECT_FALSE (rig.hosting.isMixerWindowShowing());
}

TEST (MixerHosting, PanelsAreWiredToTheChainActions)
{
    HostingRig rig;
    // The detached panel is null until the window has been shown, so this must come before the
    // loop.
    rig.hosting.showMixerWindow (true);
    for (auto* panel : { rig.hosting.getDockedPanel(), rig.hosting.getDetachedPanel() })
    {
        // Cleared for each panel, or the second would pass on the value left by the first.
        rig.removed = -1;
        panel->onRemoveSlot (2);
        EXPECT_EQ (rig.removed, 2);
        panel->onSelectSlot (1);
        EXPECT_EQ (rig.selected, 1);
    }
    rig.hosting.getDetachedPanel()->onAddSlot();
    EXPECT_EQ (rig.added, 1);
}
