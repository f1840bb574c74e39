// Spreading the shown circuit's skin: the look-and-feel, every knob, the meters, the history,
// the selectors and the mixer panels follow the circuit; the plate of a new style is decoded
// before the next paint.
#include "TarnelCompressorEditor.h"

namespace
{
    const char* const voicingNames[TarnelCompressorEditor::circuitCount] = {
        "CRYSTAL", "PUNCH", "DRIVE", "BITE", "GRIT", "SILK", "GLOW", "CRUSH", "VELVET"
    };
    const char* const displayNames[TarnelCompressorEditor::circuitCount] = {
        "KV-D1", "KV-160", "KV-4K", "KV-76", "KV-76B", "KV-2A", "KV-670", "KV-DST", "KV-1B"
    };
} // namespace

void TarnelCompressorEditor::applyCircuitSkin()
{
    const int circuit = juce::jlimit (0, circuitCount - 1, currentCircuit);
    currentSkin = brovane::circuitSkin (currentCircuit);

    // A window that has a size but not the one of its scale is sized again.
    if (getWidth() > 0
        && (getWidth() != juce::roundToInt ((float) designWidth * uiScale)
            || getHeight() != juce::roundToInt ((float) designHeight * uiScale)))
        applyEditorSize();

    // The mixer panels always wear circuit 0's skin.
    if (mixerPanel != nullptr)
    {
        mixerPanel->skin = brovane::circuitSkin (0);
        mixerPanel->repaint();
    }
    if (detachedMixerPanel != nullptr)
    {
        detachedMixerPanel->skin = brovane::circuitSkin (0);
        detachedMixerPanel->repaint();
    }

    characterKnob.setTickLabels ({ "CLEAN", "", voicingNames[circuit] });

    editorLookAndFeel.skin = currentSkin;
    layoutTopBar();

    for (auto* knob : allKnobs())
    {
        knob->setSkin (currentSkin);
        knob->invalidateLayers();
        knob->repaint();
    }

    vuMeter.skin = currentSkin;
    vuMeter.label = circuit == 4 ? juce::String ("KV-76 BLUE") : juce::String (displayNames[circuit]);
    vuMeter.repaint();

    historyPanel.skin = currentSkin;
    historyPanel.repaint();
    for (auto* selector : allSelectors())
        if (selector != nullptr)
        {
            selector->skin = currentSkin;
            selector->repaint();
        }
    railMeter.repaint();

    plate.repaint();
    for (auto* button : circuitButtons)
        button->repaint();
}
