#pragma once

// The KV-2A's gain-stage colour: a gentle level-dependent waveshaper at the oversampled rate,
// whose even and odd terms are scaled by a slow envelope of the applied signal and grow with
// the reduction, and the asymmetric soft limiter of its output stage.

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/SoftClip.h"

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
    void beginSample (double gain, double sideChainLevel) noexcept
    {
        k3 = (0.5 + 0.5 * (1.0 - gain)) * 0.017;
        k2 = (0.8 + 0.4 * (1.0 - gain)) * 0.0042;
        envTarget = std::max (1e-4, gain * std::max (1e-4, sideChainLevel));
    }
    // One oversampled value in, the shaped value out.
    double shape (double u) noexcept;
    // The four oversampled values of both channels of one base sample, shaped in place in the
    // order left, right, left, right ... (the same values as eight calls of shape).
    void shapeFrame (double* left, double* right) noexcept;
    // The same frame as four pairs (left, right) of consecutive values, shaped in place.
    void shapePairs (double* frame) noexcept;

    // Where the processor has AVX (checked at run time) shapeFrame uses its encoding of the same
    // operations, with the same results; off forces the SSE2 path (for tests).
    void allowWidePath (bool allowed) noexcept;
    bool usesWidePath() const noexcept { return wide; }

private:
    void shapeFrameBody (double* left, double* right) noexcept;
    void shapeFrameWide (double* left, double* right) noexcept;
    void shapePairsBody (double* frame) noexcept;
    void shapePairsWide (double* frame) noexcept;
    // The frame's four pairs (left, right) through the envelopes and the curve.
    void shapeInPlace (DoublePair* frame) noexcept;

    // The envelopes' step for one value; returns the clamped value.
    double advance (double u) noexcept;

    double attackCoef = 0.0, releaseCoef = 0.0, lowCoef = 0.0, absCoef = 0.0;
    double k2 = 0.0, k3 = 0.0, envTarget = 1e-4;
    // (1 - coefficient)^1 .. ^8 of the envelope's attack and release.
    alignas (16) double attackPowers[8] {};
    alignas (16) double releasePowers[8] {};

    bool wide = false; // the AVX encoding is in use
    double env = 0.0;
    double low = 0.0;
    double lowAbs = 0.0;
    double absLevel = 0.0;
};
