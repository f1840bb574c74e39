#pragma once

// Gain computer and detector law of the variable-mu model. The static curve is an exponential
// soft knee: the reduction grows as scale·u²/(2·knee) just above the threshold and the output
// level approaches threshold + knee far above it. The detector follows the level in dB with a
// programme-dependent attack and releases the reduction itself (not the level) exponentially.

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"

// Lane helpers of the paired chains (lane 0 side A, lane 1 side B).
namespace kv670lanes
{
inline DoublePair lanes (double a, double b) noexcept { return DoublePair (_mm_set_pd (b, a)); }
inline DoublePair greater (DoublePair a, DoublePair b) noexcept { return DoublePair (_mm_cmpgt_pd (a.v, b.v)); }
// a in the lanes where the mask is set, else b.
inline DoublePair choose (DoublePair mask, DoublePair a, DoublePair b) noexcept
{
    return DoublePair (_mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v)));
}
} // namespace kv670lanes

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
// The same, also giving its exponential e^(-(levelDb - thresholdDb) / kneeDb), which the next
// detector step's release law takes up when the level is that of the envelope.
inline DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale,
                                      DoublePair& exponential) noexcept;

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

// The envelope in dB as the static curve reads it: levels at or below 1e-6 count as -120 dB.
inline DoublePair kv670CurveInput (const KV670Envelope& a, const KV670Envelope& b) noexcept;

// One detector step of both sides (lane 0 side A, lane 1 side B): moves each envelope toward
// its linear level. thresholdDb holds the sides' effective thresholds, attackWeight is the
// stereo-link weight (0..1).
inline void kv670Detector (KV670Envelope& a, KV670Envelope& b, DoublePair level, const KV670DetectorTiming& timingA,
                           const KV670DetectorTiming& timingB, DoublePair thresholdDb, double attackWeight, DoublePair kneeDb,
                           DoublePair scale, const DoublePair* releaseExponential = nullptr) noexcept;

// The per-sample laws are inline, so the sample loop schedules them with the rest.

inline DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept
{
    DoublePair exponential;
    return kv670StaticCurveDb (levelDb, thresholdDb, kneeDb, scale, exponential);
}

inline DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale,
                                      DoublePair& exponential) noexcept
{
    using namespace kv670lanes;
    const DoublePair u = levelDb - thresholdDb;
    exponential = fastExp (-u / kneeDb);
    const DoublePair reduction = (u - kneeDb * (DoublePair (1.0) - exponential)) * scale;
    return choose (greater (u, 0.0), pairClamp (-reduction, -60.0, 0.0), 0.0);
}

inline DoublePair kv670CurveInput (const KV670Envelope& a, const KV670Envelope& b) noexcept
{
    using namespace kv670lanes;
    return choose (greater (lanes (a.linear, b.linear), 1e-6), lanes (a.db, b.db), -120.0);
}

inline void kv670Detector (KV670Envelope& a, KV670Envelope& b, DoublePair level, const KV670DetectorTiming& timingA,
                           const KV670DetectorTiming& timingB, DoublePair thresholdDb, double attackWeight, DoublePair kneeDb,
                           DoublePair scale, const DoublePair* releaseExponential) noexcept
{
    using namespace kv670lanes;
    // Both levels are read in dB with a floor of 1e-7 (-140 dB).
    const DoublePair e = pairMax (-140.0, lanes (a.db, b.db));
    const DoublePair x = fastGainToDb (pairMax (1e-7, level));

    // Both laws are worked out and one is kept (the choice follows the programme from sample to
    // sample, so a branch on it would often be mispredicted). They share one exponential, whose
    // argument is the attack's or the release's; the unused law's values stay finite.
    const DoublePair attacking = greater (level, lanes (a.linear, b.linear));
    const DoublePair u = e - thresholdDb;
    // When both sides release and the caller holds the exponential of the static curve at the
    // envelope's present level (releaseExponential), it is this one.
    const DoublePair ex = releaseExponential != nullptr && _mm_movemask_pd (attacking.v) == 0
                              ? *releaseExponential
                              : fastExp (choose (attacking, pairMin (40.0, x - e) / DoublePair (5.2), -u / kneeDb));

    // Attack: a small overshoot rises almost exponentially, a large one much faster.
    const DoublePair step = lanes (timingA.attackStep * attackWeight, timingB.attackStep * attackWeight);
    const DoublePair attack = pairMin (x, e + step * (ex - DoublePair (1.0)));

    // Release above the threshold: let the reduction fall by 1 - c, mapped back to the level
    // through the curve's slope; below it, move toward the floor.
    const DoublePair oneMinusC = lanes (1.0 - timingA.releaseCoefficient, 1.0 - timingB.releaseCoefficient);
    const DoublePair floorDb = pairMax (thresholdDb - DoublePair (20.0), x);
    const DoublePair reduction = (u - kneeDb * (DoublePair (1.0) - ex)) * scale;
    const DoublePair slope = pairMax (0.05, (DoublePair (1.0) - ex) * scale);
    const DoublePair releaseAbove = pairMax (floorDb, e - oneMinusC * reduction / slope);
    const DoublePair releaseBelow = e + oneMinusC * (floorDb - e);

    const DoublePair next = choose (attacking, attack, choose (greater (u, 0.0), releaseAbove, releaseBelow));
    const DoublePair linear = fastDbToGain (next);
    double nextDb[2], nextLinear[2];
    next.store (nextDb);
    linear.store (nextLinear);
    a.db = nextDb[0];
    b.db = nextDb[1];
    a.linear = nextLinear[0];
    b.linear = nextLinear[1];
}
