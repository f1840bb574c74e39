#pragma once

// The block meters: the held input and output peaks per channel (a peak holds and releases
// over 0.3 s), the activity reading (1 while the focused slot is heard, 0 while it is muted,
// followed over 80 ms) and the held maxima of the levels, the gain reduction and the needle.
// The readings go to the processor's published fields, which the editor and the bridge read
// (and reset, for the maxima); the running state is this part's. Audio thread.

#include <array>
#include <atomic>

class ICompressorCircuit;

class PeakMeters
{
public:
    // Where the readings are published.
    struct Published
    {
        std::array<std::atomic<float>, 2>& inputPeak;
        std::array<std::atomic<float>, 2>& outputPeak;
        std::atomic<float>& inputPeakMax;
        std::atomic<float>& outputPeakMax;
        std::atomic<float>& gainReductionMax;
        std::atomic<float>& meterReadingMax;
        std::atomic<float>& activity;
    };

    explicit PeakMeters (const Published& published)
        : out (published) {}

    // Lets go of the held peaks.
    void reset() noexcept;

    // The input of a block of n samples at the rate (Hz); muted, the held peaks fall.
    void measureInput (const float* left, const float* right, int n, double sampleRate, bool muted) noexcept;
    // The same from the block's left and right peaks, already taken.
    void measureInputPeaks (float peakLeft, float peakRight, int n, double sampleRate, bool muted) noexcept;
    // The output of the same block, then the activity and, unless muted, the held maxima with
    // the focused circuit's gain reduction and needle (null: none).
    void measureOutput (const float* left, const float* right, int n, bool muted, const ICompressorCircuit* focused) noexcept;
    // The same from the block's left and right output peaks, already taken (unread while muted).
    void measureOutputPeaks (float peakLeft, float peakRight, int n, bool muted, const ICompressorCircuit* focused) noexcept;

private:
    const Published out;
    std::array<float, 2> inputHold {}, outputHold {};
    // Of the block under way: its rate, the holds' release factor and the input's peak.
    double blockRate = 0.0;
    float release = 0.0f;
    float inputBlockPeak = 0.0f;
};
