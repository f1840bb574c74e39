#include "TT2AOpticalCell.h"

#include "processor/dsp/ExpStep.h"
#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// log(19) + 1.6·log(10).
const double sustainedLogBase = std::log (19.0) + 1.6 * std::log (10.0);
} // namespace

double opticalCurve (double levelDb, double thresholdDb, bool limitMode) noexcept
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

double TT2AOpticalCell::coef (double timeMs) const noexcept
{
    return oneMinusExpNegative (msPerSample / timeMs);
}

void TT2AOpticalCell::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    msPerSample = 1000.0 / rate;
    riseStep = maxRiseDbPerMs * 1000.0 / rate;
    litUpCoef = coef (600.0);
    litDownCoef = coef (1200.0);
    litKickCoef = coef (2.0);
    peakCoef = coef (5.0);
    fastAttackCoef = coef (0.35);
    followUpCoef = coef (25.0);
    followDownCoef = coef (1100.0);
    blendCoef = coef (2.0);
    reset();
}

void TT2AOpticalCell::reset() noexcept
{
    fast = slow = overTime = peakMemory = lit = slowFollow = output = 0.0;
    blend = 0.55;
}

double TT2AOpticalCell::process (double level, double thresholdDb, bool limitMode) noexcept
{
    const double t = opticalCurve (level > 1e-7 ? fastGainToDb (level) : -140.0, thresholdDb, limitMode);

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
        // 19·(10/m)^1.6 as one exponential.
        const double sustained = std::min (std::max (fastExp (sustainedLogBase - 1.6 * fastLog (std::max (0.5, m))), 3.0), 80.0);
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
