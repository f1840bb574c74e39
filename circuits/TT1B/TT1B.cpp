// Set-up of the fitted-curve model: settings, knob-derived timing and rate coefficients.

#include "TT1B.h"

#include "TT1BTables.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;
} // namespace

TT1B::TT1B()
{
    for (auto& ch : channels)
        ch.oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    updateRateCoefficients();
    updateSideChainFilters();
    updateTiming();
}

void TT1B::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);
    for (auto& ch : channels)
    {
        ch.oversampler.setCutoff (0.145);
        ch.oversampler.prepare (sampleRate);
    }
    updateRateCoefficients();
    updateSideChainFilters();
    updateTiming();
    reset();
}

int TT1B::dryDelay() const noexcept
{
    return std::clamp (channels[0].oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

void TT1B::reset()
{
    for (auto* line : {&dryLeft, &dryRight})
    {
        line->clear();
        line->setDelay (dryDelay());
    }

    programG = manualM = fixedF = 0.0;
    fastPeak = releasePeak = 0.0;
    attackTime = 0.01;
    fixedU0 = 1.0;
    fixedAlpha = fixedBeta = 0.0;
    releaseStarted = fixedReleaseStarted = false;
    releaseClock = 0.0;
    releaseRateA = releaseRateB = 0.0;

    lowPeak = lowBand5 = lowBandV = lowRatio = 0.0;
    bright1.reset();
    bright2.reset();
    meanAll = meanHigh = 0.0;
    scHighPass.reset();
    scLowPass.reset();
    scHighPass5.reset();

    for (auto& ch : channels)
    {
        ch.oversampler.reset();
        ch.post = 0.0;
        ch.dc1State = ch.dc1Previous = ch.dc2State = ch.dc2Previous = 0.0;
    }

    selectFade = 1.0;
    previousSelect = arSelect;
    needle.reset();
    grOut = 0.0;
    meterValue = 0.0;
}

void TT1B::updateTiming() noexcept
{
    using namespace tt1btables;
    curve = tt1bCurveFor (threshold, ratio);
    attackPosition = tt1bAttackPosition (attack);
    releasePosition = tt1bReleasePosition (release);
    const double pA = attackPosition;
    const double pR = releasePosition;

    double kA;
    if (pA <= 0.3)
        kA = 1.1913;
    else if (pA <= 0.5)
        kA = 1.1913 - 0.19130000000000003 * (pA - 0.3) / 0.2;
    else if (pA < 0.8)
        kA = 1.0 - 0.8234 * (pA - 0.5) / 0.3;
    else
        kA = 0.1766;

    double kR;
    if (pR <= 0.2)
        kR = 0.6764 + 0.3236 * pR / 0.2;
    else if (pR <= 0.5)
        kR = 1.0;
    else if (pR < 0.8)
        kR = 1.0 - 0.7917 * (pR - 0.5) / 0.3;
    else
        kR = 0.2083;
    lowFrequencyWeight = 13.48 * kA * kR;

    const auto segA = tt1bSegment (attackGrid, pA);
    const double ta = tt1bLogarithmic (attackBaseMs, segA);
    const double c1 = tt1bLinear (attackExponentBase, segA);
    const double c2 = tt1bLinear (attackScale, segA);
    const double tr = tt1bLogarithmic (releaseBaseMs, tt1bSegment (releaseGrid, pR));
    const auto segL = tt1bSegment (releaseLawGrid, pR);
    rateBase = tt1bLogarithmic (tt1btables::rateBase, segL);
    growthBase = tt1bLogarithmic (tt1btables::growthBase, segL);
    rateExponent = tt1bLinear (tt1btables::rateExponent, segL);

    attackExponent = std::min (2.5, 1.7 * c1);
    attackFactor = 0.001 * c2 * ta / std::pow (17.0 / 19.0, attackExponent);

    curveShare = 1.0 / (1.0 + 0.113 * std::pow (ta / tr, 1.53));
    if (1.0 - curveShare < 0.001)
        curveShare = 1.0;

    floorOffset = tt1bGainComputer (-90.0, curve);

    double peakMs = 25.0;
    if (pR < 0.362)
        peakMs = 25.0 - 16.96 * std::clamp ((0.362 - pR) / 0.2715, 0.0, 1.0);
    releasePeakCoefficient = smoothingStep (0.001 * peakMs, sampleRate);
}

void TT1B::updateRateCoefficients() noexcept
{
    const double sr = sampleRate;
    fastUp = smoothingStep (0.0002, sr);
    fastDown = smoothingStep (0.002, sr);
    lowBand = 1.0 - OnePoleFilter::coefficientFor (5.0, sr);
    meanSquareCoefficient = smoothingStep (0.02, sr);
    lowPeakDecay = std::exp (-1.0 / (0.05 * sr));

    // Brightness analysis: a second-order high-pass (Q 0.7071) at 540 Hz, run twice.
    const double w0 = 2.0 * pi * std::min (540.0, 0.45 * sr) / sr;
    const double alpha = std::sin (w0) / 1.4142;
    const double cw = std::cos (w0);
    const double a0 = 1.0 + alpha;
    brightness.b0 = 0.5 * (1.0 + cw) / a0;
    brightness.b1 = -(1.0 + cw) / a0;
    brightness.b2 = 0.5 * (1.0 + cw) / a0;
    brightness.a1 = -2.0 * cw / a0;
    brightness.a2 = (1.0 - alpha) / a0;

    dc1Pole = 1.0 - 31.4 / sr;
    dc2Pole = std::exp (-2.0 * pi * 7.2 / sr);
    postCoefficient = 1.0 - OnePoleFilter::coefficientFor (35400.0, 4.0 * sr);
    selectStep = 1.0 / (0.01 * sr);

    scHighPass5.setCutoff (5.0, sr);
    scHighPass5.highPass = true;

    needle.sampleRate = sr;
    needle.setShape (tt1btables::needleShape);
}

void TT1B::updateSideChainFilters() noexcept
{
    scHighPassActive = scHighPassHz > 25.0;
    scLowPassActive = scLowPassHz < 19000.0;
    scHighPass.setCutoff (scHighPassHz, sampleRate);
    scHighPass.highPass = true;
    scLowPass.setCutoff (scLowPassHz, sampleRate);
    scLowPass.highPass = false;
}

void TT1B::setThreshold (double dB)
{
    if (!std::isfinite (dB))
        return;
    const double v = std::clamp (dB, -60.0, 0.0);
    if (v == threshold)
        return;
    threshold = v;
    updateTiming();
}

void TT1B::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void TT1B::setRatio (double value)
{
    if (!std::isfinite (value))
        return;
    const double v = std::clamp (value, 1.5, 10.0);
    if (v == ratio)
        return;
    ratio = v;
    updateTiming();
}

void TT1B::setAttack (double ms)
{
    if (!std::isfinite (ms))
        return;
    const double v = std::clamp (ms, 0.5, 300.0);
    if (v == attack)
        return;
    attack = v;
    updateTiming();
}

void TT1B::setRelease (double ms)
{
    if (!std::isfinite (ms))
        return;
    const double v = std::clamp (ms, 50.0, 10000.0);
    if (v == release)
        return;
    release = v;
    updateTiming();
}

void TT1B::setScHighPass (double hz)
{
    if (!std::isfinite (hz) || hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChainFilters();
}

void TT1B::setScLowPass (double hz)
{
    if (!std::isfinite (hz) || hz == scLowPassHz)
        return;
    scLowPassHz = hz;
    updateSideChainFilters();
}

void TT1B::setScListen (bool on)
{
    scListen = on;
}
void TT1B::setScExternal (bool on)
{
    scExternal = on;
}

void TT1B::setArSelect (int choiceIndex)
{
    const int v = std::clamp (choiceIndex, 0, 2);
    if (v == arSelect)
        return;
    previousSelect = arSelect;
    arSelect = v;
    selectFade = 0.0;
}

double TT1B::staticCurve (double inputDb) const
{
    return inputDb - tt1bGainComputer (inputDb, curve);
}

CircuitTraits TT1B::getTraits() const
{
    return circuitTraitsFor (circuitTT1B);
}

int TT1B::getLatency() const
{
    return channels[0].oversampler.getLatency();
}
