#include "BrovaneDigital.h"

#include "BrovaneDigitalTables.h"
#include "SuffixMaxima.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(KV5R_SIMD)
#include <immintrin.h>
#endif

namespace
{
constexpr double ln10 = 2.302585092994045684;

// 1 - exp(-ln 10 / c): the per-sample step that covers 90 % of a gap in c samples.
double stepForSamples (double c) noexcept
{
    return c <= 1.0e-6 ? 1.0 : 1.0 - fastExp (-ln10 / c);
}

// a where x <= y, else b, without a branch (the comparison follows the programme).
double chooseIfNotAbove (double x, double y, double a, double b) noexcept
{
#if defined(KV5R_SIMD)
    const __m128d m = _mm_cmple_sd (_mm_set_sd (x), _mm_set_sd (y));
    return _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (m, _mm_set_sd (a)), _mm_andnot_pd (m, _mm_set_sd (b))));
#else
    return x <= y ? a : b;
#endif
}

int roundHalfAway (double x) noexcept
{
    return (int) std::lround (x);
}

double sanitised (float x) noexcept
{
    return std::isfinite (x) ? (double) x : 0.0;
}

// Samples n and n + 1 of p as doubles; a lane at or past count reads 0.
DoublePair loadTwo (const float* p, int n, int count) noexcept
{
#if defined(KV5R_SIMD)
    __m128 two;
    if (n + 1 < count)
    {
        long long bits; // the two floats as one unaligned 64-bit load
        std::memcpy (&bits, p + n, sizeof bits);
        two = _mm_castsi128_ps (_mm_cvtsi64_si128 (bits));
    }
    else
        two = _mm_load_ss (p + n);
    return DoublePair (_mm_cvtps_pd (two));
#else
    return DoublePair::lanes ((double) p[n], n + 1 < count ? (double) p[n + 1] : 0.0);
#endif
}

// Both lanes as floats into p[n] and p[n + 1], a lane that is not finite as 0; a lane at or
// past count is not written.
void storeTwo (float* p, int n, int count, DoublePair x) noexcept
{
#if defined(KV5R_SIMD)
    const __m128 f = _mm_cvtpd_ps (x.v);
    const __m128i finite = _mm_cmplt_epi32 (_mm_and_si128 (_mm_castps_si128 (f), _mm_set1_epi32 (0x7fffffff)), _mm_set1_epi32 (0x7f800000));
    const __m128 kept = _mm_and_ps (f, _mm_castsi128_ps (finite));
    if (n + 1 < count)
        _mm_storel_pi (reinterpret_cast<__m64*> (p + n), kept);
    else
        _mm_store_ss (p + n, kept);
#else
    float f[2];
    x.storeFloats (f[0], f[1]);
    for (int k = 0; k < 2 && n + k < count; ++k)
        p[n + k] = std::isfinite (f[k]) ? f[k] : 0.0f;
#endif
}
} // namespace

BrovaneDigital::BrovaneDigital()
{
    limitEncoding (SimdEncoding::avx512);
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

    inputL.prepare (lookahead - 1);
    inputR.prepare (lookahead - 1);
    windowValues.assign ((size_t) lookahead + 1, 0.0);
    gains.prepare (averageLength);
    firstAverages.prepare (averageLength);
}

void BrovaneDigital::RunningLine::prepare (int keepCount)
{
    keep = keepCount;
    values.assign ((size_t) (2 * keep + 1024 + Stretch::length + 1), 0.0);
    end = keep;
}

void BrovaneDigital::RunningLine::fill (double value) noexcept
{
    std::fill (values.begin(), values.begin() + keep, value);
    end = keep;
}

double* BrovaneDigital::RunningLine::room() noexcept
{
    if (end + Stretch::length + 1 > (int) values.size())
    {
        // The line holds at least 2·keep before end here, so the two runs do not overlap.
        std::memcpy (values.data(), values.data() + end - keep, sizeof (double) * (size_t) keep);
        end = keep;
    }
    return values.data() + end;
}

void BrovaneDigital::reset()
{
    grEnvelope = 0.0;
    slowEnvelope = 0.0;
    pastEnvelope.fill (0.0);

    inputL.fill (0.0);
    inputR.fill (0.0);

    // An empty window reads as zeros: the previous block's maxima are all 0.
    std::fill (windowValues.begin(), windowValues.end(), 0.0);
    windowValues[(size_t) lookahead] = -std::numeric_limits<double>::infinity();
    windowPlace = 0;
    windowPrefix = -std::numeric_limits<double>::infinity();

    gains.fill (1.0);
    firstAverages.fill (1.0);
    sum1 = sum2 = (double) averageLength;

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

    // A new attack law makes every tabulated attack segment stale.
    const double span = 0.025 * sampleRate - 0.2 * attackSamples;
    if (span != attackTableSpan || attackSamples != attackTableSamples)
    {
        attackTableSpan = span;
        attackTableSamples = attackSamples;
        ++attackGeneration;
    }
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

void BrovaneDigital::buildAttackSegment (int i) noexcept
{
    attackTable.generation[(size_t) i] = attackGeneration;
    double& c0 = attackTable.c[0][(size_t) i];
    double& c1 = attackTable.c[1][(size_t) i];
    double& c2 = attackTable.c[2][(size_t) i];
    double& c3 = attackTable.c[3][(size_t) i];

    // The step and its slope over the gap d.
    const double span = attackTableSpan, samples = attackTableSamples;
    auto valueAndSlope = [span, samples] (double d, double& value, double& slopeAtD) {
        const double e = std::exp (d);
        const double c = e * span + samples;
        if (c <= 1.0e-6)
        {
            value = 1.0;
            slopeAtD = 0.0;
            return;
        }
        const double decay = std::exp (-ln10 / c);
        value = 1.0 - decay;
        slopeAtD = -decay * ln10 / (c * c) * e * span;
    };

    // Below the lowest gap the step is constant.
    if (i == 0 || i == attackCentreSegment + 1)
    {
        double unusedSlope;
        valueAndSlope (attackLowestGap, c0, unusedSlope);
        c1 = c2 = c3 = 0.0;
        return;
    }

    // A cubic Hermite segment between the ends centre -+ 1/64, in s = 0..1 over the segment,
    // then written in t = gap - centre (s = 1/2 + 32·t).
    const double h = 1.0 / attackSegmentsPerUnit;
    const double centre = (double) (i - attackCentreSegment) * h;
    double y0, m0, y1, m1;
    valueAndSlope (centre - 0.5 * h, y0, m0);
    valueAndSlope (centre + 0.5 * h, y1, m1);
    m0 *= h;
    m1 *= h;
    const double b2 = 3.0 * (y1 - y0) - 2.0 * m0 - m1;
    const double b3 = 2.0 * (y0 - y1) + m0 + m1;
    const double k = attackSegmentsPerUnit;
    c0 = y0 + 0.5 * m0 + 0.25 * b2 + 0.125 * b3;
    c1 = (m0 + b2 + 0.75 * b3) * k;
    c2 = (b2 + 1.5 * b3) * k * k;
    c3 = b3 * k * k * k;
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

    // The pair form's segments: zero below the table, the table, then the lines beyond it.
    kneeSpans[0] = { 0.0, 0.0, 0.0, 0.0 };
    for (int i = 0; i < T::kneeColumns - 1; ++i)
        kneeSpans[(size_t) i + 1] = kneeSegments[(size_t) i];
    const double top = P[T::kneeColumns - 1];
    for (int i = 35; i < kneeSpanCount - 1; ++i)
        kneeSpans[(size_t) i] = { slope * (top + (double) (i - 35)), slope, 0.0, 0.0 };
    kneeSpans[kneeSpanCount - 1] = { slope * (top + 6.0), slope * (1.0 + kneeBlendTail), 0.0, 0.0 };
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

// Two lanes of kneeReduction for overshoots that are never NaN, read from kneeSpans: no
// lane needs a branch of its own.
inline __attribute__ ((always_inline)) DoublePair BrovaneDigital::kneeReductionPair (DoublePair x) const noexcept
{
    const DoublePair a = x + DoublePair (15.0);
    const DoublePair clamped = laneMin (laneMax (a, DoublePair (0.0)), DoublePair ((double) (kneeSpanCount - 1)));
    int index[2];
    const DoublePair t = a - laneTruncate (clamped, index);
    const double* c0 = kneeSpans[(size_t) index[0]].data();
    const double* c1 = kneeSpans[(size_t) index[1]].data();
    const DoublePair low0 = DoublePair::load (c0), high0 = DoublePair::load (c0 + 2);
    const DoublePair low1 = DoublePair::load (c1), high1 = DoublePair::load (c1 + 2);
    const DoublePair k0 = interleaveLow (low0, low1), k1 = interleaveHigh (low0, low1);
    const DoublePair k2 = interleaveLow (high0, high1), k3 = interleaveHigh (high0, high1);
    return k0 + t * (k1 + t * (k2 + t * k3));
}

// The peaks' reduction (dB) with the extra depth, in place. Each step runs over the whole
// stretch before the next: one sample's chain of log, knee and exp is long, and stretches of
// independent steps let the processor overlap many samples.
inline __attribute__ ((always_inline)) void BrovaneDigital::reduceStretch (Stretch& s, int count) const noexcept
{
#if defined(KV5R_SIMD)
    if (avx2)
    {
        reduceQuads (s, count);
        return;
    }
#endif
    double* const r = s.reduction;
    const DoublePair toDb (20.0 / ln10), thresholdDb (threshold);
    for (int n = 0; n < count; n += 2)
        (toDb * fastLog (DoublePair::load (r + n)) - thresholdDb).store (r + n);
    for (int n = 0; n < count; n += 2)
        kneeReductionPair (DoublePair::load (r + n)).store (r + n);

    const DoublePair depth (extraDepth);
    for (int n = 0; n < count; n += 2)
    {
        const DoublePair v = DoublePair::load (r + n);
        const DoublePair deeper = v + (DoublePair (1.0) - fastExp (v * DoublePair (-1.0 / 3.0))) * depth;
        laneSelect (laneGreater (v, DoublePair (0.0)), deeper, v).store (r + n);
    }
}

#if defined(KV5R_SIMD)
// reduceStretch four samples at a time, with AVX2's 256-bit integer operations and gathers: per
// lane the same operations in the same order as the pair form and FastExpLog.h's, so the same
// bits. The lanes past the last pair read peaks of 1 and are dropped.
KV5R_QUADS_AVX2 void BrovaneDigital::reduceQuads (Stretch& s, int count) const noexcept
{
    double* const r = s.reduction;
    const int end = (count + 3) & ~3;
    const int pad = (count + 1) & ~1; // lanes pad and pad + 1, past end where count needs none
    r[pad] = r[pad + 1] = 1.0;

    // The overshoot 20·log10(peak) - threshold, as fastLog works out the log.
    for (int n = 0; n < end; n += 4)
    {
        const __m256d logValue = fastLog (DoubleQuad::load (r + n)).v;
        _mm256_storeu_pd (r + n, _mm256_sub_pd (_mm256_mul_pd (_mm256_set1_pd (20.0 / ln10), logValue), _mm256_set1_pd (threshold)));
    }

    // The knee, as kneeReductionPair reads it.
    for (int n = 0; n < end; n += 4)
    {
        const __m256d a = _mm256_add_pd (_mm256_loadu_pd (r + n), _mm256_set1_pd (15.0));
        const __m256d clamped = _mm256_min_pd (_mm256_set1_pd ((double) (kneeSpanCount - 1)), _mm256_max_pd (_mm256_set1_pd (0.0), a));
        const __m128i index = _mm256_cvttpd_epi32 (clamped);
        const __m256d t = _mm256_sub_pd (a, _mm256_cvtepi32_pd (index));
        // Each lane's segment in two 128-bit loads, the four segments then unpacked into the
        // four coefficients: less work than a gather per coefficient.
        const double* const r0 = kneeSpans[(size_t) _mm_cvtsi128_si32 (index)].data();
        const double* const r1 = kneeSpans[(size_t) _mm_extract_epi32 (index, 1)].data();
        const double* const r2 = kneeSpans[(size_t) _mm_extract_epi32 (index, 2)].data();
        const double* const r3 = kneeSpans[(size_t) _mm_extract_epi32 (index, 3)].data();
        const __m256d low02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (r0)), _mm_loadu_pd (r2), 1);
        const __m256d low13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (r1)), _mm_loadu_pd (r3), 1);
        const __m256d high02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (r0 + 2)), _mm_loadu_pd (r2 + 2), 1);
        const __m256d high13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (r1 + 2)), _mm_loadu_pd (r3 + 2), 1);
        const __m256d k0 = _mm256_unpacklo_pd (low02, low13), k1 = _mm256_unpackhi_pd (low02, low13);
        const __m256d k2 = _mm256_unpacklo_pd (high02, high13), k3 = _mm256_unpackhi_pd (high02, high13);
        const __m256d inner = _mm256_add_pd (k2, _mm256_mul_pd (t, k3));
        _mm256_storeu_pd (r + n, _mm256_add_pd (k0, _mm256_mul_pd (t, _mm256_add_pd (k1, _mm256_mul_pd (t, inner)))));
    }

    // The extra depth where the knee reduces, its exp as fastExp works it out.
    for (int n = 0; n < end; n += 4)
    {
        const __m256d v = _mm256_loadu_pd (r + n);
        const __m256d e = fastExp (DoubleQuad (_mm256_mul_pd (v, _mm256_set1_pd (-1.0 / 3.0)))).v;
        const __m256d deeper = _mm256_add_pd (v, _mm256_mul_pd (_mm256_sub_pd (_mm256_set1_pd (1.0), e), _mm256_set1_pd (extraDepth)));
        const __m256d reducing = _mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_GT_OQ);
        _mm256_storeu_pd (r + n, _mm256_blendv_pd (v, deeper, reducing));
    }
}

namespace
{
// Samples n to n + 3 of p as doubles; a lane at or past count reads 0 (and is not read).
__attribute__ ((target ("avx2"))) inline __m256d loadFour (const float* p, int n, int count) noexcept
{
    const __m128i lanes = _mm_cmpgt_epi32 (_mm_set1_epi32 (count - n), _mm_setr_epi32 (0, 1, 2, 3));
    return _mm256_cvtps_pd (_mm_maskload_ps (p + n, lanes));
}

// Lanes n to n + 3 of p; a lane at or past count reads 0 (and is not read).
__attribute__ ((target ("avx2"))) inline __m256d loadFourDoubles (const double* p, int n, int count) noexcept
{
    const __m256i lanes = _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count - n), _mm256_setr_epi64x (0, 1, 2, 3));
    return _mm256_maskload_pd (p + n, lanes);
}

// The four lanes as floats into p[n..n + 3], a lane that is not finite as 0, as storeTwo; a lane
// at or past count is not written.
__attribute__ ((target ("avx2"))) inline void storeFour (float* p, int n, int count, __m256d x) noexcept
{
    const __m128 f = _mm256_cvtpd_ps (x);
    const __m128i finite = _mm_cmplt_epi32 (_mm_and_si128 (_mm_castps_si128 (f), _mm_set1_epi32 (0x7fffffff)), _mm_set1_epi32 (0x7f800000));
    const __m128 kept = _mm_and_ps (f, _mm_castsi128_ps (finite));
    _mm_maskstore_ps (p + n, _mm_cmpgt_epi32 (_mm_set1_epi32 (count - n), _mm_setr_epi32 (0, 1, 2, 3)), kept);
}
} // namespace

// detectUnfiltered's loop four samples at a time: per lane the same operations, so the same
// bits. The lanes past count read silence and are dropped.
KV5R_QUADS_AVX2 void BrovaneDigital::detectQuads (Stretch& s, const float* left, const float* right, const float* keyL,
                                                  const float* keyR, int count) const noexcept
{
    const __m256d gainIn = _mm256_set1_pd (inputGain);
    for (int n = 0; n < count; n += 4)
    {
        const __m256d xL = _mm256_mul_pd (laneFiniteOrZero (DoubleQuad (loadFour (left, n, count))).v, gainIn);
        const __m256d xR = _mm256_mul_pd (laneFiniteOrZero (DoubleQuad (loadFour (right, n, count))).v, gainIn);
        _mm256_storeu_pd (s.xL + n, xL);
        _mm256_storeu_pd (s.xR + n, xR);

        const __m256d dL = laneFiniteOrZero (DoubleQuad (keyL != nullptr ? loadFour (keyL, n, count) : xL)).v;
        const __m256d dR = laneFiniteOrZero (DoubleQuad (keyR != nullptr ? loadFour (keyR, n, count) : xR)).v;
        _mm256_storeu_pd (s.dL + n, dL);
        _mm256_storeu_pd (s.dR + n, dR);

        const __m256d magnitudeL = _mm256_andnot_pd (_mm256_set1_pd (-0.0), dL);
        const __m256d magnitudeR = _mm256_andnot_pd (_mm256_set1_pd (-0.0), dR);
        _mm256_storeu_pd (s.reduction + n, _mm256_max_pd (_mm256_max_pd (magnitudeR, magnitudeL), _mm256_set1_pd (1.0e-7)));
    }
}

// applyStretch's output four samples at a time: per lane the same operations, so the same bits.
__attribute__ ((target ("avx2"))) void BrovaneDigital::outputQuads (const Stretch& s, float* left, float* right, const double* delayedL,
                                                                    const double* delayedR, int count) const noexcept
{
    const double gainIn = inputGain;
    const __m256d makeupGain = _mm256_set1_pd (makeup), wet = _mm256_set1_pd (mix);
    const __m256d inverseInput = _mm256_set1_pd (gainIn != 0.0 ? 1.0 / gainIn : 0.0);
    for (int n = 0; n < count; n += 4)
    {
        const __m256d applied = loadFourDoubles (s.gain, n, count);
        const __m256d yL = loadFourDoubles (delayedL, n, count), yR = loadFourDoubles (delayedR, n, count);
        const __m256d dryL = _mm256_mul_pd (yL, inverseInput), dryR = _mm256_mul_pd (yR, inverseInput);
        const __m256d wetL = _mm256_sub_pd (_mm256_mul_pd (_mm256_mul_pd (applied, yL), makeupGain), dryL);
        const __m256d wetR = _mm256_sub_pd (_mm256_mul_pd (_mm256_mul_pd (applied, yR), makeupGain), dryR);
        storeFour (left, n, count, _mm256_add_pd (dryL, _mm256_mul_pd (wetL, wet)));
        storeFour (right, n, count, _mm256_add_pd (dryR, _mm256_mul_pd (wetR, wet)));
    }
}

// The window maxima's linear gains, as applyStretch's pair loop works them out.
KV5R_QUADS_AVX2 void BrovaneDigital::gainQuads (const Stretch& s, double* gain, int count) noexcept
{
    for (int n = 0; n < count; n += 4)
        fastExp (DoubleQuad::load (s.reduction + n) * DoubleQuad (-ln10 / 20.0)).store (gain + n);
}
#endif

// The detector of one stretch of samples: the level of the (filtered) side chain, its reduction
// on the knee and the extra depth. None of it depends on the envelopes, so it runs two samples
// at a time ahead of the envelope loop.
inline __attribute__ ((always_inline)) void BrovaneDigital::detectStretch (Stretch& s, const float* left, const float* right, const float* sideLeft,
                                                                           const float* sideRight, int count) noexcept
{
    const bool useHighPass = scHighPassHz > 25.0;
    const bool useLowPass = scLowPassHz < 19000.0;
    if (! useHighPass && ! useLowPass)
    {
        detectUnfiltered (s, left, right, sideLeft, sideRight, count);
        return;
    }

    const bool external = scExternal;
    const double gainIn = inputGain;

    for (int n = 0; n < count; ++n)
    {
        const double xL = sanitised (left[n]) * gainIn;
        const double xR = sanitised (right[n]) * gainIn;
        s.xL[n] = xL;
        s.xR[n] = xR;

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
        s.dL[n] = dL;
        s.dR[n] = dR;
        s.reduction[n] = std::max (1.0e-7, std::max (std::abs (dL), std::abs (dR)));
    }

    // An odd count leaves one lane over: it works on a copy of the last peak and is dropped.
    if ((count & 1) != 0)
        s.reduction[count] = s.reduction[count - 1];

    reduceStretch (s, count);
}

// The same per lane as detectStretch's loop with both filters off, on two samples at once; an
// odd count's spare lane reads silence and is dropped.
inline __attribute__ ((always_inline)) void BrovaneDigital::detectUnfiltered (Stretch& s, const float* left, const float* right, const float* sideLeft,
                                                                              const float* sideRight, int count) noexcept
{
    const DoublePair gainIn (inputGain);
    const float* keyL = scExternal ? sideLeft : nullptr;
    const float* keyR = scExternal ? sideRight : nullptr;

#if defined(KV5R_SIMD)
    if (avx2)
    {
        detectQuads (s, left, right, keyL, keyR, count);
        reduceQuads (s, count);
        return;
    }
#endif
    for (int n = 0; n < count; n += 2)
    {
        const DoublePair xL = laneFiniteOrZero (loadTwo (left, n, count)) * gainIn;
        const DoublePair xR = laneFiniteOrZero (loadTwo (right, n, count)) * gainIn;
        xL.store (s.xL + n);
        xR.store (s.xR + n);

        const DoublePair dL = laneFiniteOrZero (keyL != nullptr ? loadTwo (keyL, n, count) : xL);
        const DoublePair dR = laneFiniteOrZero (keyR != nullptr ? loadTwo (keyR, n, count) : xR);
        dL.store (s.dL + n);
        dR.store (s.dR + n);

        laneMax (DoublePair (1.0e-7), laneMax (laneAbs (dL), laneAbs (dR))).store (s.reduction + n);
    }
    reduceStretch (s, count);
}

void BrovaneDigital::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;
#if defined(KV5R_SIMD)
    if (avx)
        processAvx (left, right, sideLeft, sideRight, numSamples);
    else
#endif
        processStretches (left, right, sideLeft, sideRight, numSamples);

    meterValue = needle.process (-grEnvelope, numSamples);
}

void BrovaneDigital::limitEncoding (SimdEncoding ceiling) noexcept
{
    const SimdEncoding e = widestEncoding (ceiling);
    avx = e >= SimdEncoding::avx;
    avx2 = e >= SimdEncoding::avx2;
}

#if defined(KV5R_SIMD)
// The same operations in AVX's encoding (see SimdEncoding.h).
__attribute__ ((target ("avx"))) void BrovaneDigital::processAvx (float* left, float* right, const float* sideLeft,
                                                                  const float* sideRight, int numSamples) noexcept
{
    processStretches (left, right, sideLeft, sideRight, numSamples);
}
#endif

// The attack step for a gap (dB, below 0), read from the segment of the nearest centre. The
// rounding addition gives the nearest multiple of 1/32 in its value and in its low bits. Any
// other gap (the envelope may try the attack on a sample that releases) reads a segment too.
inline __attribute__ ((always_inline)) double BrovaneDigital::attackStep (AttackTable& table, uint64_t upToDate, double gap) noexcept
{
    const double rounded = gap + attackRounding;
    const uint64_t steps = fastmath::bitsOf (rounded) - fastmath::bitsOf (attackRounding);
    size_t i = (size_t) (steps + (uint64_t) attackCentreSegment);
    const double t = gap - (rounded - attackRounding);
    // One rarely taken branch for an index past the table (a gap below it wraps round as an
    // unsigned number) and for a stale segment: the loads then take the index without waiting
    // for either check (a bound worked out without a branch would sit in the envelope's chain).
    if (__builtin_expect (i > (size_t) attackSegmentCount - 1 || table.generation[i] != upToDate, 0))
    {
        i = std::min (i, (size_t) attackSegmentCount - 1);
        if (table.generation[i] != upToDate)
            buildAttackSegment ((int) i);
    }
    return (table.c[0][i] + t * table.c[1][i]) + (t * t) * (table.c[2][i] + t * table.c[3][i]);
}

// The envelopes and the lookahead window over one stretch: the one recursion of the model, so
// it does nothing else.
inline __attribute__ ((always_inline)) void BrovaneDigital::followStretch (Stretch& s, int count) noexcept
{
    if (autoRelease)
        followStretchAs<true> (s, count);
    else
        followStretchAs<false> (s, count);
}

template <bool autoReleaseOn>
void BrovaneDigital::followStretchAs (Stretch& s, int count) noexcept
{
    // The loop works on local copies of the settings and the running state: written through
    // the buffers' pointers, members would be reloaded from memory on every sample.
    const double rate = sampleRate, release = releaseCoef, position = releasePosition;
    const double slowRise = slowRiseCoef, slowFall = slowFallCoef;
    AttackTable& attackSegments = attackTable;
    const uint64_t attackUpToDate = attackGeneration;

    double gr = grEnvelope, slow = slowEnvelope, autoSamples = autoReleaseSamples;
    // The envelope one to four samples back.
    double back1 = pastEnvelope[0], back2 = pastEnvelope[1], back3 = pastEnvelope[2], back4 = pastEnvelope[3];
    const int window = lookahead;
    double* const windowAt = windowValues.data();
    int place = windowPlace;
    double prefix = windowPrefix;

    for (int n = 0; n < count; ++n)
    {
        const double v = s.reduction[n];

        // Slow floor of the reduction.
        {
            const double fall = autoReleaseOn ? stepForSamples (0.2 * rate + autoSamples) : slowFall;
            slow += (v - slow) * chooseIfNotAbove (v, slow, fall, slowRise);
        }

        // Main envelope: large attack steps run at nearly the attack time, small ones slower.
        // Its target is the larger of the floor and the reduction: as maxsd with the fixed
        // release (measured faster so beside its guessed branch), as a branch under the
        // automatic one, whose floor waits on the envelope's release.
#if defined(KV5R_SIMD)
        const double w = autoReleaseOn ? std::max (slow, v) : _mm_cvtsd_f64 (_mm_max_sd (_mm_set_sd (v), _mm_set_sd (slow)));
#else
        const double w = std::max (slow, v);
#endif
        auto attacked = [&]() noexcept { return gr + (w - gr) * attackStep (attackSegments, attackUpToDate, gr - w); };
        // The automatic release's time follows the envelope where a sample releases; a sample
        // that attacks keeps the last one.
        double samples = autoSamples;
        auto released = [&]() noexcept {
            if (! autoReleaseOn)
                return gr + (w - gr) * release;
            samples = (std::min (0.6 * std::pow (std::max (0.0, gr) / 48.0, 0.45), 1.0) * 0.4 + 0.05) * (1.5 * position + 0.25) * rate;
            return gr + (w - gr) * stepForSamples (samples);
        };
        // Attack or release, guessed from the envelope four samples back, known four steps
        // ahead: a step moves the envelope by a small share of its gap, so the guess is mostly
        // right, and where it is not, its branch has long been resolved when the envelope is
        // known (the refetch after a wrong guess does not hold up the chain of steps). The
        // check after the step keeps the result exact, and is predicted right as often as the
        // guess is. Either way the branch keeps the attack step's table read out of the
        // releasing samples' chain of dependent steps.
        double next;
        if (v > back4)
        {
            next = attacked();
            if (__builtin_expect (! (gr < w), 0))
                next = released();
        }
        else
        {
            next = released();
            if (__builtin_expect (gr < w, 0))
            {
                next = attacked();
                samples = autoSamples;
            }
        }
        autoSamples = samples;
        back4 = back3;
        back3 = back2;
        back2 = back1;
        back1 = gr;
        gr = next;

        // Lookahead: the deepest reduction of the window.
        prefix = std::max (prefix, gr);
        s.reduction[n] = std::max (windowAt[place + 1], prefix);
        windowAt[place] = gr;
        if (++place == window)
        {
            suffixMaxima (windowAt, window);
            place = 0;
            prefix = -std::numeric_limits<double>::infinity();
        }
    }

    grEnvelope = gr;
    slowEnvelope = slow;
    autoReleaseSamples = autoSamples;
    pastEnvelope = { back1, back2, back3, back4 };
    windowPlace = place;
    windowPrefix = prefix;
}

// The envelopes, the lookahead window, the averages and the delayed audio over one stretch.
inline __attribute__ ((always_inline)) void BrovaneDigital::applyStretch (Stretch& s, float* left, float* right, int numSamples) noexcept
{
    followStretch (s, numSamples);

    // The window maximum's linear gain, two samples at a time (the spare lane of an odd count
    // holds a finite reduction and is dropped).
    double* const gain = gains.room();
#if defined(KV5R_SIMD)
    if (avx2)
        gainQuads (s, gain, numSamples);
    else
#endif
        for (int n = 0; n < numSamples; n += 2)
            fastExp (DoublePair::load (s.reduction + n) * DoublePair (-ln10 / 20.0)).store (gain + n);

    // Two moving averages of the gain, clamped to 0..1.
    {
        const double inverseLength = 1.0 / (double) averageLength;
        const double* const gainBack = gains.back();
        double* const average = firstAverages.room();
        const double* const averageBack = firstAverages.back();
        double s1 = sum1, s2 = sum2;
        for (int n = 0; n < numSamples; ++n)
        {
            s1 += gain[n] - gainBack[n];
            const double firstAverage = s1 * inverseLength;
            s2 += firstAverage - averageBack[n];
            average[n] = firstAverage;
            // std::min (std::max (x, 0), 1) as (1 < max) ? 1 : max, max = (0 > x) ? 0 : x.
#if defined(KV5R_SIMD)
            s.gain[n] = _mm_cvtsd_f64 (_mm_min_sd (_mm_set_sd (1.0), _mm_max_sd (_mm_setzero_pd(), _mm_set_sd (s2 * inverseLength))));
#else
            s.gain[n] = std::min (std::max (s2 * inverseLength, 0.0), 1.0);
#endif
        }
        s.gain[numSamples] = 1.0; // the spare lane of an odd count
        sum1 = s1;
        sum2 = s2;
        gains.advance (numSamples);
        firstAverages.advance (numSamples);
    }

    // The audio delayed by lookahead - 1 samples and the gain applied, both channels two
    // samples at a time.
    const bool listen = scListen;
    const double gainIn = inputGain;
    const DoublePair makeupGain (makeup), wet (mix);
    const DoublePair inverseInput (gainIn != 0.0 ? 1.0 / gainIn : 0.0);
    const double* const delayedL = inputL.back();
    const double* const delayedR = inputR.back();
    if (listen)
        for (int n = 0; n < numSamples; n += 2)
        {
            storeTwo (left, n, numSamples, DoublePair::load (s.dL + n));
            storeTwo (right, n, numSamples, DoublePair::load (s.dR + n));
        }
#if defined(KV5R_SIMD)
    else if (avx2)
        outputQuads (s, left, right, delayedL, delayedR, numSamples);
#endif
    else
        for (int n = 0; n < numSamples; n += 2)
        {
            const DoublePair applied = DoublePair::load (s.gain + n);
            const DoublePair yL = DoublePair::load (delayedL + n), yR = DoublePair::load (delayedR + n);
            const DoublePair dryL = yL * inverseInput, dryR = yR * inverseInput;
            storeTwo (left, n, numSamples, dryL + (applied * yL * makeupGain - dryL) * wet);
            storeTwo (right, n, numSamples, dryR + (applied * yR * makeupGain - dryR) * wet);
        }
    inputL.advance (numSamples);
    inputR.advance (numSamples);
}

inline __attribute__ ((always_inline)) void BrovaneDigital::processStretches (float* left, float* right, const float* sideLeft,
                                                                              const float* sideRight, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += Stretch::length)
    {
        const int count = std::min (Stretch::length, numSamples - done);
        Stretch stretch;
        stretch.xL = inputL.room();
        stretch.xR = inputR.room();
        detectStretch (stretch, left + done, right + done, sideLeft != nullptr ? sideLeft + done : nullptr,
                       sideRight != nullptr ? sideRight + done : nullptr, count);
        applyStretch (stretch, left + done, right + done, count);
    }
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
