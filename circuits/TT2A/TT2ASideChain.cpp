/*
 * Designs the side chain's filters and clears their memory, while the audio path, processStretch,
 * stays inline in the header. Both prepare and setCut depend on the sample rate, but prepare
 * leaves the cut's coefficients alone, so a new rate needs a setCut call as well.
 */
#include "TT2ASideChain.h"

#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/DoubleQuad.h"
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
// Corner of a low-pass, whose output processStretch subtracts from its input to get the high-pass.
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
    // Half the decades above 20 Hz: 200 Hz gives 0.5 and so -6.075 dB, 2000 Hz gives 1 and so
    // -12.15 dB.
    const double amount = cutActive ? 0.5 * std::log10 (scHighPassHz / 20.0) : 0.0;
    BiquadCoefficients c;
    designPeak (c, cutFrequencyHz, cutQ, -cutDepthDb * amount, sampleRate);
    cut = c;
}

void TT2ASideChain::reset() noexcept
{
    cutState = shelfState = peakState = Biquad {};
    // Only the state is cleared, since assigning a fresh OnePole would lose the coefficients
    // prepare has just set.
    for (auto* f : { &lowSplit, &lowEnv, &highPass, &powerSmooth })
        f->state = DoublePair();
}

void TT2ASideChain::limitEncoding (SimdEncoding ceiling) noexcept
{
    // The flag starts false, so processStretch keeps to two lanes until this has been called.
    avx2 = widestEncoding (ceiling) >= SimdEncoding::avx2;
}

// Two samples of both channels to a 256-bit operation: the same template, so the same bits.
KV5R_QUADS_AVX2 void TT2ASideChain::turnDownQuads (const double* envelope, const double* signal, const double* band, double* turned,
                                                   int values) noexcept
{
    // The count has to be a multiple of four, so processStretch rounds odd stretches up: 5 samples
    // become 12 values.
    turnDown<DoubleQuad> (envelope, signal, band, turned, values);
}
