#include "TT2A.h"

#include "TT2ATables.h"

#include "processor/dsp/HighShelf.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double lookaheadSeconds = 0.0016;
constexpr double maxScHighPassHz = 2000.0;
constexpr double oversamplerCutoff = 0.145;
constexpr double dcCornerFactor = 31.4; // DC blocker coefficient is 1 - 31.4/rate
constexpr double outputShelfHz = 9000.0;
constexpr double outputShelfDb = 0.94;
constexpr double inputLimit = 10.0; // scaled input and wet path are held to ±10
constexpr double outputLimit = 4.0; // every written sample is held to ±4

using brovane::finiteOrZero;

float toOutput (double y) noexcept
{
    return (float) std::clamp (finiteOrZero (y), -outputLimit, outputLimit);
}

// Moves v toward y, faster the further apart they are (twice as fast at 4.5 dB apart).
void smoothToward (double& v, double y, double coef) noexcept
{
    const double d = (y - v) / 4.5;
    v += std::min (1.0, (d * d + 1.0) * coef) * (y - v);
}
} // namespace

TT2A::TT2A()
{
    threshold = -30.0;
    needle.setShape (tt2atables::needleShape);
    prepare (sampleRate, 0);
}

void TT2A::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate, 8000.0);

    cell.prepare (sampleRate);
    shaper.prepare (sampleRate);
    gainCoef = brovane::onePoleStep (0.0008 * sampleRate);

    const auto rounded = (int) std::lround (lookaheadSeconds * sampleRate);
    lookahead = rounded < 2 ? 1 : rounded;
    for (auto* ring : { &scaledRingL, &scaledRingR, &rawRingL, &rawRingR, &listenRingL, &listenRingR })
        ring->assign ((size_t) lookahead, 0.0);
    ringPosition = listenPosition = 0;

    sideChainL.prepare (sampleRate);
    sideChainR.prepare (sampleRate);
    updateSideChainCut();

    designHighShelf (outputShelf, outputShelfHz, outputShelfDb, sampleRate);
    needle.sampleRate = sampleRate;
    dcCoef = std::max (0.0, 1.0 - dcCornerFactor / sampleRate);
    for (auto* os : { &oversamplerL, &oversamplerR })
    {
        os->setCutoff (oversamplerCutoff);
        os->prepare (sampleRate);
    }
    reset();
}

void TT2A::reset()
{
    const int dryDelay = oversamplerL.getLatency();
    for (auto* d : { &dryL, &dryR })
    {
        d->clear();
        d->setDelay (dryDelay);
    }

    cell.reset();
    shaper.reset();
    gainSmoothA = gainSmoothB = 0.0;
    for (auto* ring : { &scaledRingL, &scaledRingR, &rawRingL, &rawRingR, &listenRingL, &listenRingR })
        std::fill (ring->begin(), ring->end(), 0.0);
    ringPosition = listenPosition = 0;
    sideChainL.reset();
    sideChainR.reset();
    outputShelfL.reset();
    outputShelfR.reset();
    dcL.reset();
    dcR.reset();
    needle.reset();
    meterValue = 0.0;
    oversamplerL.reset();
    oversamplerR.reset();
    gainReduction = 0.0;
}

void TT2A::updateSideChainCut() noexcept
{
    sideChainL.setCut (scHighPassHz, sampleRate);
    sideChainR.setCut (scHighPassHz, sampleRate);
}

void TT2A::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0 || scaledRingL.empty())
        return;

    const int dryDelay = oversamplerL.getLatency();
    dryL.setDelay (dryDelay);
    dryR.setDelay (dryDelay);

    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    double upL[Oversampler4x::factor], upR[Oversampler4x::factor];

    for (int n = 0; n < numSamples; ++n)
    {
        // Writing at the position and reading the entry after it delays by lookahead - 1.
        const auto pos = (size_t) ringPosition;
        const auto next = (size_t) ((ringPosition + 1) % lookahead);

        rawRingL[pos] = finiteOrZero (left[n]);
        rawRingR[pos] = finiteOrZero (right[n]);
        const double dryOutL = dryL.process (rawRingL[next]);
        const double dryOutR = dryR.process (rawRingR[next]);

        const double xL = std::clamp (finiteOrZero (left[n] * inputGain), -inputLimit, inputLimit);
        const double xR = std::clamp (finiteOrZero (right[n] * inputGain), -inputLimit, inputLimit);
        const double cL = useSideChain ? finiteOrZero (sideLeft[n]) : xL;
        const double cR = useSideChain ? finiteOrZero (sideRight[n]) : xR;

        scaledRingL[pos] = xL;
        scaledRingR[pos] = xR;
        const double delayedL = scaledRingL[next];
        const double delayedR = scaledRingR[next];
        ringPosition = (int) next;

        const double level = std::max (sideChainR.process (cR), sideChainL.process (cL));

        const double reduction = cell.process (level, threshold, limitMode);
        smoothToward (gainSmoothA, reduction, gainCoef);
        smoothToward (gainSmoothB, gainSmoothA, gainCoef);
        const double h = gainSmoothB;
        const double gain = std::pow (10.0, -h / 20.0);

        Oversampler4x::upsamplePair (oversamplerL, gain * delayedL, upL, oversamplerR, gain * delayedR, upR);
        shaper.beginSample (gain, level);
        for (int i = 0; i < Oversampler4x::factor; ++i)
        {
            upL[i] = shaper.shape (upL[i]);
            upR[i] = shaper.shape (upR[i]);
        }
        double downL = 0.0, downR = 0.0;
        Oversampler4x::downsamplePair (oversamplerL, upL, downL, oversamplerR, upR, downR);
        const double yL = std::clamp (downL, -inputLimit, inputLimit);
        const double yR = std::clamp (downR, -inputLimit, inputLimit);

        const double zL = dcL.process (yL, dcCoef);
        const double zR = dcR.process (yR, dcCoef);

        const double wL = outputLimiter (std::clamp (outputShelfL.process (outputShelf, zL) * makeup, -inputLimit, inputLimit));
        const double wR = outputLimiter (std::clamp (outputShelfR.process (outputShelf, zR) * makeup, -inputLimit, inputLimit));

        // The listen signal is aligned with the detector's view, ahead of the processed audio.
        const auto listenPos = (size_t) listenPosition;
        const auto listenNext = (size_t) ((listenPosition + 1) % lookahead);
        listenRingL[listenPos] = sideChainL.getListenSignal();
        listenRingR[listenPos] = sideChainR.getListenSignal();
        const double listenL = listenRingL[listenNext];
        const double listenR = listenRingR[listenNext];
        listenPosition = (int) listenNext;

        if (scListen)
        {
            left[n] = toOutput (listenL);
            right[n] = toOutput (listenR);
        }
        else
        {
            left[n] = toOutput (dryOutL + (wL - dryOutL) * mix);
            right[n] = toOutput (dryOutR + (wR - dryOutR) * mix);
        }

        gainReduction = -h;
    }

    meterValue = needle.process (gainReduction, numSamples);
}

void TT2A::setThreshold (double dB)
{
    if (std::isfinite (dB))
        threshold = std::clamp (dB, -60.0, 0.0);
}

void TT2A::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void TT2A::setOptoMode (bool limit) { limitMode = limit; }

void TT2A::setScHighPass (double hz)
{
    if (! storeScHighPass (hz, maxScHighPassHz, scHighPassHz))
        return;
    updateSideChainCut();
}

double TT2A::staticCurve (double inputDb) const
{
    return inputDb - opticalCurve (inputDb, threshold, limitMode);
}

double TT2A::getGainReduction() const { return gainReduction; }
CircuitTraits TT2A::getTraits() const { return circuitTraitsFor (circuitTT2A); }
int TT2A::getLatency() const { return lookahead - 1 + oversamplerL.getLatency(); }
