#pragma once

// A value that one thread writes and another reads as a single number, with no ordering
// against other memory: the slot's settings mirror and statistics are written on the audio
// thread and read by the switch-level estimate on the message thread. Reads and writes look
// like those of a plain field.

#include <atomic>

template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never lock");

    RelaxedAtomic (T initial = T {}) noexcept
        : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    RelaxedAtomic& operator= (T v) noexcept
    {
        value.store (v, std::memory_order_relaxed);
        return *this;
    }
    operator T() const noexcept { return value.load (std::memory_order_relaxed); }
    T get() const noexcept { return value.load (std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
