#pragma once

// The platform layer's own connection to the X display, shared by its window checks, and a
// guard that notes failed requests (a window that went away meanwhile) instead of ending the
// process. Message thread only. X11 types stay inside the platform layer's sources.

#include <X11/Xlib.h>

namespace platform::x11
{
// Opened on first use and kept for the process; null without a display.
Display* display();

// Runs f (returning bool) with failed requests noted, then syncs with the server, so that
// what f wrote is in effect before a later request on another connection. Returns f's
// answer, or false when a request failed.
template <typename Function>
bool guarded (Display* d, Function&& f);

namespace detail
{
void beginGuard();
bool endGuard (Display* d); // true when no request failed
} // namespace detail

template <typename Function>
bool guarded (Display* d, Function&& f)
{
    detail::beginGuard();
    const bool ok = f();
    return detail::endGuard (d) && ok;
}
} // namespace platform::x11
