// Messages to the controller: hello, catalog, ui, panel, state, param, focus, label, track,
// meter; the parameter flush on the bridge thread and the 33 ms timer on the message thread.
#include "ControllerBridge.h"

#include "bridge/ControlCatalog.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/slot/CompressorSlot.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace
{
// Shared by the hello and the catalog, so both messages report the same version.
constexpr const char* pluginVersion = "1.0.114";

// The returned object is reference counted but has no owner yet: a builder must wrap it in a
// juce::var before it returns, or the object leaks.
juce::DynamicObject* message (const char* type)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("t", type);
    return o;
}

// The slot of a parameter id: the number after "_s" minus one; slot 0 without "_s".
int slotOfId (const juce::String& id)
{
    const int split = id.indexOf ("_s");
    // Ids count slots from 1 and the code counts from 0, so an id ending in "_s3" gives 2. A
    // suffix without a number reads as 0, becomes -1 and is clamped to slot 0.
    return split >= 0 ? juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, id.substring (split + 2).getIntValue() - 1) : 0;
}

// Tells a real slot 0 from an id that has no slot, since slotOfId answers 0 for both. buildState
// relies on it to keep the ids without a suffix.
bool hasSlotSuffix (const juce::String& id)
{
    return id.contains ("_s");
}

juce::String colourText (juce::uint32 argb)
{
    // The alpha byte is dropped, and only a value of 0 as a whole counts as no colour: 0xff00ff00
    // gives "00FF00", while opaque black, 0xff000000, still gives "000000" thanks to the padding.
    return argb == 0 ? juce::String() : juce::String::toHexString ((int) (argb & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}

double roundToTenth (double x)
{
    // JSON has no number for NaN or infinity, so those become 0.0. Otherwise 3.26 gives 32.6,
    // rounds to 33 and returns 3.3.
    return std::isfinite (x) ? std::round (x * 10.0) / 10.0 : 0.0;
}

double gainToDb (double level)
{
    // The floor meets the curve exactly, since 20 * log10 (0.00001) is -100. Without it silence
    // would give minus infinity, which roundToTenth would turn into 0 dB, a full-scale reading.
    return level <= 0.00001 ? -100.0 : 20.0 * std::log10 (level);
}
} // namespace

//==============================================================================================
int ControllerBridge::circuitOfSlot (int slot) const
{
    return brovane::catalogCircuitOfSlot (processor, slot);
}

float ControllerBridge::plainValueOf (const juce::String& parameterId, float fallback) const
{
    // An unknown id yields a null pointer and so the fallback. The value is an atomic, which lets
    // the bridge thread and the message-thread timer both read it without a lock.
    auto* raw = processor.parameters.getRawParameterValue (parameterId);
    return raw != nullptr ? raw->load() : fallback;
}

int ControllerBridge::laneOfSlot (int slot) const
{
    const float v = plainValueOf (slotParameterId ("slotLane", slot), 0.0f);
    // The parameter is a float, so it is rounded rather than truncated: 2.9 gives lane 3. The
    // finite test has to come first because rounding NaN to an integer has no defined result.
    return std::isfinite (v) ? juce::jlimit (0, 6, (int) std::lround (v)) : 0;
}

//==============================================================================================
juce::var ControllerBridge::buildHello() const
{
    auto* o = message ("hello");
    o->setProperty ("proto", 1);
    o->setProperty ("plugin", "KV-5R");
    o->setProperty ("pluginVersion", pluginVersion);
    o->setProperty ("format", juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    o->setProperty ("host", juce::String (juce::PluginHostType().getHostDescription()));
    {
        // The handshake builds this on the bridge thread. The lock keeps the strings from changing
        // while they are copied and makes the track name and colour belong together.
        const juce::ScopedLock sl (identityLock);
        o->setProperty ("instance", instanceId);
        o->setProperty ("runtime", runtimeId);
        o->setProperty ("label", label);
        // The "track" key is sent either way; without a track its value is null.
        if (hasTrack)
        {
            auto* track = new juce::DynamicObject();
            track->setProperty ("name", trackName);
            track->setProperty ("colour", colourText (trackColour));
            o->setProperty ("track", juce::var (track));
        }
        else
            o->setProperty ("track", juce::var());
    }
    o->setProperty ("sampleRate", processor.getSampleRate());
    o->setProperty ("nonRealtime", processor.isNonRealtime());
    o->setProperty ("editorOpen", editorOpen.load());
    return juce::var (o);
}

// Describes what exists rather than what is set: every ranged parameter, the features of each
// circuit and the control roles. Current values travel in the state message.
juce::var ControllerBridge::buildCatalog() const
{
    auto* o = message ("catalog");
    o->setProperty ("pluginVersion", pluginVersion);

    juce::Array<juce::var> params;
    for (auto* raw : processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw);
        // Only ranged parameters have the id and range needed below. The state and the parameter
        // flush pass over the others by the same cast.
        if (p == nullptr)
            continue;

        const auto id = p->getParameterID();
        const auto base = slotParameterBaseId (id);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", id);
        entry->setProperty ("base", base);
        // Section parameters and the chain size belong to no slot and get null here; slotOfId
        // alone would report them as slot 0.
        entry->setProperty ("slot", base.startsWith ("section") || base == "chainSize" ? juce::var() : juce::var (slotOfId (id)));
        entry->setProperty ("name", p->getName (64));
        entry->setProperty ("unit", p->getLabel());

        // The concrete types are tested first because choice, Boolean and integer parameters are
        // ranged parameters too and would otherwise end up in the float branch at the bottom.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            entry->setProperty ("kind", "choice");
            juce::Array<juce::var> choices;
            for (const auto& c : choice->choices)
                choices.add (c);
            entry->setProperty ("choices", choices);
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            entry->setProperty ("kind", "bool");
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (p))
        {
            const auto range = brovane::intParameterRange (*integer);
            entry->setProperty ("kind", "int");
            entry->setProperty ("min", range.first);
            entry->setProperty ("max", range.second);
        }
        else
        {
            // As in juce::NormalisableRange, a step of 0 means a continuous range and a skew of 1
            // a linear one.
            const auto& range = p->getNormalisableRange();
            entry->setProperty ("kind", "float");
            entry->setProperty ("min", (double) range.start);
            entry->setProperty ("max", (double) range.end);
            entry->setProperty ("step", (double) range.interval);
            entry->setProperty ("skew", (double) range.skew);
        }

        // The default is normalised to 0..1, unlike "min" and "max", which are in the parameter's
        // own unit.
        entry->setProperty ("default", (double) p->getDefaultValue());
        // Hidden parameters stay in the list and are only flagged; for the others the key is
        // absent rather than false.
        if (base == "slotRail" || base.startsWith ("sectionMix"))
            entry->setProperty ("hidden", true);
        params.add (juce::var (entry));
    }
    o->setProperty ("params", params);

    juce::Array<juce::var> circuits;
    for (int c = 0; c < numCircuits; ++c)
    {
        // The circuit index is passed explicitly, so slot 0 can be asked about each circuit in
        // turn without being switched to it.
        const auto t = brovane::catalogTraits (processor, 0, c);
        auto* features = new juce::DynamicObject();
        // "knee" is true for either kind of knee control, matching the knee role in
        // buildControlCatalog, which picks its parameter by the same trait.
        const std::pair<const char*, bool> flags[] = {
            { "ratio", t.hasRatio }, { "attack", t.hasAttack }, { "release", t.hasRelease }, { "knee", t.hasKnee || t.hasDcTrims }, { "autoRelease", t.hasAutoRelease }, { "optoMode", t.hasOptoMode }, { "allButtonsIn", t.hasAllButtonsIn }, { "peakReduction", t.peakReductionCaption }, { "timeConstant", t.hasTimeConstant }, { "stereoMode", t.hasStereoMode }, { "audioModes", t.hasAudioMode }, { "arSelect", t.hasArSelect }, { "dualControls", t.hasLinkedPair }, { "inputDrive", t.inputCaption }, { "scLowPass", t.hasScLowPass }
        };
        for (const auto& f : flags)
            features->setProperty (f.first, f.second);

        auto* circuit = new juce::DynamicObject();
        circuit->setProperty ("index", c);
        circuit->setProperty ("name", circuitInfo (c).displayName);
        circuit->setProperty ("features", juce::var (features));
        circuits.add (juce::var (circuit));
    }
    o->setProperty ("circuits", circuits);

    juce::Array<juce::var> roles;
    // Slot 0 can stand for all slots because the set of roles is fixed: buildControlCatalog adds
    // every role for any circuit and only marks it as available or not.
    for (const auto& e : brovane::buildControlCatalog (processor, 0))
    {
        auto* role = new juce::DynamicObject();
        role->setProperty ("role", e.role);
        role->setProperty ("base", e.id);
        role->setProperty ("group", e.group);
        role->setProperty ("kind", e.kind == 0 ? "knob" : e.kind == 1 ? "steps"
                                                                      : "switch");
        roles.add (juce::var (role));
    }
    o->setProperty ("roles", roles);
    o->setProperty ("maxSlots", TarnelCompressorProcessor::numSlots);
    o->setProperty ("maxSections", TarnelCompressorProcessor::numSections);
    o->setProperty ("maxBranches", TarnelCompressorProcessor::numLanes);
    return juce::var (o);
}

juce::var ControllerBridge::buildUi() const
{
    auto* o = message ("ui");
    const int chain = processor.getChainSize();
    // The clamp is against the slots that exist, not against chainSize. buildPanel clamps the same
    // way, so both messages name the same slot for the same focus.
    o->setProperty ("slot", juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load()));
    o->setProperty ("chainSize", chain);

    juce::Array<juce::var> slots;
    for (int s = 0; s < chain; ++s)
    {
        const int c = circuitOfSlot (s);
        auto* slot = new juce::DynamicObject();
        slot->setProperty ("circuit", c);
        slot->setProperty ("name", circuitInfo (c).displayName);
        // The raw value of a Boolean parameter is a float, 0 or 1, hence the comparison with 0.5.
        slot->setProperty ("bypass", plainValueOf (slotParameterId ("slotBypass", s), 0.0f) > 0.5f);
        slot->setProperty ("lane", laneOfSlot (s));
        slots.add (juce::var (slot));
    }
    o->setProperty ("slots", slots);
    return juce::var (o);
}

// Lists every role for the slot's current circuit, including those the circuit lacks, which carry
// "available" false. A change of circuit therefore calls for a new panel, and the timer watches
// for that.
juce::var ControllerBridge::buildPanel (int slotIndex) const
{
    const int slot = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, slotIndex);
    const int c = circuitOfSlot (slot);
    const auto traits = brovane::catalogTraits (processor, slot, c);

    auto* o = message ("panel");
    o->setProperty ("slot", slot);
    o->setProperty ("circuit", c);
    o->setProperty ("circuitName", circuitInfo (c).displayName);

    juce::Array<juce::var> controls;
    // If no parameter has the entry's id, the cast gives null and controlEntryToJson leaves out
    // the value, position and text.
    for (const auto& e : brovane::buildControlCatalog (processor, slot))
        controls.add (brovane::controlEntryToJson (e, dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (e.id)),
                                                   c, traits));
    o->setProperty ("controls", controls);
    return juce::var (o);
}

juce::var ControllerBridge::buildState() const
{
    const int chain = processor.getChainSize();
    int circuits[TarnelCompressorProcessor::numSlots];
    CircuitTraits traits[TarnelCompressorProcessor::numSlots];
    // Read once up front because many parameters share a slot and each text needs the slot's
    // circuit and traits. All slots are filled, not just the chain, so any index slotOfId returns
    // is valid below.
    for (int s = 0; s < TarnelCompressorProcessor::numSlots; ++s)
    {
        circuits[s] = circuitOfSlot (s);
        traits[s] = brovane::catalogTraits (processor, s, circuits[s]);
    }

    auto* values = new juce::DynamicObject();
    auto* texts = new juce::DynamicObject();
    for (auto* raw : processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw))
        {
            const auto id = p->getParameterID();
            const int slot = slotOfId (id);
            // With a chain of 2, ids ending in "_s3" and above are left out. Ids without a suffix
            // pass whatever the chain size is.
            if (hasSlotSuffix (id) && slot >= chain)
                continue;
            values->setProperty (id, (double) p->getValue());
            texts->setProperty (id, brovane::formatParameterValue (*p, circuits[slot], traits[slot]));
        }

    auto* o = message ("state");
    o->setProperty ("values", juce::var (values));
    o->setProperty ("text", juce::var (texts));
    return juce::var (o);
}

// Sends three views of one parameter: the normalised value "v", the display text, and "pos", where
// the control stands on its travel.
juce::var ControllerBridge::buildParam (juce::RangedAudioParameter& p, const juce::String& source) const
{
    const auto id = p.getParameterID();
    const int slot = slotOfId (id);
    const int c = circuitOfSlot (slot);

    // Starts as the normalised value and keeps it when no control in the slot's catalog has this
    // id. For a control without a table that runs backwards, a value of 0.25 becomes position
    // 0.75.
    double position = p.getValue();
    for (const auto& e : brovane::buildControlCatalog (processor, slot))
        if (e.id == id)
        {
            position = brovane::positionForValue (e, p);
            break;
        }

    auto* o = message ("param");
    o->setProperty ("id", id);
    o->setProperty ("v", (double) p.getValue());
    o->setProperty ("text", brovane::formatParameterValue (p, c, brovane::catalogTraits (processor, slot, c)));
    o->setProperty ("pos", position);
    o->setProperty ("src", source);
    return juce::var (o);
}

juce::var ControllerBridge::buildLabelMessage (const juce::String& text) const
{
    auto* o = message ("label");
    o->setProperty ("label", text);
    return juce::var (o);
}

juce::var ControllerBridge::buildTrackMessage() const
{
    auto* o = message ("track");
    // Name and colour are read under one lock so that they cannot come from two different tracks.
    const juce::ScopedLock sl (identityLock);
    o->setProperty ("name", trackName);
    o->setProperty ("colour", colourText (trackColour));
    return juce::var (o);
}

// Builds one meter frame from the processor's atomics. It is not a pure read, because it resets
// the peak reading.
juce::var ControllerBridge::buildMeter() const
{
    const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
    const double ramp = processor.activity.load();
    const double needle = processor.getSlot (focused).getCurrent().getMeter();

    auto* o = message ("meter");
    o->setProperty ("slot", focused);
    // The sign is dropped, so "gr" is never negative: a needle of -4.26 with a ramp of 0.5 gives
    // 2.13 and is sent as 2.1.
    o->setProperty ("gr", roundToTenth (std::abs (needle * ramp)));
    o->setProperty ("grL", roundToTenth (processor.railA.load() * ramp));
    o->setProperty ("grR", roundToTenth (processor.railB.load() * ramp));
    // The exchange puts 0 back, so each message carries what was gathered since the previous one.
    // A second caller would take readings away from the first.
    o->setProperty ("grPeak", roundToTenth (std::abs ((double) processor.meterReadingMax.exchange (0.0f))));
    o->setProperty ("inL", roundToTenth (gainToDb (processor.inputPeak[0].load())));
    o->setProperty ("inR", roundToTenth (gainToDb (processor.inputPeak[1].load())));
    o->setProperty ("outL", roundToTenth (gainToDb (processor.outputPeak[0].load())));
    o->setProperty ("outR", roundToTenth (gainToDb (processor.outputPeak[1].load())));

    juce::Array<juce::var> slots;
    // These values cover the chain only and are not multiplied by the ramp, unlike "gr", "grL" and
    // "grR".
    for (int s = 0; s < processor.getChainSize(); ++s)
        slots.add (roundToTenth (std::abs (processor.getSlot (s).getCurrent().getMeter())));
    o->setProperty ("slots", slots);
    return juce::var (o);
}

//==============================================================================================
void ControllerBridge::sendStructure()
{
    // The three values are recorded before the messages are built. If the focus or circuit changes
    // in between, the next timer tick still sees a difference and sends again; recording
    // afterwards could mark a change as sent that never was.
    lastSentSlot.store (juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load()));
    lastSentCircuit.store (circuitOfSlot (lastSentSlot.load()));
    lastSentChainSize.store (processor.getChainSize());
    sendMessage (buildUi());
    sendMessage (buildPanel (lastSentSlot.load()));
}

void ControllerBridge::sendFocus (const juce::String& reason)
{
    // Without a connection the event is dropped, not kept for later; the next hello carries the
    // editor's state anyway.
    if (! connected.load())
        return;
    auto* o = message ("focus");
    o->setProperty ("editorOpen", editorOpen.load());
    o->setProperty ("reason", reason);
    sendMessage (juce::var (o));
}

void ControllerBridge::flushParamChanges()
{
    // Cleared before the scan, so that a change flagged during the scan survives for the next
    // call. Clearing it afterwards would wipe out that signal.
    if (! anyParamDirty.exchange (false))
        return;

    // One source is used for the whole batch, and reading it resets it to "host" for the next one.
    const juce::String source = lastEditFromController.exchange (0) == 1 ? "bridge" : "host";
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < paramCount; ++i)
        if (paramDirty[(size_t) i].exchange (0) != 0)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
                sendMessage (buildParam (*p, source));
}

void ControllerBridge::timerCallback()
{
    // The dirty flags are left alone while nothing is connected, so whatever they hold goes out at
    // the first tick after a connection is made.
    if (! connected.load())
    {
        closeStaleGestures (true);
        return;
    }

    const int focused = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, processor.focusedSlot.load());
    const int chain = processor.getChainSize();
    const int circuit = circuitOfSlot (focused);

    // Compared by value, so these three changes are noticed even if nobody raised a flag for them.
    bool structure = focused != lastSentSlot.load() || circuit != lastSentCircuit.load() || chain != lastSentChainSize.load();
    if (! structure)
    {
        // Both flags are taken into locals first. Joined directly with ||, a set first flag would
        // skip the second exchange, and the structure would be sent again on the next tick.
        const bool refresh = structureRefresh.exchange (false);
        const bool changed = structureChanged.exchange (false);
        structure = refresh || changed;
    }
    if (structure)
        sendStructure();

    // State follows the structure, so the controller has the new layout before the values that
    // belong to it.
    if (stateDirty.exchange (false))
        sendMessage (buildState());
    if (mixerDirty.exchange (false))
        sendMessage (buildMixer());
    // No meters are sent during an offline render, where the processor does not run in real time.
    if (metersOn.load() && ! processor.isNonRealtime())
        sendMessage (buildMeter());

    closeStaleGestures (false);
}
