#pragma once

// The KV-2A's side chain, both channels side by side (lane 0 left, lane 1 right): an optional
// broad low-mid cut (its depth set by the side-chain high-pass control), a gentle top shelf, a
// low band that is turned down as it grows, a small low presence peak, an 85 Hz high-pass and a
// 250 Hz power average. Each channel's level is close to the peak of a steady sine; the
// pre-detector signal is kept for listen.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/WideEncoding.h"

#include <algorithm>

class TT2ASideChain
{
public:
    // Designs the fixed filters for sampleRate (Hz) and clears the states.
    void prepare (double sampleRate) noexcept;
    // Sets the low-mid cut from the side-chain high-pass setting (Hz); 25 Hz or below bypasses it.
    void setCut (double scHighPassHz, double sampleRate) noexcept;
    void reset() noexcept;

    // A stretch of up to maxStretch samples of each channel's detector input in; per sample the
    // louder channel's level (linear) and the filtered signal that listen mode plays (both
    // channels, left in lane 0) out. The filters run stage by stage over the stretch: the cut,
    // the shelf and the low band's envelope; the power of the envelope (its logarithm, then its
    // exponential); the low band's turn-down;
    // the presence peak, the high-pass and the power average. The stages only feed forward, and
    // each short stage lets consecutive samples overlap. Inline, so the circuit's block loop
    // holds it in each of its encodings.
    static constexpr int maxStretch = 32;
    inline __attribute__ ((always_inline)) void processStretch (const __m128d* key, int count, __m128d* listen,
                                                                double* level) noexcept;

    bool isCutActive() const noexcept { return cutActive; }

    // Where the processor has AVX2 (checked at run time) the turn-down's logarithms and
    // exponentials run four lanes (two samples) at a time, with the same operations in each lane
    // and so the same bits; off keeps them on pairs (for tests).
    void allowQuadPath (bool allowed) noexcept;
    bool usesQuadPath() const noexcept { return quad; }

private:
    static constexpr double turnDownScale = -0.62 * fastmath::ln10 / 20.0;
#if defined(KV5R_AVX_ENCODING)
    // The turn-down stages of processStretch four lanes at a time, with AVX2.
    static void turnDownQuads (const __m128d* low, __m128d* lowEnvelope, const __m128d* listen, __m128d* turned,
                               int count) noexcept;
#endif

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
    bool quad = false;
};

inline __attribute__ ((always_inline)) void TT2ASideChain::processStretch (const __m128d* key, int count, __m128d* listen,
                                                                           double* level) noexcept
{
    // The states stay in registers through each stage: the outputs could alias the members.
    __m128d low[maxStretch], lowEnvelope[maxStretch];
    {
        Biquad cutLocal = cutState, shelfLocal = shelfState;
        OnePole splitLocal = lowSplit, envLocal = lowEnv;
        for (int i = 0; i < count; ++i)
        {
            const DoublePair x = cutActive ? cutLocal.process (cut, DoublePair (key[i])) : DoublePair (key[i]);
            const DoublePair e = shelfLocal.process (shelf, x);
            const DoublePair band = splitLocal.lowPass (e); // the band below 200 Hz
            listen[i] = e.v;
            low[i] = band.v;
            lowEnvelope[i] = envLocal.lowPass (pairAbs (band)).v;
        }
        cutState = cutLocal;
        shelfState = shelfLocal;
        lowSplit.state = splitLocal.state;
        lowEnv.state = envLocal.state;
    }

    // Turn the band below 200 Hz down as its envelope grows: by 10^(-0.62·q^1.3 / 20).
    // q^1.3 as fastPow, its logarithm and its exponential in stages of their own; 0 for a q too
    // small to take the logarithm of (it is 0 or nearly).
    __m128d turned[maxStretch];
#if defined(KV5R_AVX_ENCODING)
    if (quad)
        turnDownQuads (low, lowEnvelope, listen, turned, count);
    else
#endif
    {
        __m128d qPower[maxStretch], counts[maxStretch];
        for (int i = 0; i < count; ++i)
        {
            const DoublePair q = pairMin (DoublePair (12.0) * DoublePair (lowEnvelope[i]), 4.5);
            qPower[i] = (DoublePair (1.3) * fastLog (pairMax (q, 1e-300))).v;
            counts[i] = _mm_cmpgt_pd (q.v, _mm_set1_pd (1e-300));
        }
        for (int i = 0; i < count; ++i)
            qPower[i] = _mm_and_pd (counts[i], fastExp (DoublePair (qPower[i])).v);
        for (int i = 0; i < count; ++i)
        {
            const DoublePair k = fastExp (DoublePair (turnDownScale) * DoublePair (qPower[i]));
            turned[i] = (DoublePair (listen[i]) - (DoublePair (1.0) - k) * DoublePair (low[i])).v;
        }
    }

    Biquad peakLocal = peakState;
    OnePole highLocal = highPass, powerLocal = powerSmooth;
    for (int i = 0; i < count; ++i)
    {
        const DoublePair peaked = peakLocal.process (peak, DoublePair (turned[i]));
        const DoublePair h = peaked - highLocal.lowPass (peaked);
        const DoublePair p = powerLocal.lowPass (h * h);
        const DoublePair levels = DoublePair (1.414) * DoublePair (_mm_sqrt_pd (pairMax (0.0, p).v));
        level[i] = std::max (_mm_cvtsd_f64 (_mm_unpackhi_pd (levels.v, levels.v)), _mm_cvtsd_f64 (levels.v));
    }
    peakState = peakLocal;
    highPass.state = highLocal.state;
    powerSmooth.state = powerLocal.state;
}
