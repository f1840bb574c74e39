#include "VintageVCA.h"

#include "VintageVcaTables.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/OnePolePair.h"
#include "processor/dsp/PairGuards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double maxScHighPassHz = 500.0;
constexpr double holdFloorDb = -140.0;
constexpr double maxFloat = 3.4028234663852886e38;

constexpr int stageChunk = 32; // samples per stage-by-stage stretch

template <typename V>
V fromDb (V dB) noexcept
{
    return fastDbToGain (dB);
}

// Reduction (dB) of one curve row at a curve input (dB); linear beyond +20 dB.
inline double curveOf (const std::array<double, vintagevca::curvePoints>& values, double x) noexcept
{
    using namespace vintagevca;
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

// fromDb (-drop) for a drop in dB: within ln 2/256 of 1 the exp polynomial alone.
inline double gainOfDrop (double drop) noexcept
{
    const double x = drop * (-fastmath::ln10 / 20.0);
    return std::abs (x) <= fastmath::ln2Hi / 256.0 ? fastmath::expPolynomial (x) : fastExp (x);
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
    return curveOf (vintagevca::gainCurves[(size_t) std::clamp (row, 0, 2)], x);
}

void VintageVCA::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool useHighPass = scHighPassHz > 25.0;
    const bool slowAttackStage = ratio > 6.0 && slowAttackOn;
    const bool fastReleaseFloor = releaseIndex == 0 && ratio > 6.0;
    const bool widerAttack = ratio < 3.0;
    const double envelopeShare = ratio > 6.0 ? 0.4 : 0.04;
    const auto& row = vintagevca::gainCurves[(size_t) curveRow];

    // The signal state in locals for the call (written back at its end); both channels' filters
    // as pairs, each lane doing what that channel's own filter would.
    double hold = holdDb, holdAt = heldDb, holdGain = heldGain, fast = fastEnvelope;
    double slowState = slowAttackState, autoLevel = autoState, smoothGain = gainState, reduction = gainReduction;
    OnePolePair highPass1 (highPassL1, highPassR1), highPass2 (highPassL2, highPassR2);
    const DoublePair gainIn (inputGain), makeupPair (makeup), mixPair (mix);
    const double smoothWeight = 1.0 - gainSmooth;

    // Curve input (dB) for the hold's linear value, mixing in the fast envelope above it.
    const auto levelFor = [&] (double held) noexcept {
        return fastToDb (held + envelopeShare * std::max (0.0, fast - held), holdFloorDb) + 0.35 - thresholdOffset;
    };
    const auto curve = [&row] (double x) noexcept { return curveOf (row, x); };

    // The hold's linear value is worked out once per value the hold takes, across calls too.
    if (hold != holdAt)
    {
        holdAt = hold;
        holdGain = fromDb (hold);
    }

    // Each stretch runs in two stages: the detector and the reduction sample by sample, then the
    // gains of two samples at once and the audio.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        float* const outL = left + start;
        float* const outR = right + start;
        alignas (16) double reductions[stageChunk + 1];
        alignas (16) double inputs[2 * stageChunk];
        alignas (16) double keys[2 * stageChunk];

        for (int n = 0; n < count; ++n)
        {
            const DoublePair in = laneFiniteOrZero (DoublePair::lanes ((double) outL[n], (double) outR[n]));
            in.store (inputs + 2 * n);
            DoublePair d = useSideChain
                               ? laneFiniteOrZero (DoublePair::lanes ((double) sideLeft[start + n], (double) sideRight[start + n]))
                               : in * gainIn;
            if (useHighPass)
                d = highPass2.process (highPass1.process (d));
            d.store (keys + 2 * n);

            // Peak hold: rises toward the louder channel at the attack rate. The hold's linear value
            // is the one the last sample worked out, unless the hold moved since.
            const double m = largerLane (laneAbs (d));
            if (hold != holdAt)
            {
                holdAt = hold;
                holdGain = fromDb (hold);
            }
            const double held = holdGain;
            const bool attacking = m > held;
            if (attacking)
            {
                // Above the floor the hold's linear value is the value it was set from, so the
                // chain need not wait for its decibels and back.
                const double risen = held + (m - held) * attackCoef;
                hold = fastToDb (risen, holdFloorDb);
                holdAt = hold;
                holdGain = risen > 1.0e-7 ? risen : fromDb (hold);
            }

            fast += (m - fast) * (m > fast ? fastAttackCoef : fastReleaseCoef);

            double level = levelFor (holdGain);
            const double w = curve (level);

            double b = 1.0;
            if (attacking)
            {
                b = releaseScale;
                if (widerAttack)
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
                    r = std::max (0.0, w - autoLevel) * autoAttackCoef + autoSlowCoef * std::min (autoLevel, w);
                }
                else
                {
                    r = w * releaseCoef;
                    if (fastReleaseFloor && ! attacking)
                        r = std::max (r, slope * releaseFloor);
                }
                const double drop = r * b / slope;
                hold -= drop;
                holdAt = hold;
                // After an attack the linear value is the risen one times the drop's gain; a
                // small drop's gain is its exp polynomial alone, without the table step.
                holdGain = attacking ? holdGain * gainOfDrop (drop) : fromDb (hold);
                level = levelFor (holdGain);
            }
            else if (! attacking)
            {
                hold += (fastToDb (m, holdFloorDb) - hold) * trackCoef;
            }

            hold = std::max (hold, holdFloorDb);

            double c = curve (level);

            if (slowAttackStage)
            {
                if (c > slowState)
                {
                    slowState += (c - slowState) * slowAttackCoef;
                    c = slowState + 0.05 * (c - slowState);
                }
                else
                {
                    slowState = c;
                }
            }

            if (autoRelease)
            {
                if (0.84 * c > autoLevel)
                    autoLevel += (0.84 * c - autoLevel) * autoRiseCoef;
                else if (c < autoLevel)
                    autoLevel -= autoSlowCoef * autoLevel;
                else
                    autoLevel -= 0.25 * autoSlowCoef * autoLevel;
            }
            else
            {
                autoLevel = 0.0;
            }

            reduction = c;
            reductions[n] = -std::max (c, 0.0);
        }
        reductions[count] = 0.0;

        for (int n = 0; n < count; n += 2)
            fromDb (DoublePair::load (reductions + n)).store (reductions + n);

        for (int n = 0; n < count; ++n)
        {
            smoothGain = reductions[n] * smoothWeight + gainSmooth * smoothGain;
            DoublePair o;
            if (scListen)
            {
                o = DoublePair::load (keys + 2 * n);
            }
            else
            {
                const DoublePair in = DoublePair::load (inputs + 2 * n);
                o = in + (makeupPair * DoublePair (smoothGain) * (in * gainIn) - in) * mixPair;
            }
            // As toOutputSample: not finite gives 0, beyond the float range its end.
            laneClamp (laneFiniteOrZero (o), -maxFloat, maxFloat).storeFloats (outL[n], outR[n]);
        }
    }

    holdDb = hold;
    heldDb = holdAt;
    heldGain = holdGain;
    fastEnvelope = fast;
    slowAttackState = slowState;
    autoState = autoLevel;
    gainState = smoothGain;
    gainReduction = reduction;
    highPass1.store (highPassL1, highPassR1);
    highPass2.store (highPassL2, highPassR2);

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
