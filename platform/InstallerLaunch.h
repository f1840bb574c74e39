#pragma once

// Starting a downloaded, verified installer: the held file is made executable for its owner
// only and started from its descriptor, never by its name (no shell, no arguments of its own).

#include "HeldFile.h"

namespace tnl::platform
{

// True when the program was started (the spawn call succeeded); shownAs is only its argv[0].
// The child is reaped in the background so that it leaves no zombie behind.
bool startInstaller (const HeldFile& installer, const juce::File& shownAs);

} // namespace tnl::platform
