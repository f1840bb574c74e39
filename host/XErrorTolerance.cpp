// X errors from windows that went away while a request was under way (the plug-in's own copy
// of the framework creates and tears down its embedded view) are not fatal to the host.
#include "HostCommands.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateLostWindowErrors()
{
    XSetErrorHandler (ignoreXError);
}
