// Set-up of the stepped-ratio model: settings, derived coefficients and side-chain filters.

#include "KVEL8.h"

#include "KVEL8Curve.h"
#include "KVEL8Tables.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;
} // namespace

KVEL8::KVEL8()
{
    for (auto& ch : channels)
        ch.oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    needle.setShape (kvel8tables::needleShape);
    // Coefficients for the default rate, so a circuit used before prepare still works.
    recompute();
    updateSideChainFilters();
}

void KVEL8::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);
    dcCoefficient = 1.0 - 31.4 / sampleRate;
    for (auto& ch : channels)
    {
        ch.oversampler.setCutoff (0.145);
        ch.oversampler.prepare (sampleRate);
        ch.dcState = ch.dcPrevious = 0.0;
        ch.presence.reset();
        ch.scHighPass.reset();
        ch.scLowPass.reset();
    }
    updateSideChainFilters();
    needle.sampleRate = sampleRate;
    needle.setShape (kvel8tables::needleShape);
    recompute();
    reset();
}

int KVEL8::dryDelay() const noexcept
{
    return std::clamp (channels[0].oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

void KVEL8::reset()
{
    for (auto* line : {&dryLeft, &dryRight})
    {
        line->clear();
        line->setDelay (dryDelay());
    }
    for (auto& d : detectors)
        d = Detector{};
    for (auto& ch : channels)
    {
        ch.oversampler.reset();
        ch.dcState = ch.dcPrevious = 0.0;
        ch.presence.reset();
        ch.scHighPass.reset();
        ch.scLowPass.reset();
        ch.characterState = 0.0;
    }
    needle.reset();
    meterValue = 0.0;
    grMax = grA = grB = 0.0;
}

void KVEL8::recompute() noexcept
{
    const int s = ratioStep;
    const auto& step = kvel8tables::steps[(size_t)s];

    attackMs = kvel8AttackMs (attackSetting, s);
    releaseMs = kvel8ReleaseMs (releaseSetting);

    // Slow attacks with short releases soften the reduction by up to 1.25 times the base.
    punch = 0.0;
    if (s >= 1 && step.punchBaseDb > 0.0)
        punch = 1.25 * step.punchBaseDb * std::clamp ((attackMs - 1.0) / 27.0, 0.0, 1.0) * std::clamp (1.0 - std::log (std::max (1.0, releaseMs) / 40.0) / std::log (32.5), 0.0, 1.0);

    if (!(sampleRate > 0.0))
        return;

    const double sr = sampleRate;
    const double theta = std::clamp (threshold, -60.0, 0.0);
    levelOffset = (-30.0 - theta) + 6.34;
    stageGain = std::pow (10.0, std::clamp ((-30.0 - theta) * 1.135 + 6.34, 0.0, 40.0) / 20.0);

    const double phi = s < 6 ? 1.0 : 3.0 - 2.1 * std::clamp ((attackMs - 1.0) / 19.0, 0.0, 1.0);
    attackCoefficient = smoothingStep (0.00045 * attackMs / phi, sr);

    double rho = releaseMs;
    if (s == 7)
        rho = (1.55 - 0.55 * std::clamp ((releaseMs - 300.0) / 255.0, 0.0, 1.0)) * releaseMs;
    releaseSeconds = 0.00072 * rho;

    fastUp = smoothingStep (0.0003, sr);
    fastDown = smoothingStep (std::max (0.03, releaseSeconds), sr);
    slowUp = smoothingStep (0.003, sr);
    slowDown = smoothingStep (0.08, sr);
    releaseCoefficient = smoothingStep (releaseSeconds, sr);
    longReleaseCoefficient = smoothingStep (0.55 * releaseSeconds, sr);
    averageCoefficient = smoothingStep (0.65, sr);
    shortHoldUp = smoothingStep (0.06, sr);
    shortHoldDown = smoothingStep (0.34, sr);
    holdUp = smoothingStep (0.8, sr);
    oneSecond = smoothingStep (1.0, sr);
    rateLimit = 5.0 / (std::max (0.05, 0.00072 * releaseMs) * sr);
    holdFraction = step.holdFraction;
    gainSmoothing = std::exp (-1.0 / (0.00003 * sr));
    driveCoefficient = smoothingStep (0.015, sr);
}

void KVEL8::updateSideChainFilters() noexcept
{
    const double h = scHighPassHz;
    if (h <= 95.0)
    {
        highPassCorner = h;
        presenceAmount = 0.0;
    }
    else
    {
        presenceAmount = std::min (1.0, std::log (h / 95.0) / std::log (600.0 / 95.0));
        if (h <= 300.0)
            highPassCorner = 95.0;
        else if (h <= 600.0)
            highPassCorner = 95.0 * std::pow (h / 300.0, -1.926);
        else
            highPassCorner = 25.0 * std::pow (h / 600.0, 3.64);
    }
    highPassActive = highPassCorner > 25.0;
    lowPassActive = scLowPassHz < 19000.0;

    for (auto& ch : channels)
    {
        ch.scHighPass.setCutoff (highPassCorner, sampleRate);
        ch.scHighPass.highPass = true;
        ch.scLowPass.setCutoff (scLowPassHz, sampleRate);
        ch.scLowPass.highPass = false;
    }

    // Presence: a broad peak (Q 0.34) at 6565 Hz; the centre stays below Nyquist at low rates.
    const double f0 = std::min (6565.0, 0.45 * sampleRate);
    const double w0 = 2.0 * pi * f0 / sampleRate;
    const double a = std::pow (10.0, 8.7 * presenceAmount / 40.0);
    const double alpha = std::sin (w0) / 0.68;
    const double cw = std::cos (w0);
    const double a0 = 1.0 + alpha / a;
    presenceFilter.b0 = (1.0 + alpha * a) / a0;
    presenceFilter.b1 = -2.0 * cw / a0;
    presenceFilter.b2 = (1.0 - alpha * a) / a0;
    presenceFilter.a1 = -2.0 * cw / a0;
    presenceFilter.a2 = (1.0 - alpha / a) / a0;
    presenceGain = std::pow (10.0, -3.22 * presenceAmount / 20.0);
}

void KVEL8::setThreshold (double dB)
{
    if (!std::isfinite (dB) || dB == threshold)
        return;
    threshold = dB;
    recompute();
}

void KVEL8::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void KVEL8::setRatio (double ratio)
{
    if (std::isnan (ratio))
        return;
    const int s = kvel8RatioStep (ratio);
    if (s == ratioStep)
        return;
    ratioStep = s;
    recompute();
}

void KVEL8::setAttack (double ms)
{
    if (!std::isfinite (ms) || ms == attackSetting)
        return;
    attackSetting = ms;
    recompute();
}

void KVEL8::setRelease (double ms)
{
    if (!std::isfinite (ms) || ms == releaseSetting)
        return;
    releaseSetting = ms;
    recompute();
}

void KVEL8::setModeValue (double value)
{
    if (std::isfinite (value))
        modeValue = (int)std::lround (std::clamp (value, 0.0, 3.0));
}

void KVEL8::setScHighPass (double hz)
{
    if (!std::isfinite (hz) || hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChainFilters();
}

void KVEL8::setScLowPass (double hz)
{
    if (!std::isfinite (hz) || hz == scLowPassHz)
        return;
    scLowPassHz = hz;
    updateSideChainFilters();
}

void KVEL8::setScListen (bool on)
{
    scListen = on;
}
void KVEL8::setScExternal (bool on)
{
    scExternal = on;
}
void KVEL8::setStereoMode (int choiceIndex)
{
    dualMono = choiceIndex == 0;
}

void KVEL8::setDriveAmount (double amount) noexcept
{
    driveAmount = std::isfinite (amount) ? std::clamp (amount, 0.0, 1.0) : 0.0;
}

double KVEL8::staticCurve (double inputDb) const
{
    return inputDb - kvel8Curve (ratioStep, inputDb + levelOffset);
}

CircuitTraits KVEL8::getTraits() const
{
    return circuitTraitsFor (circuitKVEL8);
}

int KVEL8::getLatency() const
{
    return channels[0].oversampler.getLatency();
}
