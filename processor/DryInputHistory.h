#pragma once

// The last 8192 input samples of both channels, read back delayed by the reported latency: the
// dry signal the host bypass plays and fades against. Written once per block on the audio thread.

#include "processor/dsp/RingCopy.h"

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

    // Appends n samples of each channel (nothing before prepare).
    void write (const float* left, const float* right, int n) noexcept
    {
        if (! isReady() || n <= 0)
            return;
        if (n <= size)
        {
            ringcopy::write (rings[0].data(), size, writePosition, left, n);
            writePosition = ringcopy::write (rings[1].data(), size, writePosition, right, n);
            return;
        }
        for (int i = 0; i < n; ++i)
        {
            rings[0][(size_t) writePosition] = left[i];
            rings[1][(size_t) writePosition] = right[i];
            writePosition = (writePosition + 1) % size;
        }
    }

    // Sample i of the last n written on channel 0 or 1, delay samples earlier.
    float delayed (int channel, int n, int i, int delay) const noexcept
    {
        const int readPos = ((writePosition - n + i - delay) % size + size) % size;
        return rings[(size_t) channel][(size_t) readPos];
    }

private:
    std::array<std::vector<float>, 2> rings;
    int writePosition = 0;
};
