#include "BrovaneDigital.h"

#include "BrovaneDigitalTables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double ln10 = 2.302585092994045684;

// 1 - exp(-ln 10 / c): the per-sample step that covers 90 % of a gap in c samples.
double stepForSamples (double c) noexcept
{
    return c <= 1.0e-6 ? 1.0 : 1.0 - std::exp (-ln10 / c);
}

int roundHalfAway (double x) noexcept
{
    return (int) std::lround (x);
}

double sanitised (float x) noexcept
{
    return std::isfinite (x) ? (double) x : 0.0;
}
} // namespace

BrovaneDigital::BrovaneDigital()
{
    needle.setShape (brovaneDigitalTables::needleShape);
    needle.sampleRate = sampleRate;

    highPassL.highPass = highPassR.highPass = true;
    updateSideChainFilters();
    // Sized for the default rate so that a block processed before prepare is still safe.
    sizeBuffers();
    recompute();
    reset();
}

void BrovaneDigital::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);

    highPassL.reset();
    highPassR.reset();
    lowPassL.reset();
    lowPassR.reset();
    updateSideChainFilters();

    needle.setShape (brovaneDigitalTables::needleShape);
    needle.sampleRate = sampleRate;

    sizeBuffers();
    recompute();
    reset();
}

void BrovaneDigital::sizeBuffers()
{
    lookahead = roundHalfAway (0.0015 * sampleRate);
    if (lookahead < 2)
        lookahead = 1;
    averageLength = roundHalfAway (0.000625 * sampleRate) + 2;

    delayL.assign ((size_t) lookahead, 0.0);
    delayR.assign ((size_t) lookahead, 0.0);
    int capacity = 1;
    while (capacity < lookahead + 1)
        capacity *= 2;
    windowQueue.assign ((size_t) capacity, WindowEntry {});
    windowMask = capacity - 1;
    averager1.assign ((size_t) averageLength, 1.0);
    averager2.assign ((size_t) averageLength, 1.0);
}

void BrovaneDigital::reset()
{
    grEnvelope = 0.0;
    slowEnvelope = 0.0;

    std::fill (delayL.begin(), delayL.end(), 0.0);
    std::fill (delayR.begin(), delayR.end(), 0.0);
    delayPosition = 0;

    // An empty window reads as zeros: one zero entry stamped just before the first sample.
    windowQueue[0] = { 0.0, -1 };
    queueHead = 0;
    queueCount = 1;
    windowStamp = 0;
    heldReduction = 0.0;
    heldGain = 1.0;

    std::fill (averager1.begin(), averager1.end(), 1.0);
    std::fill (averager2.begin(), averager2.end(), 1.0);
    sum1 = sum2 = (double) averageLength;
    averagePosition = 0;

    highPassL.reset();
    highPassR.reset();
    lowPassL.reset();
    lowPassR.reset();

    needle.reset();
    meterValue = 0.0;
}

void BrovaneDigital::updateSideChainFilters() noexcept
{
    highPassL.a = highPassR.a = OnePoleFilter::coefficientFor (scHighPassHz, sampleRate);
    lowPassL.a = lowPassR.a = OnePoleFilter::coefficientFor (scLowPassHz, sampleRate);
}

void BrovaneDigital::recompute() noexcept
{
    namespace T = brovaneDigitalTables;

    if (! (sampleRate > 0.0))
        return;

    // Attack and release in samples; a longer attack shortens both a little.
    const double a = std::max (1.0e-5, attackTime);
    const double f = std::sqrt (std::clamp ((attackTime - 0.00005) / 0.10855, 0.0, 1.0));
    attackSamples = (1.0 - 0.22 * f) * a * ln10 * sampleRate;

    const double d = std::max (1.0e-4, releaseTime) * ln10 * 0.55;
    releaseSamples = std::max (0.1 * d, d - 0.081 * f) * sampleRate;
    releaseCoef = stepForSamples (releaseSamples);

    slowRiseCoef = stepForSamples (2.0 * sampleRate + 100.0 * attackSamples);
    slowFallCoef = stepForSamples (0.2 * sampleRate + releaseSamples);

    // Release position 0..1 on the logarithmic release grid.
    {
        const double* G = T::releasePositionGrid;
        const double h = std::clamp (releaseTime * 1000.0, G[0], G[T::numReleasePositions - 1]);
        int i = 0;
        for (int k = 1; k <= 4; ++k)
            if (G[k] < h)
                ++i;
        releasePosition = 0.2 * (i + std::log (h / G[i]) / std::log (G[i + 1] / G[i]));
    }

    // Slope: interpolated on the ratio grid in log ratio.
    {
        const double* R = T::ratioGrid;
        const double* S = T::slopeTable;
        const double r = std::clamp (ratio, 1.0, 40.0);
        int j = 0;
        while (j < T::numRatios - 2 && r > R[j + 1])
            ++j;
        const double t = std::clamp ((std::log (r) - std::log (R[j])) / (std::log (R[j + 1]) - std::log (R[j]) + 1.0e-12), 0.0, 1.0);
        slope = S[j] + t * (S[j + 1] - S[j]);
    }

    // Knee: two neighbouring rows and the weight between them.
    {
        const double k = 36.0 * knee;
        kneeRow = k <= 9.0 ? 0 : (k <= 18.0 ? 1 : 2);
        kneeWeight = std::clamp ((k - T::kneeGrid[kneeRow]) / (T::kneeGrid[kneeRow + 1] - T::kneeGrid[kneeRow]), 0.0, 1.0);
        static_assert (std::tuple_size<decltype (kneeBlend)>::value == (size_t) T::kneeColumns);
        const double* lower = T::kneeCurves[kneeRow];
        const double* upper = T::kneeCurves[kneeRow + 1];
        for (size_t i = 0; i < kneeBlend.size(); ++i)
            kneeBlend[i] = kneeWeight == 0.0 ? lower[i] : lower[i] + kneeWeight * (upper[i] - lower[i]);
        const double tailLower = T::kneeTailExtra[kneeRow], tailUpper = T::kneeTailExtra[kneeRow + 1];
        kneeBlendTail = kneeWeight == 0.0 ? tailLower : tailLower + kneeWeight * (tailUpper - tailLower);
        buildKneeSegments();
    }

    // Extra depth at high reduction, fading out for slow attacks.
    {
        const double attackMs = attackTime * 1000.0;
        const double s = attackMs <= 10.0 ? 1.0 : std::exp (-std::pow ((attackMs - 10.0) / 60.0, 1.4));
        extraDepth = std::pow (std::max (0.05, slope) / 0.766, 0.65) * s;
    }
}

double BrovaneDigital::kneeCurveLookup (int row, double x) noexcept
{
    namespace T = brovaneDigitalTables;
    row = std::clamp (row, 0, T::numKneeRows - 1);
    return kneeTableLookup (T::kneeCurves[row], T::kneeTailExtra[row], x);
}

double BrovaneDigital::kneeTableLookup (const double* P, double tailExtra, double x) noexcept
{
    namespace T = brovaneDigitalTables;

    if (! (x > T::kneeLowestOvershoot)) // also catches NaN
        return 0.0;
    if (x >= T::kneeHighestOvershoot)
        return (x - 20.0) + P[T::kneeColumns - 1] + std::max (0.0, x - 26.0) * tailExtra;

    const double a = x - T::kneeLowestOvershoot;
    const int i = std::min ((int) a, T::kneeColumns - 2);
    const double t = a - i;
    const double p0 = i == 0 ? 0.0 : P[i - 1];
    const double p1 = P[i];
    const double p2 = P[i + 1];
    const double p3 = i + 2 < T::kneeColumns ? P[i + 2] : 2.0 * p2 - p1;

    return p1 + t / 2.0 * ((p2 - p0) + t * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) + t * t * (3.0 * (p1 - p2) + p3 - p0));
}

void BrovaneDigital::buildKneeSegments() noexcept
{
    namespace T = brovaneDigitalTables;
    const double* P = kneeBlend.data();
    for (int i = 0; i < T::kneeColumns - 1; ++i)
    {
        // The Catmull-Rom spline through p1 and p2, with the end points the lookup assumes.
        const double p0 = i == 0 ? 0.0 : P[i - 1];
        const double p1 = P[i];
        const double p2 = P[i + 1];
        const double p3 = i + 2 < T::kneeColumns ? P[i + 2] : 2.0 * p2 - p1;
        auto& c = kneeSegments[(size_t) i];
        c[0] = slope * p1;
        c[1] = slope * 0.5 * (p2 - p0);
        c[2] = slope * 0.5 * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3);
        c[3] = slope * 0.5 * (3.0 * (p1 - p2) + p3 - p0);
    }
}

double BrovaneDigital::kneeReduction (double x) const noexcept
{
    namespace T = brovaneDigitalTables;

    if (! (x > T::kneeLowestOvershoot)) // also catches NaN
        return 0.0;
    if (x >= T::kneeHighestOvershoot)
        return slope * ((x - 20.0) + kneeBlend[T::kneeColumns - 1] + std::max (0.0, x - 26.0) * kneeBlendTail);

    const double a = x - T::kneeLowestOvershoot;
    const int i = std::min ((int) a, T::kneeColumns - 2);
    const double t = a - i;
    const auto& c = kneeSegments[(size_t) i];
    return c[0] + t * (c[1] + t * (c[2] + t * c[3]));
}

void BrovaneDigital::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    // The loop works on local copies of the settings and the running state: written through
    // the buffers' pointers, members would be reloaded from memory on every sample.
    const bool useHighPass = scHighPassHz > 25.0;
    const bool useLowPass = scLowPassHz < 19000.0;
    const bool external = scExternal, listen = scListen, autoReleaseOn = autoRelease;
    const double gainIn = inputGain, makeupGain = makeup, wet = mix, thresholdDb = threshold, depth = extraDepth;
    const double rate = sampleRate, attack = attackSamples, release = releaseCoef, position = releasePosition;
    const double slowRise = slowRiseCoef, slowFall = slowFallCoef;
    const double inverseInput = gainIn != 0.0 ? 1.0 / gainIn : 0.0;
    const double inverseLength = 1.0 / (double) averageLength;
    const double attackSpan = 0.025 * rate - 0.2 * attack;

    double gr = grEnvelope, slow = slowEnvelope, autoSamples = autoReleaseSamples;
    double heldDb = heldReduction, heldLinear = heldGain;
    double s1 = sum1, s2 = sum2;
    int averageAt = averagePosition, delayAt = delayPosition;
    double* const average1 = averager1.data();
    double* const average2 = averager2.data();
    double* const delayedL = delayL.data();
    double* const delayedR = delayR.data();
    const int length = averageLength, window = lookahead;

    WindowEntry* const queue = windowQueue.data();
    const int mask = windowMask;
    int head = queueHead, count = queueCount;
    int64_t stamp = windowStamp;

    for (int n = 0; n < numSamples; ++n)
    {
        if (! std::isfinite (left[n]))
            left[n] = 0.0f;
        if (! std::isfinite (right[n]))
            right[n] = 0.0f;

        const double xL = (double) left[n] * gainIn;
        const double xR = (double) right[n] * gainIn;

        double dL = xL, dR = xR;
        if (external)
        {
            if (sideLeft != nullptr)
                dL = sanitised (sideLeft[n]);
            if (sideRight != nullptr)
                dR = sanitised (sideRight[n]);
        }
        if (! std::isfinite (dL))
            dL = 0.0;
        if (! std::isfinite (dR))
            dR = 0.0;

        if (useHighPass)
        {
            dL = highPassL.process (dL);
            dR = highPassR.process (dR);
        }
        if (useLowPass)
        {
            dL = lowPassL.process (dL);
            dR = lowPassR.process (dR);
        }

        // Gain computer.
        const double level = (20.0 / ln10) * std::log (std::max (1.0e-7, std::max (std::abs (dL), std::abs (dR))));
        double v = kneeReduction (level - thresholdDb);
        if (v > 0.0)
            v += (1.0 - std::exp (-v / 3.0)) * depth;

        // Slow floor of the reduction.
        {
            double coef;
            if (v <= slow)
                coef = autoReleaseOn ? stepForSamples (0.2 * rate + autoSamples) : slowFall;
            else
                coef = slowRise;
            slow += (v - slow) * coef;
        }

        // Main envelope: large attack steps run at nearly the attack time, small ones slower.
        {
            const double w = std::max (slow, v);
            double coef;
            if (gr < w)
            {
                const double c = std::exp (std::max (-25.0, gr - w)) * attackSpan + attack;
                coef = stepForSamples (c);
            }
            else if (autoReleaseOn)
            {
                autoSamples = (std::min (0.6 * std::pow (std::max (0.0, gr) / 48.0, 0.45), 1.0) * 0.4 + 0.05)
                              * (1.5 * position + 0.25) * rate;
                coef = stepForSamples (autoSamples);
            }
            else
            {
                coef = release;
            }
            gr += (w - gr) * coef;
        }

        // Lookahead: the deepest reduction of the window (older entries that are not larger can
        // never be the maximum again), then two moving averages.
        while (count > 0 && ! (queue[(head + count - 1) & mask].value > gr))
            --count;
        queue[(head + count) & mask] = { gr, stamp };
        ++count;
        while (queue[head].stamp <= stamp - window)
        {
            head = (head + 1) & mask;
            --count;
        }
        ++stamp;

        const double held = queue[head].value;
        if (held != heldDb) // the window maximum often holds for many samples
        {
            heldDb = held;
            heldLinear = std::exp (held * (-ln10 / 20.0));
        }
        const double g = heldLinear;

        s1 += g - average1[averageAt];
        average1[averageAt] = g;
        const double firstAverage = s1 * inverseLength;
        s2 += firstAverage - average2[averageAt];
        average2[averageAt] = firstAverage;
        averageAt = averageAt + 1 < length ? averageAt + 1 : 0;
        const double gain = std::min (std::max (s2 * inverseLength, 0.0), 1.0);

        // Audio delay of lookahead - 1 samples.
        delayedL[delayAt] = xL;
        delayedR[delayAt] = xR;
        delayAt = delayAt + 1 < window ? delayAt + 1 : 0;
        const double yL = delayedL[delayAt];
        const double yR = delayedR[delayAt];

        double outL, outR;
        if (listen)
        {
            outL = dL;
            outR = dR;
        }
        else
        {
            const double dryL = yL * inverseInput;
            const double dryR = yR * inverseInput;
            outL = dryL + (gain * yL * makeupGain - dryL) * wet;
            outR = dryR + (gain * yR * makeupGain - dryR) * wet;
        }

        const float fl = (float) outL;
        const float fr = (float) outR;
        left[n] = std::isfinite (fl) ? fl : 0.0f;
        right[n] = std::isfinite (fr) ? fr : 0.0f;
    }

    grEnvelope = gr;
    slowEnvelope = slow;
    autoReleaseSamples = autoSamples;
    heldReduction = heldDb;
    heldGain = heldLinear;
    sum1 = s1;
    sum2 = s2;
    averagePosition = averageAt;
    delayPosition = delayAt;
    queueHead = head;
    queueCount = count;
    windowStamp = stamp;

    meterValue = needle.process (-grEnvelope, numSamples);
}

void BrovaneDigital::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void BrovaneDigital::setRatio (double value)
{
    if (! std::isfinite (value))
        return;
    const double r = std::max (value, 1.0);
    if (r != ratio)
    {
        ratio = r;
        recompute();
    }
}

void BrovaneDigital::setKnee (double value)
{
    if (! std::isfinite (value))
        return;
    const double k = std::clamp (value, 0.0, 1.0);
    if (k != knee)
    {
        knee = k;
        recompute();
    }
}

void BrovaneDigital::setAttack (double ms)
{
    if (! std::isfinite (ms))
        return;
    if (ms > 100.0)
        ms = 100.0 + 1.5 * (ms - 100.0);
    const double t = std::clamp (ms, 0.01, 250.0) / 1000.0;
    if (t != attackTime)
    {
        attackTime = t;
        recompute();
    }
}

void BrovaneDigital::setRelease (double ms)
{
    if (! std::isfinite (ms))
        return;
    const double t = std::clamp (ms, 20.0, 2000.0) / 1000.0;
    if (t != releaseTime)
    {
        releaseTime = t;
        recompute();
    }
}

void BrovaneDigital::setAutoRelease (bool on) { autoRelease = on; }

void BrovaneDigital::setScHighPass (double hz)
{
    if (std::isfinite (hz) && hz != scHighPassHz)
    {
        scHighPassHz = hz;
        updateSideChainFilters();
    }
}

void BrovaneDigital::setScLowPass (double hz)
{
    if (std::isfinite (hz) && hz != scLowPassHz)
    {
        scLowPassHz = hz;
        updateSideChainFilters();
    }
}

double BrovaneDigital::staticCurve (double inputDb) const
{
    return inputDb - kneeReduction (inputDb - threshold);
}

double BrovaneDigital::getGainReduction() const { return -grEnvelope; }
CircuitTraits BrovaneDigital::getTraits() const { return circuitTraitsFor (circuitBrovaneDigital); }
int BrovaneDigital::getLatency() const { return lookahead - 1; }
