#pragma once

// The nonlinear FET stage of both FET models, run at four times the base rate on the gained
// signal. It returns its input plus distortion terms whose size follows the gain reduction,
// the detector's level and the program: an even term, a reduction-dependent second-order term
// on the low band, odd and rectified terms at higher reduction, a low-frequency term and a
// transient term, mixed back through a level-dependent low-frequency tilt and a mild
// asymmetric output saturation. With no reduction and no drive it is transparent.
//
// Everything that depends only on the reduction of one base-rate sample (its dB value, the
// powers of it, the working level) is computed once per base sample in beginSample and shared
// by the four oversampled calls of both channels.

#include "FetModelTables.h"

#include "processor/dsp/DoublePair.h"

#include <array>

// Model values the cell reads; the model passes them whenever one of them changes.
struct FetCellConfig
{
    double cellDrive = 1.0; // 0..3 as used
    double cellGain = 1.0;  // linear
    double cellK = 0.0;
    double cellP = 2.0;
    double cellFreqHz = 0.0; // 0 = continuous ratio
    double cellFreqGain = 1.0;
    bool comboMode = false;
    bool allButtonsIn = false;
    double ratio = 4.0;       // ratio value
    double attackShape = 1.0; // 0.4..1
};

class FetGainCell
{
public:
    explicit FetGainCell (FetVariant modelVariant) noexcept;

    // Fixed coefficients for a base sample rate in Hz (the cell runs at four times it).
    void prepare (double baseSampleRate) noexcept;
    // Corner of the set low-pass in Hz for both channels; the filter states are kept.
    void setSetLowPass (double hz) noexcept;
    // Takes the model values the cell reads.
    void configure (const FetCellConfig& config) noexcept;
    // Clears the states the model's reset clears; the slower program states stay.
    void reset() noexcept;

    // Once per base-rate sample: reduction fraction rho of the applied gain (0 = none), the
    // detector's linear level and gap weight belonging to this sample.
    void beginSample (double rho, double detectorLevel, double gapWeight) noexcept;

    // One oversampled value of channel 0 (left) or 1 (right).
    double process (double x, int channel) noexcept;
    // The four oversampled values of one base sample of both channels, in place, held as
    // interleaved pairs (left, right) as the stereo oversampler's block calls lay them out. The
    // channels run side by side so their independent filter chains overlap; the result equals
    // running each channel on its own.
    void processFramePairs (double* pairs) noexcept;

    // The same for a stretch of up to maxStretch base samples: beginStretch takes each sample's
    // reduction, level and gap weight (as beginSample would, two samples at a time as pairs, the
    // same values), processStretchPairs the stretch's four pairs per sample in place.
    static constexpr int maxStretch = 32;
    void beginStretch (const double* rho, const double* detectorLevel, const double* gapWeight, int numSamples) noexcept;
    void processStretchPairs (double* pairs, int numSamples) noexcept;

    // Where the processor has AVX (checked at run time) the frame runs in AVX's encoding, the
    // work between the recursive filters on two values at once in 256-bit registers, giving the
    // same bits; tests hold it to a narrower encoding.
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx ? SimdEncoding::avx : baselineEncoding; }

    double getReductionDb() const noexcept { return frameG; } // the cell's G of the current sample, dB
    bool isButtonMode() const noexcept { return buttonMode; }

private:
    // A value held in both lanes, so the pair path reads it as one aligned pair instead of
    // broadcasting a scalar at every use. Both lanes are written by one 16-byte store: the pair
    // load that follows soon after in the same sample then takes its value from that store
    // instead of waiting for two separate 8-byte stores to reach the cache.
    struct alignas (16) BothLanes
    {
        double lane[2] {};
        BothLanes& operator= (double x) noexcept
        {
            DoublePair (x).storeAligned (lane);
            return *this;
        }
        double value() const noexcept { return lane[0]; }
    };

    // The chain over N consecutive oversampled values in place, written once for scalars (one
    // channel, Lane picks it) and for pairs of doubles (both channels side by side).
    struct Frame;
    template <typename V, typename Lane, int N>
    __attribute__ ((always_inline)) void processValues (const Lane& lane, V (&x)[N], const Frame& fr) noexcept;
    // The frame of pairs in SSE2 and in AVX, with the values of its base sample.
    void processFramePairsBody (double* pairs, const Frame& fr) noexcept;
    // The frame in AVX's encoding, the work between the recursive filters two values at once.
    KV5R_QUADS_AVX void processFramePairsQuads (double* pairs, const Frame& fr) noexcept;
    // Steps of the recursive parts for one value, which the SSE2 and the AVX form share; K reads a
    // both-lanes value as a V.
    template <typename V>
    struct BandStates
    {
        V lp90, lpSet, lp150, weight, lpC150;
    };
    template <typename V, typename Lane>
    BandStates<V> loadBandStates (const Lane& lane) const noexcept;
    template <typename V, typename Lane>
    void storeBandStates (const Lane& lane, const BandStates<V>& b) noexcept;
    // The band low-pass c (times 11.16), the set low-pass, the band's own low band e (the studio
    // variant's continuous ratio only), the 150 Hz low band and the term weight of one value x.
    template <typename V, typename Fixed>
    void bandStep (const Fixed& K, const Frame& fr, BandStates<V>& b, V x, V& c, V& setLow, V& e, V& x150, V& wt) const noexcept;
    template <typename V>
    struct TransientStates
    {
        V lpZ, zPrev, dSmooth, zz1, zz2, zzPrev, ramp;
    };
    template <typename V, typename Lane>
    TransientStates<V> loadTransientStates (const Lane& lane) const noexcept;
    template <typename V, typename Lane>
    void storeTransientStates (const Lane& lane, const TransientStates<V>& t) noexcept;
    // The transient term's slope and the ramp's rate of one value from its clamped level z and
    // the positive part zPos.
    template <typename V, typename Fixed>
    void transientSlope (const Fixed& K, V zPos, V z, TransientStates<V>& t, V& slope, V& ds) const noexcept;
    // The low-frequency term's band of one value from its input.
    template <typename V, typename Fixed>
    V lowFrequencyBand (const Fixed& K, V& lf1500, V& lfHp1, V& lfHp2, V in) const noexcept;
    // The tilt of one value's sum (returned) and the two envelopes of its input and low band.
    template <typename V, typename Fixed>
    V advanceTilt (const Fixed& K, V& tilt1, V& tilt2, V& envX, V& envL, V sum, V x, V x150) const noexcept;

    // Frame values of two base samples at once, lane 0 into first and lane 1 into second.
    void setFramePair (Frame& first, Frame& second, DoublePair rho, DoublePair detectorLevel, DoublePair gapWeight) noexcept;

    // Per-channel states, element 0 left and 1 right, so both channels load as one pair.
    struct Lanes
    {
        // Cleared by reset.
        double lp90[2] {}, lpSet[2] {}, lpC150[2] {}, lp150[2] {};
        double lp750a[2] {}, lp750b[2] {}, lp750c[2] {};
        double lf1500[2] {}, lfHp1[2] {}, lfHp2[2] {};
        // Kept across reset.
        double lp1200[2] {}, weight[2] {}, lpZ[2] {}, zPrev[2] {}, dSmooth[2] {};
        double zz1[2] {}, zz2[2] {}, zzPrev[2] {}, hpK[2] {}, ramp[2] {};
        double tilt1[2] {}, tilt2[2] {}, envX[2] {}, envL[2] {};
    };

    // Coefficients and per-setting products, in both lanes. A one-pole's pole a comes with its
    // input weight b = 1 - a.
    struct Constants
    {
        BothLanes a90, b90, aSet, bSet, a150, b150, a750, b750, a1200, b1200, a1500, b1500, a220, b220;
        BothLanes b90Scaled; // 11.16·b90: the band low-pass gives the scaled band
        BothLanes aLpZ, bLpZ, aHpK, bHpK;
        BothLanes weightStep, envStep, derivativeStep, rampStep, tiltStep;
        BothLanes evenWeight, satShare, inputShape, inputShare; // inputShare = satShare / inputShape
        // The output shape and satShare/(9·shape) for y > 0, with the exact steps to y <= 0 (the
        // negative side's shape is 0.93 times the positive one).
        BothLanes outputShapePositive, outputShapeStep, outputSharePositive, outputShareStep;
        BothLanes keptShare; // 1 - satShare
        BothLanes ratePerMs; // base rate / 1000
        // The fixed numbers of the chain, held like the rest so no use has to build them.
        BothLanes one, zero;
        BothLanes clipLimit, minusClipLimit, three, twentySeven, lfLimit, minusLfLimit, lfOnset;
        BothLanes oddShape, rectifiedShape, lowShare, envelopeFloor;
    };

    // Values of one base sample, in both lanes, and what the chain branches on.
    struct Frame
    {
        BothLanes gXNinth, invGx, scNinth, invSc, boost, weightTarget;    // gX/9, 1/gX, sc/9, 1/sc
        BothLanes minusInvLevel, lfGain;                                  // -1/level; the low-frequency term's input scale, drive and level
        BothLanes secondSlope, secondFloor;                               // the second-order drive's factors over gX²
        BothLanes cubicGain, productGain;                                 // 4·weight/gX³ of the cubic and the product term
        BothLanes oddClipGain, oddGain, rectifiedClipGain, rectifiedGain; // their weights times gain·gX
        BothLanes transientGain;                                          // drive·k2·gX
        BothLanes softSign;                                               // 0.3·gX
        BothLanes rampWeight, rampSecond;                                 // the ramp's products of qw, the drive and gX
        bool active = false;                                              // the reduction is large enough for the heavier terms
        bool boosted = false;                                             // the boost is not exactly 1
        bool transient = false;                                           // the transient and ramp terms run
    };

    void setPole (BothLanes& a, BothLanes& b, double pole) noexcept
    {
        a = pole;
        b = 1.0 - pole;
    }

    const bool vintage;
    double baseRate = 44100.0;
    bool avx = false; // the AVX encoding is in use

    // From the configuration.
    FetCellConfig cfg;
    bool bypass = false;
    bool buttonMode = false;
    double drive = 1.0, ratioWeight = 0.0, transientK2 = 0.0;
    double cellGain = 1.0, cubicWeight = 0.0, productWeight = 0.0, lfInputScale = 0.0, transientDrive = 0.0;

    // From beginSample (frames[0]) or beginStretch.
    double frameG = 0.0; // of the latest sample

    Constants k;
    Frame frames[maxStretch + 1]; // one spare: an odd stretch's last sample fills two
    Lanes lanes;
};
