#pragma once

// The nine circuit models, one row each in circuit-index order (the order of the circuitType
// parameter's choices): the index, the name the user sees, the class that models it and the
// traits by which it describes its front panel. The folder under circuits/ is named after the
// class, except that the two FET models share circuits/fet/. circuits/CircuitFactory.h builds
// the model of an index.
//
// Every list of circuits, every circuit count and every per-circuit question outside the
// circuits' own code reads this table, its named indices and the predicates below; no code
// compares a circuit index with a number. Without JUCE and without the circuits' headers, so
// the parameter layout and the tools read the names from here.

#include "CircuitTraits.h"

#include <array>
#include <cmath>
#include <initializer_list>

// Circuit indices, in the order of the circuitType parameter.
enum CircuitIndex : int
{
    circuitBrovaneDigital = 0,
    circuitClassicVCA = 1,
    circuitVintageVCA = 2,
    circuitStudioFET = 3,
    circuitVintageFET = 4,
    circuitTT2A = 5,
    circuitKV670 = 6,
    circuitKVEL8 = 7,
    circuitTT1B = 8,
    numCircuits = 9
};

struct CircuitInfo
{
    CircuitIndex index;
    const char* displayName; // "KV-D1": the circuitType choice, buttons, chips, presets, controller
    const char* className;   // "BrovaneDigital": the model's class
    CircuitTraits traits;
};

namespace circuitregistry
{
// A traits record with the given flags set and the side-chain high-pass range's top (Hz).
constexpr CircuitTraits traitsWith (std::initializer_list<bool CircuitTraits::*> flags, double scHighPassMax) noexcept
{
    CircuitTraits t;
    for (auto flag : flags)
        t.*flag = true;
    t.scHighPassMax = scHighPassMax;
    return t;
}

using T = CircuitTraits;

// clang-format off
inline constexpr std::array<CircuitInfo, numCircuits> rows { {
    { circuitBrovaneDigital, "KV-D1",  "BrovaneDigital", traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasKnee, &T::hasAutoRelease, &T::hasScLowPass }, 2000.0) },
    { circuitClassicVCA,     "KV-160", "ClassicVCA",     traitsWith ({ &T::hasRatio }, 2000.0) },
    { circuitVintageVCA,     "KV-4K",  "VintageVCA",     traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasAutoRelease }, 500.0) },
    { circuitStudioFET,      "KV-76",  "StudioFET",      traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasAllButtonsIn, &T::inputCaption }, 2000.0) },
    { circuitVintageFET,     "KV-76B", "VintageFET",     traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasAllButtonsIn, &T::inputCaption }, 2000.0) },
    { circuitTT2A,           "KV-2A",  "TT2A",           traitsWith ({ &T::hasOptoMode, &T::peakReductionCaption }, 2000.0) },
    { circuitKV670,          "KV-670", "KV670",          traitsWith ({ &T::hasTimeConstant, &T::hasStereoMode, &T::hasLinkedPair, &T::hasDcTrims }, 500.0) },
    { circuitKVEL8,          "KV-DST", "KVEL8",          traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasStereoMode, &T::hasAudioMode }, 2000.0) },
    { circuitTT1B,           "KV-1B",  "TT1B",           traitsWith ({ &T::hasRatio, &T::hasAttack, &T::hasRelease, &T::hasArSelect }, 2000.0) },
} };
// clang-format on

constexpr bool rowsInIndexOrder()
{
    for (int i = 0; i < numCircuits; ++i)
        if (rows[(size_t) i].index != i)
            return false;
    return true;
}
static_assert (rowsInIndexOrder(), "row i of the registry is circuit index i");
} // namespace circuitregistry

// The registry: row i is circuit index i.
inline constexpr const std::array<CircuitInfo, numCircuits>& circuitRegistry = circuitregistry::rows;

// The display names in index order: the circuitType parameter's choices.
inline constexpr std::array<const char*, numCircuits> circuitDisplayNames = [] {
    std::array<const char*, numCircuits> names {};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = circuitRegistry[i].displayName;
    return names;
}();

// Whether an index names a circuit (0..8).
constexpr bool isCircuitIndex (int index) noexcept { return index >= 0 && index < numCircuits; }

// The index limited to 0..8.
constexpr int clampCircuitIndex (int index) noexcept
{
    if (index < 0)
        return 0;
    return index < numCircuits ? index : numCircuits - 1;
}

// The row of a circuit index (clamped to 0..8).
constexpr const CircuitInfo& circuitInfo (int index) noexcept { return circuitRegistry[(size_t) clampCircuitIndex (index)]; }

// The traits row of a circuit index (0..8); any other index gives a record of all-false flags.
constexpr CircuitTraits circuitTraitsFor (int index) noexcept
{
    return isCircuitIndex (index) ? circuitRegistry[(size_t) index].traits : CircuitTraits {};
}

// The two models of the one FET design (StudioFET, VintageFET): the ratio button block with
// ALL, the FET attack and release ranges, the IN GAIN and OUT GAIN captions.
constexpr bool isFetCircuit (int index) noexcept { return index == circuitStudioFET || index == circuitVintageFET; }

// The circuit index of the circuitType parameter's plain value (the choice index as a number):
// rounded to the nearest integer (halves away from zero), limited to 0..8; not finite: 0.
inline int circuitIndexFromPlain (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return clampCircuitIndex ((int) std::lround (std::fmax (-1.0, std::fmin (value, (double) numCircuits))));
}

// The circuit index of the circuitType parameter's normalised value: value x 8 rounded to the
// nearest integer (halves to even), limited to 0..8; not finite: 0.
inline int circuitIndexFromNormalised (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    const float scaled = std::fmax (-1.0f, std::fmin (value, 2.0f)) * (float) (numCircuits - 1);
    return clampCircuitIndex ((int) std::nearbyint (scaled));
}

// The circuitType parameter's normalised value of a circuit index (clamped to 0..8): index / 8.
constexpr float normalisedFromCircuitIndex (int index) noexcept
{
    return (float) clampCircuitIndex (index) / (float) (numCircuits - 1);
}
