#include "VintageVCA.h"

#include "VintageVcaTables.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double maxScHighPassHz = 500.0;
constexpr double holdFloorDb = -140.0;

using brovane::finiteOrZero;

constexpr int stageChunk = 32; // samples per stage-by-stage stretch

template <typename V>
V fromDb (V dB) noexcept
{
    return fastDbToGain (dB);
}

// Index of the nearest entry of an ascending list; a value exactly between two takes the smaller.
template <size_t N>
int nearestStep (const std::array<double, N>& steps, double value) noexcept
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (value <= 0.5 * (steps[i] + steps[i + 1]))
            return (int) i;
    return (int) N - 1;
}
} // namespace

VintageVCA::VintageVCA()
{
    needle.setShape (vintagevca::needleShape);
    prepare (sampleRate, 0);
}

void VintageVCA::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate, 8000.0);

    const double a = OnePoleFilter::coefficientFor (scHighPassHz, sampleRate);
    for (auto* hp : { &highPassL1, &highPassL2, &highPassR1, &highPassR2 })
    {
        hp->a = a;
        hp->highPass = true;
        hp->reset();
    }

    needle.sampleRate = sampleRate;
    recompute();
    reset();
}

void VintageVCA::reset()
{
    holdDb = holdFloorDb;
    heldDb = holdDb;
    heldGain = fromDb (holdDb);
    fastEnvelope = 0.0;
    autoState = 0.0;
    gainState = 1.0;
    gainReduction = 0.0;
    meterValue = 0.0;
    for (auto* hp : { &highPassL1, &highPassL2, &highPassR1, &highPassR2 })
        hp->reset();
    needle.reset();
}

void VintageVCA::recompute() noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const double samplesPerMs = sampleRate * 0.001;
    curveRow = ratio <= 3.0 ? 0 : (ratio <= 7.0 ? 1 : 2);
    thresholdOffset = std::clamp (threshold, -50.0, -10.0) + 30.0;

    const double a = vintagevca::attackEffectiveMs[(size_t) attackIndex];
    attackCoef = brovane::onePoleStep (a * samplesPerMs);
    slowAttackCoef = 1.0 - std::exp (-1.0 / (std::max (0.05, 0.15 * a) * samplesPerMs));
    slowAttackOn = a >= 10.0;
    attackBoost = 1.0 + 0.0095 * a;

    fastAttackCoef = smoothingStep (0.00015, sampleRate);
    fastReleaseCoef = smoothingStep (releaseIndex == 0 ? 0.035 : 0.05, sampleRate);

    const double r = vintagevca::releaseEffectiveMs[(size_t) releaseIndex];
    releaseCoef = brovane::onePoleStep (r * samplesPerMs);
    releaseScale = releaseIndex == 0 ? 0.26 : 0.5;
    releaseFloor = 70.0 / sampleRate;

    autoAttackCoef = smoothingStep (0.04, sampleRate);
    autoSlowCoef = smoothingStep (4.35, sampleRate);
    autoRiseCoef = smoothingStep (0.56, sampleRate);
    trackCoef = smoothingStep (0.05, sampleRate);
    gainSmooth = std::exp (-1.0 / (sampleRate * 0.00008));
}

double VintageVCA::curveAt (int row, double x) noexcept
{
    using namespace vintagevca;
    const auto& values = gainCurves[(size_t) std::clamp (row, 0, 2)];

    if (! (x > curveFirstInputDb)) // also catches NaN
        return 0.0;

    const double a = (x - curveFirstInputDb) / curveStepDb;
    constexpr int last = curvePoints - 1;
    if (a >= (double) last)
        return values[last] + (values[last] - values[last - 1]) * 0.5 * (x - 20.0);

    const int i = (int) a;
    const double t = a - (double) i;
    return values[(size_t) i] + (values[(size_t) i + 1] - values[(size_t) i]) * t;
}

double VintageVCA::levelFor (double held) const noexcept
{
    const double u = ratio > 6.0 ? 0.4 : 0.04;
    const double v = held;
    return fastToDb (v + u * std::max (0.0, fastEnvelope - v), holdFloorDb) + 0.35 - thresholdOffset;
}

void VintageVCA::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool useHighPass = scHighPassHz > 25.0;
    const bool slowAttackStage = ratio > 6.0 && slowAttackOn;
    // The hold's linear value is worked out once per value the hold takes, across calls too.
    if (holdDb != heldDb)
    {
        heldDb = holdDb;
        heldGain = fromDb (holdDb);
    }

    // Each stretch runs in two stages: the detector and the reduction sample by sample, then the
    // gains of two samples at once and the audio.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        float* const outL = left + start;
        float* const outR = right + start;
        alignas (16) double reductions[stageChunk + 1];
        double keyL[stageChunk], keyR[stageChunk];

        for (int n = 0; n < count; ++n)
        {
            const double inL = finiteOrZero (outL[n]);
            const double inR = finiteOrZero (outR[n]);
            const double xL = inL * inputGain;
            const double xR = inR * inputGain;

            double dL = useSideChain ? finiteOrZero (sideLeft[start + n]) : xL;
            double dR = useSideChain ? finiteOrZero (sideRight[start + n]) : xR;
            if (useHighPass)
            {
                dL = highPassL2.process (highPassL1.process (dL));
                dR = highPassR2.process (highPassR1.process (dR));
            }

            // Peak hold: rises toward the louder channel at the attack rate. The hold's linear value
            // is the one the last sample worked out, unless the hold moved since.
            const double m = std::max (std::abs (dL), std::abs (dR));
            if (holdDb != heldDb)
            {
                heldDb = holdDb;
                heldGain = fromDb (holdDb);
            }
            const double held = heldGain;
            const bool attacking = m > held;
            if (attacking)
            {
                // Above the floor the hold's linear value is the value it was set from, so the
                // chain need not wait for its decibels and back.
                const double risen = held + (m - held) * attackCoef;
                holdDb = fastToDb (risen, holdFloorDb);
                heldDb = holdDb;
                heldGain = risen > 1.0e-7 ? risen : fromDb (holdDb);
            }

            fastEnvelope += (m - fastEnvelope) * (m > fastEnvelope ? fastAttackCoef : fastReleaseCoef);

            double level = levelFor (heldGain);
            const double w = curve (level);

            double b = 1.0;
            if (attacking)
            {
                b = releaseScale;
                if (ratio < 3.0)
                    b *= std::max (1.0, 0.41 * w * attackBoost);
            }

            if (w > 1e-6)
            {
                // Release in the curve's input domain: divide by the local slope so the reduction
                // itself falls at the programmed rate.
                const double slope = std::max (0.05, curve (level + 0.5) - curve (level - 0.5));
                double r;
                if (autoRelease)
                {
                    r = std::max (0.0, w - autoState) * autoAttackCoef + autoSlowCoef * std::min (autoState, w);
                }
                else
                {
                    r = w * releaseCoef;
                    if (releaseIndex == 0 && ! attacking && ratio > 6.0)
                        r = std::max (r, slope * releaseFloor);
                }
                holdDb -= r * b / slope;
                heldDb = holdDb;
                heldGain = fromDb (holdDb);
                level = levelFor (heldGain);
            }
            else if (! attacking)
            {
                holdDb += (fastToDb (m, holdFloorDb) - holdDb) * trackCoef;
            }

            holdDb = std::max (holdDb, holdFloorDb);

            double c = curve (level);

            if (slowAttackStage)
            {
                if (c > slowAttackState)
                {
                    slowAttackState += (c - slowAttackState) * slowAttackCoef;
                    c = slowAttackState + 0.05 * (c - slowAttackState);
                }
                else
                {
                    slowAttackState = c;
                }
            }

            if (autoRelease)
            {
                if (0.84 * c > autoState)
                    autoState += (0.84 * c - autoState) * autoRiseCoef;
                else if (c < autoState)
                    autoState -= autoSlowCoef * autoState;
                else
                    autoState -= 0.25 * autoSlowCoef * autoState;
            }
            else
            {
                autoState = 0.0;
            }

            gainReduction = c;
            reductions[n] = -std::max (c, 0.0);
            keyL[n] = dL;
            keyR[n] = dR;
        }
        reductions[count] = 0.0;

        for (int n = 0; n < count; n += 2)
            fromDb (DoublePair::load (reductions + n)).store (reductions + n);

        for (int n = 0; n < count; ++n)
        {
            gainState = reductions[n] * (1.0 - gainSmooth) + gainSmooth * gainState;
            if (scListen)
            {
                outL[n] = toOutputSample (keyL[n]);
                outR[n] = toOutputSample (keyR[n]);
            }
            else
            {
                const double inL = finiteOrZero (outL[n]);
                const double inR = finiteOrZero (outR[n]);
                outL[n] = toOutputSample (inL + (makeup * gainState * (inL * inputGain) - inL) * mix);
                outR[n] = toOutputSample (inR + (makeup * gainState * (inR * inputGain) - inR) * mix);
            }
        }
    }

    meterValue = needle.process (-gainReduction, numSamples);
}

void VintageVCA::setThreshold (double dB)
{
    if (! std::isfinite (dB) || dB == threshold)
        return;
    threshold = dB;
    recompute();
}

void VintageVCA::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void VintageVCA::setRatio (double ratioValue)
{
    if (std::isnan (ratioValue))
        return;
    const double snapped = vintagevca::ratioSteps[(size_t) nearestStep (vintagevca::ratioSteps, ratioValue)];
    if (snapped == ratio)
        return;
    ratio = snapped;
    recompute();
}

void VintageVCA::setAttack (double ms)
{
    if (std::isnan (ms))
        return;
    const int index = nearestStep (vintagevca::attackNominalMs, ms);
    if (index == attackIndex)
        return;
    attackIndex = index;
    recompute();
}

void VintageVCA::setRelease (double ms)
{
    if (std::isnan (ms))
        return;
    const int index = nearestStep (vintagevca::releaseNominalMs, ms);
    if (index == releaseIndex)
        return;
    releaseIndex = index;
    recompute();
}

void VintageVCA::setAutoRelease (bool on)
{
    if (on == autoRelease)
        return;
    autoRelease = on;
    recompute();
}

void VintageVCA::setScHighPass (double hz)
{
    if (! storeScHighPass (hz, maxScHighPassHz, scHighPassHz))
        return;
    const double a = OnePoleFilter::coefficientFor (scHighPassHz, sampleRate);
    for (auto* hp : { &highPassL1, &highPassL2, &highPassR1, &highPassR2 })
        hp->a = a;
}

double VintageVCA::staticCurve (double inputDb) const
{
    return inputDb - curve (inputDb + 0.35 - thresholdOffset);
}

double VintageVCA::getGainReduction() const { return -gainReduction; }
CircuitTraits VintageVCA::getTraits() const { return circuitTraitsFor (circuitVintageVCA); }
int VintageVCA::getLatency() const { return 0; }
