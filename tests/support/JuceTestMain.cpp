// Test main for JUCE-side tests: the framework's message manager and GUI services exist for the
// whole run, so components, images and fonts work without a display, and every processor gets
// the editor and bridge the plug-in installs.
#include "plugin/PluginServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// What a host application installs (a JUCE application installs the same): a failed X request
// is not the end of the process. Without it Xlib's default handler exits, and the framework's
// own requests race with other clients of the shared test display: its focus check asks for
// the parents of whatever window has the focus, which another process may just have closed.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // No test sees the real user's files: HOME is a fresh temporary folder for the run.
    char home[] = "/tmp/kv5r-test-home-XXXXXX";
    if (::mkdtemp (home) != nullptr)
        ::setenv ("HOME", home, 1);
    // Its bridge.json keeps the controller bridge off (the bridge tests write their own).
    juce::File (home).getChildFile (".config/Brovane").createDirectory();
    juce::File (home).getChildFile (".config/Brovane/bridge.json").replaceWithText ("{\"enabled\": false}\n");

#if defined(__SANITIZE_ADDRESS__)
    // The framework loads libX11 itself and unloads it at shutdown, before the leak checker
    // runs; kept loaded, what libX11 keeps for good can be named (and suppressed) by module.
    ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
#endif

    testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (ignoreXError);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        installPluginServices();
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
