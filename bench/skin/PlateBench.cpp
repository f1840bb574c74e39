// Plate painting costs: decoding each embedded plate, resampling a plate onto the design grid
// at the pixel scales a window meets, and the resident memory of all nine decoded plates.
// Prints figures; asserts nothing.
#include "skin/PlateBands.h"
#include "skin/PlatePainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
double millisecondsOf (const std::function<void()>& work, int runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count() / runs;
}

// Resident set size of this process in MB (from /proc), 0 when unreadable.
double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    using namespace brovane::plates;

    std::printf ("plate decode (2240 x 1504):\n");
    for (int style = 0; style < plateStyleCount; ++style)
    {
        const auto bytes = embeddedPlateBytes (style);
        const double ms = millisecondsOf ([&] { decodePlateImage (bytes.data, bytes.size); }, 5);
        std::printf ("  style %d  %8.1f kB  %7.2f ms\n", style, (double) bytes.size / 1024.0, ms);
    }

    std::printf ("plate resample onto the 1120 x 782 grid:\n");
    for (const int style : { 0, 1, 8 })
    {
        const auto bytes = embeddedPlateBytes (style);
        const auto plate = decodePlateImage (bytes.data, bytes.size);
        for (const float scale : { 0.5f, 1.0f, 2.0f })
        {
            PlateCache cache;
            const double ms = millisecondsOf ([&] { rebuildPlateCache (cache, plate, style, scale); }, scale > 1.5f ? 3 : 5);
            std::printf ("  style %d  scale %.1f  %4d x %4d  %7.2f ms\n", style, scale, cache.image.getWidth(),
                         cache.image.getHeight(), ms);
        }
    }

    const double before = residentMegabytes();
    for (int style = 0; style < plateStyleCount; ++style)
        plateImageForStyle (style);
    const double after = residentMegabytes();
    std::printf ("resident memory: %.1f MB before, %.1f MB with all nine plates decoded (+%.1f MB, %.1f MB each)\n",
                 before, after, after - before, (after - before) / plateStyleCount);
    return 0;
}
