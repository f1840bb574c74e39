// The refresh computations on the real processor: the VU rings and the output rails' held
// peaks, the FET all-buttons-in rule, the audio-mode labels, and the editor's own windows
// following and hiding with the editor, with an injected foreground probe and with the real
// X11 check on the test display.
#include "WiringFixture.h"

#include "controls/RailMeter.h"
#include "controls/VUMeter.h"
#include "editor/CircuitFaceSetup.h"
#include "editor/RefreshLogic.h"
#include "platform/ForegroundWindow.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace wiringtest;
namespace refresh = brovane::refresh;

TEST (RefreshLogic, VuRingsTakeThePeaksByExchange)
{
    TarnelCompressorProcessor p;
    brovane::VUMeter meter;
    p.inputPeakMax = 2.0f;
    p.outputPeakMax = 0.5f;
    p.gainReductionMax = -1.0f;
    refresh::pushMeterRings (p, meter);
    EXPECT_FLOAT_EQ (meter.historyInput[0], 3.0f); // +6 dB limited to +3
    EXPECT_NEAR (meter.historyOutput[0], -6.0206f, 1e-3);
    EXPECT_EQ (meter.historyReduction[0], 0.0f);
    EXPECT_EQ (meter.historyWrite, 1);
    EXPECT_EQ (p.inputPeakMax.load(), 0.0f);

    refresh::pushMeterRings (p, meter); // silence since the last tick
    EXPECT_EQ (meter.historyInput[1], -60.0f);
    EXPECT_EQ (meter.historyOutput[1], -60.0f);

    meter.historyWrite = brovane::VUMeter::historyLength - 1;
    refresh::pushMeterRings (p, meter);
    EXPECT_EQ (meter.historyWrite, 0);

    EXPECT_EQ (refresh::vuInputLevelDb (0.0f, 0.0f), -60.0f);
    EXPECT_NEAR (refresh::vuInputLevelDb (0.1f, 4.0f), 12.04f, 0.01f); // no upper limit
}

TEST (RefreshLogic, RailPeakHoldsThenFalls)
{
    float level = -100.0f, held = -100.0f;
    int hold = 0;
    refresh::stepRailLevel (std::pow (10.0f, -6.0f / 20.0f), level, held, hold);
    EXPECT_NEAR (held, -6.0f, 1e-4);
    for (int tick = 1; tick < 60; ++tick)
    {
        refresh::stepRailLevel (0.0f, level, held, hold);
        ASSERT_NEAR (held, -6.0f, 1e-4) << tick;
    }
    EXPECT_EQ (level, -100.0f);
    refresh::stepRailLevel (0.0f, level, held, hold);
    EXPECT_NEAR (held, -6.4f, 1e-4);
    refresh::stepRailLevel (0.0f, level, held, hold);
    EXPECT_NEAR (held, -6.8f, 1e-4);
    for (int tick = 0; tick < 300; ++tick)
        refresh::stepRailLevel (0.0f, level, held, hold);
    EXPECT_EQ (held, -100.0f);

    // On the meter itself, from the processor's output levels.
    TarnelCompressorProcessor p;
    brovane::GrRailMeter rails;
    p.outputPeak[0] = 1.0f;
    p.outputPeak[1] = 0.0f;
    refresh::updateRailLevels (p, rails);
    EXPECT_EQ (rails.levelLeft, 0.0f);
    EXPECT_EQ (rails.levelPeakLeft, 0.0f);
    EXPECT_EQ (rails.levelHoldLeft, 60);
    EXPECT_EQ (rails.levelRight, -100.0f);
}

TEST (RefreshLogic, AllButtonsInMovesTheFetRatioOncePerChange)
{
    TarnelCompressorProcessor p;
    param (p, "circuitType").setValueNotifyingHost (3.0f / 8.0f);
    int last = -1;
    const auto tick = [&] { refresh::applyAllButtonsInRule (p.parameters, 0, last); };

    setPlain (p, "ratio", 20.0f);
    tick(); // first sight: all buttons out at 20, nothing to do
    EXPECT_NEAR (plain (p, "ratio"), 20.0f, 1e-4);
    param (p, "allButtonsIn").setValueNotifyingHost (1.0f);
    tick();
    EXPECT_NEAR (plain (p, "ratio"), 40.0f, 1e-4);
    param (p, "allButtonsIn").setValueNotifyingHost (0.0f);
    tick();
    EXPECT_NEAR (plain (p, "ratio"), 37.0f, 1e-4);
    setPlain (p, "ratio", 39.0f);
    param (p, "allButtonsIn").setValueNotifyingHost (1.0f);
    tick();
    EXPECT_NEAR (plain (p, "ratio"), 39.0f, 1e-4);

    // Any other circuit forgets the memory and never writes.
    param (p, "circuitType").setValueNotifyingHost (0.0f);
    param (p, "allButtonsIn").setValueNotifyingHost (0.0f);
    tick();
    EXPECT_EQ (last, -1);
    EXPECT_NEAR (plain (p, "ratio"), 39.0f, 1e-4);
}

TEST (RefreshLogic, AllButtonsInFirstLookLearnsTheSwitchWithoutWriting)
{
    TarnelCompressorProcessor p;
    param (p, "circuitType").setValueNotifyingHost (3.0f / 8.0f);
    setPlain (p, "ratio", 40.0f);
    int last = refresh::allButtonsInNotSeen;
    const auto tick = [&] { refresh::applyAllButtonsInRule (p.parameters, 0, last); };

    tick(); // all buttons out at 40: learnt, not acted on
    EXPECT_EQ (last, 0);
    EXPECT_NEAR (plain (p, "ratio"), 40.0f, 1e-4);
    param (p, "allButtonsIn").setValueNotifyingHost (1.0f);
    param (p, "allButtonsIn").setValueNotifyingHost (0.0f);
    tick(); // no change since the last look
    EXPECT_NEAR (plain (p, "ratio"), 40.0f, 1e-4);

    // Coming to a FET circuit from another is a change seen while open: it acts.
    param (p, "circuitType").setValueNotifyingHost (0.0f);
    tick();
    EXPECT_EQ (last, -1);
    param (p, "circuitType").setValueNotifyingHost (4.0f / 8.0f);
    tick();
    EXPECT_NEAR (plain (p, "ratio"), 37.0f, 1e-4);
}

TEST (RefreshLogic, AudioModeLabelsOfKVDST)
{
    TarnelCompressorProcessor p;
    setPlain (p, "el8Audio_s2", 1.0f);
    EXPECT_EQ (refresh::audioModeOf (p.parameters, 1, 7), 1);
    EXPECT_EQ (refresh::audioModeOf (p.parameters, 1, 6), 0);
    EXPECT_EQ (brovane::faces::characterLabels (7, refresh::audioModeOf (p.parameters, 1, 7)),
               juce::StringArray ({ "STOCK", "", "DIST 2+" }));
}

TEST (RefreshLogic, CurveAndNeedleFromTheFocusedSlot)
{
    TarnelCompressorProcessor p;
    brovane::VUMeter meter;
    setPlain (p, "threshold", -24.0f);
    refresh::updateVuCurve (p, 0, meter);
    EXPECT_TRUE (meter.curveTableValid);
    EXPECT_FLOAT_EQ (meter.curveThreshold, -24.0f);
    const auto& circuit = p.getSlot (0).getCurrent();
    EXPECT_FLOAT_EQ (meter.curveTable[0], (float) circuit.staticCurve (-60.0));
    EXPECT_FLOAT_EQ (meter.curveTable[90], (float) circuit.staticCurve (0.0));

    p.activity = 0.0f;
    EXPECT_EQ (refresh::vuNeedleSourceOf (p)(), 0.0f);
}

TEST (RefreshLogic, ForegroundDecision)
{
    const long me = 4242;
    EXPECT_TRUE (platform::foregroundDecision (false, 0, 0, me, false));  // no active window published
    EXPECT_TRUE (platform::foregroundDecision (true, 7, me, me, false));  // ours by its process id
    EXPECT_TRUE (platform::foregroundDecision (true, 7, 99, me, true));   // the editor's own top level
    EXPECT_FALSE (platform::foregroundDecision (true, 7, 99, me, false)); // another program
    EXPECT_FALSE (platform::foregroundDecision (true, 7, 0, me, false));  // a window without a process id
    EXPECT_FALSE (platform::foregroundDecision (true, 0, 0, me, false));  // nothing active
}

TEST (RefreshLogic, WindowsHideAndComeBackWithTheHost)
{
    juce::Component editor, browser, mixer;
    editor.setSize (100, 100);
    refresh::WindowFollowing following;
    bool foreground = true;
    const refresh::ForegroundProbe probe = [&] (juce::Component&) { return foreground; };
    browser.setVisible (true);
    mixer.setVisible (false);

    // An editor that is not on screen hides the windows whatever the probe says.
    EXPECT_FALSE (refresh::editorShownWithHost (editor, probe));

    following.hideWithHost (false, &browser, &mixer);
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (following.windowsHidden);
    following.hideWithHost (false, &browser, &mixer); // stays hidden, remembers the first state
    following.hideWithHost (true, &browser, &mixer);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (mixer.isVisible()); // only what was visible comes back

    // Following: the first position only records; later moves carry the windows along.
    mixer.setTopLeftPosition (200, 300);
    following.follow ({ 50, 60 }, nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), juce::Point<int> (200, 300));
    following.follow ({ 80, 50 }, nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), juce::Point<int> (230, 290));

    // An editor at the screen's top-left corner is a position like any other: its first move
    // is followed too.
    refresh::WindowFollowing fromCorner;
    fromCorner.follow ({ 0, 0 }, nullptr, &mixer);
    fromCorner.follow ({ 30, -10 }, nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), juce::Point<int> (260, 280));
}

TEST (RefreshLogic, TheDisplayIsAskedOnlyWhenAWindowCanMoveOrHide)
{
    refresh::WindowFollowing following;
    int positionAsked = 0, shownAsked = 0;
    juce::Point<int> editorAt (50, 60);
    bool shown = true;
    const auto tick = [&] (juce::Component* browser, juce::Component* mixer) {
        following.tick ([&] { ++positionAsked; return editorAt; }, [&] { ++shownAsked; return shown; }, browser, mixer);
    };

    // No window of the editor's own: nothing to move or hide, nothing asked, even as the editor
    // moves and the host goes to the background.
    tick (nullptr, nullptr);
    editorAt = { 90, 20 };
    shown = false;
    tick (nullptr, nullptr);
    EXPECT_EQ (positionAsked, 0);
    EXPECT_EQ (shownAsked, 0);
    EXPECT_FALSE (following.windowsHidden);

    // A window made now starts where it was placed, beside the editor's present place: the
    // editor's earlier moves do not carry it off.
    juce::Component mixer;
    mixer.setTopLeftPosition (400, 300);
    shown = true;
    tick (nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), juce::Point<int> (400, 300));
    editorAt += juce::Point<int> (30, -10);
    tick (nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), juce::Point<int> (430, 290));
    // Closed, it still moves with the editor (it reopens where it was left), but whether the
    // editor is shown changes nothing for it.
    EXPECT_EQ (positionAsked, 2);
    EXPECT_EQ (shownAsked, 0);

    // Shown, it hides with the host, and the question is asked until it is back.
    mixer.setVisible (true);
    shown = false;
    tick (nullptr, &mixer);
    EXPECT_FALSE (mixer.isVisible());
    EXPECT_TRUE (following.windowsHidden);
    tick (nullptr, &mixer);
    shown = true;
    tick (nullptr, &mixer);
    EXPECT_TRUE (mixer.isVisible());
    EXPECT_FALSE (following.windowsHidden);
    EXPECT_EQ (shownAsked, 3);
}

TEST (RefreshLogic, OpenMixerWindowStaysShownOnTheTestDisplay)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the test display";

    juce::DocumentWindow host ("host", juce::Colours::black, 0);
    host.setUsingNativeTitleBar (true);
    host.setBounds (40, 40, 300, 200);
    host.setVisible (true);
    juce::DocumentWindow mixer ("mixer", juce::Colours::black, 0);
    mixer.setUsingNativeTitleBar (true);
    mixer.setBounds (400, 40, 200, 150);
    mixer.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // The window manager of the test display publishes no active window: foreground.
    refresh::WindowFollowing following;
    for (int tick = 0; tick < 30; ++tick)
    {
        following.hideWithHost (refresh::editorShownWithHost (host, {}), nullptr, &mixer);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    EXPECT_TRUE (mixer.isVisible());
    EXPECT_FALSE (following.windowsHidden);

    // An injected probe: a host in the background hides the open mixer window, and bringing it
    // back shows the mixer again but not the browser that was closed.
    juce::DocumentWindow browser ("browser", juce::Colours::black, 0);
    bool foreground = false;
    const refresh::ForegroundProbe probe = [&] (juce::Component&) { return foreground; };
    following.hideWithHost (refresh::editorShownWithHost (host, probe), &browser, &mixer);
    EXPECT_FALSE (mixer.isVisible());
    foreground = true;
    following.hideWithHost (refresh::editorShownWithHost (host, probe), &browser, &mixer);
    EXPECT_TRUE (mixer.isVisible());
    EXPECT_FALSE (browser.isVisible());

    // Moving the editor's window by (30, -10) moves the mixer window by the same.
    following.follow (host.getScreenPosition(), nullptr, &mixer);
    const auto before = mixer.getPosition();
    following.follow (host.getScreenPosition() + juce::Point<int> (30, -10), nullptr, &mixer);
    EXPECT_EQ (mixer.getPosition(), before + juce::Point<int> (30, -10));

    // A minimised editor hides it.
    host.setMinimised (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    if (host.isMinimised())
    {
        following.hideWithHost (refresh::editorShownWithHost (host, {}), nullptr, &mixer);
        EXPECT_FALSE (mixer.isVisible());
    }
}
