#include "CompressorSlot.h"

#include "SwitchLevelOffsets.h"
#include "circuits/CircuitFactory.h"
#include "processor/dsp/BlockLevels.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/SimdEncoding.h"
#include "processor/dsp/RingCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using brovane::pi;
constexpr int ringMask = CompressorSlot::ringSize - 1;
constexpr int outputGainMask = CompressorSlot::outputGainRingSize - 1;

// The input statistics read at least this many samples of a block (all of a shorter one).
constexpr int minStatisticsLength = 32;
// The automatic gain glides over 50 ms and rests at 0 dB once it is this close with no target.
constexpr double autoMakeupSeconds = 0.05;
constexpr double autoMakeupSettledDb = 1.0e-4;

// Mode values given once at construction, per circuit index: 1 selects the models' own
// default operating mode for the two FET circuits and KV670.
constexpr double initialModeValues[numCircuits] = { 0, 0, 0, 1, 1, 0, 1, 0, 0 };

double dbToGain (double dB) noexcept { return std::pow (10.0, dB / 20.0); }

// Whether every sample of both channels is finite: an exponent field of all ones, carried into
// the top bit, marks infinity and NaN (integer arithmetic, so the loop vectorises).
bool allFinite (const float* left, const float* right, int n) noexcept
{
    uint32_t marks = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t l, r;
        std::memcpy (&l, left + i, sizeof l);
        std::memcpy (&r, right + i, sizeof r);
        marks |= ((l & 0x7fffffffu) + 0x00800000u) | ((r & 0x7fffffffu) + 0x00800000u);
    }
    return (marks & 0x80000000u) == 0;
}
} // namespace

void CompressorSlot::createCircuits (CircuitSet& set, KV670** kv670Out, KVEL8** kvel8Out)
{
    for (int i = 0; i < numCircuits; ++i)
    {
        set[(size_t) i] = createCircuit (i);
        set[(size_t) i]->setModeValue (initialModeValues[i]);
    }
    // The two models the slot drives beyond the interface: the snapshot twin and the drive.
    *kv670Out = dynamic_cast<KV670*> (set[circuitKV670].get());
    *kvel8Out = dynamic_cast<KVEL8*> (set[circuitKVEL8].get());
}

CompressorSlot::CompressorSlot()
{
    createCircuits (circuits, &kv670, &kvel8);
    spare = std::make_unique<KV670>();
    saturation.setVoicing (0);
    fillStatisticsSteps();

    KV670* unusedKv670 = nullptr;
    createCircuits (estimators, &unusedKv670, &estimatorKvel8);

    current = circuits[0].get();
    fillOutputGainRing (1.0f);
}

CompressorSlot::~CompressorSlot() = default;

ICompressorCircuit& CompressorSlot::getCircuit (int index) noexcept
{
    return *circuits[(size_t) clampCircuitIndex (index)];
}

const ICompressorCircuit& CompressorSlot::getCircuit (int index) const noexcept
{
    return *circuits[(size_t) clampCircuitIndex (index)];
}

void CompressorSlot::prepare (double newSampleRate, int newMaxBlockSize)
{
    const double rate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    const int blockSize = std::max (newMaxBlockSize, 0);

    saturation.prepare (rate);

    fillOutputGainRing ((float) outputGainFactor);
    autoMakeupDb = 0.0;
    autoGainFactor = 1.0;

    const size_t workSize = (size_t) std::max (blockSize, 32);
    workLeft.assign (workSize, 0.0f);
    workRight.assign (workSize, 0.0f);

    old = nullptr;
    switchFadeStep = 1.0 / (0.02 * rate);
    sampleRate = rate;
    statisticsLength = 0;
    fillStatisticsSteps();
    maxBlockSize = blockSize;

    for (auto& c : circuits)
        c->prepare (rate, blockSize);
    spare->prepare (rate, blockSize);

    snapshotFade = false;
    snapshotFadeStep = 1.0 / (0.15 * rate);

    maxCircuitLatency = 0;
    for (auto& c : circuits)
        maxCircuitLatency = std::max (maxCircuitLatency, c->getLatency());
    // A circuit's latency follows from the rate it was prepared for.
    for (size_t i = 0; i < circuits.size(); ++i)
        alignmentDelays[i] = std::min (maxCircuitLatency - circuits[i]->getLatency(), ringSize - 1);

    currentRingLeft.assign ((size_t) ringSize, 0.0f);
    currentRingRight.assign ((size_t) ringSize, 0.0f);
    oldRingLeft.assign ((size_t) ringSize, 0.0f);
    oldRingRight.assign ((size_t) ringSize, 0.0f);
    ringWriteIndex = 0;
#if defined(KV5R_SIMD)
    wideDelays = encodingAvailable (SimdEncoding::avx2);
#endif
}

void CompressorSlot::zeroRings() noexcept
{
    std::fill (currentRingLeft.begin(), currentRingLeft.end(), 0.0f);
    std::fill (currentRingRight.begin(), currentRingRight.end(), 0.0f);
    std::fill (oldRingLeft.begin(), oldRingLeft.end(), 0.0f);
    std::fill (oldRingRight.begin(), oldRingRight.end(), 0.0f);
}

void CompressorSlot::reset() noexcept
{
    saturation.reset();
    fillOutputGainRing ((float) outputGainFactor);
    for (auto& c : circuits)
        c->reset();
    old = nullptr;
    snapshotFade = false;
    zeroRings();
}

void CompressorSlot::resetForReentry() noexcept
{
    reset();
    saturation.clearDelays();
}

int CompressorSlot::getLatency() const noexcept
{
    const int circuitLatency = maxCircuitLatency > 0 ? maxCircuitLatency : current.get()->getLatency();
    return circuitLatency + saturation.getLatency();
}

void CompressorSlot::pushSettings (ICompressorCircuit& c, bool allButtons) noexcept
{
    c.setLevelCompensation (levelCompensation);

    for (const auto& row : SlotControls::rows)
    {
        if (row.realSetter != nullptr)
            (c.*row.realSetter) (this->*row.realField);
        else if (row.flagSetter != nullptr)
            (c.*row.flagSetter) (this->*row.flagField);
        else if (row.countSetter != nullptr)
            (c.*row.countSetter) (this->*row.countField);
        else if (row.followUp == SlotFollowUp::scHighPass)
            c.setScHighPass (scOff ? 20.0 : scHPF.get());
        else if (row.followUp == SlotFollowUp::scLowPass)
            c.setScLowPass ((scOff || ! c.getTraits().hasScLowPass) ? 20000.0 : scLPF.get());
        else if (row.followUp == SlotFollowUp::allButtonsIn)
            c.setAllButtonsIn (allButtons);
    }
}

void CompressorSlot::applyControl (int rowIndex, double value) noexcept
{
    const auto& row = SlotControls::rows[(size_t) std::clamp (rowIndex, 0, SlotControls::numRows - 1)];
    auto& c = getCurrent();

    if (row.realField != nullptr)
    {
        this->*row.realField = value;
        if (row.realSetter != nullptr)
            (c.*row.realSetter) (value);
    }
    else if (row.flagField != nullptr)
    {
        this->*row.flagField = value > 0.5;
        if (row.flagSetter != nullptr)
            (c.*row.flagSetter) (this->*row.flagField);
    }
    else if (row.countField != nullptr)
    {
        int count = (std::isfinite (value) ? (int) value : 0) + row.countOffset;
        if (row.followUp == SlotFollowUp::audioMode)
            count = std::clamp (count, 0, 2);
        // A snapshot crossfade precedes any change of the settings that retune KV670's detector.
        if (row.followUp == SlotFollowUp::snapshot && count != this->*row.countField)
            startSnapshotCrossfade();
        this->*row.countField = count;
        if (row.countSetter != nullptr)
            (c.*row.countSetter) (count);
    }

    switch (row.followUp)
    {
        case SlotFollowUp::outputGain: updateOutputGain(); break;
        case SlotFollowUp::drive: routeDrive(); break;
        case SlotFollowUp::saturationMix: saturation.mixAmount = std::clamp (mix.get(), 0.0, 1.0); break;
        case SlotFollowUp::scHighPass: c.setScHighPass (scOff ? 20.0 : scHPF.get()); break;
        case SlotFollowUp::scLowPass: c.setScLowPass ((scOff || ! c.getTraits().hasScLowPass) ? 20000.0 : scLPF.get()); break;
        case SlotFollowUp::scFilters:
            c.setScHighPass (scOff ? 20.0 : scHPF.get());
            c.setScLowPass ((scOff || ! c.getTraits().hasScLowPass) ? 20000.0 : scLPF.get());
            break;
        case SlotFollowUp::audioMode:
            kvel8->setModeValue (el8Audio);
            routeDrive();
            break;
        case SlotFollowUp::none:
        case SlotFollowUp::snapshot:
        case SlotFollowUp::allButtonsIn:
        case SlotFollowUp::circuit:
            break;
    }
}

void CompressorSlot::selectCircuit (int index) noexcept
{
    index = clampCircuitIndex (index);
    ICompressorCircuit* previous = current;
    ICompressorCircuit* next = circuits[(size_t) index].get();

    if (previous != nullptr && next != previous && switchFadeStep > 0.0)
    {
        old = previous;
        snapshotFade = false;
        fadePosition = -((double) maxCircuitLatency * switchFadeStep);
        if (ringsAllocated())
        {
            // The outgoing circuit keeps its alignment delay; the incoming one starts empty.
            std::copy (currentRingLeft.begin(), currentRingLeft.end(), oldRingLeft.begin());
            std::copy (currentRingRight.begin(), currentRingRight.end(), oldRingRight.begin());
            std::fill (currentRingLeft.begin(), currentRingLeft.end(), 0.0f);
            std::fill (currentRingRight.begin(), currentRingRight.end(), 0.0f);
        }
    }

    currentIndex = index;
    current = next;

    saturation.setVoicing (index);
    routeDrive();

    if (next != previous)
        next->reset();

    pushSettings (*next, allButtonsIn);
}

void CompressorSlot::startSnapshotCrossfade() noexcept
{
    if (spare == nullptr || current != kv670 || old != nullptr || ! ringsAllocated() || ! (snapshotFadeStep > 0.0))
        return;

    *spare = *kv670;
    std::copy (currentRingLeft.begin(), currentRingLeft.end(), oldRingLeft.begin());
    std::copy (currentRingRight.begin(), currentRingRight.end(), oldRingRight.begin());
    old = spare.get();
    oldPathGain = 1.0;
    fadePosition = 0.0;
    snapshotFade = true;
}

double CompressorSlot::updateOutputGain() noexcept
{
    const double c = outComp ? makeupGain - outCompRef : 0.0;
    const double factor = dbToGain (outputGain - c);
    if (std::isfinite (factor))
        outputGainFactor = factor;
    return outputGainFactor;
}

double CompressorSlot::estimateAutoMakeup (const ICompressorCircuit& circuit) const noexcept
{
    const double y = circuit.staticCurve (0.0);
    const double reduction = std::isfinite (y) ? std::max (0.0, -y) : 0.0;
    const double t = circuit.getTraits().hasAttack ? attack.get() : 10.0;
    const double x = std::clamp ((t * std::log (10.0) - 0.1) / 249.9, 0.0, 1.0);
    const double c = std::cbrt (x);
    double result = reduction * std::exp (-1.0 - 5.0 * c * c);
    if (autoGain == 2)
        result -= 12.0;
    return result;
}

void CompressorSlot::routeDrive() noexcept
{
    const double amount = std::isfinite (distortion.get()) ? std::clamp (distortion.get(), 0.0, 1.0) : 0.0;
    if (currentIndex == circuitKVEL8 && el8Audio > 0)
    {
        saturation.driveTarget = 0.0;
        kvel8->driveAmount = amount;
    }
    else
    {
        saturation.driveTarget = amount;
        kvel8->driveAmount = 0.0;
    }
}

void CompressorSlot::takeSwitchCompensation() noexcept
{
    releaseMask |= holdMask.exchange (0);
    const double gain = dbToGain ((double) pendingOldPathDb.exchange (0.0f));
    oldPathGain = std::isfinite (gain) ? gain : 1.0;
}

uint32_t CompressorSlot::advanceHold (int numSamples, uint32_t& releaseBits) noexcept
{
    releaseBits = releaseMask;
    releaseMask = 0;
    uint32_t hold = holdMask.load();
    if (hold != 0)
    {
        holdSamples += std::max (numSamples, 0);
        if (holdSamples > holdLapseSamples)
        {
            // Clear only the bits seen here: a hold the message thread has just set must stay.
            if (holdMask.compare_exchange_strong (hold, 0u))
                hold = 0;
            holdSamples = 0;
        }
    }
    else
    {
        holdSamples = 0;
    }
    return hold;
}

double CompressorSlot::estimateSwitchDelta (int index) noexcept
{
    const int n = clampCircuitIndex (index);
    const int c = clampCircuitIndex (currentIndex.get());
    if (n == c || estimators[(size_t) n] == nullptr || estimators[(size_t) c] == nullptr)
        return 0.0;

    // The running circuits belong to the audio thread; the estimate configures its own copies
    // of both models with the settings the running one has, or the incoming one will get.
    const double ratioNow = ratio;
    auto allButtonsFor = [&] (int i) { return allButtonsIn || (isFetCircuit (i) && ratioNow >= 38.5); };
    estimatorKvel8->setModeValue (std::clamp (el8Audio.get(), 0, 2));
    ICompressorCircuit& now = *estimators[(size_t) c];
    ICompressorCircuit& next = *estimators[(size_t) n];
    pushSettings (now, allButtonsFor (c));
    pushSettings (next, allButtonsFor (n));

    const double p = 20.0 * std::log10 (std::max (1.0e-6, peak1s.get()));
    if (10.0 * std::log10 (std::max (1.0e-12, meanSquare1s.get())) + 3.0 < -70.0)
        return 0.0;

    const double yC = now.staticCurve (p);
    const double yN = next.staticCurve (p);
    const double wN = std::clamp ((p - yN) / 6.0, 0.0, 1.0);
    const double wC = std::clamp ((p - yC) / 6.0, 0.0, 1.0);
    double delta = (yC - yN) - (wN * switchLevelOffsets[(size_t) n] - wC * switchLevelOffsets[(size_t) c]);
    if (autoGain > 0)
        delta += estimateAutoMakeup (now) - estimateAutoMakeup (next);
    if (! std::isfinite (delta))
        return 0.0;
    return std::clamp (delta, -24.0, 24.0);
}

void CompressorSlot::clearNonFiniteState() noexcept
{
    if (! std::isfinite (meanSquare1s.get()))
        meanSquare1s = 0.0;
    if (! std::isfinite (peak1s.get()))
        peak1s = 0.0;
    if (! std::isfinite (autoMakeupTarget))
        autoMakeupTarget = 0.0;
    if (! std::isfinite (autoMakeupDb))
        autoMakeupDb = 0.0;
    if (! std::isfinite (autoGainFactor))
        autoGainFactor = 1.0;
    if (! std::isfinite (oldPathGain))
        oldPathGain = 1.0;
    if (! std::isfinite (outputGainFactor))
        outputGainFactor = 1.0;
}

void CompressorSlot::process (float* left, float* right, const float* sideLeft, const float* sideRight, int n) noexcept
{
    process (left, right, sideLeft, sideRight, n, nullptr);
}

void CompressorSlot::process (float* left, float* right, const float* sideLeft, const float* sideRight, int n,
                              const MeasuredInput* measured) noexcept
{
    ICompressorCircuit* const running = current.get();
    if (left == nullptr || right == nullptr || n <= 0 || running == nullptr)
        return;

    silenceAndTrackInput (left, right, n, measured);

    if (old != nullptr && n <= (int) workLeft.size() && ringsAllocated())
        runCrossfadingCircuits (*running, left, right, sideLeft, sideRight, n);
    else
        runCircuit (*running, left, right, sideLeft, sideRight, n);

    saturation.process (left, right, n);
    const bool scaled = applyOutputGain (left, right, n);
    const bool scaledAutomatically = applyAutomaticGain (*running, left, right, n);
    // A block the saturation stage only delayed and nothing scaled is finite already.
    if (scaled || scaledAutomatically || ! saturation.passedDryOnly())
        guardNonFiniteOutput (left, right, n);
}

bool CompressorSlot::mayProcessDelaysWhole() const noexcept
{
    // As applyOutputGain and applyAutomaticGain find them at rest at unity, scaling nothing.
    const float factor = (float) outputGainFactor;
    const bool outputAtRest = factor == 1.0f && outputGainRunValue == 1.0f && outputGainRun >= outputGainRingSize;
    const bool automaticAtRest = autoGain < 1 && std::abs (autoMakeupDb) < autoMakeupSettledDb && autoGainFactor == 1.0;
    return old == nullptr && current.get() != nullptr && outputAtRest && automaticAtRest && saturation.staysIdle();
}

void CompressorSlot::processInputAndCircuit (float* left, float* right, const float* sideLeft, const float* sideRight, int n,
                                             const MeasuredInput* measured) noexcept
{
    ICompressorCircuit* const running = current.get();
    if (left == nullptr || right == nullptr || n <= 0 || running == nullptr)
        return;
    silenceAndTrackInput (left, right, n, measured);
    running->process (left, right, sideLeft, sideRight, n);
}

void CompressorSlot::processDelaysWhole (float* left, float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n <= 0 || current.get() == nullptr)
        return;
    // The alignment delay and the idle saturation stage's dry delay in one pass where they fit
    // it, else one after the other.
    const int d = alignmentDelays[(size_t) currentIndex.get()];
    if (d > 0 && ringsAllocated()
        && saturation.processIdleAfterDelay (currentRingLeft.data(), currentRingRight.data(), ringSize, ringWriteIndex, d, left, right,
                                             n, wideDelays))
        ringWriteIndex = (ringWriteIndex + n) & ringMask;
    else
    {
        alignToLargestLatency (left, right, n);
        saturation.process (left, right, n);
    }
    // What the gains at rest leave of each sub-block: the output gain's ring moves on, the
    // automatic gain settles at 0 dB.
    outputGainRingIndex = (outputGainRingIndex + n) & outputGainMask;
    autoMakeupTarget = 0.0;
    autoMakeupDb = 0.0;
}

void CompressorSlot::fillOutputGainRing (float factor) noexcept
{
    outputGainRing.fill (factor);
    outputGainRingIndex = 0;
    outputGainRunValue = factor;
    outputGainRun = outputGainRingSize;
}

void CompressorSlot::silenceUnusableInput (float* left, float* right, int n) noexcept
{
    // A sample that is not finite or beyond the input bound counts as silence (written as a
    // select, so the loop vectorises).
    for (int i = 0; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= maxInputMagnitude ? left[i] : 0.0f;
        right[i] = std::abs (right[i]) <= maxInputMagnitude ? right[i] : 0.0f;
    }
}

void CompressorSlot::fillStatisticsSteps() noexcept
{
    for (size_t m = 0; m < statisticsSteps.size(); ++m)
        statisticsSteps[m] = 1.0 - std::exp (-(double) m / sampleRate);
}

// Inline, as runCircuit: each runs once in every process call.
inline __attribute__ ((always_inline)) void CompressorSlot::silenceAndTrackInput (float* left, float* right, int n,
                                                                                  const MeasuredInput* measured) noexcept
{
    // The one-second mean square and peak of the input, over the first m samples of the block.
    // The input is finite once cleaned, so the maximum does not depend on the order it is taken
    // in. A block measured whole is cleaned and measured in the same pass, or needs no cleaning
    // and adds up the terms it came with.
    const int m = std::min (n, std::max (maxBlockSize, minStatisticsLength));
    blocklevels::StereoLevels levels;
    if (measured != nullptr && m == n)
        levels = blocklevels::levelsFromTerms (measured->terms, measured->pairs, n);
    else if (m == n)
        levels = blocklevels::boundedStereoLevels (left, right, n, maxInputMagnitude);
    else
    {
        silenceUnusableInput (left, right, n);
        levels = blocklevels::stereoLevels (left, right, m);
    }
    const double peak = levels.peak;
    const double ms = levels.sumOfMeanSquares / (double) m;
    // The processor's sub-blocks change length every call: their steps are kept per length.
    double a;
    if (m < (int) statisticsSteps.size())
        a = statisticsSteps[(size_t) m];
    else
    {
        if (m != statisticsLength)
        {
            statisticsLength = m;
            statisticsStep = 1.0 - std::exp (-(double) m / sampleRate);
        }
        a = statisticsStep;
    }
    meanSquare1s = meanSquare1s + a * (ms - meanSquare1s);
    peak1s = peak1s + a * (peak - peak1s);
}

void CompressorSlot::runCrossfadingCircuits (ICompressorCircuit& running, float* left, float* right, const float* sideLeft,
                                             const float* sideRight, int n) noexcept
{
    // A circuit switch: the outgoing and incoming circuits both run, each aligned to the largest
    // circuit latency, and the output crossfades from the first to the second.
    std::copy (left, left + n, workLeft.begin());
    std::copy (right, right + n, workRight.begin());
    old->process (workLeft.data(), workRight.data(), sideLeft, sideRight, n);
    running.process (left, right, sideLeft, sideRight, n);

    const int dOld = std::min (maxCircuitLatency - old->getLatency(), ringSize - 1);
    const int dNew = std::min (maxCircuitLatency - running.getLatency(), ringSize - 1);
    const float oldGain = (float) oldPathGain;
    const double step = snapshotFade ? snapshotFadeStep : switchFadeStep;

    for (int i = 0; i < n; ++i)
    {
        const int w = ringWriteIndex;
        float oL = workLeft[(size_t) i], oR = workRight[(size_t) i];
        if (dOld > 0)
        {
            oldRingLeft[(size_t) w] = oL;
            oldRingRight[(size_t) w] = oR;
            oL = oldRingLeft[(size_t) ((w - dOld) & ringMask)];
            oR = oldRingRight[(size_t) ((w - dOld) & ringMask)];
        }
        float iL = left[i], iR = right[i];
        if (dNew > 0)
        {
            currentRingLeft[(size_t) w] = iL;
            currentRingRight[(size_t) w] = iR;
            iL = currentRingLeft[(size_t) ((w - dNew) & ringMask)];
            iR = currentRingRight[(size_t) ((w - dNew) & ringMask)];
        }
        ringWriteIndex = (w + 1) & ringMask;

        oL *= oldGain;
        oR *= oldGain;

        double x = std::clamp (fadePosition, 0.0, 1.0);
        if (snapshotFade)
            x = 0.5 - 0.5 * std::cos (pi * x);
        const float share = (float) x;
        left[i] = oL + (iL - oL) * share;
        right[i] = oR + (iR - oR) * share;

        fadePosition += step;
    }

    if (fadePosition >= 1.0)
    {
        old = nullptr;
        oldPathGain = 1.0;
        snapshotFade = false;
    }
}

inline __attribute__ ((always_inline)) void CompressorSlot::runCircuit (ICompressorCircuit& running, float* left, float* right, const float* sideLeft,
                                                                        const float* sideRight, int n) noexcept
{
    // The running circuit alone, aligned to the largest circuit latency.
    running.process (left, right, sideLeft, sideRight, n);
    alignToLargestLatency (left, right, n);
}

inline __attribute__ ((always_inline)) void CompressorSlot::alignToLargestLatency (float* left, float* right, int n) noexcept
{
    const int d = alignmentDelays[(size_t) currentIndex.get()];
    if (d > 0 && ringsAllocated() && n <= ringSize - d)
    {
        // The block goes into the ring whole, then comes out d samples back: the writes do not
        // reach the d positions before the block that the first reads take.
        const int w = ringWriteIndex;
        if (w >= d && w + n <= ringSize)
        {
            // Neither stretch wraps: each sample goes in and the delayed one comes out in one pass.
            ringcopy::delayInPlace (currentRingLeft.data(), currentRingRight.data(), w, d, left, right, n);
            ringWriteIndex = (w + n) & ringMask;
            return;
        }
        const auto copyIn = [w] (std::vector<float>& ring, const float* from, int count) {
            const int first = std::min (count, ringSize - w);
            std::copy (from, from + first, ring.begin() + w);
            std::copy (from + first, from + count, ring.begin());
        };
        const auto copyOut = [] (const std::vector<float>& ring, int start, float* to, int count) {
            const int first = std::min (count, ringSize - start);
            std::copy (ring.begin() + start, ring.begin() + start + first, to);
            std::copy (ring.begin(), ring.begin() + (count - first), to + first);
        };
        copyIn (currentRingLeft, left, n);
        copyIn (currentRingRight, right, n);
        const int read = (w - d) & ringMask;
        copyOut (currentRingLeft, read, left, n);
        copyOut (currentRingRight, read, right, n);
        ringWriteIndex = (w + n) & ringMask;
    }
    else if (d > 0 && ringsAllocated())
    {
        for (int i = 0; i < n; ++i)
        {
            const int w = ringWriteIndex;
            currentRingLeft[(size_t) w] = left[i];
            currentRingRight[(size_t) w] = right[i];
            left[i] = currentRingLeft[(size_t) ((w - d) & ringMask)];
            right[i] = currentRingRight[(size_t) ((w - d) & ringMask)];
            ringWriteIndex = (w + 1) & ringMask;
        }
    }
}

// Inline: both run once per block in process, mostly with nothing to scale.
inline bool CompressorSlot::applyOutputGain (float* left, float* right, int n) noexcept
{
    // Delayed by the saturation latency so it stays aligned with the audio.
    const int delay = std::min (outputGainRingSize - 1, saturation.getLatency());
    const float factor = (float) outputGainFactor;
    if (factor == outputGainRunValue && outputGainRun >= outputGainRingSize)
    {
        // Every entry of the ring holds this factor: each sample reads it back.
        if (factor != 1.0f)
            for (int i = 0; i < n; ++i)
            {
                left[i] *= factor;
                right[i] *= factor;
            }
        outputGainRingIndex = (outputGainRingIndex + n) & outputGainMask;
        return factor != 1.0f;
    }

    bool scaled = false;
    outputGainRun = factor == outputGainRunValue ? std::min (outputGainRun + n, outputGainRingSize) : std::min (n, outputGainRingSize);
    outputGainRunValue = factor;
    for (int i = 0; i < n; ++i)
    {
        outputGainRing[(size_t) outputGainRingIndex] = factor;
        const float g = outputGainRing[(size_t) ((outputGainRingIndex - delay) & outputGainMask)];
        if (g != 1.0f)
        {
            left[i] *= g;
            right[i] *= g;
            scaled = true;
        }
        outputGainRingIndex = (outputGainRingIndex + 1) & outputGainMask;
    }
    return scaled;
}

inline bool CompressorSlot::applyAutomaticGain (ICompressorCircuit& running, float* left, float* right, int n) noexcept
{
    // Smoothed per block and ramped across it.
    double target = autoGain >= 1 ? estimateAutoMakeup (running) : 0.0;
    if (! std::isfinite (target))
        target = 0.0;
    autoMakeupTarget = target;

    double h;
    if (target == 0.0 && std::abs (autoMakeupDb) < autoMakeupSettledDb)
    {
        autoMakeupDb = 0.0;
        h = 1.0;
    }
    else
    {
        autoMakeupDb += (1.0 - std::exp (-(double) n / (autoMakeupSeconds * sampleRate))) * (target - autoMakeupDb);
        h = autoMakeupDb == 0.0 ? 1.0 : dbToGain (autoMakeupDb);
    }

    const bool scaled = ! (autoGainFactor == 1.0 && h == 1.0);
    if (scaled)
    {
        const double step = (h - autoGainFactor) / (double) std::max (n, 1);
        for (int k = 1; k <= n; ++k)
        {
            const float g = (float) (autoGainFactor + k * step);
            left[k - 1] *= g;
            right[k - 1] *= g;
        }
    }
    autoGainFactor = h;
    return scaled;
}

void CompressorSlot::guardNonFiniteOutput (float* left, float* right, int n) noexcept
{
    // The block is muted and the slot starts again from cleared state.
    if (! allFinite (left, right, n))
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        reset();
        clearNonFiniteState();
    }
}
