#pragma once

// Gain computer and detector law of the variable-mu model. The static curve is an exponential
// soft knee: the reduction grows as scale·u²/(2·knee) just above the threshold and the output
// level approaches threshold + knee far above it. The detector follows the level in dB with a
// programme-dependent attack and releases the reduction itself (not the level) exponentially.

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"

// The paired chains hold side A in lane 0, side B in lane 1.

// Threshold offset, knee and slope scale of one side, taken from its DC-threshold trim.
struct KV670Trim
{
    double offsetDb = 0.0;
    double kneeDb = 10.0;
    double scale = 1.0;
};

// The trim values at a trim position (clamped to 0..1), interpolated between the measured rows.
KV670Trim kv670TrimAt (double position) noexcept;

// Gain in dB (-60..0) for a linear level, a threshold and knee in dB and a slope scale.
double kv670StaticCurve (double level, double thresholdDb, double kneeDb, double scale) noexcept;
// The same for both sides at once (lane 0 side A, lane 1 side B), for levels already in dB.
inline DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept;

// What the static curve and the next detector step read of an envelope level in dB (floored at
// -140 dB), both sides at once: its distance above the threshold, the exponential
// e^(-u / knee) and the reduction the curve asks for there (before the curve's clamp).
struct KV670CurveTerms
{
    DoublePair u, exponential, reduction;
};

inline KV670CurveTerms kv670CurveTerms (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept;
// The gain in dB (-60..0) the curve gives for those terms.
inline DoublePair kv670CurveGain (const KV670CurveTerms& terms) noexcept;

// The rate-dependent part of the detector law for one block.
struct KV670DetectorTiming
{
    double attackStep = 0.0;         // 4420 / (attack constant · rate), per unit attack weight
    double releaseCoefficient = 1.0; // exp(-1000 / (release ms · rate))
};

// Timing for time constant 1..6 at a rate in Hz; overrides above 0 replace the row's attack
// constant and release time (ms), as the stereo-link blend asks.
KV670DetectorTiming kv670DetectorTiming (int timeConstant, double sampleRate,
                                         double attackOverride, double releaseOverrideMs) noexcept;

// The detector's envelope, linear and in dB (the dB value is what the law works on; it is
// not floored, the law floors it at -140 dB when it reads it).
struct KV670Envelope
{
    double linear = 0.0;
    double db = -140.0;
};

// Both sides' envelopes as pairs (lane 0 side A, lane 1 side B).
struct KV670EnvelopePair
{
    DoublePair db, linear;
};

// One detector step of both sides: moves each envelope toward its linear level, whose dB value
// (kv670LevelDb) is worked out ahead. terms are the envelope's curve terms (kv670CurveTerms of
// its dB value), attackStep the sides' attack steps times the stereo-link weight (0..1),
// oneMinusC one minus their release coefficients. Both release laws are worked out and one is
// kept per side, and the attack where either side attacks; the release reads the curve's
// exponential at the envelope's level, so the step's longest chain holds one exponential.
inline KV670EnvelopePair kv670Detector (const KV670EnvelopePair& envelope, const KV670CurveTerms& terms, DoublePair level,
                                        DoublePair levelDb, DoublePair attackStep, DoublePair oneMinusC,
                                        DoublePair thresholdDb, DoublePair scale) noexcept;

// The per-sample laws are inline, so the sample loop schedules them with the rest.

// The detector reads its input level in dB with a floor of 1e-7 (-140 dB).
template <typename V>
KV5R_LANE_INLINE V kv670LevelDb (V level) noexcept
{
    return fastGainToDb (laneMax (V (1e-7), level));
}

inline KV670CurveTerms kv670CurveTerms (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept
{
    const DoublePair u = laneMax (-140.0, levelDb) - thresholdDb;
    const DoublePair exponential = fastExp (-u / kneeDb);
    return { u, exponential, (u - kneeDb * (DoublePair (1.0) - exponential)) * scale };
}

inline DoublePair kv670CurveGain (const KV670CurveTerms& terms) noexcept
{
    return laneSelect (laneGreater (terms.u, DoublePair (0.0)), laneClamp (-terms.reduction, -60.0, 0.0), DoublePair (0.0));
}

inline DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept
{
    return kv670CurveGain (kv670CurveTerms (levelDb, thresholdDb, kneeDb, scale));
}

inline KV670EnvelopePair kv670Detector (const KV670EnvelopePair& envelope, const KV670CurveTerms& terms, DoublePair level,
                                        DoublePair levelDb, DoublePair attackStep, DoublePair oneMinusC,
                                        DoublePair thresholdDb, DoublePair scale) noexcept
{
    const DoublePair e = laneMax (-140.0, envelope.db);
    const DoublePair x = levelDb;
    const PairMask attacking = laneGreater (level, envelope.linear);

    // Attack: a small overshoot rises almost exponentially, a large one much faster.
    // Only worked out when a side attacks (the release lasts for many samples at a time).
    DoublePair attack = x;
    if (attacking.any())
        attack = laneMin (x, e + attackStep * (fastExp (laneMin (40.0, x - e) / DoublePair (5.2)) - DoublePair (1.0)));

    // Release above the threshold: let the reduction fall by 1 - c, mapped back to the level
    // through the curve's slope; below it, move toward the floor.
    const DoublePair floorDb = laneMax (thresholdDb - DoublePair (20.0), x);
    const DoublePair slope = laneMax (0.05, (DoublePair (1.0) - terms.exponential) * scale);
    const DoublePair releaseAbove = laneMax (floorDb, e - oneMinusC * terms.reduction / slope);
    const DoublePair releaseBelow = e + oneMinusC * (floorDb - e);

    const DoublePair next = laneSelect (attacking, attack, laneSelect (laneGreater (terms.u, DoublePair (0.0)), releaseAbove, releaseBelow));
    return { next, fastDbToGain (next) };
}
