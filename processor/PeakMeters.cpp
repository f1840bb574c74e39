/*
 * Turns the peaks of each audio block into held meter readings and publishes them through atomics.
 * The input of a block must be measured before its output, because the input step stores the rate,
 * release factor and peak that the output step uses. The held peaks run in plain members and are
 * copied out, while the maxima and the activity are carried on in the published atomics
 * themselves.
 */
#include "processor/PeakMeters.h"

#include "processor/dsp/BlockLevels.h"
#include "processor/dsp/ICompressorCircuit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double peakReleaseSeconds = 0.3;
constexpr double activitySeconds = 0.08;
// The activity snaps to its target when this close.
constexpr float activitySnap = 0.001f;

void raiseTo (std::atomic<float>& target, float value) noexcept
{
    float present = target.load();
    // A failed exchange reloads the present value, so the loop ends once the value is stored or
    // the target is already as high.
    while (value > present && ! target.compare_exchange_weak (present, value))
    {
    }
}

// The largest magnitude of finite samples (the block is cleaned first).
float peakOf (const float* data, int n) noexcept
{
    return blocklevels::peakMagnitude (data, n);
}

// Holds a block's left and right peaks (0 while muted) and publishes the held values.
void holdPeaks (std::array<float, 2>& held, std::array<std::atomic<float>, 2>& published, bool muted, float left, float right,
                float release) noexcept
{
    const auto hold = [release] (float& h, float peak) { h = peak > h ? peak : h * release; };
    hold (held[0], muted ? 0.0f : left);
    hold (held[1], muted ? 0.0f : right);
    published[0] = held[0];
    published[1] = held[1];
}
} // namespace

void PeakMeters::reset() noexcept
{
    // Only the running holds are cleared here; the published peaks follow with the next measured
    // block.
    inputHold = {};
    outputHold = {};
}

void PeakMeters::measureInput (const float* left, const float* right, int n, double sampleRate, bool muted) noexcept
{
    measureInputPeaks (peakOf (left, n), peakOf (right, n), n, sampleRate, muted);
}

void PeakMeters::measureInputPeaks (float peakLeft, float peakRight, int n, double sampleRate, bool muted) noexcept
{
    blockRate = sampleRate;
    // The factor follows the block's duration, so the fall per second does not depend on the block
    // size: 480 samples at 48000 Hz last 10 ms and leave exp (-0.01 / 0.3), about 0.967.
    release = (float) std::exp (-(double) n / (std::max (sampleRate, 1.0) * peakReleaseSeconds));

    holdPeaks (inputHold, out.inputPeak, muted, peakLeft, peakRight, release);
    inputBlockPeak = std::max (peakLeft, peakRight);
}

void PeakMeters::measureOutput (const float* left, const float* right, int n, bool muted, const ICompressorCircuit* focused) noexcept
{
    measureOutputPeaks (peakOf (left, n), peakOf (right, n), n, muted, focused);
}

void PeakMeters::measureOutputPeaks (float peakLeft, float peakRight, int n, bool muted, const ICompressorCircuit* focused) noexcept
{
    holdPeaks (outputHold, out.outputPeak, muted, peakLeft, peakRight, release);

    const float target = muted ? 0.0f : 1.0f;
    float a = out.activity.load();
    a = a + (float) (1.0 - std::exp (-(double) n / (std::max (blockRate, 1.0) * activitySeconds))) * (target - a);
    // Each step covers only a part of the remaining distance, so without the snap the activity
    // would linger just beside 0 or 1.
    if (std::abs (a - target) < activitySnap)
        a = target;
    out.activity = a;

    if (muted)
        return;
    raiseTo (out.inputPeakMax, inputBlockPeak);
    raiseTo (out.outputPeakMax, std::max (peakLeft, peakRight));
    if (focused != nullptr)
    {
        // Both readings are negated because raiseTo keeps the largest value: a reading of -6
        // raises its maximum to 6.
        raiseTo (out.gainReductionMax, (float) -focused->getGainReduction());
        raiseTo (out.meterReadingMax, (float) -focused->getMeter());
    }
}
