#include "TT2AWaveshaper.h"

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

double TT2AWaveshaper::shape (double u) noexcept
{
    const double k = std::clamp (u, -5.0, 5.0);
    env += (envTarget - env) * (envTarget > env ? attackCoef : releaseCoef);
    low += (k - low) * lowCoef;
    lowAbs += (std::abs (low) - lowAbs) * absCoef;
    absLevel += (std::abs (k) - absLevel) * absCoef;

    // The even term shrinks when the programme is mostly low-frequency; the odd terms grow with
    // the reduction (gain below 1).
    const double e = std::max (1e-4, env);
    const double p = std::clamp (lowAbs / std::max (1e-6, absLevel), 0.0, 1.0);
    const double q = std::clamp (k, -4.0 * e, 4.0 * e);
    const double q2 = q * q;
    const double q3OverE2 = q2 * q / (e * e);
    const double s = k + (1.0 - 0.52 * p) * 0.0027 * q2 / e + k2 * q3OverE2 - p * p * p * k3 * q3OverE2;
    return softClipBeyondTwo (s);
}
