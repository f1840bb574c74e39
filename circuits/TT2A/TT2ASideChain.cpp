#include "TT2ASideChain.h"

#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/FastExpLogQuad.h"
#include "processor/dsp/HighShelf.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/ToneFilters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double cutFrequencyHz = 165.0;
constexpr double cutDepthDb = 12.15; // at full amount (2000 Hz setting)
constexpr double cutQ = 0.17;
constexpr double shelfFrequencyHz = 6000.0;
constexpr double shelfGainDb = -1.25;
constexpr double lowSplitHz = 200.0;
constexpr double lowEnvelopeHz = 15.0;
constexpr double peakFrequencyHz = 140.0;
constexpr double peakGainDb = 0.75;
constexpr double peakQ = 0.6;
constexpr double highPassHz = 85.0;
constexpr double powerSmoothHz = 250.0;
} // namespace

TT2ASideChain::PairCoefficients& TT2ASideChain::PairCoefficients::operator= (const BiquadCoefficients& c) noexcept
{
    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
    return *this;
}

void TT2ASideChain::OnePole::setCoefficient (double coefficient) noexcept
{
    a = coefficient;
    inputShare = 1.0 - coefficient;
}

void TT2ASideChain::prepare (double sampleRate) noexcept
{
    BiquadCoefficients c;
    designHighShelf (c, shelfFrequencyHz, shelfGainDb, sampleRate);
    shelf = c;
    designPeak (c, peakFrequencyHz, peakQ, peakGainDb, sampleRate);
    peak = c;

    lowSplit.setCoefficient (OnePoleFilter::coefficientFor (lowSplitHz, sampleRate));
    lowEnv.setCoefficient (OnePoleFilter::coefficientFor (lowEnvelopeHz, sampleRate));
    highPass.setCoefficient (OnePoleFilter::coefficientFor (highPassHz, sampleRate));
    powerSmooth.setCoefficient (OnePoleFilter::coefficientFor (powerSmoothHz, sampleRate));
    reset();
}

void TT2ASideChain::setCut (double scHighPassHz, double sampleRate) noexcept
{
    cutActive = scHighPassHz > 25.0;
    const double amount = cutActive ? 0.5 * std::log10 (scHighPassHz / 20.0) : 0.0;
    BiquadCoefficients c;
    designPeak (c, cutFrequencyHz, cutQ, -cutDepthDb * amount, sampleRate);
    cut = c;
}

void TT2ASideChain::reset() noexcept
{
    cutState = shelfState = peakState = Biquad {};
    for (auto* f : { &lowSplit, &lowEnv, &highPass, &powerSmooth })
        f->state = DoublePair();
}

void TT2ASideChain::allowQuadPath (bool allowed) noexcept
{
#if defined(KV5R_AVX_ENCODING)
    quad = allowed && avx2Available();
#else
    (void) allowed;
#endif
}

#if defined(KV5R_AVX_ENCODING)
// Two samples of both channels to a 256-bit operation: per lane the operations of the pair loops
// in processStretch, so the same bits. An odd count's last lanes read a silent envelope and are
// dropped.
__attribute__ ((target ("avx2"))) void TT2ASideChain::turnDownQuads (const __m128d* low, __m128d* lowEnvelope,
                                                                     const __m128d* listen, __m128d* turned,
                                                                     int count) noexcept
{
    if ((count & 1) != 0)
        lowEnvelope[count] = _mm_setzero_pd();
    double* const k = reinterpret_cast<double*> (turned);
    const double* const envelope = reinterpret_cast<const double*> (lowEnvelope);
    __m256d qPower[maxStretch / 2], counts[maxStretch / 2];
    const int quads = (count + 1) / 2;
    for (int n = 0; n < quads; ++n)
    {
        const __m256d q = _mm256_min_pd (_mm256_set1_pd (4.5), _mm256_mul_pd (_mm256_set1_pd (12.0), _mm256_loadu_pd (envelope + 4 * n)));
        qPower[n] = _mm256_mul_pd (_mm256_set1_pd (1.3), fastLogQuad (_mm256_max_pd (_mm256_set1_pd (1e-300), q)));
        counts[n] = _mm256_cmp_pd (q, _mm256_set1_pd (1e-300), _CMP_GT_OS);
    }
    for (int n = 0; n < quads; ++n)
        qPower[n] = _mm256_and_pd (counts[n], fastExpQuad (qPower[n]));
    for (int n = 0; n < quads; ++n)
        _mm256_storeu_pd (k + 4 * n, fastExpQuad (_mm256_mul_pd (_mm256_set1_pd (turnDownScale), qPower[n])));
    // The turned signal two samples a step, then an odd count's last sample: the same operations.
    const double* const signal = reinterpret_cast<const double*> (listen);
    const double* const band = reinterpret_cast<const double*> (low);
    for (int n = 0; n < count / 2; ++n)
    {
        const __m256d shares = _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_loadu_pd (k + 4 * n));
        _mm256_storeu_pd (k + 4 * n, _mm256_sub_pd (_mm256_loadu_pd (signal + 4 * n), _mm256_mul_pd (shares, _mm256_loadu_pd (band + 4 * n))));
    }
    if ((count & 1) != 0)
    {
        const int i = count - 1;
        turned[i] = (DoublePair (listen[i]) - (DoublePair (1.0) - DoublePair (turned[i])) * DoublePair (low[i])).v;
    }
}
#endif
