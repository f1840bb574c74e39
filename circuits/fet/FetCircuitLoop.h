#pragma once

// The per-sample loop both FET models share, written once over the model type so that each
// model's hooks are called directly and can be inlined into it (every hook is still the
// model's own override). Included by the models' sources only.

#include "FetCircuit.h"

#include "processor/dsp/DspMath.h"

#include <algorithm>

// In the loop's header so that each model's loop takes it inline.
inline double FetCircuit::conditionModes (double e, double uL, double uR) noexcept
{
    if (ratioSet.comboMode || allButtonsIn)
    {
        conditionedGain = e;
        if (usesFastStages())
        {
            if (fastPending)
            {
                fast1Db = fast2Db = -fetGainToDb (std::max (fastPendingGain, 0.001));
                fastPending = false;
            }
            // Without all buttons e is the detector's own gain, whose reduction it reports.
            const double r = detector.getReductionDb();
            const double d1 = r - fast1Db;
            fast1Db += std::min (1.0, ratioSet.fastCoef * (1.0 + (d1 / 3.0) * (d1 / 3.0))) * d1;
            const double d2 = fast1Db - fast2Db;
            fast2Db += std::min (1.0, ratioSet.fastCoef * (1.0 + (d2 / 3.0) * (d2 / 3.0))) * d2;
            return fetDbToGain (-fast2Db);
        }
    }
    else
    {
        const double mid = (uL + uR) * 0.5;
        midLow1 += (mid - midLow1) * c180;
        midLow2 += (midLow1 - midLow2) * c180;
        const double f = lfModAmount;
        if (f > 0.0)
        {
            const double m = std::abs (mid);
            const double h = midEnv;
            // The envelope's step by how far the level lies above it, picked without a branch
            // (the comparisons follow the program from sample to sample). h is never negative,
            // so m > 2h implies m > h.
            static constexpr double envelopeSteps[3] = { 0.0001, 0.002, 0.05 };
            midEnv += (m - h) * envelopeSteps[(int) (m > h) + (int) (m > 2.0 * h)];
            const double beta = std::min (std::max (midLow2, 0.0) / std::max (midEnv, 1e-6), 1.5);
            lfRatioAvg += (beta - lfRatioAvg) * lfRatioStep;
            const double level = -detector.getReductionDb(); // 20·log10 of e, all buttons being off
            const double target = std::min (std::max (-level / 10.0, 0.0), 1.5) * (0.5 * f)
                                  * (1.0 - 0.4 * lfAttackWeight) * (beta - lfRatioAvg);
            lfModDb += (target - lfModDb) * lfModStep;
            e = fetDbToGain (level - lfModDb);
        }
        else
        {
            lfModDb = 0.0;
        }
        conditionedGain = e;
    }

    // Taken lazily: the stages only need the reduction of the last sample before they run.
    fastPending = true;
    fastPendingGain = e;
    return e;
}

// Flattened: every hook, filter and helper the loop can see is taken inline, none as a call.
template <typename Model>
__attribute__ ((flatten)) void FetCircuit::processSamples (Model& model, float* left, float* right, const float* sideLeft, const float* sideRight,
                                                           int numSamples) noexcept
{
    const int count = std::max (numSamples, 0);
    if (! prepared || left == nullptr || right == nullptr || ring.empty())
    {
        finishBlock (count);
        return;
    }

    const int osLatency = oversampler.getLatency();
    for (auto& d : dryDelays)
        d.setDelay (osLatency);

    const bool external = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const int n = lookahead;
    detector.comboMode = ratioSet.comboMode;

    // The block runs in stretches, stage by stage: the gain path and the detector sample by
    // sample (the gain of a sample reads the detector as the previous sample left it), then the
    // interpolation of the stretch, the cell, the decimation and the output. Each value sees the
    // same operations in the same order as in a loop over single samples; both channels run
    // interleaved (left, right) through the oversampler.
    constexpr int stretch = FetGainCell::maxStretch;
    constexpr int factor = Oversampler4x::factor;
    alignas (16) double driven[2 * stretch], up[2 * factor * stretch], down[2 * stretch];
    alignas (16) double dry[2 * stretch], listened[2 * stretch];
    double gainAt[stretch], reduction[stretch], levelAt[stretch], gapAt[stretch];

    for (int start = 0; start < count; start += stretch)
    {
        const int length = std::min (stretch, count - start);
        float* const outL = left + start;
        float* const outR = right + start;
        const float* const scL = external ? sideLeft + start : nullptr;
        const float* const scR = external ? sideRight + start : nullptr;

        for (int i = 0; i < length; ++i)
        {
            const float inL = outL[i];
            const float inR = outR[i];

            // A non-finite input sample counts as 0 on the dry path too.
            const double dryL = dryDelays[0].process (brovane::finiteOrZero ((double) inL));
            const double dryR = dryDelays[1].process (brovane::finiteOrZero ((double) inR));
            const double xL = gainPathInput (inL);
            const double xR = gainPathInput (inR);

            // The mid signal of the low-frequency modulation is taken before the limit.
            const double uL = std::isfinite ((double) inL * inputGain) ? (double) inL * inputGain : 0.0;
            const double uR = std::isfinite ((double) inR * inputGain) ? (double) inR * inputGain : 0.0;
            double e = model.Model::conditionGain (uL, uR);

            // Lookahead rings: the frame written now, the oldest one aligned with it.
            const int p = ringIndex;
            ring[(size_t) p] = { xL, xR, dryL, dryR, conditionedGain, e,
                                 detector.getLevelLinear(), detector.getGapWeight(), detector.getSpike() };
            const int q = p + 1 >= n ? p + 1 - n : p + 1;
            const Frame& aligned = ring[(size_t) q];

            e = usesFastStages() ? ringAhead (p, ratioSet.fastLead).combined
                                 : ringAhead (p, model.Model::conditionedLead (p)).conditioned;
            ringIndex = q;
            e = model.Model::smoothLedGain (e);

            // The cell's view of this sample; the bias it reads is the detector's before this sample.
            gainAt[i] = e;
            reduction[i] = model.Model::cellReduction (e);
            levelAt[i] = aligned.level;
            gapAt[i] = aligned.gapWeight;
            driven[2 * i] = e * aligned.inL;
            driven[2 * i + 1] = e * aligned.inR;
            dry[2 * i] = aligned.dryL;
            dry[2 * i + 1] = aligned.dryR;

            // Side chain.
            double cL = sidechain.process (external ? sidechainInput (scL[i]) : xL, 0);
            double cR = sidechain.process (external ? sidechainInput (scR[i]) : xR, 1);
            model.Model::shapeSidechain (cL, cR);

            const double level = detectorLevel (cL, cR);
            detector.process (level, ratio, threshold, allButtonsIn);

            listenRing[(size_t) p] = { cL, cR };
            const auto& heard = listenRing[(size_t) q];
            listened[2 * i] = heard[0];
            listened[2 * i + 1] = heard[1];
        }

        oversampler.upsampleBlock (driven, up, length);
        cell.beginStretch (reduction, levelAt, gapAt, length);
        cell.processStretchPairs (up, length);
        oversampler.downsampleBlock (up, down, length);

        // Output.
        for (int i = 0; i < length; ++i)
        {
            double hL = down[2 * i], hR = down[2 * i + 1];
            model.Model::shapeCellOutput (gainAt[i], hL, hR);

            const double yL = dcBlock (0, std::clamp (hL, -10.0, 10.0));
            const double yR = dcBlock (1, std::clamp (hR, -10.0, 10.0));
            if (scListen)
            {
                outL[i] = finishListen (listened[2 * i]);
                outR[i] = finishListen (listened[2 * i + 1]);
            }
            else
            {
                outL[i] = finishOutput (yL, dry[2 * i]);
                outR[i] = finishOutput (yR, dry[2 * i + 1]);
            }
        }
    }

    finishBlock (count);
}
