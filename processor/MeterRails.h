#pragma once

// The gain-reduction rails with their peak markers and the level history, as the audio thread
// computes them from the focused slot's circuit and the block's levels. The readings go to the
// processor's published fields (railA, railB, railMarkerA, railMarkerB, levelHistory and
// historyWriteIndex), which the editor and the bridge read; the running state is this part's.

#include "processor/LevelHistory.h"

#include <array>
#include <atomic>
#include <vector>

class MeterRails
{
public:
    // Where the readings are published.
    struct Published
    {
        std::atomic<float>& railA;
        std::atomic<float>& railB;
        std::atomic<float>& railMarkerA;
        std::atomic<float>& railMarkerB;
        std::vector<PublishedLevelRecord>& levelHistory;
        std::atomic<int>& historyWriteIndex;
    };

    explicit MeterRails (const Published& published)
        : out (published) {}

    // Clears the rails, markers and history accumulators and sets one history record per
    // millisecond at the rate (Hz). Not on the audio thread.
    void prepare (double sampleRate) noexcept;

    // One stretch of length samples: the rails follow the reductions B and C (dB, positive) with
    // a 50 ms hold and the fall factor, the markers hold 2 s and fall 24 dB/s; sampleRate in Hz.
    void stepRails (float reductionB, float reductionC, int length, double sampleRate, float fall) noexcept;

    // One sample into the level history: input and output magnitudes, reduction A (dB, positive).
    void addHistorySample (float input, float output, float reduction) noexcept;
    // length samples into the level history, as addHistorySample would take them one by one:
    // input magnitudes, output magnitudes of the larger channel of left and right (the input
    // magnitudes again while muted) and one reduction A for all of them.
    void addHistorySamples (const float* input, const float* left, const float* right, bool muted, float reduction,
                            int length) noexcept;

    // What one sub-block leaves for the meters: its length, the focused circuit's reductions A, B
    // and C after it (dB, positive) and the rails' fall factor for its length.
    struct SubBlockReading
    {
        int length = 0;
        float reductionA = 0.0f, reductionB = 0.0f, reductionC = 0.0f;
        float fall = 0.0f;
    };
    // A whole block of n samples split into count sub-blocks (their lengths add up to n), as
    // stepRails and addHistorySamples take them sub-block by sub-block, with the same readings:
    // the history's stretches are scanned whole, each with the largest reduction A of the
    // sub-blocks it overlaps.
    void addBlock (const float* input, const float* left, const float* right, bool muted, const SubBlockReading* readings,
                   int count, int n, double sampleRate) noexcept;

private:
    void publishHistoryRecord() noexcept;

    const Published out;
    std::array<double, 2> railHold {}, markerHold {};
    float railValueA = 0.0f, railValueB = 0.0f, markerValueA = 0.0f, markerValueB = 0.0f;
    int historyDecimation = 110;
    float historyInput = 0.0f, historyOutput = 0.0f, historyReduction = 0.0f;
    int historyCount = 0;
};
