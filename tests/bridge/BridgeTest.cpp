// The controller bridge's lifecycle and identity as the processor uses them.
#include "bridge/ControllerBridge.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

TEST (ControllerBridge, OffByDefaultAndStartStopAreSafeToRepeat)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    // The test run starts with enabled set to false in bridge.json; without that file the default
    // would be true.
    EXPECT_FALSE (bridge.isEnabled());
    EXPECT_FALSE (bridge.isAlive());

    // An explicit start runs the thread even though the settings disable the bridge.
    bridge.start();
    EXPECT_TRUE (bridge.isAlive());
    EXPECT_TRUE (bridge.isThreadRunning());
    bridge.start();
    // Starts are not counted: one stop ends the bridge after two starts.
    bridge.stop();
    EXPECT_FALSE (bridge.isAlive());
    EXPECT_FALSE (bridge.isThreadRunning());
    bridge.stop();
}

TEST (ControllerBridge, TrackInfoTreatsAnEmptyNameAndATransparentColourAsAbsent)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();

    juce::AudioProcessor::TrackProperties track;
    track.name = "Vocals";
    track.colour = juce::Colour (0xff336699);
    p.updateTrackProperties (track);
    auto info = bridge.getTrackInfo();
    EXPECT_TRUE (info.hasName);
    EXPECT_EQ (info.name, juce::String ("Vocals"));
    EXPECT_TRUE (info.hasColour);
    EXPECT_EQ (info.colour, juce::Colour (0xff336699));

    // An empty report clears both flags here, although getTrackName still returns the last name it
    // was given.
    p.updateTrackProperties ({});
    info = bridge.getTrackInfo();
    EXPECT_FALSE (info.hasName);
    EXPECT_FALSE (info.hasColour);
}

TEST (ControllerBridge, LabelAndStateFlags)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    EXPECT_FALSE (bridge.getInstanceId().isEmpty());

    bridge.setLabel ("Lead");
    EXPECT_EQ (bridge.getLabel(), juce::String ("Lead"));

    // A changed state counts as a change of structure too, so one call leaves both flags set.
    bridge.markStateDirty();
    EXPECT_TRUE (bridge.stateDirty.load());
    EXPECT_TRUE (bridge.structureChanged.load());
}
