/*
    The per-circuit look records as raw data: one row per circuit index 0 to 8, then the
    default row used for any other index. Colours are ARGB words (alpha in the top byte).
*/
#pragma once

#include "processor/dsp/CircuitRegistry.h"

#include <cstdint>

namespace brovane
{
struct CircuitSkinRow
{
    int style;
    int knobKind;
    std::uint32_t ink;
    std::uint32_t labelColour;
    std::uint32_t tickColour;
    std::uint32_t scaleColour;
    bool darkInk;
    bool hardwareKeys;
};

constexpr int circuitSkinCount = numCircuits;

// Rows 0..8 by circuit index; row 9 is the default record.
constexpr CircuitSkinRow circuitSkinRows[circuitSkinCount + 1] = {
    { 7, 3, 0xffcfd4da, 0xff9aa1a9, 0xccc4cdd2, 0xffb9c4cb, false, false },  // BrovaneDigital
    { 1, 5, 0xfff2f2f2, 0xfff2f2f2, 0xebe8e8e6, 0xff9d9da3, false, true },   // ClassicVCA
    { 2, 7, 0xfff2f2f2, 0xfff2f2f2, 0xebe8e8e6, 0xff9d9da3, false, true },   // VintageVCA
    { 0, 1, 0xffb9b9bd, 0xffa8a8ad, 0xd9969696, 0xff9d9da3, false, false },  // StudioFET
    { 3, 1, 0xff24241f, 0xff2a2a24, 0xcc2e2e28, 0xff2c2c26, true, false },   // VintageFET
    { 4, 9, 0xff24241f, 0xff2a2a24, 0xcc2e2e28, 0xff2c2c26, true, false },   // TT2A
    { 5, 11, 0xffe8e0cc, 0xffe4dcc8, 0xcce4dcc8, 0xffded6c2, false, false }, // KV670
    { 6, 14, 0xfff4f4f4, 0xfff2f2f2, 0xd9f0f0f0, 0xffe8e8e8, false, false }, // KVEL8
    { 8, 16, 0xffcfd4da, 0xff9aa1a9, 0xccc4cdd2, 0xffb9c4cb, false, false }, // TT1B
    { 0, 0, 0xffb9b9bd, 0xffa8a8ad, 0xd9969696, 0xff9d9da3, false, false },  // default
};
} // namespace brovane
