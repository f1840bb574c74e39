#include "platform/WindowPlacement.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace platform
{
namespace
{
bool errorSeen = false;

int noteError (Display*, XErrorEvent*)
{
    errorSeen = true;
    return 0;
}

// A private connection, opened once; the window's properties are the server's, whoever
// writes them.
Display* display()
{
    static Display* const d = XOpenDisplay (nullptr);
    return d;
}

Window windowOf (void* nativeWindow)
{
    return (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
}

// Runs f between an error handler that notes failures (a window that went away) and a sync;
// true when no request failed.
template <typename Function>
bool guarded (Display* d, Function&& f)
{
    errorSeen = false;
    auto* previous = XSetErrorHandler (noteError);
    const bool ok = f();
    XSync (d, False);
    XSetErrorHandler (previous);
    return ok && ! errorSeen;
}
} // namespace

bool keepWindowPlacement (void* nativeWindow)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    // Written and synced before the caller maps the window on its own connection.
    return guarded (d, [d, window = windowOf (nativeWindow)] {
        Window root = None;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry (d, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return false;

        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (d, window, &hints, &supplied) == 0)
            hints = XSizeHints {};
        // The window stays where the window manager put it when it was hidden.
        hints.flags = (hints.flags & ~(long) (PPosition | PSize)) | USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = (int) width;
        hints.height = (int) height;
        XSetWMNormalHints (d, window, &hints);
        return true;
    });
}

bool windowScreenPosition (void* nativeWindow, int& x, int& y)
{
    auto* d = display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    return guarded (d, [d, &x, &y, window = windowOf (nativeWindow)] {
        Window child = None;
        return XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child) != 0;
    });
}
} // namespace platform
