#pragma once

#include <atomic>

namespace brovane
{
/** Raised by one for the duration of every parameter write the controller bridge makes on
    behalf of the hardware controller, shared by every bridge in the process and 0 at load.
    While it is above 0 a knob whose value changes shows its value highlight, as it does when the
    user hovers it. Message thread only; atomic so that any reader sees a whole value. */
inline std::atomic<int> bridgeEditDepth { 0 };

/** Holds bridgeEditDepth raised for its lifetime, so the counter is lowered again also when the
    write it brackets leaves by an exception. */
class ScopedBridgeEdit
{
public:
    ScopedBridgeEdit() noexcept { bridgeEditDepth.fetch_add (1, std::memory_order_relaxed); }
    ~ScopedBridgeEdit() { bridgeEditDepth.fetch_sub (1, std::memory_order_relaxed); }

    ScopedBridgeEdit (const ScopedBridgeEdit&) = delete;
    ScopedBridgeEdit& operator= (const ScopedBridgeEdit&) = delete;
};
} // namespace brovane
