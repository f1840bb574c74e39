/*
 * Shows the processor's parameters as mixer strips and writes edits back to them.
 * refreshFromParameters compares the parameters with the last known state and rebuilds and lays
 * out the strips when the structure has changed or it is forced. The mouse handlers find a strip
 * by position and write through change gestures; a drag holds one gesture open from beginDrag to
 * endDrag. Typed values pass through beginEdit and commitEdit. Hover, drag, flash and edit refer
 * to strips by index, so those indexes have a meaning only for the current list.
 */
#include "controls/MixerPanel.h"

#include "controls/FaderLaw.h"
#include "controls/MixerBackground.h"
#include "processor/ParameterIds.h"
#include "processor/dsp/CircuitRegistry.h"
#include "processor/published/ProcessorReadings.h"
#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace brovane
{
namespace
{
const char* const levelIds[9] = { "sectionDrive1", "sectionOut1", "sectionDry1", "sectionRet1_1", "sectionRet1_2",
                                  "sectionRet1_3", "sectionRet1_4", "sectionRet1_5", "sectionRet1_6" };

// Slot and Dry parameters hold a linear gain, where 1 is 0 dB and 2 is the normalised top. The
// other levels hold decibels from -24 to +24. Each conversion below branches on this.
bool isGainStrip (const MixerStrip& s) noexcept
{
    return s.kind == MixerStrip::Slot || s.kind == MixerStrip::Dry;
}

int roundedClamped (float v, int lo, int hi) noexcept
{
    // The finite test has to come first, as rounding NaN or infinity to an integer gives no
    // defined result. 2.6 within 1..10 becomes 3.
    return std::isfinite (v) ? juce::jlimit (lo, hi, (int) std::lround (v)) : lo;
}

// Both the double-click test and the editor's bounds use this zone, so the editor opens where the
// click was accepted.
juce::Rectangle<float> valueTextZone (const MixerStrip& s)
{
    return { s.bounds.getX() + 4.0f, s.faderTrack.getBottom() + 17.0f, s.bounds.getWidth() - 8.0f, 18.0f };
}

// A 20 px square centred 1 px inside the head's top right corner, so it reaches out beyond the
// head.
juce::Rectangle<float> removeZone (const MixerStrip& s)
{
    return { s.header.getRight() - 11.0f, s.header.getY() - 9.0f, 20.0f, 20.0f };
}
} // namespace

MixerPanel::MixerPanel (ParameterTreeSource& processor)
    : parameters (processor.parameterTree())
{
    for (auto* b : { &detachButton, &closeButton })
    {
        b->getProperties().set ("style", "mixercap");
        addAndMakeVisible (*b);
    }
    skin = circuitSkin (0);
    // The result is not needed here: the call makes the decoding happen now rather than at a later
    // first use.
    loadMixerBackground();
    // The callback is looked up at the click, so it can be set after construction.
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    detachButton.onClick = [this] {
        if (onDetach)
            onDetach();
    };

    // A knob is made for each of the six lanes, whether in use or not. They start hidden, and
    // layOut shows those whose lane has a strip.
    for (int lane = 1; lane <= 6; ++lane)
    {
        auto knob = std::make_unique<LabeledKnob> ("SEND", " dB");
        knob->setKnobSize (36.0f);
        knob->setSkin (circuitSkin (0));
        knob->typedEntryEnabled = true;
        knob->capVariant = 0;
        knob->setTickLabels (juce::StringArray());
        knob->setValueTextFunction ([] (double db) { return formatSendDb (db); });
        knob->slider.setDoubleClickReturnValue (true, 0.0);
        addChildComponent (*knob);

        const auto id = sectionLaneParameterId ("sectionSend", 1, lane);
        // A lane without a parameter still adds a null entry, which keeps the attachments in step
        // with the lanes.
        if (auto* p = parameters.getParameter (id))
        {
            sendAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, id, knob->slider));
            knob->setBoundParameter (p);
        }
        else
            sendAttachments.push_back (nullptr);

        // The attachment refers to the knob's slider. Moving the pointer leaves the knob itself in
        // place, so that reference stays good.
        sendKnobs[(size_t) lane - 1] = std::move (knob);
    }

    setWantsKeyboardFocus (true);
}

MixerPanel::~MixerPanel()
{
    stopTimer();
    endDrag(); // a drag cut short by the panel's end still closes its gesture
    // Removing a focused editor can report a lost focus, which would commit the text in the middle
    // of destruction; the callback is cleared first.
    if (valueEditor != nullptr)
    {
        valueEditor->onFocusLost = nullptr;
        removeChildComponent (valueEditor.get());
    }
    valueEditor.reset();
    retiredEditor.reset();
    strips.clear();
    // The attachments refer to the knobs' sliders, so they go while the knobs still exist.
    sendAttachments.clear();
}

juce::uint32 MixerPanel::now() const
{
    return clockFunction ? clockFunction() : juce::Time::getMillisecondCounter();
}

juce::Rectangle<float> MixerPanel::contentBounds() const noexcept
{
    if (detached)
        return getLocalBounds().toFloat();
    // The docked box leaves 40 px at each side and spans y 140 to 700. mouseDown tests the same
    // numbers, so change them together.
    return { 40.0f, 140.0f, (float) getWidth() - 80.0f, 560.0f };
}

juce::Rectangle<int> MixerPanel::opaqueArea() const
{
    // The background photograph (or its plain fill) covers the content box inside corners of 6 px.
    return contentBounds().reduced (7.0f).getSmallestIntegerContainer();
}

int MixerPanel::stripAt (juce::Point<float> p) const noexcept
{
    for (size_t i = 0; i < strips.size(); ++i)
        if (strips[i].bounds.contains (p))
            return (int) i;
    return -1;
}

// Empty for an Add strip and for a slot in lane 0. parameterOf turns that into null and plainValue
// into 0, so callers need no check of their own.
juce::String MixerPanel::stripParameterId (const MixerStrip& strip)
{
    switch (strip.kind)
    {
        case MixerStrip::Drive: return "sectionDrive1";
        case MixerStrip::Slot: return strip.lane >= 1 && strip.lane <= 6 ? sectionLaneParameterId ("sectionRet", 1, strip.lane) : juce::String();
        case MixerStrip::Dry: return "sectionDry1";
        case MixerStrip::Master: return "sectionOut1";
        default: return {};
    }
}

juce::RangedAudioParameter* MixerPanel::parameterOf (const MixerStrip& strip) const
{
    const auto id = stripParameterId (strip);
    return id.isEmpty() ? nullptr : parameters.getParameter (id);
}

float MixerPanel::plainValue (const juce::String& id) const
{
    if (auto* v = parameters.getRawParameterValue (id))
        return v->load();
    return 0.0f;
}

float MixerPanel::stripFraction (const MixerStrip& strip) const
{
    const float v = plainValue (stripParameterId (strip)); // 0 when there is no parameter
    // On the decibel strips 0 dB lies at 0.5 and +12 dB at 0.75.
    const float f = isGainStrip (strip) ? gainToFaderFraction (v) : (v + 24.0f) / 48.0f;
    return std::isnan (f) ? 0.0f : juce::jlimit (0.0f, 1.0f, f);
}

juce::String MixerPanel::valueText (const MixerStrip& strip) const
{
    const float v = plainValue (stripParameterId (strip)); // 0 when there is no parameter
    // The negated test also sends NaN to "-inf". The threshold of 0.0005 is about -66 dB; a gain
    // of 0.5 reads "-6.0 dB".
    if (isGainStrip (strip))
        return ! (v > 0.0005f) ? juce::String ("-inf") : juce::String (20.0 * std::log10 ((double) v), 1) + " dB";
    return (v >= 0.0f ? "+" : "") + juce::String ((double) v, 1) + " dB";
}

juce::String MixerPanel::slotLabel (const MixerStrip& strip) const
{
    // The slot counts from 0 and the label from 1: slot 2 shows as "3" and the circuit's name. The
    // clamp protects the array index.
    const int s = juce::jlimit (0, 9, (int) strip.slot);
    return juce::String (s + 1) + " " + circuitInfo (slotCircuit[(size_t) s]).displayName;
}

float MixerPanel::normalisedForFraction (const MixerStrip& strip, float f)
{
    f = std::isnan (f) ? 0.0f : juce::jlimit (0.0f, 1.0f, f);
    // A gain's normalised value is half the gain. On the decibel strips the fader and the
    // parameter are both linear over the same 48 dB, so the fraction is already the normalised
    // value.
    return isGainStrip (strip) ? faderFractionToGain (f) * 0.5f : f;
}

// Writes one value as a complete gesture. Gestures on one parameter must not nest, so a drag
// writes to its parameter directly instead.
void MixerPanel::setStripFraction (const MixerStrip& strip, float f)
{
    if (auto* p = parameterOf (strip))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (normalisedForFraction (strip, f));
        p->endChangeGesture();
    }
    repaint();
}

void MixerPanel::beginDrag (int stripIndex, float startY, float startFraction)
{
    // Closes a gesture left open by an earlier drag before its parameter pointer is replaced.
    endDrag();
    const auto& strip = strips[(size_t) stripIndex];
    dragStrip = stripIndex;
    dragStartFraction = startFraction;
    dragStartY = startY;
    dragParameter = parameterOf (strip);
    if (dragParameter != nullptr)
        dragParameter->beginChangeGesture();
}

// May be called at any time and more than once: clearing the pointer makes each gesture end
// exactly once. The pointer is held apart from the strips, so this works after they were rebuilt
// too.
void MixerPanel::endDrag()
{
    if (dragParameter != nullptr)
        dragParameter->endChangeGesture();
    dragParameter = nullptr;
    dragStrip = -1;
}

// Does not call onSelectSlot, so an owner can pass a selection in without getting it back.
void MixerPanel::setSelectedSlot (int slot)
{
    if (slot == selectedSlot)
        return;
    selectedSlot = slot;
    repaint();
}

void MixerPanel::refreshFromParameters (bool force)
{
    auto* chain = parameters.getRawParameterValue ("chainSize");
    // Without the parameter the chain counts as one slot.
    const int n = chain != nullptr ? roundedClamped (chain->load(), 1, 10) : 1;

    std::array<int, 10> circuits {}, lanes {};
    std::array<bool, 10> bypassed {};
    for (int s = 0; s < 10; ++s)
    {
        // The value later picks a circuit by number, so it is held within the known circuits.
        circuits[(size_t) s] = roundedClamped (plainValue (slotParameterId ("circuitType", s)), 0, numCircuits - 1);
        lanes[(size_t) s] = roundedClamped (plainValue (slotParameterId ("slotLane", s)), 0, 6);
        bypassed[(size_t) s] = plainValue (slotParameterId ("slotBypass", s)) > 0.5f;
    }

    std::array<float, 9> levels {};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = plainValue (levelIds[i]);

    // A changed level needs only a repaint. The flag makes the first pass count as a change even
    // if the values happen to match the initial ones.
    if (! levelsKnown || levels != shownLevels)
    {
        shownLevels = levels;
        levelsKnown = true;
        repaint();
    }

    const bool structureChanged = ! structureKnown || n != builtChainCount || circuits != slotCircuit || lanes != slotLane
                                  || bypassed != slotBypassed;
    if (! force && ! structureChanged)
        return;

    structureKnown = true;
    builtChainCount = n;
    slotCircuit = circuits;
    slotLane = lanes;
    slotBypassed = bypassed;
    chainCount = n;

    // A drag cannot outlive the strip it started on.
    if (structureChanged)
        endDrag();
    // This replaces the list, so references to old strips end here. A forced call with an
    // unchanged structure leaves a running drag alone, since the same inputs give the strips the
    // same places.
    strips = buildMixerStrips (n, lanes);
    layOut();
    repaint();
}

void MixerPanel::layOut()
{
    const auto content = contentBounds();
    columns = layoutMixerStrips (strips, content);

    // CLOSE is 76 px wide and starts 116 px from the right, which leaves 40 px beside it; DETACH
    // sits 8 px to its left.
    const int closeX = juce::roundToInt (content.getRight() - 116.0f);
    const int buttonY = juce::roundToInt (content.getY() + 20.0f);
    closeButton.setBounds (closeX, buttonY, 76, 24);
    detachButton.setBounds (closeX - 84, buttonY, 76, 24);

    for (int lane = 1; lane <= 6; ++lane)
    {
        auto& knob = *sendKnobs[(size_t) lane - 1];
        // Slots that share a lane share one SEND knob, placed on the first of their strips. A lane
        // without strips hides its knob.
        const MixerStrip* first = nullptr;
        for (const auto& s : strips)
            if (s.kind == MixerStrip::Slot && s.lane == lane)
            {
                first = &s;
                break;
            }

        if (first != nullptr)
            knob.setBounds (juce::Rectangle<float> (first->bounds.getX(), first->bounds.getY() + 46.0f, first->bounds.getWidth(), 86.0f)
                                .toNearestInt());
        knob.setVisible (first != nullptr);
    }
}

void MixerPanel::resized()
{
    // Forced, because a new size needs a new layout even when no parameter has changed.
    refreshFromParameters (true);
}

void MixerPanel::mouseMove (const juce::MouseEvent& e)
{
    const int hit = stripAt (e.position);
    // Repaints only when the pointer changes strips, not on each move.
    if (hit != hoverStrip)
    {
        hoverStrip = hit;
        repaint();
    }
}

void MixerPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverStrip != -1)
    {
        hoverStrip = -1;
        repaint();
    }
}

void MixerPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // When docked, a click outside the content box closes the panel.
    if (! detached && (p.x < 40 || p.y < 140 || p.x >= getWidth() - 40 || p.y >= 700))
    {
        if (onClose)
            onClose();
        return;
    }

    if (isShowing()) // only a panel on the screen can take the focus
        grabKeyboardFocus();
    const int index = stripAt (e.position);
    if (index < 0)
        return;

    // A copy, because the callbacks and the forced refresh below can replace the list while this
    // strip is still in use.
    const auto strip = strips[(size_t) index];
    if (strip.kind == MixerStrip::Add)
    {
        if (onAddSlot)
            onAddSlot();
        return;
    }

    if (strip.kind == MixerStrip::Slot)
    {
        // Tested before the head, which it overlaps. The last remaining slot cannot be removed;
        // the click then goes on to the tests below.
        if (removeZone (strip).contains (e.position) && onRemoveSlot && chainCount > 1)
        {
            onRemoveSlot (strip.slot);
            return;
        }

        // The value box, with 2 px of slack, or a right click anywhere on the strip toggles the
        // bypass.
        if (strip.valueBox.expanded (2.0f).contains (e.position) || e.mods.isRightButtonDown())
        {
            if (auto* bypass = parameters.getParameter (slotParameterId ("slotBypass", strip.slot)))
            {
                bypass->beginChangeGesture();
                bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
                bypass->endChangeGesture();
            }
            refreshFromParameters (true);
            return;
        }

        if (strip.header.contains (e.position))
        {
            selectedSlot = strip.slot;
            if (onSelectSlot)
                onSelectSlot (strip.slot);
            repaint();
            return;
        }

        // A slot in lane 0 has no level parameter, so there is no fader to move.
        if (strip.lane == 0)
            return;
    }

    // The text starts 17 px below the track and the fader's slack ends at 10 px, so the two zones
    // do not compete.
    if (e.getNumberOfClicks() > 1 && valueTextZone (strip).contains (e.position))
    {
        beginEdit (index);
        return;
    }

    const auto& track = strip.faderTrack;
    if (! track.expanded (22.0f, 10.0f).contains (e.position))
        return;

    if (e.getNumberOfClicks() > 1)
    {
        endDrag();
        // A double click resets to 0 dB: the middle of the travel on the decibel strips, and the
        // place of gain 1 on the others.
        setStripFraction (strip, strip.kind == MixerStrip::Drive || strip.kind == MixerStrip::Master ? 0.5f : gainToFaderFraction (1.0f));
        flashStrip (index);
        return;
    }

    // Far from the cap the fader first jumps to the pointer (a gesture of its own); the drag
    // then holds one gesture open until the release.
    float start = stripFraction (strip);
    // With the track's bottom at 300, a height of 200 and a fraction of 0.75, the cap is at 150. A
    // press within 20 px of it takes hold without moving it.
    const float capY = track.getBottom() - track.getHeight() * start;
    if (std::abs (e.position.y - capY) > 20.0f)
    {
        // In the slack beyond the track this can leave 0..1 slightly: 10 px above a 200 px track
        // gives 1.05. It is limited when the value is written.
        start = (track.getBottom() - e.position.y) / track.getHeight();
        setStripFraction (strip, start);
    }
    beginDrag (index, e.position.y, start);
}

void MixerPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStrip < 0 || dragStrip >= (int) strips.size())
        return;

    const auto& strip = strips[(size_t) dragStrip];
    const float speed = e.mods.isShiftDown() ? 0.25f : 1.0f;
    // Measured from the start of the drag, not from the last event, so rounding and limiting do
    // not add up. 20 px upwards on a 200 px track adds 0.1, or 0.025 with shift.
    const float f = dragStartFraction + (dragStartY - e.position.y) / strip.faderTrack.getHeight() * speed;
    if (dragParameter != nullptr)
        dragParameter->setValueNotifyingHost (normalisedForFraction (strip, f));
    repaint();
}

void MixerPanel::mouseUp (const juce::MouseEvent&)
{
    // Read before endDrag, which resets it to -1.
    const int index = dragStrip;
    endDrag();
    if (index >= 0)
        flashStrip (index);
}

bool MixerPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        // With one slot left the key is not used up, so returning false lets it travel on.
        if (onRemoveSlot && chainCount > 1)
        {
            onRemoveSlot (selectedSlot);
            return true;
        }
        return false;
    }

    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}

void MixerPanel::flashStrip (int stripIndex)
{
    flashIndex = stripIndex;
    // The timer runs 50 ms longer than the flash, so its first call normally finds the time over.
    // A new flash replaces a running one.
    flashEnd = now() + 1000;
    startTimer (1050);
    repaint();
}

void MixerPanel::timerCallback()
{
    // The signed difference stays right when the millisecond counter wraps: a now of 5 and an end
    // of 0xfffffff0 give 21, which counts as past.
    if ((juce::int32) (now() - flashEnd) < 0)
        return;
    flashIndex = -1;
    stopTimer();
    repaint();
}

void MixerPanel::beginEdit (int stripIndex)
{
    // An edit still open is dropped without writing. It moves to retiredEditor, which is emptied
    // below before the new editor is made.
    commitEdit (false);
    if (stripIndex < 0 || stripIndex >= (int) strips.size())
        return;

    editStrip = stripIndex;
    const auto& strip = strips[(size_t) stripIndex];
    retiredEditor.reset();
    valueEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *valueEditor;
    ed.setJustification (juce::Justification::centred);
    ed.setFont (getFont (13.5f / 1.22f, 400, 0.0f).withExtraKerningFactor (0.04f));
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black.withAlpha (0.55f));
    ed.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.25f));
    ed.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white.withAlpha (0.45f));
    ed.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha (0.92f));
    ed.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.25f));
    ed.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    ed.setInputRestrictions (10, juce::String (juce::CharPointer_UTF8 ("0123456789.,-+infINF\xe2\x88\x9e dBb")));

    // The unit is cut off so that only the number is edited: "-6.0 dB" becomes "-6.0", while
    // "-inf" stays whole.
    auto text = valueText (strip);
    if (text.contains (" dB"))
        text = text.upToFirstOccurrenceOf (" dB", false, false);
    ed.setText (text, false);

    ed.onReturnKey = [this] { commitEdit (true); };
    ed.onEscapeKey = [this] { commitEdit (false); };
    ed.onFocusLost = [this] { commitEdit (true); };
    ed.setBounds (valueTextZone (strip).toNearestInt());
    addAndMakeVisible (ed);
    if (ed.isShowing())
        ed.grabKeyboardFocus();
    ed.selectAll();
}

void MixerPanel::commitEdit (bool apply)
{
    if (valueEditor == nullptr)
        return;

    const auto text = valueEditor->getText().trim().toLowerCase();
    // The editor may be calling us from its own key handling: take it out of the panel now,
    // delete it on the next edit or with the panel.
    valueEditor->onReturnKey = nullptr;
    valueEditor->onEscapeKey = nullptr;
    // Taking a focused editor out can report a lost focus; with the callback cleared that does not
    // start a second commit.
    valueEditor->onFocusLost = nullptr;
    removeChildComponent (valueEditor.get());
    // The move leaves valueEditor null, so a further call returns at the top.
    retiredEditor = std::move (valueEditor);
    const int index = editStrip;
    editStrip = -1;

    if (apply && index >= 0 && index < (int) strips.size() && text.isNotEmpty())
    {
        const auto strip = strips[(size_t) index];
        if (auto* p = parameterOf (strip))
        {
            bool write = false;
            float normalised = 0.0f;
            // Gain strips accept infinity as silence and write the normalised 0. The decibel
            // strips have no such value, and there the text falls through to the number reading.
            if (isGainStrip (strip) && (text.contains ("inf") || text.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e"))))
                write = true;
            else
            {
                // "-6,5 db" becomes "-6.5": a decimal comma is accepted and the unit is dropped.
                const auto number = text.replaceCharacter (',', '.').retainCharacters ("0123456789-.");
                if (number.isNotEmpty() && number != "-" && number != ".")
                {
                    const double v = number.getDoubleValue();
                    // A gain entry is held to -60..6 dB, converted to linear and halved, so 0 dB
                    // gives 0.5. On a decibel strip 12 gives 0.75.
                    normalised = isGainStrip (strip) ? (float) (std::pow (10.0, juce::jlimit (-60.0, 6.0, v) / 20.0) * 0.5)
                                                     : (float) ((v + 24.0) / 48.0);
                    write = std::isfinite (normalised);
                }
            }

            if (write)
            {
                p->beginChangeGesture();
                // Only here is a decibel entry limited: 30 gives 1.125 and is written as 1.
                p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
                p->endChangeGesture();
            }
        }
        // The strip flashes for any non-empty entry that was applied, even if the text held no
        // usable number.
        flashStrip (index);
    }
    repaint();
}
} // namespace brovane
