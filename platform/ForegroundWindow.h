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

// Whether the window shows on the screen as far as the desktop tells: it and every window it
// lies in are mapped, and none of them is iconified (WM_STATE) or hidden (_NET_WM_STATE) by the
// window manager. An editor embedded in a host's window learns nothing of its own when the
// host's window is iconified or unmapped; this asks the display server. Null, an unknown window
// or no display: true (nothing tells otherwise).
bool windowShownOnScreen (void* nativeWindow);

// The decision itself. activeKnown: the window manager publishes an active window;
// activeWindow: 0 for none; activePid: its _NET_WM_PID, 0 when it has none;
// activeIsEditorOrAncestor: it is the editor's window or one of its ancestors.
bool foregroundDecision (bool activeKnown, unsigned long activeWindow, long activePid, long ownPid,
                         bool activeIsEditorOrAncestor) noexcept;
} // namespace platform
