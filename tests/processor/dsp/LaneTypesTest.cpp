// The lane types against the scalar form: every operation of DoublePair (the baseline encoding)
// and of DoubleQuad (AVX; fastExp and fastLog of a quad with AVX2) gives in each lane the bits
// the same operation gives a plain double, over edge values (signed zeros, denormals, the
// largest and smallest normals, infinities, NaN) and random ones. The wider encodings each are
// a test of their own, skipped where the processor lacks them.
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/ExpStepPair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/PairGuards.h"
#include "processor/dsp/SimdEncoding.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = std::numeric_limits<double>::denorm_min();
constexpr double smallest = std::numeric_limits<double>::min();
constexpr double largest = std::numeric_limits<double>::max();

// Loads and stores of any lane type, a plain double included.
template <typename V>
KV5R_LANE_INLINE V loadLanes (const double* p) noexcept
{
    return V::load (p);
}
template <>
inline double loadLanes<double> (const double* p) noexcept
{
    return *p;
}
template <typename V>
KV5R_LANE_INLINE void storeLanes (const V& v, double* p) noexcept
{
    v.store (p);
}
inline void storeLanes (double v, double* p) noexcept { *p = v; }
template <typename V>
constexpr int laneCountOf = V::laneCount;
template <>
constexpr int laneCountOf<double> = 1;

// Runs operations (x, y, put) over the inputs a[i], b[i] a lane type's width at a time; its k-th
// put goes to out[k * n + i].
template <typename V, typename Operations>
KV5R_LANE_INLINE void results (const double* a, const double* b, int n, double* out, Operations&& operations) noexcept
{
    for (int i = 0; i < n; i += laneCountOf<V>)
    {
        int k = 0;
        const auto put = [&](V v) __attribute__ ((always_inline)) { storeLanes (v, out + (k++) * n + i); };
        operations (loadLanes<V> (a + i), loadLanes<V> (b + i), put);
    }
}

// The element-wise operations, each the same text for every lane type.
constexpr int elementOperations = 21;

template <typename V>
KV5R_LANE_INLINE void elementResults (const double* a, const double* b, int n, double* out) noexcept
{
    results<V> (
        a, b, n, out, [](V x, V y, const auto& put) __attribute__ ((always_inline)) {
            put (x + y);
            put (x - y);
            put (x * y);
            put (x / y);
            put (-x);
            put (laneMax (x, y));
            put (laneMin (x, y));
            put (laneAbs (x));
            put (laneSqrt (x));
            put (laneSelect (laneGreater (x, y), x, y));
            put (laneSelect (laneGreaterEqual (x, y), x, y));
            put (laneSelect (laneLess (x, y), x, y));
            put (laneSelect (laneLessEqual (x, y), x, y));
            put (laneKeep (laneEqual (x, y), x));
            put (laneClear (laneNotEqual (x, y), y));
            put (laneSelectNonPositive (x, x, y));
            put (laneFiniteOrZero (x));
            put (laneClamp (x, -1.5, 2.5));
            put (laneSoftClip (x));
            V sum = x;
            sum += y;
            put (sum);
            V product = x;
            product *= y;
            put (product);
        });
}

// fastExp, fastLog and what is built on them, on arguments within their domains (finite, and
// positive normal for the logarithms; outside them their values mean nothing, in any form).
constexpr int mathOperations = 7;

template <typename V>
KV5R_LANE_INLINE void mathResults (const double* exponent, const double* positive, int n, double* out) noexcept
{
    results<V> (
        exponent, positive, n, out, [](V x, V y, const auto& put) __attribute__ ((always_inline)) {
            put (fastExp (x));
            put (fastLog (y));
            put (fastPow (y, V (-0.655)));
            put (fastDbToGain (x * V (0.1)));
            put (fastGainToDb (y));
            put (fastToDb (y * V (1e-3), -80.0));
            put (oneMinusExpNegative (laneAbs (x) * V (1e-3)));
        });
}

KV5R_QUADS_AVX void elementResultsOfQuads (const double* a, const double* b, int n, double* out) noexcept
{
    elementResults<DoubleQuad> (a, b, n, out);
}

KV5R_QUADS_AVX2 void mathResultsOfQuads (const double* exponent, const double* positive, int n, double* out) noexcept
{
    mathResults<DoubleQuad> (exponent, positive, n, out);
}

// Two results agree when their bits do, or when both are NaN: which NaN an operation passes on
// depends on the order of its operands, which the compiler may swap in one form and not another.
bool sameValue (double x, double y)
{
    return std::memcmp (&x, &y, sizeof x) == 0 || (std::isnan (x) && std::isnan (y));
}

struct Inputs
{
    std::vector<double> a, b, exponent, positive;
};

// Every pair of the edge values, then random values of every magnitude; a multiple of four.
Inputs makeInputs()
{
    const double edges[] = { 0.0, -0.0, 1.0, -1.0, 2.5, -3.0, 3.0, 0.0625, tiny, -tiny, smallest, largest, -largest, inf, -inf, nan, 1e-7, 1e300 };
    Inputs in;
    for (const double x : edges)
        for (const double y : edges)
        {
            in.a.push_back (x);
            in.b.push_back (y);
        }
    std::mt19937_64 random (17);
    std::uniform_real_distribution<double> magnitude (-300.0, 300.0), unit (-1.0, 1.0), exponent (-760.0, 760.0), logOfPositive (-700.0, 700.0);
    while (in.a.size() % 4 != 0 || in.a.size() < 4000)
    {
        in.a.push_back (unit (random) * std::pow (10.0, magnitude (random) / 10.0));
        in.b.push_back (unit (random) * std::pow (10.0, magnitude (random) / 10.0));
    }
    const double exponentEdges[] = { 0.0, -0.0, -708.0, 709.0, -1e4, 1e4, 1e-300, -1e-300, 0.5 * fastmath::ln2Hi / 128.0 };
    const double positiveEdges[] = { 1.0, 2.0, 0.5, smallest, 1.7e308, 1.0 + 1e-15, 1.0 - 1e-16, 1.0 / 3.0, 1e-7 };
    in.exponent.assign (std::begin (exponentEdges), std::end (exponentEdges));
    in.positive.assign (std::begin (positiveEdges), std::end (positiveEdges));
    while (in.exponent.size() < in.a.size())
    {
        in.exponent.push_back (in.exponent.size() % 4 == 0 ? 1e-3 * unit (random) : exponent (random));
        in.positive.push_back (in.positive.size() % 4 == 0 ? 1.0 + 1e-3 * unit (random) : std::exp (logOfPositive (random)));
    }
    return in;
}

void expectSameResults (const std::vector<double>& expected, const std::vector<double>& actual, int n, const Inputs& in,
                        bool math, const char* form)
{
    for (size_t j = 0; j < expected.size(); ++j)
    {
        const size_t i = j % (size_t) n;
        ASSERT_TRUE (sameValue (expected[j], actual[j]))
            << form << ", operation " << j / (size_t) n << " of " << (math ? in.exponent[i] : in.a[i]) << " and "
            << (math ? in.positive[i] : in.b[i]) << ": " << expected[j] << " against " << actual[j];
    }
}
} // namespace

TEST (LaneTypes, PairOperationsGiveTheScalarBits)
{
    const Inputs in = makeInputs();
    const int n = (int) in.a.size();
    std::vector<double> scalar ((size_t) (elementOperations * n)), pairs (scalar.size());
    elementResults<double> (in.a.data(), in.b.data(), n, scalar.data());
    elementResults<DoublePair> (in.a.data(), in.b.data(), n, pairs.data());
    expectSameResults (scalar, pairs, n, in, false, encodingName (baselineEncoding));

    std::vector<double> scalarMath ((size_t) (mathOperations * n)), pairMath (scalarMath.size());
    mathResults<double> (in.exponent.data(), in.positive.data(), n, scalarMath.data());
    mathResults<DoublePair> (in.exponent.data(), in.positive.data(), n, pairMath.data());
    expectSameResults (scalarMath, pairMath, n, in, true, encodingName (baselineEncoding));
}

TEST (LaneTypes, PairLaneMovesKeepTheirValues)
{
    const DoublePair a = DoublePair::lanes (1.5, -0.0), b = DoublePair::lanes (tiny, inf);
    const auto lanesOf = [] (DoublePair v) { return std::vector<double> { v.low(), v.high() }; };
    EXPECT_EQ (lanesOf (interleaveLow (a, b)), (std::vector<double> { 1.5, tiny }));
    EXPECT_EQ (lanesOf (interleaveHigh (a, b)), (std::vector<double> { -0.0, inf }));
    EXPECT_TRUE (std::signbit (a.lowInBoth().high()) == false && a.lowInBoth().high() == 1.5);
    EXPECT_TRUE (std::signbit (a.highInBoth().low()));
    EXPECT_EQ (lanesOf (DoublePair (DoublePair::lanes (2.0, 3.0).raw())), (std::vector<double> { 2.0, 3.0 }));
    // The float conversion rounds each lane as a cast does, the largest doubles to infinity.
    float low = 0.0f, high = 0.0f;
    DoublePair::lanes (0.1, -largest).storeFloats (low, high);
    EXPECT_EQ (low, (float) 0.1);
    EXPECT_EQ (high, -std::numeric_limits<float>::infinity());
    int index[2] = {};
    EXPECT_EQ (lanesOf (laneTruncate (DoublePair::lanes (2.75, -3.5), index)), (std::vector<double> { 2.0, -3.0 }));
    EXPECT_EQ (index[0], 2);
    EXPECT_EQ (index[1], -3);
    // A limiter's shape applies to both lanes when either is beyond the limit, else to neither.
    const auto halve = [] (double v) { return 0.5 * v; };
    EXPECT_EQ (lanesOf (laneShapedBeyond (DoublePair::lanes (0.5, -0.9), 1.0, halve)), (std::vector<double> { 0.5, -0.9 }));
    EXPECT_EQ (lanesOf (laneShapedBeyond (DoublePair::lanes (0.5, -1.5), 1.0, halve)), (std::vector<double> { 0.25, -0.75 }));
}

KV5R_ENCODING_TEST_SUITE (LaneTypeEncodings, SimdEncoding::avx, SimdEncoding::avx2);

TEST_P (LaneTypeEncodings, QuadOperationsGiveTheScalarBits)
{
    KV5R_SKIP_WITHOUT_ENCODING (GetParam());
    const Inputs in = makeInputs();
    const int n = (int) in.a.size();
    if (GetParam() == SimdEncoding::avx)
    {
        std::vector<double> scalar ((size_t) (elementOperations * n)), quads (scalar.size());
        elementResults<double> (in.a.data(), in.b.data(), n, scalar.data());
        elementResultsOfQuads (in.a.data(), in.b.data(), n, quads.data());
        expectSameResults (scalar, quads, n, in, false, "AVX");
    }
    else
    {
        std::vector<double> scalar ((size_t) (mathOperations * n)), quads (scalar.size());
        mathResults<double> (in.exponent.data(), in.positive.data(), n, scalar.data());
        mathResultsOfQuads (in.exponent.data(), in.positive.data(), n, quads.data());
        expectSameResults (scalar, quads, n, in, true, "AVX2");
    }
}

TEST (SimdEncoding, TheWidestEncodingKeepsToTheCeilingAndTheProcessor)
{
    EXPECT_TRUE (encodingAvailable (baselineEncoding));
    EXPECT_EQ (widestEncoding (SimdEncoding::scalar), baselineEncoding);
    for (const SimdEncoding ceiling : { SimdEncoding::scalar, SimdEncoding::sse2, SimdEncoding::avx, SimdEncoding::avx2, SimdEncoding::avx512 })
    {
        const SimdEncoding chosen = widestEncoding (ceiling);
        EXPECT_TRUE (encodingAvailable (chosen)) << encodingName (ceiling);
        EXPECT_TRUE (chosen <= ceiling || chosen == baselineEncoding) << encodingName (ceiling);
        // Nothing wider up to the ceiling is left out.
        for (auto e = (int) chosen + 1; e <= (int) ceiling; ++e)
            EXPECT_FALSE (encodingAvailable ((SimdEncoding) e)) << encodingName ((SimdEncoding) e);
    }
#if defined(KV5R_SIMD)
    EXPECT_EQ (encodingAvailable (SimdEncoding::avx), __builtin_cpu_supports ("avx") != 0);
    EXPECT_EQ (encodingAvailable (SimdEncoding::avx2), __builtin_cpu_supports ("avx2") != 0);
    EXPECT_EQ (encodingAvailable (SimdEncoding::avx512), __builtin_cpu_supports ("avx512f") != 0);
#else
    for (const SimdEncoding e : encodingtest::widerEncodings)
        EXPECT_FALSE (buildHasEncoding (e)) << encodingName (e);
#endif
}
