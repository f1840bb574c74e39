// The cost of the refresh tick's computations with every panel visible: the VU rings, the
// rail levels, the 91-point transfer curve, the key states that follow the parameters and the
// all-buttons-in rule, over the real processor. Prints figures; asserts nothing.
#include "editor/EditorControls.h"
#include "editor/RefreshLogic.h"
#include "controls/RailMeter.h"
#include "controls/VUMeter.h"
#include "processor/TarnelCompressorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& tree = p.parameters;

    LabeledKnob threshold { "THRESHOLD", " dB" }, ratio { "RATIO", ":1" }, makeup { "MAKE UP", " dB" }, knee { "KNEE", "" },
        attack { "ATTACK", " ms" }, release { "RELEASE", " ms" }, character { "CHARACTER", "%" }, mix { "MIX", "%" },
        input { "INPUT GAIN", " dB" }, output { "OUTPUT GAIN", " dB" }, scHpf { "SC HPF", " Hz" }, scLpf { "SC LPF", " Hz" },
        timeConstant { "TIME CONSTANT", "" }, arSelect { "", "" }, thresholdB { "THRESHOLD", " dB" },
        timeConstantB { "TIME CONSTANT", "" }, makeupB { "MAKE UP", " dB" };
    ScrewTrim dcTrim, dcTrimB;
    juce::TextButton link, autoGain, autoRelease, outComp, comp, limit, allIn, scInt, scExt, scListen, scOff;
    StepSelector fourWay (tree, "stereoMode", { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, "Stereo Mode");
    StepSelector twoWay (tree, "stereoMode", { "Link", "Dual" }, "Stereo Mode", { 1.0f / 3.0f, 0.0f });
    StepSelector audio (tree, "el8Audio", { "Off", "Dist 2", "Dist 3" }, "Audio Mode");
    juce::Component ratioBlock;
    brovane::wiring::EditorControls controls {
        threshold, ratio, makeup, knee, attack, release, character, mix, input, output, scHpf, scLpf, timeConstant,
        arSelect, thresholdB, timeConstantB, makeupB, dcTrim, dcTrimB,
        link, autoGain, autoRelease, outComp, comp, limit, allIn, scInt, scExt, scListen, scOff,
        &fourWay, &twoWay, &audio, ratioBlock, {}
    };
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
