#pragma once

// Small drivers for slot tests: run a signal through a slot in blocks and collect the output.

#include "processor/slot/CompressorSlot.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace slottest
{
struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (int n = 0, float value = 0.0f)
        : left ((size_t) n, value)
        , right ((size_t) n, value) {}
    int size() const { return (int) left.size(); }
};

// Processes the whole buffer in place in blocks of blockSize samples.
inline void run (CompressorSlot& slot, Stereo& s, int blockSize = 256)
{
    for (int pos = 0; pos < s.size(); pos += blockSize)
    {
        const int n = std::min (blockSize, s.size() - pos);
        slot.process (s.left.data() + pos, s.right.data() + pos, nullptr, nullptr, n);
    }
}

// Runs n samples of a constant value and returns the output.
inline Stereo runConstant (CompressorSlot& slot, float value, int n, int blockSize = 256)
{
    Stereo s (n, value);
    run (slot, s, blockSize);
    return s;
}

// A slot prepared at rate with its mirror pushed into circuit `circuit`.
inline void prepareSlot (CompressorSlot& slot, double rate, int circuit = 0, int blockSize = 512)
{
    slot.selectCircuit (circuit);
    slot.prepare (rate, blockSize);
}
} // namespace slottest
