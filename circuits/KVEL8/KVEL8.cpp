// The stepped-ratio model: settings, derived coefficients and side-chain filters, then the
// signal path (detector, character stage and the per-sample loop).

#include "KVEL8.h"

#include "KVEL8Curve.h"
#include "KVEL8Tables.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/PairGuards.h"
#include "processor/dsp/SoftClip.h"

#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>

// The per-sample stages are inlined into both encodings of the block loop.
#define KV5R_KVEL8_STAGE inline __attribute__ ((always_inline))

namespace
{
using brovane::pi;

using brovane::finiteOrZero;

// Detector levels at or below 1e-7 read as this.
constexpr double detectorFloorDb = -140.0;

// Longer blocks are cut into stretches of this length: 100 samples run as 32, 32, 32 and 4. The
// stack buffers of processBlock are sized from it, with eight doubles per sample for the
// oversampled pairs (4 values, 2 channels).
constexpr int stageChunk = 32; // samples per stage-by-stage stretch

// 10^(-dB/20), exact 1 for 0 dB so quiet passages cost no exponential.
double attenuation (double dB) noexcept
{
    return dB == 0.0 ? 1.0 : fastDbToGain (-dB);
}

// (1 + u³)^(1/3) evaluated without overflow for very large u.
double softLimit (double w) noexcept
{
    const double mag = std::abs (w);
    // Written as a negated test so that NaN takes this exit unchanged instead of reaching the cube
    // root.
    if (! (mag > 0.9))
        return w;
    // Levels up to 0.9 pass untouched and the rest bends towards 0.9 + 0.42 = 1.32. An input of
    // 1.32 gives u = 1 and comes out near 1.233. The cap of 1e6 keeps u³ finite, so even an
    // infinite input lands on about 1.32.
    const double u = std::min ((mag - 0.9) / 0.42, 1e6);
    return std::copysign (0.9 + 0.42 * u / std::cbrt (1.0 + u * u * u), w);
}
} // namespace

KVEL8::KVEL8()
{
    limitEncoding (SimdEncoding::avx512);
    oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    needle.setShape (kvel8tables::needleShape);
    // Coefficients for the default rate, so a circuit used before prepare still works.
    recompute();
    updateSideChainFilters();
}

void KVEL8::prepare (double newSampleRate, int)
{
    // The rate goes in first because both recompute and updateSideChainFilters read it. The reset
    // comes last because dryDelay reads the latency of the oversampler once that has been
    // prepared.
    sampleRate = usableSampleRate (newSampleRate);
    // Pole of the output DC blocker. 31.4 is about 2π·5, so its corner sits near 5 Hz at each
    // rate.
    dcCoefficient = 1.0 - 31.4 / sampleRate;
    oversampler.setCutoff (0.145);
    oversampler.prepare (sampleRate);
    for (auto& ch : channels)
    {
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
    return std::clamp (oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

// Clears the signal memories and meters only. Settings, derived coefficients and the smoothed
// drive carry over.
void KVEL8::reset()
{
    for (auto* line : { &dryLeft, &dryRight })
    {
        line->clear();
        line->setDelay (dryDelay());
    }
    for (auto& d : detectors)
        d = Detector {};
    oversampler.reset();
    for (auto& ch : channels)
    {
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

// Works out the values that depend on ratio step, threshold, attack, release and sample rate. It
// has to run after a change to one of them, since the per-sample code reads only the derived
// members.
void KVEL8::recompute() noexcept
{
    const int s = ratioStep;
    const auto& step = kvel8tables::steps[(size_t) s];

    attackMs = kvel8AttackMs (attackSetting, s);
    releaseMs = kvel8ReleaseMs (releaseSetting);

    // Slow attacks with short releases soften the reduction by up to 1.25 times the base.
    punch = 0.0;
    // The attack factor climbs from 0 at 1 ms to 1 at 28 ms, the release factor falls from 1 at 40
    // ms to 0 at 1300 ms (40 · 32.5). An attack of 14.5 ms with a 40 ms release gives 1.25 · 0.5 ·
    // 1 = 0.625 times the base.
    if (s >= 1 && step.punchBaseDb > 0.0)
        punch = 1.25 * step.punchBaseDb * std::clamp ((attackMs - 1.0) / 27.0, 0.0, 1.0) * std::clamp (1.0 - std::log (std::max (1.0, releaseMs) / 40.0) / std::log (32.5), 0.0, 1.0);

    // The floor of 0.5 dB avoids dividing by zero when there is no punch.
    punchInverseKnee = 1.0 / std::max (0.5, punch);

    // What follows is derived for a given rate, so a zero, negative or NaN rate leaves those
    // coefficients as they were.
    if (! (sampleRate > 0.0))
        return;

    const double sr = sampleRate;
    poleStepPerHz = 2.0 * pi / (4.0 * sr);
    const double theta = std::clamp (threshold, -60.0, 0.0);
    // The curves are read at level plus this offset, so the threshold moves the reading point and
    // not the curve. A threshold of -30 dB gives 6.34, -40 dB gives 16.34.
    levelOffset = (-30.0 - theta) + 6.34;
    // Follows the threshold at 1.135 dB per dB, held between 0 and 40 dB (1 to 100 linear). At -30
    // dB this is 6.34 dB, about 2.07; above roughly -24.4 dB it stays at 1.
    stageGain = std::pow (10.0, std::clamp ((-30.0 - theta) * 1.135 + 6.34, 0.0, 40.0) / 20.0);

    // Divides the attack time on the two highest steps: by 3 at 1 ms, by 0.9 from 20 ms on. The
    // lower steps use the attack time undivided.
    const double phi = s < 6 ? 1.0 : 3.0 - 2.1 * std::clamp ((attackMs - 1.0) / 19.0, 0.0, 1.0);
    attackCoefficient = smoothingStep (0.00045 * attackMs / phi, sr);

    double rho = releaseMs;
    // The last step stretches the release 1.55 times up to 300 ms and fades the stretch out by 555
    // ms, so 300 ms acts as 465 ms and 555 ms as itself.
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
    // Built from the release before the last step's stretch: 5 dB per 0.72 of the release time,
    // which is floored at 50 ms. With 200 ms at 48 kHz that is 5 / 6912, about 0.0007 dB per
    // sample.
    rateLimit = 5.0 / (std::max (0.05, 0.00072 * releaseMs) * sr);
    holdFraction = step.holdFraction;
    // A 30 µs constant, so at 48 kHz the pole is about 0.5 and the gain covers half of the
    // remaining distance with each sample.
    gainSmoothing = std::exp (-1.0 / (0.00003 * sr));
    driveCoefficient = smoothingStep (0.015, sr);

    // How much of the averaged reduction the detector blends in, and the short hold's share.
    averageBlend = std::clamp ((releaseMs - 40.0) / 80.0, 0.0, 1.0);
    // On the two highest steps the blend also needs a quick attack (full up to 24 ms, none from 28
    // ms). It then loses up to 70 percent as the threshold drops from -30 to about -39.7 dB.
    if (s >= 6)
        averageBlend = std::min (std::clamp ((28.0 - attackMs) / 4.0, 0.0, 1.0), averageBlend)
                       * (1.0 - 0.7 * std::clamp ((levelOffset - 6.34) / 9.69, 0.0, 1.0));
    // The full 0.46 applies up to 0.15 s of release, fading to none at 0.4 s. The default 0.144 s
    // therefore gets all of it.
    shortHoldShare = 0.46 * std::clamp (4.0 * (0.4 - releaseSeconds), 0.0, 1.0);
}

// Turns the two side-chain controls into filter settings. It reads sampleRate, so a change of rate
// needs it as much as a change of control.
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
        // Logarithmic in frequency: 0 at 95 Hz, about 0.62 at 300 Hz and 1 from 600 Hz up.
        presenceAmount = std::min (1.0, std::log (h / 95.0) / std::log (600.0 / 95.0));
        // Above 95 Hz the corner no longer equals the control. It rests at 95 Hz up to 300 Hz,
        // falls to 25 Hz at 600 Hz, then climbs again, reaching about 312 Hz for a setting of 1200
        // Hz. The pieces meet at their ends, so turning the control causes no jump.
        if (h <= 300.0)
            highPassCorner = 95.0;
        else if (h <= 600.0)
            highPassCorner = 95.0 * std::pow (h / 300.0, -1.926);
        else
            highPassCorner = 25.0 * std::pow (h / 600.0, 3.64);
    }
    // Corners outside these limits bypass the filter altogether in processBlock. The default
    // settings of 20 Hz and 20 kHz run neither filter.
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
    // Square root of the peak's linear gain, hence 40 and not 20. At full amount the centre is
    // lifted by 8.7 dB; at amount 0 this is 1, numerator and denominator match and the filter
    // passes its input through.
    const double a = std::pow (10.0, 8.7 * presenceAmount / 40.0);
    const double alpha = std::sin (w0) / 0.68;
    const double cw = std::cos (w0);
    const double a0 = 1.0 + alpha / a;
    presenceFilter.b0 = (1.0 + alpha * a) / a0;
    presenceFilter.b1 = -2.0 * cw / a0;
    presenceFilter.b2 = (1.0 - alpha * a) / a0;
    presenceFilter.a1 = -2.0 * cw / a0;
    presenceFilter.a2 = (1.0 - alpha / a) / a0;
    // Lowers the whole detector signal along with the peak: at full amount the centre nets 8.7 -
    // 3.22 = 5.48 dB, while frequencies far from it lose 3.22 dB.
    presenceGain = std::pow (10.0, -3.22 * presenceAmount / 20.0);
}

void KVEL8::setThreshold (double dB)
{
    // Non-finite values are dropped and the old setting stays. An equal value returns early, which
    // spares the powers and logarithms of recompute when a control is resent unchanged.
    if (! std::isfinite (dB) || dB == threshold)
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
    // Compared as steps, so moving the control within one step costs no recompute. The detectors'
    // cached curve values need no clearing, since curveAt also checks the step they were read at.
    const int s = kvel8RatioStep (ratio);
    if (s == ratioStep)
        return;
    ratioStep = s;
    recompute();
}

void KVEL8::setAttack (double ms)
{
    if (! std::isfinite (ms) || ms == attackSetting)
        return;
    attackSetting = ms;
    recompute();
}

void KVEL8::setRelease (double ms)
{
    if (! std::isfinite (ms) || ms == releaseSetting)
        return;
    releaseSetting = ms;
    recompute();
}

void KVEL8::setModeValue (double value)
{
    // Clamping before rounding keeps the conversion within the range of int.
    if (std::isfinite (value))
        modeValue = (int) std::lround (std::clamp (value, 0.0, 3.0));
}

void KVEL8::setScHighPass (double hz)
{
    if (! std::isfinite (hz) || hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChainFilters();
}

void KVEL8::setScLowPass (double hz)
{
    if (! std::isfinite (hz) || hz == scLowPassHz)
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
    // Unlike the other setters, a non-finite amount switches the drive to 0 instead of keeping the
    // last value.
    driveAmount = std::isfinite (amount) ? std::clamp (amount, 0.0, 1.0) : 0.0;
}

double KVEL8::staticCurve (double inputDb) const
{
    // Level and ratio only: punch, holds, makeup and mix are not part of this curve.
    return inputDb - kvel8Curve (ratioStep, inputDb + levelOffset);
}

CircuitTraits KVEL8::getTraits() const
{
    return circuitTraitsFor (circuitKVEL8);
}

int KVEL8::getLatency() const
{
    return oversampler.getLatency();
}

// Reduction read from the fast follower, scaled by the step's weight and capped. The cap is 2.4 dB
// at a threshold of -30 dB and grows by 0.3 dB per dB below it, so -40 dB allows 5.4 dB.
KV5R_KVEL8_STAGE double KVEL8::peakTerm (const Detector& d) const noexcept
{
    const double w = kvel8tables::steps[(size_t) ratioStep].peakWeight;
    return std::min (w * kvel8Curve (ratioStep, levelOffset + fastToDb (d.fast, detectorFloorDb)),
                     0.3 * std::max (0.0, levelOffset - 6.34) + 2.4);
}

KV5R_KVEL8_STAGE double KVEL8::curveAt (Detector& d, int step, double input) noexcept
{
    // Exact equality is enough here: releasedReduction ends a sample by reading the same level
    // that releaseStep reads at the start of the next, unless an attack raised it in between.
    if (input == d.curveInput && step == d.curveStep)
        return d.curveValue;
    d.curveInput = input;
    d.curveStep = step;
    d.curveValue = kvel8Curve (step, input);
    return d.curveValue;
}

KV5R_KVEL8_STAGE void KVEL8::followInput (Detector& d, double x) const noexcept
{
    // Has to run before releaseStep, whose peak term reads the fast follower of this sample.
    d.fast += (x - d.fast) * (x > d.fast ? fastUp : fastDown);
    d.slow += (x - d.slow) * (x > d.slow ? slowUp : slowDown);
}

// Only works out the fall and leaves the level alone, so that detect can apply it directly and
// detectBoth can multiply both channels' falls at once.
KV5R_KVEL8_STAGE KVEL8::Release KVEL8::releaseStep (Detector& d, bool rising) noexcept
{
    const int s = ratioStep;
    const double off = levelOffset;
    const bool peakWeighted = kvel8tables::steps[(size_t) s].peakWeight > 0.0;

    // The fast-peak term depends on the fast follower alone, which stays put from here on.
    Release r;
    r.peak = peakWeighted ? peakTerm (d) : 0.0;
    double g = curveAt (d, s, d.level + off);
    if (peakWeighted)
        g = std::max (g, r.peak);

    // Without reduction nothing releases: the level holds where it is until a louder input raises
    // it.
    if (g > 1e-6)
    {
        // Release in the reduction domain, mapped back to the level through the curve's slope.
        // Its reciprocal is worked out while the fall still waits for the reduction.
        const DoublePair x = DoublePair (d.level + off) + DoublePair::lanes (0.5, -0.5);
        double around[2];
        kvel8CurvePair (s, x).store (around);
        // The slope is the curve's rise across 1 dB centred on the level. With a slope of 0.75, a
        // fall of 0.003 dB in reduction needs the level to drop by 0.004 dB. The floor of 0.05
        // limits the factor to 20 where the curve is nearly flat.
        r.inverseSlope = 1.0 / std::max (0.05, around[0] - around[1]);
        const bool longRelease = releaseSeconds > 0.4;
        double drop;
        if (holdFraction > 0.0)
        {
            // The held part of the reduction leaves slowly and only the excess leaves at the
            // release setting. With 10 dB of reduction and 4 dB held, 4 dB fall at the one-second
            // rate and 6 dB at the faster one.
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
            // Long releases run 1.6 times slower and are capped per sample. The cap widens with
            // depth: at 20 dB of reduction it is 1.35 · 1.6 = 2.16 times rateLimit.
            if (longRelease)
                drop = std::min (g * releaseCoefficient / 1.6, 1.35 * rateLimit * (1.0 + 0.03 * g));
        }
        double q = 1.0;
        // While the input still rises, release works against the attack. It is cut to a quarter,
        // or stopped altogether on the two highest steps with attacks over 10 ms.
        if (rising)
            q = (s >= 6 && attackMs > 10.0) ? 0.0 : 0.25;
        r.fall = q * drop;
        r.active = true;
    }
    return r;
}

KV5R_KVEL8_STAGE double KVEL8::releasedReduction (Detector& d, double peak) noexcept
{
    // Keeps repeated falls from carrying the level below the detector's floor.
    d.level = std::max (d.level, -140.0);
    double g2 = curveAt (d, ratioStep, d.level + levelOffset);
    // The peak term from releaseStep is reused because the fast follower has not moved since.
    if (kvel8tables::steps[(size_t) ratioStep].peakWeight > 0.0)
        g2 = std::max (g2, peak);
    return g2;
}

KV5R_KVEL8_STAGE bool KVEL8::punchActive() const noexcept
{
    return ratioStep >= 1 && punch > 0.01;
}

KV5R_KVEL8_STAGE double KVEL8::finishDetect (Detector& d, double g2) const noexcept
{
    d.average += (g2 - d.average) * averageCoefficient;

    const double b = averageBlend;
    // At most 5 percent of the output comes from the slow average: with full blend, 10 dB now and
    // an average of 4 dB give 9.7 dB.
    double out = (1.0 - 0.05 * b) * g2 + 0.05 * b * d.average;

    if (holdFraction > 0.0)
    {
        // The hold charges towards a fraction of the reduction but drains only once the reduction
        // falls below the hold itself. With a fraction of 0.5, 10 dB charges it towards 5 dB, and
        // a drop to 7 dB leaves it standing. It does not alter this sample's output; releaseStep
        // reads it on the next.
        const double t = holdFraction * g2;
        if (t > d.hold)
            d.hold += (t - d.hold) * holdUp;
        else if (d.hold > g2)
            d.hold -= d.hold * oneSecond;
        // The two kinds of hold exclude each other. Clearing the idle one keeps an old value from
        // returning after a ratio change.
        d.shortHold = 0.0;
    }
    else
    {
        d.hold = 0.0;
        const double v = shortHoldShare;
        if (v > 0.0)
        {
            const double t = v * g2;
            if (t > d.shortHold)
                d.shortHold += (t - d.shortHold) * shortHoldUp;
            else
                d.shortHold -= d.shortHold * shortHoldDown;
            // The short hold acts as a lower bound: after 10 dB with a share of 0.46, the output
            // cannot drop at once below what was charged, at most 4.6 dB.
            out = std::max (out, d.shortHold);
        }
        else
        {
            d.shortHold = 0.0;
        }
    }
    return out;
}

KV5R_KVEL8_STAGE KVEL8::DetectorResult KVEL8::detect (Detector& d, double x) noexcept
{
    followInput (d, x);

    // The level in dB is the stored state, so the linear envelope is rebuilt for each sample. The
    // attack then moves in the linear domain and the release in dB.
    double e = fastDbToGain (d.level);
    const bool rising = x > e;
    if (rising)
    {
        e += (x - e) * attackCoefficient;
        d.level = fastGainToDb (std::max (1e-7, e));
    }

    const Release r = releaseStep (d, rising);
    if (r.active)
        d.level -= r.fall * r.inverseSlope;

    double g2 = releasedReduction (d, r.peak);
    if (punchActive())
    {
        // Takes off up to punch dB, gradually as the reduction grows. With a punch of 2 dB, 2 dB
        // of reduction becomes about 0.74 dB and 10 dB about 8.01 dB. The detector's level is not
        // touched, so the release is unaffected.
        g2 = std::max (0.0, g2 - punch * (1.0 - fastExp (-g2 * punchInverseKnee)));
    }
    return { finishDetect (d, g2), e };
}

// A change to the law in detect has to be repeated here in the same order, or dual-mono and linked
// operation would react differently to the same level.
KV5R_KVEL8_STAGE void KVEL8::detectBoth (double xA, double xB, DetectorResult& a, DetectorResult& b) noexcept
{
    // The steps of detect for both detectors, with the exponentials, logarithms and the falls
    // of the two worked out side by side (each lane the same operation as detect's).
    Detector* const d[2] = { &detectors[0], &detectors[1] };
    const double x[2] = { xA, xB };
    followInput (*d[0], x[0]);
    followInput (*d[1], x[1]);

    double e[2], raised[2], raisedDb[2];
    fastDbToGain (DoublePair::lanes (d[0]->level, d[1]->level)).store (e);
    const bool rising[2] = { x[0] > e[0], x[1] > e[1] };
    for (int c = 0; c < 2; ++c)
        raised[c] = e[c] + (x[c] - e[c]) * attackCoefficient;
    if (rising[0] || rising[1])
    {
        // Both lanes are converted, but only a rising channel takes the result; the other keeps
        // its exact level and with it its cached curve value.
        fastGainToDb (laneMax (DoublePair (1e-7), DoublePair::load (raised))).store (raisedDb);
        for (int c = 0; c < 2; ++c)
            if (rising[c])
            {
                e[c] = raised[c];
                d[c]->level = raisedDb[c];
            }
    }

    const Release r[2] = { releaseStep (*d[0], rising[0]), releaseStep (*d[1], rising[1]) };
    if (r[0].active || r[1].active)
    {
        double falls[2];
        (DoublePair::lanes (r[0].fall, r[1].fall) * DoublePair::lanes (r[0].inverseSlope, r[1].inverseSlope)).store (falls);
        for (int c = 0; c < 2; ++c)
            if (r[c].active)
                d[c]->level -= falls[c];
    }

    double g2[2] = { releasedReduction (*d[0], r[0].peak), releasedReduction (*d[1], r[1].peak) };
    if (punchActive())
    {
        double kept[2];
        fastExp (-DoublePair::load (g2) * DoublePair (punchInverseKnee)).store (kept);
        for (int c = 0; c < 2; ++c)
            g2[c] = std::max (0.0, g2[c] - punch * (1.0 - kept[c]));
    }
    a = { finishDetect (*d[0], g2[0]), e[0] };
    b = { finishDetect (*d[1], g2[1]), e[1] };
}

KV5R_KVEL8_STAGE KVEL8::Character KVEL8::characterFor (double gr, double gain, double envelope, double driveGain) const noexcept
{
    const int m = modeValue;
    // The envelope after gain reduction, floored so that its reciprocal stays at or below 1e5.
    const double level = std::max (1e-5, envelope * gain);
    double m1 = 0.0, m2 = 0.0;
    // Second-order weight: nothing up to 0.5 dB of reduction, full at 7 dB, then lowered dB for dB
    // beyond 18 dB by at most 12 dB.
    if (m == 1)
        m1 = attenuation (std::min (12.0, std::max (0.0, gr - 18.0))) * std::clamp ((gr - 0.5) / 6.5, 0.0, 1.0) * 0.005 * driveGain;
    // Reaches full weight at 8 dB of reduction and recedes by 3 dB per dB past 12 dB, which hits
    // the 18 dB limit at 18 dB.
    if (m == 2)
        m2 = attenuation (std::min (18.0, 3.0 * std::max (0.0, gr - 12.0))) * std::clamp (gr / 8.0, 0.0, 1.0) * 0.05 * driveGain;
    double k2 = attenuation (std::min (14.0, 2.0 * std::max (0.0, gr - 20.0))) * 0.00172 * stageGain / std::max (1e-4, gain);
    if (m == 1)
        k2 *= 1.0 + driveGain;
    else if (m == 2)
        k2 *= 1.0 + 2.2 * driveGain;
    const double k3 = attenuation (std::min (12.0, 2.5 * std::max (0.0, gr - 11.0))) * std::clamp ((gr - 0.5) / 3.5, 0.0, 1.0) * 0.009;
    const double c3 = 0.003 + (m == 2 ? 0.045 * driveGain : 0.0);

    Character c;
    c.inverseLevel = 1.0 / level;
    // The clip reads the signal divided by the level, so its result is multiplied back by the
    // level here. The square weight is divided by the level for a similar reason: the distortion
    // then keeps its proportion at different loudness.
    c.clipShare = (m2 + k3) * level;
    c.squareShare = m1 * c.inverseLevel + k2;
    c.cubeShare = c3 * stageGain * stageGain;

    // The character low-pass closes from 20 kHz to 600 Hz between 12 and 14 dB of reduction.
    const double a = std::clamp ((gr - 12.0) / 2.0, 0.0, 1.0);
    // Interpolated in log frequency: 13 dB of reduction lies halfway and gives √(20000 · 600),
    // about 3464 Hz. The exact test for 0 spares the exponential and logarithms at lower
    // reductions.
    const double fc = a == 0.0 ? 20000.0 : fastExp ((1.0 - a) * std::log (20000.0) + a * std::log (600.0));
    // The cap matters at rates below about 31.4 kHz, where a 20 kHz corner would give a step above
    // 1 and the low-pass would overshoot its input.
    c.poleStep = std::min (1.0, fc * poleStepPerHz);
    return c;
}

KV5R_KVEL8_STAGE KVEL8::CharacterPair KVEL8::bothChannels (const Character& left, const Character& right) noexcept
{
    const auto pair = [] (double l, double r) { return DoublePair::lanes (l, r); };
    return { pair (left.poleStep, right.poleStep), pair (left.inverseLevel, right.inverseLevel),
             pair (left.clipShare, right.clipShare), pair (left.squareShare, right.squareShare),
             pair (left.cubeShare, right.cubeShare) };
}

namespace
{
// The character curve of one value pair, after its low-pass: x the stage's input, state the
// low-pass output, with the sample's settings.
// (V: one value pair as a DoublePair, or two as a DoubleQuad.)
template <typename V>
KV5R_LANE_INLINE V characterCurve (V x, V state, V inverseLevel, V clipShare, V squareShare, V cubeShare) noexcept
{
    const V v = laneClamp (state * inverseLevel, -4.0, 4.0);
    // softClip (2.3·v) / 2.3 as one fraction: w·(w² + 27) / (2.3·(9w² + 27)) with w the clamped
    // 2.3·v.
    const V w = laneClamp (V (2.3) * v, -3.0, 3.0);
    const V w2 = w * w;
    // At the clamp, w = 3 gives 3 · 36 / (2.3 · 108) = 1 / 2.3, so the clipped value levels off
    // near 0.435.
    const V clipped = w * (w2 + V (27.0)) / (V (2.3 * 9.0) * w2 + V (2.3 * 27.0));
    // Only the difference between clipped and plain state is added. For small signals the two
    // agree and the term vanishes, leaving the input itself unfiltered.
    V y = x + clipShare * (clipped - v) + squareShare * x * x;
    return y + cubeShare * y * y * y;
}

} // namespace

KV5R_KVEL8_STAGE void KVEL8::characterStages (const CharacterPair* settings, double* values, int count) noexcept
{
    // Each value's low-pass needs the one before; the curves, which nothing later in the stretch
    // waits for, run in the same loop and fill the time that chain leaves free.
    DoublePair state = DoublePair::lanes (channels[0].characterState, channels[1].characterState);
    if (avx)
        state = characterCurvesQuads (settings, state, values, count);
    else
        for (int k = 0; k < count; ++k)
        {
            const CharacterPair& c = settings[k];
            for (int j = 0; j < Oversampler4x::factor; ++j)
            {
                // Each sample owns eight doubles: four oversampled steps of a left and right
                // value. Sample 2, step 1 starts at 16 + 2 = 18.
                double* value = values + 8 * k + 2 * j;
                const DoublePair x = DoublePair::load (value);
                state += (x - state) * c.poleStep;
                characterCurve (x, state, c.inverseLevel, c.clipShare, c.squareShare, c.cubeShare).store (value);
            }
        }
    channels[0].characterState = state.low();
    channels[1].characterState = state.high();

    if (ratioStep == 0)
    {
        // Asymmetric soft ceiling of the unity-ratio step.
        const DoublePair gain (stageGain);
        for (int i = 0; i < Oversampler4x::factor * count; ++i)
        {
            // Divides by (1 + a^16)^(1/16), which is close to 1 until the driven value nears its
            // limit p, 1.56 upwards and 1.404 downwards. A driven value of exactly 1.56 comes out
            // near 1.49. The result is back in undriven units because only a contains the gain.
            DoublePair y = DoublePair::load (values + 2 * i);
            const DoublePair driven = gain * y;
            const DoublePair p = laneSelect (laneGreaterEqual (driven, DoublePair (0.0)), DoublePair (1.3 * 1.2), DoublePair (1.17 * 1.2));
            const DoublePair a = laneAbs (driven / p);
            const DoublePair a2 = a * a;
            const DoublePair a4 = a2 * a2;
            const DoublePair a8 = a4 * a4;
            const DoublePair root = fastPow (DoublePair (1.0) + a8 * a8, DoublePair (1.0 / 16.0));
            // Past 1e8 the root equals a for practical purposes, and a^16 would overflow for still
            // larger values, so a itself is the divisor.
            y = y / laneSelect (laneGreater (a, DoublePair (1e8)), a, root);
            y.store (values + 2 * i);
        }
    }
}

// The character stages on two value pairs per operation with AVX: the low-pass steps through
// both pairs in turn, the curve takes them at once (the same template, so the same bits).
KV5R_QUADS_AVX DoublePair KVEL8::characterCurvesQuads (const CharacterPair* settings, DoublePair lowPass, double* values, int count) noexcept
{
    DoublePair state = lowPass;
    for (int k = 0; k < count; ++k)
    {
        const CharacterPair& c = settings[k];
        const DoubleQuad inverseLevel = DoubleQuad::repeatPair (c.inverseLevel), clipShare = DoubleQuad::repeatPair (c.clipShare);
        const DoubleQuad squareShare = DoubleQuad::repeatPair (c.squareShare), cubeShare = DoubleQuad::repeatPair (c.cubeShare);
        for (int j = 0; j < Oversampler4x::factor; j += 2)
        {
            double* value = values + 8 * k + 2 * j;
            const DoubleQuad x = DoubleQuad::load (value);
            // The second pair's low-pass starts from the first pair's result, so these two lines
            // cannot be swapped or merged. The loop relies on an even oversampling factor.
            const DoublePair first = state + (x.firstPair() - state) * c.poleStep;
            state = first + (x.secondPair() - first) * c.poleStep;
            characterCurve (x, DoubleQuad::join (first, state), inverseLevel, clipShare, squareShare, cubeShare).store (value);
        }
    }
    return state;
}

void KVEL8::limitEncoding (SimdEncoding ceiling) noexcept
{
    // The block loop knows only baseline and AVX, so a wider encoding counts as AVX here, while
    // the oversampler gets the ceiling itself.
    avx = widestEncoding (ceiling) >= SimdEncoding::avx;
    oversampler.limitEncoding (ceiling);
}

void KVEL8::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    // Leaves buffers, detectors and meters untouched. The side-chain pointers may be null;
    // processBlock then uses the main input.
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;
    runInEncoding (
        avx, [&]() __attribute__ ((always_inline)) { processBlock (left, right, sideLeft, sideRight, numSamples); });
}

KV5R_KVEL8_STAGE void KVEL8::processBlock (float* left, float* right, const float* sideLeft, const float* sideRight,
                                           int numSamples) noexcept
{

    dryLeft.setDelay (dryDelay());
    dryRight.setDelay (dryDelay());
    // The external key needs both channels; with one missing, both detectors fall back to the
    // input.
    const bool useExternal = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool presenceActive = presenceAmount > 1e-4;
    Channel& chL = channels[0];
    Channel& chR = channels[1];

    // Each stretch of samples runs in two stages, the detectors and gains first, then the
    // oversampled audio path; a short loop per stage lets consecutive samples overlap.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        // The extra slot takes the zero written after the last reduction, so an odd count can
        // still be converted in pairs: with 5 samples the third pair reads entries 4 and 5.
        alignas (16) double gains[2][stageChunk + 1];
        alignas (16) double reductions[2][stageChunk + 1];
        double envelopes[2][stageChunk], keys[2][stageChunk];

        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            // The buffer itself is corrected because the dry and driven paths read it again
            // further down, and a single NaN would stay in the filter states.
            if (! std::isfinite (left[i]))
                left[i] = 0.0f;
            if (! std::isfinite (right[i]))
                right[i] = 0.0f;
            const double xL = (double) left[i] * inputGain;
            const double xR = (double) right[i] * inputGain;

            // The input gain applies to the internal key only; an external key is taken at its own
            // level.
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
                DetectorResult a, b;
                detectBoth (std::abs (sL), std::abs (sR), a, b);
                reductionA = a.reductionDb;
                envA = a.envelope;
                reductionB = b.reductionDb;
                envB = b.envelope;
            }
            else
            {
                // Linked detection follows the average of both channels: 0.8 and 0.4 read as 0.6.
                // Only the first detector runs.
                const auto both = detect (detectors[0], std::abs (0.5 * (sL + sR)));
                reductionA = reductionB = both.reductionDb;
                envA = envB = both.envelope;
            }

            reductions[0][k] = reductionA;
            reductions[1][k] = reductionB;
            envelopes[0][k] = envA;
            envelopes[1][k] = envB;
            keys[0][k] = sL;
            keys[1][k] = sR;
            grA = reductionA;
            grB = reductionB;
            grMax = std::max (reductionA, reductionB);
        }

        // The applied gains: their targets two samples at once, then the smoothing.
        const int detectorCount = dualMono ? 2 : 1;
        for (int c = 0; c < detectorCount; ++c)
        {
            reductions[c][count] = 0.0;
            for (int k = 0; k < count; k += 2)
                fastDbToGain (-DoublePair::load (reductions[c] + k)).store (gains[c] + k);
            Detector& d = detectors[c];
            for (int k = 0; k < count; ++k)
            {
                // The smoothed gain lives in the detector and so continues across stretches and
                // blocks.
                d.gain = (1.0 - gainSmoothing) * gains[c][k] + gainSmoothing * d.gain;
                gains[c][k] = d.gain;
            }
        }
        if (! dualMono)
        {
            // Keeps the idle detector's gain current, so a switch to dual mono starts the right
            // channel from the gain it already had.
            detectors[1].gain = detectors[0].gain;
            std::copy (gains[0], gains[0] + count, gains[1]);
        }

        // The audio path stage by stage: the oversampler's inputs and each sample's character
        // settings, the interpolation of the stretch, the character stages, the decimation, and
        // the output stage. Both channels run interleaved (left, right) through the oversampler.
        alignas (16) double driven[2 * stageChunk], up[8 * stageChunk], down[2 * stageChunk];
        double dry[2][stageChunk];
        CharacterPair characters[stageChunk];
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            // Dry and driven values are both taken before the output stage overwrites the buffers
            // in place. The dry signal leaves out the input gain and is delayed to line up with
            // the oversampled path.
            dry[0][k] = dryLeft.process (left[i]);
            dry[1][k] = dryRight.process (right[i]);
            driven[2 * k] = gains[0][k] * ((double) left[i] * inputGain);
            driven[2 * k + 1] = gains[1][k] * ((double) right[i] * inputGain);

            // The drive moves only while an audio mode is selected and otherwise keeps its last
            // value.
            if (modeValue >= 1)
                drive += (driveAmount - drive) * driveCoefficient;
            // The drive settles at its target: its gain is worked out again only when it moves.
            if (drive != gainDrive)
            {
                gainDrive = drive;
                // Full drive gives 26 dB, about 20 times; half drive gives 26 · 0.5^0.75, about
                // 15.5 dB or 5.9 times.
                heldDriveGain = drive > 1e-4 ? fastDbToGain (26.0 * fastPow (drive, 0.75)) : 1.0;
            }

            const Character leftSettings = characterFor (reductions[0][k], gains[0][k], envelopes[0][k], heldDriveGain);
            // Linked channels share reduction, gain and envelope, so their settings are the same.
            characters[k] = bothChannels (leftSettings, dualMono ? characterFor (reductions[1][k], gains[1][k], envelopes[1][k], heldDriveGain)
                                                                 : leftSettings);
        }
        oversampler.upsampleBlock (driven, up, count);
        characterStages (characters, up, count);
        oversampler.downsampleBlock (up, down, count);

        // The output stage of both channels side by side (lane 0 left, lane 1 right).
        const auto pair = [] (double l, double r) { return DoublePair::lanes (l, r); };
        DoublePair dcState = pair (chL.dcState, chR.dcState), dcPrevious = pair (chL.dcPrevious, chR.dcPrevious);
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const DoublePair o = DoublePair::load (down + 2 * k);
            // One-pole DC blocker after the character stage, whose square term and uneven ceiling
            // can shift the average level.
            const DoublePair z = DoublePair (dcCoefficient) * dcState + (o - dcPrevious);
            dcState = z;
            dcPrevious = o;

            // Makeup comes before the limiter, so raising it pushes peaks into the bend above 0.9
            // and not past 1.32.
            const DoublePair w = laneShapedBeyond (z * DoublePair (makeup), 0.9, [] (double v) { return softLimit (v); });
            const DoublePair d = pair (dry[0][k], dry[1][k]);
            // Listening replaces the whole output with the filtered key, without delay, makeup or
            // mix. Otherwise a mix of 0 gives the delayed input and 1 the limited wet signal.
            const DoublePair y = scListen ? pair (keys[0][k], keys[1][k]) : d + (w - d) * DoublePair (mix);
            laneFiniteOrZero (y).storeFloats (left[i], right[i]);
        }
        chL.dcState = dcState.low();
        chR.dcState = dcState.high();
        chL.dcPrevious = dcPrevious.low();
        chR.dcPrevious = dcPrevious.high();
    }

    // The needle is fed once per block with the larger reduction of the last sample, negated, and
    // the block length tells it how far to advance.
    meterValue = needle.process (-grMax, numSamples);
}
