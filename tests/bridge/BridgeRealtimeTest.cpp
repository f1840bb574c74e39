// The bridge's parameter listener can be called on the audio thread: on a started, connected
// bridge it must neither allocate nor lock, and neither must the block call.
#include "FakeController.h"

#include "processor/TarnelCompressorProcessor.h"

#include "support/AudioThreadProbe.h"

using namespace bridgetest;

TEST (BridgeRealtime, ListenerAndBlocksNeitherAllocateNorLockOnAStartedBridge)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    ASSERT_TRUE (controller.waitForHandshake());
    ASSERT_TRUE (bridge.isThreadRunning());

    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();

    long allocationsSeen = 0, locksSeen = 0;
    for (int round = 0; round < 20; ++round)
    {
        {
            AudioThreadProbe probe;
            for (int i = -1; i <= p.getParameters().size(); ++i)
                bridge.parameterValueChanged (i, 0.5f);
            p.processBlock (buffer, midi);
        }
        allocationsSeen += allocations.load();
        locksSeen += locks.load();
        pump (5);
    }
    EXPECT_EQ (allocationsSeen, 0);
    EXPECT_EQ (locksSeen, 0);
    EXPECT_TRUE (bridge.structureChanged.load() || bridge.connected.load());
}
