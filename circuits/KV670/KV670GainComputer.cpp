#include "KV670GainComputer.h"

#include "KV670Tables.h"

#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>

KV670Trim kv670TrimAt (double position) noexcept
{
    using kv670tables::trim;
    const double v = std::clamp (position, 0.0, 1.0);

    // Segment i holds v: the count of the inner grid positions strictly below it.
    int i = 0;
    for (int k = 1; k <= kv670tables::trimRowCount - 2; ++k)
        if (trim[(size_t) k].position < v)
            i = k;

    const auto& lo = trim[(size_t) i];
    const auto& hi = trim[(size_t) i + 1];
    const double t = (v - lo.position) / (hi.position - lo.position);

    KV670Trim result;
    result.offsetDb = lo.offsetDb + t * (hi.offsetDb - lo.offsetDb);
    result.kneeDb = lo.kneeDb + t * (hi.kneeDb - lo.kneeDb);
    result.scale = lo.scale + t * (hi.scale - lo.scale);

    if (std::abs (v - kv670tables::trimCentre) < 1e-6)
        result = KV670Trim {};

    return result;
}

double kv670StaticCurve (double level, double thresholdDb, double kneeDb, double scale) noexcept
{
    return kv670StaticCurveDb (level > 1e-6 ? 20.0 * std::log10 (level) : -120.0, thresholdDb, kneeDb, scale);
}

double kv670StaticCurveDb (double levelDb, double thresholdDb, double kneeDb, double scale) noexcept
{
    const double u = levelDb - thresholdDb;
    if (! (u > 0.0))
        return 0.0;
    const double reduction = (u - kneeDb * (1.0 - fastExp (-u / kneeDb))) * scale;
    return std::clamp (-reduction, -60.0, 0.0);
}

KV670DetectorTiming kv670DetectorTiming (int timeConstant, double sampleRate,
                                         double attackOverride, double releaseOverrideMs) noexcept
{
    const int row = std::clamp (timeConstant - 1, 0, kv670tables::timeConstantCount - 1);
    const auto& tc = kv670tables::timeConstants[(size_t) row];
    const double attack = attackOverride > 0.0 ? attackOverride : tc.attack;
    const double releaseMs = releaseOverrideMs > 0.0 ? releaseOverrideMs : tc.releaseMs;

    KV670DetectorTiming timing;
    timing.attackStep = 4420.0 / (attack * sampleRate);
    timing.releaseCoefficient = releaseMs > 0.0 ? std::exp (-1000.0 / (releaseMs * sampleRate)) : 1.0;
    return timing;
}

void kv670Detector (KV670Envelope& envelope, double level, const KV670DetectorTiming& timing,
                    double thresholdDb, double attackWeight, double kneeDb, double scale) noexcept
{
    // Both levels are read in dB with a floor of 1e-7 (-140 dB).
    const double e = std::max (-140.0, envelope.db);
    const double x = fastGainToDb (std::max (1e-7, level));
    double next;

    if (level > envelope.linear)
    {
        // A small overshoot rises almost exponentially, a large one much faster.
        const double step = timing.attackStep * attackWeight;
        next = std::min (x, e + step * (fastExp (std::min (40.0, x - e) / 5.2) - 1.0));
    }
    else
    {
        const double oneMinusC = 1.0 - timing.releaseCoefficient;
        const double floorDb = std::max (thresholdDb - 20.0, x);
        const double u = e - thresholdDb;

        if (u > 0.0)
        {
            // Let the reduction fall by 1 - c, mapped back to the level through the curve's slope.
            const double ex = fastExp (-u / kneeDb);
            const double reduction = (u - kneeDb * (1.0 - ex)) * scale;
            const double slope = std::max (0.05, (1.0 - ex) * scale);
            next = std::max (floorDb, e - oneMinusC * reduction / slope);
        }
        else
        {
            next = e + oneMinusC * (floorDb - e);
        }
    }

    envelope.db = next;
    envelope.linear = fastDbToGain (next);
}
