#pragma once

// The KV-2A's optical attenuator: a static reduction curve for the cell's light, and the cell's
// dynamics. The cell has a fast and a slow part whose release slows down the longer and harder
// it has been lit, a memory of recent peaks that shortens the slow part's attack on sustained
// overshoot, and a rise limit of 14 dB per millisecond at its output. Levels and reductions
// are in dB, times in ms.

#include "processor/dsp/ExpStep.h"
#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>

// Reduction (dB, 0 or more) the cell settles at for a steady level levelDb (dB) against a
// peak-reduction threshold thresholdDb (dB); limitMode selects the limit curve.
inline double opticalCurve (double levelDb, double thresholdDb, bool limitMode) noexcept;

class TT2AOpticalCell
{
public:
    // Rise limit of the cell output, dB per ms.
    static constexpr double maxRiseDbPerMs = 14.0;

    // Sample rate in Hz (positive); precomputes the fixed smoothing coefficients.
    void prepare (double sampleRate) noexcept;
    // Back to rest: everything 0 except the fast/slow blend (0.55).
    void reset() noexcept;

    // One sample: side-chain level (linear), threshold (dB), mode; returns the reduction (dB, 0 or
    // more). Inline, so the circuit's block loop holds it in each of its encodings.
    inline __attribute__ ((always_inline)) double process (double level, double thresholdDb, bool limitMode) noexcept;
    // The same step for the level already in dB (cellInputDb of the linear level).
    inline __attribute__ ((always_inline)) double processDb (double levelDb, double thresholdDb, bool limitMode) noexcept;
    // The same step for the reduction the curve asks for (opticalCurve of the level in dB).
    inline __attribute__ ((always_inline)) double processTarget (double t) noexcept;

    double getOutput() const noexcept { return output; } // dB

private:
    // Share of the distance covered per sample by a smoother of timeMs.
    double coef (double timeMs) const noexcept
    {
        return oneMinusExpNegative (msPerSample / timeMs);
    }

    double rate = 44100.0;
    double msPerSample = 1000.0 / 44100.0;
    double riseStep = 14000.0 / 44100.0;
    double litUpCoef = 0.0, litDownCoef = 0.0, litKickCoef = 0.0;
    double peakCoef = 0.0, fastAttackCoef = 0.0;
    double followUpCoef = 0.0, followDownCoef = 0.0, blendCoef = 0.0;

    double fast = 0.0;
    double slow = 0.0;
    double overTime = 0.0; // ms
    double blend = 0.55;
    double peakMemory = 0.0;
    double lit = 0.0;
    double slowFollow = 0.0;
    double output = 0.0;
};

inline double opticalCurve (double levelDb, double thresholdDb, bool limitMode) noexcept
{
    const double over = levelDb - thresholdDb;
    if (! (over > 0.0))
        return 0.0;

    double r = std::min (0.32 * (over * std::sqrt (std::sqrt (over))) * (limitMode ? 1.08 : 1.0), 60.0);

    // Low thresholds keep the slope above 18 dB; high ones flatten it.
    const double e = -(thresholdDb + 33.4);
    if (r > 18.0)
        r = 18.0 + (r - 18.0) * (0.8 + 0.2 * std::clamp (e / 11.6, 0.0, 1.0));

    // Low thresholds also pull deep reductions toward 30 dB.
    const double g = std::clamp (1.0 - 0.0196 * std::max (e, 0.0), 0.72, 1.0);
    if (g < 1.0 && r > 10.0)
        r += std::min (1.0, (r - 10.0) * 0.125) * (g - 1.0) * (r - 30.0);

    return r;
}

// opticalCurve of each lane of a DoublePair or DoubleQuad (the same values), its branches as
// selections.
template <typename V>
KV5R_LANE_INLINE V opticalCurve (V levelDb, double thresholdDb, bool limitMode) noexcept
{
    const V over = levelDb - V (thresholdDb);
    const auto above = laneGreater (over, V (0.0));
    const V root = laneSqrt (laneSqrt (laneMax (over, V (0.0))));
    V r = laneMin (V (0.32) * (over * root) * V (limitMode ? 1.08 : 1.0), V (60.0));

    const double e = -(thresholdDb + 33.4);
    r = laneSelect (laneGreater (r, V (18.0)), V (18.0) + (r - V (18.0)) * V (0.8 + 0.2 * std::clamp (e / 11.6, 0.0, 1.0)), r);

    const double g = std::clamp (1.0 - 0.0196 * std::max (e, 0.0), 0.72, 1.0);
    if (g < 1.0)
    {
        const V pulled = r + laneMin (V (1.0), (r - V (10.0)) * V (0.125)) * V (g - 1.0) * (r - V (30.0));
        r = laneSelect (laneGreater (r, V (10.0)), pulled, r);
    }
    return laneKeep (above, r);
}

// The level the cell reads, in dB: -140 at or below 1e-7.
inline double cellInputDb (double level) noexcept
{
    return level > 1e-7 ? fastGainToDb (level) : -140.0;
}

// cellInputDb of each lane of a DoublePair or DoubleQuad.
template <typename V>
KV5R_LANE_INLINE V cellInputDb (V level) noexcept
{
    return laneSelect (laneGreater (level, V (1e-7)), fastGainToDb (laneMax (level, V (1e-7))), V (-140.0));
}

// log(19) + 1.6·log(10): the sustained-overshoot time 19·(10/m)^1.6 ms as one exponential.
inline const double tt2aSustainedLogBase = std::log (19.0) + 1.6 * std::log (10.0);

inline double TT2AOpticalCell::process (double level, double thresholdDb, bool limitMode) noexcept
{
    return processDb (cellInputDb (level), thresholdDb, limitMode);
}

inline double TT2AOpticalCell::processDb (double levelDb, double thresholdDb, bool limitMode) noexcept
{
    return processTarget (opticalCurve (levelDb, thresholdDb, limitMode));
}

inline double TT2AOpticalCell::processTarget (double t) noexcept
{

    // The light: slow to come up and slower to fade, with a quick kick to 60% when struck.
    const double on = t > 1.0 ? 1.0 : 0.0;
    lit += (on - lit) * (on > lit ? litUpCoef : litDownCoef);
    if (on > 0.0 && lit < 0.6)
        lit += (0.6 - lit) * litKickCoef;

    const double speed = std::clamp (1.0 - (0.45 * slow + 0.55 * fast - 18.0) * 0.045, 0.35, 1.6);

    overTime = t > slow ? overTime + msPerSample : 0.0;
    const double overShare = std::min (std::max (overTime, 0.0), 1.0);

    peakMemory += (t - peakMemory) * peakCoef;
    const double m = std::min (t, peakMemory);

    if (fast >= t)
        fast += (t - fast) * coef (std::max (5.0, (45.0 * speed - 14.0) * lit + 14.0));
    else
        fast += (t - fast) * fastAttackCoef;

    if (slow >= t)
    {
        slow += (t - slow) * coef (std::max (5.0, (380.0 * speed - 14.0) * lit + 14.0));
    }
    else
    {
        const double sustained = std::min (std::max (fastExp (tt2aSustainedLogBase - 1.6 * fastLog (std::max (0.5, m))), 3.0), 80.0);
        slow += (t - slow) * coef (30.0 + (sustained - 30.0) * overShare);
    }

    const double followTarget = 0.15 * t;
    slowFollow += (followTarget - slowFollow) * (slowFollow < followTarget ? followUpCoef : followDownCoef);

    const double blendTarget = 0.55 + 0.3 * std::clamp ((m - 3.5) / 6.0, 0.0, 1.0) * overShare;
    blend += (blendTarget - blend) * blendCoef;

    const double target = std::max (slowFollow, (1.0 - blend) * slow + blend * fast);
    if (output + riseStep < target)
        output += riseStep;
    else
        output = target;

    return output;
}
