#pragma once

// The KV-2A's side chain, both channels side by side (lane 0 left, lane 1 right): an optional
// broad low-mid cut (its depth set by the side-chain high-pass control), a gentle top shelf, a
// low band that is turned down as it grows, a small low presence peak, an 85 Hz high-pass and a
// 250 Hz power average. Each channel's level is close to the peak of a steady sine; the
// pre-detector signal is kept for listen.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"

class TT2ASideChain
{
public:
    // Designs the fixed filters for sampleRate (Hz) and clears the states.
    void prepare (double sampleRate) noexcept;
    // Sets the low-mid cut from the side-chain high-pass setting (Hz); 25 Hz or below bypasses it.
    void setCut (double scHighPassHz, double sampleRate) noexcept;
    void reset() noexcept;

    // One sample of each channel's detector input in; each channel's level (linear) out.
    DoublePair process (DoublePair x) noexcept;

    // The filtered signal of the last sample that listen mode plays, both channels.
    DoublePair getListenSignal() const noexcept { return listen; }
    bool isCutActive() const noexcept { return cutActive; }

private:
    // A biquad's and a one-pole's state for both channels; the same arithmetic as
    // BiquadState and OnePoleFilter in each lane.
    // A biquad's coefficients, each in both lanes.
    struct PairCoefficients
    {
        DoublePair b0 { 1.0 }, b1, b2, a1, a2;
        PairCoefficients& operator= (const BiquadCoefficients& c) noexcept;
    };
    struct Biquad
    {
        DoublePair s1, s2;
        DoublePair process (const PairCoefficients& c, DoublePair x) noexcept;
    };
    struct OnePole
    {
        DoublePair a, inputShare; // a and 1 - a
        DoublePair state;
        void setCoefficient (double coefficient) noexcept;
        DoublePair lowPass (DoublePair x) noexcept;
    };

    PairCoefficients cut, shelf, peak;
    Biquad cutState, shelfState, peakState;
    OnePole lowSplit, lowEnv, highPass, powerSmooth;
    bool cutActive = false;
    DoublePair listen;
};
