// The "mixer" message: what the parallel mixer of section 1 shows, strip by strip, on the same
// fader law as the mixer panel.
#include "ControllerBridge.h"

#include "bridge/BridgeEditorHooks.h"
#include "bridge/ControlTexts.h"
#include "controls/FaderLaw.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

namespace
{
// Indexed by the number circuitOfSlot returns, so the order here must follow the circuit
// numbering.
const char* const shortCircuitNames[] = { "D1", "160", "4K", "76", "76B", "2A", "670", "DST", "1B" };

// buildMixer fills this by position, so moving a field here means moving the values in each of its
// braced lists.
struct StripSpec
{
    const char* kind;
    juce::String label, id;
    int slot = -1, lane = 0;
    bool bipolar = false, muted = false;
};

// Turns the parameter's plain value into a fader position and a text. An id the tree does not hold
// still gives a strip, with value 0 and "available" false, so the list keeps its shape.
juce::var makeStrip (juce::AudioProcessorValueTreeState& tree, const StripSpec& spec)
{
    auto* raw = tree.getRawParameterValue (spec.id);
    const double v = raw != nullptr ? (double) raw->load() : 0.0;

    double position;
    juce::String text;
    if (spec.bipolar)
    {
        // Maps -24 to +24 dB onto 0 to 1: 0 dB lands at 0.5 and +12 dB at 36 / 48 = 0.75, and
        // values beyond the range stay at the ends.
        position = juce::jlimit (0.0, 1.0, (v + 24.0) / 48.0);
        text = (v >= 0.0 ? "+" : "") + brovane::texts::fixed (v, 1) + " dB";
    }
    else
    {
        position = brovane::gainToFaderFraction ((float) v);
        // The value is a linear gain here: 0.5 reads as about -6.0 dB. The cut at 0.0005, about
        // -66 dB, also keeps zero away from the logarithm.
        text = v <= 0.0005 ? juce::String ("-inf") : brovane::texts::fixed (20.0 * std::log10 (v), 1) + " dB";
    }

    auto* o = new juce::DynamicObject();
    o->setProperty ("kind", spec.kind);
    o->setProperty ("label", spec.label);
    o->setProperty ("id", spec.id);
    o->setProperty ("slot", spec.slot);
    o->setProperty ("lane", spec.lane);
    o->setProperty ("bipolar", spec.bipolar);
    o->setProperty ("available", raw != nullptr);
    o->setProperty ("muted", spec.muted);
    o->setProperty ("t", position);
    o->setProperty ("text", text);
    return juce::var (o);
}
} // namespace

// Strips go out as drive, one per chain slot in chain order, dry, master. The return and send ids
// are built from the slot's lane but the bypass id from the slot itself, so the two numbers must
// not be swapped.
juce::var ControllerBridge::buildMixer() const
{
    auto& tree = processor.parameters;
    const int chain = processor.getChainSize();
    juce::Array<juce::var> strips;

    strips.add (makeStrip (tree, { "drive", "DRIVE", "sectionDrive1", -1, 0, true, false }));

    for (int k = 0; k < chain; ++k)
    {
        const int circuit = circuitOfSlot (k);
        const int lane = laneOfSlot (k);
        const bool muted = plainValueOf (slotParameterId ("slotBypass", k), 0.0f) > 0.5f;
        auto strip = makeStrip (tree, { "chan", juce::String (k + 1) + " KV-" + shortCircuitNames[circuit],
                                        "sectionRet1_" + juce::String (lane), k, lane, false, muted });

        const auto sendId = "sectionSend1_" + juce::String (lane);
        if (auto* send = tree.getParameter (sendId))
        {
            // The var and this pointer share one object, so properties set here appear in the
            // strip added below.
            auto* o = strip.getDynamicObject();
            o->setProperty ("sendId", sendId);
            // The position is the normalised 0 to 1 value, while the text below uses the plain
            // one.
            o->setProperty ("sendT", (double) send->getValue());
            o->setProperty ("sendText", brovane::texts::fixed (plainValueOf (sendId, 0.0f), 1) + " dB");
        }
        strips.add (strip);
    }

    strips.add (makeStrip (tree, { "dry", "DRY", "sectionDry1", -1, 0, false, false }));
    strips.add (makeStrip (tree, { "master", "MASTER", "sectionOut1", -1, 0, true, false }));

    bool windowOpen = false;
    // With no editor open the cast yields null and the window counts as closed.
    if (auto* hooks = dynamic_cast<brovane::BridgeEditorHooks*> (processor.getActiveEditor()))
        windowOpen = hooks->isMixerWindowShowing();

    auto* o = new juce::DynamicObject();
    o->setProperty ("t", "mixer");
    o->setProperty ("chainSize", chain);
    o->setProperty ("windowOpen", windowOpen);
    o->setProperty ("strips", strips);
    return juce::var (o);
}
