/*
 * Supplies the hooks that the shared FET loop calls for each block handed to processSamples():
 * detector gain, lookahead lead, LED gain, cell reduction and side-chain tilt. Four of the five
 * change their behaviour with all buttons in; the cell reduction does not. prepare() derives the
 * rate-dependent steps and offsets, then resets.
 */
#include "StudioFET.h"

#include "FetCircuitLoop.h"

#include "StudioFETTables.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

StudioFET::StudioFET()
    : FetCircuit (studioFetTables)
{
    for (auto& f : tiltLow120)
        f.setCutoff (120.0, sampleRate);
    for (auto& f : tiltLow450)
        f.setCutoff (450.0, sampleRate);
}

void StudioFET::prepare (double newSampleRate, int)
{
    prepareCommon (newSampleRate);
    const double sr = sampleRate;

    c8k = 1.0 - OnePoleFilter::coefficientFor (8000.0, sr);
    allInGrStep = smoothingStep (0.15, sr);
    gainSmoothStep = smoothingStep (0.00002, sr);
    for (auto& f : tiltLow120)
        f.setCutoff (120.0, sr);
    for (auto& f : tiltLow450)
        f.setCutoff (450.0, sr);
    leadNormal = fetNearest (sr * 0.00008);
    spikeOffset = fetNearest (sr * 0.0007);

    reset();
}

void StudioFET::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    processSamples (*this, left, right, sideLeft, sideRight, numSamples);
}

void StudioFET::reset()
{
    resetCommon();
    for (auto& f : tiltLow120)
        f.reset();
    for (auto& f : tiltLow450)
        f.reset();
}

double StudioFET::conditionGain (double uL, double uR) noexcept
{
    // All-buttons smoothing: from 13 dB of average reduction on, the gain moves through an
    // 8 kHz one-pole (fully from 17 dB).
    double e = detector.getDetectorGain();
    if (allButtonsIn)
    {
        allInGrDb += (detector.getReductionDb() - allInGrDb) * allInGrStep;
        const double w = std::clamp ((allInGrDb - 13.0) * 0.25, 0.0, 1.0);
        // The factor slides from 1 (gain passes unchanged) to c8k (full one-pole). At 15 dB, w is
        // 0.5 and the factor is halfway between them.
        e = prevGain + (1.0 - w * (1.0 - c8k)) * (e - prevGain);
    }
    // Stored with the buttons out too, so engaging them starts the smoothing from the latest gain.
    prevGain = e;

    return conditionModes (e, uL, uR);
}

int StudioFET::conditionedLead (int writeIndex) const noexcept
{
    // With all buttons in, the lead follows the detector's rise indicator.
    if (! allButtonsIn)
        return leadNormal;
    const double s = ringAhead (writeIndex, spikeOffset).spike;
    // In ms before scaling to samples: a spike of 0 gives 0.1, a spike of 1 gives 0.7, as far
    // ahead as spikeOffset looks.
    return fetNearest (sampleRate * (0.1 + 0.6 * s) * 0.001);
}

double StudioFET::smoothLedGain (double e) noexcept
{
    if (! allButtonsIn)
        return e;
    allInGainSmooth += (e - allInGainSmooth) * gainSmoothStep;
    return allInGainSmooth;
}

double StudioFET::cellReduction (double e) const noexcept
{
    // The cell sees the reduction without the detector's slow bias.
    const double bias = detector.getBiasDb();
    // Multiplying by the bias undoes its share: gain 0.25 with 6 dB of bias becomes about 0.5, so
    // the reduction is 0.5 and not 0.75. The cap at 1 keeps it from going negative.
    return 1.0 - std::min ((bias != 0.0 ? fetDbToGain (bias) : 1.0) * e, 1.0);
}

void StudioFET::shapeSidechain (double& cL, double& cR) noexcept
{
    // The tilt filters follow every sample; the tilt acts with all buttons in.
    const double lowL = tiltLow120[0].process (cL), highL = tiltLow450[0].process (cL);
    const double lowR = tiltLow120[1].process (cR), highR = tiltLow450[1].process (cR);
    if (allButtonsIn)
    {
        // cL - highL is the part above 450 Hz. The lowest frequencies end up at 1.17 times, the
        // highest near 0.88.
        cL = cL + 0.17 * lowL - 0.12 * (cL - highL);
        cR = cR + 0.17 * lowR - 0.12 * (cR - highR);
    }
}
