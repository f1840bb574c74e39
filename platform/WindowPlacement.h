#pragma once

// Where a top-level window shows again after it was hidden. On X11 a hidden window is
// withdrawn, and showing it again counts as a new window to the window manager, which places
// it by its size hints: without a program- or user-given position it chooses a place itself
// (twm without RandomPlacement even asks the user to place it by hand, holding the whole
// display meanwhile). The framework rewrites those hints without a position whenever a
// resizable window with size limits is configured, so a window that was shown once has lost
// its position by the time it shows again. Message thread only.

namespace platform
{
// Marks the hidden window's present place and size as the user's in its size hints, keeping
// its size limits, so that the window manager shows it again where it left it. nativeWindow:
// the window's native handle (its peer's); null or an unknown window does nothing. Returns
// whether the hints were written.
bool keepWindowPlacement (void* nativeWindow);

// Whether a window manager manages the top-level window (it gives each window it manages a
// WM_STATE); false for null, an unknown window or no display.
bool windowIsManaged (void* nativeWindow);

// Where the window's top-left corner is on the screen (physical pixels), as the display
// server has it; false for null or an unknown window.
bool windowScreenPosition (void* nativeWindow, int& x, int& y);
} // namespace platform
