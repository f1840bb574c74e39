#pragma once

// Measured data of the KV-D1 gain computer and its time-constant maps. The knee curves are the
// reduction (dB, before the ratio slope) for overshoots of -14 to +20 dB above the threshold in
// 1 dB steps; column c is the overshoot c - 14.

#include "processor/dsp/GrMeterBallistics.h"

namespace brovaneDigitalTables
{
constexpr int numRatios = 16;
constexpr int numReleasePositions = 6;
constexpr int numKneeRows = 4;
constexpr int kneeColumns = 35;
constexpr double kneeLowestOvershoot = -14.0; // dB, column 0
constexpr double kneeHighestOvershoot = 20.0; // dB, column 34

// Ratios of the slope map.
constexpr double ratioGrid[] = { 1, 1.3, 1.6, 2, 2.5, 3, 4, 5, 6, 8, 10, 13, 16, 20, 28, 40 };

// Slope of the knee curves for each grid ratio.
constexpr double slopeTable[] = { 0, 0.274, 0.384, 0.5045, 0.6013, 0.6698, 0.7661, 0.8082,
                                  0.8426, 0.8705, 0.8883, 0.9312, 0.9368, 0.9411, 0.9477, 0.9546 };

// Release times (ms) that map onto the release position 0, 0.2, ... 1.
constexpr double releasePositionGrid[] = { 27, 58, 143, 294, 581, 1490 };

// Knee setting times 36 at which each knee row applies in full.
constexpr double kneeGrid[] = { 0, 9, 18, 36 };

constexpr double kneeRow0[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0.0047, 0.4249, 1.1212, 1.9299, 2.7976, 3.7033, 4.6324, 5.5798, 6.5402, 7.5091, 8.487,
                                9.4697, 10.4588, 11.4515, 12.4456, 13.4445, 14.446, 15.4482, 16.4516, 17.4573, 18.464 };
constexpr double kneeRow1[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0.0074, 0.0483, 0.1593, 0.3571, 0.6534, 1.0557, 1.5696, 2.1974, 2.9389, 3.7901, 4.7,
                                5.6388, 6.5974, 7.5736, 8.5619, 9.5593, 10.5658, 11.5769, 12.5905, 13.6079, 14.6333,
                                15.6646, 16.7019, 17.745, 18.7937 };
constexpr double kneeRow2[] = { 0, 0, 0, 0, 0, 0,
                                0.0086, 0.0402, 0.1176, 0.2473, 0.4322, 0.6752, 0.9762, 1.3354, 1.7525, 2.2258, 2.7556,
                                3.3394, 3.9759, 4.6648, 5.4036, 6.1908, 7.0261, 7.908, 8.8284, 9.7736, 10.739, 11.7224,
                                12.7232, 13.7395, 14.769, 15.8108, 16.8635, 17.9258, 18.9962 };
constexpr double kneeRow3[] = { 0.0317, 0.0505, 0.0748, 0.105, 0.1508, 0.2345, 0.3613, 0.5325, 0.7483, 1.0089, 1.3137,
                                1.661, 2.0509, 2.4811, 2.9507, 3.4593, 4.0048, 4.586, 5.2022, 5.8528, 6.5358, 7.2503,
                                7.9955, 8.7699, 9.5735, 10.4054, 11.2637, 12.1481, 13.0572, 13.9906, 14.9476, 15.9266,
                                16.9275, 17.9471, 18.9808 };
constexpr const double* kneeCurves[numKneeRows] = { kneeRow0, kneeRow1, kneeRow2, kneeRow3 };

// Extra slope per dB of overshoot beyond +26 dB, per knee row.
constexpr double kneeTailExtra[numKneeRows] = { 0, 0, 0.063, 0.104 };

static_assert (sizeof (ratioGrid) / sizeof (ratioGrid[0]) == numRatios, "ratio grid size");
static_assert (sizeof (slopeTable) / sizeof (slopeTable[0]) == numRatios, "slope table size");
static_assert (sizeof (releasePositionGrid) / sizeof (releasePositionGrid[0]) == numReleasePositions, "release grid size");
static_assert (sizeof (kneeRow0) / sizeof (double) == kneeColumns, "knee row 0 size");
static_assert (sizeof (kneeRow1) / sizeof (double) == kneeColumns, "knee row 1 size");
static_assert (sizeof (kneeRow2) / sizeof (double) == kneeColumns, "knee row 2 size");
static_assert (sizeof (kneeRow3) / sizeof (double) == kneeColumns, "knee row 3 size");
static_assert (sizeof (kneeGrid) / sizeof (kneeGrid[0]) == numKneeRows, "knee grid size");
// The gain-reduction needle: time, natural frequency, damping, target delay, rise factor.
inline constexpr GrMeterBallistics::Shape needleShape { 0.12, 12.458333333333336, 0.65, 0.02, 1.0 };
} // namespace brovaneDigitalTables
