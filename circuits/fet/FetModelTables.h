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

// The detector constants in which the two models differ. Terms only one model's formula uses
// are 0 in the other.
struct FetDetectorVoicing
{
    double densityOnsetDb;        // reduction above which the density of reduction builds up, dB
    double buttonsBurstBase;      // all-buttons burst target at the fastest attack, dB
    double buttonsBurstAttackCut; // how much of it the slowest attack takes away, dB
    double burstTarget;           // burst target of the other settings, dB
    double tau1DensityWeight;     // release weight of the first program factor (against density)
    double tau1SecondWeight;      // of the second program factor (vintage)
    double tau1Floor;             // lower bound of the program factor (0 = none)
    double fastReleaseBase;       // fast release share at full density
    double fastReleaseDensity;    // its change with the lack of density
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

    FetDetectorVoicing detector;
};
