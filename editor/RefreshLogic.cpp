/*
 * Carries the processor's meter values and a slot's parameters into the editor's controls, and
 * keeps the editor's own windows beside it. Data flows from processor to controls, except in the
 * all-buttons-in rule, which writes the ratio back. Small functions without side effects on the
 * tree do the arithmetic, and the ones around them read and store. What must last from tick to
 * tick is kept by the caller: held peaks in the rail meter, the last switch position in an int,
 * window visibility in WindowFollowing.
 */
#include "editor/RefreshLogic.h"

#include "controls/RailMeter.h"
#include "controls/VUMeter.h"
#include "editor/ParameterWrites.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "platform/ForegroundWindow.h"
#include "platform/WindowPlacement.h"
#include "processor/slot/CompressorSlot.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane::refresh
{
namespace
{
// As a linear peak this is -100 dB, the floor of the rail levels; testing against it also keeps
// zero out of log10.
constexpr float silence = 0.00001f;

// False means that the tree lacks the parameter. The value is then left untouched, and callers
// leave the key as it stands instead of switching it off.
bool above (juce::AudioProcessorValueTreeState& tree, const char* baseId, int slot, float limit, bool& value)
{
    if (auto v = wiring::normalisedValue (tree, baseId, slot))
    {
        value = *v > limit;
        return true;
    }
    return false;
}

void setToggle (juce::Button& b, bool on)
{
    if (b.getToggleState() != on)
        b.setToggleState (on, juce::dontSendNotification);
}
} // namespace

float vuRingDb (float peak) noexcept
{
    // Negated so that a NaN peak, which fails every comparison, also reads as -60. A peak of 0.5
    // gives about -6, while 2.0 would give +6 and is held to +3.
    if (! (peak > silence))
        return -60.0f;
    return juce::jlimit (-60.0f, 3.0f, 20.0f * std::log10 (peak));
}

float vuInputLevelDb (float left, float right) noexcept
{
    const float m = std::max (left, right);
    return m > silence ? 20.0f * std::log10 (m) : -60.0f;
}

void stepRailLevel (float peak, float& level, float& heldPeak, int& holdTicks) noexcept
{
    level = peak > silence ? 20.0f * std::log10 (peak) : -100.0f;
    // Only a strictly higher level restarts the hold. After a peak the count runs from 60 down to
    // 0, so the first 0.4 dB drop comes on the 60th tick without a higher level, about two seconds
    // at 33 ms.
    if (level > heldPeak)
    {
        heldPeak = level;
        holdTicks = 60;
        return;
    }
    --holdTicks;
    if (holdTicks <= 0)
        heldPeak = std::max (-100.0f, heldPeak - 0.4f);
}

void pushMeterRings (TarnelCompressorProcessor& p, VUMeter& meter)
{
    // Reading and clearing in one atomic step keeps a peak that arrives in between from being
    // lost.
    const float in = p.inputPeakMax.exchange (0.0f);
    const float out = p.outputPeakMax.exchange (0.0f);
    const float gr = p.gainReductionMax.exchange (0.0f);
    // The three rings share one write index, so entry w of each belongs to the same tick. It is
    // limited before use, as it indexes the arrays directly.
    const auto w = (size_t) juce::jlimit (0, VUMeter::historyLength - 1, meter.historyWrite);
    meter.historyInput[w] = vuRingDb (in);
    meter.historyOutput[w] = vuRingDb (out);
    meter.historyReduction[w] = std::max (gr, 0.0f);
    meter.historyWrite = ((int) w + 1) % VUMeter::historyLength;
}

void updateRailLevels (TarnelCompressorProcessor& p, GrRailMeter& meter)
{
    // Loaded rather than exchanged: unlike the ring peaks, these are not reset by reading.
    stepRailLevel (p.outputPeak[0].load(), meter.levelLeft, meter.levelPeakLeft, meter.levelHoldLeft);
    stepRailLevel (p.outputPeak[1].load(), meter.levelRight, meter.levelPeakRight, meter.levelHoldRight);
    // Repainted with the values just written, so no frame shows a rail half old and half new.
    meter.repaintChangedRails();
}

void updateVuCurve (TarnelCompressorProcessor& p, int slot, VUMeter& meter)
{
    meter.inputLevel = vuInputLevelDb (p.inputPeak[0].load(), p.inputPeak[1].load());

    auto& tree = p.parameters;
    // A setting the tree lacks keeps its previous value in the meter.
    if (auto v = wiring::plainValue (tree, "threshold", slot))
        meter.curveThreshold = (float) *v;
    if (auto v = wiring::plainValue (tree, "ratio", slot))
        meter.curveRatio = (float) *v;
    if (auto v = wiring::plainValue (tree, "knee", slot))
        meter.curveKnee = (float) *v;

    const ICompressorCircuit* circuit = &p.getSlot (juce::jlimit (0, 9, p.focusedSlot.load())).getCurrent();
    for (int i = 0; i < VUMeter::curveTableSize; ++i)
    {
        // Inputs are 2/3 dB apart, from -60 dB at i = 0 through -30 at i = 45 to 0 at i = 90.
        const double x = i * 60.0 / 90.0 - 60.0;
        meter.curveTable[(size_t) i] = (float) (circuit != nullptr ? circuit->staticCurve (x) : x);
    }
    meter.curveTableValid = true;
}

std::function<float()> vuNeedleSourceOf (TarnelCompressorProcessor& p)
{
    // The processor is captured by reference and must outlive the returned function. The focused
    // slot is looked up on each call, so the needle follows a change of focus without a new
    // source.
    return [&p] {
        const int f = juce::jlimit (0, 9, p.focusedSlot.load());
        return (float) p.getSlot (f).getCurrent().getMeter() * p.activity.load();
    };
}

void refreshKeyStates (juce::AudioProcessorValueTreeState& tree, int slot, wiring::EditorControls& k)
{
    bool on = false;
    // The limit is lower than for the other keys: a normalised 0.5 lights this one but not those.
    if (above (tree, "autoGain", slot, 0.25f, on))
        setToggle (k.autoGain, on);
    if (above (tree, "autoRelease", slot, 0.5f, on))
        setToggle (k.autoRelease, on);
    if (above (tree, "outComp", slot, 0.5f, on))
        setToggle (k.outComp, on);

    if (above (tree, "scListen", slot, 0.5f, on))
        setToggle (k.scListen, on);
    if (above (tree, "scOff", slot, 0.5f, on))
    {
        setToggle (k.scOff, on);
        // The high-pass knob's enabled state stands for the pair, so both are touched only when it
        // disagrees with the OFF key. Disabled knobs are drawn at about 35 % opacity.
        if (k.scHpf.slider.isEnabled() != ! on)
        {
            for (auto* knob : { &k.scHpf, &k.scLpf })
            {
                knob->slider.setEnabled (! on);
                knob->setAlpha (on ? 89.0f / 255.0f : 1.0f);
            }
        }
    }
    if (above (tree, "scExternal", slot, 0.5f, on))
    {
        setToggle (k.scExt, on);
        setToggle (k.scInt, ! on);
    }
    if (above (tree, "optoMode", slot, 0.5f, on))
    {
        setToggle (k.limit, on);
        setToggle (k.comp, ! on);
    }

    for (auto* selector : { k.stereoFourWay, k.audioMode, k.stereoTwoWay })
        if (selector != nullptr)
            selector->refresh();
}

int audioModeOf (juce::AudioProcessorValueTreeState& tree, int slot, int circuit)
{
    if (circuit != circuitKVEL8)
        return 0;
    return (int) std::lround (wiring::plainValue (tree, "el8Audio", slot).value_or (0.0));
}

std::optional<double> allButtonsInRatio (int& last, int circuit, bool allIn, double ratio) noexcept
{
    if (! isFetCircuit (circuit))
    {
        // -1 matches neither switch position, so the first tick back on a FET circuit counts as a
        // change.
        last = -1;
        return std::nullopt;
    }
    const int a = allIn ? 1 : 0;
    if (a == last)
        return std::nullopt;
    const bool firstLook = last == allButtonsInNotSeen;
    last = a;
    if (firstLook)
        return std::nullopt;
    // Each written ratio lies on the far side of 38.5 and so satisfies its own rule: all in at
    // ratio 4 gives 40, and letting go at 40 gives 37. All in at 39 writes nothing.
    if (allIn && ratio < 38.5)
        return 40.0;
    if (! allIn && ratio >= 38.5)
        return 37.0;
    return std::nullopt;
}

void applyAllButtonsInRule (juce::AudioProcessorValueTreeState& tree, int slot, int& last)
{
    const auto circuitValue = wiring::normalisedValue (tree, "circuitType", slot);
    const int circuit = circuitValue ? circuitIndexFromNormalised (*circuitValue) : -1;
    const auto allIn = wiring::plainValue (tree, "allButtonsIn", slot);
    auto* ratio = wiring::slotParameter (tree, "ratio", slot);
    if (! isFetCircuit (circuit))
    {
        last = -1;
        return;
    }
    // Leaves the memory alone, so a switch position that could not be acted on is not taken as
    // seen.
    if (! allIn || ratio == nullptr)
        return;
    if (auto write = allButtonsInRatio (last, circuit, *allIn > 0.5, wiring::plainValueOf (*ratio)))
        wiring::gestureWritePlain (ratio, *write);
}

//==================================================================================================
ForegroundProbe& foregroundProbeOverride()
{
    static ForegroundProbe probe;
    return probe;
}

juce::Point<int> editorScreenPosition (juce::Component& editor)
{
    if (auto* peer = editor.getPeer())
    {
        int x = 0, y = 0;
        if (platform::windowScreenPosition (peer->getNativeHandle(), x, y))
        {
            const auto window = juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (x, y));
            // The difference of the two framework positions is the editor's offset inside its
            // window, so an error in where the framework believes the window to be cancels out. A
            // window at 300, 200 with the editor 10 across and 30 down gives 310, 230.
            return window + (editor.getScreenPosition() - peer->getComponent().getScreenPosition());
        }
    }
    return editor.getScreenPosition();
}

bool editorShownWithHost (juce::Component& editor, const ForegroundProbe& probe)
{
    if (! editor.isShowing())
        return false;
    auto* peer = editor.getPeer();
    auto* window = peer != nullptr ? peer->getNativeHandle() : nullptr;
    // Comes before the probes, so neither of them can report an unmapped window as shown. The
    // probe passed in then wins over the process-wide one.
    if (! platform::windowShownOnScreen (window))
        return false;
    if (probe)
        return probe (editor);
    if (auto& override = foregroundProbeOverride())
        return override (editor);
    return platform::processOwnsForegroundWindow (window);
}

void WindowFollowing::follow (juce::Point<int> p, juce::Component* browser, juce::Component* mixer)
{
    // Windows move by the editor's offset, not to a fixed place, so they keep the distance the
    // user gave them: from 100, 100 to 130, 90 shifts each by +30, -10. The first call only
    // records the position.
    if (hasLastTopLeft && p != lastTopLeft)
    {
        const auto offset = p - lastTopLeft;
        for (auto* w : { browser, mixer })
            if (w != nullptr)
                w->setTopLeftPosition (w->getPosition() + offset);
    }
    lastTopLeft = p;
    hasLastTopLeft = true;
}

void WindowFollowing::tick (const std::function<juce::Point<int>()>& position, const std::function<bool()>& shown,
                            juce::Component* browser, juce::Component* mixer)
{
    if (browser != nullptr || mixer != nullptr)
        follow (position(), browser, mixer);
    else
        hasLastTopLeft = false;

    const auto showing = [] (juce::Component* w) { return w != nullptr && w->isVisible(); };
    // Once hidden, neither window is visible, so without the windowsHidden test nothing would ask
    // again and they would stay hidden.
    if (windowsHidden || showing (browser) || showing (mixer))
        hideWithHost (shown(), browser, mixer);
}

void WindowFollowing::hideWithHost (bool shown, juce::Component* browser, juce::Component* mixer)
{
    // Acts on the change only. A second pass while hidden would record both windows as invisible,
    // and neither would come back.
    if (! shown && ! windowsHidden)
    {
        windowsHidden = true;
        browserWasVisible = browser != nullptr && browser->isVisible();
        mixerWasVisible = mixer != nullptr && mixer->isVisible();
        for (auto* w : { browser, mixer })
            if (w != nullptr)
                w->setVisible (false);
    }
    else if (shown && windowsHidden)
    {
        windowsHidden = false;
        if (browser != nullptr && browserWasVisible)
            browser->setVisible (true);
        if (mixer != nullptr && mixerWasVisible)
            mixer->setVisible (true);
    }
}
} // namespace brovane::refresh
