#pragma once

// The computations of the editor's 33 ms refresh: the VU meter's rings, input level and
// transfer curve, the rail meter's output levels with their held peaks, the two meter
// sources, the key states that follow the parameters, the FET circuits' all-buttons-in rule,
// circuit 7's CHARACTER labels by audio mode, and the editor's own windows following and
// hiding with the editor. Message thread only; the processor's meter values are atomics.

#include "editor/EditorControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

class TarnelCompressorProcessor;

namespace brovane
{
class VUMeter;
class GrRailMeter;
} // namespace brovane

namespace brovane::refresh
{
// A peak (linear) as the VU rings store it: -60 dB at or below 0.00001, else limited to -60..+3.
float vuRingDb (float peak) noexcept;
// The larger of two levels in dB, -60 at or below 0.00001, no upper limit.
float vuInputLevelDb (float left, float right) noexcept;

// One output rail's level and held peak for a peak (linear): the held peak takes a higher
// level and holds for 60 ticks, then falls 0.4 dB per tick, never below -100.
void stepRailLevel (float peak, float& level, float& heldPeak, int& holdTicks) noexcept;

// Step 10: takes the processor's input peak, output peak and gain reduction (exchanging each
// with 0) into the VU meter's rings.
void pushMeterRings (TarnelCompressorProcessor& processor, VUMeter& meter);
// Step 12: the rail meter's output levels (call while it is visible).
void updateRailLevels (TarnelCompressorProcessor& processor, GrRailMeter& meter);
// Steps 13 to 15: the VU meter's input level, the slot's curve settings and the 91-point curve
// of the focused slot's current circuit.
void updateVuCurve (TarnelCompressorProcessor& processor, int slot, VUMeter& meter);

// The VU needle: the focused slot's current circuit's meter reading times the activity ramp.
std::function<float()> vuNeedleSourceOf (TarnelCompressorProcessor& processor);

// Step 17 and the key states of step 20: AUTO (gain, release), -MAKEUP, LISTEN, OFF (with the
// SC filters' enabling), INT / EXT, COMP / LIMIT, and the selectors (step 21). No notification.
void refreshKeyStates (juce::AudioProcessorValueTreeState& tree, int slot, wiring::EditorControls& controls);

// Step 22: circuit 7's audio mode (0 on every other circuit).
int audioModeOf (juce::AudioProcessorValueTreeState& tree, int slot, int circuit);

// Step 23: the FET all-buttons-in rule. lastAllButtonsIn is the editor's memory: -1 while the
// slot's circuit is not a FET, allButtonsInNotSeen until the editor first looked at all. That
// first look learns the switch without acting on it, so opening the editor writes nothing; a
// change seen afterwards (a switch to a FET circuit included) acts. Returns the ratio to
// write, if any: 40 when all buttons went in below 38.5, 37 when they went out from 38.5 up.
inline constexpr int allButtonsInNotSeen = -2;
std::optional<double> allButtonsInRatio (int& lastAllButtonsIn, int circuit, bool allButtonsIn, double ratio) noexcept;
// The rule over the slot's parameters, writing the ratio in one gesture. The caller skips it
// while rewiring and while a mouse button is down on RATIO.
void applyAllButtonsInRule (juce::AudioProcessorValueTreeState& tree, int slot, int& lastAllButtonsIn);

// Step 3's p: the editor's top-left corner on the screen as the display server has it. The
// framework's own idea does not follow the host's window: a view embedded in a host's window
// learns of its own moves, not of its ancestors'. Without a display, the framework's idea.
juce::Point<int> editorScreenPosition (juce::Component& editor);

// Step 4's "shown": the editor is showing on screen (not minimised, and no window it lies in
// unmapped or iconified, whatever the foreground check says) and its process has the
// foreground window. An empty probe asks the platform (X11: platform/ForegroundWindow.h).
using ForegroundProbe = std::function<bool (juce::Component& editor)>;
bool editorShownWithHost (juce::Component& editor, const ForegroundProbe& probe);
// A process-wide probe that editorShownWithHost asks in place of the platform when set (for
// tests that drive the whole editor); empty in normal use.
ForegroundProbe& foregroundProbeOverride();

// Steps 3 and 4: the preset browser and mixer windows move with the editor and hide while the
// editor is not shown (or its process has not the foreground window).
struct WindowFollowing
{
    juce::Point<int> lastTopLeft;
    bool hasLastTopLeft = false; // lastTopLeft holds a position (an editor may well be at 0, 0)
    bool windowsHidden = false, browserWasVisible = false, mixerWasVisible = false;

    // p: the editor's top-left on screen. Either window may be null.
    void follow (juce::Point<int> p, juce::Component* browser, juce::Component* mixer);
    void hideWithHost (bool shown, juce::Component* browser, juce::Component* mixer);

    // Both steps of one tick. Each question costs the display server round trips, so it is asked
    // only when its answer can change something: the position while a window exists to be moved
    // (with none, the next window starts from the editor's place, so the position seen last is
    // forgotten), whether the editor is shown while a window shows or the windows are hidden
    // with the host.
    void tick (const std::function<juce::Point<int>()>& position, const std::function<bool()>& shown,
               juce::Component* browser, juce::Component* mixer);
};
} // namespace brovane::refresh
