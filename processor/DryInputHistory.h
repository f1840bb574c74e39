#pragma once

// The last 8192 input samples of both channels, read back delayed by the reported latency: the
// dry signal the host bypass plays and fades against. Written once per block on the audio thread.
// It holds what the slots would hear: a sample that is not finite or beyond the slots' input bound
// goes in as 0, whichever path writes it, so no later block replays one.

#include "processor/dsp/BlockLevels.h"
#include "processor/dsp/RingCopy.h"
#include "processor/slot/CompressorSlot.h"

#include <algorithm>
#include <array>
#include <vector>

class DryInputHistory
{
public:
    static constexpr int size = 8192; // samples per channel

    // Sizes and clears both rings (not on the audio thread).
    void prepare()
    {
        for (auto& ring : rings)
            ring.assign ((size_t) size, 0.0f);
        writePosition = 0;
    }

    void clear() noexcept
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writePosition = 0;
    }

    bool isReady() const noexcept { return (int) rings[0].size() == size && (int) rings[1].size() == size; }

    // Appends n samples of each channel, those that are not finite or beyond the slots' input
    // bound as 0 (nothing before prepare).
    void write (const float* left, const float* right, int n) noexcept { append<true> (left, right, n); }
    // Appends n samples of each channel that the caller has cleaned as write would (the processed
    // path's input, cleaned on its way in): a plain copy.
    void writeCleaned (const float* left, const float* right, int n) noexcept { append<false> (left, right, n); }

    // Sample i of the last n written on channel 0 or 1, delay samples earlier.
    float delayed (int channel, int n, int i, int delay) const noexcept
    {
        const int readPos = ((writePosition - n + i - delay) % size + size) % size;
        return rings[(size_t) channel][(size_t) readPos];
    }

private:
    template <bool clean>
    void append (const float* left, const float* right, int n) noexcept
    {
        if (! isReady() || n <= 0)
            return;
        // Of a block longer than the ring only its last size samples remain.
        const int skipped = std::max (n - size, 0);
        const int at = (writePosition + skipped) % size;
        copyInto<clean> (rings[0].data(), at, left + skipped, n - skipped);
        writePosition = copyInto<clean> (rings[1].data(), at, right + skipped, n - skipped);
    }

    // Copies n (at most size) samples to position at of a ring; returns the position after them.
    template <bool clean>
    static int copyInto (float* ring, int at, const float* from, int n) noexcept
    {
        if constexpr (! clean)
            return ringcopy::write (ring, size, at, from, n);
        const int first = std::min (n, size - at);
        blocklevels::copyWithin (from, ring + at, first, CompressorSlot::maxInputMagnitude);
        blocklevels::copyWithin (from + first, ring, n - first, CompressorSlot::maxInputMagnitude);
        const int next = at + n;
        return next >= size ? next - size : next;
    }

    std::array<std::vector<float>, 2> rings;
    int writePosition = 0;
};
