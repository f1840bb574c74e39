#include "platform/WindowPlacement.h"

#include "platform/X11Connection.h"

#include <X11/Xutil.h>

#include <cstdint>

namespace platform
{
namespace
{
Window windowOf (void* nativeWindow)
{
    return (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);
}
} // namespace

bool keepWindowPlacement (void* nativeWindow)
{
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    // Written and synced before the caller maps the window on its own connection.
    return x11::guarded (d, [d, window = windowOf (nativeWindow)] {
        Window root = None, child = None;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry (d, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return false;
        // Where the window itself is on the screen (its parent may still be the manager's frame).
        if (XTranslateCoordinates (d, window, root, 0, 0, &x, &y, &child) == 0)
            return false;

        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (d, window, &hints, &supplied) == 0)
            hints = XSizeHints {};
        // The window stays where the window manager put it when it was hidden. Static gravity:
        // the position is the window's own, not its frame's, so the frame goes round it rather
        // than pushing it down by the title bar each time it comes back.
        hints.flags = (hints.flags & ~(long) (PPosition | PSize)) | USPosition | USSize | PWinGravity;
        hints.win_gravity = StaticGravity;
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
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    return x11::guarded (d, [d, &x, &y, window = windowOf (nativeWindow)] {
        Window child = None;
        return XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child) != 0;
    });
}

bool windowIsManaged (void* nativeWindow)
{
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return false;

    const Atom wmState = XInternAtom (d, "WM_STATE", True);
    if (wmState == None)
        return false;
    bool managed = false;
    const bool clean = x11::guarded (d, [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        managed = XGetWindowProperty (d, windowOf (nativeWindow), wmState, 0, 2, False, wmState, &type, &format, &count,
                                      &remaining, &data)
                      == Success
                  && type == wmState;
        if (data != nullptr)
            XFree (data);
        return true;
    });
    return clean && managed;
}
} // namespace platform
