#pragma once

// KV-D1: a clean digital stereo compressor with a fixed 1.5 ms lookahead.
//
// A linked peak detector (optionally keyed from the side-chain, through a one-pole high-pass
// and low-pass) feeds a gain computer that reads one of four measured knee curves through a
// Catmull-Rom spline, scales it by a ratio-dependent slope and adds a little extra depth at
// high reduction. A program-dependent envelope (a slow floor plus a fast attack/release
// envelope whose attack slows down for small steps) smooths the reduction. The linear gain is
// the minimum over the lookahead window, smoothed by two moving averages, and is applied to
// the audio delayed by the same window, so peaks are caught before they pass.

#include "processor/dsp/GrMeterBallistics.h"
#include "processor/dsp/SideChainSettings.h"
#include "processor/dsp/OnePoleFilter.h"
#include "processor/dsp/DoublePair.h"

#include <cstdint>
#include <array>
#include <vector>

class BrovaneDigital : public SideChainSettings
{
public:
    BrovaneDigital();

    // Sample rate in Hz (a rate that is not finite and positive counts as 44100); sizes the
    // lookahead buffers, then resets.
    void prepare (double newSampleRate, int maximumBlockSize) override;
    void reset() override;
    // Processes the block in place; the needle reading (dB) is then getMeter.
    void process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) override;

    void setMix (double wetShare) override;              // 0..1
    void setRatio (double ratioParameterValue) override; // ratio, 1 and above
    void setKnee (double knee01) override;               // 0..1
    void setAttack (double ms) override;                 // ms; above 100 ms stretched by 1.5
    void setRelease (double ms) override;                // ms, 20..2000
    void setAutoRelease (bool on) override;
    void setScHighPass (double hz) override;            // Hz; acts above 25 Hz
    void setScLowPass (double hz) override;             // Hz; acts below 19000 Hz
    double staticCurve (double inputDb) const override; // dB in, dB out (before makeup)
    double getGainReduction() const override;           // dB, -grEnvelope
    CircuitTraits getTraits() const override;
    int getLatency() const override; // samples: lookahead - 1

    // The knee-curve reduction (dB, before the slope) of row 0..3 at an overshoot x (dB).
    static double kneeCurveLookup (int row, double overshootDb) noexcept;

    // Where the processor has AVX (checked at run time) process uses its encoding of the same
    // operations, and with AVX2 the detector's reduction runs four samples at a time, with the
    // same results; tests hold it to a narrower encoding (SimdEncoding.h).
    void limitEncoding (SimdEncoding ceiling) noexcept;
    SimdEncoding encodingInUse() const noexcept { return avx2 ? SimdEncoding::avx2 : (avx ? SimdEncoding::avx : baselineEncoding); }

    // Derived values, for inspection.
    double getAttackTime() const noexcept { return attackTime; }   // s
    double getReleaseTime() const noexcept { return releaseTime; } // s
    double getSlope() const noexcept { return slope; }
    int getKneeRow() const noexcept { return kneeRow; }
    double getKneeWeight() const noexcept { return kneeWeight; }
    double getExtraDepth() const noexcept { return extraDepth; }           // dB
    double getReleasePosition() const noexcept { return releasePosition; } // 0..1
    int getLookahead() const noexcept { return lookahead; }                // samples
    int getAverageLength() const noexcept { return averageLength; }        // samples

private:
    void recompute() noexcept;
    void updateSideChainFilters() noexcept;
    void sizeBuffers();
    // Reduction (dB, before the extra depth) for an overshoot (dB) with the present knee.
    double kneeReduction (double overshootDb) const noexcept;
    // The knee-curve interpolation over one row of values and its tail extra.
    static double kneeTableLookup (const double* row, double tailExtra, double overshootDb) noexcept;
    // The spline segments of kneeSegments and kneeSpans from kneeBlend and the slope.
    void buildKneeSegments() noexcept;

    // One stretch of the block: the input, the side chain and its reduction per sample. Every
    // array has one spare lane, so stages that work two samples at a time can run over an odd
    // count (the reduction three, for the four-wide detector's padding).
    struct Stretch
    {
        static constexpr int length = 64;
        double* xL; // input times the input gain, written at the end of the input lines
        double* xR;
        double dL[length + 1], dR[length + 1]; // the side chain after its filters
        double reduction[length + 3];          // dB before the envelopes, then the window maximum
        double gain[length + 1];               // the averaged gain
    };
    // A delay line read as one array: a stretch's values go on after the `keep` values before
    // them, so the stretch reads the values `keep` samples back in one run, with no wrap per
    // sample. When a stretch (and its spare lane) no longer fits, the kept values move to the
    // front, once every thousand samples or so.
    struct RunningLine
    {
        std::vector<double> values;
        int keep = 0, end = 0;
        void prepare (int keepCount);
        void fill (double value) noexcept;                                         // every kept value
        double* room() noexcept;                                                   // where the next stretch's values go
        const double* back() const noexcept { return values.data() + end - keep; } // value n - keep at n
        void advance (int count) noexcept { end += count; }
    };
    // The attack step 1 - exp(-ln 10 / (exp(d)·span + attackSamples)) over the gap d = gr - w
    // as cubic segments of 1/32 (relative error below 3e-9) centred on d = -25, -25 + 1/32, ...
    // 0 (segments 1..801), each worked out when it is first read after the attack or the rate
    // changed. Segments 0 and 802 hold the step at -25 for every lower gap: a gap's segment is
    // the nearest centre, found by adding attackRounding (its last place is 1/32), and an index
    // below 0 wraps round as an unsigned number, so one bound keeps every gap in the table.
    // Gaps above 0 are the release's and never read the table.
    static constexpr double attackLowestGap = -25.0;
    static constexpr double attackSegmentsPerUnit = 32.0;
    static constexpr int attackCentreSegment = 801; // the segment centred on a gap of 0
    static constexpr int attackSegmentCount = attackCentreSegment + 2;
    static constexpr double attackRounding = 3.0 * 70368744177664.0; // 1.5·2^47
    // c0 + c1·t + c2·t² + c3·t³ for the gap centre + t, |t| <= 1/64: coefficient k of segment i
    // is c[k][i], so a segment's index addresses each coefficient without a multiplication.
    struct AttackTable
    {
        std::array<std::array<double, attackSegmentCount>, 4> c {};
        std::array<uint64_t, attackSegmentCount> generation {};
    };
    static_assert (attackCentreSegment == 1 + (int) (-attackLowestGap * attackSegmentsPerUnit), "segments cover the gap");
    void buildAttackSegment (int index) noexcept;
    double attackStep (AttackTable& table, uint64_t upToDate, double gap) noexcept;

    DoublePair kneeReductionPair (DoublePair overshootDb) const noexcept;
    // The reduction (dB, with the extra depth) of the stretch's detector peaks (linear, 1e-7
    // and above), in place.
    void reduceStretch (Stretch& s, int count) const noexcept;
    void reduceQuads (Stretch& s, int count) const noexcept; // reduceStretch with AVX2
    // The gains of applyStretch four at a time, with AVX2 (up to the next multiple of four).
    static void gainQuads (const Stretch& s, double* gain, int count) noexcept;
    // applyStretch's output with AVX2, four samples at a time.
    void outputQuads (const Stretch& s, float* left, float* right, const double* delayedL, const double* delayedR,
                      int count) const noexcept;
    void detectStretch (Stretch& s, const float* left, const float* right, const float* sideLeft,
                        const float* sideRight, int count) noexcept;
    // detectUnfiltered's loop four samples at a time, with AVX2 (the key channels null where the
    // input keys itself).
    void detectQuads (Stretch& s, const float* left, const float* right, const float* keyL, const float* keyR,
                      int count) const noexcept;
    // detectStretch without side-chain filters, two samples at a time.
    void detectUnfiltered (Stretch& s, const float* left, const float* right, const float* sideLeft,
                           const float* sideRight, int count) noexcept;
    // The envelopes and the lookahead window: s.reduction becomes the window maximum.
    void followStretch (Stretch& s, int count) noexcept;
    // followStretch for one setting of the automatic release. Out of line, in SSE2's encoding
    // on either path: its chain of dependent steps measures faster so than inline in AVX's.
    template <bool autoReleaseOn>
    __attribute__ ((noinline)) void followStretchAs (Stretch& s, int count) noexcept;
    void applyStretch (Stretch& s, float* left, float* right, int numSamples) noexcept;
    // The stretches of a block: detectStretch then applyStretch on each.
    void processStretches (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;
    void processAvx (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples) noexcept;

    // Settings.
    double ratio = 4.0;
    double knee = 0.0;
    double attackTime = 0.01;  // s
    double releaseTime = 0.15; // s
    double mix = 1.0;
    bool autoRelease = false;
    bool avx = false;  // the AVX encoding is in use
    bool avx2 = false; // and the detector's reduction four samples at a time, with AVX2
    double scHighPassHz = 20.0;

    // Derived by recompute.
    double attackSamples = 0.0;
    double releaseSamples = 0.0;
    double releaseCoef = 1.0;
    double slowRiseCoef = 1.0; // slow envelope moving up
    double slowFallCoef = 1.0; // slow envelope moving down, fixed release
    double slope = 0.0;
    int kneeRow = 0;
    double kneeWeight = 0.0;
    // The two knee rows blended by kneeWeight, so a sample reads one row (the curve is linear
    // in the row's values).
    std::array<double, 35> kneeBlend {};
    double kneeBlendTail = 0.0;
    // The blended row's spline as one cubic per 1 dB segment, times the slope: segment i holds
    // c0..c3 of c0 + c1·t + c2·t² + c3·t³ for the overshoot -14 + i + t dB.
    std::array<std::array<double, 4>, 34> kneeSegments {};
    // The whole reduction curve for kneeReductionPair as one cubic per 1 dB segment, in
    // t = x + 15 - i for segment i: segment 0 is zero (every overshoot up to -14 dB),
    // segments 1..34 are kneeSegments, 35..40 the straight line above +20 dB and 41 its
    // steeper continuation from +26 dB on, which also serves every larger overshoot.
    static constexpr int kneeSpanCount = 42;
    std::array<std::array<double, 4>, kneeSpanCount> kneeSpans {};
    AttackTable attackTable;
    uint64_t attackGeneration = 1; // segments of another generation are stale (0 is never current)
    double attackTableSpan = 0.0, attackTableSamples = -1.0;
    double extraDepth = 0.0; // dB
    double releasePosition = 0.0;

    // Signal state.
    double grEnvelope = 0.0;   // dB, positive while reducing
    double slowEnvelope = 0.0; // dB
    double autoReleaseSamples = 0.0;
    // The main envelope one to four samples back: the envelope loop guesses from the oldest
    // whether a sample attacks, then checks.
    std::array<double, 4> pastEnvelope {};
    OnePoleFilter highPassL, highPassR, lowPassL, lowPassR;

    int lookahead = 1;
    int averageLength = 2;
    RunningLine inputL, inputR; // the lookahead delay of lookahead - 1 samples

    // The reduction window's maximum, in blocks of `lookahead` samples: windowValues[j + 1..]
    // holds the maxima from each place of the previous block to its end, and windowValues[..j]
    // the present block's values (overwriting the places already passed); windowPrefix is the
    // present block's maximum so far. The window's maximum is then the larger of
    // windowValues[j + 1] and windowPrefix, with no branch. At the end of a block its values
    // become its suffix maxima. windowValues[lookahead] is a floor below every value. Before
    // the first sample the window holds zeros.
    std::vector<double> windowValues;
    int windowPlace = 0;
    double windowPrefix = 0.0;

    // The two moving averages: the gains and the first average, averageLength samples back.
    RunningLine gains, firstAverages;
    double sum1 = 0.0, sum2 = 0.0;

    GrMeterBallistics needle;
};
