#include "TT2ASideChain.h"

#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/HighShelf.h"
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

void TT2ASideChain::prepare (double sampleRate) noexcept
{
    designHighShelf (shelf, shelfFrequencyHz, shelfGainDb, sampleRate);
    designPeak (peak, peakFrequencyHz, peakQ, peakGainDb, sampleRate);

    lowSplit.setCutoff (lowSplitHz, sampleRate);
    lowSplit.highPass = false;
    lowEnv.setCutoff (lowEnvelopeHz, sampleRate);
    lowEnv.highPass = false;
    highPass.setCutoff (highPassHz, sampleRate);
    highPass.highPass = true;
    powerSmooth.setCutoff (powerSmoothHz, sampleRate);
    powerSmooth.highPass = false;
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
    cutState.reset();
    shelfState.reset();
    peakState.reset();
    lowSplit.reset();
    lowEnv.reset();
    highPass.reset();
    powerSmooth.reset();
    listen = 0.0;
}

double TT2ASideChain::process (double x) noexcept
{
    if (cutActive)
        x = cutState.process (cut, x);
    double e = shelfState.process (shelf, x);
    listen = e;

    // Turn the band below 200 Hz down as its envelope grows.
    const double g = lowSplit.process (e);
    const double s = lowEnv.process (std::abs (g));
    const double q = std::min (12.0 * s, 4.5);
    const double qPower = q > 1e-300 ? fastPow (q, 1.3) : 0.0;
    const double k = fastDbToGain (-0.62 * qPower);
    e -= (1.0 - k) * g;

    const double h = highPass.process (peakState.process (peak, e));
    const double p = powerSmooth.process (h * h);
    return 1.414 * std::sqrt (std::max (0.0, p));
}
