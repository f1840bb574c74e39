// Messages from the controller, on the message thread: the one write path for the controller
// (change gestures closed after 300 ms idle, circuit changes with level compensation), control
// moves on catalog entries, mixer faders, chain and lane operations.
#include "ControllerBridge.h"

#include "bridge/BridgeEditorHooks.h"
#include "bridge/ControlCatalog.h"
#include "bridge/art/ArtReplies.h"
#include "controls/BridgeEditDepth.h"
#include "controls/DialFunctions.h"
#include "controls/FaderLaw.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace
{
// Amounts from the controller ("delta", "detents") are limited before any arithmetic on them.
constexpr double maxMoveAmount = 1000.0;

// A key that is absent yields the fallback, which passes the same checks. Infinity and NaN are
// refused rather than limited, and amount is then left as the caller set it. A delta of 5000
// becomes 1000.
bool readAmount (const juce::var& message, const char* key, double fallback, double& amount)
{
    const double v = message.hasProperty (key) ? (double) message.getProperty (key, fallback) : fallback;
    if (! std::isfinite (v))
        return false;
    amount = juce::jlimit (-maxMoveAmount, maxMoveAmount, v);
    return true;
}

// A slot index from the controller: read as a number, limited to 0..9; false when not finite.
bool readSlot (const juce::var& message, const char* key, int fallback, int& slot)
{
    const double v = message.hasProperty (key) ? (double) message.getProperty (key, fallback) : (double) fallback;
    if (! std::isfinite (v))
        return false;
    // Limiting happens on the double, before the cast, so a huge number never reaches an int
    // conversion it would overflow. The cast drops the fraction: 3.9 selects slot 3.
    slot = (int) juce::jlimit (0.0, (double) (TarnelCompressorProcessor::numSlots - 1), v);
    return true;
}

// What findControl hands to nudgeControl. The entry is a copy that the caller may alter for one
// move; the parameter is borrowed from the processor and stays null when the name matches none.
struct FoundControl
{
    brovane::ControlEntry entry;
    juce::RangedAudioParameter* parameter = nullptr;
};

// A catalog entry of the focused slot by role or id, else a plain description of the parameter.
FoundControl findControl (TarnelCompressorProcessor& processor, const juce::String& name)
{
    FoundControl found;
    const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
    for (auto& e : brovane::buildControlCatalog (processor, focused))
        if (e.role == name || e.id == name)
        {
            found.entry = e;
            found.parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (e.id));
            return found;
        }

    // Names outside the catalog still work: the kind and step count are derived from the
    // parameter's own class. A parameter that is neither choice, bool nor int keeps the entry's
    // default kind and is moved as a continuous control.
    auto& e = found.entry;
    e.role = e.id = name;
    found.parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (name));
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (found.parameter))
    {
        e.kind = brovane::ControlEntry::steps;
        e.stepCount = choice->choices.size();
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (found.parameter) != nullptr)
    {
        e.kind = brovane::ControlEntry::toggle;
        e.stepCount = 2;
    }
    else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (found.parameter))
    {
        const auto range = brovane::intParameterRange (*integer);
        e.kind = brovane::ControlEntry::steps;
        // Both ends of the range count, so 0 to 6 gives 7 steps.
        e.stepCount = range.second - range.first + 1;
    }
    return found;
}

// The map's value at a position, read back segment by segment.
double valueAtMapPosition (const brovane::ControlEntry& e, double position)
{
    // Reverses the table lookup nudgeControl makes before a move. Both tables need at least one
    // entry. With values 0, 10, 40 at positions 0, 0.5, 1, position 0.75 lies halfway along the
    // second segment and gives 10 + 0.5 * 30 = 25.
    const auto& v = e.mapValues;
    const auto& p = e.mapPositions;
    const size_t n = juce::jmin (v.size(), p.size());
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const double a = p[i], b = p[i + 1];
        if (position >= juce::jmin (a, b) && position <= juce::jmax (a, b))
        {
            // Two neighbours at the same position make a segment of no width; the share of 0
            // avoids dividing by zero and picks the first of the two values.
            const double share = b != a ? (position - a) / (b - a) : 0.0;
            return v[i] + share * (v[i + 1] - v[i]);
        }
    }
    // Reached only when no segment holds the position. Positions may fall along the table, so
    // which side counts as before the first entry depends on their direction; the value is then
    // held at that end instead of extrapolated.
    const bool ascending = n < 2 || p[n - 1] >= p[0];
    const bool before = ascending ? position < p[0] : position > p[0];
    return before ? v[0] : v[n - 1];
}
} // namespace

//==============================================================================================
void ControllerBridge::dispatchMessage (const juce::var& m)
{
    // An absent or unknown type matches no branch below, and the message is dropped without a
    // reply.
    const auto type = m.getProperty ("t", {}).toString();
    const auto text = [&m] (const char* key, const char* fallback = "") { return m.getProperty (key, fallback).toString(); };
    const auto flag = [&m] (const char* key) { return (bool) m.getProperty (key, false); };

    if (type == "set")
        setParameterFromController (text ("id"), (double) m.getProperty ("v", 0.0));
    else if (type == "nudge" || type == "step")
    {
        // The two types differ in the key they read and in how nudgeControl sizes a move on a
        // knob. Without an amount, either one moves by 1.
        const bool isStep = type == "step";
        double amount = 1.0;
        if (! readAmount (m, isStep ? "detents" : "delta", 1.0, amount))
            return;
        // An id takes precedence over a role. findControl compares the name with both, so either
        // may be passed on.
        const auto id = text ("id");
        nudgeControl (id.isNotEmpty() ? id : text ("role"), amount, flag ("fine"), isStep);
    }
    else if (type == "gesture")
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (text ("id")));
        if (p == nullptr)
            return;
        // Beginning goes through touchGesture, so a repeated begin only renews the time stamp.
        // Ending acts only on a gesture still in openGestures: one already closed for idleness is
        // not ended twice, which keeps the host's begin and end calls paired.
        if (flag ("begin"))
            touchGesture (*p);
        else
            for (auto it = openGestures.begin(); it != openGestures.end(); ++it)
                if (it->parameter == p)
                {
                    p->endChangeGesture();
                    openGestures.erase (it);
                    break;
                }
    }
    else if (type == "slot")
    {
        int slot = 0;
        if (! readSlot (m, "n", 0, slot))
            return;
        // The slot is stored before the flag is raised, so whoever reacts to the flag finds the
        // new slot.
        processor.focusedSlot.store (slot);
        structureRefresh.store (true);
    }
    else if (type == "mixer?")
        sendMessage (buildMixer());
    else if (type == "mixer")
        handleMixerWindowRequest (text ("op", "open"));
    else if (type == "fader")
        moveFader (m);
    else if (type == "chain")
        changeChain (m);
    else if (type == "meters")
        metersOn.store (flag ("on"));
    else if (type == "focused")
    {
        if (auto* editor = processor.getActiveEditor())
            editor->repaint();
    }
    else if (type == "state?")
        stateDirty.store (true);
    else if (type == "panel?")
    {
        // Without a slot number the focused slot is described. Asking for another slot's panel
        // does not move the focus.
        int slot = 0;
        if (readSlot (m, "slot", processor.focusedSlot.load(), slot))
            sendMessage (buildPanel (slot));
    }
    else if (type == "label")
        setLabel (text ("label"));
    else if (type == "ping")
    {
        // The var takes a counted reference to the object, which frees it after sending; no delete
        // is needed.
        auto* pong = new juce::DynamicObject();
        pong->setProperty ("t", "pong");
        sendMessage (juce::var (pong));
    }
    else if (type == "art?" || type == "plate?" || type == "button?" || type == "rail?" || type == "fader?" || type == "knob?")
        dispatchArtRequest (type, m);
}

void ControllerBridge::dispatchArtRequest (const juce::String& type, const juce::var& m)
{
    if (type != "knob?")
    {
        // Drawn in slices by the art queue, so that what the controller asks meanwhile is
        // answered between them; beyond the queue's bounds the request is refused at once.
        const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
        if (! artQueue.add (brovane::art::makeArtWork (type, m, circuitOfSlot (focused)), artLink()))
            sendMessage (brovane::art::artQueueFullReply (type));
        return;
    }

    // A knob picture is the open editor's own knob; without an editor it cannot be rendered.
    auto* editor = processor.getActiveEditor();
    if (editor == nullptr)
    {
        // The reply is const, but the var only refers to a shared object, so the property can
        // still be added through its pointer. The exact mark is set just for requests that named a
        // position.
        const auto reply = brovane::art::knobErrorReply (m.getProperty ("role", "").toString(), "editor closed");
        if (m.hasProperty ("pos"))
            reply.getDynamicObject()->setProperty ("exact", true);
        sendMessage (reply);
        return;
    }
    // The cast gives null for an editor without these hooks; answerKnobRequest accepts that and
    // goes on with an empty source.
    answerKnobRequest (dynamic_cast<brovane::BridgeEditorHooks*> (editor), m);
}

void ControllerBridge::answerKnobRequest (brovane::BridgeEditorHooks* hooks, const juce::var& m)
{
    const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
    // The label is looked up in the focused slot's catalog. A role missing there gets an empty
    // label instead of stopping the request.
    auto context = brovane::art::readKnobRequest (m, [this, focused] (const juce::String& role) {
        for (const auto& e : brovane::buildControlCatalog (processor, focused))
            if (e.role == role)
                return e.label;
        return juce::String();
    });

    // Stays at its defaults when there are no hooks or the role is not a knob. It is passed on all
    // the same, so the art code composes the answer in every case.
    brovane::KnobArtSource source;
    if (hooks != nullptr && brovane::art::isKnobRole (context.role))
        source = hooks->exportKnobArt (context.role);
    context.circuit = clampCircuitIndex (source.circuit);
    context.expanded = source.expanded;
    context.hidden = source.hidden;
    context.plate = source.plate;
    context.knobOnGrid = source.knobOnGrid;

    brovane::art::answerKnobRequest (source.knob, context, artQueue, artLink());
}

brovane::art::StripJob ControllerBridge::artLink()
{
    // Both callbacks hold a plain pointer to this bridge, so they may be called only while it
    // exists; alive travels with them for that reason.
    brovane::art::StripJob link;
    link.alive = alive;
    // The connection number is captured now and compared at each call. Work begun under connection
    // 3 sees false once the number is 4, even though a controller is connected again, so a new
    // connection is not taken for the one that asked.
    link.connected = [this, number = connectionNumber.load()] {
        return connected.load() && connectionNumber.load() == number;
    };
    link.send = [this] (const juce::var& reply) { sendMessage (reply); };
    return link;
}

//==============================================================================================
void ControllerBridge::setParameterFromController (const juce::String& parameterId, double value)
{
    // The value is normalised, 0 to 1. NaN has to be refused here because jlimit further down
    // would let it through.
    if (! std::isfinite (value))
        return;
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (parameterId));
    if (p == nullptr)
        return;

    // All open gestures are closed before the circuit changes. This must come before touchGesture,
    // or the gesture just opened for the circuit parameter would be closed as well.
    if (parameterId.startsWith ("circuitType"))
        closeStaleGestures (true);
    touchGesture (*p);
    // Set before anything is written, because parameter listeners can run inside the calls that
    // follow.
    lastEditFromController.store (1);
    applyCircuitTypeFromController (parameterId, value);

    // Lives to the end of the function, so it covers the listeners that setValueNotifyingHost
    // calls directly, but not the compensation step above.
    const brovane::ScopedBridgeEdit edit;
    p->setValueNotifyingHost ((float) juce::jlimit (0.0, 1.0, value));
}

void ControllerBridge::applyCircuitTypeFromController (const juce::String& parameterId, double value)
{
    if (! parameterId.startsWith ("circuitType"))
        return;
    // Slot numbers in ids count from one: an id ending in _s3 means index 2. An id without the
    // suffix means the first slot.
    const int split = parameterId.indexOf ("_s");
    const int slot = split >= 0 ? parameterId.substring (split + 2).getIntValue() - 1 : 0;
    // With nine circuits the normalised value 0.25 gives 0.25 * 8 = 2.
    const int circuit = (int) std::nearbyint (juce::jlimit (0.0, 1.0, value) * (numCircuits - 1)); // halves to even
    processor.setCircuitWithCompensation (juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, slot), circuit);
}

// The first touch opens the host's change gesture and later touches only renew its time, so a
// stream of moves forms one gesture until closeStaleGestures or a gesture message ends it.
void ControllerBridge::touchGesture (juce::RangedAudioParameter& parameter)
{
    const auto now = juce::Time::getMillisecondCounter();
    for (auto& g : openGestures)
        if (g.parameter == &parameter)
        {
            g.lastTouchMs = now;
            return;
        }
    parameter.beginChangeGesture();
    openGestures.push_back ({ &parameter, now });
}

void ControllerBridge::closeStaleGestures (bool closeAll)
{
    const auto now = juce::Time::getMillisecondCounter();
    for (auto it = openGestures.begin(); it != openGestures.end();)
    {
        // The unsigned difference stays right when the millisecond counter wraps: a last touch 5
        // ms before the wrap and a now of 5 ms after it give 10.
        if (closeAll || now - it->lastTouchMs > (juce::uint32) timings.gestureIdle)
        {
            // The pointer is taken out first because erasing invalidates the entry. The erase
            // returns the next entry, so the loop must not advance as well.
            auto* p = it->parameter;
            it = openGestures.erase (it);
            p->endChangeGesture();
        }
        else
            ++it;
    }
}

//==============================================================================================
void ControllerBridge::nudgeControl (const juce::String& name, double amount, bool fine, bool isStep)
{
    using brovane::ControlEntry;

    auto found = findControl (processor, name);
    auto* p = found.parameter;
    auto& e = found.entry;
    if (p == nullptr || ! e.available)
        return;

    if (isStep && e.kind == ControlEntry::knob)
    {
        // A detent on a knob is always a twentieth of its travel, whatever the catalog says and
        // even with fine set. Only this call's copy of the entry changes.
        e.stepSize = 0.05;
        fine = false;
    }

    const auto& range = p->getNormalisableRange();
    const double current = p->getValue();
    const double plain = brovane::snappedPlainValue (*p);
    const double signedAmount = e.inverted ? -amount : amount;
    // Stepped controls move by whole entries, so an amount of 0.6 leaves them where they are and
    // -1.7 moves them back by one.
    const auto steps = (long long) std::trunc (signedAmount); // |amount| <= 1000: no overflow below
    double target = current;

    if (e.kind == ControlEntry::toggle)
    {
        // A toggle flips on any amount but zero; sign and size do not matter.
        if (amount == 0.0)
            return;
        target = current >= 0.5 ? 0.0 : 1.0;
    }
    else if (e.kind == ControlEntry::steps && ! e.stepValues.empty())
    {
        const auto count = (long long) e.stepValues.size();
        // Starts from the listed value nearest to the current one, which need not be in the list,
        // and stops at either end without wrapping round.
        const auto index = juce::jlimit (0LL, count - 1, (long long) brovane::nearestByLog (e.stepValues, plain) + steps);
        target = range.convertTo0to1 (range.snapToLegalValue ((float) e.stepValues[(size_t) index]));
    }
    else if (e.kind == ControlEntry::steps && e.stepCount > 1)
    {
        const auto index = juce::jlimit (0LL, (long long) e.stepCount - 1, std::llround (plain) + steps);
        target = range.convertTo0to1 ((float) index);
    }
    else
    {
        const double f = fine ? 0.25 : 1.0;
        const double m = e.stepSize;

        if (! e.mapValues.empty())
        {
            const double pos = brovane::interpolateTable (e.mapValues, e.mapPositions, plain);
            const double newPos = juce::jlimit (0.0, 1.0, pos + f * m * amount);
            if (newPos == pos)
                return;
            target = range.convertTo0to1 ((float) valueAtMapPosition (e, newPos));
        }
        else if (e.hasRange)
        {
            const double lo = e.rangeMin, hi = e.rangeMax;
            // The parameter may lie outside the control's range, so it is limited first to keep
            // the position within 0 to 1. A logarithmic range needs a lower end above zero.
            const double v = juce::jlimit (lo, hi, plain);
            const double pos = e.logScale ? std::log (v / lo) / std::log (hi / lo) : (v - lo) / (hi - lo);
            const double newPos = juce::jlimit (0.0, 1.0, pos + f * m * signedAmount);
            // At the end of the travel the move stops here; otherwise the rule of at least one
            // interval below could push the parameter beyond the control's range.
            if (newPos == pos)
                return;
            // On a logarithmic range of 100 to 10000, a value of 1000 sits at 0.5; a move of 0.1
            // gives 100 * 100^0.6, about 1585.
            const double value = e.logScale ? lo * std::pow (hi / lo, newPos) : lo + (hi - lo) * newPos;
            target = range.convertTo0to1 ((float) value);
        }
        else
            target = juce::jlimit (0.0, 1.0, current + f * m * signedAmount);

        // Every move moves at least one interval of the parameter.
        if (signedAmount != 0.0 && range.interval > 0.0f && std::isfinite (target) && range.snapToLegalValue (range.convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, target))) == (float) plain)
        {
            // With an interval of 1 and a value of 4, a move to 4.3 would snap back to 4, and
            // small turns would never get anywhere. It goes to 5 instead, or stays at the end of
            // the parameter's range.
            const double moved = juce::jlimit ((double) range.start, (double) range.end,
                                               plain + (signedAmount > 0.0 ? 1.0 : -1.0) * range.interval);
            target = range.convertTo0to1 ((float) moved);
        }
    }

    // An unchanged target opens no gesture and tells the host nothing.
    if (std::isfinite (target) && target != current)
        setParameterFromController (p->getParameterID(), target);
}

//==============================================================================================
void ControllerBridge::moveFader (const juce::var& m)
{
    const auto id = m.getProperty ("id", "").toString();
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id));
    if (p == nullptr)
        return;

    const bool dbFader = id.startsWith ("sectionDrive") || id.startsWith ("sectionOut");
    const bool fine = (bool) m.getProperty ("fine", false);
    const bool hasPos = m.hasProperty ("pos");
    const double delta = (double) m.getProperty ("delta", 0.0);

    if (id.startsWith ("sectionSend"))
    {
        // Send faders work directly on the normalised value, with no fader law between. A given
        // position wins over a delta.
        const double target = hasPos ? (double) m.getProperty ("pos", 0.0) : p->getValue() + delta * (fine ? 0.0025 : 0.01);
        setParameterFromController (id, juce::jlimit (0.0, 1.0, target));
        mixerDirty.store (true);
        return;
    }

    const double plain = plainValueOf (id, 0.0f);
    // Decibel faders run evenly from -24 to +24, so 0 dB is position 0.5 and one unit of delta,
    // 0.02, is 0.96 dB. Other faders use the gain law and are converted back below.
    double pos = dbFader ? juce::jlimit (0.0, 1.0, (plain + 24.0) / 48.0) : (double) brovane::gainToFaderFraction ((float) plain);
    pos = hasPos ? (double) m.getProperty ("pos", 0.0) : pos + delta * (fine ? 0.005 : 0.02);
    pos = juce::jlimit (0.0, 1.0, pos);
    // The parameter's normalised value is taken as gain over 2, so a gain of 1 is written as 0.5.
    const double normalised = dbFader ? pos : brovane::faderFractionToGain ((float) pos) / 2.0;
    setParameterFromController (id, normalised);
    mixerDirty.store (true);
}

int ControllerBridge::getSlotLane (int slot) const
{
    // The lane is returned as stored, without limiting it to the lanes that exist. A value that is
    // not finite counts as lane 0, since it cannot be rounded to an integer.
    const float v = plainValueOf (slotParameterId ("slotLane", slot), 0.0f);
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}

void ControllerBridge::setSlotLane (int slot, int lane)
{
    // Writing only real changes spares the host an empty gesture. Lanes 0 to 6 are spread over the
    // normalised range, so lane 3 is 0.5.
    if (lane != getSlotLane (slot))
        setParameterFromController (slotParameterId ("slotLane", slot), lane / 6.0);
}

void ControllerBridge::changeChain (const juce::var& m)
{
    constexpr int numSlots = TarnelCompressorProcessor::numSlots, numLanes = TarnelCompressorProcessor::numLanes;
    const auto op = m.getProperty ("op", "").toString();
    const int chain = processor.getChainSize();
    bool parallel = false;
    for (int s = 0; s < chain; ++s)
        parallel = parallel || getSlotLane (s) != 0;

    if (op == "add")
    {
        // A parallel chain is also bounded by the number of lanes. With fewer slots than lanes,
        // the search below is sure to find a free one.
        if (chain >= numSlots || (parallel && chain >= numLanes))
            return;

        // Lane 0 means in series. In a parallel chain the lowest unused lane is taken: with lanes
        // 1 and 3 in use, the new slot gets 2.
        int lane = 0;
        if (parallel)
            for (int candidate = 1; candidate <= numLanes && lane == 0; ++candidate)
            {
                bool used = false;
                for (int s = 0; s < chain; ++s)
                    used = used || juce::jlimit (0, numLanes, getSlotLane (s)) == candidate;
                if (! used)
                    lane = candidate;
            }

        if (auto* size = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("chainSize")))
            setParameterFromController ("chainSize", size->convertTo0to1 ((float) (chain + 1)));
        // Slots count from zero, so the old chain size is the new slot's index. The lane is
        // written after the reset, which therefore cannot undo it.
        processor.resetSlotToDefaults (chain);
        setSlotLane (chain, lane);
        processor.focusedSlot.store (chain);
        structureRefresh.store (true);
    }
    else if (op == "toggle" || op == "mode")
    {
        const bool toParallel = op == "toggle" ? ! parallel : (bool) m.getProperty ("parallel", false);
        // In parallel, slot index 0 gets lane 1, index 1 lane 2 and so on. Slots beyond the chain
        // or the lanes are set to 0, so none keeps an old lane.
        for (int s = 0; s < numSlots; ++s)
            setSlotLane (s, toParallel && s < chain && s < numLanes ? s + 1 : 0);
    }
}

void ControllerBridge::handleMixerWindowRequest (const juce::String& op)
{
    // Null both when no editor is open and when the editor lacks these hooks; the request is then
    // dropped.
    auto* hooks = dynamic_cast<brovane::BridgeEditorHooks*> (processor.getActiveEditor());
    if (hooks == nullptr)
        return;
    if (op == "toggle")
        hooks->showMixerWindow (! hooks->isMixerWindowShowing());
    else
        hooks->showMixerWindow (op != "close");
}
