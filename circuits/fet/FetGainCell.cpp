/*
 * Adds the distortion of a gain cell to audio running at four times the base rate. The setup
 * methods turn rate and configuration into constants; beginSample or beginStretch then turns gain
 * reduction, detector level and gap weight into one Frame per base sample, and the processing
 * methods apply that frame to the oversampled values. Each value gathers its distortion terms in a
 * sum, whose treble share depends on how much bass the input holds, and then passes an output
 * saturation. Filter states persist per channel across calls, so values have to arrive in time
 * order, after their frame was set.
 */
#include "FetGainCell.h"

#include "FetCore.h"
#include "FetSharedTables.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/SoftClip.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;

// One-pole low-pass step with pole a and input weight b = 1 - a, the same arithmetic as
// OnePoleFilter.
template <typename V>
inline V lowPass (V& state, V a, V b, V x) noexcept
{
    // The state is the output itself, so a filter whose input is zero can be advanced by
    // multiplying its state by a alone, which the idle branches further down rely on.
    state = b * x + a * state;
    return state;
}

template <typename V>
inline V highPass (V& state, V a, V b, V x) noexcept
{
    return x - lowPass (state, a, b, x);
}

// base + step where c <= 0, else base. It picks between two positive values within a factor of
// two of each other exactly: their difference step is exact, and so is base + step.
inline double addWhereNonPositive (double c, double base, double step) noexcept { return c <= 0.0 ? base + step : base; }

// One channel's element of each state; a constant's lanes are equal.
struct ScalarLane
{
    // This index selects the array element that is read and written, so running one channel leaves
    // the other channel's state as it was.
    size_t c;
    double get (const double (&state)[2]) const noexcept { return state[c]; }
    void put (double (&state)[2], double v) const noexcept { state[c] = v; }
    double fixed (const double (&both)[2]) const noexcept { return both[0]; }
};

// The same on the lanes of a DoublePair or DoubleQuad.
template <typename V>
KV5R_LANE_INLINE V addWhereNonPositive (V c, V base, V step) noexcept
{
    // base + 0 leaves a positive base as it is.
    return base + laneKeep (laneLessEqual (c, V (0.0)), step);
}

// Nine times the soft clip, c·(c² + 27)/(c² + 3) with c the argument clamped to ±3 (lowest and
// highest): the 9 of the clip's denominator goes into the weight each use multiplies it by.
template <typename V>
KV5R_LANE_INLINE V clip9 (V v, V lowest, V highest, V twentySeven, V three) noexcept
{
    // The bounds make the clip meet its limit without a step: at c = 3 the result is 3·36/12 = 9,
    // a soft clip of exactly 1. For small v it tends to 9·v, which is unity slope once the nine is
    // divided out, and v = 1 gives 28/4 = 7, or 0.78.
    const V clamped = laneMin (laneMax (v, lowest), highest);
    const V square = clamped * clamped;
    return clamped * (square + twentySeven) / (square + three);
}

// Both channels' elements as one pair.
struct PairLane
{
    DoublePair get (const double (&state)[2]) const noexcept { return DoublePair::load (state); }
    void put (double (&state)[2], DoublePair v) const noexcept { v.store (state); }
    // An aligned constant pair, which the arithmetic can take straight from memory.
    DoublePair fixed (const double (&both)[2]) const noexcept { return DoublePair::loadAligned (both); }
};
} // namespace

// The values are matched to the members of BandStates by position, so their order has to follow
// the struct's declaration. storeBandStates goes by name and is the counterpart that must run
// after the loop over the values, or the next call would start from old states.
template <typename V, typename Lane>
inline FetGainCell::BandStates<V> FetGainCell::loadBandStates (const Lane& lane) const noexcept
{
    const Lanes& s = lanes;
    return { lane.get (s.lp90), lane.get (s.lpSet), lane.get (s.lp150), lane.get (s.weight), lane.get (s.lpC150) };
}

template <typename V, typename Lane>
inline void FetGainCell::storeBandStates (const Lane& lane, const BandStates<V>& b) noexcept
{
    Lanes& s = lanes;
    lane.put (s.lp90, b.lp90);
    lane.put (s.lpSet, b.lpSet);
    lane.put (s.lp150, b.lp150);
    lane.put (s.weight, b.weight);
    lane.put (s.lpC150, b.lpC150);
}

// Advances the filters that run at any amount of reduction, which keeps them settled for the
// moment the gated stages switch on. c is the 90 Hz low-pass with its input weight scaled by
// 11.16, so a steady input x settles at 11.16·x.
template <typename V, typename Fixed>
inline __attribute__ ((always_inline)) void FetGainCell::bandStep (const Fixed& K, const Frame& fr, BandStates<V>& b, V x, V& c, V& setLow,
                                                                   V& e, V& x150, V& wt) const noexcept
{
    const Constants& c0 = k;
    c = lowPass (b.lp90, K (c0.a90), K (c0.b90Scaled), x);
    setLow = lowPass (b.lpSet, K (c0.aSet), K (c0.bSet), x);
    // e is the part of c below 150 Hz and is written only in this mode; a caller must not rely on
    // it in button mode or in the vintage variant.
    if (! buttonMode && ! vintage)
        e = lowPass (b.lpC150, K (c0.a150), K (c0.b150), c);
    x150 = lowPass (b.lp150, K (c0.a150), K (c0.b150), x);
    // The weight glides to its target with a 3 ms time constant at the oversampled rate. This
    // hides the steps between the frames, whose target changes only once per base sample.
    b.weight += (K (fr.weightTarget) - b.weight) * K (c0.weightStep);
    wt = b.weight;
}

template <typename V, typename Lane>
inline FetGainCell::TransientStates<V> FetGainCell::loadTransientStates (const Lane& lane) const noexcept
{
    const Lanes& s = lanes;
    return { lane.get (s.lpZ), lane.get (s.zPrev), lane.get (s.dSmooth), lane.get (s.zz1),
             lane.get (s.zz2), lane.get (s.zzPrev), lane.get (s.ramp) };
}

template <typename V, typename Lane>
inline void FetGainCell::storeTransientStates (const Lane& lane, const TransientStates<V>& t) noexcept
{
    Lanes& s = lanes;
    lane.put (s.lpZ, t.lpZ);
    lane.put (s.zPrev, t.zPrev);
    lane.put (s.dSmooth, t.dSmooth);
    lane.put (s.zz1, t.zz1);
    lane.put (s.zz2, t.zz2);
    lane.put (s.zzPrev, t.zzPrev);
    lane.put (s.ramp, t.ramp);
}

// Turns the normalised band z into two slopes: one from its positive half, and ds from a doubly
// smoothed copy. Both are differences from the previous value, so zPrev and zzPrev have to be
// updated on every step the stage runs.
template <typename V, typename Fixed>
inline __attribute__ ((always_inline)) void FetGainCell::transientSlope (const Fixed& K, V zPos, V z, TransientStates<V>& t, V& slope,
                                                                         V& ds) const noexcept
{
    const Constants& c0 = k;
    // The smoother runs even when its output is not chosen, so its state is current if the
    // all-buttons setting comes on.
    const V smoothed = lowPass (t.lpZ, K (c0.aLpZ), K (c0.bLpZ), zPos);
    const V y = cfg.allButtonsIn ? smoothed : zPos;
    const V dy = (y - t.zPrev) * K (c0.ratePerMs);
    t.zPrev = y;

    if (! vintage)
    {
        t.dSmooth += (dy - t.dSmooth) * K (c0.derivativeStep);
        slope = cfg.comboMode ? t.dSmooth : dy;
    }
    else if (cfg.comboMode)
    {
        t.dSmooth += (dy - t.dSmooth) * K (c0.derivativeStep);
        slope = t.dSmooth;
    }
    else
    {
        slope = dy;
    }

    // The two 150 Hz low-passes come before the rectifier, so ds is zero for as long as the
    // smoothed band stays negative.
    const V zz = lowPass (t.zz2, K (c0.a150), K (c0.b150), lowPass (t.zz1, K (c0.a150), K (c0.b150), z));
    const V p = laneMax (zz, K (c0.zero));
    ds = (p - t.zzPrev) * K (c0.ratePerMs);
    t.zzPrev = p;
    // Outside button mode transientK2 is 0, and the frame's transientGain with it, so this slope
    // is multiplied by zero there and only ds has an effect, through the ramp.
    if (! buttonMode)
        slope = ds;
}

// A band-pass made of a 1500 Hz low-pass and two 220 Hz high-passes in series. Its input is
// half-wave shaped and therefore carries an offset, which the high-passes remove before the band
// is added to the signal.
template <typename V, typename Fixed>
inline __attribute__ ((always_inline)) V FetGainCell::lowFrequencyBand (const Fixed& K, V& lf1500, V& lfHp1, V& lfHp2, V in) const noexcept
{
    const Constants& c0 = k;
    const V low = lowPass (lf1500, K (c0.a1500), K (c0.b1500), in);
    return highPass (lfHp2, K (c0.a220), K (c0.b220), highPass (lfHp1, K (c0.a220), K (c0.b220), low));
}

// Splits the distortion sum for the final mix: two equal low-passes at 1100 Hz return its low
// part. The two 10 ms envelopes, of the whole input and of the input below 150 Hz, are left in
// envX and envL for the caller, who forms the mixing weight from their ratio.
template <typename V, typename Fixed>
inline __attribute__ ((always_inline)) V FetGainCell::advanceTilt (const Fixed& K, V& tilt1, V& tilt2, V& envX, V& envL, V sum, V x,
                                                                   V x150) const noexcept
{
    const Constants& c0 = k;
    tilt1 += (sum - tilt1) * K (c0.tiltStep);
    tilt2 += (tilt1 - tilt2) * K (c0.tiltStep);
    envX += (laneAbs (x) - envX) * K (c0.envStep);
    envL += (laneAbs (x150) - envL) * K (c0.envStep);
    return tilt2;
}

// prepare has to run before setSetLowPass, which reads the stored rate, and vintage has to be set
// before prepare, which picks corner frequencies by it.
FetGainCell::FetGainCell (FetVariant modelVariant) noexcept
    : vintage (modelVariant == FetVariant::vintage)
{
    // The highest ceiling imposes no limit below AVX, so widestEncoding alone decides whether the
    // quad path is taken.
    limitEncoding (SimdEncoding::avx512);
    k.one = 1.0;
    k.zero = 0.0;
    k.clipLimit = 3.0;
    k.three = 3.0;
    k.twentySeven = 27.0;
    k.minusClipLimit = -3.0;
    k.lfLimit = 2.0;
    k.minusLfLimit = -2.0;
    k.lfOnset = 0.25;
    k.oddShape = 2.2;
    k.rectifiedShape = 8.0;
    k.lowShare = 1.3;
    k.envelopeFloor = 1e-7;
    prepare (44100.0);
    configure (cfg);
    setSetLowPass (90.0);
}

void FetGainCell::prepare (double baseSampleRate) noexcept
{
    // A rate that is zero, negative or not finite is ignored, and the coefficients are rebuilt
    // from the rate already stored.
    if (std::isfinite (baseSampleRate) && baseSampleRate > 0.0)
        baseRate = baseSampleRate;

    // The filters step once per oversampled value, four times per base sample, so their poles are
    // computed for this higher rate.
    const double fo = 4.0 * baseRate;
    const auto pole = [fo] (double hz) { return std::exp (-2.0 * pi * hz / fo); };
    const auto step = [fo] (double seconds) { return brovane::onePoleStep (seconds * fo); };

    setPole (k.a90, k.b90, pole (90.0));
    k.b90Scaled = 11.16 * k.b90.value();
    setPole (k.a150, k.b150, pole (150.0));
    setPole (k.a750, k.b750, pole (750.0));
    setPole (k.a1200, k.b1200, pole (1200.0));
    setPole (k.a1500, k.b1500, pole (1500.0));
    setPole (k.a220, k.b220, pole (220.0));
    setPole (k.aLpZ, k.bLpZ, pole (vintage ? 1600.0 : 2200.0));
    setPole (k.aHpK, k.bHpK, pole (vintage ? 150.0 : 350.0));
    k.weightStep = step (0.003);
    k.envStep = step (0.010);
    k.derivativeStep = 1.0 - pole (500.0);
    k.rampStep = 1.0 - pole (900.0);
    k.tiltStep = 1.0 - pole (1100.0);
    k.ratePerMs = baseRate / 1000.0;
}

// prepare does not rebuild this pole, so it has to be set again after a change of rate.
void FetGainCell::setSetLowPass (double hz) noexcept
{
    setPole (k.aSet, k.bSet, std::exp (-2.0 * pi * hz / (4.0 * baseRate)));
}

void FetGainCell::configure (const FetCellConfig& config) noexcept
{
    // The constants in k change at once, but the gains held in frames keep the old configuration
    // until the next beginSample or beginStretch.
    cfg = config;
    drive = std::clamp (cfg.cellDrive, 0.0, 3.0);
    // The negated comparison also sends a NaN drive to bypass, where a plain drive < 0.01 would
    // let it through.
    bypass = ! (drive >= 0.01);
    // Button mode follows from the cell gain alone and not from the two button flags, so those
    // flags affect the transient drive only when cellGain is above 1.0001.
    buttonMode = cfg.cellGain > 1.0001;

    const double outputShape = 1.0 + 0.25 * drive;
    const double inputShape = 1.0 + 0.3 * drive;
    const double gain = drive * cfg.cellGain;
    const double noButtons = cfg.allButtonsIn ? 0.0 : 1.0;
    k.evenWeight = 0.004 * drive * (buttonMode ? 0.4 : 1.0);
    k.satShare = 0.055 * drive * drive;
    k.inputShape = inputShape;
    cellGain = gain;
    k.outputShapePositive = outputShape;
    // The step is negative: with drive 1 the shape is 1.25 for positive values, and adding -0.0875
    // gives 1.1625 for the others. addWhereNonPositive needs the pair in this form.
    k.outputShapeStep = 0.93 * outputShape - outputShape;
    // Dividing by the shape and by nine undoes the small-signal gain of clip9. At low level the
    // clipped part then equals satShare·x and cancels the satShare·x that is subtracted from the
    // signal, so the saturation term vanishes for quiet input. With drive 1, satShare is 0.055 and
    // inputShare 0.055/1.3/9 = 0.0047.
    k.inputShare = k.satShare.value() / inputShape / 9.0;
    k.outputSharePositive = k.satShare.value() / outputShape / 9.0;
    k.outputShareStep = k.satShare.value() / (0.93 * outputShape) / 9.0 - k.outputSharePositive.value();
    // drive is at most 3, which makes satShare at most 0.495, so the unclipped share stays
    // positive.
    k.keptShare = 1.0 - k.satShare.value();
    cubicWeight = 4.0 * 0.00099 * gain;
    productWeight = 4.0 * noButtons * 0.00046 * gain;
    lfInputScale = (vintage ? 0.075 : 0.3) * drive;

    // All buttons take precedence over combo mode, and only these two cases drive the transient
    // high-pass. Everywhere else the factor is zero, which lets the frames switch the stage off.
    if (! buttonMode)
        transientK2 = 0.0;
    else if (cfg.allButtonsIn)
        transientK2 = (vintage ? -0.8 : -0.5) * cfg.attackShape;
    else if (cfg.comboMode)
        transientK2 = -0.35;
    else
        transientK2 = 0.0;
    transientDrive = drive * transientK2;

    ratioWeight = 0.0;
    if (! buttonMode)
    {
        // The clamp keeps the segment index at 2 or below, so j + 1 stays within the four grid
        // points used, and a ratio that is not finite counts as 4.
        const double r = std::clamp (std::isfinite (cfg.ratio) ? cfg.ratio : 4.0, 4.0, 20.0);
        // The limits 8 and 12 choose the segment, so they have to agree with the inner points of
        // fetRatioGrid. Within a segment t goes from 0 to 1 along the logarithm of the ratio,
        // which makes the weight continuous at the joints.
        const size_t j = r < 8.0 ? 0 : (r < 12.0 ? 1 : 2);
        const double t = (std::log (r) - std::log (fetRatioGrid[j])) / (std::log (fetRatioGrid[j + 1]) - std::log (fetRatioGrid[j]));
        ratioWeight = contCellWeight[j] + (contCellWeight[j + 1] - contCellWeight[j]) * t;
    }
}

void FetGainCell::reset() noexcept
{
    for (double* state : { lanes.lp90, lanes.lpSet, lanes.lpC150, lanes.lp150, lanes.lp750a, lanes.lp750b,
                           lanes.lp750c, lanes.lf1500, lanes.lfHp1, lanes.lfHp2 })
        state[0] = state[1] = 0.0;
}

// process and processFramePairs read frame 0, so this has to be called once per base sample before
// its four oversampled values go through.
void FetGainCell::beginSample (double rho, double detectorLevel, double gapWeight) noexcept
{
    // The pair form with both lanes alike; lane 1 goes to a frame the next stretch rewrites.
    if (! bypass)
        setFramePair (frames[0], frames[1], DoublePair (rho), DoublePair (detectorLevel), DoublePair (gapWeight));
}

void FetGainCell::beginStretch (const double* rho, const double* detectorLevel, const double* gapWeight, int numSamples) noexcept
{
    if (bypass)
        return;
    // Values past maxStretch get no frame, and processStretchPairs stops at the same limit, so a
    // longer block has to be split by the caller.
    numSamples = std::min (numSamples, maxStretch);
    int i = 0;
    for (; i + 1 < numSamples; i += 2)
        setFramePair (frames[i], frames[i + 1], DoublePair::load (rho + i), DoublePair::load (detectorLevel + i), DoublePair::load (gapWeight + i));
    if (i < numSamples) // the last of an odd count in both lanes; the frame after it is spare
        setFramePair (frames[i], frames[i + 1], DoublePair (rho[i]), DoublePair (detectorLevel[i]), DoublePair (gapWeight[i]));
}

namespace
{
// Lane 0 of v in both lanes of first, lane 1 in both lanes of second.
template <typename Both>
inline void splitLanes (Both& first, Both& second, DoublePair v) noexcept
{
    v.lowInBoth().storeAligned (first.lane);
    v.highInBoth().storeAligned (second.lane);
}
} // namespace

// The values of two base samples, one in each lane: each lane sees the operations one sample
// alone would (the per-setting branches are taken once for both, the per-sample ones are masks).
void FetGainCell::setFramePair (Frame& first, Frame& second, DoublePair rho, DoublePair detectorLevel, DoublePair gapWeight) noexcept
{
    const DoublePair one (1.0);
    // rho is the share of the gain taken away: rho = 0.5 leaves gA = 0.5, a reduction of 6.02 dB.
    // The floor of 0.001 keeps the logarithm finite when rho reaches 1.
    const DoublePair gA = laneMax (one - rho, DoublePair (0.001));
    // fetGainToDb: exactly 0 dB at unity.
    const DoublePair dB = laneClear (laneEqual (gA, one), DoublePair (fetTwentyOverLn10) * fastLog (gA));
    // From here on g is the reduction in positive dB, capped at 24, while the working level gX
    // below still follows the uncapped gain.
    const DoublePair g = laneMin (-dB, DoublePair (24.0));
    // Lane 1 is the later of the two samples, and with both lanes alike it is the sample itself,
    // so after a stretch frameG belongs to its last sample.
    frameG = g.high();

    DoublePair boost = one;
    if (! buttonMode)
    {
        const PairMask above = laneGreater (g, DoublePair (19.0)); // not g <= 19
        if (above.any())
        {
            // The boost grows by 0.16 dB for each dB of reduction above 19. Since g is capped at
            // 24 it ends at 0.8 dB, a factor of about 1.096.
            const DoublePair raised = fastExp (DoublePair (0.16) * laneMin (laneMax (g - DoublePair (19.0), DoublePair (0.0)), DoublePair (16.0)) * DoublePair (fetLn10Over20));
            boost = laneSelect (above, raised, one);
        }
    }
    splitLanes (first.boost, second.boost, boost);
    // Bit 0 belongs to the first sample and bit 1 to the second. The flags let the processing skip
    // a multiplication by exactly 1, which leaves the result unchanged.
    const int boosted = laneNotEqual (boost, one).bits();
    first.boosted = (boosted & 1) != 0;
    second.boosted = (boosted & 2) != 0;

    const DoublePair level = laneMax (detectorLevel, DoublePair (0.0001));
    // gX is the working level behind the gain, and the distortion stages divide their signals by
    // it, so their shape depends on the ratio of signal to level. With a detector level of 0.5 and
    // gA = 0.5 it is 0.25 and invGx is 4. The floor prevents a division by zero in silence.
    const DoublePair gX = laneMax (gA * detectorLevel, DoublePair (0.0001));
    const DoublePair invGx = one / gX;
    const DoublePair invGx2 = invGx * invGx;
    splitLanes (first.minusInvLevel, second.minusInvLevel, DoublePair (-1.0) / level);
    splitLanes (first.lfGain, second.lfGain, DoublePair (lfInputScale) * level);
    splitLanes (first.gXNinth, second.gXNinth, gX / DoublePair (9.0));
    splitLanes (first.invGx, second.invGx, invGx);
    // The third power goes with the three signal factors these gains are multiplied by later, so
    // each product is a cube of values relative to gX.
    const DoublePair invGx3 = invGx2 * invGx;
    splitLanes (first.cubicGain, second.cubicGain, DoublePair (cubicWeight) * invGx3);
    splitLanes (first.productGain, second.productGain, DoublePair (productWeight) * invGx3);
    const DoublePair gainGx = DoublePair (cellGain) * gX;
    // The clip gain has the shape factor 2.2 and the nine of clip9 divided out. For small z the
    // clipped term is then 0.024·z·gain·gX and cancels oddGain·z, so the term appears only as z
    // grows. The rectified pair works the same way with its factor 8.
    splitLanes (first.oddClipGain, second.oddClipGain, DoublePair (0.024 / 2.2 / 9.0) * gainGx);
    splitLanes (first.oddGain, second.oddGain, DoublePair (0.024) * gainGx);
    splitLanes (first.rectifiedClipGain, second.rectifiedClipGain, DoublePair (0.014 / 8.0 / 9.0) * gainGx);
    splitLanes (first.rectifiedGain, second.rectifiedGain, DoublePair (0.014) * gainGx);
    splitLanes (first.transientGain, second.transientGain, DoublePair (transientDrive) * gX);
    // sc is the ceiling of the transient term: the clip is driven with slope/sc and scaled back by
    // sc, so the term stays within ±sc before weighting. Outside button mode that is 15 % of gX.
    const DoublePair sc = buttonMode ? gX : DoublePair (0.15) * gX;
    splitLanes (first.scNinth, second.scNinth, sc / DoublePair (9.0));
    splitLanes (first.invSc, second.invSc, one / sc);
    splitLanes (first.softSign, second.softSign, DoublePair (0.3) * gX);

    const DoublePair driveK = DoublePair (drive * cfg.cellK);
    // An exponent of 2 takes the plain product. The general power needs g kept at 0.01 or above,
    // because fastPow works through a logarithm and g is 0 at unity gain.
    DoublePair t = cfg.cellP == 2.0 ? driveK * g * g : driveK * fastPow (laneMax (g, DoublePair (0.01)), DoublePair (cfg.cellP));
    if (buttonMode)
        t *= DoublePair (0.5);
    const DoublePair twoT = DoublePair (2.0) * t;
    splitLanes (first.secondSlope, second.secondSlope, buttonMode ? twoT * DoublePair (cfg.cellFreqGain) * invGx2 : twoT * invGx2);
    // This slope is used for the bass part of the second-order drive and is limited to t = 0.001.
    // While t is below that limit it equals secondSlope, and the bass is treated like the rest.
    splitLanes (first.secondFloor, second.secondFloor, DoublePair (2.0) * laneMin (t, DoublePair (0.001)) * invGx2);

    // The weight target is 0 up to 0.3 dB of reduction and 1 from 0.9 dB; 0.6 dB gives 0.5.
    splitLanes (first.weightTarget, second.weightTarget, laneMin (laneMax ((g - DoublePair (0.3)) / DoublePair (0.6), DoublePair (0.0)), one));
    // qw opens between 12 and 20 dB of reduction: at 16 dB it is half of ratioWeight·gapWeight. In
    // button mode it is zero, so the ramp part gets no input.
    const DoublePair qw = buttonMode ? DoublePair (0.0)
                                     : DoublePair (ratioWeight) * gapWeight * laneMin (laneMax ((g - DoublePair (12.0)) * DoublePair (0.125), DoublePair (0.0)), one);
    const int quiet = laneLessEqual (qw, DoublePair (1e-5)).bits();
    // The transient stage is skipped only if both of its drives are negligible, the high-pass
    // drive shared by the two samples and the ramp weight of each sample on its own.
    const bool noTransient = std::abs (transientK2) <= 1e-5;
    first.transient = ! (noTransient && (quiet & 1) != 0);
    second.transient = ! (noTransient && (quiet & 2) != 0);
    splitLanes (first.rampWeight, second.rampWeight, DoublePair (vintage ? 0.35 : 0.5) * qw * DoublePair (drive) * gX);
    splitLanes (first.rampSecond, second.rampSecond, DoublePair (drive) * qw * gX);
    // At 0.05 dB or less the whole reduction-dependent block is skipped and its filters keep their
    // states; the band filters, tilt and envelopes go on running.
    const int active = laneGreater (g, DoublePair (0.05)).bits();
    first.active = (active & 1) != 0;
    second.active = (active & 2) != 0;
}

// Runs one oversampled value of one channel through the chain with a length of one. The frame is
// always frame 0, and only the lowest bit of the channel number counts.
double FetGainCell::process (double x, int channel) noexcept
{
    if (bypass)
        return x;
    double v[1] = { x };
    processValues (ScalarLane { (size_t) (channel & 1) }, v, frames[0]);
    return v[0];
}

void FetGainCell::limitEncoding (SimdEncoding ceiling) noexcept
{
    // The quad path needs nothing beyond AVX, so wider encodings select it as well.
    avx = widestEncoding (ceiling) >= SimdEncoding::avx;
}

// Takes the eight values of one base sample: four oversampled steps in time order, each with the
// two channels side by side.
void FetGainCell::processFramePairs (double* pairs) noexcept
{
    processStretchPairs (pairs, 1);
}

void FetGainCell::processStretchPairs (double* pairs, int numSamples) noexcept
{
    if (bypass)
        return;
    numSamples = std::min (numSamples, maxStretch);
    if (avx)
    {
        // One frame covers eight doubles, which is why the data advances by 8 while the frame
        // index advances by 1.
        for (int i = 0; i < numSamples; ++i)
            processFramePairsQuads (pairs + 8 * i, frames[i]);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        processFramePairsBody (pairs + 8 * i, frames[i]);
}

// The frame in AVX's encoding: the recursive filters step through the four values as pairs, as
// in processValues, and the work between them runs on two values at once in 256-bit registers.
// Every value sees the operations, operands and order processValues gives it (no fused
// multiply-add), so the results equal the baseline's to the bit. A copy of processValues' chain
// rather than an instance of it: the two-value operations between the filters make the FET
// circuits about 5 % faster than processValues in AVX's encoding.
KV5R_QUADS_AVX void FetGainCell::processFramePairsQuads (double* pairs, const Frame& fr) noexcept
{
    Lanes& s = lanes;
    const Constants& c0 = k;
    const PairLane lane {};
    const auto P = [] (const BothLanes& b) { return DoublePair::loadAligned (b.lane); };
// Repeats a stored pair in both halves of the register, so the two time steps held in one quad see
// the same constant.
#define FET_Q(value) DoubleQuad::repeatPair ((value).lane)
#define FET_CLIP9(v) clip9 ((v), FET_Q (c0.minusClipLimit), FET_Q (c0.clipLimit), FET_Q (c0.twentySeven), FET_Q (c0.three))

    // Quad q holds time steps 2q and 2q + 1, each as a channel pair. The same values are also kept
    // as single pairs, because a recursive filter needs the result of step j before it can start
    // step j + 1.
    DoublePair x[4];
    DoubleQuad xq[2];
    for (int q = 0; q < 2; ++q)
    {
        xq[q] = DoubleQuad::load (pairs + 4 * q);
        x[2 * q] = xq[q].firstPair();
        x[2 * q + 1] = xq[q].secondPair();
    }

    DoublePair c[4], x150[4], wt[4], setLow[4], e[4];
    {
        // The states live in locals during the loop and go back once after the fourth step.
        BandStates<DoublePair> band = loadBandStates<DoublePair> (lane);
        for (int j = 0; j < 4; ++j)
            bandStep (P, fr, band, x[j], c[j], setLow[j], e[j], x150[j], wt[j]);
        storeBandStates (lane, band);
    }

    DoubleQuad sum[2], cq[2], x150q[2], wtq[2];
    for (int q = 0; q < 2; ++q)
    {
        const DoubleQuad xv = xq[q];
        cq[q] = DoubleQuad::join (c[2 * q], c[2 * q + 1]);
        x150q[q] = DoubleQuad::join (x150[2 * q], x150[2 * q + 1]);
        wtq[q] = DoubleQuad::join (wt[2 * q], wt[2 * q + 1]);
        // Any change to a term here has to be made in processValues too, with the same grouping of
        // factors, since another grouping rounds differently and the two paths would no longer
        // agree to the bit.
        const DoubleQuad evenAndT1 = (FET_Q (c0.evenWeight) * xv - FET_Q (c0.satShare)) * xv
                                     + FET_CLIP9 (FET_Q (c0.inputShape) * xv) * FET_Q (c0.inputShare);
        DoubleQuad d2;
        if (buttonMode)
        {
            d2 = FET_Q (fr.secondSlope) * DoubleQuad::join (setLow[2 * q], setLow[2 * q + 1]);
        }
        else if (! vintage)
        {
            // Only this branch may use e, as bandStep leaves it unwritten in the other two.
            const DoubleQuad eq = DoubleQuad::join (e[2 * q], e[2 * q + 1]);
            d2 = (cq[q] - eq) * FET_Q (fr.secondSlope) + FET_Q (fr.secondFloor) * eq;
        }
        else
        {
            d2 = FET_Q (fr.secondSlope) * cq[q];
        }
        const DoubleQuad t2 = FET_Q (fr.gXNinth) * FET_CLIP9 (d2 * xv);
        sum[q] = evenAndT1 + t2;
    }

    if (fr.active)
    {
        DoubleQuad gwb[2], wb[2], z[2], zPos[2], t4[2];
        for (int q = 0; q < 2; ++q)
        {
            // gwb already carries gX/9 for the terms that end in clip9, whereas wb is the bare
            // weight for the low-frequency band, whose gain comes from the frame's lfGain.
            if (fr.boosted)
            {
                gwb[q] = FET_Q (fr.gXNinth) * wtq[q] * FET_Q (fr.boost);
                wb[q] = wtq[q] * FET_Q (fr.boost);
            }
            else
            {
                gwb[q] = FET_Q (fr.gXNinth) * wtq[q];
                wb[q] = wtq[q];
            }
        }

        {
            DoublePair lp1200 = lane.get (s.lp1200), l1200[4];
            for (int j = 0; j < 4; ++j)
                l1200[j] = lowPass (lp1200, P (c0.a1200), P (c0.b1200), x[j]);
            lane.put (s.lp1200, lp1200);
            for (int q = 0; q < 2; ++q)
            {
                // The cubic is l·l·l of the 1200 Hz low-pass, so the harmonics it creates come
                // from the lower spectrum only. The second product mixes c with the square of the
                // 150 Hz band, and its gain is zero when all buttons are in.
                const DoubleQuad l = DoubleQuad::join (l1200[2 * q], l1200[2 * q + 1]);
                sum[q] = sum[q]
                         + gwb[q] * FET_CLIP9 (FET_Q (fr.cubicGain) * l * l * l + FET_Q (fr.productGain) * cq[q] * x150q[q] * x150q[q]);
            }
        }

        DoublePair v[4];
        for (int q = 0; q < 2; ++q)
        {
            // The limit of ±3 bounds z when the signal jumps ahead of the detector and x150 far
            // exceeds gX; otherwise the linear parts of the odd and rectified terms would grow
            // without bound.
            z[q] = laneMin (laneMax (x150q[q] * FET_Q (fr.invGx), FET_Q (c0.minusClipLimit)), FET_Q (c0.clipLimit));
            zPos[q] = laneMax (z[q], FET_Q (c0.zero));
            const DoubleQuad odd = FET_CLIP9 (FET_Q (c0.oddShape) * z[q]) * FET_Q (fr.oddClipGain) - z[q] * FET_Q (fr.oddGain);
            const DoubleQuad rectified = FET_CLIP9 (FET_Q (c0.rectifiedShape) * zPos[q]) * FET_Q (fr.rectifiedClipGain) - zPos[q] * FET_Q (fr.rectifiedGain);
            const DoubleQuad vq = odd - rectified;
            v[2 * q] = vq.firstPair();
            v[2 * q + 1] = vq.secondPair();
        }

        {
            DoublePair lp750a = lane.get (s.lp750a), lp750b = lane.get (s.lp750b), lp750c = lane.get (s.lp750c);
            const DoublePair a750 = P (c0.a750), b750 = P (c0.b750);
            for (int j = 0; j < 4; ++j)
                v[j] = lowPass (lp750c, a750, b750, lowPass (lp750b, a750, b750, lowPass (lp750a, a750, b750, v[j])));
            lane.put (s.lp750a, lp750a);
            lane.put (s.lp750b, lp750b);
            lane.put (s.lp750c, lp750c);
        }
        // The smoothed term is divided by gX for the clip and multiplied by gX/9 through gwb, so
        // it is limited to gX times the weight and boost.
        for (int q = 0; q < 2; ++q)
            t4[q] = gwb[q] * FET_CLIP9 (DoubleQuad::join (v[2 * q], v[2 * q + 1]) * FET_Q (fr.invGx));

        {
            DoublePair lf1500 = lane.get (s.lf1500), lfHp1 = lane.get (s.lfHp1), lfHp2 = lane.get (s.lfHp2);
            if (! buttonMode)
            {
                DoublePair in[4], high[4];
                for (int q = 0; q < 2; ++q)
                {
                    // minusInvLevel is negative, so only negative swings of x150 pass. With a
                    // detector level of 1, x150 = -0.5 becomes 0.5, the onset of 0.25 leaves 0.25,
                    // and the limit of 2 allows at most 1.75 before lfGain.
                    const DoubleQuad level = laneMin (laneMax (x150q[q] * FET_Q (fr.minusInvLevel), FET_Q (c0.minusLfLimit)), FET_Q (c0.lfLimit));
                    const DoubleQuad inq = laneMax (level - FET_Q (c0.lfOnset), FET_Q (c0.zero)) * FET_Q (fr.lfGain);
                    in[2 * q] = inq.firstPair();
                    in[2 * q + 1] = inq.secondPair();
                }
                for (int j = 0; j < 4; ++j)
                    high[j] = lowFrequencyBand (P, lf1500, lfHp1, lfHp2, in[j]);
                for (int q = 0; q < 2; ++q)
                    t4[q] = t4[q] + wb[q] * DoubleQuad::join (high[2 * q], high[2 * q + 1]);
            }
            else
            {
                // The chain decays to rest instead of jumping to 0.
                for (int j = 0; j < 4; ++j)
                {
                    lf1500 *= P (c0.a1500);
                    lfHp1 *= P (c0.a220);
                    lfHp2 *= P (c0.a220);
                }
            }
            lane.put (s.lf1500, lf1500);
            lane.put (s.lfHp1, lfHp1);
            lane.put (s.lfHp2, lfHp2);
        }
        for (int q = 0; q < 2; ++q)
            sum[q] = sum[q] + t4[q];

        // hpK is stored after either branch, because it also changes when the transient stage is
        // off.
        DoublePair hpK = lane.get (s.hpK);
        if (! fr.transient)
        {
            for (int j = 0; j < 4; ++j)
                hpK *= P (c0.aHpK);
        }
        else
        {
            TransientStates<DoublePair> t = loadTransientStates<DoublePair> (lane);
            DoublePair slope[4], ds[4];
            for (int j = 0; j < 4; ++j)
            {
                // Time step j sits in quad j / 2, and an odd j is its second pair.
                const DoublePair zj = (j & 1) ? z[j / 2].secondPair() : z[j / 2].firstPair();
                const DoublePair zPosj = (j & 1) ? zPos[j / 2].secondPair() : zPos[j / 2].firstPair();
                transientSlope (P, zPosj, zj, t, slope[j], ds[j]);
            }

            DoublePair transientIn[4], rampTarget[4];
            for (int q = 0; q < 2; ++q)
            {
                // A soft sign of the input: it tends to ±1 for values well above 0.3·gX and passes
                // smoothly through 0, so the ramp does not click at zero crossings. The
                // denominator cannot be zero since gX has a floor.
                const DoubleQuad sg = xq[q] / (laneAbs (xq[q]) + FET_Q (fr.softSign));
                const DoubleQuad dsq = DoubleQuad::join (ds[2 * q], ds[2 * q + 1]);
                const DoubleQuad target = vintage ? dsq * sg * FET_Q (fr.rampWeight) : dsq * (sg * FET_Q (fr.rampWeight) + FET_Q (fr.rampSecond));
                const DoubleQuad transientInq = DoubleQuad::join (slope[2 * q], slope[2 * q + 1]) * FET_Q (fr.transientGain);
                transientIn[2 * q] = transientInq.firstPair();
                transientIn[2 * q + 1] = transientInq.secondPair();
                rampTarget[2 * q] = target.firstPair();
                rampTarget[2 * q + 1] = target.secondPair();
            }
            for (int j = 0; j < 4; ++j)
            {
                const DoublePair t5a = highPass (hpK, P (c0.aHpK), P (c0.bHpK), transientIn[j]);
                t.ramp += (rampTarget[j] - t.ramp) * P (c0.rampStep);
                slope[j] = t5a + t.ramp;
            }
            // slope holds the finished transient sum by now, the high-passed drive plus the ramp,
            // and no longer the raw slope.
            for (int q = 0; q < 2; ++q)
                sum[q] = sum[q] + wtq[q] * FET_Q (fr.scNinth) * FET_CLIP9 (DoubleQuad::join (slope[2 * q], slope[2 * q + 1]) * FET_Q (fr.invSc));
            storeTransientStates (lane, t);
        }
        lane.put (s.hpK, hpK);
    }

    // The envelopes are recorded at every step because the mixing weight is computed afterwards,
    // two steps at a time, and each value needs the envelopes of its own moment.
    DoublePair tilt[4], envXAt[4], envLAt[4];
    {
        DoublePair tilt1 = lane.get (s.tilt1), tilt2 = lane.get (s.tilt2), envX = lane.get (s.envX), envL = lane.get (s.envL);
        for (int j = 0; j < 4; ++j)
        {
            const DoublePair sumj = (j & 1) ? sum[j / 2].secondPair() : sum[j / 2].firstPair();
            tilt[j] = advanceTilt (P, tilt1, tilt2, envX, envL, sumj, x[j], x150[j]);
            envXAt[j] = envX;
            envLAt[j] = envL;
        }
        lane.put (s.tilt1, tilt1);
        lane.put (s.tilt2, tilt2);
        lane.put (s.envX, envX);
        lane.put (s.envL, envL);
    }

    for (int q = 0; q < 2; ++q)
    {
        const DoubleQuad envLq = DoubleQuad::join (envLAt[2 * q], envLAt[2 * q + 1]);
        const DoubleQuad envXq = DoubleQuad::join (envXAt[2 * q], envXAt[2 * q + 1]);
        // The floor under envXq keeps the ratio defined after silence, when both envelopes have
        // decayed towards zero.
        const DoubleQuad w = laneMin (laneMax (FET_Q (c0.one) - FET_Q (c0.lowShare) * envLq / laneMax (envXq, FET_Q (c0.envelopeFloor)), FET_Q (c0.zero)),
                                      FET_Q (c0.one));
        const DoubleQuad tiltq = DoubleQuad::join (tilt[2 * q], tilt[2 * q + 1]);
        const DoubleQuad y = xq[q] + tiltq + w * (sum[q] - tiltq);
        // The output saturation is a little softer on the negative side.
        const DoubleQuad so = addWhereNonPositive (y, FET_Q (c0.outputShapePositive), FET_Q (c0.outputShapeStep));
        const DoubleQuad clipShare = addWhereNonPositive (y, FET_Q (c0.outputSharePositive), FET_Q (c0.outputShareStep));
        const DoubleQuad out = FET_CLIP9 (so * y) * clipShare + FET_Q (c0.keptShare) * y;
        out.store (pairs + 4 * q);
    }
#undef FET_CLIP9
#undef FET_Q
}

inline __attribute__ ((always_inline)) void FetGainCell::processFramePairsBody (double* pairs, const Frame& fr) noexcept
{
    DoublePair v[4];
    // All four pairs are read before any is written back, since the chain works stage by stage
    // over the whole set.
    for (int j = 0; j < 4; ++j)
        v[j] = DoublePair::load (pairs + 2 * j);
    processValues (PairLane {}, v, fr);
    for (int j = 0; j < 4; ++j)
        v[j].store (pairs + 2 * j);
}

// The chain runs stage by stage over the N values: each stage's recursive filters step through
// the values in order, and the work between them (the soft clips above all) is independent from
// value to value, so it overlaps instead of waiting on the previous value's whole chain. Every
// value sees exactly the operations it would see alone. Constants and the values of the base
// sample are read in both lanes (K, F), never broadcast in the loops.
template <typename V, typename Lane, int N>
inline __attribute__ ((always_inline)) void FetGainCell::processValues (const Lane& lane, V (&x)[N], const Frame& fr) noexcept
{
    Lanes& s = lanes;
    const auto K = [&lane] (const BothLanes& b) { return lane.fixed (b.lane); };
    const Constants& c0 = k;
    // The leading :: reaches the template in the unnamed namespace, which the lambda of the same
    // name hides here.
    const auto clip9 = [&] (V v) { return ::clip9 (v, K (c0.minusClipLimit), K (c0.clipLimit), K (c0.twentySeven), K (c0.three)); };

    // sum gathers the distortion terms in the order even, t1 .. t5; a term that is not running is
    // left out rather than added as 0 (the sum never is -0, so adding +0 changes nothing).
    V sum[N], c[N], x150[N], wt[N];

    {
        BandStates<V> band = loadBandStates<V> (lane);
        for (int j = 0; j < N; ++j)
        {
            // The even term and t1 = satShare·(softClip(shape·x)/shape - x) share their x term.
            const V evenAndT1 = (K (c0.evenWeight) * x[j] - K (c0.satShare)) * x[j]
                                + clip9 (K (c0.inputShape) * x[j]) * K (c0.inputShare);
            // Both start at zero because bandStep does not write e in every mode.
            V setLow {}, e {};
            bandStep (K, fr, band, x[j], c[j], setLow, e, x150[j], wt[j]);

            // d2 / gX², the second-order drive over the squared working level.
            V d2;
            if (buttonMode)
            {
                d2 = K (fr.secondSlope) * setLow;
            }
            else if (! vintage)
            {
                // The part of c below 150 Hz gets the limited slope and the remainder the full
                // one, which keeps deep bass from driving the second-order term as hard as the
                // range above it.
                d2 = (c[j] - e) * K (fr.secondSlope) + K (fr.secondFloor) * e;
            }
            else
            {
                d2 = K (fr.secondSlope) * c[j];
            }
            const V t2 = K (fr.gXNinth) * clip9 (d2 * x[j]);
            sum[j] = evenAndT1 + t2;
        }
        storeBandStates (lane, band);
    }

    if (fr.active)
    {
        V z[N], zPos[N], v[N], t4[N];
        // gX·weight·boost and weight·boost; the boost is mostly exactly 1.
        V gwb[N], wb[N];
        // The branch lies outside the loops because the flag holds for the whole frame.
        if (fr.boosted)
        {
            for (int j = 0; j < N; ++j)
            {
                gwb[j] = K (fr.gXNinth) * wt[j] * K (fr.boost);
                wb[j] = wt[j] * K (fr.boost);
            }
        }
        else
        {
            for (int j = 0; j < N; ++j)
            {
                gwb[j] = K (fr.gXNinth) * wt[j];
                wb[j] = wt[j];
            }
        }

        {
            V lp1200 = lane.get (s.lp1200);
            for (int j = 0; j < N; ++j)
            {
                const V l1200 = lowPass (lp1200, K (c0.a1200), K (c0.b1200), x[j]);
                sum[j] += gwb[j] * clip9 (K (fr.cubicGain) * l1200 * l1200 * l1200 + K (fr.productGain) * c[j] * x150[j] * x150[j]);
            }
            lane.put (s.lp1200, lp1200);
        }

        for (int j = 0; j < N; ++j)
        {
            z[j] = laneMin (laneMax (x150[j] * K (fr.invGx), K (c0.minusClipLimit)), K (c0.clipLimit));
            zPos[j] = laneMax (z[j], K (c0.zero));
            // (0.024·(softClip(2.2z)/2.2 - z) - 0.014·(softClip(8z+)/8 - z+))·gain·gX
            v[j] = (clip9 (K (c0.oddShape) * z[j]) * K (fr.oddClipGain) - z[j] * K (fr.oddGain))
                   - (clip9 (K (c0.rectifiedShape) * zPos[j]) * K (fr.rectifiedClipGain) - zPos[j] * K (fr.rectifiedGain));
        }

        {
            V lp750a = lane.get (s.lp750a), lp750b = lane.get (s.lp750b), lp750c = lane.get (s.lp750c);
            const V a750 = K (c0.a750), b750 = K (c0.b750);
            // The three low-passes are nested so that each takes the new output of the one inside
            // it in the same step. This 18 dB per octave slope takes off the upper harmonics of
            // the shaped band before it is clipped again.
            for (int j = 0; j < N; ++j)
                v[j] = lowPass (lp750c, a750, b750, lowPass (lp750b, a750, b750, lowPass (lp750a, a750, b750, v[j])));
            lane.put (s.lp750a, lp750a);
            lane.put (s.lp750b, lp750b);
            lane.put (s.lp750c, lp750c);
        }
        for (int j = 0; j < N; ++j)
            t4[j] = gwb[j] * clip9 (v[j] * K (fr.invGx));

        {
            V lf1500 = lane.get (s.lf1500), lfHp1 = lane.get (s.lfHp1), lfHp2 = lane.get (s.lfHp2);
            if (! buttonMode)
            {
                for (int j = 0; j < N; ++j)
                {
                    const V q = laneMin (laneMax (x150[j] * K (fr.minusInvLevel), K (c0.minusLfLimit)), K (c0.lfLimit));
                    const V in = laneMax (q - K (c0.lfOnset), K (c0.zero)) * K (fr.lfGain);
                    t4[j] += wb[j] * lowFrequencyBand (K, lf1500, lfHp1, lfHp2, in);
                }
            }
            else
            {
                // The chain decays to rest instead of jumping to 0.
                for (int j = 0; j < N; ++j)
                {
                    lf1500 *= K (c0.a1500);
                    lfHp1 *= K (c0.a220);
                    lfHp2 *= K (c0.a220);
                }
            }
            lane.put (s.lf1500, lf1500);
            lane.put (s.lfHp1, lfHp1);
            lane.put (s.lfHp2, lfHp2);
        }
        for (int j = 0; j < N; ++j)
            sum[j] += t4[j];

        V hpK = lane.get (s.hpK);
        if (! fr.transient)
        {
            // With zero input, one step of the low-pass inside the high-pass is just this product,
            // so the state fades at its normal rate and does not hold an old value until the stage
            // comes back.
            for (int j = 0; j < N; ++j)
                hpK *= K (c0.aHpK);
        }
        else
        {
            TransientStates<V> t = loadTransientStates<V> (lane);
            V slope[N], ds[N];
            for (int j = 0; j < N; ++j)
                transientSlope (K, zPos[j], z[j], t, slope[j], ds[j]);

            for (int j = 0; j < N; ++j)
            {
                const V t5a = highPass (hpK, K (c0.aHpK), K (c0.bHpK), slope[j] * K (fr.transientGain));
                const V sg = x[j] / (laneAbs (x[j]) + K (fr.softSign));
                // The first part follows the sign of the input, the second does not and so adds an
                // asymmetric push; the vintage variant has only the first.
                const V rampTarget = vintage ? ds[j] * sg * K (fr.rampWeight) : ds[j] * (sg * K (fr.rampWeight) + K (fr.rampSecond));
                // The 900 Hz step rounds off the jumps that ds and the frame gains make.
                t.ramp += (rampTarget - t.ramp) * K (c0.rampStep);
                slope[j] = t5a + t.ramp;
            }
            for (int j = 0; j < N; ++j)
                sum[j] += wt[j] * K (fr.scNinth) * clip9 (slope[j] * K (fr.invSc));
            storeTransientStates (lane, t);
        }
        lane.put (s.hpK, hpK);
    }

    V tilt[N], w[N];
    {
        V tilt1 = lane.get (s.tilt1), tilt2 = lane.get (s.tilt2), envX = lane.get (s.envX), envL = lane.get (s.envL);
        for (int j = 0; j < N; ++j)
        {
            tilt[j] = advanceTilt (K, tilt1, tilt2, envX, envL, sum[j], x[j], x150[j]);
            // The weight falls as bass dominates: with envL at half of envX it is 1 - 1.3·0.5 =
            // 0.35, and from a share of about 0.77 it is 0. Using envX and envL inside the loop is
            // essential, as they belong to step j only here.
            w[j] = laneMin (laneMax (K (c0.one) - K (c0.lowShare) * envL / laneMax (envX, K (c0.envelopeFloor)), K (c0.zero)), K (c0.one));
        }
        lane.put (s.tilt1, tilt1);
        lane.put (s.tilt2, tilt2);
        lane.put (s.envX, envX);
        lane.put (s.envL, envL);
    }

    for (int j = 0; j < N; ++j)
    {
        // At w = 1 the tilt parts cancel and the full sum is added; at w = 0 only its low part
        // remains. The dry signal is untouched by the weight.
        const V y = x[j] + tilt[j] + w[j] * (sum[j] - tilt[j]);
        // The output saturation is a little softer on the negative side.
        // y + satShare·(softClip(so·y)/so - y)
        const V so = addWhereNonPositive (y, K (c0.outputShapePositive), K (c0.outputShapeStep));
        const V clipShare = addWhereNonPositive (y, K (c0.outputSharePositive), K (c0.outputShareStep));
        // The result replaces the input in place, and the kept share plus the clipped share give
        // unity gain for small y.
        x[j] = clip9 (so * y) * clipShare + K (c0.keptShare) * y;
    }
}
