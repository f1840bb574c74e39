#pragma once

// Signals and block runners shared by the KV670 tests.

#include "circuits/KV670/KV670.h"
#include "processor/dsp/DspMath.h"

#include <cmath>
#include <functional>
#include <vector>

namespace kv670test
{
using brovane::pi;

// A sine of `amplitude` at `hz`, `seconds` long; 441 Hz at 44.1 kHz ends on a zero crossing.
inline std::vector<float> sine (double amplitude, double hz, double seconds, double rate)
{
    std::vector<float> s ((size_t) std::lround (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) i / rate));
    return s;
}

inline std::vector<float> silence (double seconds, double rate)
{
    return std::vector<float> ((size_t) std::lround (seconds * rate), 0.0f);
}

inline std::vector<float> concat (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Runs the buffers through the circuit in place, in blocks; calls onBlock after each block
// with the index of the block's first sample and its length.
inline void run (ICompressorCircuit& c, std::vector<float>& left, std::vector<float>& right,
                 int blockSize = 256, const std::function<void (size_t, int)>& onBlock = {},
                 const float* sideLeft = nullptr, const float* sideRight = nullptr)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - start);
        c.process (left.data() + start, right.data() + start,
                   sideLeft != nullptr ? sideLeft + start : nullptr,
                   sideRight != nullptr ? sideRight + start : nullptr, n);
        if (onBlock)
            onBlock (start, n);
    }
}

// Gain reduction (dB, 0 or below) after every sample, read through one-sample blocks.
inline std::vector<double> reductionTrace (ICompressorCircuit& c, std::vector<float> left, std::vector<float> right,
                                           double (ICompressorCircuit::*reader)() const = &ICompressorCircuit::getGainReduction)
{
    std::vector<double> trace (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        c.process (&left[i], &right[i], nullptr, nullptr, 1);
        trace[i] = (c.*reader)();
    }
    return trace;
}
} // namespace kv670test
