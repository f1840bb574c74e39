#pragma once

// The gain-reduction rails with their peak markers and the level history, as the audio thread
// computes them from the focused slot's circuit and the block's levels. The readings go to the
// processor's published fields (railA, railB, railMarkerA, railMarkerB, levelHistory and
// historyWriteIndex), which the editor and the bridge read; the running state is this part's.

#include "processor/dsp/BlockLevels.h"
#include "processor/published/LevelHistory.h"

#include <algorithm>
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
    void stepRails (float reductionB, float reductionC, int length, double sampleRate, float fall) noexcept
    {
        advanceRails (reductionB, reductionC, length, sampleRate, fall);
        publishRails();
    }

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
    // stepRails and addHistorySamples take them sub-block by sub-block, with the same readings (the
    // rails published once, after the last sub-block):
    // the history's stretches are scanned whole, each with the largest reduction A of the
    // sub-blocks it overlaps.
    // Unless muted, it returns the largest magnitude of each output channel over the block,
    // taken in the same scan (muted: zeros).
    blocklevels::ChannelPeaks addBlock (const float* input, const float* left, const float* right, bool muted,
                                        const SubBlockReading* readings, int count, int n, double sampleRate) noexcept;

private:
    void publishHistoryRecord() noexcept;
    // stepRails without publishing: a block of sub-blocks publishes once, after its last.
    void advanceRails (float reductionB, float reductionC, int length, double sampleRate, float fall) noexcept
    {
        const double sr = sampleRate;
        const auto stepRail = [sr, length, fall] (float& rail, double& railHoldLeft, float& marker, double& markerHoldLeft,
                                                  float in) {
            if (in >= rail)
            {
                rail = in;
                railHoldLeft = 0.05 * sr;
            }
            else if (railHoldLeft > 0.0)
                railHoldLeft -= length;
            else
                rail += fall * (in - rail);

            if (rail >= marker)
            {
                marker = rail;
                markerHoldLeft = 2.0 * sr;
            }
            else if (markerHoldLeft > 0.0)
                markerHoldLeft -= length;
            else
                marker = std::max (marker - (float) (length * 24.0 / sr), rail);
        };

        stepRail (railValueA, railHold[0], markerValueA, markerHold[0], reductionB);
        stepRail (railValueB, railHold[1], markerValueB, markerHold[1], reductionC);
    }
    void publishRails() noexcept
    {
        out.railA = railValueA;
        out.railB = railValueB;
        out.railMarkerA = markerValueA;
        out.railMarkerB = markerValueB;
    }

    const Published out;
    std::array<double, 2> railHold {}, markerHold {};
    float railValueA = 0.0f, railValueB = 0.0f, markerValueA = 0.0f, markerValueB = 0.0f;
    int historyDecimation = 110;
    float historyInput = 0.0f, historyOutput = 0.0f, historyReduction = 0.0f;
    int historyCount = 0;
};
