#pragma once

// The KV-2A's side chain, both channels side by side (lane 0 left, lane 1 right): an optional
// broad low-mid cut (its depth set by the side-chain high-pass control), a gentle top shelf, a
// low band that is turned down as it grows, a small low presence peak, an 85 Hz high-pass and a
// 250 Hz power average. Each channel's level is close to the peak of a steady sine; the
// pre-detector signal is kept for listen.

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/SimdEncoding.h"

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
    inline __attribute__ ((always_inline)) void processStretch (const PairStorage* key, int count, PairStorage* listen,
                                                                double* level) noexcept;

    bool isCutActive() const noexcept { return cutActive; }

    // Where the processor has AVX2 (checked at run time) the turn-down's logarithms and
    // exponentials run four lanes (two samples) at a time, with the same operations in each lane
    // and so the same bits; tests hold it to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx2 ? SimdEncoding::avx2 : baselineEncoding; }

private:
    static constexpr double turnDownScale = -0.62 * fastmath::ln10 / 20.0;
    // The turn-down stages of processStretch over the values of a stretch (two a sample, values
    // of them, a multiple of V's lanes), V's lanes at a time; Quads: four lanes with AVX2.
    template <typename V>
    static void turnDown (const double* envelope, const double* signal, const double* band, double* turned, int values) noexcept;
    KV5R_QUADS_AVX2 static void turnDownQuads (const double* envelope, const double* signal, const double* band, double* turned,
                                               int values) noexcept;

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
    bool avx2 = false;
};

template <typename V>
inline __attribute__ ((always_inline)) void TT2ASideChain::turnDown (const double* envelope, const double* signal, const double* band,
                                                                     double* turned, int values) noexcept
{
    alignas (32) double qPower[2 * maxStretch];
    decltype (laneGreater (V(), V())) counts[2 * maxStretch / V::laneCount];
    for (int i = 0; i < values; i += V::laneCount)
    {
        const V q = laneMin (V (12.0) * V::load (envelope + i), V (4.5));
        (V (1.3) * fastLog (laneMax (q, V (1e-300)))).store (qPower + i);
        counts[i / V::laneCount] = laneGreater (q, V (1e-300));
    }
    for (int i = 0; i < values; i += V::laneCount)
        laneKeep (counts[i / V::laneCount], fastExp (V::load (qPower + i))).store (qPower + i);
    for (int i = 0; i < values; i += V::laneCount)
    {
        const V k = fastExp (V (turnDownScale) * V::load (qPower + i));
        (V::load (signal + i) - (V (1.0) - k) * V::load (band + i)).store (turned + i);
    }
}

inline __attribute__ ((always_inline)) void TT2ASideChain::processStretch (const PairStorage* key, int count, PairStorage* listen,
                                                                           double* level) noexcept
{
    // The states stay in registers through each stage: the outputs could alias the members.
    PairStorage low[maxStretch], lowEnvelope[maxStretch];
    {
        Biquad cutLocal = cutState, shelfLocal = shelfState;
        OnePole splitLocal = lowSplit, envLocal = lowEnv;
        for (int i = 0; i < count; ++i)
        {
            const DoublePair x = cutActive ? cutLocal.process (cut, DoublePair (key[i])) : DoublePair (key[i]);
            const DoublePair e = shelfLocal.process (shelf, x);
            const DoublePair band = splitLocal.lowPass (e); // the band below 200 Hz
            listen[i] = e.raw();
            low[i] = band.raw();
            lowEnvelope[i] = envLocal.lowPass (laneAbs (band)).raw();
        }
        cutState = cutLocal;
        shelfState = shelfLocal;
        lowSplit.state = splitLocal.state;
        lowEnv.state = envLocal.state;
    }

    // Turn the band below 200 Hz down as its envelope grows: by 10^(-0.62·q^1.3 / 20).
    // q^1.3 as fastPow, its logarithm and its exponential in stages of their own; 0 for a q too
    // small to take the logarithm of (it is 0 or nearly).
    PairStorage turned[maxStretch];
    {
        const auto values = [] (const PairStorage* pairs) { return reinterpret_cast<const double*> (pairs); };
        if (avx2)
        {
            // An odd count's last lanes read a silent stretch, and their values are dropped.
            if ((count & 1) != 0)
                low[count] = lowEnvelope[count] = listen[count] = DoublePair().raw();
            turnDownQuads (values (lowEnvelope), values (listen), values (low), reinterpret_cast<double*> (turned), 2 * ((count + 1) & ~1));
        }
        else
        {
            turnDown<DoublePair> (values (lowEnvelope), values (listen), values (low), reinterpret_cast<double*> (turned), 2 * count);
        }
    }

    Biquad peakLocal = peakState;
    OnePole highLocal = highPass, powerLocal = powerSmooth;
    for (int i = 0; i < count; ++i)
    {
        const DoublePair peaked = peakLocal.process (peak, DoublePair (turned[i]));
        const DoublePair h = peaked - highLocal.lowPass (peaked);
        const DoublePair p = powerLocal.lowPass (h * h);
        const DoublePair levels = DoublePair (1.414) * laneSqrt (laneMax (0.0, p));
        level[i] = std::max (levels.high(), levels.low());
    }
    peakState = peakLocal;
    highPass.state = highLocal.state;
    powerSmooth.state = powerLocal.state;
}
