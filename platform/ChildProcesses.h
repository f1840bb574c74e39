#pragma once

// Child processes this module starts (an installer, a browser launcher) and never keeps: how
// long to wait for one to end, and reaping it once it does, so that none stays a zombie.

#include <sys/types.h>

namespace tnl::platform
{

// Waits up to waitMs for the child to end; true when it ended (its wait status in status).
bool waitForChild (pid_t pid, int waitMs, int& status);

// Reaps the child in the background once it ends. One thread of this module polls every
// child handed over; it ends with the module, which leaves any child still running to the
// system.
void reapWhenDone (pid_t pid);

} // namespace tnl::platform
