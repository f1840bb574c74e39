#pragma once

// Starting a downloaded, verified installer: the file is made executable for its owner only
// and started directly from an argument vector (no shell, no arguments of its own).

#include <juce_core/juce_core.h>

namespace tnl::platform
{

// True when the program was started (the spawn call succeeded). The child is reaped in the
// background so that it leaves no zombie behind.
bool startInstaller (const juce::File& installer);

} // namespace tnl::platform
