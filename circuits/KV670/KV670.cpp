#include "KV670.h"

#include "KV670Tables.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/PairGuards.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
using brovane::pi;

// Treble pole: above 60 kHz a plain roll-off near 36 kHz; below it the pole that gives the
// magnitude of a one-pole (pole exp(-3π/4)) at π/4 at 12 kHz, so the top end sounds alike
// at 44.1 and 48 kHz.
double treblePole (double sampleRate) noexcept
{
    if (sampleRate >= 60000.0)
        return std::exp (-2.0 * pi * std::min (0.45 * sampleRate, 36000.0) / sampleRate);

    const double q = std::exp (-3.0 * pi / 4.0);
    const double g2 = (1.0 - q) * (1.0 - q) / (1.0 - 2.0 * q * std::cos (pi / 4.0) + q * q);
    const double w = 2.0 * pi * 12000.0 / sampleRate;
    const double u = 1.0 - g2;
    const double v = 1.0 - g2 * std::cos (w);
    const double o = std::sqrt (std::max (0.0, 4.0 * v * v - 4.0 * u * u));
    double p = (2.0 * v - o) / (2.0 * u);
    if (! (p > 0.0 && p < 1.0))
        p = (2.0 * v + o) / (2.0 * u);
    return std::min (std::max (p, 0.0), 0.999999);
}

double smoothingPole (double ms, double sampleRate) noexcept
{
    return std::exp (-1000.0 / (sampleRate * ms));
}

void setLowPass (OnePoleFilter& f, double hz, double sampleRate) noexcept
{
    f.setCutoff (hz, sampleRate);
    f.highPass = false;
}

void setHighPass (OnePoleFilter& f, double hz, double sampleRate) noexcept
{
    f.setCutoff (hz, sampleRate);
    f.highPass = true;
}

// Odd polynomial of the tube stage; unity slope of 0.66666669 at the origin.
template <typename V>
KV5R_LANE_INLINE V tubePolynomial (V v) noexcept
{
    const V v2 = v * v;
    return v * (V (0.66666669) + v2 * (V (0.09876344) + v2 * (V (0.02637503) + v2 * (V (0.00806981) + v2 * V (0.00386426)))));
}

// The tube curve's settings of one sample, both sides: odd-order distortion grows with the
// reduction (1 - gain) and the drive, the even term with the reduction up to 0.1. Plain
// vectors, so a stretch's array of them is not cleared before it is filled.
struct TubeSettings
{
    PairStorage inputScale, outputScale, even;
};

TubeSettings tubeSettings (DoublePair g, DoublePair drive) noexcept
{
    const DoublePair rr = laneMax (DoublePair (1e-6), DoublePair (1.0) - g);
    const DoublePair kk = DoublePair (1.0) + DoublePair (6.5) * rr * rr;
    TubeSettings t;
    t.even = (DoublePair (0.0075) * laneMin (DoublePair (1.0), (DoublePair (1.0) - g) / DoublePair (0.1))).raw();
    t.inputScale = (DoublePair (0.47) * kk * drive).raw();
    t.outputScale = (DoublePair (1.0) / (DoublePair (0.3133333443) * kk * drive)).raw();
    return t;
}

// The character stage's factors of one sample, both sides, from the gain and envelope before
// its detector step: the growth term's factor and envelope floor, the presence lift and the
// presence cut.
struct ColourSettings
{
    PairStorage grow, linearFloor, presence, cut;
};

// The tube curve on the four oversampled pairs of each sample of a stretch in place, one pair
// (DoublePair) or two (DoubleQuad) at a time, with the sample's settings in every pair.
template <typename V>
KV5R_LANE_INLINE void tubeStage (const TubeSettings* settings, double* values, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const V inputScale = V::repeatPair (settings[k].inputScale), outputScale = V::repeatPair (settings[k].outputScale);
        const V even = V::repeatPair (settings[k].even);
        for (int j = 0; j < 2 * Oversampler4x::factor; j += V::laneCount)
        {
            double* value = values + 8 * k + j;
            const V v = laneClamp (inputScale * V::load (value), -4.0, 4.0);
            laneClamp ((even * laneAbs (v) * v * v + tubePolynomial (v)) * outputScale, -8.0, 8.0).store (value);
        }
    }
}

// Two pairs per operation with AVX: the same template, so the same bits.
KV5R_QUADS_AVX void tubeStageQuads (const TubeSettings* settings, double* values, int count) noexcept
{
    tubeStage<DoubleQuad> (settings, values, count);
}

// What the detector reads of each sample, worked out from the side chain and its mean square:
// the level (the louder side's for linked sides), the attack step (weighted by how alike linked
// sides are unless a hold law is on) and the level in dB.
struct DetectorInputSettings
{
    DoublePair levelScale, attackSteps;
    bool linked, weighted;
};

// One step of detectorInputs: one sample (DoublePair) or two (DoubleQuad) of side chain and mean
// square in, their levels, attack steps and levels in dB out (two values a sample).
template <typename V>
KV5R_LANE_INLINE void detectorInputStep (const DetectorInputSettings& settings, V levelScale, V attackSteps, const double* side,
                                         const double* meanSquare, double* level, double* step, double* levelDb) noexcept
{
    V l = laneMin (V (1.084) * laneAbs (V::load (side)), V (2.2) * laneSqrt (V::load (meanSquare))) * levelScale;
    // Worked out in both lanes alike; the levels are never negative.
    V weight (1.0);
    if (settings.linked)
    {
        const V swapped = swapLanes (l);
        const V peak = laneMax (l, swapped);
        if (settings.weighted)
            weight = laneSelect (laneGreater (peak, V (1e-9)), (l + swapped) / (V (2.0) * peak), V (1.0));
        l = peak;
    }
    l.store (level);
    (attackSteps * weight).store (step);
    kv670LevelDb (l).store (levelDb);
}

inline const double* valuesOf (const PairStorage* pairs) noexcept { return reinterpret_cast<const double*> (pairs); }
inline double* valuesOf (PairStorage* pairs) noexcept { return reinterpret_cast<double*> (pairs); }

void detectorInputs (const PairStorage* sides, const PairStorage* meanSquares, const DetectorInputSettings& settings, int from,
                     int count, PairStorage* levels, PairStorage* steps, PairStorage* levelsDb) noexcept
{
    for (int k = from; k < count; ++k)
        detectorInputStep (settings, settings.levelScale, settings.attackSteps, valuesOf (sides + k), valuesOf (meanSquares + k),
                           valuesOf (levels + k), valuesOf (steps + k), valuesOf (levelsDb + k));
}

// detectorInputs two samples per operation where the processor has AVX2 (the same template, so
// the same bits); an odd last sample takes the pair form.
KV5R_QUADS_AVX2 void detectorInputsQuad (const PairStorage* sides, const PairStorage* meanSquares, const DetectorInputSettings& settings,
                                         int count, PairStorage* levels, PairStorage* steps, PairStorage* levelsDb) noexcept
{
    const DoubleQuad levelScale = DoubleQuad::repeatPair (settings.levelScale), attackSteps = DoubleQuad::repeatPair (settings.attackSteps);
    int k = 0;
    for (; k + 1 < count; k += 2)
        detectorInputStep (settings, levelScale, attackSteps, valuesOf (sides + k), valuesOf (meanSquares + k), valuesOf (levels + k),
                           valuesOf (steps + k), valuesOf (levelsDb + k));
    if (k < count)
        detectorInputs (sides, meanSquares, settings, k, count, levels, steps, levelsDb);
}

void storeLanes (DoublePair v, double& a, double& b) noexcept
{
    double both[2];
    v.store (both);
    a = both[0];
    b = both[1];
}

// The one-pole filters of sides A and B as one pair, with OnePoleFilter's sums per lane.
struct PairPole
{
    DoublePair a, state;

    PairPole() noexcept = default;
    PairPole (const OnePoleFilter& sideA, const OnePoleFilter& sideB) noexcept
        : a (DoublePair::lanes (sideA.a, sideB.a))
        , state (DoublePair::lanes (sideA.state, sideB.state)) {}

    DoublePair low (DoublePair x) noexcept
    {
        state = (DoublePair (1.0) - a) * x + a * state;
        return state;
    }
    DoublePair high (DoublePair x) noexcept { return x - low (x); }
    void storeTo (OnePoleFilter& sideA, OnePoleFilter& sideB) const noexcept { storeLanes (state, sideA.state, sideB.state); }
};

// Both lanes of (a + b, a - b) for the lanes (a, b): the mid and side of a left and right (of
// each pair of lanes).
template <typename V>
KV5R_LANE_INLINE V sumAndDifference (V v) noexcept
{
    return v.lowInBoth() + negateHigh (v.highInBoth());
}

// The output of each sample from the tone chain's result: mid/side decoded, makeup and clamp,
// the dry/wet mix (or the side chain where it is listened to), the guards and the float
// conversion, both channels.
struct OutputSettings
{
    DoublePair makeups, mix;
    bool midSide, listen;
};

// One step of outputs: one sample (DoublePair) or two (DoubleQuad).
template <typename V>
KV5R_LANE_INLINE void outputStep (const OutputSettings& settings, V makeups, V mix, const double* toned, const double* dry,
                                  const double* side, float* left, float* right) noexcept
{
    const V t = V::load (toned);
    const V out = settings.midSide ? V (0.5) * sumAndDifference (t) : t;
    const V wet = laneClamp (out * makeups, -10.0, 10.0);
    const V dryValue = V::load (dry);
    const V result = settings.listen ? V::load (side) : dryValue + (wet - dryValue) * mix;
    laneClamp (laneFiniteOrZero (result), -10.0, 10.0).storeChannels (left, right);
}

void outputs (const PairStorage* toned, const PairStorage* dry, const PairStorage* sides, const OutputSettings& settings, int from,
              int count, float* left, float* right) noexcept
{
    for (int k = from; k < count; ++k)
        outputStep (settings, settings.makeups, settings.mix, valuesOf (toned + k), valuesOf (dry + k), valuesOf (sides + k), left + k,
                    right + k);
}

// outputs two samples per operation where the processor has AVX2 (the same template, so the same
// bits); an odd last sample takes the pair form.
KV5R_QUADS_AVX2 void outputsQuad (const PairStorage* toned, const PairStorage* dry, const PairStorage* sides, const OutputSettings& settings,
                                  int count, float* left, float* right) noexcept
{
    const DoubleQuad makeups = DoubleQuad::repeatPair (settings.makeups), mix = DoubleQuad::repeatPair (settings.mix);
    int k = 0;
    for (; k + 1 < count; k += 2)
        outputStep (settings, makeups, mix, valuesOf (toned + k), valuesOf (dry + k), valuesOf (sides + k), left + k, right + k);
    if (k < count)
        outputs (toned, dry, sides, settings, k, count, left, right);
}

bool isLinked (int stereoMode) noexcept
{
    return stereoMode == KV670::linkedLR || stereoMode == KV670::linkedMS;
}
} // namespace

KV670::KV670()
{
    limitEncoding (SimdEncoding::avx512);
    oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    updateCoefficients();
}

void KV670::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);
    oversampler.setCutoff (0.145);
    oversampler.prepare (sampleRate);
    updateCoefficients();
    reset();
}

void KV670::updateCoefficients() noexcept
{
    const double sr = sampleRate;
    for (auto* ch : { &channelA, &channelB })
    {
        setHighPass (ch->scHighPass23, 23.0, sr);
        setLowPass (ch->presence1, 45.0, sr);
        setLowPass (ch->presence2, 45.0, sr);
        setLowPass (ch->low1, 9.9, sr);
        setLowPass (ch->low2, 9.9, sr);
        setLowPass (ch->low3, 9.9, sr);
        setHighPass (ch->lowHighPass, 5.0, sr);
        setLowPass (ch->lowShelf, 50.0, sr);
        ch->treble.a = treblePole (sr);
        ch->treble.highPass = false;
        setLowPass (ch->meanSquare, 70.0, sr);
    }
    updateSideChainHighPass();

    dcCoefficient = 1.0 - 31.4 / sr;
    lowHoldDecay = std::exp (-1000.0 / (200.0 * sr));
    holdC312 = smoothingPole (312.0, sr);
    holdC2140 = smoothingPole (2140.0, sr);
    holdC3410 = smoothingPole (3410.0, sr);
    holdC800 = smoothingPole (800.0, sr);
    holdC1300 = smoothingPole (1300.0, sr);
    holdC5500 = smoothingPole (5500.0, sr);
    holdC5000 = smoothingPole (5000.0, sr);
    holdC14000 = smoothingPole (14000.0, sr);

    needle.sampleRate = sr;
    needle.setShape (kv670tables::needleShape);
}

void KV670::updateSideChainHighPass() noexcept
{
    for (auto* ch : { &channelA, &channelB })
    {
        setHighPass (ch->scHighPass1, scHighPassHz, sampleRate);
        setHighPass (ch->scHighPass2, scHighPassHz, sampleRate);
    }
}

int KV670::dryDelay() const noexcept
{
    return std::clamp (oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

void KV670::reset()
{
    for (auto* line : { &dryLeft, &dryRight })
    {
        line->clear();
        line->setDelay (dryDelay());
    }

    oversampler.reset();
    for (auto* ch : { &channelA, &channelB })
    {
        ch->dcState = ch->dcPrevious = 0.0;
        for (auto* f : { &ch->scHighPass1, &ch->scHighPass2, &ch->scHighPass23, &ch->presence1, &ch->presence2,
                         &ch->low1, &ch->low2, &ch->low3, &ch->lowHighPass, &ch->lowShelf, &ch->treble,
                         &ch->meanSquare })
            f->reset();
        ch->lowHold = 0.0;
        ch->envelope = KV670Envelope {};
        ch->hold1 = ch->hold2 = ch->hold3 = 0.0;
        ch->gain = 1.0;
    }

    needle.reset();
    grAverage = grA = grB = 0.0;
    meterValue = 0.0;
}

void KV670::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void KV670::setDcThreshold (double knobPosition)
{
    if (! std::isfinite (knobPosition))
        return;
    dcThreshold = std::clamp (knobPosition, 0.0, 1.0);
    trimA = kv670TrimAt (dcThreshold);
}

void KV670::setDcThresholdB (double knobPosition)
{
    if (! std::isfinite (knobPosition))
        return;
    dcThresholdB = std::clamp (knobPosition, 0.0, 1.0);
    trimB = kv670TrimAt (dcThresholdB);
}

void KV670::setModeValue (double value)
{
    if (std::isfinite (value))
        modeValue = std::clamp (value, 0.0, 3.0);
}

void KV670::setScHighPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    const double v = std::min (500.0, hz);
    if (v == scHighPassHz)
        return;
    scHighPassHz = v;
    updateSideChainHighPass();
}

double KV670::staticCurve (double inputDb) const
{
    return inputDb + kv670StaticCurve (std::pow (10.0, inputDb / 20.0), threshold + trimA.offsetDb, trimA.kneeDb, trimA.scale);
}

void KV670::setTimeConstant (int oneToSix)
{
    timeConstant = std::clamp (oneToSix, 1, 6);
}
void KV670::setTimeConstantB (int oneToSix)
{
    timeConstantB = std::clamp (oneToSix, 1, 6);
}
void KV670::setStereoMode (int choiceIndex)
{
    stereoMode = std::clamp (choiceIndex, 0, 3);
}

void KV670::setThresholdB (double dB)
{
    if (std::isfinite (dB))
        thresholdB = dB;
}

void KV670::setMakeupB (double dB)
{
    if (std::isfinite (dB))
        makeupB = dbToGain (dB);
}

void KV670::setCtrlLink (bool on)
{
    ctrlLink = on;
}

CircuitTraits KV670::getTraits() const
{
    return circuitTraitsFor (circuitKV670);
}

int KV670::getLatency() const
{
    return oversampler.getLatency();
}

inline __attribute__ ((always_inline)) double KV670::holdReduction (Channel& ch, int n, double grDb) const noexcept
{
    if (n < 5)
        return grDb;

    const double x = -grDb;
    double h;
    if (n == 5)
    {
        // Holds about two thirds of a recent peak reduction and lets it go over seconds.
        ch.hold1 = holdC312 * (ch.hold1 - ch.hold2) + ch.hold2;
        ch.hold1 = std::max (ch.hold1, x);
        if (0.641 * ch.hold1 > ch.hold2)
            ch.hold2 = (1.0 - holdC2140) * 0.641 * ch.hold1 + holdC2140 * ch.hold2;
        else
            ch.hold2 = holdC3410 * ch.hold2;
        h = ch.hold1;
    }
    else
    {
        // A slow average split into a medium and a very slow part.
        ch.hold3 = (1.0 - holdC800) * x + holdC800 * ch.hold3;
        const double t1 = 0.55 * ch.hold3;
        if (t1 > ch.hold1)
            ch.hold1 = (1.0 - holdC1300) * t1 + holdC1300 * ch.hold1;
        else
            ch.hold1 = (1.0 - holdC5500) * t1 + holdC5500 * ch.hold1;
        const double t2 = 0.45 * ch.hold3;
        if (t2 > ch.hold2)
            ch.hold2 = (1.0 - holdC5000) * t2 + holdC5000 * ch.hold2;
        else
            ch.hold2 = (1.0 - holdC14000) * t2 + holdC14000 * ch.hold2;
        h = std::max (ch.hold1, ch.hold2);
    }
    return -std::max (h, x);
}

void KV670::updateDetectorTimings (int nA, int nB, bool linked, double thresholdBInUse) noexcept
{
    if (timings.nA == nA && timings.nB == nB && timings.linked == linked && timings.sampleRate == sampleRate
        && timings.threshold == threshold && timings.thresholdB == thresholdBInUse)
        return;
    timings.nA = nA;
    timings.nB = nB;
    timings.linked = linked;
    timings.sampleRate = sampleRate;
    timings.threshold = threshold;
    timings.thresholdB = thresholdBInUse;

    // Linked sides with different time constants share one blended attack and release.
    using kv670tables::timeConstants;
    double attackOverride = 0.0, releaseOverride = 0.0;
    if (linked && nA != nB)
    {
        const auto& a = timeConstants[(size_t) nA - 1];
        const auto& b = timeConstants[(size_t) nB - 1];
        const double wSum = a.linkWeight + b.linkWeight;
        attackOverride = wSum / (a.linkWeight / a.attack + b.linkWeight / b.attack);
        releaseOverride = wSum / (a.linkWeight / a.linkReleaseMs + b.linkWeight / b.linkReleaseMs);
    }
    timings.a = kv670DetectorTiming (nA, sampleRate, attackOverride, releaseOverride);
    timings.b = kv670DetectorTiming (nB, sampleRate, attackOverride, releaseOverride);
    timings.levelScaleB = threshold == thresholdBInUse ? 1.0 : std::pow (10.0, (threshold - thresholdBInUse) / 20.0);
}

void KV670::limitEncoding (SimdEncoding ceiling) noexcept
{
    const SimdEncoding e = widestEncoding (ceiling);
    avx = e >= SimdEncoding::avx;
    avx2 = e >= SimdEncoding::avx2;
    oversampler.limitEncoding (ceiling);
}

void KV670::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;
    runInEncoding (
        avx, [&]() __attribute__ ((always_inline)) { processBlock (left, right, sideLeft, sideRight, numSamples); });
}

inline __attribute__ ((always_inline)) void KV670::processBlock (float* left, float* right, const float* sideLeft,
                                                                 const float* sideRight, int numSamples) noexcept
{

    dryLeft.setDelay (dryDelay());
    dryRight.setDelay (dryDelay());

    using kv670tables::timeConstants;
    const int nA = timeConstant;
    const int nB = ctrlLink ? timeConstant : timeConstantB;
    const bool linked = isLinked (stereoMode);
    const bool midSide = stereoMode >= dualMS;

    const double thresholdBInUse = ctrlLink ? threshold : thresholdB;
    updateDetectorTimings (nA, nB, linked, thresholdBInUse);
    const KV670DetectorTiming timingA = timings.a;
    const KV670DetectorTiming timingB = timings.b;
    const double levelScaleB = timings.levelScaleB;

    const double makeupBInUse = ctrlLink ? makeup : makeupB;
    const KV670Trim sideB = ctrlLink ? trimA : trimB;
    const double thresholdA = threshold + trimA.offsetDb;
    const double thresholdSideB = threshold + sideB.offsetDb;
    const bool holdBlocksWeight = nA == 5 || nB == 5;
    const bool useExternal = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool scHighPassActive = scHighPassHz > 25.0;

    // Both sides run side by side: lane 0 side A, lane 1 side B. Each pair operation is the
    // scalar chain's operation per lane, so the results are those of one side at a time.
    const DoublePair thresholds = DoublePair::lanes (thresholdA, thresholdSideB);
    const DoublePair knees = DoublePair::lanes (trimA.kneeDb, sideB.kneeDb);
    const DoublePair scales = DoublePair::lanes (trimA.scale, sideB.scale);
    const DoublePair levelScale = DoublePair::lanes (1.0, levelScaleB);
    const DoublePair characterWeight = DoublePair::lanes (timeConstants[(size_t) nA - 1].characterWeight,
                                                          timeConstants[(size_t) nB - 1].characterWeight);
    const DoublePair makeups = DoublePair::lanes (makeup, makeupBInUse);

    // The tube curve's settings: odd-order distortion grows with the reduction and the
    // character amount; the even term grows with the reduction up to r = 0.1. Small signals
    // pass at unity gain. Below a character amount of 0.01 the stage is bypassed.
    const double m = modeValue;
    const bool coloured = m >= 0.01;
    const DoublePair drive (0.5 + 0.5 * m);
    const DoublePair presenceScale = DoublePair (0.4 * m) * characterWeight;
    const DoublePair presenceCut = DoublePair (0.3 * m) * characterWeight;

    // Every one-pole filter of the two sides as a pair, named as on a side.
    static constexpr OnePoleFilter Channel::*sideFilters[] = { &Channel::scHighPass1, &Channel::scHighPass2, &Channel::scHighPass23,
                                                               &Channel::presence1, &Channel::presence2, &Channel::low1,
                                                               &Channel::low2, &Channel::low3, &Channel::lowHighPass,
                                                               &Channel::lowShelf, &Channel::treble, &Channel::meanSquare };
    constexpr int filterCount = (int) std::size (sideFilters);
    PairPole poles[filterCount];
    for (int k = 0; k < filterCount; ++k)
        poles[k] = PairPole (channelA.*sideFilters[k], channelB.*sideFilters[k]);
    // Named references, not a structured binding: the tone chain's lambda captures them.
    PairPole& scHighPass1 = poles[0];
    PairPole& scHighPass2 = poles[1];
    PairPole& scHighPass23 = poles[2];
    PairPole& presence1 = poles[3];
    PairPole& presence2 = poles[4];
    PairPole& low1 = poles[5];
    PairPole& low2 = poles[6];
    PairPole& low3 = poles[7];
    PairPole& lowHighPass = poles[8];
    PairPole& lowShelf = poles[9];
    PairPole& treble = poles[10];
    PairPole& meanSquare = poles[11];
    DoublePair dcState = DoublePair::lanes (channelA.dcState, channelB.dcState);
    DoublePair dcPrevious = DoublePair::lanes (channelA.dcPrevious, channelB.dcPrevious);
    DoublePair lowHold = DoublePair::lanes (channelA.lowHold, channelB.lowHold);
    DoublePair gain = DoublePair::lanes (channelA.gain, channelB.gain);
    const DoublePair dcCoefficientPair (dcCoefficient), lowHoldDecayPair (lowHoldDecay);

    // The detector's envelopes and their curve terms, which the curve reads after a step and
    // the next step's release reads again. The curve of an envelope at or below 1e-6 reads
    // -120 dB: its value there is one per block.
    const DoublePair attackSteps = DoublePair::lanes (timingA.attackStep, timingB.attackStep);
    const DoublePair oneMinusC = DoublePair::lanes (1.0 - timingA.releaseCoefficient, 1.0 - timingB.releaseCoefficient);
    const DoublePair curveAtFloor = kv670StaticCurveDb (DoublePair (-120.0), thresholds, knees, scales);
    KV670EnvelopePair envelope { DoublePair::lanes (channelA.envelope.db, channelB.envelope.db),
                                 DoublePair::lanes (channelA.envelope.linear, channelB.envelope.linear) };
    KV670CurveTerms curveTerms = kv670CurveTerms (envelope.db, thresholds, knees, scales);

    DoublePair reductions = DoublePair::lanes (grA, grB);
    const bool holds = nA >= 5 || nB >= 5;
    // Each stretch of samples runs stage by stage: the input and side chain, the levels the
    // detector reads, the detector (which reads nothing of the audio path), then the tube stage's
    // interpolation, shaping and decimation over the whole stretch, then the tone chain and the
    // output. Each sample's tube and tone stages read the gain and envelope from before its own
    // detector step, as in a sample-by-sample loop.
    constexpr int stageChunk = 32;
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        // Plain vectors, not cleared before the stretch fills them.
        PairStorage sides[stageChunk], dry[stageChunk], inputs[stageChunk], levels[stageChunk], levelsDb[stageChunk];
        PairStorage toned[stageChunk];
        PairStorage meanSquares[stageChunk], attackStepsWeighted[stageChunk];
        alignas (16) double driven[2 * stageChunk], up[8 * stageChunk], down[2 * stageChunk];

        // Input and side chain: nothing here reads the detector.
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const DoublePair raw = laneFiniteOrZero (DoublePair::lanes ((double) left[i], (double) right[i]));
            DoublePair x = laneClamp (laneFiniteOrZero (raw * DoublePair (inputGain)), -10.0, 10.0);
            if (midSide)
                x = sumAndDifference (x);
            inputs[k] = x.raw();

            DoublePair side = useExternal ? laneFiniteOrZero (DoublePair::lanes ((double) sideLeft[i], (double) sideRight[i])) : x;
            if (scHighPassActive)
                side = scHighPass2.high (scHighPass1.high (side));
            side = scHighPass23.high (side);
            sides[k] = side.raw();

            meanSquares[k] = laneMax (DoublePair (0.0), meanSquare.low (side * side)).raw();
        }

        const DetectorInputSettings inputSettings { levelScale, attackSteps, linked, linked && ! holdBlocksWeight };
        if (avx2)
            detectorInputsQuad (sides, meanSquares, inputSettings, count, levels, attackStepsWeighted, levelsDb);
        else
            detectorInputs (sides, meanSquares, inputSettings, 0, count, levels, attackStepsWeighted, levelsDb);

        // The detector, sample by sample. Its steps wait on each other; the dry path, the drive and
        // the tube and character settings, which no step reads, fill the time between them.
        TubeSettings tube[stageChunk];
        ColourSettings colour[stageChunk];
        for (int k = 0; k < count; ++k)
        {
            const DoublePair linearBefore = envelope.linear;
            envelope = kv670Detector (envelope, curveTerms, DoublePair (levels[k]), DoublePair (levelsDb[k]),
                                      DoublePair (attackStepsWeighted[k]), oneMinusC, thresholds, scales);
            curveTerms = kv670CurveTerms (envelope.db, thresholds, knees, scales);

            const int i = start + k;
            const DoublePair raw = laneFiniteOrZero (DoublePair::lanes ((double) left[i], (double) right[i]));
            double rawValues[2];
            raw.store (rawValues);
            dry[k] = DoublePair::lanes (dryLeft.process (rawValues[0]), dryRight.process (rawValues[1])).raw();
            (gain * DoublePair (inputs[k])).store (driven + 2 * k);
            if (coloured)
            {
                tube[k] = tubeSettings (gain, drive);
                const DoublePair r = laneMax (DoublePair (0.0), DoublePair (1.0) - gain);
                const DoublePair rootR = laneSqrt (r);
                colour[k].grow = (DoublePair (0.0033 * m) * rootR).raw();
                colour[k].linearFloor = laneMax (DoublePair (1e-4), linearBefore).raw();
                colour[k].presence = (presenceScale * r * rootR).raw();
                colour[k].cut = (presenceCut * laneMin (DoublePair (1.0), DoublePair (4.0) * r * r)).raw();
            }

            reductions = laneSelect (laneGreater (envelope.linear, DoublePair (1e-6)), kv670CurveGain (curveTerms), curveAtFloor);
            if (holds)
            {
                double values[2];
                reductions.store (values);
                reductions = DoublePair::lanes (holdReduction (channelA, nA, values[0]), holdReduction (channelB, nB, values[1]));
            }
            gain = fastDbToGain (reductions);
        }

        // Tube stages: gain (applied above), 4x oversampled shaping, decimation.
        oversampler.upsampleBlock (driven, up, count);
        if (coloured)
        {
            if (avx)
                tubeStageQuads (tube, up, count);
            else
                tubeStage<DoublePair> (tube, up, count);
        }
        oversampler.downsampleBlock (up, down, count);

        // The tone chain, compiled once with the character stage and once without.
        const auto toneChain = [&](auto colouredTag) __attribute__ ((always_inline))
        {
            constexpr bool colouredStage = decltype (colouredTag)::value;
            for (int k = 0; k < count; ++k)
            {
                const DoublePair y = laneClamp (DoublePair::load (down + 2 * k), -10.0, 10.0);

                // Bloom and tone: DC blocker, presence colouring, low-frequency bloom, low shelf, treble.
                DoublePair z = dcCoefficientPair * dcState + (y - dcPrevious);
                dcState = z;
                dcPrevious = y;
                if (colouredStage)
                    z += DoublePair (colour[k].grow) * z * z / DoublePair (colour[k].linearFloor);
                // Presence: the filters run whatever the character amount, so switching it is seamless.
                const DoublePair p1 = presence1.low (z);
                const DoublePair p2 = presence2.low (p1);
                if (colouredStage)
                    z += DoublePair (colour[k].presence) * laneAbs (p1) - DoublePair (colour[k].cut) * p2 * z;
                // Low-frequency bloom.
                const DoublePair l = low3.low (low2.low (low1.low (z)));
                const DoublePair lAbs = laneAbs (l);
                lowHold = laneSelect (laneGreater (lAbs, lowHold), lAbs, lowHold * lowHoldDecayPair);
                const DoublePair bloom = lowHighPass.high (l * l / laneMax (DoublePair (1e-5), lowHold));
                if (colouredStage)
                    z += DoublePair (2.9 * m) * bloom;
                z = z - DoublePair (0.2056717652757185) * lowShelf.low (z); // -2 dB below about 50 Hz
                toned[k] = treble.low (z).raw();
            }
        };
        if (coloured)
            toneChain (std::true_type {});
        else
            toneChain (std::false_type {});

        const OutputSettings outputSettings { makeups, DoublePair (mix), midSide, scListen };
        if (avx2)
            outputsQuad (toned, dry, sides, outputSettings, count, left + start, right + start);
        else
            outputs (toned, dry, sides, outputSettings, 0, count, left + start, right + start);
    }

    for (int k = 0; k < filterCount; ++k)
        poles[k].storeTo (channelA.*sideFilters[k], channelB.*sideFilters[k]);
    storeLanes (dcState, channelA.dcState, channelB.dcState);
    storeLanes (dcPrevious, channelA.dcPrevious, channelB.dcPrevious);
    storeLanes (lowHold, channelA.lowHold, channelB.lowHold);
    storeLanes (gain, channelA.gain, channelB.gain);
    storeLanes (envelope.db, channelA.envelope.db, channelB.envelope.db);
    storeLanes (envelope.linear, channelA.envelope.linear, channelB.envelope.linear);

    storeLanes (reductions, grA, grB);
    grAverage = 0.5 * (grA + grB);

    meterValue = needle.process (grAverage, numSamples);
}
