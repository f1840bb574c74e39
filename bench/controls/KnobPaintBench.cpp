// Prints microseconds per LabeledKnob paint for every knob kind the knob resolves to: with its
// cached layers in place, and after setKnobSize (which rebuilds both layers on the next paint).
// Knob size 64 in a 160 x 180 component, painted into an image at scale 1.
#include "controls/LabeledKnob.h"
#include "skin/BrovaneLookAndFeel.h"

#include <chrono>
#include <cstdio>

namespace
{
double microsecondsPerPaint (LabeledKnob& knob, juce::Image& image, int paints, bool rebuild)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < paints; ++i)
    {
        if (rebuild)
            knob.setKnobSize (i % 2 == 0 ? 64.5f : 64.0f);
        knob.slider.setValue ((i % 11) / 10.0, juce::dontSendNotification);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
    }
    const auto elapsed = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
    return elapsed / paints;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BrovaneLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 160, 180, true);

    std::printf ("LabeledKnob paint, knob size 64 (microseconds per paint)\n");
    std::printf ("%-6s %-8s %12s %14s\n", "kind", "from", "cached", "after resize");
    for (int skinKind = 0; skinKind <= 17; ++skinKind)
    {
        if (skinKind == 8 || skinKind == 15)
            continue;
        for (const bool stepped : { false, true })
        {
            if (stepped && skinKind != 14)
                continue;
            brovane::CircuitSkin skin = *brovane::circuitSkin (0);
            skin.knobKind = skinKind;

            LabeledKnob knob ("THRESHOLD", " dB");
            knob.setLookAndFeel (&lookAndFeel);
            knob.setSkin (&skin);
            knob.setBounds (0, 0, 160, 180);
            knob.setKnobSize (64.0f);
            knob.slider.setRange (0.0, 1.0);
            knob.setTickLabels ({ "0", "2", "4", "6", "8", "10" });
            if (stepped)
                knob.setSteppedValues ({ 0.0, 0.25, 0.5, 1.0 }, {});

            microsecondsPerPaint (knob, image, 20, false); // art decoded, layers built
            const auto cached = microsecondsPerPaint (knob, image, 300, false);
            const auto rebuilt = microsecondsPerPaint (knob, image, 60, true);
            std::printf ("%-6d %-8s %12.1f %14.1f\n", knob.resolveKnobKind(),
                         (juce::String (skinKind) + (stepped ? " step" : "")).toRawUTF8(), cached, rebuilt);
            knob.setLookAndFeel (nullptr);
        }
    }
    return 0;
}
