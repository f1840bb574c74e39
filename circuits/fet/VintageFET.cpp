#include "VintageFET.h"

#include "VintageFETTables.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

VintageFET::VintageFET() : FetCircuit (vintageFetTables)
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

    ring.assign ((size_t) lookahead, Frame {});
    listenRing.assign ((size_t) lookahead, { 0.0, 0.0 });
    reset();
}

void VintageFET::reset()
{
    resetCommon();
    std::fill (ring.begin(), ring.end(), Frame {});
    std::fill (listenRing.begin(), listenRing.end(), std::array<double, 2> { 0.0, 0.0 });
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

double VintageFET::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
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
                             detector.getLevelLinear(), detector.getGapWeight() };
        const int q = wrap (p + 1);
        const Frame& aligned = ring[(size_t) q];

        if (usesFastStages())
        {
            e = ring[(size_t) wrap (p + std::min (ratioSet.fastLead, leadMax) + 1)].combined;
        }
        else
        {
            const int lead = allButtonsIn ? leadAllButtons : leadNormal;
            e = ring[(size_t) wrap (p + std::min (lead, leadMax) + 1)].conditioned;
        }
        ringIndex = q;

        // No bias stage here; a gain above 1 gives a negative rho, which the cell treats as
        // no reduction.
        const double rho = 1.0 - e;

        cell.beginSample (rho, aligned.level, aligned.gapWeight);
        oversamplers[0].upsample (e * aligned.inL, upL.data());
        oversamplers[1].upsample (e * aligned.inR, upR.data());
        cell.processFrame (upL.data(), upR.data());
        double hL = oversamplers[0].downsample (upL.data());
        double hR = oversamplers[1].downsample (upR.data());

        // Mid dip: the filters follow every sample, the dip acts with all buttons in.
        {
            const double bandL = dipLow2500[0].process (hL) - dipLow300[0].process (hL);
            const double bandR = dipLow2500[1].process (hR) - dipLow300[1].process (hR);
            const double u = dipDepth * std::clamp ((1.0 - e) / 0.3, 0.0, 1.0);
            if (allButtonsIn && u > 1e-6)
            {
                hL -= bandL * u;
                hR -= bandR * u;
            }
        }

        const double yL = dcBlock (0, std::clamp (hL, -10.0, 10.0));
        const double yR = dcBlock (1, std::clamp (hR, -10.0, 10.0));

        // Side chain.
        const double cL = sidechain.process (external ? sidechainInput (sideLeft[i]) : xL, 0);
        const double cR = sidechain.process (external ? sidechainInput (sideRight[i]) : xR, 1);

        const double level = detectorLevel (cL, cR);
        detector.comboMode = ratioSet.comboMode;
        detector.process (level, ratio, threshold, allButtonsIn);

        // Output.
        listenRing[(size_t) p] = { cL, cR };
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
