#pragma once

// Per-circuit voicing of the saturation stage, one row per circuit index 0..8: harmonic
// weights, tone shaping at full drive, drive curve and output compensation.

#include "processor/dsp/CircuitRegistry.h"

#include <array>
#include <cstddef>

struct SaturationVoicing
{
    const char* name;
    double k2;         // weight of the squared term
    double k3;         // weight of the cubed term
    double lowShelfHz; // 0: no low shelf
    double lowShelfDb; // at full drive
    double peakHz;     // 0: no peak
    double peakQ;
    double peakDb;         // at full drive
    double highShelfHz;    // 0: no high shelf
    double highShelfDb;    // at full drive
    double driveExponent;  // applied to the smoothed drive
    double compensationDb; // output reduction at full shaped drive
};

inline constexpr int numSaturationVoicings = numCircuits;

// clang-format off
inline constexpr std::array<SaturationVoicing, numSaturationVoicings> saturationVoicings { {
    //  name       k2     k3     lowHz  lowDb  peakHz  Q    peakDb highHz  highDb  exp   compDb
    { "CRYSTAL", 0.048, 0.024,     0,   0,      0,   0.7,  0,   12000,  1.2,   0.75, 0.15 },
    { "PUNCH",   0.096, 0.26,    200,   1.2, 4000,   0.7,  0.5,     0,  0,     0.75, 0.98 },
    { "DRIVE",   0.11,  0.08,    120,   0.8,    0,   0.7,  0,   10000,  0.8,   0.75, 0.5  },
    { "BITE",    0.152, 0.266,     0,   0,   3000,   0.8,  1.2,     0,  0,     0.75, 0.35 },
    { "GRIT",    0.176, 0.304,   150,   0.6, 3000,   0.8,  1.4,     0,  0,     0.75, 0.55 },
    { "SILK",    0.16,  0.05,    120,   1.4,    0,   0.7,  0,   11000,  0.9,   0.75, 0.6  },
    { "GLOW",    0.2,   0.13,    100,   1.6,    0,   0.7,  0,       0,  0,     0.75, 0.85 },
    { "CRUSH",   0.14,  0.22,      0,   0,   4500,   0.7,  1,       0,  0,     0.65, 0.72 },
    { "VELVET",  0.17,  0.045,   130,   1.2,    0,   0.7,  0,   11000,  0.7,   0.75, 0.55 },
} };
// clang-format on

// The row of a circuit index; indices outside 0..8 are clamped.
inline const SaturationVoicing& saturationVoicing (int index) noexcept
{
    return saturationVoicings[(std::size_t) clampCircuitIndex (index)];
}
