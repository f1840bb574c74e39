/*
 * Opens one shared display connection and brackets requests with an error handler that records
 * failures; its state is global, so guards must not nest.
 */
#include "platform/X11Connection.h"

namespace platform::x11
{
namespace
{
bool errorSeen = false;
XErrorHandler previousHandler = nullptr;

int noteError (Display*, XErrorEvent*)
{
    errorSeen = true;
    return 0;
}
} // namespace

Display* display()
{
    static Display* const d = XOpenDisplay (nullptr);
    return d;
}

namespace detail
{
void beginGuard()
{
    errorSeen = false;
    previousHandler = XSetErrorHandler (noteError);
}

bool endGuard (Display* d)
{
    // Errors arrive asynchronously, so they are awaited before the old handler returns.
    XSync (d, False);
    XSetErrorHandler (previousHandler);
    return ! errorSeen;
}
} // namespace detail
} // namespace platform::x11
