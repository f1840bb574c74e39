#include "platform/ForegroundWindow.h"

#include "platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The window's parent and the root; false when the server does not know the window.
bool parentOf (Display* d, Window w, Window& parent, Window& root)
{
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &n) == 0)
        return false;
    if (children != nullptr)
        XFree (children);
    return true;
}

bool isSelfOrAncestor (Display* d, Window candidate, Window w)
{
    for (int depth = 0; w != None && depth < 64; ++depth)
    {
        if (w == candidate)
            return true;
        Window root = None, parent = None;
        if (! parentOf (d, w, parent, root))
            return false;
        if (parent == root)
            return parent == candidate;
        w = parent;
    }
    return false;
}

// What a window manager says of a window: nothing (it is no client window: an embedded
// view, a frame), or that the client window it manages is shown or iconified or hidden.
enum class ClientState
{
    none,
    shown,
    iconified
};

struct ClientAtoms
{
    Atom wmState, netState, netHidden;
};

ClientState clientState (Display* d, Window w, const ClientAtoms& atoms)
{
    unsigned long state = 0;
    if (! readLongProperty (d, w, atoms.wmState, atoms.wmState, state))
        return ClientState::none;
    if (state == IconicState)
        return ClientState::iconified;

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool hidden = false;
    if (XGetWindowProperty (d, w, atoms.netState, 0, 64, False, XA_ATOM, &actualType, &actualFormat, &count, &remaining, &data) == Success
        && actualType == XA_ATOM && actualFormat == 32 && data != nullptr)
    {
        const auto* states = reinterpret_cast<const unsigned long*> (data);
        for (unsigned long i = 0; i < count && ! hidden; ++i)
            hidden = states[i] == atoms.netHidden;
    }
    if (data != nullptr)
        XFree (data);
    return hidden ? ClientState::iconified : ClientState::shown;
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
bool windowShownOnScreen (void* nativeWindow)
{
    auto* d = x11::display();
    if (d == nullptr || nativeWindow == nullptr)
        return true;

    // Asked every refresh tick: the atoms once for the process (the display is the process's).
    static const ClientAtoms atoms { XInternAtom (d, "WM_STATE", False), XInternAtom (d, "_NET_WM_STATE", False),
                                     XInternAtom (d, "_NET_WM_STATE_HIDDEN", False) };

    bool shown = true;
    const bool clean = x11::guarded (d, [&] {
        auto w = (Window) reinterpret_cast<uintptr_t> (nativeWindow);
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (d, w, &attributes) == 0)
            return false;
        // Viewable: the window and all its ancestors are mapped (an unmapped or, with most
        // window managers, an iconified top-level window leaves its children unviewable).
        shown = attributes.map_state == IsViewable;
        // Some window managers keep an iconified window mapped: the client window the editor
        // lies in (the first with a window manager's state, on the way up) says so.
        for (int depth = 0; shown && w != None && depth < 64; ++depth)
        {
            const auto state = clientState (d, w, atoms);
            if (state != ClientState::none)
            {
                shown = state == ClientState::shown;
                break;
            }
            Window root = None, parent = None;
            if (! parentOf (d, w, parent, root))
                return false;
            w = parent == root ? None : parent;
        }
        return true;
    });
    return clean ? shown : true; // the window went away while we looked: nothing tells
}
} // namespace platform
