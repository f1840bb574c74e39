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

namespace
{
// a in the lanes where the mask is set, else b.
DoublePair choose (DoublePair mask, DoublePair a, DoublePair b) noexcept
{
    return DoublePair (_mm_or_pd (_mm_and_pd (mask.v, a.v), _mm_andnot_pd (mask.v, b.v)));
}

DoublePair greater (DoublePair a, DoublePair b) noexcept
{
    return DoublePair (_mm_cmpgt_pd (a.v, b.v));
}

DoublePair lanes (double a, double b) noexcept
{
    return DoublePair (_mm_set_pd (b, a));
}
} // namespace

double kv670StaticCurve (double level, double thresholdDb, double kneeDb, double scale) noexcept
{
    const double levelDb = level > 1e-6 ? 20.0 * std::log10 (level) : -120.0;
    double result[2];
    kv670StaticCurveDb (levelDb, thresholdDb, kneeDb, scale).store (result);
    return result[0];
}

DoublePair kv670StaticCurveDb (DoublePair levelDb, DoublePair thresholdDb, DoublePair kneeDb, DoublePair scale) noexcept
{
    const DoublePair u = levelDb - thresholdDb;
    const DoublePair reduction = (u - kneeDb * (DoublePair (1.0) - fastExp (-u / kneeDb))) * scale;
    return choose (greater (u, 0.0), pairClamp (-reduction, -60.0, 0.0), 0.0);
}

DoublePair kv670CurveInput (const KV670Envelope& a, const KV670Envelope& b) noexcept
{
    return choose (greater (lanes (a.linear, b.linear), 1e-6), lanes (a.db, b.db), -120.0);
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

void kv670Detector (KV670Envelope& a, KV670Envelope& b, DoublePair level, const KV670DetectorTiming& timingA,
                    const KV670DetectorTiming& timingB, DoublePair thresholdDb, double attackWeight, DoublePair kneeDb,
                    DoublePair scale) noexcept
{
    // Both levels are read in dB with a floor of 1e-7 (-140 dB).
    const DoublePair e = pairMax (-140.0, lanes (a.db, b.db));
    const DoublePair x = fastGainToDb (pairMax (1e-7, level));

    // Both laws are worked out and one is kept (the choice follows the programme from sample to
    // sample, so a branch on it would often be mispredicted). They share one exponential, whose
    // argument is the attack's or the release's; the unused law's values stay finite.
    const DoublePair attacking = greater (level, lanes (a.linear, b.linear));
    const DoublePair u = e - thresholdDb;
    const DoublePair ex = fastExp (choose (attacking, pairMin (40.0, x - e) / DoublePair (5.2), -u / kneeDb));

    // Attack: a small overshoot rises almost exponentially, a large one much faster.
    const DoublePair step = lanes (timingA.attackStep * attackWeight, timingB.attackStep * attackWeight);
    const DoublePair attack = pairMin (x, e + step * (ex - DoublePair (1.0)));

    // Release above the threshold: let the reduction fall by 1 - c, mapped back to the level
    // through the curve's slope; below it, move toward the floor.
    const DoublePair oneMinusC = lanes (1.0 - timingA.releaseCoefficient, 1.0 - timingB.releaseCoefficient);
    const DoublePair floorDb = pairMax (thresholdDb - DoublePair (20.0), x);
    const DoublePair reduction = (u - kneeDb * (DoublePair (1.0) - ex)) * scale;
    const DoublePair slope = pairMax (0.05, (DoublePair (1.0) - ex) * scale);
    const DoublePair releaseAbove = pairMax (floorDb, e - oneMinusC * reduction / slope);
    const DoublePair releaseBelow = e + oneMinusC * (floorDb - e);

    const DoublePair next = choose (attacking, attack, choose (greater (u, 0.0), releaseAbove, releaseBelow));
    const DoublePair linear = fastDbToGain (next);
    double nextDb[2], nextLinear[2];
    next.store (nextDb);
    linear.store (nextLinear);
    a.db = nextDb[0];
    b.db = nextDb[1];
    a.linear = nextLinear[0];
    b.linear = nextLinear[1];
}
