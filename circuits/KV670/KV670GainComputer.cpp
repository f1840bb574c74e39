/*
 * Turns control settings into the numbers the detector and curve run on: trim positions are
 * interpolated from a table, time constants become per-sample steps, and single levels go through
 * the paired curve.
 */
#include "KV670GainComputer.h"

#include "KV670Tables.h"

#include <algorithm>
#include <cmath>

KV670Trim kv670TrimAt (double position) noexcept
{
    using kv670tables::trim;
    const double v = std::clamp (position, 0.0, 1.0);

    // Segment i holds v: the count of the inner grid positions strictly below it.
    int i = 0;
    // Stopping at trimRowCount - 2 keeps row i + 1 inside the table, even at v = 1.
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

    // Within 1e-6 of the centre the struct's defaults (0 dB, 10 dB, 1) replace the interpolated
    // values exactly.
    if (std::abs (v - kv670tables::trimCentre) < 1e-6)
        result = KV670Trim {};

    return result;
}

double kv670StaticCurve (double level, double thresholdDb, double kneeDb, double scale) noexcept
{
    // The floor keeps log10 away from zero and joins smoothly, since 1e-6 is -120 dB.
    const double levelDb = level > 1e-6 ? 20.0 * std::log10 (level) : -120.0;
    double result[2];
    // Both lanes receive the same values, so either holds the answer.
    kv670StaticCurveDb (levelDb, thresholdDb, kneeDb, scale).store (result);
    return result[0];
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
    // 100 ms at 48 kHz gives exp(-1/4800), about 0.99979; without a positive time, 1.0 stops the
    // release.
    timing.releaseCoefficient = releaseMs > 0.0 ? std::exp (-1000.0 / (releaseMs * sampleRate)) : 1.0;
    return timing;
}
