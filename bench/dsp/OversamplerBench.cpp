// Prints the cost of the 4x oversampler's up/down round trip per base-rate sample, for both
// filter sets. Asserts nothing.

#include "processor/dsp/Oversampler4x.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
double measureNsPerSample (double sampleRate)
{
    Oversampler4x os;
    os.setCutoff (0.145);
    os.prepare (sampleRate);

    const int n = 1 << 20;
    std::vector<double> input ((size_t) n);
    for (int i = 0; i < n; ++i)
        input[(size_t) i] = std::sin (0.01 * i);

    double sink = 0.0;
    double four[4];
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < n; ++i)
        {
            os.upsample (input[(size_t) i], four);
            sink += os.downsample (four);
        }
    const auto stop = std::chrono::steady_clock::now();

    if (sink == 12345.678) // keeps the loop from being optimised away
        std::puts ("");
    return std::chrono::duration<double, std::nano> (stop - start).count() / (4.0 * n);
}
} // namespace

int main()
{
    for (double rate : { 48000.0, 96000.0 })
    {
        const double ns = measureNsPerSample (rate);
        std::printf ("Oversampler4x %s set at %.0f Hz: %.2f ns per sample (real-time factor %.0f per channel)\n",
                     rate < Oversampler4x::longFilterRateLimit ? "long" : "short", rate, ns, 1e9 / (ns * rate));
    }
    return 0;
}
