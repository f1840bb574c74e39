#include "TT2ASideChain.h"

#include "processor/dsp/FastExpLog.h"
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

DoublePair TT2ASideChain::Biquad::process (const BiquadCoefficients& c, DoublePair x) noexcept
{
    const DoublePair y = DoublePair (c.b0) * x + s1;
    s1 = DoublePair (c.b1) * x - DoublePair (c.a1) * y + s2;
    s2 = DoublePair (c.b2) * x - DoublePair (c.a2) * y;
    return y;
}

DoublePair TT2ASideChain::OnePole::lowPass (DoublePair x) noexcept
{
    state = DoublePair (1.0 - a) * x + DoublePair (a) * state;
    return state;
}

void TT2ASideChain::prepare (double sampleRate) noexcept
{
    designHighShelf (shelf, shelfFrequencyHz, shelfGainDb, sampleRate);
    designPeak (peak, peakFrequencyHz, peakQ, peakGainDb, sampleRate);

    lowSplit.a = OnePoleFilter::coefficientFor (lowSplitHz, sampleRate);
    lowEnv.a = OnePoleFilter::coefficientFor (lowEnvelopeHz, sampleRate);
    highPass.a = OnePoleFilter::coefficientFor (highPassHz, sampleRate);
    powerSmooth.a = OnePoleFilter::coefficientFor (powerSmoothHz, sampleRate);
    reset();
}

void TT2ASideChain::setCut (double scHighPassHz, double sampleRate) noexcept
{
    cutActive = scHighPassHz > 25.0;
    const double amount = cutActive ? 0.5 * std::log10 (scHighPassHz / 20.0) : 0.0;
    designPeak (cut, cutFrequencyHz, cutQ, -cutDepthDb * amount, sampleRate);
}

void TT2ASideChain::reset() noexcept
{
    cutState = shelfState = peakState = Biquad {};
    for (auto* f : { &lowSplit, &lowEnv, &highPass, &powerSmooth })
        f->state = DoublePair();
    listen = DoublePair();
}

DoublePair TT2ASideChain::process (DoublePair x) noexcept
{
    if (cutActive)
        x = cutState.process (cut, x);
    DoublePair e = shelfState.process (shelf, x);
    listen = e;

    // Turn the band below 200 Hz down as its envelope grows.
    const DoublePair g = lowSplit.lowPass (e);
    const DoublePair s = lowEnv.lowPass (pairAbs (g));
    const DoublePair q = pairMin (DoublePair (12.0) * s, 4.5);
    // q^1.3, with 0 for a q too small to take the logarithm of (it is 0 or nearly).
    const DoublePair qPower (_mm_and_pd (_mm_cmpgt_pd (q.v, _mm_set1_pd (1e-300)), fastPow (pairMax (q, 1e-300), DoublePair (1.3)).v));
    const DoublePair k = fastExp (DoublePair (-0.62 * fastmath::ln10 / 20.0) * qPower); // 10^(-0.62·q^1.3 / 20)
    e = e - (DoublePair (1.0) - k) * g;

    const DoublePair peaked = peakState.process (peak, e);
    const DoublePair h = peaked - highPass.lowPass (peaked);
    const DoublePair p = powerSmooth.lowPass (h * h);
    return DoublePair (1.414) * DoublePair (_mm_sqrt_pd (pairMax (0.0, p).v));
}
