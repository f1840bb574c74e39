#pragma once

// Whether this process has the desktop's foreground window, for hiding the editor's own
// windows (preset browser, mixer) while the host is in the background. On X11 the active
// window (_NET_ACTIVE_WINDOW of the root) counts as ours when its _NET_WM_PID is this
// process's id or when it is the editor's own top-level window (or an ancestor of it). A
// window manager that publishes no active window counts as foreground, and so does a session
// without an X display. Message thread only.

namespace platform
{
// editorWindow: the editor's native window handle (its peer's), or null.
bool processOwnsForegroundWindow (void* editorWindow);

// The decision itself. activeKnown: the window manager publishes an active window;
// activeWindow: 0 for none; activePid: its _NET_WM_PID, 0 when it has none;
// activeIsEditorOrAncestor: it is the editor's window or one of its ancestors.
bool foregroundDecision (bool activeKnown, unsigned long activeWindow, long activePid, long ownPid,
                         bool activeIsEditorOrAncestor) noexcept;
} // namespace platform
