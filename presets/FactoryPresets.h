#pragma once

// The factory presets compiled into the plug-in: single-slot presets (applied to slot 1) and
// chain presets (several slots, lanes and section blends), plus the vocabularies the preset
// list and browser show. Settings are in each parameter's plain unit; NaN and -1 mean "leave
// the default".

#include "processor/dsp/CircuitRegistry.h"

#include <array>
#include <cstdint>

namespace presets
{
// Float settings of a row, in table order.
enum FactorySetting
{
    setThreshold,
    setRatio,
    setAttack,
    setRelease,
    setKnee,
    setMix,
    setDistortion,
    setMakeupGain,
    setScHPF,
    setScLPF,
    numFactorySettings
};

// Switches of a row, in table order. The time-constant field stores timeConstant + 1.
enum FactorySwitch
{
    swAutoRelease,
    swTimeConstant,
    swStereoMode,
    swOptoMode,
    swAllButtonsIn,
    swEl8Audio,
    swScExternal,
    numFactorySwitches
};

struct FactoryPreset
{
    const char* name; // UTF-8
    int circuit;
    int instrument;
    uint32_t goals;
    float grLo, grHi;
    const char* note; // UTF-8
    bool partial;
    std::array<float, numFactorySettings> settings;
    std::array<int, numFactorySwitches> switches;
};

struct FactoryChainSlot
{
    int circuit;
    int lane; // 0 in series, 1..4 branch lane of the first parallel section
    std::array<float, numFactorySettings> settings;
    std::array<int, numFactorySwitches - 1> switches; // no scExternal
};

struct FactoryChainPreset
{
    const char* name;
    int instrument;
    uint32_t goals;
    float grLo, grHi;
    const char* note;
    int chainSize; // 1..4
    std::array<FactoryChainSlot, 4> slots;
    std::array<float, 5> blends; // sectionMix1..5
};

constexpr int numFactorySingles = 125;
constexpr int numFactoryChains = 11;

const std::array<FactoryPreset, numFactorySingles>& factorySingles();
const std::array<FactoryChainPreset, numFactoryChains>& factoryChains();

// Vocabularies shown by the list and the browser.
constexpr int numInstruments = 6;
constexpr int numGoals = 7;
using ::numCircuits;                       // the circuit registry's count
const char* instrumentName (int code);     // "Vocals" .. "Keys & Other"; "" outside 0..5
const char* goalName (int bit);            // "Punch" .. "Utility"; "" outside 0..6
const char* presetCircuitName (int index); // "KV-D1" .. "KV-1B"; "" outside 0..8
} // namespace presets
