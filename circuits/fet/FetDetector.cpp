// The FET detector: the per-sample step, then construction, rate constants, settings and the
// per-set constants.

#include "FetDetector.h"

#include "FetSharedTables.h"

#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

using namespace fetDetector;

namespace
{
double clamp01 (double x) noexcept { return std::clamp (x, 0.0, 1.0); }

// Rounds down, so 1.5 ms at 44100 Hz is 66 samples. The clamp to the counters' ceiling also keeps
// the cast within int32_t.
int32_t truncSamples (double seconds, double sampleRate) noexcept
{
    return (int32_t) std::clamp (seconds * sampleRate, 0.0, (double) FetCounter::ceiling);
}
} // namespace

// envDb and envLinear hold the same level and must change together. attackStep writes both itself
// because it already has the linear value.
void FetDetector::setEnvelopeDb (double dB) noexcept
{
    envDb = dB;
    envLinear = fetDbToGain (dB);
}

void FetDetector::advanceAttack (double m, bool held) noexcept
{
    if (! (m > grDb))
    {
        grDb = m; // the reduction falls only as fast as the envelope releases
        return;
    }

    const double delta = m - grDb;
    // The pole of the effective time attackTa / (delta / attackWa + 1), with the divisions
    // taken once per set.
    const double p = cache.attackRate < 0.0 ? fastExp ((delta * cache.attackInvWa + 1.0) * cache.attackRate) : 0.0;
    const double ai = attackAi;
    const double normalFactor = (1.0 - attackGapSoftening * gapWeight) * overshootCoef;
    // During a hold the overshoot is less restrained: at softness 0 the factor is 1, at softness 1
    // it is the normal one.
    const double f = held ? 1.0 - (1.0 - normalFactor) * attackSoftness : normalFactor;
    const double overshoot = std::max (delta - overshootOnsetDb, 0.0) * f;

    // Blends two ways of approaching m by gapWeight. At 1 it is a one-pole step plus overshoot; at
    // 0 it is a step whose time shrinks as the distance grows, so a delta equal to attackWa halves
    // the time.
    grDb = grDb + gapWeight * ((1.0 - ai) * m + ai * (grDb + overshoot) - grDb)
           + (1.0 - gapWeight) * (1.0 - p) * delta;
}

void FetDetector::updateBias (bool allButtons) noexcept
{
    if (vintage)
        return;

    const double m = allButtons ? buttonsBiasDb : (comboMode ? comboBiasDb : 0.0);
    if (m == 0.0)
    {
        biasDb = 0.0;
        return;
    }

    // The bias reaches its full amount once the reduction is 1 dB; at 0.5 dB the target is half of
    // m.
    const double target = clamp01 (grDb) * m;
    biasDb += (target - biasDb) * (biasDb < target ? biasRise : biasFall);
}

// Remembers the last two inputs and overwrites the older one on a miss, so the level at the
// envelope and the one a slope step below it can both be reused. The soft-plus depends on x alone,
// so a new ratio or threshold needs no clearing here.
double FetDetector::kneeSoftPlus (double x) noexcept
{
    SoftPlusMemo& m = softPlusMemo;
    if (x == m.x[m.newest])
        return m.value[m.newest];
    const int other = 1 - m.newest;
    if (x != m.x[other])
    {
        m.x[other] = x;
        m.value[other] = fetKneeSoftPlus (x);
    }
    m.newest = other;
    return m.value[other];
}

double FetDetector::curve (double levelDb, double thresholdDb, bool allButtons, double multiplier) noexcept
{
    const double x = fetKneeInput (cache.shape, levelDb, thresholdDb);
    if (! (x >= fetKneeFloorDb)) // also catches a non-finite level
        return 0.0;
    return fetCurveFromSoftPlus (cache.shape, kneeSoftPlus (x), allButtons, multiplier);
}

double FetDetector::burstTarget (bool allButtons) const noexcept
{
    const FetDetectorVoicing& voicing = tables.detector;
    return allButtons ? voicing.buttonsBurstBase - voicing.buttonsBurstAttackCut * hiAttack : voicing.burstTarget;
}

double FetDetector::deepReductionShare (double weight) const noexcept
{
    // Stays between 0 and weight, and is 0 in combination mode; both callers take it away from 1
    // to get a factor.
    return weight * clamp01 ((grDb - deepReductionDb) * deepReductionPerDb) * (comboMode ? 0.0 : gapWeight);
}

void FetDetector::updateProgramMemory() noexcept
{
    shortGapMax *= gapMaxDecay;

    // The slow envelope is frozen while a punch runs, so the punch does not raise the reference
    // its own height is measured against.
    if (! (punchCounter > 0))
        slowEnvDb += (envDb - slowEnvDb) * slowEnvCoef;

    // The weight heads for 1 only while attacks follow each other at gaps between 1.5 and 22 ms.
    // Gaps of 10 ms count, gaps of 50 ms do not, and a pause of 22 ms ends it even before the next
    // attack.
    const double g = (samples1p5ms < lastGap && lastGap < samples22ms && belowCount < samples22ms) ? 1.0 : 0.0;
    gapWeight += (g - gapWeight) * gapCoef;

    if (belowCount < samples22ms && grDb > tables.detector.densityOnsetDb)
        density += densityRise * (1.0 - density);
    else
        density *= densityFall;
}

void FetDetector::updateCurveMultiplier (double thresholdDb, bool allButtons) noexcept
{
    if (! vintage)
        return;

    if (allButtons)
    {
        // Taken with a multiplier of 1, so that the indicator does not feed back on the multiplier
        // it controls.
        const double r0 = -curve (envDb, thresholdDb, allButtons, 1.0);
        if (r0 <= multiplierOnsetDb)
            multIndicator *= multFall;
        else
            multIndicator += (1.0 - multIndicator) * multRise;
        curveMultiplier = multiplierFloor + multiplierSpan * multIndicator;
    }
    else
    {
        curveMultiplier = 1.0;
    }
}

void FetDetector::updateCurveLevel (bool softCurve) noexcept
{
    if (! softCurve)
    {
        // Keeping the follower at the envelope lets the soft path start from the current level
        // when it is switched on.
        peakFollower = envLinear;
        curveLevelDb = envDb;
        return;
    }

    const double in = envLinear;
    // A new peak restarts the hold. Only when the hold has run out does the peak decay, by
    // holdDecay per sample, which is 60 dB per second.
    if (in >= holdPeak)
    {
        holdPeak = in;
        holdCounter = holdLength;
    }
    else if (holdCounter < 1)
    {
        holdPeak *= holdDecay;
    }
    else
    {
        --holdCounter;
    }
    peakFollower += (holdPeak - peakFollower) * followerCoef;
    // The follower is limited to the envelope, so the curve level can lag behind envDb but not
    // exceed it. A softness of 0 leaves envDb unchanged.
    curveLevelDb = envDb + attackSoftness * (fetGainToDb (std::min (std::max (peakFollower, peakFloor), in)) - envDb);
}

void FetDetector::updatePunch (bool allButtons) noexcept
{
    // f is the height above the slow envelope and riseDb trails it closely, so f - riseDb stands
    // out only for sudden rises. The spike value jumps up at once and then decays.
    const double f = envDb - slowEnvDb;
    riseDb += (f - riseDb) * riseCoef;
    spike = std::max (std::clamp ((f - riseDb - spikeOnsetDb) * spikePerDb, 0.0, 1.0), spike * spikeDecay);

    // Fires once per rise: punchArmed stays false until f has dropped below punchRearmDb.
    if (punchCounter == 0 && punchArmed && f > punchRiseDb && f - riseDb > punchStepDb && gapWeight < punchMaxGapWeight)
    {
        punchCounter = samples0p6ms;
        if (allButtons)
            slowReleaseCounter = samples12ms;
        punchArmed = false;
    }
    if (! punchArmed && f < punchRearmDb)
        punchArmed = true;
    // This already counts in the sample that starts the punch, after updateProgramMemory has run.
    // The slow envelope is therefore frozen for one sample less than samples0p6ms: 25 instead of
    // 26 at 44100 Hz.
    if (punchCounter >= 1)
        --punchCounter;
}

void FetDetector::recordGap (int32_t b) noexcept
{
    if (vintage)
    {
        // Must read lastGap before it is replaced below. A gap of 200 samples after one of 100
        // differs by 100 / 200 = 0.5, which jitterCap may limit.
        const double diff = std::abs ((double) b - (double) (int32_t) lastGap);
        gapJitter += (std::min (diff / std::max ((double) b, 1.0), jitterCap) - gapJitter) * jitterStep;
        gapConsistency = std::clamp (1.0 - jitterWeight * gapJitter, consistencyFloor, 1.0);
    }
    lastGap.set (b);
    const double gapMs = (double) b / sampleRate * msPerSecond;
    if (gapMs < shortGapMs)
        shortGapMax = std::max (shortGapMax, gapMs);
}

// Runs once per release run, at its first attack sample, so regularity moves per run and not per
// sample. A run is regular if it lasts from 0.3 up to 1.5 ms and is close to the previous one in
// length. attackStep clears belowRun only after this call.
void FetDetector::trackRunRegularity() noexcept
{
    const int32_t m = belowRun;
    double v = 0.0;
    const double runDiff = std::abs ((double) m - (double) (int32_t) prevRun);
    if (m < samples0p3ms || m >= samples1p5ms
        || runDiff > (double) std::max (runToleranceSamples, (int) (runToleranceShare * (double) m)))
    {
        regularCount = 0;
    }
    else
    {
        regularCount = std::min (regularCount + 1, regularCountCap);
        v = regularCount >= regularCountOnset ? 1.0 : 0.0;
    }
    prevRun.set (m);
    regularity += (v - regularity) * regularityStep;
    if (m >= samples1ms)
        runSinceLong.set (1);
    else
        runSinceLong.increment();
}

void FetDetector::rescaleGapRelease (int32_t b, bool allButtons) noexcept
{
    bool skip = false;
    double w = 1.0;
    if (allButtons)
        skip = ! vintage && (double) b / sampleRate * msPerSecond < burstSkipShare * shortGapMax;
    else
        w = 1.0 - deepReductionShare (attackDeepCut);

    // Corrects the scale by comparing the dB released since the last attack with the wanted
    // amount. A wanted 6 dB against a burst of 12 gives a ratio of 0.5 before the exponent; a
    // ratio of 1 leaves the scale as it is.
    if (! skip)
        gapReleaseScale = std::clamp (std::pow (burstTarget (allButtons) * gapConsistency * w / std::max (1.0, burst), gapReleaseExponent) * gapReleaseScale,
                                      gapReleaseMin, gapReleaseMax);
}

void FetDetector::armAttackHold (bool allButtons, bool fastMode) noexcept
{
    const double holdMs = fastMode ? fastHoldMs : gapHoldMs * gapWeight + baseHoldMs;
    // The shorter of a share of the release time and a fixed time, both in seconds before the
    // sample rate is applied.
    const auto h = (int32_t) (std::min (releaseMs / cache.divisor * holdPerReleaseMs, secondsPerMs * holdMs) * sampleRate);
    if (allButtons)
    {
        // Regular runs shorten the hold; a regularity of 1 removes it.
        const double keepRegular = 1.0 - clamp01 (regularity);
        if (vintage)
            attackHold = (int32_t) (keepRegular * (double) h);
        else
            attackHold = (int32_t) ((double) (int32_t) ((1.0 - clamp01 (gapWeight)) * (double) h) * keepRegular);
    }
    else
    {
        attackHold = h;
    }
}

void FetDetector::attackStep (double level, bool allButtons, bool fastMode) noexcept
{
    // The level in linear terms is the input itself.
    const double x = cache.attackX;
    const double lin = std::max (level * (1.0 - x) + envLinear * x, levelFloor);
    envDb = fetGainToDb (lin);
    envLinear = lin;

    // The order matters: the gap and the run are evaluated before their counters are cleared,
    // recordGap updates gapConsistency before rescaleGapRelease uses it, and burst is cleared only
    // after that. armAttackHold comes last because it reads the new regularity.
    const int32_t b = belowCount;
    if (b > samples1ms)
        recordGap (b);

    if (! inAttack)
        trackRunRegularity();
    else
        runSinceLong.increment();

    belowRun.clear();
    inAttack = true;
    belowCount.clear();

    if (burst > burstOnset)
        rescaleGapRelease (b, allButtons);
    burst = 0.0;

    armAttackHold (allButtons, fastMode);
}

void FetDetector::countReleaseRun() noexcept
{
    belowRun.increment();
    inAttack = false;
    if (belowRun < samples1ms)
        runSinceLong.increment();

    if (belowRun > samples1p5ms)
    {
        regularCount = 0;
        regularity *= regularityDecay;
    }
}

// Returns how many dB of the reduction w to give back in this sample. w is split into a slow part,
// a fast part and the rest, each with its own pole: of 10 dB with 2 slow and 3 weighted fast, the
// remaining 5 follow a1.
double FetDetector::releaseRate (double w) noexcept
{
    const SetCache& k = cache;
    const double v = k.v;
    const FetDetectorVoicing& voicing = tables.detector;

    double a1 = k.a1Fixed;
    if (v > 0.0 || k.u > 0.0)
    {
        // tau1Base is Q/b; only the program factor moves with the density.
        const double programFactor = 1.0 - (voicing.tau1DensityWeight * v + voicing.tau1SecondWeight * k.u) * (1.0 - density);
        a1 = poleForMs (std::max (programFactor, voicing.tau1Floor) * k.tau1Base);
    }

    const double slowTarget = (slowShareDense * v * density + slowShareSparse * (1.0 - v)) * w;
    if (slowRelease < slowTarget)
        slowRelease += slowRiseStep * (slowTarget - slowRelease);
    else
        slowRelease *= k.a2;

    const double amount = (voicing.fastReleaseBase + voicing.fastReleaseDensity * (1.0 - v * (1.0 - density))) * v;
    const double settleMs = runSinceLong >= samples3ms ? runSettleShortMs : runSettleLongMs;
    const double runMs = (double) (int32_t) belowRun / sampleRate * msPerSecond;
    // Goes from gapWeight, while the run is shorter than settleMs, up to 1 once the fade after it
    // is complete.
    const double weightW = 1.0 - (1.0 - clamp01 ((runMs - settleMs) / std::max (runSettleFade * settleMs, runSettleMinMs))) * (1.0 - gapWeight);
    if (amount > 0.0)
    {
        // The fast part is topped up only within 2 ms of release after an attack, and otherwise
        // decays with a time constant of 10 ms.
        if (fastRelease < amount * w && belowCount < samples2ms)
            fastRelease = amount * w;
        else if (weightW > 0.0)
            fastRelease *= fastDecay;
    }
    else
    {
        fastRelease = 0.0;
    }

    double y = (1.0 - a1) * std::max (w - slowRelease - weightW * fastRelease, 0.0)
               + (1.0 - k.a2) * slowRelease
               + (amount > 0.0 ? weightW * fastRelease * (1.0 - fastDecay) : 0.0);

    // The minimum release speed is capped at w, so it gives back no more than the reduction
    // present.
    if (k.floorPerSample > 0.0)
        y = std::max (y, std::min (k.floorPerSample, w));
    return y;
}

double FetDetector::limitBurst (double y, bool allButtons) noexcept
{
    if (allButtons)
        y *= gapReleaseScale;
    else
        y *= (1.0 - deepReductionShare (releaseDeepCut)) * gapReleaseScale;

    // Fades the release out over the last burstFadeDb before the dB released since the attack
    // reach the headroom. burst adds up the limited values, so it measures what was really
    // released.
    y *= clamp01 (std::max (burstHeadroom * burstTarget (allButtons) - burst, 0.0) / burstFadeDb);
    burst += y;
    return y;
}

void FetDetector::releaseStep (double c, double t, bool allButtons, bool fastMode) noexcept
{
    // Held samples do not get here, so belowCount, and the gap taken from it, leaves out the hold,
    // while belowRun includes it.
    belowCount.increment();
    // The curve is only evaluated where it can give a reduction.
    const bool nearThreshold = envDb - t > (fastMode ? fastNearThresholdDb : nearThresholdDb);
    const double curveAtEnv = nearThreshold ? curve (envDb, t, allButtons) : 0.0;
    const double w = -curveAtEnv;
    if (slowReleaseCounter > 0)
        --slowReleaseCounter;

    // With next to no reduction left the envelope glides to a floor below the threshold, or to the
    // level if that is higher, instead of sinking towards silence.
    if (w <= releaseOnsetDb)
    {
        setEnvelopeDb (envDb + (std::max (t - idleFloorBelowThresholdDb, c) - envDb) * cache.idleReleaseCoef);
    }
    else
    {
        double y = releaseRate (w);

        if (lastGap < samples22ms && belowCount < samples22ms)
            y = limitBurst (y, allButtons);

        if (comboMode)
            y *= comboReleaseFactor;

        // The local slope converts dB of reduction into dB of envelope: at a slope of 0.5, giving
        // back 0.01 dB lowers the envelope by 0.02 dB. slopeMin keeps the division bounded in the
        // flat part of the knee.
        const double slope = std::max ((1.0 / slopeStepDb) * (curve (envDb - slopeStepDb, t, allButtons) - curveAtEnv), slopeMin);
        if (slowReleaseCounter > 0)
            y *= slowReleaseFactor;

        envDb -= y / slope;
        setEnvelopeDb (std::max (envDb, c));
    }

    if (envDb < c)
        setEnvelopeDb (c);
}

double FetDetector::finishStep (double reduction) noexcept
{
    reductionDb = std::clamp (reduction, 0.0, maxReductionDb);
    detectorGain = std::clamp (fetDbToGain (-reduction), minGain, 1.0);
    return detectorGain;
}

// Updates the program memory from the previous envelope first, then moves the envelope by attack,
// hold or release, and derives the reduction from the new envelope last. comboMode is set from
// outside without a setter, which is why the cache check compares it too.
double FetDetector::process (double level, double ratio, double thresholdDb, bool allButtons) noexcept
{
    // A non-finite sample counts as silence, so it cannot stay in the recursive state.
    if (! std::isfinite (level))
        level = 0.0;
    level = std::abs (level);

    if (! cache.valid || ratio != cache.ratio || allButtons != cache.allButtons || comboMode != cache.combo)
        rebuildCache (ratio, allButtons);

    const double t = thresholdDb;
    const bool fastMode = allButtons || comboMode;
    const bool softCurve = allButtons && attackSoftness > 0.0;

    updateProgramMemory();
    updateCurveMultiplier (t, allButtons);
    updateCurveLevel (softCurve);
    updatePunch (allButtons);

    const double c = level > levelFloor ? fetGainToDb (level) : silenceDb;
    if (c > envDb)
    {
        attackStep (level, allButtons, fastMode);
    }
    else
    {
        countReleaseRun();
        if (attackHold > 0)
        {
            // Held attack: the envelope stays, the reduction keeps rising.
            --attackHold;
            levelLinear = envLinear;
            advanceAttack (-curve (softCurve ? curveLevelDb : envDb, t, allButtons), true);
            updateBias (allButtons);
            // The hold leaves releasedGrDb alone; the next sample without a hold lifts it to grDb
            // at once if it lags behind.
            return finishStep (biasDb + grDb);
        }
        releaseStep (c, t, allButtons, fastMode);
    }

    levelLinear = envLinear;
    advanceAttack (-curve (softCurve ? curveLevelDb : envDb, t, allButtons), false);

    // Rises are taken over directly; falls are smoothed with a 500 Hz one-pole.
    if (grDb >= releasedGrDb)
        releasedGrDb = grDb;
    else
        releasedGrDb += (grDb - releasedGrDb) * releaseSmoothCoef;

    updateBias (allButtons);
    return finishStep (biasDb + releasedGrDb);
}

FetDetector::FetDetector (const FetModelTables& modelTables) noexcept
    : tables (modelTables)
    , vintage (modelTables.variant == FetVariant::vintage)
{
    prepare (44100.0);
}

// The factor a one-pole keeps per sample for a time constant in ms: 1 ms at 48 kHz gives about
// 0.979. A time of zero or less gives 0, an immediate step.
double FetDetector::poleForMs (double ms) const noexcept
{
    const double product = sampleRate * ms;
    return product > 0.0 ? fastExp (-1000.0 / product) : 0.0; // also per sample in releaseRate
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

    // Both setters depend on the sample rate and are called with defaults, so a caller has to set
    // its own attack and release again after prepare.
    setAttack (0.2);
    setRelease (350.0);
    reset();
}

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
    // No earlier run exists yet; the ceiling is so far from any real run that the first one counts
    // as irregular.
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

    // 0 up to 0.02 ms and nearly 1 at 0.2 ms. hiAttack starts to rise where this passes 0.5, at
    // about 0.031 ms.
    attackSoftness = 1.0 - std::exp (-std::max (attackMs - 0.02, 0.0) / 0.016);
    hiAttack = clamp01 ((attackSoftness - 0.5) * 2.0);
    // The two laws meet at 0.2 ms, where both give 0.8 ms.
    const double followerMs = attackMs <= 0.2 ? 3.5 * attackMs + 0.1 : 0.8 * std::pow (attackMs / 0.2, 0.4);
    followerCoef = brovane::onePoleStep (0.001 * sr * followerMs);
    holdDecay = std::pow (10.0, -3.0 / sr);
    holdLength = truncSamples (0.03, sr);
    gapMaxDecay = std::exp (-std::log (2.0) / (0.05 * sr));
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
    const double r = std::clamp (std::isfinite (ratio) ? ratio : 4.0, 4.0, 20.0);
    // In ms, and shorter for higher ratios: with an attack of 0.2 ms and the 0.08 offset, ratio 4
    // gives about 5.7 ms and ratio 20 about 2.1 ms.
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
    c.attackInvWa = 1.0 / c.attackWa;
    const double attackSamples = c.attackTa * sampleRate * secondsPerMs;
    // 0 marks an immediate step, for which advanceAttack uses a pole of 0.
    c.attackRate = attackSamples > 0.0 ? -1.0 / attackSamples : 0.0;

    const double q = releaseMs;
    const double d = c.divisor;
    c.idleReleaseCoef = 1.0 - poleForMs (q / d);

    // b divides the release time, so a larger b releases faster. Below 345 ms it grows slowly:
    // 34.5 ms gives a factor of about 1.26.
    double b = std::pow (std::max (345.0 / q, 1.0), 0.1) * d;
    if ((allButtons || c.k == 5) && q < 150.0)
        b *= std::pow (150.0 / q, allButtons ? (vintage ? 0.5 : 0.9) : 2.2);

    c.m8 = 1.0;
    if (allButtons && q > 150.0)
    {
        // rr runs from 0 at 300 ms to 1 at 1000 ms, qn from 0 at 150 ms to 1 at 300 ms. At 1000 ms
        // m8 is 0.5 for vintage and 0.7 otherwise, which lengthens the release.
        const double rr = clamp01 (std::log (q / 300.0) / std::log (10.0 / 3.0));
        const double qn = clamp01 ((q - 150.0) / 150.0);
        c.m8 = vintage ? 1.0 - (0.47 + 0.03 * rr) * qn : 1.0 - (0.4 - 0.1 * rr) * qn;
        b *= c.m8;
    }

    // v runs from 0 at 345 ms to 1 at 90 ms, and u from 0 at 170 ms to 1 at 100 ms. When both are
    // 0, releaseRate uses a1Fixed and saves an exp per sample.
    c.v = fastMode ? 0.0 : clamp01 ((345.0 - q) / 255.0);
    c.u = (vintage && ! fastMode) ? clamp01 ((170.0 - q) / 70.0) : 0.0;

    c.tau1Base = q / b;
    c.a1Fixed = poleForMs (q / b);

    double tau2 = 700.0 / b;
    if (c.v > 0.0)
        tau2 = std::exp (c.v * std::log (vintage ? 550.0 : 1200.0) + (1.0 - c.v) * std::log (tau2));
    c.a2 = poleForMs (tau2);

    // The table value applies at 345 ms and doubles when the release time is halved.
    const double floorDbPerSecond = (c.k >= 0 ? setReleaseFloor[(size_t) c.k] : fetContReleaseFloor) * (345.0 / q) * c.m8;
    c.floorPerSample = floorDbPerSecond > 0.0 ? floorDbPerSecond / sampleRate : 0.0;
}
