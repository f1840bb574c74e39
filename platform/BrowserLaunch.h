#pragma once

// Opening a web address in the user's browser, without a shell: the first launcher found on
// the search path gets the address as its only argument. The framework's own call forks a
// shell and reports success once it has forked, so a system without any browser was reported
// as one where the page opened.

#include <juce_core/juce_core.h>

#include <vector>

namespace tnl::platform
{

// The launchers tried, in order: the desktop's opener, the system's browser choice, then
// browsers by name.
const std::vector<juce::String>& browserLaunchers();

// True when a launcher started and did not report a failure. A launcher that ends within
// waitMs must end with status 0, else the next one is tried; one still running then (a browser
// that stays in the foreground) counts as opened. searchPath is a list of folders as in PATH.
bool openInBrowser (const juce::URL& url, const juce::String& searchPath, int waitMs,
                    const std::vector<juce::String>& launchers = browserLaunchers());

// openInBrowser on this process's PATH, waiting up to a second.
bool openInDefaultBrowser (const juce::URL& url);

} // namespace tnl::platform
