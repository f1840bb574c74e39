#pragma once

// Measured data of the two-channel variable-mu model: the DC-threshold trim (threshold
// offset, knee and slope scale over the trim's travel) and the six time constants.

#include "processor/dsp/GrMeterBallistics.h"

#include <array>

namespace kv670tables
{
struct TrimRow
{
    double position; // trim travel, 0..1
    double offsetDb; // threshold offset, dB
    double kneeDb;   // how far the output may still rise above the threshold, dB
    double scale;    // slope scale of the reduction
};

constexpr int trimRowCount = 12;

constexpr std::array<TrimRow, trimRowCount> trim { {
    { 0.0, 21.0, 1.7, 1.1 },
    { 0.1, 19.8, 1.6, 1.0 },
    { 0.2, 18.7, 1.7, 1.0 },
    { 0.3, 17.7, 1.7, 1.0 },
    { 0.4, 16.7, 1.7, 1.0 },
    { 0.5, 15.3, 2.0, 1.0 },
    { 0.6, 13.1, 2.5, 1.0 },
    { 0.7, 10.3, 3.5, 1.0 },
    { 0.8, 5.9, 5.5, 1.0 },
    { 0.861, 0.0, 10.0, 1.0 },
    { 0.9, -5.4, 15.0, 1.0 },
    { 1.0, -13.7, 28.0, 1.05 },
} };

// The calibrated centre of the trim, where the curve is exactly offset 0, knee 10, scale 1.
constexpr double trimCentre = 0.861;

struct TimeConstantRow
{
    double attack;          // attack constant of the detector law (not milliseconds)
    double releaseMs;       // detector release, ms
    double linkReleaseMs;   // release entering the stereo-link blend, ms
    double linkWeight;      // weight in the stereo-link blend
    double characterWeight; // weight of the presence colouring
};

constexpr int timeConstantCount = 6;

// Row k - 1 belongs to time constant k.
constexpr std::array<TimeConstantRow, timeConstantCount> timeConstants { {
    { 1.3, 118.0, 104.0, 2.0, 1.0 },
    { 1.3, 300.0, 300.0, 2.0, 0.45 },
    { 2.6, 790.0, 790.0, 4.0, 0.18 },
    { 5.2, 1850.0, 1850.0, 8.0, 0.106 },
    { 2.6, 180.0, 180.0, 2.0, 0.21 },
    { 1.3, 330.0, 330.0, 8.0, 0.54 },
} };
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.11, 13.590909090909092, 0.8, 0.02, 1.0 };
} // namespace kv670tables
