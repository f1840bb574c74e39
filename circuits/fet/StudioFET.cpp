#include "StudioFET.h"

#include "StudioFETTables.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

StudioFET::StudioFET() : FetCircuit (studioFetTables)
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

    ring.assign ((size_t) lookahead, Frame {});
    listenRing.assign ((size_t) lookahead, { 0.0, 0.0 });
    reset();
}

void StudioFET::reset()
{
    resetCommon();
    std::fill (ring.begin(), ring.end(), Frame {});
    std::fill (listenRing.begin(), listenRing.end(), std::array<double, 2> { 0.0, 0.0 });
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
        e = prevGain + (1.0 - w * (1.0 - c8k)) * (e - prevGain);
    }
    prevGain = e;

    return conditionModes (e, uL, uR);
}

double StudioFET::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    const int count = std::max (numSamples, 0);
    if (! prepared || left == nullptr || right == nullptr || ring.empty())
    {
        finishBlock (count);
        return meterValue;
    }

    const int osLatency = oversamplers[0].getLatency();
    for (auto& d : dryDelays)
        d.setDelay (osLatency);

    const bool external = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const int n = lookahead;
    const int leadMax = n - 1;
    const double sr = sampleRate;
    const auto wrap = [n] (int i) { return i >= n ? i - n : i; };
    std::array<double, Oversampler4x::factor> upL {}, upR {};

    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const double dryL = dryDelays[0].process ((double) inL);
        const double dryR = dryDelays[1].process ((double) inR);
        const double xL = gainPathInput (inL);
        const double xR = gainPathInput (inR);

        // The mid signal of the low-frequency modulation is taken before the limit.
        const double uL = std::isfinite ((double) inL * inputGain) ? (double) inL * inputGain : 0.0;
        const double uR = std::isfinite ((double) inR * inputGain) ? (double) inR * inputGain : 0.0;
        double e = conditionGain (uL, uR);

        // Lookahead rings.
        const int p = ringIndex;
        ring[(size_t) p] = { xL, xR, dryL, dryR, conditionedGain, e,
                             detector.getLevelLinear(), detector.getGapWeight(), detector.getSpike() };
        const int q = wrap (p + 1);
        const Frame& aligned = ring[(size_t) q];

        if (usesFastStages())
        {
            e = ring[(size_t) wrap (p + std::min (ratioSet.fastLead, leadMax) + 1)].combined;
        }
        else
        {
            int lead = leadNormal;
            if (allButtonsIn)
            {
                const double s = ring[(size_t) wrap (p + std::min (spikeOffset, leadMax) + 1)].spike;
                lead = fetNearest (sr * (0.1 + 0.6 * s) * 0.001);
            }
            e = ring[(size_t) wrap (p + std::min (lead, leadMax) + 1)].conditioned;
        }
        ringIndex = q;

        if (allButtonsIn)
        {
            allInGainSmooth += (e - allInGainSmooth) * gainSmoothStep;
            e = allInGainSmooth;
        }

        // The cell sees the reduction without the detector's slow bias.
        const double bias = detector.getBiasDb();
        const double rho = 1.0 - std::min ((bias != 0.0 ? fetDbToGain (bias) : 1.0) * e, 1.0);

        cell.beginSample (rho, aligned.level, aligned.gapWeight);
        oversamplers[0].upsample (e * aligned.inL, upL.data());
        oversamplers[1].upsample (e * aligned.inR, upR.data());
        cell.processFrame (upL.data(), upR.data());
        const double hL = oversamplers[0].downsample (upL.data());
        const double hR = oversamplers[1].downsample (upR.data());

        const double yL = dcBlock (0, std::clamp (hL, -10.0, 10.0));
        const double yR = dcBlock (1, std::clamp (hR, -10.0, 10.0));

        // Side chain.
        double cL = sidechain.process (external ? sidechainInput (sideLeft[i]) : xL, 0);
        double cR = sidechain.process (external ? sidechainInput (sideRight[i]) : xR, 1);
        const double lowL = tiltLow120[0].process (cL), highL = tiltLow450[0].process (cL);
        const double lowR = tiltLow120[1].process (cR), highR = tiltLow450[1].process (cR);
        if (allButtonsIn)
        {
            cL = cL + 0.17 * lowL - 0.12 * (cL - highL);
            cR = cR + 0.17 * lowR - 0.12 * (cR - highR);
        }

        const double level = detectorLevel (cL, cR);
        detector.comboMode = ratioSet.comboMode;
        detector.process (level, ratio, threshold, allButtonsIn);

        // Output.
        auto& listenSlot = listenRing[(size_t) p];
        listenSlot = { cL, cR };
        const auto& listened = listenRing[(size_t) q];
        if (scListen)
        {
            left[i] = finishListen (listened[0]);
            right[i] = finishListen (listened[1]);
        }
        else
        {
            left[i] = finishOutput (yL, aligned.dryL);
            right[i] = finishOutput (yR, aligned.dryR);
        }
    }

    finishBlock (count);
    return meterValue;
}
