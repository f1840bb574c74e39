/*
 * Turns gain reductions and sample magnitudes into held, falling rail readings and a ring of level
 * records about a millisecond long. Running state is kept in plain members, and finished values
 * are copied to the published atomics and history records. Audio can arrive per sample, per
 * stretch or as a whole block of sub-blocks; these paths share the same history accumulators, so a
 * record begun by one call is completed by a later one. The sample rate must be set through
 * prepare first, because it fixes the record length.
 */
#include "MeterRails.h"

#include "processor/dsp/BlockLevels.h"

#include <algorithm>
#include <cmath>

void MeterRails::prepare (double sampleRate) noexcept
{
    // At 44100 Hz this rounds 44.1 to 44 samples per record; the lower bound of 1 keeps very low
    // rates from giving a length of 0.
    historyDecimation = std::max (1, (int) std::lround (sampleRate / 1000.0));
    out.railA = out.railB = out.railMarkerA = out.railMarkerB = 0.0f;
    railValueA = railValueB = markerValueA = markerValueB = 0.0f;
    railHold = {};
    markerHold = {};
    historyInput = historyOutput = historyReduction = 0.0f;
    historyCount = 0;
}

void MeterRails::addHistorySample (float in, float output, float reduction) noexcept
{
    historyInput = std::max (historyInput, in);
    historyOutput = std::max (historyOutput, output);
    historyReduction = std::max (historyReduction, reduction);

    if (++historyCount >= historyDecimation)
        publishHistoryRecord();
}

void MeterRails::publishHistoryRecord() noexcept
{
    const int size = (int) out.levelHistory.size();
    const int index = out.historyWriteIndex.load();
    // The record is stored before the index moves on, so the index names the slot to be written
    // next, not the newest record. The ring must not be empty, since its size is the divisor of
    // the wrap.
    out.levelHistory[(size_t) index].store ({ historyInput, historyOutput, historyReduction });
    out.historyWriteIndex = (index + 1) % size;
    historyInput = historyOutput = historyReduction = 0.0f;
    historyCount = 0;
}

void MeterRails::addHistorySamples (const float* input, const float* left, const float* right, bool muted, float reduction,
                                    int length) noexcept
{
    // With 48 samples per record, 40 already counted and 32 arriving, the first stretch is 8
    // samples and closes the record; the other 24 start the next one.
    for (int i = 0; i < length;)
    {
        // The stretch up to the next record, in one pass.
        const int stretch = std::min (length - i, std::max (historyDecimation - historyCount, 1));
        const float in = blocklevels::largest (input + i, stretch, historyInput);
        historyOutput = muted ? blocklevels::largest (input + i, stretch, historyOutput)
                              : std::max (historyOutput, blocklevels::peakMagnitude (left + i, right + i, stretch));
        historyInput = in;
        historyReduction = std::max (historyReduction, reduction);
        historyCount += stretch;
        i += stretch;
        if (historyCount >= historyDecimation)
            publishHistoryRecord();
    }
}

blocklevels::ChannelPeaks MeterRails::addBlock (const float* input, const float* left, const float* right, bool muted,
                                                const SubBlockReading* readings, int count, int n, double sampleRate) noexcept
{
    blocklevels::ChannelPeaks blockPeaks;
    // Hold times and falls depend on each sub-block's length, so the rails are stepped one by one
    // even though only the final state is published.
    for (int j = 0; j < count; ++j)
        advanceRails (readings[j].reductionB, readings[j].reductionC, readings[j].length, sampleRate, readings[j].fall);
    if (count > 0)
        publishRails();

    // The reductions of the sub-blocks a stretch overlaps, in sub-block order: next is the first
    // sub-block not yet taken, nextStart where it begins.
    int next = 0, nextStart = 0;
    for (int i = 0; i < n;)
    {
        const int stretch = std::min (n - i, std::max (historyDecimation - historyCount, 1));
        const int end = i + stretch;
        const float in = blocklevels::largest (input + i, stretch, historyInput);
        if (muted)
            historyOutput = blocklevels::largest (input + i, stretch, historyOutput);
        else
        {
            const auto peaks = blocklevels::channelPeaks (left + i, right + i, stretch);
            historyOutput = std::max (historyOutput, std::max (peaks.left, peaks.right));
            blockPeaks.left = std::max (blockPeaks.left, peaks.left);
            blockPeaks.right = std::max (blockPeaks.right, peaks.right);
        }
        historyInput = in;
        // Every sub-block that starts before the stretch ends; the last of them may reach on
        // into the next stretch, which takes it again.
        int last = next;
        // With sub-blocks of 32 and stretches of 48, the first stretch takes sub-blocks 0 and 1
        // and leaves nextStart at 64. That is past 48, so next returns to 1 and nextStart to 32,
        // and the second stretch takes 1 again along with 2. A sub-block ending exactly at the
        // stretch's end is not taken twice.
        while (next < count && nextStart < end)
        {
            historyReduction = std::max (historyReduction, readings[next].reductionA);
            last = next;
            nextStart += readings[next].length;
            ++next;
        }
        if (nextStart > end)
        {
            // The last one goes on past this stretch.
            next = last;
            nextStart -= readings[last].length;
        }
        historyCount += stretch;
        i = end;
        if (historyCount >= historyDecimation)
            publishHistoryRecord();
    }
    return blockPeaks;
}
