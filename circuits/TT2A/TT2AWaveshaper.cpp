/*
 * Shapes one value at a time through shape, or a base sample of both channels through shapeFrame,
 * which interleaves them for the header's shapePairs. Both channels step one set of envelopes, so
 * the order of the values is part of the result. The envelope coefficients are zero until prepare
 * has run, and beginSample sets the gains and target for the values that follow.
 */
#include "TT2AWaveshaper.h"

#include "processor/dsp/DoubleQuad.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>

namespace
{
// Powers step^1 .. step^8 of a one-pole's retained share.
void fillPowers (double* powers, double step) noexcept
{
    double p = 1.0;
    // A step of 0.25 gives 0.75, 0.5625, 0.421875 and so on; the last entry carries the envelope
    // across a whole frame of eight values.
    for (int i = 0; i < 8; ++i)
        powers[i] = p *= 1.0 - step;
}
} // namespace

TT2AWaveshaper::TT2AWaveshaper() noexcept
{
    limitEncoding (SimdEncoding::avx512);
}

void TT2AWaveshaper::limitEncoding (SimdEncoding ceiling) noexcept
{
    avx = widestEncoding (ceiling) >= SimdEncoding::avx;
}

void TT2AWaveshaper::prepare (double sampleRate) noexcept
{
    const double r4 = 4.0 * sampleRate;
    // At 48 kHz this is 288 steps, or 36 base samples, as the two channels together take eight
    // steps per base sample.
    attackCoef = brovane::onePoleStep (r4 * 0.0015);
    releaseCoef = brovane::onePoleStep (r4 * 0.03);
    // The retained share becomes a step toward the input, the form advance uses.
    lowCoef = 1.0 - OnePoleFilter::coefficientFor (150.0, r4);
    absCoef = 1.0 - OnePoleFilter::coefficientFor (80.0, r4);
    fillPowers (attackPowers, attackCoef);
    fillPowers (releasePowers, releaseCoef);
    reset();
}

void TT2AWaveshaper::reset() noexcept
{
    env = low = lowAbs = absLevel = 0.0;
    k2 = k3 = 0.0;
    envTarget = 1e-4;
}

double TT2AWaveshaper::advance (double u) noexcept
{
    const double k = std::clamp (u, -5.0, 5.0);
    // A step does not overshoot the target, so the choice between attack and release holds for a
    // whole frame and shapeFrames can make it once.
    env += (envTarget - env) * (envTarget > env ? attackCoef : releaseCoef);
    low += (k - low) * lowCoef;
    lowAbs += (std::abs (low) - lowAbs) * absCoef;
    absLevel += (std::abs (k) - absLevel) * absCoef;
    return k;
}

double TT2AWaveshaper::shape (double u) noexcept
{
    const double k = advance (u);
    // The curve divides by the envelope, which is 0 after reset, hence the floor.
    return softClipBeyondTwo (tt2ashaper::shapeCurve (k, std::max (1e-4, env), lowAbs, absLevel, k2, k3));
}

void TT2AWaveshaper::shapeFrame (double* left, double* right) noexcept
{
#if defined(KV5R_SIMD)
    if (avx)
    {
        shapeFrameAvx (left, right);
        return;
    }
#endif
    shapeFrameBody (left, right);
}

#if defined(KV5R_SIMD)
// The same operations in AVX's encoding (see SimdEncoding.h).
__attribute__ ((target ("avx"))) void TT2AWaveshaper::shapeFrameAvx (double* left, double* right) noexcept
{
    shapeFrameBody (left, right);
}
#endif

// shapeCurves on two pairs per operation: the same template, so the same bits.
KV5R_QUADS_AVX void TT2AWaveshaper::shapeCurvesQuads (double* pairs, const double* evenGains, const double* oddGains,
                                                      const Envelopes& en, int count) noexcept
{
    shapeCurves<DoubleQuad> (pairs, evenGains, oddGains, en, count);
}

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeFrameBody (double* left, double* right) noexcept
{
    const DoublePair l01 = DoublePair::load (left), l23 = DoublePair::load (left + 2);
    const DoublePair r01 = DoublePair::load (right), r23 = DoublePair::load (right + 2);
    // Holds l0 r0 l1 r1 l2 r2 l3 r3, the order in which eight calls of shape would step the
    // envelopes.
    alignas (16) double frame[8];
    interleaveLow (l01, r01).store (frame);
    interleaveHigh (l01, r01).store (frame + 2);
    interleaveLow (l23, r23).store (frame + 4);
    interleaveHigh (l23, r23).store (frame + 6);
    shapePairs (frame);
    const DoublePair f0 = DoublePair::load (frame), f1 = DoublePair::load (frame + 2);
    const DoublePair f2 = DoublePair::load (frame + 4), f3 = DoublePair::load (frame + 6);
    interleaveLow (f0, f1).store (left);
    interleaveLow (f2, f3).store (left + 2);
    interleaveHigh (f0, f1).store (right);
    interleaveHigh (f2, f3).store (right + 2);
}
