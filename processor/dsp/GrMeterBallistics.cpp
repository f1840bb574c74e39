/*
 * Moves a needle toward the gain reduction in closed-form steps, one per call, so the result does
 * not depend on a small integration step. Each call first drops cached factors that no longer
 * match the configuration, then takes either the first-order law or the second-order one. The
 * latter records the input in a stamped ring, picks a delayed target from it and solves the motion
 * from the present position and velocity. Exponentials and sines are cached per block length and
 * direction.
 */
#include "GrMeterBallistics.h"

#include <algorithm>
#include <cmath>

void GrMeterBallistics::reset() noexcept
{
    position = 0.0;
    velocity = 0.0;
    history.fill (Entry {});
    writeIndex = 0;
    sampleCount = 0;
    // Forces a full search on the next call, which is why delayedIndex can keep its old value.
    delayedStamp = -1;
}

void GrMeterBallistics::rebuildSteps() noexcept
{
    // The delay is not in the key because no cached factor depends on it.
    stepKey = { sampleRate, omega, damping, riseFactor, time };
    for (auto& direction : steps)
        for (auto& entry : direction)
            entry.valid = false;
    for (int rising = 0; rising < 2; ++rising)
    {
        const double w = rising != 0 ? omega * riseFactor : omega;
        const double s = damping * w;
        // Damping above 1 gives NaN here, but process reads this value only when damping is below
        // 1.
        dampedFrequency[(size_t) rising] = w * std::sqrt (1.0 - damping * damping);
        overdampedRoot[(size_t) rising] = std::sqrt (std::max (0.0, s * s - w * w));
    }
}

// Returns the cached factors for a length of up to 64 samples, calling fill on first use only.
// Longer blocks share one scratch entry that is never marked valid, so they are recomputed each
// time.
template <typename Fill>
const GrMeterBallistics::Step& GrMeterBallistics::stepFor (int numSamples, bool rising, Fill&& fill) noexcept
{
    Step* step = &untabulated;
    if (numSamples <= maxTabulatedLength)
    {
        step = &steps[rising ? 1 : 0][(size_t) numSamples];
        if (step->valid)
            return *step;
    }
    fill (*step, (double) numSamples / sampleRate);
    step->valid = step != &untabulated;
    return *step;
}

double GrMeterBallistics::process (double grDb, int numSamples) noexcept
{
    if (numSamples <= 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return position;
    if (! std::isfinite (grDb))
        grDb = 0.0;

    refreshSteps();

    if (time <= 0.03)
    {
        const double e = time > 0.0 ? stepFor (numSamples, false, [this] (Step& step, double dt) { step.E = std::exp (-dt / time); }).E
                                    : 0.0;
        position = (1.0 - e) * grDb + e * position;
        if (! std::isfinite (position))
            position = grDb;
        return position;
    }

    // Counting before storing makes every written stamp at least 1, which keeps 0 free to mean an
    // empty slot.
    sampleCount += numSamples;
    history[(size_t) writeIndex] = { grDb, sampleCount };
    writeIndex = (writeIndex + 1) & (historySize - 1);

    // The newest input at least `delay` old, or the oldest one kept. Stamps rise along the ring,
    // so while the threshold does not fall and the last answer is still held, the answer moves
    // only forward from it; otherwise the ring is searched back from the newest entry.
    const int64_t threshold = sampleCount - (int64_t) (delay * sampleRate);
    constexpr int mask = historySize - 1;
    // The stamp comparison catches a held slot that newer input has since overwritten.
    if (delayedStamp < 0 || threshold < delayedThreshold || history[(size_t) delayedIndex].stamp != delayedStamp)
    {
        int found = (writeIndex - 1) & mask;
        for (int back = 1; back <= historySize; ++back)
        {
            const int index = (writeIndex - back) & mask;
            if (history[(size_t) index].stamp == 0)
                break;
            found = index;
            if (history[(size_t) index].stamp <= threshold)
                break;
        }
        delayedIndex = found;
    }
    else
    {
        // writeIndex is the slot to be overwritten next, so reaching it means the newest entry has
        // been passed. With 64-sample blocks at 44100 Hz and a 0.02 s delay, a count of 1280 gives
        // threshold 398 and selects stamp 384.
        for (int next = (delayedIndex + 1) & mask; next != writeIndex && history[(size_t) next].stamp <= threshold;
             next = (next + 1) & mask)
            delayedIndex = next;
    }
    delayedStamp = history[(size_t) delayedIndex].stamp;
    delayedThreshold = threshold;
    const double target = history[(size_t) delayedIndex].value;

    const bool rising = target > position;
    const double w = rising ? omega * riseFactor : omega;
    const double zeta = damping;
    const double s = zeta * w;
    const double d = position - target;
    const double v = velocity;
    double newPosition;
    double newVelocity;

    if (zeta < 1.0)
    {
        const double wd = dampedFrequency[rising ? 1 : 0];
        const Step& step = stepFor (numSamples, rising, [s, wd] (Step& entry, double dt) {
            entry.E = std::exp (-s * dt);
            entry.C = std::cos (wd * dt);
            entry.S = std::sin (wd * dt);
        });
        const double E = step.E, C = step.C, S = step.S;
        // Exact decaying oscillation about a target held constant for the block; d and v are its
        // starting offset and velocity.
        newPosition = target + E * (C * d + S * (d * s + v) / wd);
        newVelocity = E * (C * v - S * (w * w * d + v * s) / wd);
    }
    else
    {
        const double q = overdampedRoot[rising ? 1 : 0];
        if (q <= 1e-9 * w)
        {
            // Critically damped: the two poles coincide and the two-pole form would divide by 0.
            const double dt = (double) numSamples / sampleRate;
            const double E = stepFor (numSamples, rising, [s] (Step& entry, double t) { entry.E = std::exp (-s * t); }).E;
            const double k = v + s * d;
            newPosition = target + (d + k * dt) * E;
            newVelocity = (v - s * k * dt) * E;
        }
        else
        {
            // Both poles are real and p1 decays more slowly. With w = 10 and damping 1.25, s is
            // 12.5 and q is 7.5, giving -5 and -20; r is the part of d carried by p1.
            const double p1 = q - s;
            const double p2 = -s - q;
            const double r = (v - p2 * d) / (p1 - p2);
            const Step& step = stepFor (numSamples, rising, [p1, p2] (Step& entry, double dt) {
                entry.E = std::exp (p1 * dt);
                entry.C = std::exp (p2 * dt);
            });
            const double e1 = step.E, e2 = step.C;
            newPosition = target + r * e1 + (d - r) * e2;
            newVelocity = (d - r) * p2 * e2 + r * p1 * e1;
        }
    }

    // A configuration that cannot move the needle (no stiffness) leaves it on the target.
    if (! std::isfinite (newPosition) || ! std::isfinite (newVelocity))
    {
        newPosition = target;
        newVelocity = 0.0;
    }

    position = newPosition;
    velocity = newVelocity;
    // An underdamped needle can overshoot 0 dB, so it stops there and loses its upward velocity.
    if (position > 0.0)
    {
        position = 0.0;
        if (velocity > 0.0)
            velocity = 0.0;
    }
    return position;
}
