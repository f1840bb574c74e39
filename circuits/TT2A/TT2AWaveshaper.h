#pragma once

// The KV-2A's gain-stage colour: a gentle level-dependent waveshaper at the oversampled rate,
// whose even and odd terms are scaled by a slow envelope of the applied signal and grow with
// the reduction, and the asymmetric soft limiter of its output stage.

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/SoftClip.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>

// Output-stage limiter: unity up to 0.95·U (U = 1.1 for positive, 0.9 for negative values),
// then a monotonic knee toward 1.85·U (2.035 and -1.665).
inline double outputLimiter (double y) noexcept
{
    const double u = y > 0.0 ? 1.1 : 0.9;
    const double w = 0.95 * u;
    const double magnitude = std::abs (y);
    if (! (magnitude > w))
        return y;
    const double x = 1.85 * u - w;
    const double b = (magnitude - w) / x;
    const double limited = w + x * b / fastPow (b * b * std::sqrt (b) + 1.0, 0.4);
    return y < 0.0 ? -limited : limited;
}

// Shared by both channels: the four oversampled values of a sample are shaped left, right,
// left, right ... through the same state.
class TT2AWaveshaper
{
public:
    TT2AWaveshaper() noexcept;

    // Base sample rate in Hz; the shaper runs at four times that.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Once per base sample: the present linear gain and the linked side-chain level (linear).
    void beginSample (double gain, double sideChainLevel) noexcept { settingsFor (gain, sideChainLevel, k2, k3, envTarget); }
    // One oversampled value in, the shaped value out.
    double shape (double u) noexcept;
    // The four oversampled values of both channels of one base sample, shaped in place in the
    // order left, right, left, right ... (the same values as eight calls of shape).
    void shapeFrame (double* left, double* right) noexcept;
    // The same frame as four pairs (left, right) of consecutive values, shaped in place; inline,
    // so it runs in the caller's encoding (SSE2 or AVX).
    inline __attribute__ ((always_inline)) void shapePairs (double* frame) noexcept;
    // A stretch of up to maxStretch base samples: per sample its gain and side-chain level (as for
    // beginSample) and its frame as four pairs, eight values per sample, shaped in place (the
    // same values as beginSample and shapePairs sample by sample). The envelopes run through the
    // whole stretch first, then the curve, which only reads them, so the curve's divisions do not
    // wait in the envelopes' chain. Inline, like shapePairs.
    static constexpr int maxStretch = 32;
    inline __attribute__ ((always_inline)) void shapeStretch (double* pairs, const double* gains, const double* levels,
                                                              int count) noexcept;

    // Where the processor has AVX (checked at run time) shapeFrame uses its encoding of the same
    // operations, with the same results; tests hold it to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx ? SimdEncoding::avx : baselineEncoding; }

private:
    void shapeFrameBody (double* left, double* right) noexcept;
    void shapeFrameAvx (double* left, double* right) noexcept;
    // The curve's settings for a base sample's gain and side-chain level.
    static void settingsFor (double gain, double sideChainLevel, double& evenGain, double& oddGain, double& target) noexcept
    {
        oddGain = (0.5 + 0.5 * (1.0 - gain)) * 0.017;
        evenGain = (0.8 + 0.4 * (1.0 - gain)) * 0.0042;
        target = std::max (1e-4, gain * std::max (1e-4, sideChainLevel));
    }
    // Envelope values of a stretch's frames, four pairs (eight values) per frame, for the curve.
    struct Envelopes
    {
        alignas (32) double floors[8 * maxStretch], lowLevels[8 * maxStretch], levels[8 * maxStretch];
    };
    // The curve over count frames in place, V's lanes at a time, then the bound beyond 2 on each
    // frame that needs it; the Quads form does two pairs per operation with AVX (the same bits).
    template <typename V>
    static void shapeCurves (double* pairs, const double* evenGains, const double* oddGains, const Envelopes& en, int count) noexcept;
    KV5R_QUADS_AVX static void shapeCurvesQuads (double* pairs, const double* evenGains, const double* oddGains, const Envelopes& en,
                                                 int count) noexcept;
    // count frames of four pairs (left, right) in place, each with its own settings.
    inline __attribute__ ((always_inline)) void shapeFrames (double* pairs, const double* evenGains, const double* oddGains,
                                                             const double* targets, int count) noexcept;

    // The envelopes' step for one value; returns the clamped value.
    double advance (double u) noexcept;

    double attackCoef = 0.0, releaseCoef = 0.0, lowCoef = 0.0, absCoef = 0.0;
    double k2 = 0.0, k3 = 0.0, envTarget = 1e-4;
    // (1 - coefficient)^1 .. ^8 of the envelope's attack and release.
    alignas (16) double attackPowers[8] {};
    alignas (16) double releasePowers[8] {};

    bool avx = false; // the AVX encoding is in use
    double env = 0.0;
    double low = 0.0;
    double lowAbs = 0.0;
    double absLevel = 0.0;
};

namespace tt2ashaper
{
// The curve for the clamped value k, the envelope floor e and the low share's inputs.
template <typename V>
KV5R_LANE_INLINE V shapeCurve (V k, V e, V lowAbs, V absLevel, V k2, V k3) noexcept
{
    // The even term shrinks when the programme is mostly low-frequency; the odd terms grow with
    // the reduction (gain below 1). One division gives both 1/e and the low share.
    const V level = laneMax (V (1e-6), absLevel);
    const V r = V (1.0) / (level * e);
    const V inverseE = level * r;
    const V p = laneClamp (lowAbs * e * r, 0.0, 1.0);
    const V q = laneMin (laneMax (k, V (-4.0) * e), V (4.0) * e);
    const V q2OverE = q * q * inverseE;
    // k + (1 - 0.52·p)·0.0027·q²/e + (k2 - p³·k3)·q³/e², with q²/e taken out.
    return k + q2OverE * ((V (0.0027) - V (0.0027 * 0.52) * p) + (k2 - p * p * p * k3) * q * inverseE);
}

// The bound beyond 2 on the eight values of a frame (it leaves the values within 2 as they are).
inline void boundFrame (double* frame) noexcept
{
    for (int i = 0; i < 8; ++i)
        frame[i] = softClipBeyondTwo (frame[i]);
}

// One-pole y += (x - y)·step over the two values of a pair in order, from the value before them:
// (a·y + s·x0, a²·y + a·s·x0 + s·x1) with a = 1 - step.
struct PairStep
{
    DoublePair retained, inputShare, carry; // (a, a²), s, (0, a)

    explicit PairStep (double step) noexcept
        : retained (DoublePair::lanes (1.0 - step, (1.0 - step) * (1.0 - step)))
        , inputShare (step)
        , carry (DoublePair::lanes (0.0, 1.0 - step))
    {
    }

    // y holds the value before the pair in both lanes, and then the pair's last value.
    DoublePair run (DoublePair& y, DoublePair x) const noexcept
    {
        const DoublePair shared = inputShare * x;
        const DoublePair forced = shared + carry * shared.lowInBoth();
        const DoublePair out = retained * y + forced;
        y = out.highInBoth();
        return out;
    }
};
} // namespace tt2ashaper

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapePairs (double* pairs) noexcept
{
    shapeFrames (pairs, &k2, &k3, &envTarget, 1);
}

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeStretch (double* pairs, const double* gains,
                                                                          const double* levels, int count) noexcept
{
    double evenGains[maxStretch], oddGains[maxStretch], targets[maxStretch];
    for (int n = 0; n < count; ++n)
        settingsFor (gains[n], levels[n], evenGains[n], oddGains[n], targets[n]);
    shapeFrames (pairs, evenGains, oddGains, targets, count);
    k2 = evenGains[count - 1];
    k3 = oddGains[count - 1];
    envTarget = targets[count - 1];
}

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeFrames (double* pairs, const double* evenGains,
                                                                         const double* oddGains, const double* targets,
                                                                         int count) noexcept
{
    // Each pair (left, right) is two consecutive steps of the envelopes; the envelope of the
    // applied signal moves toward a target that holds for the whole frame, so its steps come
    // from powers of its coefficient.
    const tt2ashaper::PairStep lowStep (lowCoef), absStep (absCoef);

    // The envelopes of every frame first, then the curve, which only reads them. The states stay
    // in registers: the values could alias the members.
    Envelopes en;
    DoublePair lowState (low), lowAbsState (lowAbs), absState (absLevel);
    double envelope = env;
    for (int n = 0; n < count; ++n)
    {
        const double* powers = targets[n] > envelope ? attackPowers : releasePowers;
        const DoublePair target (targets[n]);
        const DoublePair distance (envelope - targets[n]);
        for (int i = 0; i < 4; ++i)
        {
            const DoublePair k = laneClamp (DoublePair::load (pairs + 8 * n + 2 * i), -5.0, 5.0);
            const int v = 8 * n + 2 * i;
            absStep.run (lowAbsState, laneAbs (lowStep.run (lowState, k))).storeAligned (en.lowLevels + v);
            absStep.run (absState, laneAbs (k)).storeAligned (en.levels + v);
            laneMax (target + distance * DoublePair::load (powers + 2 * i), DoublePair (1e-4)).storeAligned (en.floors + v);
        }
        envelope = targets[n] + (envelope - targets[n]) * powers[7];
    }
    low = lowState.low();
    lowAbs = lowAbsState.low();
    absLevel = absState.low();
    env = envelope;

    if (avx)
        shapeCurvesQuads (pairs, evenGains, oddGains, en, count);
    else
        shapeCurves<DoublePair> (pairs, evenGains, oddGains, en, count);
}

template <typename V>
inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeCurves (double* pairs, const double* evenGains, const double* oddGains,
                                                                         const Envelopes& en, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        double* frame = pairs + 8 * n;
        const V gains (evenGains[n]), cubes (oddGains[n]);
        auto beyondTwo = laneGreater (V(), V());
        for (int i = 0; i < 8; i += V::laneCount)
        {
            const int v = 8 * n + i;
            const V k = laneClamp (V::load (frame + i), -5.0, 5.0);
            const V y = tt2ashaper::shapeCurve (k, V::load (en.floors + v), V::load (en.lowLevels + v), V::load (en.levels + v), gains, cubes);
            y.store (frame + i);
            beyondTwo = beyondTwo | laneGreater (laneAbs (y), V (2.0));
        }
        if (beyondTwo.any())
            tt2ashaper::boundFrame (frame);
    }
}
