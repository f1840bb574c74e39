#pragma once

// The KV-2A's side chain, both channels side by side (lane 0 left, lane 1 right): an optional
// broad low-mid cut (its depth set by the side-chain high-pass control), a gentle top shelf, a
// low band that is turned down as it grows, a small low presence peak, an 85 Hz high-pass and a
// 250 Hz power average. Each channel's level is close to the peak of a steady sine; the
// pre-detector signal is kept for listen.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"

class TT2ASideChain
{
public:
    // Designs the fixed filters for sampleRate (Hz) and clears the states.
    void prepare (double sampleRate) noexcept;
    // Sets the low-mid cut from the side-chain high-pass setting (Hz); 25 Hz or below bypasses it.
    void setCut (double scHighPassHz, double sampleRate) noexcept;
    void reset() noexcept;

    // One sample of each channel's detector input in; each channel's level (linear) out. Inline,
    // so the circuit's block loop holds it in each of its encodings.
    inline __attribute__ ((always_inline)) DoublePair process (DoublePair x) noexcept;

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
        DoublePair process (const PairCoefficients& c, DoublePair x) noexcept
        {
            const DoublePair y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };
    struct OnePole
    {
        DoublePair a, inputShare; // a and 1 - a
        DoublePair state;
        void setCoefficient (double coefficient) noexcept;
        DoublePair lowPass (DoublePair x) noexcept
        {
            state = inputShare * x + a * state;
            return state;
        }
    };

    PairCoefficients cut, shelf, peak;
    Biquad cutState, shelfState, peakState;
    OnePole lowSplit, lowEnv, highPass, powerSmooth;
    bool cutActive = false;
    DoublePair listen;
};

inline DoublePair TT2ASideChain::process (DoublePair x) noexcept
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
