#pragma once

// A sample counter that stops at a ceiling instead of overflowing. The detector counts samples
// since events that may never come (a level above the envelope, a long run); in hours of
// silence a plain int would wrap and turn "long ago" into "just now".

#include <cstdint>

class FetCounter
{
public:
    // Far above every duration the detector compares with (at most 30 ms at any rate), and
    // equal to the "never" value of the gap lengths.
    static constexpr int32_t ceiling = int32_t (1) << 30;

    constexpr FetCounter() noexcept = default;
    constexpr explicit FetCounter (int32_t start) noexcept
        : count (start < ceiling ? start : ceiling) {}

    // Adds one sample, stopping at the ceiling.
    void increment() noexcept
    {
        if (count < ceiling)
            ++count;
    }

    void clear() noexcept { count = 0; }
    void set (int32_t value) noexcept { count = value < 0 ? 0 : (value < ceiling ? value : ceiling); }
    int32_t get() const noexcept { return count; }
    operator int32_t() const noexcept { return count; }

private:
    int32_t count = 0;
};
