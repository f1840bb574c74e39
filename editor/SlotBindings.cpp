/*
 * Binds the editor's sliders to the parameters of one slot and moves those bindings from slot to
 * slot. A move is a detach followed by an attach: the first ends the gesture of a slider still
 * held and drops the attachments, the second makes new ones and begins the gesture again. Between
 * the two the shared rewiring flag stays true, so value changes caused by the rebinding are not
 * written back. While outComp is on, the OUTPUT knob has no attachment; refreshOutputBinding sets
 * what it shows and the three output callbacks write outputGain instead.
 */
#include "editor/SlotBindings.h"

#include "editor/ParameterWrites.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace brovane::wiring
{
// An id's position here is its index in the attachment array: "inputGain" is 0 and "dcThresholdB"
// is 18.
const std::array<const char*, numSlotAttachments>& attachmentBaseIds()
{
    static const std::array<const char*, numSlotAttachments> ids {
        "inputGain",
        "outputGain",
        "threshold",
        "ratio",
        "makeupGain",
        "knee",
        "attack",
        "release",
        "distortion",
        "mix",
        "scHPF",
        "scLPF",
        "timeConstant",
        "arSelect",
        "thresholdB",
        "timeConstantB",
        "makeupGainB",
        "dcThreshold",
        "dcThresholdB",
    };
    return ids;
}

// Code that indexes the attachment array straight from this result must pass a listed id, since -1
// cast to size_t lies far outside the array.
int attachmentIndex (const juce::String& baseId)
{
    const auto& ids = attachmentBaseIds();
    for (size_t i = 0; i < ids.size(); ++i)
        if (baseId == ids[i])
            return (int) i;
    return -1;
}

// This must hold the same nineteen ids as attachmentBaseIds. An id left out here would keep its
// attachment to the old slot through a detach.
const std::array<const char*, numSlotAttachments>& rebindOrder()
{
    static const std::array<const char*, numSlotAttachments> ids {
        "threshold",
        "ratio",
        "makeupGain",
        "knee",
        "attack",
        "release",
        "mix",
        "distortion",
        "inputGain",
        "outputGain",
        "scHPF",
        "scLPF",
        "timeConstant",
        "dcThreshold",
        "dcThresholdB",
        "arSelect",
        "thresholdB",
        "timeConstantB",
        "makeupGainB",
    };
    return ids;
}

// attach walks this table for the steps that need the knob itself, the bound parameter and the
// value map.
std::array<KnobBinding, 17> knobParameterTable (EditorControls& k)
{
    return { {
        { &k.threshold, "threshold" },
        { &k.ratio, "ratio" },
        { &k.makeup, "makeupGain" },
        { &k.knee, "knee" },
        { &k.attack, "attack" },
        { &k.release, "release" },
        { &k.mix, "mix" },
        { &k.character, "distortion" },
        { &k.input, "inputGain" },
        { &k.output, "outputGain" },
        { &k.scHpf, "scHPF" },
        { &k.scLpf, "scLPF" },
        { &k.timeConstant, "timeConstant" },
        { &k.arSelect, "arSelect" },
        { &k.thresholdB, "thresholdB" },
        { &k.timeConstantB, "timeConstantB" },
        { &k.makeupB, "makeupGainB" },
    } };
}

std::array<SliderBinding, 19> boundSliders (EditorControls& k)
{
    std::array<SliderBinding, 19> result {};
    const auto knobs = knobParameterTable (k);
    for (size_t i = 0; i < knobs.size(); ++i)
        result[i] = { &knobs[i].knob->slider, knobs[i].baseId };
    // The trims take the two places after the seventeen knobs, so one more knob in the table means
    // moving both indices and enlarging the array.
    result[17] = { &k.dcTrim.slider, "dcThreshold" };
    result[18] = { &k.dcTrimB.slider, "dcThresholdB" };
    return result;
}

// With outputGain 3, makeupGain 10 and outCompRef 4 the knob shows 3 - (10 - 4) = -3.
double shownOutputGain (double outputGain, double makeupGain, double outCompRef) noexcept
{
    return outputGain - (makeupGain - outCompRef);
}

// The exact inverse of shownOutputGain: a shown -3 with makeup 10 and reference 4 gives back 3.
double outputGainForShown (double shown, double makeupGain, double outCompRef) noexcept
{
    return shown + (makeupGain - outCompRef);
}

//==================================================================================================
SlotBindings::SlotBindings (juce::AudioProcessorValueTreeState& t, EditorControls& c, SlotAttachments& a, BindingState s)
    : wiredSlot (s.wiredSlot)
    , rewiring (s.rewiring)
    , outputGestureOpen (s.outputGestureOpen)
    , tree (t)
    , controls (c)
    , attachments (a)
{
}

bool SlotBindings::outputBound() const noexcept
{
    return attachments[(size_t) attachmentIndex ("outputGain")] != nullptr;
}

juce::Slider* SlotBindings::sliderFor (const juce::String& baseId) const
{
    for (auto b : boundSliders (controls))
        if (baseId == b.baseId)
            return b.slider;
    return nullptr;
}

void SlotBindings::makeAttachment (const juce::String& baseId, int slot)
{
    auto* slider = sliderFor (baseId);
    const int index = attachmentIndex (baseId);
    if (slider == nullptr || index < 0)
        return;
    // The new attachment exists before the old one goes.
    auto made = std::make_unique<SliderAttachment> (tree, slotParameterId (baseId, slot), *slider);
    // The move destroys whatever attachment the place still held; after a detach it is already
    // empty.
    attachments[(size_t) index] = std::move (made);
}

void SlotBindings::detach()
{
    rewiring = true;

    if (wiredSlot >= 0)
    {
        for (auto b : boundSliders (controls))
        {
            if (! controls.isMouseDownOn (*b.slider))
                continue;
            // OUTPUT without its attachment holds a gesture only when the editor opened one.
            if (b.slider == &controls.output.slider && ! outputBound() && ! outputGestureOpen)
                continue;
            // Dropping an attachment in mid-drag does not end the gesture it began, so the host
            // would see it open on the old slot for good.
            if (auto* p = slotParameter (tree, b.baseId, wiredSlot))
                p->endChangeGesture();
        }
    }

    // The loop above has closed this gesture, so a later outputDragEnded must not end it a second
    // time.
    outputGestureOpen = false;
    wiredSlot = -1;

    for (auto* id : rebindOrder())
        attachments[(size_t) attachmentIndex (id)].reset();
}

void SlotBindings::attach (int slot)
{
    rewiring = true;
    slot = juce::jlimit (0, 9, slot);

    // Set without notification so that the key's click handler does not run. refreshOutputBinding
    // goes by this key, not by the parameter.
    if (auto on = normalisedValue (tree, "outComp", slot))
        controls.outComp.setToggleState (*on > 0.5f, juce::dontSendNotification);

    // This binds outputGain even with compensation on; refreshOutputBinding then takes it off.
    for (auto* id : rebindOrder())
        makeAttachment (id, slot);

    for (auto b : knobParameterTable (controls))
        b.knob->setBoundParameter (slotParameter (tree, b.baseId, slot));

    for (auto [selector, baseId] : { std::pair { controls.stereoFourWay, "stereoMode" }, { controls.audioMode, "el8Audio" }, { controls.stereoTwoWay, "stereoMode" } })
        if (selector != nullptr)
            selector->setParameterId (slotParameterId (baseId, slot));

    // The attachments reset the sliders' ranges: the knobs' own maps go back on.
    for (auto b : knobParameterTable (controls))
        b.knob->reapplyValueMap();

    wiredSlot = slot;

    // A slider held across the change gets no second drag start, so its gesture is begun by hand;
    // the new attachment ends it on release.
    for (auto b : boundSliders (controls))
        if (controls.isMouseDownOn (*b.slider))
            if (auto* p = slotParameter (tree, b.baseId, slot))
                p->beginChangeGesture();

    rewiring = false;
}

void SlotBindings::refreshOutputBinding (int slot)
{
    auto& attachment = attachments[(size_t) attachmentIndex ("outputGain")];
    auto& slider = controls.output.slider;

    if (controls.outComp.getToggleState())
    {
        if (attachment != nullptr)
        {
            if (controls.isMouseDownOn (slider))
                outputGestureOpen = true; // the release ends the gesture the attachment began
            attachment.reset();
        }
        const auto out = plainValue (tree, "outputGain", slot);
        const auto makeup = plainValue (tree, "makeupGain", slot);
        const auto ref = plainValue (tree, "outCompRef", slot);
        if (out && makeup && ref)
        {
            // Clamped to the slider's range, because the compensated figure can lie beyond what
            // the knob can show.
            const double shown = juce::jlimit (slider.getMinimum(), slider.getMaximum(), shownOutputGain (*out, *makeup, *ref));
            if (slider.getValue() != shown)
                slider.setValue (shown, juce::dontSendNotification);
        }
    }
    else if (attachment == nullptr)
    {
        makeAttachment ("outputGain", slot);
        controls.output.reapplyValueMap();
    }
}

void SlotBindings::outputDragStarted (int slot)
{
    // While the attachment exists it opens the gesture itself, and a second one here would leave
    // the host's count unbalanced.
    if (! controls.outComp.getToggleState() || outputBound() || outputGestureOpen)
        return;
    if (auto* p = slotParameter (tree, "outputGain", slot))
    {
        p->beginChangeGesture();
        outputGestureOpen = true;
    }
}

void SlotBindings::outputValueChanged (int slot)
{
    auto& slider = controls.output.slider;
    // Only a change made by the user's hand is written. Values set by a rebinding or by the
    // refresh would otherwise return to the host as edits.
    if (rewiring || ! controls.isMouseDownOn (slider) || ! controls.outComp.getToggleState() || outputBound())
        return;
    auto* p = slotParameter (tree, "outputGain", slot);
    const auto makeup = plainValue (tree, "makeupGain", slot);
    const auto ref = plainValue (tree, "outCompRef", slot);
    if (p == nullptr || ! makeup || ! ref)
        return;

    const auto& range = p->getNormalisableRange();
    // The shown figure is turned back into outputGain and held inside the parameter's own range,
    // so at either end the knob may travel further than the parameter does.
    const double target = juce::jlimit ((double) range.start, (double) range.end, outputGainForShown (slider.getValue(), *makeup, *ref));
    const double current = plainValueOf (*p);
    // Differences up to 0.0001 count as rounding and send nothing to the host.
    if (std::abs (current - target) <= 1e-4)
        return;

    const float normalised = range.convertTo0to1 ((float) target);
    if (outputGestureOpen)
        p->setValueNotifyingHost (normalised);
    else
        gestureWrite (p, normalised);
}

void SlotBindings::outputDragEnded (int slot)
{
    // A detach during the drag has already ended the gesture and cleared the flag, so nothing is
    // left to do here.
    if (! outputGestureOpen)
        return;
    outputGestureOpen = false;
    if (auto* p = slotParameter (tree, "outputGain", slot))
        p->endChangeGesture();
}
} // namespace brovane::wiring
