// Prints the cost of the saturation stage per stereo sample, idle and fully driven.
// Asserts nothing.

#include "processor/saturation/SaturationStage.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// A fresh stage processes one stereo tone in place, block by block, and the elapsed time is
// divided by the tone's length. The tone is built before the clock starts, so only the processing
// is timed. Each pairing of sample rate and drive gets its own run.
double measureNsPerSample (double sampleRate, double drive, int blockSize)
{
    SaturationStage stage;
    stage.prepare (sampleRate);
    stage.driveTarget = drive;

    const int n = 1 << 18;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = 0.5f * (float) std::sin (0.03 * i);
        right[(size_t) i] = 0.5f * (float) std::cos (0.021 * i);
    }

    const auto start = std::chrono::steady_clock::now();
    // Only whole blocks are processed: 262144 samples make exactly 8192 blocks of 32, so dividing
    // by n counts each processed sample once.
    for (int i = 0; i + blockSize <= n; i += blockSize)
        stage.process (left.data() + i, right.data() + i, blockSize);
    const auto stop = std::chrono::steady_clock::now();

    if (left[100] == 12345.0f) // keeps the work from being optimised away
        std::puts ("");
    return std::chrono::duration<double, std::nano> (stop - start).count() / (double) n;
}
} // namespace

int main()
{
    for (double rate : { 48000.0, 96000.0 })
        for (double drive : { 0.0, 1.0 })
        {
            const double ns = measureNsPerSample (rate, drive, 32);
            std::printf ("SaturationStage at %.0f Hz, drive %.0f: %.2f ns per stereo sample (real-time factor %.0f)\n",
                         rate, drive, ns, 1e9 / (ns * rate));
        }
    return 0;
}
