/*
 * Resets the ring and bounds the delay; process masks 64 to 0.
 */
#include "ShortDelayLine.h"

#include <algorithm>

void ShortDelayLine::clear() noexcept
{
    ring.fill (0.0);
    counter = 0;
}

void ShortDelayLine::setDelay (int samples) noexcept
{
    delay = std::clamp (samples, 0, maxDelay);
}
