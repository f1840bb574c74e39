// Prints the cost of one compressor slot per stereo sample at 48 kHz for every circuit, with
// the Character control at 0 (saturation idle) and at 1 (saturation fully driven), on a
// compressed music-like signal in 256-sample blocks. Asserts nothing.

#include "processor/dsp/CircuitRegistry.h"
#include "processor/slot/CompressorSlot.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

double measureNsPerStereoSample (int circuit, double character)
{
    CompressorSlot slot;
    slot.threshold = -24.0;
    slot.ratio = 4.0;
    slot.distortion = character;
    slot.autoGain = 1;
    slot.selectCircuit (circuit);
    slot.prepare (rate, blockSize);

    const int n = 1 << 19;
    std::vector<float> sourceL ((size_t) n), sourceR ((size_t) n);
    unsigned noise = 12345u;
    for (int i = 0; i < n; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double envelope = 0.3 + 0.25 * std::sin (2.0 * 3.141592653589793 * 2.0 * i / rate);
        const double x = envelope * (std::sin (0.0571 * i) + 0.3 * ((double) (noise >> 8) / 16777216.0 - 0.5));
        sourceL[(size_t) i] = (float) x;
        sourceR[(size_t) i] = (float) (0.9 * x);
    }
    std::vector<float> left (sourceL), right (sourceR);

    // Warm up (the saturation fades in, envelopes settle).
    for (int pos = 0; pos + blockSize <= n / 8; pos += blockSize)
        slot.process (left.data() + pos, right.data() + pos, nullptr, nullptr, blockSize);
    left = sourceL;
    right = sourceR;

    const auto start = std::chrono::steady_clock::now();
    for (int pos = 0; pos + blockSize <= n; pos += blockSize)
        slot.process (left.data() + pos, right.data() + pos, nullptr, nullptr, blockSize);
    const auto stop = std::chrono::steady_clock::now();

    double sink = 0.0;
    for (int i = 0; i < n; i += 97)
        sink += left[(size_t) i];
    if (sink == 12345.678) // keeps the work from being optimised away
        std::puts ("");
    return std::chrono::duration<double, std::nano> (stop - start).count() / n;
}
} // namespace

int main()
{
    std::printf ("CompressorSlot at %.0f Hz, %d-sample blocks (ns per stereo sample; real-time factor)\n", rate, blockSize);
    for (int c = 0; c < numCircuits; ++c)
    {
        const double idle = measureNsPerStereoSample (c, 0.0);
        const double driven = measureNsPerStereoSample (c, 1.0);
        std::printf ("  %d %-7s character 0: %8.2f ns (%6.0fx)   character 1: %8.2f ns (%6.0fx)\n", c, circuitInfo (c).displayName,
                     idle, 1e9 / (idle * rate), driven, 1e9 / (driven * rate));
    }
    return 0;
}
