// The cost of the refresh tick's computations with every panel visible: the VU rings, the
// rail levels, the 91-point transfer curve, the key states that follow the parameters and the
// all-buttons-in rule, over the real processor and the tests' stand-in controls. Prints figures;
// asserts nothing.
#include "editor/RefreshLogic.h"
#include "controls/RailMeter.h"
#include "controls/VUMeter.h"
#include "processor/TarnelCompressorProcessor.h"
#include "tests/editor/WiringFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& tree = p.parameters;

    wiringtest::Controls c (tree);
    auto& controls = c.view;
    brovane::VUMeter vu;
    brovane::GrRailMeter rails;
    int lastAllButtonsIn = -1;

    const int ticks = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i)
    {
        p.inputPeakMax = 0.5f;
        p.outputPeak[0] = 0.25f;
        brovane::refresh::pushMeterRings (p, vu);
        brovane::refresh::updateRailLevels (p, rails);
        brovane::refresh::updateVuCurve (p, 0, vu);
        brovane::refresh::refreshKeyStates (tree, 0, controls);
        brovane::refresh::applyAllButtonsInRule (tree, 0, lastAllButtonsIn);
    }
    const double us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count() / ticks;
    std::printf ("refresh tick computations (rings, rails, 91-point curve, key states): %.2f us per tick\n", us);
    return 0;
}
