#pragma once

// A delay of 0 to 63 samples on a 64-entry ring, used to keep a dry path aligned with an
// oversampled wet path. The write position wraps, so it runs for any length of time.

#include <array>
#include <cstddef>

class ShortDelayLine
{
public:
    static constexpr int size = 64;
    static constexpr int maxDelay = size - 1;

    // Zeroes the ring and the write position; keeps the delay.
    void clear() noexcept;
    // Delay in samples, clamped to 0..63.
    void setDelay (int samples) noexcept;
    int getDelay() const noexcept { return delay; }
    // Ring position of the next write, always 0..63.
    int getWritePosition() const noexcept { return counter; }

    // Writes one sample and returns the one written `delay` samples earlier.
    double process (double input) noexcept
    {
        ring[(size_t) counter] = input;
        const double out = ring[(size_t) ((counter - delay + size) & (size - 1))];
        counter = (counter + 1) & (size - 1);
        return out;
    }

private:
    std::array<double, size> ring {};
    int counter = 0;
    int delay = 0;
};
