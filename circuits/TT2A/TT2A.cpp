#include "TT2A.h"

#include "TT2ATables.h"

#include "processor/dsp/HighShelf.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/PairGuards.h"
#include "processor/dsp/SimdEncoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double lookaheadSeconds = 0.0016;
constexpr double maxScHighPassHz = 2000.0;
constexpr double oversamplerCutoff = 0.145;
constexpr double dcCornerFactor = 31.4; // DC blocker coefficient is 1 - 31.4/rate
constexpr double outputShelfHz = 9000.0;
constexpr double outputShelfDb = 0.94;
constexpr double inputLimit = 10.0; // scaled input and wet path are held to ±10
constexpr double outputLimit = 4.0; // every written sample is held to ±4
constexpr int stageChunk = 32;      // samples per stage-by-stage stretch
static_assert (stageChunk <= TT2ASideChain::maxStretch && stageChunk <= TT2AWaveshaper::maxStretch);

using brovane::finiteOrZero;

// The output limiter on both lanes; most values pass it untouched.
DoublePair outputLimiter (DoublePair y) noexcept
{
    return laneShapedBeyond (y, 0.95 * 0.9, [] (double v) { return ::outputLimiter (v); });
}

// Moves v toward y, faster the further apart they are (twice as fast at 4.5 dB apart).
void smoothToward (double& v, double y, double coef) noexcept
{
    const double d = (y - v) * (1.0 / 4.5);
    v += std::min (1.0, (d * d + 1.0) * coef) * (y - v);
}

// The cell's targets from the levels (cellInputDb, then opticalCurve), and fastDbToGain of the
// gains in place, two or four samples at a time (V), up to the next multiple of the lanes.
template <typename V>
inline __attribute__ ((always_inline)) void cellTargets (const double* level, double* target, int count, double thresholdDb,
                                                         bool limitMode) noexcept
{
    for (int i = 0; i < count; i += V::laneCount)
        opticalCurve (cellInputDb (V::load (level + i)), thresholdDb, limitMode).store (target + i);
}

template <typename V>
inline __attribute__ ((always_inline)) void gainsFromDb (double* gain, int count) noexcept
{
    for (int i = 0; i < count; i += V::laneCount)
        fastDbToGain (V::load (gain + i)).store (gain + i);
}

// Both four samples at a time with AVX2: the same templates, so the same bits.
KV5R_QUADS_AVX2 void cellTargetsQuad (const double* level, double* target, int count, double thresholdDb, bool limitMode) noexcept
{
    cellTargets<DoubleQuad> (level, target, count, thresholdDb, limitMode);
}

KV5R_QUADS_AVX2 void dbToGainQuad (double* gain, int count) noexcept
{
    gainsFromDb<DoubleQuad> (gain, count);
}
} // namespace

TT2A::TT2A()
{
    limitEncoding (SimdEncoding::avx512);
    threshold = -30.0;
    needle.setShape (tt2atables::needleShape);
    prepare (sampleRate, 0);
}

void TT2A::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate, 8000.0);

    cell.prepare (sampleRate);
    shaper.prepare (sampleRate);
    gainCoef = brovane::onePoleStep (0.0008 * sampleRate);

    const auto rounded = (int) std::lround (lookaheadSeconds * sampleRate);
    lookahead = rounded < 2 ? 1 : rounded;
    sideChain.prepare (sampleRate);
    updateSideChainCut();

    designHighShelf (outputShelf, outputShelfHz, outputShelfDb, sampleRate);
    needle.sampleRate = sampleRate;
    dcCoef = std::max (0.0, 1.0 - dcCornerFactor / sampleRate);
    oversampler.setCutoff (oversamplerCutoff);
    oversampler.prepare (sampleRate);
    for (auto* ring : { &scaledRing, &listenRing })
        ring->assign ((size_t) lookahead, DoublePair());
    dryRing.assign ((size_t) (lookahead + oversampler.getLatency()), DoublePair());
    reset();
}

void TT2A::reset()
{
    cell.reset();
    shaper.reset();
    gainSmoothA = gainSmoothB = 0.0;
    for (auto* ring : { &scaledRing, &listenRing, &dryRing })
        std::fill (ring->begin(), ring->end(), DoublePair());
    ringPosition = dryPosition = 0;
    sideChain.reset();
    shelfState1 = shelfState2 = dcIn = dcOut = DoublePair();
    needle.reset();
    meterValue = 0.0;
    oversampler.reset();
    gainReduction = 0.0;
}

void TT2A::updateSideChainCut() noexcept
{
    sideChain.setCut (scHighPassHz, sampleRate);
}

void TT2A::limitEncoding (SimdEncoding ceiling) noexcept
{
    const SimdEncoding e = widestEncoding (ceiling);
    avx = e >= SimdEncoding::avx;
    avx2 = e >= SimdEncoding::avx2;
    shaper.limitEncoding (ceiling);
    sideChain.limitEncoding (ceiling);
    oversampler.limitEncoding (ceiling);
}

inline __attribute__ ((always_inline)) void TT2A::cellStretchBody (const double* target, double* gain, int count) noexcept
{
    TT2AOpticalCell c = cell; // the states stay in registers
    double smoothA = gainSmoothA, smoothB = gainSmoothB;
    for (int i = 0; i < count; ++i)
    {
        const double reduction = c.processTarget (target[i]);
        smoothToward (smoothA, reduction, gainCoef);
        smoothToward (smoothB, smoothA, gainCoef);
        gain[i] = -smoothB;
    }
    cell = c;
    gainSmoothA = smoothA;
    gainSmoothB = smoothB;
    gainReduction = -smoothB;
}

__attribute__ ((noinline)) void TT2A::cellStretch (const double* target, double* gain, int count) noexcept
{
    cellStretchBody (target, gain, count);
}

#if defined(KV5R_SIMD)
// The same operations in AVX's encoding.
__attribute__ ((target ("avx"), noinline)) void TT2A::cellStretchAvx (const double* target, double* gain, int count) noexcept
{
    cellStretchBody (target, gain, count);
}
#endif

void TT2A::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0 || scaledRing.empty())
        return;
    runInEncoding (
        avx, [&]() __attribute__ ((always_inline)) { processBlock (left, right, sideLeft, sideRight, numSamples); });
}

inline __attribute__ ((always_inline)) void TT2A::processBlock (float* left, float* right, const float* sideLeft,
                                                                const float* sideRight, int numSamples) noexcept
{

    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const DoublePair makeupGain (makeup);

    // Each stretch of samples runs stage by stage (side chain, cell, audio path): the stages
    // only feed forward, and a short loop per stage lets consecutive samples overlap. Both
    // channels go side by side (lane 0 left, lane 1 right).
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        alignas (16) double level[stageChunk + 3], target[stageChunk + 3], gain[stageChunk + 3]; // padded to fours
        PairStorage raw[stageChunk], scaled[stageChunk], key[stageChunk], listen[stageChunk];    // left in lane 0

        for (int i = 0; i < count; ++i)
        {
            const int n = start + i;
            const DoublePair x = laneFiniteOrZero (DoublePair::lanes ((double) left[n], (double) right[n]));
            const DoublePair y = laneClamp (laneFiniteOrZero (x * DoublePair (inputGain)), -inputLimit, inputLimit);
            raw[i] = x.raw();
            scaled[i] = y.raw();
            key[i] = useSideChain ? laneFiniteOrZero (DoublePair::lanes ((double) sideLeft[n], (double) sideRight[n])).raw() : y.raw();
        }
        sideChain.processStretch (key, count, listen, level);

        // The cell reads the levels in dB through its static curve and gives the gains in dB:
        // the curve and both conversions run two samples at a time around its loop.
        level[count] = level[count + 1] = level[count + 2] = 1.0;
        if (avx2)
            cellTargetsQuad (level, target, count, threshold, limitMode);
        else
            cellTargets<DoublePair> (level, target, count, threshold, limitMode);
#if defined(KV5R_SIMD)
        if (avx)
            cellStretchAvx (target, gain, count);
        else
#endif
            cellStretch (target, gain, count);
        gain[count] = gain[count + 1] = gain[count + 2] = 0.0;
        if (avx2)
            dbToGainQuad (gain, count);
        else
            gainsFromDb<DoublePair> (gain, count);

        // The audio path stage by stage: the delays, the interpolation of the stretch, the
        // waveshaper, the decimation, then the output stage. Both channels run interleaved
        // (left, right) through the oversampler.
        alignas (16) double driven[2 * stageChunk], up[8 * stageChunk], down[2 * stageChunk];
        PairStorage dryOut[stageChunk], delayedListen[stageChunk];
        {
            // Writing at a ring's position and reading the entry after it delays by its size - 1.
            // The positions stay in registers through the stretch.
            int position = ringPosition, dry = dryPosition;
            const int dryLength = (int) dryRing.size();
            for (int i = 0; i < count; ++i)
            {
                const int next = position + 1 == lookahead ? 0 : position + 1;
                const int dryNext = dry + 1 == dryLength ? 0 : dry + 1;
                dryRing[(size_t) dry] = DoublePair (raw[i]);
                dryOut[i] = dryRing[(size_t) dryNext].raw();
                scaledRing[(size_t) position] = DoublePair (scaled[i]);
                (scaledRing[(size_t) next] * DoublePair (gain[i])).store (driven + 2 * i);
                // The listen signal is aligned with the detector's view, ahead of the processed audio.
                listenRing[(size_t) position] = DoublePair (listen[i]);
                delayedListen[i] = listenRing[(size_t) next].raw();
                position = next;
                dry = dryNext;
            }
            ringPosition = position;
            dryPosition = dry;
        }

        oversampler.upsampleBlock (driven, up, count);
        shaper.shapeStretch (up, gain, level, count);
        oversampler.downsampleBlock (up, down, count);

        // The states and settings stay in registers: the float stores could alias the members.
        DoublePair dcInLocal = dcIn, dcOutLocal = dcOut, shelf1 = shelfState1, shelf2 = shelfState2;
        const DoublePair dcShare (dcCoef), wetShare (mix);
        const BiquadCoefficients shelfCoefficients = outputShelf;
        const bool listening = scListen;
        for (int i = 0; i < count; ++i)
        {
            const int n = start + i;
            const DoublePair y = laneClamp (DoublePair::load (down + 2 * i), -inputLimit, inputLimit);

            const DoublePair z = y - dcInLocal + dcShare * dcOutLocal;
            dcInLocal = y;
            dcOutLocal = z;

            const DoublePair shelved = DoublePair (shelfCoefficients.b0) * z + shelf1;
            shelf1 = DoublePair (shelfCoefficients.b1) * z - DoublePair (shelfCoefficients.a1) * shelved + shelf2;
            shelf2 = DoublePair (shelfCoefficients.b2) * z - DoublePair (shelfCoefficients.a2) * shelved;
            const DoublePair w = outputLimiter (laneClamp (shelved * makeupGain, -inputLimit, inputLimit));

            const DoublePair dry (dryOut[i]);
            const DoublePair out = listening ? DoublePair (delayedListen[i]) : dry + (w - dry) * wetShare;
            laneClamp (laneFiniteOrZero (out), -outputLimit, outputLimit).storeFloats (left[n], right[n]);
        }
        dcIn = dcInLocal;
        dcOut = dcOutLocal;
        shelfState1 = shelf1;
        shelfState2 = shelf2;
    }

    meterValue = needle.process (gainReduction, numSamples);
}

void TT2A::setThreshold (double dB)
{
    if (std::isfinite (dB))
        threshold = std::clamp (dB, -60.0, 0.0);
}

void TT2A::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void TT2A::setOptoMode (bool limit) { limitMode = limit; }

void TT2A::setScHighPass (double hz)
{
    if (! storeScHighPass (hz, maxScHighPassHz, scHighPassHz))
        return;
    updateSideChainCut();
}

double TT2A::staticCurve (double inputDb) const
{
    return inputDb - opticalCurve (inputDb, threshold, limitMode);
}

double TT2A::getGainReduction() const { return gainReduction; }
CircuitTraits TT2A::getTraits() const { return circuitTraitsFor (circuitTT2A); }
int TT2A::getLatency() const { return lookahead - 1 + oversampler.getLatency(); }
