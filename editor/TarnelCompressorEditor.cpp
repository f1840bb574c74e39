#include "TarnelCompressorEditor.h"

#include "bridge/ControllerBridge.h"
#include "processor/TarnelCompressorProcessor.h"
#include "update/UpdateChipContent.h"

TarnelCompressorEditor::TarnelCompressorEditor (TarnelCompressorProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    const int focused = processor.focusedSlot.load();
    processor.setFocusedSlot (juce::jlimit (0, processor.getChainSize() - 1, focused));

    if (auto* bridge = processor.getBridge())
        bridge->editorOpened();

    const float stored = processor.editorScale.load();
    const float scale = stored > 0.05f ? juce::jlimit (0.5f, 2.0f, stored) : 0.75f;
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));

    // The update chip, hidden until the checker has something to show.
    updateChecker = processor.getUpdateChecker();
    scheduleUpdateChipHide = [] (int ms, std::function<void()> fn) { juce::Timer::callAfterDelay (ms, std::move (fn)); };
    updateChip.getProperties().set ("style", "capsule");
    addChildComponent (updateChip);
    updateChip.onClick = [this] { onUpdateChipClicked(); };
    layoutUpdateChip();
    if (updateChecker != nullptr)
    {
        updateRelay.callback = [this] { updateUpdateChip(); };
        updateChecker->addListener (&updateRelay);
        updateUpdateChip();
        updateChecker->requestCheck (false);
    }
}

TarnelCompressorEditor::~TarnelCompressorEditor()
{
    if (updateChecker != nullptr)
        updateChecker->removeListener (&updateRelay);
    if (auto* bridge = processor.getBridge())
        bridge->editorClosed();
}

void TarnelCompressorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1c1e));
    g.setColour (juce::Colours::white);
    g.drawText ("KV-5R", getLocalBounds(), juce::Justification::centred);
}

void TarnelCompressorEditor::updateUpdateChip()
{
    if (updateChecker == nullptr)
        return;

    const int s = (int) updateChecker->getState();
    const bool manual = updateChecker->isManual();
    const auto c = tnl::upd::updateChipContent (s, manual,
                                                s == 3 || s == 7 ? updateChecker->getLatestVersion() : juce::String(),
                                                s == 8 || s == 9 ? updateChecker->getStatusMessage() : juce::String(),
                                                updateChecker->getPercent());

    updateChip.setButtonText (c.text);
    updateChip.setToggleState (c.toggled, juce::dontSendNotification);
    updateChip.setTooltip (c.tooltip);

    if (c.visible != updateChipVisible)
    {
        updateChipVisible = c.visible;
        updateChip.setVisible (c.visible);
        layoutUpdateChip();
    }

    if (c.visible && manual && tnl::upd::updateChipHidesByItself (s))
        scheduleUpdateChipHide (5000, [safe = juce::Component::SafePointer<TarnelCompressorEditor> (this)] {
            if (safe != nullptr)
                safe->autoHideUpdateChip();
        });
}

void TarnelCompressorEditor::autoHideUpdateChip()
{
    if (updateChecker == nullptr || ! tnl::upd::updateChipHidesByItself ((int) updateChecker->getState()))
        return;
    updateChipVisible = false;
    updateChip.setVisible (false);
    layoutUpdateChip();
}

void TarnelCompressorEditor::onUpdateChipClicked()
{
    if (updateChecker == nullptr)
        return;
    switch (tnl::upd::updateChipAction ((int) updateChecker->getState()))
    {
        case tnl::upd::UpdateChipAction::forcedCheck: updateChecker->requestCheck (true); break;
        case tnl::upd::UpdateChipAction::startDownload: updateChecker->startDownload(); break;
        case tnl::upd::UpdateChipAction::openDownloadPage: updateChecker->openDownloadPage(); break;
        case tnl::upd::UpdateChipAction::none: break;
    }
}

void TarnelCompressorEditor::layoutUpdateChip()
{
    // Its place in the top bar of the design grid, at the window's scale.
    const float scale = (float) getWidth() / (float) designWidth;
    updateChip.setBounds (juce::Rectangle<float> (208.0f, 11.0f, 112.0f, 20.0f).transformedBy (juce::AffineTransform::scale (scale)).toNearestInt());
}
