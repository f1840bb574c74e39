#pragma once

// The thirty-five per-slot controls, one row each: the host parameter (id, name, kind, range,
// default, value text, choice items, place in the slot's parameter block) and how the audio
// thread hands it on (smoothed or switched, the slot field it is written to, the circuit
// setter that follows, and any further step). Every per-slot list, mask and index is derived
// from this table: the layout, the id list for visiting a slot, the listened, smoothed and
// switch ids, the dispatch, the push of all settings into a circuit and the hold bits.
//
// The rows stand in the order in which code visits every control of one slot (slot reset,
// slot copy, pushing settings); the host order is each row's blockPosition.
//
// Slot 1's ids and names are given; the other slots derive theirs with slotParameterId and
// slotParameterName. The lane (blockPosition -1) is declared in a block of its own.

#include "CompressorSlot.h"
#include "processor/ids/SlotBaseIds.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

enum class SlotParameterKind
{
    linearFloat, // float with step and skew
    attackTime,  // float 0..200 ms with the attack's own mapping and snapping
    toggle,      // bool
    choice,      // choice; the default is an item index
    integer      // int from minimum to maximum
};

// The value text of a float parameter (none: the framework's default text).
enum class SlotValueText
{
    none,
    decibel,
    ratio,
    percent,
    dcThreshold,
    attack,
    release,
    character,
    highPass,
    lowPass
};

// How the audio thread takes a control: glided every sub-block, applied once per change, or
// read where it is needed (routing, bypass, the level-compensation reference).
enum class SlotDispatch
{
    none,
    smoothed,
    switched
};

// What follows writing the field and calling the circuit setter.
enum class SlotFollowUp
{
    none,
    outputGain,    // the slot recomputes its output gain
    drive,         // the Character amount is routed again
    saturationMix, // the saturation stage's mix follows
    scHighPass,    // the circuit's side-chain high-pass follows scHPF and scOff
    scLowPass,     // the circuit's side-chain low-pass follows scLPF, scOff and the traits
    scFilters,     // both side-chain filters
    snapshot,      // a changed value first starts KV670's snapshot crossfade
    audioMode,     // KVEL8's audio mode and the drive routing
    allButtonsIn,  // the processor recomputes all-buttons-in (switch, or the FET ratio)
    circuit        // the processor switches the circuit
};

struct SlotControlRow
{
    const char* baseId;
    const char* name;
    SlotParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float skew;
    float defaultValue; // natural units; item index for a choice; 0 or 1 for a bool
    SlotValueText valueText;
    std::array<const char*, 9> items; // choice items, unused entries null
    int blockPosition;                // place in the slot's parameter block; -1: a block of its own

    SlotDispatch dispatch = SlotDispatch::none;
    RelaxedAtomic<double> CompressorSlot::*realField = nullptr;
    RelaxedAtomic<bool> CompressorSlot::*flagField = nullptr;
    RelaxedAtomic<int> CompressorSlot::*countField = nullptr;
    int countOffset = 0; // added to a count (the time constants count from 1)
    void (ICompressorCircuit::*realSetter) (double) = nullptr;
    void (ICompressorCircuit::*flagSetter) (bool) = nullptr;
    void (ICompressorCircuit::*countSetter) (int) = nullptr;
    SlotFollowUp followUp = SlotFollowUp::none;
    int switchBit = -1; // a switched control's bit in the change mask

    // The row with its audio-thread hand-over; bit is a switched control's change-mask bit.
    constexpr SlotControlRow real (SlotDispatch d, RelaxedAtomic<double> CompressorSlot::*field,
                                   void (ICompressorCircuit::*setter) (double), SlotFollowUp then = SlotFollowUp::none,
                                   int bit = -1) const
    {
        auto r = *this;
        r.dispatch = d;
        r.switchBit = bit;
        r.realField = field;
        r.realSetter = setter;
        r.followUp = then;
        return r;
    }
    constexpr SlotControlRow flag (int bit, RelaxedAtomic<bool> CompressorSlot::*field, void (ICompressorCircuit::*setter) (bool),
                                   SlotFollowUp then = SlotFollowUp::none) const
    {
        auto r = *this;
        r.switchBit = bit;
        r.dispatch = SlotDispatch::switched;
        r.flagField = field;
        r.flagSetter = setter;
        r.followUp = then;
        return r;
    }
    constexpr SlotControlRow count (int bit, RelaxedAtomic<int> CompressorSlot::*field, void (ICompressorCircuit::*setter) (int),
                                    SlotFollowUp then = SlotFollowUp::none, int offset = 0) const
    {
        auto r = *this;
        r.switchBit = bit;
        r.dispatch = SlotDispatch::switched;
        r.countField = field;
        r.countSetter = setter;
        r.followUp = then;
        r.countOffset = offset;
        return r;
    }
    constexpr SlotControlRow switched (int bit, SlotFollowUp then) const
    {
        auto r = *this;
        r.switchBit = bit;
        r.dispatch = SlotDispatch::switched;
        r.followUp = then;
        return r;
    }
};

namespace SlotControls
{
using K = SlotParameterKind;
using T = SlotValueText;
using D = SlotDispatch;
using F = SlotFollowUp;
using S = CompressorSlot;
using C = ICompressorCircuit;

constexpr std::array<const char*, 9> timeConstants { "1", "2", "3", "4", "5", "6" };

// clang-format off
constexpr SlotControlRow rows[] {
    SlotControlRow { "circuitType", "Circuit Type", K::choice, 0, numCircuits - 1, 1, 1, 0, T::none, circuitDisplayNames, 0 }
        .switched (0, F::circuit),
    SlotControlRow { "inputGain", "Input Gain", K::linearFloat, -20.0f, 20.0f, 0.1f, 1.0f, 0.0f, T::decibel, {}, 1 }
        .real (D::smoothed, &S::inputGain, &C::setInputGain),
    SlotControlRow { "threshold", "Threshold", K::linearFloat, -60.0f, 0.0f, 0.1f, 1.0f, -30.0f, T::decibel, {}, 2 }
        .real (D::smoothed, &S::threshold, &C::setThreshold),
    SlotControlRow { "ratio", "Ratio", K::linearFloat, 1.0f, 40.0f, 0.1f, 0.28f, 4.0f, T::ratio, {}, 3 }
        .real (D::smoothed, &S::ratio, &C::setRatio, F::allButtonsIn),
    SlotControlRow { "makeupGain", "Makeup Gain", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, T::decibel, {}, 4 }
        .real (D::smoothed, &S::makeupGain, &C::setMakeup, F::outputGain),
    SlotControlRow { "knee", "Knee", K::linearFloat, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f, T::percent, {}, 5 }
        .real (D::smoothed, &S::knee, &C::setKnee),
    SlotControlRow { "attack", "Attack", K::attackTime, 0.0f, 200.0f, 0.0f, 0.3f, 10.0f, T::attack, {}, 8 }
        .real (D::smoothed, &S::attack, &C::setAttack),
    SlotControlRow { "release", "Release", K::linearFloat, 5.0f, 5000.0f, 1.0f, 0.3f, 100.0f, T::release, {}, 9 }
        .real (D::smoothed, &S::release, &C::setRelease),
    SlotControlRow { "autoGain", "Auto Gain", K::choice, 0, 2, 1, 1, 0, T::none, { "Off", "0 dB", "-12 dB" }, 10 }
        .count (1, &S::autoGain, nullptr),
    SlotControlRow { "autoRelease", "Auto Release", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 11 }
        .flag (2, &S::autoRelease, &C::setAutoRelease),
    SlotControlRow { "distortion", "Character", K::linearFloat, 0.0f, 1.0f, 0.005f, 1.0f, 0.0f, T::character, {}, 12 }
        .real (D::smoothed, &S::distortion, nullptr, F::drive),
    SlotControlRow { "mix", "Mix", K::linearFloat, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, T::percent, {}, 13 }
        .real (D::smoothed, &S::mix, &C::setMix, F::saturationMix),
    SlotControlRow { "outputGain", "Output Gain", K::linearFloat, -50.0f, 50.0f, 0.1f, 1.0f, 0.0f, T::decibel, {}, 14 }
        .real (D::smoothed, &S::outputGain, nullptr, F::outputGain),
    SlotControlRow { "scHPF", "SC High Pass", K::linearFloat, 20.0f, 2000.0f, 1.0f, 0.3f, 20.0f, T::highPass, {}, 15 }
        .real (D::smoothed, &S::scHPF, nullptr, F::scHighPass),
    SlotControlRow { "scLPF", "SC Low Pass", K::linearFloat, 500.0f, 20000.0f, 1.0f, 0.3f, 20000.0f, T::lowPass, {}, 16 }
        .real (D::smoothed, &S::scLPF, nullptr, F::scLowPass),
    SlotControlRow { "scListen", "SC Listen", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 17 }
        .flag (4, &S::scListen, &C::setScListen),
    SlotControlRow { "scExternal", "SC External", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 19 }
        .flag (5, &S::scExternal, &C::setScExternal),
    SlotControlRow { "optoMode", "Opto Mode", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 20 }
        .flag (6, &S::optoMode, &C::setOptoMode),
    SlotControlRow { "allButtonsIn", "All Buttons In", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 21 }
        .switched (7, F::allButtonsIn),
    SlotControlRow { "timeConstant", "Time Constant", K::choice, 0, 5, 1, 1, 0, T::none, timeConstants, 22 }
        .count (8, &S::timeConstant, &C::setTimeConstant, F::snapshot, 1),
    SlotControlRow { "stereoMode", "Stereo Mode", K::choice, 0, 3, 1, 1, 1, T::none, { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, 23 }
        .count (9, &S::stereoMode, &C::setStereoMode, F::snapshot),
    SlotControlRow { "el8Audio", "DST Audio Mode", K::choice, 0, 2, 1, 1, 0, T::none, { "Off", "Dist 2", "Dist 3" }, 31 }
        .count (10, &S::el8Audio, nullptr, F::audioMode),
    SlotControlRow { "arSelect", "Attack/Release Select", K::choice, 0, 2, 1, 1, 2, T::none, { "Fixed", "Fix./Man.", "Manual" }, 24 }
        .count (11, &S::arSelect, &C::setArSelect),
    SlotControlRow { "thresholdB", "Threshold B", K::linearFloat, -60.0f, 0.0f, 0.1f, 1.0f, -30.0f, T::decibel, {}, 25 }
        .real (D::switched, &S::thresholdB, &C::setThresholdB, F::none, 12),
    SlotControlRow { "timeConstantB", "Time Constant B", K::choice, 0, 5, 1, 1, 0, T::none, timeConstants, 26 }
        .count (13, &S::timeConstantB, &C::setTimeConstantB, F::snapshot, 1),
    SlotControlRow { "makeupGainB", "Makeup Gain B", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, T::decibel, {}, 27 }
        .real (D::switched, &S::makeupGainB, &C::setMakeupB, F::none, 14),
    SlotControlRow { "ctrlLink", "Control Link", K::toggle, 0, 1, 1, 1, 1, T::none, {}, 28 }
        .flag (15, &S::ctrlLink, &C::setCtrlLink),
    SlotControlRow { "outComp", "Output Compensates Makeup", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 29 }
        .flag (17, &S::outComp, nullptr, F::outputGain),
    SlotControlRow { "outCompRef", "Output Compensation Reference", K::linearFloat, -20.0f, 50.0f, 0.1f, 1.0f, 0.0f, T::none, {}, 30 }
        .real (D::switched, &S::outCompRef, nullptr, F::outputGain, 16),
    SlotControlRow { "scOff", "SC Filters Off", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 18 }
        .flag (3, &S::scOff, nullptr, F::scFilters),
    SlotControlRow { "dcThreshold", "DC Threshold", K::linearFloat, 0.0f, 1.0f, 0.001f, 1.0f, 0.861f, T::dcThreshold, {}, 6 }
        .real (D::smoothed, &S::dcThreshold, &C::setDcThreshold),
    SlotControlRow { "dcThresholdB", "DC Threshold B", K::linearFloat, 0.0f, 1.0f, 0.001f, 1.0f, 0.861f, T::dcThreshold, {}, 7 }
        .real (D::switched, &S::dcThresholdB, &C::setDcThresholdB, F::none, 18),
    SlotControlRow { "slotRail", "Slot Lane", K::choice, 0, 2, 1, 1, 0, T::none, { "Serial", "Rail A", "Rail B" }, 33 },
    SlotControlRow { "slotLane", "Branch Lane", K::integer, 0, 6, 1, 1, 0, T::none, {}, -1 },
    SlotControlRow { "slotBypass", "Slot Bypass", K::toggle, 0, 1, 1, 1, 0, T::none, {}, 32 },
};
// clang-format on

constexpr int numRows = (int) std::size (rows);

constexpr int countWhere (SlotDispatch d)
{
    int n = 0;
    for (const auto& r : rows)
        n += r.dispatch == d ? 1 : 0;
    return n;
}

constexpr int numSmoothed = countWhere (SlotDispatch::smoothed);
constexpr int numSwitches = countWhere (SlotDispatch::switched);

constexpr int blockSize()
{
    int n = 0;
    for (const auto& r : rows)
        n += r.blockPosition >= 0 ? 1 : 0;
    return n;
}

// Per-slot parameters in a slot's block, and with the lane.
constexpr int numInBlock = blockSize();

template <SlotDispatch d, int n>
constexpr std::array<int, n> rowsWhere()
{
    std::array<int, n> out {};
    int k = 0;
    for (int i = 0; i < numRows; ++i)
        if (rows[(size_t) i].dispatch == d)
            out[(size_t) k++] = i;
    return out;
}

// Row indices of the smoothed controls in row order (a control's place is its smoothed index and
// hold bit) and of the switched controls by their bits.
constexpr auto smoothedRows = rowsWhere<SlotDispatch::smoothed, numSmoothed>();

constexpr std::array<int, numSwitches> rowsByBit()
{
    std::array<int, numSwitches> out {};
    for (auto& v : out)
        v = -1;
    for (int i = 0; i < numRows; ++i)
        if (const int b = rows[(size_t) i].switchBit; b >= 0 && b < numSwitches)
            out[(size_t) b] = i;
    return out;
}
constexpr auto switchRows = rowsByBit();

constexpr std::array<int, numInBlock> blockOrder()
{
    std::array<int, numInBlock> out {};
    for (auto& v : out)
        v = -1;
    for (int i = 0; i < numRows; ++i)
        if (const int p = rows[(size_t) i].blockPosition; p >= 0 && p < numInBlock)
            out[(size_t) p] = i;
    return out;
}

// Row indices in host order (the slot's parameter block).
constexpr auto hostOrder = blockOrder();

// The base ids of a list of row indices.
template <size_t N>
constexpr std::array<const char*, N> idsOf (const std::array<int, N>& list)
{
    std::array<const char*, N> ids {};
    for (size_t k = 0; k < N; ++k)
        ids[k] = rows[(size_t) list[k]].baseId;
    return ids;
}

constexpr int rowOf (std::string_view id)
{
    for (int i = 0; i < numRows; ++i)
        if (id == rows[(size_t) i].baseId)
            return i;
    return -1;
}

template <size_t N>
constexpr int placeIn (const std::array<int, N>& list, std::string_view id)
{
    for (size_t k = 0; k < N; ++k)
        if (id == rows[(size_t) list[k]].baseId)
            return (int) k;
    return -1;
}

constexpr int smoothedIndexOf (std::string_view id) { return placeIn (smoothedRows, id); }
constexpr int switchIndexOf (std::string_view id) { return placeIn (switchRows, id); }

constexpr bool wellFormed()
{
    for (int i = 0; i < numRows; ++i)
    {
        const auto& r = rows[(size_t) i];
        const std::string_view id = r.baseId;
        if (id.find ("_s") != std::string_view::npos || rowOf (id) != i)
            return false; // ids split at "_s" and are unique
        const int fields = (r.realField != nullptr) + (r.flagField != nullptr) + (r.countField != nullptr);
        if (fields > 1 || (r.dispatch == SlotDispatch::smoothed && r.realField == nullptr))
            return false;
        if ((r.realSetter != nullptr && r.realField == nullptr) || (r.flagSetter != nullptr && r.flagField == nullptr)
            || (r.countSetter != nullptr && r.countField == nullptr))
            return false; // a setter always follows its field
        if (r.dispatch == SlotDispatch::switched && fields == 0 && r.followUp == SlotFollowUp::none)
            return false; // a switch that does nothing
    }
    for (int p : hostOrder)
        if (p < 0)
            return false; // the block positions are 0 .. numInBlock - 1, each once
    for (int i = 0; i < numRows; ++i)
        if ((rows[(size_t) i].dispatch == SlotDispatch::switched) != (rows[(size_t) i].switchBit >= 0))
            return false; // switched controls, and only they, have a bit
    for (int r : switchRows)
        if (r < 0)
            return false; // the bits are 0 .. numSwitches - 1, each once
    return true;
}

static_assert (wellFormed(), "every row has a unique id, one field at most, and its block position");

// The ids the id scheme forms every slot's ids from are the rows' ids, in the rows' order.
constexpr bool holdsTheSchemeIds()
{
    if (numRows != (int) SlotBaseIds::all.size() || numInBlock != SlotBaseIds::numInBlock)
        return false;
    for (int i = 0; i < numRows; ++i)
        if (std::string_view (rows[(size_t) i].baseId) != SlotBaseIds::all[(size_t) i]
            || (rows[(size_t) i].blockPosition < 0) != (std::string_view (rows[(size_t) i].baseId) == SlotBaseIds::lane))
            return false;
    return true;
}
static_assert (holdsTheSchemeIds(), "processor/ids/SlotBaseIds.h lists the rows' ids in row order");
static_assert (numSmoothed <= 32 && numSwitches <= 32, "the hold and change masks have one bit per control");
static_assert (numRows == numInBlock + 1, "the lane alone stands outside the slot block");
static_assert (rowOf ("circuitType") == 0 && switchIndexOf ("circuitType") == 0, "a circuit switch is handled first");
} // namespace SlotControls

inline constexpr uint32_t CompressorSlot::holdMakeupBit = 1u << SlotControls::smoothedIndexOf ("makeupGain");
inline constexpr uint32_t CompressorSlot::holdOutputBit = 1u << SlotControls::smoothedIndexOf ("outputGain");
