#pragma once

// The per-sample loop both FET models share, written once over the model type so that each
// model's hooks are called directly and can be inlined into it (every hook is still the
// model's own override). Included by the models' sources only.

#include "FetCircuit.h"

#include "processor/dsp/DspMath.h"

#include <algorithm>

template <typename Model>
void FetCircuit::processSamples (Model& model, float* left, float* right, const float* sideLeft, const float* sideRight,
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
    std::array<double, Oversampler4x::factor> upL {}, upR {};

    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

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

        cell.beginSample (model.Model::cellReduction (e), aligned.level, aligned.gapWeight);
        oversampler.upsample (e * aligned.inL, e * aligned.inR, upL.data(), upR.data());
        cell.processFrame (upL.data(), upR.data());
        double hL = 0.0, hR = 0.0;
        oversampler.downsample (upL.data(), upR.data(), hL, hR);
        model.Model::shapeCellOutput (e, hL, hR);

        const double yL = dcBlock (0, std::clamp (hL, -10.0, 10.0));
        const double yR = dcBlock (1, std::clamp (hR, -10.0, 10.0));

        // Side chain.
        double cL = sidechain.process (external ? sidechainInput (sideLeft[i]) : xL, 0);
        double cR = sidechain.process (external ? sidechainInput (sideRight[i]) : xR, 1);
        model.Model::shapeSidechain (cL, cR);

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
}
