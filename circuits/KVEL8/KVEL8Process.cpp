// Signal path of the stepped-ratio model: detector, character stage and the per-sample loop.

#include "KVEL8.h"

#include "KVEL8Curve.h"
#include "KVEL8Tables.h"

#include "processor/dsp/SoftClip.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;

using brovane::finiteOrZero;

// Detector levels at or below 1e-7 read as this.
constexpr double detectorFloorDb = -140.0;

// 10^(-dB/20), exact 1 for 0 dB so quiet passages cost no pow.
double attenuation (double dB) noexcept
{
    return dB == 0.0 ? 1.0 : std::pow (10.0, -dB / 20.0);
}

// (1 + u³)^(1/3) evaluated without overflow for very large u.
double softLimit (double w) noexcept
{
    const double mag = std::abs (w);
    // Negated so that NaN passes through as well. Above 0.9 the output approaches 1.32: an input
    // of 1.32 gives u = 1 and 0.9 + 0.42 / cbrt(2), about 1.233.
    if (!(mag > 0.9))
        return w;
    const double u = std::min ((mag - 0.9) / 0.42, 1e6);
    return std::copysign (0.9 + 0.42 * u / std::cbrt (1.0 + u * u * u), w);
}
} // namespace

// Reduction asked for by the fast follower, which detect updates first. It is weighted, then
// capped at 2.4 dB plus 0.3 dB per dB of levelOffset above 6.34, so at 5.4 dB for an offset of
// 16.34.
double KVEL8::peakTerm (const Detector& d) const noexcept
{
    const double w = kvel8tables::steps[(size_t)ratioStep].peakWeight;
    return std::min (w * kvel8Curve (ratioStep, levelOffset + brovane::toDb (d.fast, detectorFloorDb)),
                     0.3 * std::max (0.0, levelOffset - 6.34) + 2.4);
}

// Advances one detector by a sample, given a rectified input. The level is kept in dB for the
// release and made linear for the attack. The returned envelope is the value after the attack but
// before this sample's release.
KVEL8::DetectorResult KVEL8::detect (Detector& d, double x) noexcept
{
    const int s = ratioStep;
    const double off = levelOffset;
    const bool peakWeighted = kvel8tables::steps[(size_t)s].peakWeight > 0.0;

    d.fast += (x - d.fast) * (x > d.fast ? fastUp : fastDown);
    d.slow += (x - d.slow) * (x > d.slow ? slowUp : slowDown);

    double e = std::pow (10.0, d.level / 20.0);
    const bool rising = x > e;
    if (rising)
    {
        e += (x - e) * attackCoefficient;
        d.level = 20.0 * std::log10 (std::max (1e-7, e));
    }

    double g = kvel8Curve (s, d.level + off);
    if (peakWeighted)
        g = std::max (g, peakTerm (d));

    // Without reduction there is nothing to release, and the level stands until a louder sample
    // lifts it. At ratio step 0, whose curve is zero, this holds throughout.
    if (g > 1e-6)
    {
        // Release in the reduction domain, mapped back to the level through the curve's slope.
        const double slope = std::max (0.05, kvel8Curve (s, d.level + off + 0.5) - kvel8Curve (s, d.level + off - 0.5));
        const bool longRelease = releaseSeconds > 0.4;
        double drop;
        if (holdFraction > 0.0)
        {
            // The reduction splits at the held amount: with g = 10 and hold = 4, 4 dB fall by the
            // oneSecond factor and 6 dB by the long release coefficient.
            double base = std::min (d.hold, g) * oneSecond;
            double excess = std::max (0.0, g - d.hold);
            if (s == 7 && longRelease)
            {
                base = std::min (rateLimit, base);
                excess *= 0.25;
            }
            drop = excess * longReleaseCoefficient + base;
        }
        else
        {
            drop = g * releaseCoefficient;
            // Small reductions fall in proportion to their size; large ones meet a rate ceiling
            // that grows slowly with g, 1.755 times rateLimit at 10 dB.
            if (longRelease)
                drop = std::min (g * releaseCoefficient / 1.6, 1.35 * rateLimit * (1.0 + 0.03 * g));
        }
        double q = 1.0;
        if (rising)
            q = (s >= 6 && attackMs > 10.0) ? 0.0 : 0.25;
        // With a slope of 0.5, a drop of 0.01 dB in reduction takes 0.02 dB off the level. The
        // slope's floor of 0.05 limits this stretch to 20 times where the curve is nearly flat.
        d.level -= q * drop / slope;
    }
    d.level = std::max (d.level, -140.0);

    double g2 = kvel8Curve (s, d.level + off);
    if (peakWeighted)
        g2 = std::max (g2, peakTerm (d));

    if (s >= 1 && punch > 0.01)
    {
        const double k = std::max (0.5, punch);
        // Takes back up to punch dB, little of it at small reductions: with punch = 3, a reduction
        // of 3 dB becomes about 1.1 and one of 30 dB about 27.
        g2 = std::max (0.0, g2 - punch * (1.0 - std::exp (-g2 / k)));
    }

    d.average += (g2 - d.average) * averageCoefficient;

    double b = std::clamp ((releaseMs - 40.0) / 80.0, 0.0, 1.0);
    // The two highest steps lose the averaged share as the attack goes from 24 to 28 ms, and up to
    // 70 % of it as the offset rises from 6.34 to 16.03 dB.
    if (s >= 6)
        b = std::min (std::clamp ((28.0 - attackMs) / 4.0, 0.0, 1.0), b) * (1.0 - 0.7 * std::clamp ((off - 6.34) / 9.69, 0.0, 1.0));
    double out = (1.0 - 0.05 * b) * g2 + 0.05 * b * d.average;

    if (holdFraction > 0.0)
    {
        const double t = holdFraction * g2;
        // The hold rises towards its share of the reduction but decays only once it exceeds the
        // whole reduction. A hold of 10 dB stays put while g2 falls from 20 to 10. The next call
        // splits its release at this value.
        if (t > d.hold)
            d.hold += (t - d.hold) * holdUp;
        else if (d.hold > g2)
            d.hold -= d.hold * oneSecond;
        d.shortHold = 0.0;
    }
    else
    {
        d.hold = 0.0;
        // The short hold has its full 0.46 share at releases up to 0.15 s and fades out at 0.4 s.
        // It only keeps the output from falling below it; the level is untouched.
        const double v = 0.46 * std::clamp (4.0 * (0.4 - releaseSeconds), 0.0, 1.0);
        if (v > 0.0)
        {
            const double t = v * g2;
            if (t > d.shortHold)
                d.shortHold += (t - d.shortHold) * shortHoldUp;
            else
                d.shortHold -= d.shortHold * shortHoldDown;
            out = std::max (out, d.shortHold);
        }
        else
        {
            d.shortHold = 0.0;
        }
    }

    return {out, e};
}

KVEL8::Character KVEL8::characterFor (double gr, double gain, double envelope, double driveGain) const noexcept
{
    const int m = modeValue;
    Character c;
    // Estimated signal level after gain reduction. characterStage divides by it, hence the floor
    // for silence.
    c.level = std::max (1e-5, envelope * gain);
    if (m == 1)
        c.m1 = attenuation (std::min (12.0, std::max (0.0, gr - 18.0))) * std::clamp ((gr - 0.5) / 6.5, 0.0, 1.0) * 0.005 * driveGain;
    if (m == 2)
        c.m2 = attenuation (std::min (18.0, 3.0 * std::max (0.0, gr - 12.0))) * std::clamp (gr / 8.0, 0.0, 1.0) * 0.05 * driveGain;
    // The stage squares a signal that already carries the gain, so dividing by the gain here
    // leaves the quadratic term scaled by it once, not twice.
    c.k2 = attenuation (std::min (14.0, 2.0 * std::max (0.0, gr - 20.0))) * 0.00172 * stageGain / std::max (1e-4, gain);
    if (m == 1)
        c.k2 *= 1.0 + driveGain;
    else if (m == 2)
        c.k2 *= 1.0 + 2.2 * driveGain;
    c.k3 = attenuation (std::min (12.0, 2.5 * std::max (0.0, gr - 11.0))) * std::clamp ((gr - 0.5) / 3.5, 0.0, 1.0) * 0.009;
    c.c3 = 0.003 + (m == 2 ? 0.045 * driveGain : 0.0);

    // The character low-pass closes from 20 kHz to 600 Hz between 12 and 14 dB of reduction.
    const double a = std::clamp ((gr - 12.0) / 2.0, 0.0, 1.0);
    // The cutoff moves geometrically: at 13 dB of reduction a = 0.5 and fc is about 3464 Hz.
    const double fc = a == 0.0 ? 20000.0 : std::exp ((1.0 - a) * std::log (20000.0) + a * std::log (600.0));
    c.poleStep = std::min (1.0, 2.0 * pi * fc / (4.0 * sampleRate));
    return c;
}

double KVEL8::characterStage (Channel& ch, const Character& c, double x) const noexcept
{
    // The low-passed signal only feeds the clipper term below; x itself goes on at full bandwidth.
    ch.characterState += (x - ch.characterState) * c.poleStep;
    const double v = std::clamp (ch.characterState / c.level, -4.0, 4.0);
    double y = x + (c.m2 + c.k3) * c.level * (softClip (2.3 * v) / 2.3 - v) + (c.m1 / c.level + c.k2) * x * x;
    y += c.c3 * stageGain * stageGain * y * y * y;

    if (ratioStep == 0)
    {
        // Asymmetric soft ceiling of the unity-ratio step.
        const double p = stageGain * y >= 0.0 ? 1.3 * 1.2 : 1.17 * 1.2;
        const double a = std::abs (stageGain * y / p);
        // Approaches a ceiling of 1.56 for positive and 1.404 for negative values. Beyond 1e8 the
        // 1 under the root no longer counts, and skipping the power avoids an overflow.
        const double norm = a > 1e8 ? a : std::pow (1.0 + std::pow (a, 16.0), 1.0 / 16.0);
        y /= norm;
    }
    return y;
}

// Processes both channels in place. Each sample's filtered key sets the reduction, the smoothed
// gain is applied before upsampling, and the character stage runs at the higher rate. After
// decimation come the DC blocker, makeup gain, soft limit and mix with the delayed dry signal.
void KVEL8::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    dryLeft.setDelay (dryDelay());
    dryRight.setDelay (dryDelay());
    const bool useExternal = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool presenceActive = presenceAmount > 1e-4;
    Channel& chL = channels[0];
    Channel& chR = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        // Replaced before any use, because the recursive filters and detectors would carry a NaN
        // into later samples.
        if (!std::isfinite (left[i]))
            left[i] = 0.0f;
        if (!std::isfinite (right[i]))
            right[i] = 0.0f;
        const double dL = dryLeft.process (left[i]);
        const double dR = dryRight.process (right[i]);
        const double xL = (double)left[i] * inputGain;
        const double xR = (double)right[i] * inputGain;

        double sL = useExternal ? finiteOrZero (sideLeft[i]) : xL;
        double sR = useExternal ? finiteOrZero (sideRight[i]) : xR;
        if (highPassActive)
        {
            sL = chL.scHighPass.process (sL);
            sR = chR.scHighPass.process (sR);
        }
        if (lowPassActive)
        {
            sL = chL.scLowPass.process (sL);
            sR = chR.scLowPass.process (sR);
        }
        if (presenceActive)
        {
            sL = chL.presence.process (presenceFilter, sL) * presenceGain;
            sR = chR.presence.process (presenceFilter, sR) * presenceGain;
        }

        double reductionA, reductionB, envA, envB;
        if (dualMono)
        {
            const auto a = detect (detectors[0], std::abs (sL));
            const auto b = detect (detectors[1], std::abs (sR));
            reductionA = a.reductionDb;
            envA = a.envelope;
            reductionB = b.reductionDb;
            envB = b.envelope;
        }
        else
        {
            // The channels are averaged with their signs before rectifying, so a level of 1 on one
            // side alone keys as 0.5.
            const auto both = detect (detectors[0], std::abs (0.5 * (sL + sR)));
            reductionA = reductionB = both.reductionDb;
            envA = envB = both.envelope;
        }

        Detector& dA = detectors[0];
        Detector& dB = dualMono ? detectors[1] : detectors[0];
        dA.gain = (1.0 - gainSmoothing) * std::pow (10.0, -reductionA / 20.0) + gainSmoothing * dA.gain;
        if (dualMono)
            dB.gain = (1.0 - gainSmoothing) * std::pow (10.0, -reductionB / 20.0) + gainSmoothing * dB.gain;
        else
            detectors[1].gain = dA.gain;
        const double gainA = dA.gain;
        const double gainB = dB.gain;

        double upL[Oversampler4x::factor], upR[Oversampler4x::factor];
        chL.oversampler.upsample (gainA * xL, upL);
        chR.oversampler.upsample (gainB * xR, upR);

        if (modeValue >= 1)
            drive += (driveAmount - drive) * driveCoefficient;
        // The drive setting spans up to 26 dB: a value of 1 gives a factor of about 20. The glide
        // above advances once per sample for both channels.
        const double driveGain = drive > 1e-4 ? std::pow (10.0, 26.0 * std::pow (drive, 0.75) / 20.0) : 1.0;

        const Character cL = characterFor (reductionA, gainA, envA, driveGain);
        const Character cR = characterFor (reductionB, gainB, envB, driveGain);
        for (int k = 0; k < Oversampler4x::factor; ++k)
        {
            upL[k] = characterStage (chL, cL, upL[k]);
            upR[k] = characterStage (chR, cR, upR[k]);
        }
        const double oL = chL.oversampler.downsample (upL);
        const double oR = chR.oversampler.downsample (upR);

        // Removes the offset that the squared term of the character stage adds, before makeup
        // could amplify it.
        const double zL = dcCoefficient * chL.dcState + (oL - chL.dcPrevious);
        chL.dcState = zL;
        chL.dcPrevious = oL;
        const double zR = dcCoefficient * chR.dcState + (oR - chR.dcPrevious);
        chR.dcState = zR;
        chR.dcPrevious = oR;

        const double wL = softLimit (zL * makeup);
        const double wR = softLimit (zR * makeup);
        double yL = dL + (wL - dL) * mix;
        double yR = dR + (wR - dR) * mix;
        // Listening replaces only the output; detectors and filters have already advanced, so
        // switching back finds them current.
        if (scListen)
        {
            yL = sL;
            yR = sR;
        }
        left[i] = (float)finiteOrZero (yL);
        right[i] = (float)finiteOrZero (yR);

        grA = reductionA;
        grB = reductionB;
        grMax = std::max (reductionA, reductionB);
    }

    // The needle gets the last sample's larger reduction, as a negative value, once per block.
    meterValue = needle.process (-grMax, numSamples);
}
