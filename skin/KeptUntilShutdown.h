/*
    Drawing caches that live as long as the framework's GUI services. A function-local static
    Image, Path or Typeface outlives the framework's shutdown and is reported as leaked when the
    process ends; a value kept here is released with the other DeletedAtShutdown objects, and
    built afresh if it is asked for again after that.
*/
#pragma once

#include <juce_events/juce_events.h>

#include <mutex>
#include <type_traits>
#include <utility>

namespace brovane
{
// The value make() returns, built on first use and kept until the framework shuts down. Each
// call site passes its own lambda (a type of its own), so each keeps its own value. The
// reference stays good until the shutdown: use it, do not keep it.
template <typename Make>
std::decay_t<std::invoke_result_t<Make>>& keptUntilShutdown (Make make)
{
    using Value = std::decay_t<std::invoke_result_t<Make>>;

    struct Holder;
    static std::mutex lock;
    static Holder* held = nullptr;

    struct Holder final : private juce::DeletedAtShutdown
    {
        explicit Holder (Value v)
            : value (std::move (v)) {}
        ~Holder() override
        {
            const std::lock_guard<std::mutex> guard (lock);
            held = nullptr;
        }
        Value value;
    };

    const std::lock_guard<std::mutex> guard (lock);
    if (held == nullptr)
        held = new Holder (make());
    return held->value;
}
} // namespace brovane
