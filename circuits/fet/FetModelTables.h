#pragma once

// The measured constants that distinguish the two FET models: per-set tables (index = ratio
// set 0..5), continuous tables on the ratio grid 4, 8, 12, 20, the static-curve corners of a
// continuous ratio and the side-chain emphasis voicing. Each model has one constant instance.

#include <array>

enum class FetVariant
{
    studio, // circuit 3
    vintage // circuit 4
};

struct FetModelTables
{
    FetVariant variant;
    int circuitIndex;

    std::array<double, 6> setOutputTrimDb; // dB
    std::array<double, 6> setCellGainDb;   // dB
    std::array<double, 6> setCellFreqHz;   // Hz
    std::array<double, 6> setCellK;
    std::array<double, 6> setCellP;
    std::array<double, 6> setCurveOffsetDb; // dB
    std::array<double, 6> setCurveSlope;

    std::array<double, 4> contCellK;
    std::array<double, 4> contCellP;

    // Knee offset (dB) and slope of the static curve at the ratio grid points.
    std::array<double, 4> contCurveOffsetDb;
    std::array<double, 4> contCurveSlope;

    // Side-chain emphasis: five band corners (Hz), stage gain (dB), output gain (dB).
    std::array<double, 5> scBandHz;
    double scStageDb;
    double scOutputDb;
};
