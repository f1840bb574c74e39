// The parallel mixer inside the real editor on the test display: the window's first size from
// the stored or the editor's scale and the scale it stores, DOCK and DETACH never showing both,
// hiding before any window, a series chain hiding both, the controller's mixer-dirty flag, the
// window following the host (hidden behind it, back at its place, moved with the editor,
// shown over many ticks under the real foreground check; opened, moved and hidden with a host's
// window the editor is embedded in), and the mixer's info-box roles.
#include "bridge/ControllerBridge.h"
#include "controls/HelpHover.h"
#include "controls/MixerPanel.h"
#include "editor/RefreshLogic.h"
#include "editor/TarnelCompressorEditor.h"
#include "platform/WindowPlacement.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until the condition holds or about three seconds have passed.
template <typename Condition>
bool runMessageLoopUntil (Condition condition)
{
    for (int i = 0; i < 150 && ! condition(); ++i)
        runMessageLoop (20);
    return condition();
}

// Lets a click's message arrive, and the window manager's answers to a window shown or hidden
// (a window hidden while its answers are still on the way makes the framework ask about its
// frame after the window manager has dropped it).
void settle()
{
    runMessageLoop (80);
}

struct MixerBench
{
    explicit MixerBench (float editorScale = 1.0f, float mixerScale = 0.0f)
    {
        p.editorScale = editorScale;
        p.mixerScale = mixerScale;
        editor.reset (dynamic_cast<TarnelCompressorEditor*> (p.createEditor()));
    }

    ~MixerBench()
    {
        editor.reset();
        brovane::refresh::foregroundProbeOverride() = {};
    }

    TarnelCompressorEditor& e() { return *editor; }
    void tick() { editor->timerCallback(); }

    // Two slots in parallel, through the chain bar's keys (which also open the docked mixer).
    void makeParallel()
    {
        e().addSlotButton.onClick();
        e().laneModeButton.onClick();
    }

    // The editor as a window of its own on the test display.
    void putOnScreen()
    {
        e().addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        e().setVisible (true);
        runMessageLoopUntil ([this] { return e().isShowing(); });
    }

    bool dockedShowing() { return e().mixerPanel->isVisible(); }
    bool windowShowing() { return e().isMixerWindowShowing(); }

    // Reads and clears the controller bridge's mixer-dirty flag.
    bool takeMixerDirty() { return p.getBridge()->mixerDirty.exchange (false); }

    TarnelCompressorProcessor p;
    std::unique_ptr<TarnelCompressorEditor> editor;
};

// Where the display server has a window (the framework's own idea may lag behind the window
// manager's moves).
juce::Point<int> screenPosition (juce::Component& window)
{
    int x = -1, y = -1;
    EXPECT_TRUE (platform::windowScreenPosition (window.getPeer()->getNativeHandle(), x, y));
    return { x, y };
}

// The window's place once the window manager has finished framing and placing it: the same on
// four reads 50 ms apart (about three seconds at most; a loaded machine answers late).
juce::Point<int> steadyScreenPosition (juce::Component& window)
{
    return steadyValue ([&window] { return screenPosition (window); });
}

juce::MouseEvent eventOn (juce::Component& c, juce::Point<int> local)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(), {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             local.toFloat(), now, 1, false);
}
} // namespace

TEST (EditorMixer, WindowOpensAtTheStoredOrTheEditorsScaleAndStoresEveryResize)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    struct Case
    {
        float editorScale, storedMixerScale;
        int width, height;
    };
    const Case cases[] = {
        { 1.25f, 0.0f, 1300, 700 }, // nothing stored: the editor's scale
        { 1.0f, 3.0f, 2080, 1120 }, // stored, limited to 2
        { 1.0f, 0.75f, 780, 420 },  // stored wins over the editor's
        { 0.6f, 0.05f, 624, 336 },  // 0.05 counts as none
    };
    for (const auto& c : cases)
    {
        MixerBench b (c.editorScale, c.storedMixerScale);
        ASSERT_FLOAT_EQ (b.e().uiScale, c.editorScale);
        b.e().showMixerWindow (true);
        ASSERT_NE (b.e().mixerWindow, nullptr);
        auto* host = b.e().mixerWindow->getContentComponent();
        EXPECT_EQ (host->getWidth(), c.width) << c.editorScale << " " << c.storedMixerScale;
        EXPECT_EQ (host->getHeight(), c.height) << c.editorScale << " " << c.storedMixerScale;
        EXPECT_EQ (b.e().detachedMixerPanel->getBounds(), juce::Rectangle<int> (0, 0, 1040, 560));
        EXPECT_TRUE (b.e().mixerWindow->isOnDesktop());
    }

    // The user resizes the window: the panel follows and the scale is stored.
    MixerBench b;
    b.e().showMixerWindow (true);
    auto* host = b.e().mixerWindow->getContentComponent();
    auto* panel = b.e().detachedMixerPanel;
    host->setSize (1560, 840);
    EXPECT_FLOAT_EQ (b.p.mixerScale.load(), 1.5f);
    EXPECT_EQ (host->getLocalArea (panel, panel->getLocalBounds()), juce::Rectangle<int> (0, 0, 1560, 840));
    host->setSize (780, 560);
    EXPECT_FLOAT_EQ (b.p.mixerScale.load(), 0.75f);
    EXPECT_EQ (host->getLocalArea (panel, panel->getLocalBounds()), juce::Rectangle<int> (0, 70, 780, 420));

    // The next editor's window opens at the stored scale.
    b.editor.reset();
    b.editor.reset (dynamic_cast<TarnelCompressorEditor*> (b.p.createEditor()));
    b.e().showMixerWindow (true);
    EXPECT_EQ (b.e().mixerWindow->getContentComponent()->getWidth(), 780);
}

TEST (EditorMixer, DockAndDetachNeverLeaveBothShowing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    MixerBench b;
    auto& e = b.e();
    e.stopTimer(); // the editor is not on the screen: its refresh would hide the window
    b.makeParallel();
    // Switching to parallel opened the docked mixer over the whole grid, in front.
    ASSERT_TRUE (b.dockedShowing());
    EXPECT_EQ (e.mixerPanel->getParentComponent(), &e.plate);
    EXPECT_EQ (e.mixerPanel->getBounds(), juce::Rectangle<int> (0, 0, 1120, 782));
    EXPECT_EQ (e.plate.getIndexOfChildComponent (e.mixerPanel.get()), e.plate.getNumChildComponents() - 1);
    EXPECT_FALSE (b.windowShowing());
    b.takeMixerDirty();

    // DETACH: the window opens in place of the docked panel.
    e.mixerPanel->detachButton.triggerClick();
    settle();
    EXPECT_FALSE (b.dockedShowing());
    ASSERT_TRUE (b.windowShowing());
    EXPECT_TRUE (b.takeMixerDirty());
    auto* window = e.mixerWindow.get();
    auto* detached = e.detachedMixerPanel;
    ASSERT_NE (detached, nullptr);
    EXPECT_EQ (window->getName(), "KV-5R - Parallel Mixer");
    EXPECT_EQ (detached->detachButton.getButtonText(), "DOCK");
    EXPECT_TRUE (detached->detached);

    // DOCK: the window closes and the docked panel opens.
    detached->detachButton.triggerClick();
    settle();
    EXPECT_TRUE (b.dockedShowing());
    EXPECT_FALSE (b.windowShowing());
    EXPECT_TRUE (b.takeMixerDirty());

    // Detached again: the same window with the same panel.
    e.mixerPanel->detachButton.triggerClick();
    settle();
    EXPECT_EQ (e.mixerWindow.get(), window);
    EXPECT_EQ (e.detachedMixerPanel, detached);
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_TRUE (b.windowShowing());

    // The window's CLOSE and its close button hide it and leave the docked panel shut.
    detached->closeButton.triggerClick();
    settle();
    EXPECT_FALSE (b.windowShowing());
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_TRUE (b.takeMixerDirty());
    e.showMixerWindow (true);
    settle();
    window->closeButtonPressed();
    EXPECT_FALSE (b.windowShowing());
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_TRUE (b.takeMixerDirty());

    // MIXER toggles the docked panel; its CLOSE shuts it.
    e.mixerButton.triggerClick();
    settle();
    EXPECT_TRUE (b.dockedShowing());
    e.mixerPanel->closeButton.triggerClick();
    settle();
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_FALSE (b.windowShowing());
}

TEST (EditorMixer, HidingBeforeAnyWindowChangesOnlyTheDirtyFlag)
{
    MixerBench b;
    auto& e = b.e();
    b.makeParallel();
    e.mixerButton.onClick(); // docked panel shut again
    ASSERT_FALSE (b.dockedShowing());
    auto& desktop = juce::Desktop::getInstance();
    const int windows = desktop.getNumComponents();
    const auto parameters = b.p.takeParameterSnapshot();
    const int undoSteps = b.p.getNumUndoSteps();
    const float mixerScale = b.p.mixerScale.load();
    b.takeMixerDirty();

    e.showMixerWindow (false);
    EXPECT_TRUE (b.takeMixerDirty());
    EXPECT_EQ (e.mixerWindow, nullptr);
    EXPECT_EQ (e.detachedMixerPanel, nullptr);
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_EQ (desktop.getNumComponents(), windows);
    EXPECT_EQ (b.p.takeParameterSnapshot(), parameters);
    EXPECT_EQ (b.p.getNumUndoSteps(), undoSteps);
    EXPECT_FLOAT_EQ (b.p.mixerScale.load(), mixerScale);
}

TEST (EditorMixer, SwitchingToSeriesHidesBoth)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    MixerBench b;
    auto& e = b.e();
    b.makeParallel();
    e.showMixerWindow (true); // both open (neither key does this alone)
    ASSERT_TRUE (b.dockedShowing());
    ASSERT_TRUE (b.windowShowing());
    b.takeMixerDirty();

    e.laneModeButton.onClick(); // to series
    EXPECT_FALSE (b.dockedShowing());
    EXPECT_FALSE (b.windowShowing());
    EXPECT_TRUE (b.takeMixerDirty());

    // Back to parallel: the docked mixer opens, the window stays shut.
    e.laneModeButton.onClick();
    EXPECT_TRUE (b.dockedShowing());
    EXPECT_FALSE (b.windowShowing());
}

TEST (EditorMixer, PanelsRunTheChainBarsActions)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    MixerBench b;
    auto& e = b.e();
    b.makeParallel();
    e.showMixerWindow (true);
    const auto chainSize = [&b] { return b.p.getChainSize(); };

    e.detachedMixerPanel->onAddSlot();
    EXPECT_EQ (chainSize(), 3);
    // Both panels show the new slot at once (a strip per slot, DRIVE, ADD, DRY, MASTER).
    EXPECT_EQ (e.mixerPanel->getStrips().size(), 7u);
    EXPECT_EQ (e.detachedMixerPanel->getStrips().size(), 7u);

    e.mixerPanel->onSelectSlot (2);
    EXPECT_EQ (e.selectedSlot, 2);
    EXPECT_EQ (b.p.focusedSlot.load(), 2);

    e.detachedMixerPanel->onRemoveSlot (0);
    EXPECT_EQ (chainSize(), 2);
    EXPECT_EQ (e.mixerPanel->getStrips().size(), 6u);
    EXPECT_EQ (e.detachedMixerPanel->getStrips().size(), 6u);
}

TEST (EditorMixer, WindowFollowsTheHost)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    MixerBench b;
    auto& e = b.e();
    b.putOnScreen();
    b.makeParallel();
    e.mixerPanel->detachButton.triggerClick();
    settle();
    auto* window = e.mixerWindow.get();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([window] { return window->isShowing(); }));
    runMessageLoop (200); // the window manager has framed and placed both windows

    // The real foreground check under the test display's window manager: shown throughout.
    for (int i = 0; i < 30; ++i)
    {
        b.tick();
        runMessageLoop (10);
        ASSERT_TRUE (window->isVisible()) << "tick " << i;
    }
    EXPECT_TRUE (window->isShowing());

    // The host goes to the background: hidden; back in front: shown at the same place.
    bool foreground = false;
    brovane::refresh::foregroundProbeOverride() = [&foreground] (juce::Component&) { return foreground; };
    const auto place = steadyScreenPosition (*window);
    b.tick();
    EXPECT_FALSE (window->isVisible());
    runMessageLoop (100);
    foreground = true;
    b.tick();
    EXPECT_TRUE (window->isVisible());
    ASSERT_TRUE (runMessageLoopUntil ([window] { return window->isShowing(); }));
    EXPECT_EQ (steadyScreenPosition (*window), place) << "placed anew by the window manager";

    // A window the user closed stays closed when the host comes back.
    window->closeButtonPressed();
    foreground = false;
    b.tick();
    foreground = true;
    b.tick();
    EXPECT_FALSE (window->isVisible());

    // Moving the editor moves the open window by as much as the editor moved on the screen
    // (the window manager may place the editor otherwise than asked). The editor's own timer
    // stops, so that the move is the next tick's.
    e.showMixerWindow (true);
    ASSERT_TRUE (runMessageLoopUntil ([window] { return window->isShowing(); }));
    runMessageLoop (200);
    e.stopTimer();
    const auto editorBefore = steadyScreenPosition (e);
    b.tick(); // it sees the editor where it rests
    e.setTopLeftPosition (e.getPosition() + juce::Point<int> (30, -10));
    const auto moved = steadyScreenPosition (e) - editorBefore;
    ASSERT_EQ (moved.x, 30) << "the window manager did not move the editor";
    const auto before = window->getPosition();
    b.tick();
    EXPECT_EQ (window->getPosition(), before + moved);
}

namespace
{
// A host's own top-level window, in which the editor is embedded as a host embeds a plug-in's
// view: the window manager moves and iconifies it, and the view hears of neither.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        setBounds (60, 60, 640, 480);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    // (The test display's twm may have crashed under the load of a whole parallel run.)
    bool managed() { return platform::windowIsManaged (getPeer()->getNativeHandle()); }
};
} // namespace

TEST (EditorMixer, WindowsFollowAndHideWithTheHostsWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    HostWindow host;
    ASSERT_TRUE (runMessageLoopUntil ([&host] { return host.isShowing(); }));
    const bool windowManager = runMessageLoopUntil ([&host] { return host.managed(); });
    MixerBench b (0.5f, 0.5f);
    auto& e = b.e();
    e.stopTimer(); // the ticks are the test's own
    e.addToDesktop (0, host.getPeer()->getNativeHandle());
    e.setTopLeftPosition (20, 30);
    e.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&e] { return e.isShowing(); }));
    b.makeParallel();
    runMessageLoop (200);

    // The host's window moved before the mixer opens: the mixer window opens centred on the
    // editor where it is now (its content 14 px above the centre, under a 28 px title bar).
    const auto editorFirst = steadyScreenPosition (e);
    host.setTopLeftPosition (host.getPosition() + juce::Point<int> (240, 120));
    const auto editorAt = steadyScreenPosition (e);
    ASSERT_EQ (editorAt.x - editorFirst.x, 240) << "the window manager did not move the host's window";
    e.showMixerWindow (true);
    auto* window = e.mixerWindow.get();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds().getCentre(), editorAt + e.getLocalBounds().getCentre() - juce::Point<int> (0, 14));
    ASSERT_TRUE (runMessageLoopUntil ([window] { return window->isShowing(); }));
    e.togglePresetBrowser();
    auto* browser = e.presetBrowser.get();
    ASSERT_TRUE (runMessageLoopUntil ([browser] { return browser->isShowing(); }));

    // The host's window moves: the tick moves both windows by as much as the editor moved on
    // the screen (the window manager may then place them otherwise than asked, as it places
    // any window that moves: that is not the tick's).
    const auto editorRest = steadyScreenPosition (e);
    b.tick(); // it sees the editor where it rests
    host.setTopLeftPosition (host.getPosition() + juce::Point<int> (-90, 50));
    const auto moved = steadyScreenPosition (e) - editorRest;
    ASSERT_EQ (moved.x, -90) << "the window manager did not move the host's window";
    const auto mixerAt = window->getPosition(), browserAt = browser->getPosition();
    b.tick();
    EXPECT_EQ (window->getPosition(), mixerAt + moved);
    EXPECT_EQ (browser->getPosition(), browserAt + moved);

    // The host unmaps its window: both hide; mapped again, both show.
    host.setVisible (false);
    runMessageLoop (200);
    b.tick();
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (browser->isVisible());
    host.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&host] { return host.isShowing(); }));
    runMessageLoop (200);
    b.tick();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (browser->isVisible());

    // The host's window is iconified: both hide, whatever the foreground check says (this
    // window manager publishes no active window, so it says "foreground"); restored, both show.
    // (A window manager that crashed meanwhile is started again by the test display's watcher,
    // and takes the host's window over again.)
    if (! windowManager || ! runMessageLoopUntil ([&host] { return host.managed(); }))
        GTEST_SKIP() << "no window manager on the test display to iconify the host's window";
    host.getPeer()->setMinimised (true);
    ASSERT_TRUE (runMessageLoopUntil ([&host] { return host.getPeer()->isMinimised(); }));
    runMessageLoop (100);
    b.tick();
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (browser->isVisible());
    host.getPeer()->setMinimised (false);
    ASSERT_TRUE (runMessageLoopUntil ([&host] { return ! host.getPeer()->isMinimised(); }));
    runMessageLoop (200);
    b.tick();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (browser->isVisible());
}

TEST (EditorMixer, MixerAreasGiveRolesOnlyWhileDocked)
{
    MixerBench b;
    auto& e = b.e();
    b.makeParallel();
    ASSERT_TRUE (b.dockedShowing());
    e.showMixerWindow (true);
    auto& hover = e.helpHoverUnit();
    b.tick(); // the role map is built

    auto& docked = *e.mixerPanel;
    auto& detached = *e.detachedMixerPanel;
    const auto sendCentre = [] (brovane::MixerPanel& panel) { return panel.sendKnob (1).getBounds().getCentre(); };
    const auto stripBody = [] (brovane::MixerPanel& panel, int kind) {
        for (auto& strip : panel.getStrips())
            if (strip.kind == kind && strip.slot <= 0)
                return strip.faderTrack.getCentre().toInt();
        return juce::Point<int>();
    };

    // On the docked panel: its areas' roles, and a 25 x 25 area around the pointer.
    struct Case
    {
        juce::Point<int> point;
        const char* role;
    };
    const Case docking[] = {
        { sendCentre (docked), "mix_send" },
        { docked.detachButton.getBounds().getCentre(), "mix_detach" },
        { docked.closeButton.getBounds().getCentre(), "mix_close" },
        { stripBody (docked, brovane::MixerStrip::Slot), "mix_return" },
        { stripBody (docked, brovane::MixerStrip::Dry), "mix_dry" },
        { stripBody (docked, brovane::MixerStrip::Master), "mix_master" },
    };
    for (const auto& c : docking)
    {
        e.helpPointerEvent (eventOn (docked, c.point), false);
        EXPECT_EQ (hover.getHoveredControl(), &docked) << c.role;
        EXPECT_EQ (hover.getHoveredRole(), c.role);
        EXPECT_EQ (hover.getHoverArea(), e.getLocalArea (&docked, juce::Rectangle<int> (c.point.x - 12, c.point.y - 12, 25, 25)))
            << c.role;
    }

    // Where the docked panel has no control: no role, no area.
    e.helpPointerEvent (eventOn (docked, { 2, 2 }), false);
    EXPECT_TRUE (hover.getHoveredRole().isEmpty());
    EXPECT_TRUE (hover.getHoverArea().isEmpty());

    // The panel in the mixer window gives none, even over its knobs.
    for (const auto& point : { sendCentre (detached), stripBody (detached, brovane::MixerStrip::Slot) })
    {
        e.helpPointerEvent (eventOn (detached, point), false);
        EXPECT_EQ (hover.getHoveredControl(), nullptr);
        EXPECT_TRUE (hover.getHoveredRole().isEmpty());
    }

    // Only mixer panels answer for points; other components keep their registered roles.
    EXPECT_FALSE (e.mixerRoleAt (e.thresholdKnob, { 5, 5 }).has_value());
    e.helpPointerEvent (eventOn (e.thresholdKnob, { 5, 5 }), false);
    EXPECT_EQ (hover.getHoveredRole(), "threshold");
}

// The docked mixer dims the bare faceplate around its content: none of the controls under it
// (SIDECHAIN, -MAKEUP, the selectors, a label cut by the content's edge) shows through; the
// surround looks the same as with every control of the plate hidden, and the content the same
// as over the controls.
TEST (EditorMixer, DockedPanelShowsNoControlThroughItsSurround)
{
    for (const int circuit : { 0, 7 })
    {
        MixerBench b;
        auto& e = *b.editor;
        e.processor.parameters.getParameter ("circuitType")->setValueNotifyingHost ((float) circuit / 8.0f);
        e.timerCallback();
        e.laneModeButton.onClick(); // parallel: the docked mixer opens
        e.timerCallback();
        ASSERT_TRUE (e.mixerPanel->isVisible());

        const auto paint = [&e] {
            juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
            juce::Graphics g (image);
            e.paintEntireComponent (g, false);
            return image;
        };
        const auto docked = paint();
        std::vector<juce::Component*> hidden;
        for (auto* child : e.plate.getChildren())
            if (child != e.mixerPanel.get() && child->isVisible())
            {
                child->setVisible (false);
                hidden.push_back (child);
            }
        const auto bare = paint();
        for (auto* child : hidden)
            child->setVisible (true);

        // The surround: everything outside the panel's content box (40, 140, 1040, 560).
        int differing = 0;
        for (int y = 0; y < docked.getHeight(); ++y)
            for (int x = 0; x < docked.getWidth(); ++x)
                if (! juce::Rectangle<int> (40, 140, 1040, 560).contains (x, y) && docked.getPixelAt (x, y) != bare.getPixelAt (x, y))
                    ++differing;
        EXPECT_EQ (differing, 0) << "circuit " << circuit;

        // The panel's own content is the same over the backdrop as over the controls.
        const auto backdrop = e.mixerPanel->paintBackdrop;
        e.mixerPanel->paintBackdrop = {};
        const auto overControls = paint();
        e.mixerPanel->paintBackdrop = backdrop;
        int changed = 0;
        const juce::Rectangle<int> inner (48, 148, 1024, 544);
        for (int y = inner.getY(); y < inner.getBottom(); ++y)
            for (int x = inner.getX(); x < inner.getRight(); ++x)
                changed += docked.getPixelAt (x, y) != overControls.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changed, 0) << "circuit " << circuit;
    }
}
