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
    if (laneGreaterEqual (t, DoublePair ((double) (curvePointCount - 1))).any())
        return DoublePair::lanes (kvel8Curve (s, x.low()), kvel8Curve (s, x.high()));

    // Lanes at or below the first input read the first segment and give 0 in the end.
    const PairMask inside = laneGreater (x, DoublePair (curveFirstInputDb));
    const DoublePair position = laneMax (t, 0.0);
    int segment[2];
    const DoublePair start = laneTruncate (position, segment);
    const auto& row = curves[(size_t) s];
    const DoublePair low = DoublePair::lanes (row[(size_t) segment[0]], row[(size_t) segment[1]]);
    const DoublePair high = DoublePair::lanes (row[(size_t) segment[0] + 1], row[(size_t) segment[1] + 1]);
    DoublePair g = (low + (position - start) * (high - low)) * DoublePair (1.075);

    const auto& step = steps[(size_t) s];
    if (step.dipSlope > 0.0)
    {
        const DoublePair dipped = laneMax (g - DoublePair (step.dipSlope) * (x - DoublePair (step.dipStartDb)), 0.0);
        g = laneSelect (laneGreater (x, DoublePair (step.dipStartDb)), dipped, g);
    }
    return laneKeep (inside, g);
}

// The step whose ratio lies nearest to the ratio value on a logarithmic scale (ties: the lower).
int kvel8RatioStep (double ratio) noexcept;

// Attack time in ms (0.03..28) of the attack knob (ms as received) at a ratio step.
double kvel8AttackMs (double attackSettingMs, int ratioStep) noexcept;

// Release time in ms (40..850) of the release knob (ms as received).
double kvel8ReleaseMs (double releaseSettingMs) noexcept;
