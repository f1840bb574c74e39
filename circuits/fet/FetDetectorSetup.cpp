/*
 * Derives the coefficients that the detector's per-sample step reads. prepare stores the rate
 * before anything else, since setAttack, setRelease and rebuildCache compute their poles from it.
 * Both setters mark the cache invalid instead of rebuilding it, because its constants also depend
 * on the ratio, the button flag and comboMode, which rebuildCache takes as they stand when it
 * runs. prepare puts attack and release back to their defaults, so a caller's own values have to
 * be set after it.
 */
#include "FetDetector.h"

#include "FetSharedTables.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

// Construction, rate constants, settings and the per-set constants of the FET detector; the
// per-sample step is in FetDetector.cpp.

namespace
{

double clamp01 (double x) noexcept { return std::clamp (x, 0.0, 1.0); }

// The clamp comes before the cast so that the value fits, and the fraction is dropped: 0.3 ms at
// 44100 Hz is 13.23 and gives 13.
int32_t truncSamples (double seconds, double sampleRate) noexcept
{
    return (int32_t) std::clamp (seconds * sampleRate, 0.0, (double) FetCounter::ceiling);
}
} // namespace

FetDetector::FetDetector (const FetModelTables& modelTables) noexcept
    : tables (modelTables), vintage (modelTables.variant == FetVariant::vintage)
{
    prepare (44100.0);
}

// A zero, negative or NaN time gives pole 0, so a step made as 1 - pole is 1 and settles at once.
double FetDetector::poleForMs (double ms) const noexcept
{
    const double product = sampleRate * ms;
    return product > 0.0 ? std::exp (-1000.0 / product) : 0.0;
}

void FetDetector::prepare (double newSampleRate) noexcept
{
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    const double sr = sampleRate;
    gapCoef = smoothingStep (0.008, sr);
    slowEnvCoef = smoothingStep (0.012, sr);
    riseCoef = smoothingStep (0.00025, sr);
    spikeDecay = std::exp (-1.0 / (0.01 * sr));
    overshootCoef = smoothingStep (0.00015, sr);
    releaseSmoothCoef = 1.0 - OnePoleFilter::coefficientFor (500.0, sr);
    regularityDecay = std::exp (-1.0 / (0.02 * sr));
    densityRise = smoothingStep (vintage ? 0.4 : 0.9, sr);
    densityFall = std::exp (-1.0 / (2.0 * sr));
    biasRise = smoothingStep (1.3, sr);
    biasFall = smoothingStep (2.4, sr);
    multRise = smoothingStep (0.35, sr);
    multFall = std::exp (-1.0 / (0.8 * sr));
    slowRiseStep = 1.0 - std::exp (-1000.0 / (20.0 * sr));
    fastDecay = std::exp (-1000.0 / (10.0 * sr));
    attackXNormal = poleForMs (vintage ? 0.08 : 0.04);
    attackXButtons = poleForMs (vintage ? 0.08 : 0.05);

    samples0p3ms = truncSamples (0.0003, sr);
    samples0p6ms = truncSamples (0.0006, sr);
    samples1ms = truncSamples (0.001, sr);
    samples1p5ms = truncSamples (0.0015, sr);
    samples2ms = truncSamples (0.002, sr);
    samples3ms = truncSamples (0.003, sr);
    samples12ms = truncSamples (0.012, sr);
    samples22ms = truncSamples (0.022, sr);

    setAttack (0.2);
    setRelease (350.0);
    reset();
}

// attackHold, spike, the punch state and curveMultiplier also keep their values here.
void FetDetector::reset() noexcept
{
    envDb = -120.0;
    envLinear = fetDbToGain (envDb);
    grDb = 0.0;
    detectorGain = 1.0;
    reductionDb = 0.0;
    levelLinear = 0.0;
    curveLevelDb = -120.0;
    holdPeak = 0.0;
    holdCounter = 0;
    peakFollower = 0.0;
    density = 0.0;
    shortGapMax = 0.0;
    belowRun.clear();
    inAttack = false;
    prevRun.set (FetCounter::ceiling);
    regularCount = 0;
    regularity = 0.0;
    runSinceLong.clear();
    slowRelease = 0.0;
    fastRelease = 0.0;
}

void FetDetector::setAttack (double ms) noexcept
{
    if (! std::isfinite (ms))
        return;

    attackMs = std::max (ms, 0.005);
    const double sr = sampleRate;

    attackSoftness = 1.0 - std::exp (-std::max (attackMs - 0.02, 0.0) / 0.016);
    hiAttack = clamp01 ((attackSoftness - 0.5) * 2.0);
    // The two laws meet at 0.2 ms, where both give 0.8.
    const double followerMs = attackMs <= 0.2 ? 3.5 * attackMs + 0.1 : 0.8 * std::pow (attackMs / 0.2, 0.4);
    followerCoef = brovane::onePoleStep (0.001 * sr * followerMs);
    holdDecay = std::pow (10.0, -3.0 / sr);
    holdLength = truncSamples (0.03, sr);
    gapMaxDecay = std::exp (-std::log (2.0) / (0.05 * sr));
    // Zero up to 0.02 ms; at 0.2 ms it is 1 - 10^-0.625 = 0.76.
    attackCurve = 1.0 - std::pow (std::max (attackMs, 0.02) / 0.02, -1.0 / 1.6);
    attackAi = poleForMs (1.1 * attackMs + 0.15);

    cache.valid = false;
}

void FetDetector::setRelease (double ms) noexcept
{
    if (! std::isfinite (ms))
        return;

    releaseMs = std::max (ms, 5.0);
    cache.valid = false;
}

double FetDetector::attackTime (double ratio) const noexcept
{
    // A ratio that is not finite counts as 4. With 0.2 ms attack the variant other than vintage
    // gets about 5.7 ms at ratio 4 and 2.1 ms at 20.
    const double r = std::clamp (std::isfinite (ratio) ? ratio : 4.0, 4.0, 20.0);
    return attackCurve * 7.4 * std::pow (4.0 / r, 0.63) + (vintage ? 0.12 : 0.08);
}

void FetDetector::rebuildCache (double ratio, bool allButtons) noexcept
{
    SetCache& c = cache;
    c.valid = true;
    c.ratio = ratio;
    c.allButtons = allButtons;
    c.combo = comboMode;

    const bool fastMode = allButtons || comboMode;
    c.k = fetButtonIndex (ratio, allButtons);
    c.shape = fetCurveShape (tables, ratio, allButtons);
    // A negative k must not index the tables; it takes the continuous value instead.
    c.divisor = c.k >= 0 ? setReleaseDivisor[(size_t) c.k] : fetContReleaseDivisor;
    c.attackX = fastMode ? attackXButtons : attackXNormal;

    if (allButtons)
    {
        c.attackTa = 3.0 * attackMs + 0.5;
        c.attackWa = 3.0;
    }
    else
    {
        c.attackTa = attackTime (ratio);
        c.attackWa = 2.0 + 2.0 * attackCurve;
    }

    const double q = releaseMs;
    const double d = c.divisor;
    c.idleReleaseCoef = 1.0 - poleForMs (q / d);

    double b = std::pow (std::max (345.0 / q, 1.0), 0.1) * d;
    // Both factors are 1 at 150 ms, so the release does not jump there; at 75 ms the exponent 2.2
    // gives 4.6.
    if ((allButtons || c.k == 5) && q < 150.0)
        b *= std::pow (150.0 / q, allButtons ? (vintage ? 0.5 : 0.9) : 2.2);

    c.m8 = 1.0;
    if (allButtons && q > 150.0)
    {
        // rr runs from 0 at 300 ms to 1 at 1000 ms, qn from 0 at 150 ms to 1 at 300 ms. At 1000 ms
        // m8 is thus 0.5 for vintage and 0.7 otherwise.
        const double rr = clamp01 (std::log (q / 300.0) / std::log (10.0 / 3.0));
        const double qn = clamp01 ((q - 150.0) / 150.0);
        c.m8 = vintage ? 1.0 - (0.47 + 0.03 * rr) * qn : 1.0 - (0.4 - 0.1 * rr) * qn;
        b *= c.m8;
    }

    // v is 0 from 345 ms up and reaches 1 at 90 ms; u runs from 0 at 170 ms to 1 at 100 ms.
    c.v = fastMode ? 0.0 : clamp01 ((345.0 - q) / 255.0);
    c.u = (vintage && ! fastMode) ? clamp01 ((170.0 - q) / 70.0) : 0.0;

    c.tau1Base = q / b;
    c.a1Fixed = poleForMs (q / b);

    double tau2 = 700.0 / b;
    // Blending the logarithms moves tau2 geometrically from 700/b to the fixed time as v goes to
    // 1.
    if (c.v > 0.0)
        tau2 = std::exp (c.v * std::log (vintage ? 550.0 : 1200.0) + (1.0 - c.v) * std::log (tau2));
    c.a2 = poleForMs (tau2);

    const double floorDbPerSecond = (c.k >= 0 ? setReleaseFloor[(size_t) c.k] : fetContReleaseFloor) * (345.0 / q) * c.m8;
    c.floorPerSample = floorDbPerSecond > 0.0 ? floorDbPerSecond / sampleRate : 0.0;
}

