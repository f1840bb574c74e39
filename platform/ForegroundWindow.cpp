#include "platform/ForegroundWindow.h"

#include "platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <unistd.h>

namespace platform
{
namespace
{
// One CARDINAL or WINDOW property value; false when the window has none.
bool readLongProperty (Display* d, Window w, Atom property, Atom type, unsigned long& value)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty (d, w, property, 0, 1, False, type, &actualType, &actualFormat,
                                           &count, &remaining, &data);
    const bool ok = status == Success && actualType == type && actualFormat == 32 && count == 1 && data != nullptr;
    if (ok)
        value = *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return ok;
}

bool isSelfOrAncestor (Display* d, Window candidate, Window w)
{
    for (int depth = 0; w != None && depth < 64; ++depth)
    {
        if (w == candidate)
            return true;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &n) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return parent == candidate;
        w = parent;
    }
    return false;
}
} // namespace

bool foregroundDecision (bool activeKnown, unsigned long activeWindow, long activePid, long ownPid,
                         bool activeIsEditorOrAncestor) noexcept
{
    if (! activeKnown)
        return true;
    if (activeWindow == 0)
        return false;
    return (activePid != 0 && activePid == ownPid) || activeIsEditorOrAncestor;
}

bool processOwnsForegroundWindow (void* editorWindow)
{
    auto* d = x11::display();
    if (d == nullptr)
        return true;

    const Atom activeAtom = XInternAtom (d, "_NET_ACTIVE_WINDOW", True);
    const Atom pidAtom = XInternAtom (d, "_NET_WM_PID", True);

    unsigned long active = 0, pid = 0;
    bool known = false, havePid = false, ours = false;
    const bool clean = x11::guarded (d, [&] {
        known = activeAtom != None && readLongProperty (d, DefaultRootWindow (d), activeAtom, XA_WINDOW, active);
        if (known && active != 0)
        {
            havePid = pidAtom != None && readLongProperty (d, (Window) active, pidAtom, XA_CARDINAL, pid);
            if (editorWindow != nullptr)
                ours = isSelfOrAncestor (d, (Window) active, (Window) reinterpret_cast<uintptr_t> (editorWindow));
        }
        return true;
    });
    if (! clean) // the active window went away while we looked: not ours
        return ! known;

    return foregroundDecision (known, active, havePid ? (long) pid : 0, (long) getpid(), ours);
}
} // namespace platform
