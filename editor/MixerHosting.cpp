/*
 * Shows the parallel mixer in two places, docked on the plate and detached in a window of its own.
 * The two panels are separate objects on one processor, so adding or removing a slot in either
 * refreshes both. The window is made at its first showing and after that only hidden and shown
 * again, until deleteWindow drops it. It owns the MixerHost, which owns the detached panel;
 * detachedMixerPanel merely points at that panel. The host scales the panel to the window and
 * reports the scale, which the processor keeps for the next window.
 */
#include "MixerHosting.h"

#include "controls/MixerPanel.h"
#include "platform/WindowPlacement.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

namespace
{
// Limits for the content alone; updateSizeLimits adds the window frame.
constexpr int minWidth = 520, minHeight = 280, maxWidth = 2080, maxHeight = 1120;
} // namespace

//==============================================================================================
MixerHost::MixerHost (std::unique_ptr<brovane::MixerPanel> panelToHost)
    : panel (std::move (panelToHost))
{
    if (panel != nullptr)
    {
        // The panel keeps this size for good; resized() changes only its transform.
        panel->setBounds (0, 0, panelWidth, panelHeight);
        addAndMakeVisible (*panel);
    }
}

MixerHost::~MixerHost() = default;

void MixerHost::resized()
{
    if (panel == nullptr)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The tighter direction decides, so the whole panel fits. In a host twice as wide and 1.5
    // times as high as the panel, s is 1.5 and a quarter of the panel's width is left free on each
    // side. The offsets are floored to whole pixels.
    const float s = juce::jmin (h / (float) panelHeight, w / (float) panelWidth);
    panel->setTransform (juce::AffineTransform::scale (s).translated (std::floor ((w - (float) panelWidth * s) * 0.5f),
                                                                      std::floor ((h - (float) panelHeight * s) * 0.5f)));
    if (onScale)
        onScale (s);
}

//==============================================================================================
MixerWindow::MixerWindow (bool onDesktop)
    : juce::DocumentWindow ("KV-5R - Parallel Mixer", juce::Colour (backgroundColour),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, onDesktop)
{
    // Both recreate the native window: before any content and bounds, so the content keeps
    // the size it is given and the window manager gets the final window's size and position.
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
}

void MixerWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

// The constrainer works on the whole window, frame included. With a frame of 10 pixels across and
// 40 down, the least size is 530 x 320. Until the frame is known it counts as 0, and the false
// result tells that the limits are provisional.
bool MixerWindow::updateSizeLimits()
{
    int bw = 0, bh = 0;
    bool known = false;
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
        {
            bw = frame->getLeftAndRight();
            bh = frame->getTopAndBottom();
            known = true;
        }

    frameKnown = known;
    // Straight into the constrainer: the limits hold the user's resizing and do not move or
    // shrink the window the content has just sized.
    if (getConstrainer() == nullptr)
        setConstrainer (&limits);
    auto* sizeLimits = getConstrainer();
    sizeLimits->setSizeLimits (minWidth + bw, minHeight + bh, maxWidth + bw, maxHeight + bh);
    // The frame does not scale, so the content has exactly the panel's proportions at the design
    // size; at other sizes MixerHost centres the panel in the small remainder.
    sizeLimits->setFixedAspectRatio ((double) (MixerHost::panelWidth + bw) / (double) (MixerHost::panelHeight + bh));
    return known;
}

void MixerWindow::resized()
{
    // The base class lays out the title bar and the content, so without this call the host would
    // not follow the window.
    juce::DocumentWindow::resized();
    // The window manager may name the frame only after the window first showed.
    if (! frameKnown && isShowing())
        if (auto* peer = getPeer())
            if (peer->getFrameSizeIfPresent())
                updateSizeLimits();
}

void MixerWindow::setVisible (bool shouldBeVisible)
{
    // Shown again after it was hidden: where it was (the first showing has its place already).
    if (shouldBeVisible && ! isVisible() && shownBefore)
        if (auto* peer = getPeer())
            platform::keepWindowPlacement (peer->getNativeHandle());
    // Updated after the test above, so the first showing skips the placement step, and never
    // cleared again by hiding.
    shownBefore = shownBefore || shouldBeVisible;
    juce::DocumentWindow::setVisible (shouldBeVisible);
}

//==============================================================================================
MixerHosting::MixerHosting (TarnelCompressorProcessor& p, juce::Component& plateToUse, juce::Component& editorToUse, Members members)
    : processor (p)
    , plate (plateToUse)
    , editor (editorToUse)
    , mixerPanel (members.mixerPanel)
    , mixerWindow (members.mixerWindow)
    , detachedMixerPanel (members.detachedMixerPanel)
{
}

MixerHosting::~MixerHosting() = default;

// The look-and-feel is taken off while the panel still exists, and the plain pointer is cleared
// before the reset that deletes the window, its host and the panel.
void MixerHosting::deleteWindow()
{
    if (detachedMixerPanel != nullptr)
        detachedMixerPanel->setLookAndFeel (nullptr);
    detachedMixerPanel = nullptr;
    mixerWindow.reset();
}

// A stored scale wins over the editor's: 0 stored with an editor at 0.8 gives 0.8, 3 stored gives
// 2, and neither gives 1. NaN already fails both tests, so the finite check is there for infinity,
// which becomes 1 and not 2.
float MixerHosting::initialScale (float stored, float editorScale)
{
    float s = 1.0f;
    if (stored > 0.05f)
        s = stored;
    else if (editorScale > 0.05f)
        s = editorScale;
    return juce::jlimit (0.5f, 2.0f, std::isfinite (s) ? s : 1.0f);
}

juce::Point<int> MixerHosting::initialHostSize (float stored, float editorScale)
{
    const float s = initialScale (stored, editorScale);
    return { juce::roundToInt ((float) MixerHost::panelWidth * s), juce::roundToInt ((float) MixerHost::panelHeight * s) };
}

void MixerHosting::dirty()
{
    if (markMixerDirty)
        markMixerDirty();
}

void MixerHosting::refreshBoth()
{
    if (mixerPanel != nullptr)
        mixerPanel->refreshFromParameters (true);
    if (detachedMixerPanel != nullptr)
        detachedMixerPanel->refreshFromParameters (true);
}

void MixerHosting::wireMixer (brovane::MixerPanel& panel)
{
    panel.onSelectSlot = [this] (int slot) {
        if (selectSlot)
            selectSlot (slot);
    };
    panel.onRemoveSlot = [this] (int slot) {
        if (removeSlot)
            removeSlot (slot);
        // Runs even when no removeSlot hook is set, and covers the panel that was not clicked,
        // which may show the same chain.
        refreshBoth();
    };
    panel.onAddSlot = [this] {
        if (addSlot)
            addSlot();
        refreshBoth();
    };
}

void MixerHosting::createDockedPanel()
{
    mixerPanel = std::make_unique<brovane::MixerPanel> (processor);
    wireMixer (*mixerPanel);
    mixerPanel->onClose = [this] { mixerPanel->setVisible (false); };
    mixerPanel->onDetach = [this] {
        mixerPanel->setVisible (false);
        showMixerWindow (true);
    };
    // Added without being made visible, so the docked panel stays closed until mixerButtonAction
    // opens it.
    plate.addChildComponent (*mixerPanel);
}

void MixerHosting::mixerButtonAction()
{
    if (mixerPanel == nullptr)
        return;
    mixerPanel->setBounds (0, 0, 1120, 782);
    // Refreshed before it is shown, because the editor's timer skips panels that are not showing
    // and this one may be out of date.
    mixerPanel->refreshFromParameters (true);
    mixerPanel->setVisible (! mixerPanel->isVisible());
    mixerPanel->toFront (false);
}

void MixerHosting::createWindow()
{
    mixerWindow = std::make_unique<MixerWindow>();

    auto panel = std::make_unique<brovane::MixerPanel> (processor);
    // Taken before the panel is moved into the host, after which the local pointer is empty.
    detachedMixerPanel = panel.get();
    if (panelLookAndFeel != nullptr)
        panel->setLookAndFeel (panelLookAndFeel);
    wireMixer (*panel);
    panel->detached = true;
    panel->detachButton.setButtonText ("DOCK");
    panel->refreshFromParameters (true);
    panel->onClose = [this] {
        mixerWindow->setVisible (false);
        dirty();
    };
    // On the detached panel this key docks: the window is hidden first, then the docked panel is
    // toggled.
    panel->onDetach = [this] {
        mixerWindow->setVisible (false);
        dirty();
        mixerButtonAction(); // the docked panel is hidden while the window is used: it opens
    };
    panel->setSize (MixerHost::panelWidth, MixerHost::panelHeight);

    auto host = std::make_unique<MixerHost> (std::move (panel));
    host->setVisible (true);
    const auto size = initialHostSize (processor.mixerScale.load(), editorScale ? editorScale() : 0.0f);
    host->setSize (size.x, size.y);
    // Hooked up after setSize, so the host's first layout is not reported as a new scale.
    host->onScale = [this] (float scale) { processor.mixerScale.exchange (scale); };
    const auto hostSize = host->getBounds().getBottomRight();

    // Ownership passes to the window, and true makes the window take its size from the content.
    // The host therefore needs its size before this call.
    mixerWindow->setContentOwned (host.release(), true);
    mixerWindow->setResizable (true, false);
    mixerWindow->updateSizeLimits();
    mixerWindow->onClose = [this] {
        mixerWindow->setVisible (false);
        dirty();
    };
    centreAroundEditor (hostSize.x, hostSize.y + 28);
}

void MixerHosting::centreAroundEditor (int width, int height)
{
    // Only the position: the framework's centring would also set the window's size (with the
    // native title bar that is the content's) and shrink it to the screen.
    const auto topLeft = editorScreenPosition ? editorScreenPosition() : editor.getScreenPosition();
    const auto centre = topLeft + editor.getLocalBounds().getCentre();
    // Without a display at that point, a box of twice the window's size around the centre stands
    // in for the screen.
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (centre) != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getDisplayForPoint (centre)->userArea.reduced (12)
                          : juce::Rectangle<int> (centre.x - width, centre.y - height, 2 * width, 2 * height);
    // In an area from 12 to 1908, a 600 wide window centred on 200 would start at -100 and is
    // moved to 12. The jmax keeps the upper limit from falling below the lower one when the window
    // is larger than the area; its left edge then stays in view.
    const int x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), centre.x - width / 2);
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), centre.y - height / 2);
    mixerWindow->setBounds (x, y, mixerWindow->getWidth(), mixerWindow->getHeight());
}

void MixerHosting::showMixerWindow (bool show)
{
    if (show)
    {
        if (mixerWindow == nullptr)
            createWindow();
        mixerWindow->setVisible (true);
        // Asked again after showing, since the frame may not have been known when createWindow set
        // the limits.
        if (auto* peer = mixerWindow->getPeer(); peer != nullptr && peer->getFrameSizeIfPresent())
            mixerWindow->updateSizeLimits();
        mixerWindow->toFront (true);
        if (detachedMixerPanel != nullptr)
            detachedMixerPanel->refreshFromParameters (true);
    }
    else if (mixerWindow != nullptr)
    {
        mixerWindow->setVisible (false);
    }
    dirty();
}

bool MixerHosting::isMixerWindowShowing() const
{
    return mixerWindow != nullptr && mixerWindow->isVisible();
}

// Hides both forms of the mixer but keeps them, so a later showing reuses the same window.
void MixerHosting::hideForSeriesChain()
{
    if (mixerPanel != nullptr)
        mixerPanel->setVisible (false);
    if (mixerWindow != nullptr)
        mixerWindow->setVisible (false);
    dirty();
}

// Null before the window is made and after it is deleted; the window keeps ownership of the host.
MixerHost* MixerHosting::getHost() const
{
    return mixerWindow != nullptr ? dynamic_cast<MixerHost*> (mixerWindow->getContentComponent()) : nullptr;
}
