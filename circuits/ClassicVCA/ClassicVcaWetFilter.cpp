#include "ClassicVcaWetFilter.h"

#include "processor/dsp/DoublePair.h"

#include <algorithm>
#include <cmath>

void ClassicVcaWetFilter::design (const Oversampler4x& prepared) noexcept
{
    Oversampler4x probe = prepared;
    probe.reset();

    double response[maxTaps];
    double up[Oversampler4x::factor];
    for (int n = 0; n < maxTaps; ++n)
    {
        probe.upsample (n == 0 ? 1.0 : 0.0, up);
        response[n] = probe.downsample (up);
    }

    tapCount = 1;
    for (int n = 0; n < maxTaps; ++n)
        if (response[n] != 0.0)
            tapCount = n + 1;
    taps.fill (0.0);
    std::copy (response, response + tapCount, taps.begin());
    reset();
}

void ClassicVcaWetFilter::reset() noexcept
{
    history.fill (0.0);
    position = 0;
}

void ClassicVcaWetFilter::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Newest pair at position, older ones above it (the ring runs backwards).
    position = position == 0 ? maxTaps - 1 : position - 1;
    double* const slot = history.data() + 2 * position;
    slot[0] = slot[2 * maxTaps] = inL;
    slot[1] = slot[2 * maxTaps + 1] = inR;

    // Two running sums keep more of the products in flight.
    DoublePair even, odd;
    int k = 0;
    for (; k + 1 < tapCount; k += 2)
    {
        even += DoublePair (taps[(size_t) k]) * DoublePair::load (slot + 2 * k);
        odd += DoublePair (taps[(size_t) k + 1]) * DoublePair::load (slot + 2 * k + 2);
    }
    if (k < tapCount)
        even += DoublePair (taps[(size_t) k]) * DoublePair::load (slot + 2 * k);

    double out[2];
    (even + odd).store (out);
    outL = out[0];
    outR = out[1];
}
