#include "ClassicVCA.h"

#include "ClassicVcaRatio.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double rmsTime = 0.035;     // s, RMS averaging
constexpr double grTime = 0.00002;    // s, reduction smoothing
constexpr double minimumGain = 0.001; // -60 dB floor of the VCA
constexpr double detectorHighPassHz = 20.0;
constexpr double lowPassLimitHz = 19000.0; // the detector low-pass acts below this
constexpr double maxScHighPassHz = 2000.0;
constexpr double oversamplerCutoff = 0.145;
constexpr double dcCornerFactor = 31.4; // DC blocker coefficient is 1 - 31.4/rate
constexpr int stageChunk = 32;          // samples per stage-by-stage stretch
static_assert (stageChunk <= ClassicVcaWetFilter::maxBlock);

using brovane::finiteOrZero;

} // namespace

ClassicVCA::ClassicVCA()
{
    needle.setShape (classicvca::needleShape);
    prepare (sampleRate, 0);
}

void ClassicVCA::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate, 8000.0);

    rmsCoef = std::exp (-1.0 / (sampleRate * rmsTime));
    grCoef = std::exp (-1.0 / (sampleRate * grTime));

    for (auto* os : { &oversamplerL, &oversamplerR })
    {
        os->setCutoff (oversamplerCutoff);
        os->prepare (sampleRate);
    }
    wetFilter.design (oversamplerL);

    dcCoef = std::max (0.0, 1.0 - dcCornerFactor / sampleRate);
    emphasisL.reset();
    emphasisR.reset();
    updateSideChain();
    needle.sampleRate = sampleRate;
    reset();
}

void ClassicVCA::reset()
{
    const int latency = getLatency();
    for (auto* d : { &dryL, &dryR })
    {
        d->clear();
        d->setDelay (latency);
    }

    meanSquare = 0.0;
    gainReduction = 0.0;
    needle.reset();
    meterValue = 0.0;
    oversamplerL.reset();
    oversamplerR.reset();
    wetFilter.reset();
    dcL.reset();
    dcR.reset();
    highPassL.reset();
    highPassR.reset();
    lowPassL.reset();
    lowPassR.reset();
    emphasisL.reset();
    emphasisR.reset();
}

void ClassicVCA::updateSideChain() noexcept
{
    emphasisAmount = scHighPassHz > 25.0 ? 0.5 * std::log10 (scHighPassHz / 20.0) : 0.0;

    for (auto* chain : { &emphasisL, &emphasisR })
        designEmphasisChain (*chain, classicvca::emphasisBandsHz, classicvca::emphasisStageDb,
                             classicvca::emphasisLastStageExtraDb, classicvca::emphasisOutputDb,
                             emphasisAmount, sampleRate);

    for (auto* hp : { &highPassL, &highPassR })
    {
        hp->setCutoff (detectorHighPassHz, sampleRate);
        hp->highPass = true;
    }

    const double lowPassHz = std::clamp (scLowPassHz, 1.0, lowPassLimitHz);
    for (auto* lp : { &lowPassL, &lowPassR })
    {
        lp->setCutoff (lowPassHz, sampleRate);
        lp->highPass = false;
    }
}

void ClassicVCA::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    const int latency = getLatency();
    dryL.setDelay (latency);
    dryR.setDelay (latency);

    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool useLowPass = scLowPassHz < lowPassLimitHz;
    const bool useEmphasis = emphasisL.active;
    const double s = slope();

    // Each stretch runs in stages: the detector, the decibels of its mean squares two at a
    // time, the reduction, its gains two at a time, then the audio path.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        float* const outL = left + start;
        float* const outR = right + start;
        alignas (16) double levels[stageChunk + 1];
        alignas (16) double reductions[stageChunk + 1];
        double keyL[stageChunk], keyR[stageChunk];

        for (int n = 0; n < count; ++n)
        {
            const double xL = finiteOrZero (outL[n]) * inputGain;
            const double xR = finiteOrZero (outR[n]) * inputGain;
            const double dL = useSideChain ? finiteOrZero (sideLeft[start + n]) : xL;
            const double dR = useSideChain ? finiteOrZero (sideRight[start + n]) : xR;

            double gL = highPassL.process (dL);
            double gR = highPassR.process (dR);
            if (useLowPass)
            {
                gL = lowPassL.process (gL);
                gR = lowPassR.process (gR);
            }
            keyL[n] = gL;
            keyR[n] = gR;

            const double eL = useEmphasis ? emphasisL.process (gL) : gL;
            const double eR = useEmphasis ? emphasisR.process (gR) : gR;

            meanSquare = (1.0 - rmsCoef) * std::max (eL * eL, eR * eR) + rmsCoef * meanSquare;
            levels[n] = std::max (1e-30, meanSquare);
        }
        levels[count] = 1.0;

        for (int n = 0; n < count; n += 2)
            (DoublePair (0.5) * fastGainToDb (DoublePair::load (levels + n)) - DoublePair (threshold)).store (levels + n);

        for (int n = 0; n < count; ++n)
        {
            const double over = levels[n];
            const double target = over > 0.0 ? s * over : 0.0;
            gainReduction = std::max (0.0, (1.0 - grCoef) * target + grCoef * gainReduction);
            reductions[n] = -gainReduction;
        }
        reductions[count] = 0.0;

        for (int n = 0; n < count; n += 2)
            fastDbToGain (DoublePair::load (reductions + n)).store (levels + n);

        // The wet path's inputs of the whole stretch, then its filter over them at once.
        alignas (16) double wet[2 * stageChunk];
        for (int n = 0; n < count; ++n)
        {
            const double gain = reductions[n] < 0.0 ? std::clamp (levels[n], minimumGain, 1.0) : 1.0;
            wet[2 * n] = gain * (finiteOrZero (outL[n]) * inputGain);
            wet[2 * n + 1] = gain * (finiteOrZero (outR[n]) * inputGain);
        }
        wetFilter.process (wet, wet, count);

        for (int n = 0; n < count; ++n)
        {
            const double inL = finiteOrZero (outL[n]);
            const double inR = finiteOrZero (outR[n]);
            const double dryOutL = dryL.process (inL);
            const double dryOutR = dryR.process (inR);
            const double zL = dcL.process (wet[2 * n], dcCoef);
            const double zR = dcR.process (wet[2 * n + 1], dcCoef);

            if (scListen)
            {
                outL[n] = toOutputSample (keyL[n]);
                outR[n] = toOutputSample (keyR[n]);
            }
            else
            {
                outL[n] = toOutputSample (dryOutL + (makeup * zL - dryOutL) * mix);
                outR[n] = toOutputSample (dryOutR + (makeup * zR - dryOutR) * mix);
            }
        }
    }

    meterValue = needle.process (-gainReduction, numSamples);
}

double ClassicVCA::slope() const noexcept
{
    return ratio >= 1000.0 ? 1.0 : 1.0 - 1.0 / ratio;
}

void ClassicVCA::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void ClassicVCA::setRatio (double knobValue)
{
    if (! std::isfinite (knobValue) || knobValue == ratioKnob)
        return;
    ratioKnob = knobValue;
    ratio = std::max (ratioFromKnob (knobValue), 1.0);
}

void ClassicVCA::setScHighPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    hz = std::clamp (hz, 0.0, maxScHighPassHz);
    if (hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChain();
}

void ClassicVCA::setScLowPass (double hz)
{
    if (! std::isfinite (hz) || hz == scLowPassHz)
        return;
    scLowPassHz = hz;
    updateSideChain();
}

double ClassicVCA::staticCurve (double inputDb) const
{
    if (inputDb <= threshold)
        return inputDb;
    return inputDb - slope() * (inputDb - threshold);
}

double ClassicVCA::getGainReduction() const { return -gainReduction; }
CircuitTraits ClassicVCA::getTraits() const { return circuitTraitsFor (circuitClassicVCA); }
int ClassicVCA::getLatency() const { return oversamplerL.getLatency(); }
