#pragma once

// The thirty-four parameters declared in each slot's block, in host order. Slot 1's ids and
// names are given; the other slots derive theirs with slotParameterId and slotParameterName.
// The lane parameter, the thirty-fifth per-slot control, is declared in a block of its own.

#include "ParameterTexts.h"

#include <array>

enum class SlotParameterKind
{
    linearFloat, // float with step and skew
    attackTime,  // float 0..200 ms with the attack's own mapping and snapping
    toggle,      // bool
    choice       // choice; the default is an item index
};

using ValueTextFunction = juce::String (*) (float value, int maximumLength);

struct SlotParameterSpec
{
    const char* baseId;
    const char* name;
    SlotParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float skew;
    float defaultValue;               // natural units; item index for a choice; 0 or 1 for a bool
    ValueTextFunction valueText;      // null: the framework's default text
    std::array<const char*, 9> items; // choice items, unused entries null
};

namespace SlotParameterTable
{
using K = SlotParameterKind;

constexpr std::array<SlotParameterSpec, 34> block{{
    {"circuitType", "Circuit Type", K::choice, 0, 8, 1, 1, 0, nullptr, {"KV-D1", "KV-160", "KV-4K", "KV-76", "KV-76B", "KV-2A", "KV-670", "KV-DST", "KV-1B"}},
    {"inputGain", "Input Gain", K::linearFloat, -20.0f, 20.0f, 0.1f, 1.0f, 0.0f, decibelValueText, {}},
    {"threshold", "Threshold", K::linearFloat, -60.0f, 0.0f, 0.1f, 1.0f, -30.0f, decibelValueText, {}},
    {"ratio", "Ratio", K::linearFloat, 1.0f, 40.0f, 0.1f, 0.28f, 4.0f, ratioValueText, {}},
    {"makeupGain", "Makeup Gain", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, decibelValueText, {}},
    {"knee", "Knee", K::linearFloat, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f, percentValueText, {}},
    {"dcThreshold", "DC Threshold", K::linearFloat, 0.0f, 1.0f, 0.001f, 1.0f, 0.861f, dcThresholdValueText, {}},
    {"dcThresholdB", "DC Threshold B", K::linearFloat, 0.0f, 1.0f, 0.001f, 1.0f, 0.861f, dcThresholdValueText, {}},
    {"attack", "Attack", K::attackTime, 0.0f, 200.0f, 0.0f, 1.0f, 10.0f, attackValueText, {}},
    {"release", "Release", K::linearFloat, 5.0f, 5000.0f, 1.0f, 0.3f, 100.0f, releaseValueText, {}},
    {"autoGain", "Auto Gain", K::choice, 0, 2, 1, 1, 0, nullptr, {"Off", "0 dB", "-12 dB"}},
    {"autoRelease", "Auto Release", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"distortion", "Character", K::linearFloat, 0.0f, 1.0f, 0.005f, 1.0f, 0.0f, characterValueText, {}},
    {"mix", "Mix", K::linearFloat, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, percentValueText, {}},
    {"outputGain", "Output Gain", K::linearFloat, -50.0f, 50.0f, 0.1f, 1.0f, 0.0f, decibelValueText, {}},
    {"scHPF", "SC High Pass", K::linearFloat, 20.0f, 2000.0f, 1.0f, 0.3f, 20.0f, highPassValueText, {}},
    {"scLPF", "SC Low Pass", K::linearFloat, 500.0f, 20000.0f, 1.0f, 0.3f, 20000.0f, lowPassValueText, {}},
    {"scListen", "SC Listen", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"scOff", "SC Filters Off", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"scExternal", "SC External", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"optoMode", "Opto Mode", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"allButtonsIn", "All Buttons In", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"timeConstant", "Time Constant", K::choice, 0, 5, 1, 1, 0, nullptr, {"1", "2", "3", "4", "5", "6"}},
    {"stereoMode", "Stereo Mode", K::choice, 0, 3, 1, 1, 1, nullptr, {"Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S"}},
    {"arSelect", "Attack/Release Select", K::choice, 0, 2, 1, 1, 2, nullptr, {"Fixed", "Fix./Man.", "Manual"}},
    {"thresholdB", "Threshold B", K::linearFloat, -60.0f, 0.0f, 0.1f, 1.0f, -30.0f, decibelValueText, {}},
    {"timeConstantB", "Time Constant B", K::choice, 0, 5, 1, 1, 0, nullptr, {"1", "2", "3", "4", "5", "6"}},
    {"makeupGainB", "Makeup Gain B", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, decibelValueText, {}},
    {"ctrlLink", "Control Link", K::toggle, 0, 1, 1, 1, 1, nullptr, {}},
    {"outComp", "Output Compensates Makeup", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"outCompRef", "Output Compensation Reference", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, nullptr, {}},
    {"el8Audio", "DST Audio Mode", K::choice, 0, 2, 1, 1, 0, nullptr, {"Off", "Dist 2", "Dist 3"}},
    {"slotBypass", "Slot Bypass", K::toggle, 0, 1, 1, 1, 0, nullptr, {}},
    {"slotRail", "Slot Lane", K::choice, 0, 2, 1, 1, 0, nullptr, {"Serial", "Rail A", "Rail B"}},
}};
} // namespace SlotParameterTable
