// The fitted-curve model: settings and coefficients, then the signal path (the three
// envelopes, the selection with its crossfade, the low-frequency trim and the oversampled
// output stage).

#include "TT1B.h"

#include "TT1BTables.h"

#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/ExpStep.h"
#include "processor/dsp/ExpStepPair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/PairGuards.h"
#include "processor/dsp/SimdEncoding.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

// The per-sample stages are inlined into both encodings of the block loop.
#define KV5R_TT1B_STAGE inline __attribute__ ((always_inline))

namespace
{
using brovane::pi;

using brovane::finiteOrZero;

// Rectifier gains of the two detectors for a negative and a positive key.
constexpr double detectorScale[2] = { 0.92 * 1.0477, 1.0477 };
constexpr double fastDetectorScale[2] = { 0.994 * 1.0477, 1.0477 };

// Detector levels at or below 1e-7 read as this.
constexpr double detectorFloorDb = -80.0;

// A detector level in dB, floored at detectorFloorDb.
double detectorDb (double linear) noexcept
{
    return fastToDb (linear, detectorFloorDb);
}

// The one-pole step 1 - exp(-1/samples).
double stepFor (double samples) noexcept
{
    return oneMinusExpNegative (1.0 / samples);
}

// stepFor of two or four values.
template <typename V>
KV5R_TT1B_STAGE V stepFor (V samples) noexcept
{
    return oneMinusExpNegative (V (1.0) / samples);
}

// Asymmetric soft limit approaching 1.85·c (c = 1.1 positive, 0.9 negative).
double softLimit (double w) noexcept
{
    const double c = w > 0.0 ? 1.1 : 0.9;
    const double k = 0.95 * c;
    const double mag = std::abs (w);
    if (! (mag > k))
        return w;
    const double d = 0.9 * c;
    const double u = (mag - k) / d;
    return std::copysign (k + d * u / fastPow (1.0 + u * u * std::sqrt (u), 0.4), w);
}

// Both lanes through softLimit and softClipBeyondTwo; most values pass them untouched.
DoublePair softLimit (DoublePair w) noexcept
{
    return laneShapedBeyond (w, 0.95 * 0.9, [] (double v) { return softLimit (v); });
}

DoublePair softClipBeyondTwo (DoublePair y) noexcept
{
    return laneShapedBeyond (y, 2.0, [] (double v) { return ::softClipBeyondTwo (v); });
}
} // namespace

TT1B::TT1B()
{
    limitEncoding (SimdEncoding::avx512);
    oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    updateRateCoefficients();
    updateSideChainFilters();
    updateTiming();
}

void TT1B::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);
    oversampler.setCutoff (0.145);
    oversampler.prepare (sampleRate);
    updateRateCoefficients();
    updateSideChainFilters();
    updateTiming();
    reset();
}

int TT1B::dryDelay() const noexcept
{
    return std::clamp (oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

void TT1B::reset()
{
    for (auto* line : { &dryLeft, &dryRight })
    {
        line->clear();
        line->setDelay (dryDelay());
    }

    programG = manualM = fixedF = 0.0;
    fastPeak = releasePeak = 0.0;
    attackTime = 0.01;
    fixedU0 = 1.0;
    fixedInverseU0 = 1.0;
    fixedInverseAlpha = fixedBeta = 0.0;
    releaseStarted = fixedReleaseStarted = false;
    releaseClock = 0.0;
    releaseRateA = releaseRateB = 0.0;

    lowPeak = lowBand5 = lowBandV = 0.0;
    bright1.reset();
    bright2.reset();
    meanAll = meanHigh = 0.0;
    scHighPass.reset();
    scLowPass.reset();
    scHighPass5.reset();

    oversampler.reset();
    post = dc1In = dc1Out = dc2In = dc2Out = DoublePair();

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
    samplePeriod = 1.0 / sr;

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
    if (! std::isfinite (dB))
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
    if (! std::isfinite (value))
        return;
    const double v = std::clamp (value, 1.5, 10.0);
    if (v == ratio)
        return;
    ratio = v;
    updateTiming();
}

void TT1B::setAttack (double ms)
{
    if (! std::isfinite (ms))
        return;
    const double v = std::clamp (ms, 0.5, 300.0);
    if (v == attack)
        return;
    attack = v;
    updateTiming();
}

void TT1B::setRelease (double ms)
{
    if (! std::isfinite (ms))
        return;
    const double v = std::clamp (ms, 50.0, 10000.0);
    if (v == release)
        return;
    release = v;
    updateTiming();
}

void TT1B::setScHighPass (double hz)
{
    if (! std::isfinite (hz) || hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChainFilters();
}

void TT1B::setScLowPass (double hz)
{
    if (! std::isfinite (hz) || hz == scLowPassHz)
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
    return oversampler.getLatency();
}

KV5R_TT1B_STAGE double TT1B::selected (int selection) const noexcept
{
    switch (selection)
    {
        case fixedSelect:
            return fixedF;
        case fixedManual:
            return std::max (manualM, fixedF);
        default:
            return manualM;
    }
}

template <typename V>
KV5R_TT1B_STAGE V TT1B::lowFrequencyTrim (V reduction, double weight, V high, V all, V ratio) noexcept
{
    // Each lane the operations of the scalar form, its branches as selections.
    const V zero (0.0);
    const V v = laneMax (zero, reduction);
    const V c = laneKeep (laneGreater (v, V (26.0)), (v - V (26.0)) / V (12.0));
    const V v3 = v * v * v;
    constexpr double corner3 = 1.139 * 1.139 * 1.139;
    // 10^(-(0.65·v + 0.0038·v²)/20)·e^-c, and above 10.2 dB a further factor that lets bright
    // material keep more of its reduction, as one exponential.
    V exponent = -(V (0.65) * v + V (0.0038) * v * v) * V (fastmath::ln10 / 20.0) - c;
    const auto bright = laneGreater (v, V (10.2));
    if (bright.any())
    {
        const V b = laneSqrt (laneMax (zero, high) / laneMax (V (1e-12), all - high));
        const V bw = laneClamp ((b - V (0.1)) / V (0.15), 0.0, 1.0);
        exponent = exponent - laneKeep (bright, V (0.10937279186999999) * bw * (v - V (10.2)));
    }
    const V m = fastExp (exponent) * v3 / (v3 + V (corner3)) * V (weight) * ratio;
    const V trimmed = laneMax (zero, reduction - m);
    return laneClear (laneEqual (v, zero), trimmed);
}

KV5R_TT1B_STAGE void TT1B::analyseKey (double s, double* level, double* fastLevel) noexcept
{
    // The sign of the key changes from sample to sample as the signal does: it picks the
    // factors by index rather than by a branch.
    const int positive = s > 0.0 ? 1 : 0;
    const double magnitude = std::abs (s);
    const double r1 = magnitude * detectorScale[positive];
    const double r2 = magnitude * fastDetectorScale[positive];

    // The fast peak rises by fastUp and falls by fastDown of the difference. fastUp is the
    // larger step, so the larger of the two products is the one for the difference's sign
    // (both are zero without a difference): the feedback waits for a product and a maximum,
    // not for a comparison and the load of the factor it picks.
    const double towards = r2 - fastPeak;
    fastPeak += std::max (towards * fastUp, towards * fastDown);
    *level = r1;
    *fastLevel = fastPeak * 0.7762471166286917; // A·10^-0.11

    // Low-frequency analysis: the peak and the 5 Hz band (the band's final smoothing follows
    // the reduction, in the envelope loop).
    const double absS = std::abs (s);
    lowPeak = absS > lowPeak * lowPeakDecay ? absS : lowPeak * lowPeakDecay;
    lowBand5 += (s - lowBand5) * lowBand;

    const double h = bright2.process (brightness, bright1.process (brightness, s));
    meanAll += (s * s - meanAll) * meanSquareCoefficient;
    meanHigh += (h * h - meanHigh) * meanSquareCoefficient;
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::curveReductions (DetectorTerms& t, int k) const noexcept
{
    // Both detector levels in dB (the values of detectorDb), then the curve.
    (V (curveShare) * tt1bGainComputer (fastToDb (V::load (t.level + k), detectorFloorDb), curve)).store (t.g1 + k);
    tt1bGainComputer (fastToDb (V::load (t.fastLevel + k), detectorFloorDb), curve).store (t.g2 + k);
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::programAttackSteps (DetectorTerms& t, int k) const noexcept
{
    const V x = laneClamp (V::load (t.g1 + k) * V (1.0 / 19.0), 0.4, 2.5);
    const V attackSeconds = laneMax (V (0.00005), V (attackFactor) * fastPow (x, V (attackExponent)));
    attackSeconds.store (t.attackTime + k);
    stepFor (attackSeconds * V (sampleRate)).store (t.attackStep + k);
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::fixedAttackSteps (DetectorTerms& t, int k) const noexcept
{
    const V g2 = V::load (t.g2 + k);
    const V tau = V (0.001 * 3.2133) * fastPow (laneMin (V (32.0), laneMax (V (2.0), g2)), V (-0.655));
    stepFor (tau * V (sampleRate)).store (t.fixedStep + k);
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::detectorTermsStretch (DetectorTerms& t, int count) const noexcept
{
    for (int k = 0; k < count; k += V::laneCount)
        curveReductions<V> (t, k);
    for (int k = 0; k < count; k += V::laneCount)
        programAttackSteps<V> (t, k);
    for (int k = 0; k < count; k += V::laneCount)
        fixedAttackSteps<V> (t, k);
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::lowFrequencyTrimStretch (DetectorTerms& t, double* reductions, double* const* analysis, double weight,
                                                    int count) noexcept
{
    for (int k = 0; k < count; k += V::laneCount)
        (V::load (t.lowBandV + k) / laneMax (V (0.00001), V::load (t.lowPeak + k))).store (analysis[2] + k);
    for (int k = 0; k < count; k += V::laneCount)
        lowFrequencyTrim (V::load (reductions + k), weight, V::load (analysis[0] + k), V::load (analysis[1] + k), V::load (analysis[2] + k))
            .store (reductions + k);
}

template <typename V>
KV5R_TT1B_STAGE void TT1B::dbToGainStretch (double* gains, int count) noexcept
{
    for (int k = 0; k < count; k += V::laneCount)
        fastDbToGain (V::load (gains + k)).store (gains + k);
}

KV5R_TT1B_STAGE void TT1B::updateEnvelopes (const DetectorTerms& t, int k) noexcept
{
    const double sr = sampleRate;
    const double g1 = t.g1[k];
    const double g2 = t.g2[k];
    const double r1 = t.level[k];

    // Programme reduction G.
    if (g1 > programG)
    {
        attackTime = t.attackTime[k];
        programG += (g1 - programG) * t.attackStep[k];
        releaseStarted = false;
    }
    else
    {
        // Slow onset, exponential acceleration, slowing again near the level still demanded.
        releasePeak = std::max (r1, releasePeak + (r1 - releasePeak) * releasePeakCoefficient);
        const double g3 = curveShare * tt1bGainComputer (detectorDb (releasePeak), curve);
        const double demanded = std::max (g3, g1);
        if (! releaseStarted)
        {
            // A release starts its clock and takes its rates from the reduction it starts at.
            // At time 0 both exponentials of the rate are 1, so the first step's rate is 0:
            // the step keeps the reduction or takes the one demanded, and the new rates first
            // count in the next step (so they are not waited for here).
            releaseStarted = true;
            releaseClock = 0.0;
            const double rho = 17.1 / std::min (30.0, std::max (10.0, programG));
            releaseRateA = rateBase * fastPow (rho, rateExponent);
            releaseRateB = growthBase * fastPow (rho, 0.55);
            programG = std::max (programG, demanded);
        }
        else
        {
            // Both exponentials of the rate as one pair.
            double growth[2];
            fastExp (DoublePair::lanes (releaseRateB * releaseClock, releaseClock * (-1.0 / 0.0015))).store (growth);
            const double rate = std::min (4000.0, releaseRateA * growth[0]) * (1.0 - growth[1]);
            const double v = std::clamp ((programG - demanded) * (1.0 / 4.4), 0.0, 1.0);
            programG = std::max (programG - (0.477 + 0.523 * v) * rate * samplePeriod, demanded);
        }
        releaseClock += samplePeriod;
    }

    // Manual reduction M, a slower copy of G.
    if (programG > manualM)
    {
        const double time = std::max (0.00001, 0.5351 * attackTime * std::min (1.0, 0.5 * (programG - manualM)));
        manualM += (programG - manualM) * stepFor (time * sr);
    }
    else
    {
        manualM = programG;
    }

    // Fixed reduction F.
    if (g2 > fixedF)
    {
        fixedF += (g2 - fixedF) * t.fixedStep[k];
        fixedReleaseStarted = false;
    }
    else
    {
        const double u = fixedF - floorOffset;
        if (! fixedReleaseStarted)
        {
            fixedReleaseStarted = true;
            fixedU0 = std::max (0.25, u);
            fixedInverseU0 = 1.0 / fixedU0;
            fixedInverseAlpha = 1.0 / (0.001 * std::max (0.3, 0.16656 * fixedU0 + 0.67918));
            fixedBeta = 0.00024 * fixedU0 + 1.24334;
        }
        const double drop = std::max (0.0, fastPow (std::clamp (u * fixedInverseU0, 0.0001, 1.0), fixedBeta) * u * fixedInverseAlpha);
        fixedF = std::max (fixedF - drop * samplePeriod, g2);
    }

    // The low band's speed follows the reduction in use: the fixed envelope under "Fixed" (so
    // the attack and release knobs stay out of it), otherwise G.
    const double speedReduction = arSelect == fixedSelect ? fixedF : programG;
    const double bandStep = std::min (0.5, 2.0 * pi * (74.3393 + 12.694600000000008 * std::min (1.0, std::max (0.0, speedReduction) * 0.1)) * samplePeriod);
    lowBandV += (t.lowBand5[k] - lowBandV) * bandStep;
}

KV5R_TT1B_STAGE void TT1B::outputStage (const double* driven, double* wet, int count) noexcept
{
    // Interpolation of the stretch, the shaping of its oversampled pairs, decimation.
    alignas (16) double up[8 * stageChunk], down[2 * stageChunk];
    oversampler.upsampleBlock (driven, up, count);
    // The smoothing after the clipper, post += (x - post)·c, two values per step: the second
    // value reads the one before the pair (a = 1 - c), so each step waits for one product and
    // one sum only.
    // The state stays in a register through the loop (the member is written back after it).
    const DoublePair share (postCoefficient), keep (1.0 - postCoefficient), keepTwice = keep * keep;
    DoublePair smoothed = post;
    for (int i = 0; i < Oversampler4x::factor * count; i += 2)
    {
        const DoublePair first = share * softClipBeyondTwo (DoublePair::load (up + 2 * i));
        const DoublePair second = share * softClipBeyondTwo (DoublePair::load (up + 2 * i + 2));
        (keep * smoothed + first).store (up + 2 * i);
        smoothed = keepTwice * smoothed + (keep * first + second);
        smoothed.store (up + 2 * i + 2);
    }
    post = smoothed;
    oversampler.downsampleBlock (up, down, count);

    for (int k = 0; k < count; ++k)
    {
        const DoublePair y = laneClamp (DoublePair::load (down + 2 * k), -10.0, 10.0);
        const DoublePair z1 = y - dc1In + DoublePair (dc1Pole) * dc1Out;
        dc1In = y;
        dc1Out = z1;
        const DoublePair z2 = z1 - dc2In + DoublePair (dc2Pole) * dc2Out;
        dc2In = z1;
        dc2Out = z2;
        softLimit (laneClamp (z2 * DoublePair (makeup), -10.0, 10.0)).store (wet + 2 * k);
    }
}

// The stretch stages four samples at a time with AVX2: the same templates, the same bits.
KV5R_QUADS_AVX2 void TT1B::detectorTermsQuads (DetectorTerms& t, int count) const noexcept
{
    detectorTermsStretch<DoubleQuad> (t, count);
}

KV5R_QUADS_AVX2 void TT1B::lowFrequencyTrimQuads (DetectorTerms& t, double* reductions, double* const* analysis, double weight,
                                                  int count) noexcept
{
    lowFrequencyTrimStretch<DoubleQuad> (t, reductions, analysis, weight, count);
}

KV5R_QUADS_AVX2 void TT1B::dbToGainQuads (double* gains, int count) noexcept
{
    dbToGainStretch<DoubleQuad> (gains, count);
}

void TT1B::limitEncoding (SimdEncoding ceiling) noexcept
{
    const SimdEncoding e = widestEncoding (ceiling);
    avx = e >= SimdEncoding::avx;
    avx2 = e >= SimdEncoding::avx2;
    oversampler.limitEncoding (ceiling);
}

void TT1B::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;
    runInEncoding (
        avx, [&]() __attribute__ ((always_inline)) { processBlock (left, right, sideLeft, sideRight, numSamples); });
}

KV5R_TT1B_STAGE void TT1B::processBlock (float* left, float* right, const float* sideLeft, const float* sideRight,
                                         int numSamples) noexcept
{

    dryLeft.setDelay (dryDelay());
    dryRight.setDelay (dryDelay());
    const bool useExternal = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const double trimWeight = getTrimWeight();

    // Each stretch of samples runs in two stages, the detector and gain (one channel, keyed by
    // the louder side) and then the audio path; a short loop per stage lets samples overlap.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        alignas (16) double gains[stageSlots];
        alignas (16) double reductions[stageSlots], previous[stageSlots], analysis[3][stageSlots];
        alignas (16) DetectorTerms terms;
        double keys[stageChunk];

        // The key and its analysis, sample by sample: the recursions that follow the input only.
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const double xL = std::clamp (finiteOrZero (finiteOrZero (left[i]) * inputGain), -10.0, 10.0);
            const double xR = std::clamp (finiteOrZero (finiteOrZero (right[i]) * inputGain), -10.0, 10.0);

            // The stronger side-chain channel keys both channels, with its sign.
            const double sL = useExternal ? finiteOrZero (sideLeft[i]) : xL;
            const double sR = useExternal ? finiteOrZero (sideRight[i]) : xR;
            double s = std::abs (sL) >= std::abs (sR) ? sL : sR;
            if (scHighPassActive)
                s = scHighPass.process (s);
            if (scLowPassActive)
                s = scLowPass.process (s);
            s = scHighPass5.process (s);
            keys[k] = s;

            analyseKey (s, terms.level + k, terms.fastLevel + k);
            terms.lowPeak[k] = lowPeak;
            terms.lowBand5[k] = lowBand5;
            analysis[0][k] = meanHigh;
            analysis[1][k] = meanAll;
        }
        // What depends on each sample's levels alone, two (or four) samples at a time, a loop
        // per step so that the pairs overlap. The slots past the stretch repeat its last levels.
        for (int k = count; k < count + 3; ++k)
        {
            terms.level[k] = terms.level[count - 1];
            terms.fastLevel[k] = terms.fastLevel[count - 1];
        }
        if (avx2)
            detectorTermsQuads (terms, count);
        else
            detectorTermsStretch<DoublePair> (terms, count);
        // The envelopes, sample by sample.
        for (int k = 0; k < count; ++k)
        {
            updateEnvelopes (terms, k);
            terms.lowBandV[k] = lowBandV;
            reductions[k] = selected (arSelect);
            previous[k] = selected (previousSelect);
        }
        // The low-frequency ratio and trim read nothing the detector loop goes on with: they
        // follow it, two (or four) samples at a time, then the crossfade of a changed selection.
        for (int k = count; k < count + 3; ++k)
        {
            terms.lowBandV[k] = 0.0;
            terms.lowPeak[k] = 1.0;
            reductions[k] = previous[k] = 0.0;
            for (int i = 0; i < 3; ++i)
                analysis[i][k] = 0.0;
        }
        {
            double* const analysisRows[3] = { analysis[0], analysis[1], analysis[2] };
            if (avx2)
                lowFrequencyTrimQuads (terms, reductions, analysisRows, trimWeight, count);
            else
                lowFrequencyTrimStretch<DoublePair> (terms, reductions, analysisRows, trimWeight, count);
        }
        for (int k = 0; k < count; ++k)
        {
            double d = reductions[k];
            if (selectFade < 1.0)
            {
                const double d0 = previous[k];
                d = d0 + (d - d0) * selectFade;
                selectFade = std::min (1.0, selectFade + selectStep);
            }
            gains[k] = -d;
        }
        grOut = gains[count - 1];
        // The gains two (or four) samples at a time.
        for (int k = count; k < count + 3; ++k)
            gains[k] = 0.0;
        if (avx2)
            dbToGainQuads (gains, count);
        else
            dbToGainStretch<DoublePair> (gains, count);

        // Both channels of each sample side by side (left, right), not cleared: only the
        // stretch's samples are written and read.
        alignas (16) double dry[2 * stageChunk], driven[2 * stageChunk], wet[2 * stageChunk];
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const DoublePair raw = laneFiniteOrZero (DoublePair::lanes ((double) left[i], (double) right[i]));
            double rawValues[2];
            raw.store (rawValues);
            DoublePair::lanes (dryLeft.process (rawValues[0]), dryRight.process (rawValues[1])).store (dry + 2 * k);
            const DoublePair x = laneClamp (laneFiniteOrZero (raw * DoublePair (inputGain)), -10.0, 10.0);
            (x * DoublePair (gains[k])).store (driven + 2 * k);
        }

        outputStage (driven, wet, count);

        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const DoublePair dryPair = DoublePair::load (dry + 2 * k);
            const DoublePair y = scListen ? DoublePair (keys[k]) : dryPair + (DoublePair::load (wet + 2 * k) - dryPair) * DoublePair (mix);
            laneClamp (laneFiniteOrZero (y), -4.0, 4.0).storeFloats (left[i], right[i]);
        }
    }

    meterValue = needle.process (grOut, numSamples);
}
