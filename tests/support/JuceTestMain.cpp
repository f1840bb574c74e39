// Test main for JUCE-side tests: the framework's message manager and GUI services exist for the
// whole run, so components, images and fonts work without a display, and every processor gets
// the editor and bridge the plug-in installs.
#include "plugin/PluginServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    installPluginServices();
    return RUN_ALL_TESTS();
}
