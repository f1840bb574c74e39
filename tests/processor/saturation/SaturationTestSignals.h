#pragma once

// Signals and helpers shared by the saturation tests.

#include "processor/saturation/SaturationStage.h"
#include "processor/dsp/DspMath.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sattest
{
using brovane::pi;

// Deterministic noise in -amplitude..amplitude.
inline std::vector<float> noise (size_t n, float amplitude, uint32_t seed = 12345u)
{
    std::vector<float> v (n);
    for (auto& s : v)
    {
        seed = seed * 1664525u + 1013904223u;
        s = amplitude * ((float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return v;
}

inline std::vector<float> sine (size_t n, double frequencyHz, double sampleRate, float amplitude)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * (float) std::sin (2.0 * pi * frequencyHz * (double) i / sampleRate);
    return v;
}

// Runs both channels (same signal on each unless right is given) through the stage in blocks
// of the given size; returns the left output.
inline std::vector<float> run (SaturationStage& stage, std::vector<float> left, int blockSize,
                               std::vector<float>* right = nullptr)
{
    std::vector<float> r = right != nullptr ? *right : left;
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, left.size() - start);
        stage.process (left.data() + start, r.data() + start, n);
    }
    if (right != nullptr)
        *right = r;
    return left;
}

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * (double) v[i];
    return std::sqrt (sum / (double) (to - from));
}
} // namespace sattest
