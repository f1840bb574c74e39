#include "TT2AWaveshaper.h"

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/WideEncoding.h"

#include <algorithm>

namespace
{
// Powers step^1 .. step^8 of a one-pole's retained share.
void fillPowers (double* powers, double step) noexcept
{
    double p = 1.0;
    for (int i = 0; i < 8; ++i)
        powers[i] = p *= 1.0 - step;
}
} // namespace

TT2AWaveshaper::TT2AWaveshaper() noexcept
{
    allowWidePath (true);
}

void TT2AWaveshaper::allowWidePath (bool allowed) noexcept
{
    wide = allowed && avxEncodingAvailable();
}

void TT2AWaveshaper::prepare (double sampleRate) noexcept
{
    const double r4 = 4.0 * sampleRate;
    attackCoef = brovane::onePoleStep (r4 * 0.0015);
    releaseCoef = brovane::onePoleStep (r4 * 0.03);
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
    env += (envTarget - env) * (envTarget > env ? attackCoef : releaseCoef);
    low += (k - low) * lowCoef;
    lowAbs += (std::abs (low) - lowAbs) * absCoef;
    absLevel += (std::abs (k) - absLevel) * absCoef;
    return k;
}

namespace
{
// The curve for the clamped value k, the envelope floor e and the low share's inputs.
template <typename V>
V shapeCurve (V k, V e, V lowAbs, V absLevel, V k2, V k3) noexcept
{
    // The even term shrinks when the programme is mostly low-frequency; the odd terms grow with
    // the reduction (gain below 1). One division gives both 1/e and the low share.
    const V level = pairMax (V (1e-6), absLevel);
    const V r = V (1.0) / (level * e);
    const V inverseE = level * r;
    const V p = pairClamp (lowAbs * e * r, 0.0, 1.0);
    const V q = pairMin (pairMax (k, V (-4.0) * e), V (4.0) * e);
    const V q2OverE = q * q * inverseE;
    // k + (1 - 0.52·p)·0.0027·q²/e + (k2 - p³·k3)·q³/e², with q²/e taken out.
    return k + q2OverE * ((V (0.0027) - V (0.0027 * 0.52) * p) + (k2 - p * p * p * k3) * q * inverseE);
}

// One-pole y += (x - y)·step over the two values of a pair in order, from the value before them:
// (a·y + s·x0, a²·y + a·s·x0 + s·x1) with a = 1 - step.
struct PairStep
{
    DoublePair retained, inputShare, carry; // (a, a²), s, (0, a)

    explicit PairStep (double step) noexcept
        : retained (_mm_set_pd ((1.0 - step) * (1.0 - step), 1.0 - step))
        , inputShare (step)
        , carry (_mm_set_pd (1.0 - step, 0.0))
    {
    }

    // y holds the value before the pair in both lanes, and then the pair's last value.
    DoublePair run (DoublePair& y, DoublePair x) const noexcept
    {
        const DoublePair shared = inputShare * x;
        const DoublePair forced = shared + carry * DoublePair (_mm_unpacklo_pd (shared.v, shared.v));
        const DoublePair out = retained * y + forced;
        y = DoublePair (_mm_unpackhi_pd (out.v, out.v));
        return out;
    }
};
} // namespace

double TT2AWaveshaper::shape (double u) noexcept
{
    const double k = advance (u);
    return softClipBeyondTwo (shapeCurve (k, std::max (1e-4, env), lowAbs, absLevel, k2, k3));
}

void TT2AWaveshaper::shapeFrame (double* left, double* right) noexcept
{
#if defined(KV5R_AVX_ENCODING)
    if (wide)
    {
        shapeFrameWide (left, right);
        return;
    }
#endif
    shapeFrameBody (left, right);
}

void TT2AWaveshaper::shapePairs (double* frame) noexcept
{
#if defined(KV5R_AVX_ENCODING)
    if (wide)
    {
        shapePairsWide (frame);
        return;
    }
#endif
    shapePairsBody (frame);
}

#if defined(KV5R_AVX_ENCODING)
// The same operations in AVX's encoding (see WideEncoding.h).
__attribute__ ((target ("avx"))) void TT2AWaveshaper::shapeFrameWide (double* left, double* right) noexcept
{
    shapeFrameBody (left, right);
}

__attribute__ ((target ("avx"))) void TT2AWaveshaper::shapePairsWide (double* frame) noexcept
{
    shapePairsBody (frame);
}
#endif

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeFrameBody (double* left, double* right) noexcept
{
    const DoublePair l01 = DoublePair::load (left), l23 = DoublePair::load (left + 2);
    const DoublePair r01 = DoublePair::load (right), r23 = DoublePair::load (right + 2);
    DoublePair frame[4] = { DoublePair (_mm_unpacklo_pd (l01.v, r01.v)), DoublePair (_mm_unpackhi_pd (l01.v, r01.v)),
                            DoublePair (_mm_unpacklo_pd (l23.v, r23.v)), DoublePair (_mm_unpackhi_pd (l23.v, r23.v)) };
    shapeInPlace (frame);
    DoublePair (_mm_unpacklo_pd (frame[0].v, frame[1].v)).store (left);
    DoublePair (_mm_unpacklo_pd (frame[2].v, frame[3].v)).store (left + 2);
    DoublePair (_mm_unpackhi_pd (frame[0].v, frame[1].v)).store (right);
    DoublePair (_mm_unpackhi_pd (frame[2].v, frame[3].v)).store (right + 2);
}

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapePairsBody (double* pairs) noexcept
{
    DoublePair frame[4] = { DoublePair::load (pairs), DoublePair::load (pairs + 2), DoublePair::load (pairs + 4),
                            DoublePair::load (pairs + 6) };
    shapeInPlace (frame);
    for (int i = 0; i < 4; ++i)
        frame[i].store (pairs + 2 * i);
}

inline __attribute__ ((always_inline)) void TT2AWaveshaper::shapeInPlace (DoublePair* frame) noexcept
{
    // Each pair (left, right) is two consecutive steps of the envelopes; the envelope of the
    // applied signal moves toward a target that holds for the whole frame, so its steps come
    // from powers of its coefficient.
    const PairStep lowStep (lowCoef), absStep (absCoef);
    const double* powers = envTarget > env ? attackPowers : releasePowers;
    const DoublePair target (envTarget);
    const DoublePair distance (env - envTarget);
    const DoublePair gains (k2), cubes (k3);

    // The envelopes first, then the curve, which only reads them. The states stay in registers:
    // the outputs could alias the members.
    DoublePair lowState (low), lowAbsState (lowAbs), absState (absLevel);
    DoublePair k[4], lowLevels[4], levels[4];
    for (int i = 0; i < 4; ++i)
    {
        k[i] = pairClamp (frame[i], -5.0, 5.0);
        lowLevels[i] = absStep.run (lowAbsState, pairAbs (lowStep.run (lowState, k[i])));
        levels[i] = absStep.run (absState, pairAbs (k[i]));
    }
    __m128d beyondTwo = _mm_setzero_pd();
    for (int i = 0; i < 4; ++i)
    {
        const DoublePair e = pairMax (target + distance * DoublePair::load (powers + 2 * i), DoublePair (1e-4));
        frame[i] = shapeCurve (k[i], e, lowLevels[i], levels[i], gains, cubes);
        beyondTwo = _mm_or_pd (beyondTwo, _mm_cmpgt_pd (pairAbs (frame[i]).v, _mm_set1_pd (2.0)));
    }
    if (_mm_movemask_pd (beyondTwo) != 0)
    {
        for (int i = 0; i < 4; ++i)
        {
            double out[2];
            frame[i].store (out);
            frame[i] = DoublePair (_mm_set_pd (softClipBeyondTwo (out[1]), softClipBeyondTwo (out[0])));
        }
    }
    low = _mm_cvtsd_f64 (lowState.v);
    lowAbs = _mm_cvtsd_f64 (lowAbsState.v);
    absLevel = _mm_cvtsd_f64 (absState.v);
    env = envTarget + (env - envTarget) * powers[7];
}
