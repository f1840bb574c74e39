#include "VintageFET.h"

#include "FetCircuitLoop.h"

#include "VintageFETTables.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

VintageFET::VintageFET()
    : FetCircuit (vintageFetTables)
{
    dipDepth = 1.0 - std::pow (10.0, -0.04);
    for (auto& f : dipLow2500)
        f.setCutoff (2500.0, sampleRate);
    for (auto& f : dipLow300)
        f.setCutoff (300.0, sampleRate);
}

void VintageFET::prepare (double newSampleRate, int)
{
    prepareCommon (newSampleRate);
    const double sr = sampleRate;

    c8k = 1.0 - OnePoleFilter::coefficientFor (8000.0, sr);
    c700 = 1.0 - OnePoleFilter::coefficientFor (700.0, sr);
    allInGrStep = smoothingStep (0.15, sr);
    allIn5msStep = smoothingStep (0.005, sr);
    for (auto& f : dipLow2500)
        f.setCutoff (2500.0, sr);
    for (auto& f : dipLow300)
        f.setCutoff (300.0, sr);
    leadNormal = fetNearest (sr * 0.00006);
    leadAllButtons = fetNearest (sr * 0.00015);

    reset();
}

void VintageFET::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    processSamples (*this, left, right, sideLeft, sideRight, numSamples);
}

void VintageFET::reset()
{
    resetCommon();
}

double VintageFET::conditionGain (double uL, double uR) noexcept
{
    // All-buttons smoothing: from 13 dB of average reduction on, the gain moves through a
    // one-pole whose corner slides from 8 kHz to 700 Hz between 26 and 34 dB of short-term
    // reduction.
    double e = detector.getDetectorGain();
    if (allButtonsIn && c700 < 1.0)
    {
        const double r = detector.getReductionDb();
        allInGrDb += (r - allInGrDb) * allInGrStep;
        allInGr5Db += (r - allInGr5Db) * allIn5msStep;
        const double k = 1.0 - std::clamp ((allInGr5Db - 26.0) / 8.0, 0.0, 1.0);
        const double coefficient = c700 + k * (c8k - c700);
        const double w = std::clamp ((allInGrDb - 13.0) * 0.25, 0.0, 1.0);
        e = prevGain + (1.0 - w * (1.0 - coefficient)) * (e - prevGain);
    }
    prevGain = e;

    return conditionModes (e, uL, uR);
}

int VintageFET::conditionedLead (int) const noexcept
{
    return allButtonsIn ? leadAllButtons : leadNormal;
}

void VintageFET::shapeCellOutput (double e, double& hL, double& hR) noexcept
{
    // Mid dip: the filters follow every sample, the dip acts with all buttons in. There is no
    // bias stage here; a gain above 1 gives a negative reduction, which the cell treats as none.
    const double bandL = dipLow2500[0].process (hL) - dipLow300[0].process (hL);
    const double bandR = dipLow2500[1].process (hR) - dipLow300[1].process (hR);
    const double depth = dipDepth * std::clamp ((1.0 - e) / 0.3, 0.0, 1.0);
    if (allButtonsIn && depth > 1e-6)
    {
        hL -= bandL * depth;
        hR -= bandR * depth;
    }
}
