#pragma once

// One channel of the KV-2A's side chain: an optional broad low-mid cut (its depth set by the
// side-chain high-pass control), a gentle top shelf, a low band that is turned down as it grows,
// a small low presence peak, an 85 Hz high-pass and a 250 Hz power average. It returns a
// linear level close to the peak of a steady sine and keeps the pre-detector signal for listen.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/OnePoleFilter.h"

class TT2ASideChain
{
public:
    // Designs the fixed filters for sampleRate (Hz) and clears the states.
    void prepare (double sampleRate) noexcept;
    // Sets the low-mid cut from the side-chain high-pass setting (Hz); 25 Hz or below bypasses it.
    void setCut (double scHighPassHz, double sampleRate) noexcept;
    void reset() noexcept;

    // One sample of the detector input in; the detector level (linear) out.
    double process (double x) noexcept;

    // The filtered signal of the last sample that listen mode plays.
    double getListenSignal() const noexcept { return listen; }
    bool isCutActive() const noexcept { return cutActive; }

private:
    BiquadCoefficients cut, shelf, peak;
    BiquadState cutState, shelfState, peakState;
    OnePoleFilter lowSplit, lowEnv, highPass, powerSmooth;
    bool cutActive = false;
    double listen = 0.0;
};
