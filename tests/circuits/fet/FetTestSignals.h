#pragma once

// Signals and measurements shared by the FET tests.

#include "processor/dsp/DspMath.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace fettest
{
using brovane::pi;

// Amplitude of the component at frequencyHz over samples [start, start + length), by a direct
// DFT sum. Exact for frequencies with a whole number of periods in the window.
template <typename Sample>
double toneAmplitude (const std::vector<Sample>& x, size_t start, size_t length, double frequencyHz, double sampleRate)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < length; ++i)
        sum += (double) x[start + i] * std::polar (1.0, -2.0 * pi * frequencyHz * (double) i / sampleRate);
    return 2.0 * std::abs (sum) / (double) length;
}

inline std::vector<float> sine (size_t length, double amplitude, double frequencyHz, double sampleRate)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * pi * frequencyHz * (double) i / sampleRate));
    return x;
}

// Deterministic noise in -amplitude..amplitude.
inline std::vector<float> noise (size_t length, double amplitude, unsigned seed = 1)
{
    std::vector<float> x (length);
    unsigned s = seed;
    for (auto& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (s >> 8) / (double) (1u << 24) * 2.0 - 1.0));
    }
    return x;
}

inline double dB (double ratio) { return 20.0 * std::log10 (ratio); }

// Runs a circuit over left/right in blocks of blockSize (stereo in place).
template <typename Circuit>
void processInBlocks (Circuit& c, std::vector<float>& left, std::vector<float>& right, int blockSize)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - start);
        c.process (left.data() + start, right.data() + start, nullptr, nullptr, n);
    }
}
} // namespace fettest
