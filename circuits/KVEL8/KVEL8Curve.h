#pragma once

// Static maps of the stepped-ratio model: the gain curve of a ratio step, the snapping of the
// ratio control to a step and the attack and release knob laws.

#include "KVEL8Tables.h"

#include "processor/dsp/DoublePair.h"

#include <algorithm>

// Reduction in dB (0 or more) of ratio step 0..7 for a curve input in dB. Inline: the detector
// reads it several times a sample.
inline double kvel8Curve (int ratioStep, double x) noexcept
{
    using namespace kvel8tables;
    const int s = std::clamp (ratioStep, 0, stepCount - 1);
    if (! (x > curveFirstInputDb))
        return 0.0;

    const auto& row = curves[(size_t) s];
    const double t = (x - curveFirstInputDb) / curveStepDb;
    double g;
    if (t >= (double) (curvePointCount - 1))
    {
        // Straight continuation of the last segment.
        const double last = row[curvePointCount - 1];
        g = last + 0.5 * (last - row[curvePointCount - 2]) * (x - curveLastInputDb);
    }
    else
    {
        const int i = (int) t;
        g = row[(size_t) i] + (t - (double) i) * (row[(size_t) i + 1] - row[(size_t) i]);
    }
    g *= 1.075;

    const auto& step = steps[(size_t) s];
    if (step.dipSlope > 0.0 && x > step.dipStartDb)
        g = std::max (0.0, g - step.dipSlope * (x - step.dipStartDb));
    return g;
}

// kvel8Curve of the same step at both lanes' inputs (the same values), for the curve's slope
// between two inputs.
inline DoublePair kvel8CurvePair (int ratioStep, DoublePair x) noexcept
{
    using namespace kvel8tables;
    const int s = std::clamp (ratioStep, 0, stepCount - 1);
    const DoublePair t = (x - DoublePair (curveFirstInputDb)) * DoublePair (1.0 / curveStepDb);
    if (_mm_movemask_pd (_mm_cmpge_pd (t.v, _mm_set1_pd ((double) (curvePointCount - 1)))) != 0)
    {
        double inputs[2];
        x.store (inputs);
        return DoublePair (_mm_set_pd (kvel8Curve (s, inputs[1]), kvel8Curve (s, inputs[0])));
    }

    // Lanes at or below the first input read the first segment and give 0 in the end.
    const __m128d inside = _mm_cmpgt_pd (x.v, _mm_set1_pd (curveFirstInputDb));
    const DoublePair position = pairMax (t, 0.0);
    const __m128i segment = _mm_cvttpd_epi32 (position.v);
    const int i0 = _mm_cvtsi128_si32 (segment);
    const int i1 = _mm_cvtsi128_si32 (_mm_srli_si128 (segment, 4));
    const auto& row = curves[(size_t) s];
    const DoublePair low (_mm_set_pd (row[(size_t) i1], row[(size_t) i0]));
    const DoublePair high (_mm_set_pd (row[(size_t) i1 + 1], row[(size_t) i0 + 1]));
    DoublePair g = (low + (position - DoublePair (_mm_cvtepi32_pd (segment))) * (high - low)) * DoublePair (1.075);

    const auto& step = steps[(size_t) s];
    if (step.dipSlope > 0.0)
    {
        const __m128d dipping = _mm_cmpgt_pd (x.v, _mm_set1_pd (step.dipStartDb));
        const DoublePair dipped = pairMax (g - DoublePair (step.dipSlope) * (x - DoublePair (step.dipStartDb)), 0.0);
        g = DoublePair (_mm_or_pd (_mm_and_pd (dipping, dipped.v), _mm_andnot_pd (dipping, g.v)));
    }
    return DoublePair (_mm_and_pd (inside, g.v));
}

// The step whose ratio lies nearest to the ratio value on a logarithmic scale (ties: the lower).
int kvel8RatioStep (double ratio) noexcept;

// Attack time in ms (0.03..28) of the attack knob (ms as received) at a ratio step.
double kvel8AttackMs (double attackSettingMs, int ratioStep) noexcept;

// Release time in ms (40..850) of the release knob (ms as received).
double kvel8ReleaseMs (double releaseSettingMs) noexcept;
