// Test main for JUCE-side tests: the framework's message manager and GUI services exist for the
// whole run, so components, images and fonts work without a display.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Every run gets a HOME of its own, so no test touches the user's files; its bridge.json
    // keeps the controller bridge off (bridge tests write their own).
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kv5r-test-home", "");
    home.getChildFile (".config/Brovane").createDirectory();
    home.getChildFile (".config/Brovane/bridge.json").replaceWithText ("{\"enabled\": false}\n");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
