#include "TT2AWaveshaper.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>

void TT2AWaveshaper::prepare (double sampleRate) noexcept
{
    const double r4 = 4.0 * sampleRate;
    attackCoef = brovane::onePoleStep (r4 * 0.0015);
    releaseCoef = brovane::onePoleStep (r4 * 0.03);
    lowCoef = 1.0 - OnePoleFilter::coefficientFor (150.0, r4);
    absCoef = 1.0 - OnePoleFilter::coefficientFor (80.0, r4);
    reset();
}

void TT2AWaveshaper::reset() noexcept
{
    env = low = lowAbs = absLevel = 0.0;
    k2 = k3 = 0.0;
    envTarget = 1e-4;
}

void TT2AWaveshaper::beginSample (double gain, double sideChainLevel) noexcept
{
    k3 = (0.5 + 0.5 * (1.0 - gain)) * 0.017;
    k2 = (0.8 + 0.4 * (1.0 - gain)) * 0.0042;
    envTarget = std::max (1e-4, gain * std::max (1e-4, sideChainLevel));
}

double TT2AWaveshaper::advance (double u) noexcept
{
    const double k = std::clamp (u, -5.0, 5.0);
    env += (envTarget - env) * (envTarget > env ? attackCoef : releaseCoef);
    low += (k - low) * lowCoef;
    lowAbs += (std::abs (low) - lowAbs) * absCoef;
    absLevel += (std::abs (k) - absLevel) * absCoef;
    return k;
}

namespace
{
// The curve for the clamped value k, the envelope floor e and the low share's inputs.
template <typename V>
V shapeCurve (V k, V e, V lowAbs, V absLevel, V k2, V k3) noexcept
{
    // The even term shrinks when the programme is mostly low-frequency; the odd terms grow with
    // the reduction (gain below 1).
    const V p = pairClamp (lowAbs / pairMax (V (1e-6), absLevel), 0.0, 1.0);
    const V q = pairMin (pairMax (k, V (-4.0) * e), V (4.0) * e);
    const V q2 = q * q;
    const V q3OverE2 = q2 * q / (e * e);
    return k + (V (1.0) - V (0.52) * p) * V (0.0027) * q2 / e + k2 * q3OverE2 - p * p * p * k3 * q3OverE2;
}
} // namespace

double TT2AWaveshaper::shape (double u) noexcept
{
    const double k = advance (u);
    return softClipBeyondTwo (shapeCurve (k, std::max (1e-4, env), lowAbs, absLevel, k2, k3));
}

void TT2AWaveshaper::shapeFrame (double* left, double* right) noexcept
{
    // The envelopes run value by value; the curve, which only reads them, runs on both
    // channels' values together.
    alignas (16) double k[8], e[8], lows[8], levels[8];
    for (int i = 0; i < 8; ++i)
    {
        k[i] = advance ((i & 1) == 0 ? left[i / 2] : right[i / 2]);
        e[i] = std::max (1e-4, env);
        lows[i] = lowAbs;
        levels[i] = absLevel;
    }
    for (int i = 0; i < 8; i += 2)
    {
        const auto s = shapeCurve (DoublePair::load (k + i), DoublePair::load (e + i), DoublePair::load (lows + i),
                                   DoublePair::load (levels + i), DoublePair (k2), DoublePair (k3));
        double out[2];
        s.store (out);
        left[i / 2] = softClipBeyondTwo (out[0]);
        right[i / 2] = softClipBeyondTwo (out[1]);
    }
}
