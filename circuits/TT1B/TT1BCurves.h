#pragma once

// Static maps of the fitted-curve model: the soft-knee gain computer whose threshold, knee,
// slope and offset are polynomials of the threshold and ratio settings, the knob position laws,
// table lookups and the oversampled stage's limiter.

#include <algorithm>
#include <array>
#include <cmath>

#include "processor/dsp/DoublePair.h"
#include "processor/dsp/SoftClip.h"

// Fitted curve parameters for one threshold and ratio.
struct TT1BCurve
{
    double kneeWidth = 1.0;       // dB
    double slope = 0.0;           // dB of reduction per dB above the knee
    double fittedThreshold = 0.0; // dB
    double offset = 0.0;          // dB added everywhere (the floor of the curve)
};

// Curve for a threshold (dB, -60..0) and ratio (1.5..10).
TT1BCurve tt1bCurveFor (double thresholdDb, double ratio) noexcept;

// Reduction in dB for a level in dB (inline: the detector evaluates it several times a sample).
inline double tt1bGainComputer (double levelDb, const TT1BCurve& c) noexcept
{
    const double o = levelDb - c.fittedThreshold;
    const double halfWidth = 0.5 * c.kneeWidth;
    double g = 0.0;
    if (o >= halfWidth)
        g = o * c.slope;
    else if (o > -halfWidth)
        g = (o + halfWidth) * (o + halfWidth) * c.slope / (2.0 * c.kneeWidth);
    return std::clamp (g, 0.0, 60.0) + c.offset;
}

// The same for two or four levels (one per lane of a DoublePair or DoubleQuad), its branches as
// selections: each lane's value equals the scalar form's to the bit.
template <typename V>
KV5R_LANE_INLINE V tt1bGainComputer (V levelDb, const TT1BCurve& c) noexcept
{
    const V o = levelDb - V (c.fittedThreshold);
    const double halfWidth = 0.5 * c.kneeWidth;
    const V above = o * V (c.slope);
    const V kneeEntry = o + V (halfWidth);
    const V inKnee = kneeEntry * kneeEntry * V (c.slope) / V (2.0 * c.kneeWidth);
    const V g = laneSelect (laneGreaterEqual (o, V (halfWidth)), above, laneKeep (laneGreater (o, V (-halfWidth)), inKnee));
    return laneClamp (g, 0.0, 60.0) + V (c.offset);
}

// Attack knob position 0..1 for an attack in ms.
double tt1bAttackPosition (double attackMs) noexcept;
// Release knob position 0..1 for a release in ms.
double tt1bReleasePosition (double releaseMs) noexcept;

// Segment of a grid that holds a position: index of its lower point (never the last point)
// and the share t (0..1) within it. Positions outside the grid are taken at its ends.
struct TT1BSegment
{
    int index = 0;
    double t = 0.0;
};

template <size_t N>
TT1BSegment tt1bSegment (const std::array<double, N>& grid, double position) noexcept
{
    static_assert (N >= 2);
    const double p = position < grid[0] ? grid[0] : (position > grid[N - 1] ? grid[N - 1] : position);
    TT1BSegment s;
    while (s.index < (int) N - 2 && p >= grid[(size_t) s.index + 1])
        ++s.index;
    s.t = (p - grid[(size_t) s.index]) / (grid[(size_t) s.index + 1] - grid[(size_t) s.index]);
    return s;
}

template <size_t N>
double tt1bLinear (const std::array<double, N>& table, TT1BSegment s) noexcept
{
    return table[(size_t) s.index] + s.t * (table[(size_t) s.index + 1] - table[(size_t) s.index]);
}

template <size_t N>
double tt1bLogarithmic (const std::array<double, N>& table, TT1BSegment s) noexcept
{
    return std::exp ((1.0 - s.t) * std::log (table[(size_t) s.index]) + s.t * std::log (table[(size_t) s.index + 1]));
}
