// These tests build processors, whose services keep settings under the user's home folder:
// HOME points at a fresh temporary folder for the whole run, removed at the end.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("kv5r-controls-home-" + juce::String ((int) ::getpid()), {}, false);
        folder.createDirectory();
        folder.getChildFile (".config/Brovane").createDirectory();
        folder.getChildFile (".config/Brovane/bridge.json").replaceWithText ("{\"enabled\": false}\n");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::String previous;
    juce::File folder;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TemporaryHome);
} // namespace
