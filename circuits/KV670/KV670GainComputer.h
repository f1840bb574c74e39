#pragma once

// Gain computer and detector law of the variable-mu model. The static curve is an exponential
// soft knee: the reduction grows as scale·u²/(2·knee) just above the threshold and the output
// level approaches threshold + knee far above it. The detector follows the level in dB with a
// programme-dependent attack and releases the reduction itself (not the level) exponentially.

#include "processor/dsp/DoublePair.h"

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
DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept;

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
DoublePair kv670CurveInput (const KV670Envelope& a, const KV670Envelope& b) noexcept;

// One detector step of both sides (lane 0 side A, lane 1 side B): moves each envelope toward
// its linear level. thresholdDb holds the sides' effective thresholds, attackWeight is the
// stereo-link weight (0..1).
void kv670Detector (KV670Envelope& a, KV670Envelope& b, DoublePair level, const KV670DetectorTiming& timingA,
                    const KV670DetectorTiming& timingB, DoublePair thresholdDb, double attackWeight, DoublePair kneeDb,
                    DoublePair scale) noexcept;
