// Spreading the shown circuit's skin: the look-and-feel, every knob, the meters, the history,
// the selectors and the mixer panels follow the circuit; the plate of a new style is decoded
// before the next paint.
#include "TarnelCompressorEditor.h"

#include "editor/CircuitFaces.h"

void TarnelCompressorEditor::applyCircuitSkin()
{
    currentSkin = brovane::circuitSkin (currentCircuit);

    // A window that has a size but not the one of its scale is sized again.
    if (getWidth() > 0
        && (getWidth() != juce::roundToInt ((float) designWidth * uiScale)
            || getHeight() != juce::roundToInt ((float) designHeight * uiScale)))
        applyEditorSize();

    // The mixer panels always wear circuit 0's skin. The plate of the new style is decoded
    // now, ahead of the next paint.
    if (mixerPanel != nullptr)
    {
        mixerPanel->skin = brovane::circuitSkin (0);
        mixerPanel->repaint();
    }
    brovane::plates::circuitPlateImage (currentSkin);
    if (detachedMixerPanel != nullptr)
    {
        detachedMixerPanel->skin = brovane::circuitSkin (0);
        detachedMixerPanel->repaint();
        brovane::plates::circuitPlateImage (currentSkin);
    }

    characterKnob.setTickLabels (brovane::editorlayout::characterTickLabels (currentCircuit));

    editorLookAndFeel.skin = currentSkin;
    layoutTopBar();

    for (auto* knob : allKnobs())
    {
        knob->setSkin (currentSkin);
        knob->invalidateLayers();
        knob->repaint();
    }

    vuMeter.skin = currentSkin;
    vuMeter.label = brovane::editorlayout::vuMeterLabel (currentCircuit);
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
