#pragma once

// Level offsets (dB) per circuit index: how much louder or quieter each model sounds than its
// static curve says once it reduces by 6 dB or more. Used by the circuit-switch estimate.

#include "processor/dsp/CircuitRegistry.h"

#include <array>

inline constexpr std::array<double, numCircuits> switchLevelOffsets { {
    1.32,  // 0 BrovaneDigital
    2.65,  // 1 ClassicVCA
    2.58,  // 2 VintageVCA
    -2.06, // 3 StudioFET
    -1.42, // 4 VintageFET
    -1.37, // 5 TT2A
    -1.32, // 6 KV670
    -1.17, // 7 KVEL8
    1.28,  // 8 TT1B
} };
