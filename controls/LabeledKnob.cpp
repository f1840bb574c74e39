// The knob's settings, value maps, highlight and typed entry; the painting is in
// LabeledKnobPaint.cpp.
#include "controls/LabeledKnob.h"

#include "controls/BridgeEditDepth.h"
#include "controls/KnobValueMaps.h"
#include "controls/KnobValueText.h"
#include "skin/KnobArt.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace
{
// The timer runs 50 ms longer than the highlight, so its tick comes after the highlight has ended
// and can clear it. With equal times an early tick would have to wait a whole further period.
constexpr int highlightMs = 1000;
constexpr int highlightTimerMs = 1050;
} // namespace

// The typed editor's keys and focus, kept out of the knob's own bases.
class LabeledKnob::TypedEntryListener : public juce::TextEditor::Listener
{
public:
    explicit TypedEntryListener (LabeledKnob& k)
        : knob (k) {}

    void textEditorReturnKeyPressed (juce::TextEditor&) override { knob.commitTypedValue (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { knob.commitTypedValue (false); }
    // Leaving the editor keeps the entry just as Return does; only Escape discards it.
    void textEditorFocusLost (juce::TextEditor&) override { knob.commitTypedValue (true); }

private:
    LabeledKnob& knob;
};

double LabeledKnob::SnapSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // The clamp shapes drags only; a value that arrives with notDragging passes unchanged.
    if (! valueClamp || dragMode == notDragging)
        return attemptedValue;
    return valueClamp (attemptedValue);
}

LabeledKnob::LabeledKnob (const juce::String& knobCaption, const juce::String& unitSuffix)
    : caption (knobCaption)
    , suffix (unitSuffix)
{
    // JUCE then does not clip paint to the knob's bounds. Whatever is drawn outside them has to be
    // invalidated through the parent, as repaintCaptionStrip does.
    setPaintingIsUnclipped (true);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles in radians, 1.25 pi to 2.75 pi, which is a sweep of 270 degrees; true stops a drag at
    // the ends instead of wrapping round.
    slider.setRotaryParameters (3.92699f, 8.63938f, true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (190);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

LabeledKnob::~LabeledKnob()
{
    slider.removeListener (this);
    // Detached first, so that an editor torn down with the knob cannot report a focus loss to a
    // knob that is already being destroyed.
    if (typedEditor != nullptr)
        typedEditor->removeListener (typedListener.get());
}

//==================================================================================================
void LabeledKnob::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    repaint();
}

void LabeledKnob::setKnobSize (float newSize)
{
    // A size that is no size (negative, not finite) leaves the knob as it is.
    if (newSize == knobSize || ! std::isfinite (newSize) || newSize < 0.0f)
        return;
    knobSize = newSize;
    layersStale = true;
    // Called by hand because the component's own bounds have not changed, while the slider's
    // bounds come from knobArea().
    resized();
    repaint();
}

void LabeledKnob::setCapParameter (float newValue)
{
    capParameter = newValue;
    repaint();
}

void LabeledKnob::setValueTextFunction (std::function<juce::String (double)> function)
{
    valueTextFunction = std::move (function);
    repaint();
}

void LabeledKnob::setValueClampFunction (std::function<double (double)> function)
{
    slider.valueClamp = std::move (function);
}

void LabeledKnob::setCaptionBelow (bool below)
{
    captionBelow = below;
    leaderLine = true;
    repaint();
}

void LabeledKnob::setCaptionOffset (float offset)
{
    if (offset == captionOffset)
        return;
    captionOffset = offset;
    repaint();
}

void LabeledKnob::setCaptionBelowSuppressed (bool suppressed)
{
    if (suppressed == captionBelowSuppressed)
        return;
    captionBelowSuppressed = suppressed;
    repaint();
}

void LabeledKnob::setSkin (const brovane::CircuitSkin* newSkin)
{
    skin = newSkin;
    layersStale = true;
    repaint();
}

void LabeledKnob::setTickLabels (const juce::StringArray& labels, const std::vector<float>& positions)
{
    tickLabels = labels;
    tickPositions = positions;
    repaint();
}

void LabeledKnob::setTickLabels (const juce::StringArray& labels)
{
    tickLabels = labels;
    // Old positions belonged to the old labels and must not be paired with the new ones.
    tickPositions.clear();
    repaint();
}

const brovane::CircuitSkin& LabeledKnob::getSkin() const noexcept
{
    // Falls back to skin 0, so callers get a usable reference before setSkin or after setSkin
    // (nullptr).
    return skin != nullptr ? *skin : *brovane::circuitSkin (0);
}

void LabeledKnob::invalidateLayers()
{
    layersStale = true;
    repaint();
}

//==================================================================================================
void LabeledKnob::setContinuousMap (const std::vector<double>& values, const std::vector<float>& positions)
{
    // An unusable map is ignored and the present one stays; continuousMapRange relies on this
    // check.
    if (values.size() != positions.size() || values.size() < 2)
        return;

    // Captured once, before the first map replaces the slider's range. Capturing again with a map
    // in place would save that map, and clearValueMaps could not bring back the plain range.
    if (! savedRangeValid)
    {
        savedRange = brovane::captureSliderRange (slider);
        savedRangeValid = true;
    }

    // Copies first: the arguments may be the stored map itself (reapplyValueMap).
    const auto newValues = values;
    const auto newPositions = positions;
    // Only one kind of map is held at a time. Leftover steps would make resolveKnobKind report a
    // stepped knob and reapplyValueMap pick the wrong map.
    steppedValues.clear();
    stepPositions.clear();
    mapValues = newValues;
    mapPositions = newPositions;

    slider.setNormalisableRange (brovane::continuousMapRange (mapValues, mapPositions));
    repaint();
}

void LabeledKnob::setSteppedValues (std::vector<double> values, std::vector<float> positions)
{
    if (values.size() < 2)
        return;

    steppedValues = values;
    // Keeps the positions as the caller gave them, perhaps none, while stepPositions holds the
    // resolved ones. The parameters are copies, so reapplyValueMap can pass these very members.
    requestedStepPositions = positions;
    if (! savedRangeValid)
    {
        savedRange = brovane::captureSliderRange (slider);
        savedRangeValid = true;
    }
    // The ends come from the saved range, since the slider may already carry a map with other
    // ends.
    const auto start = savedRange.start;
    const auto end = savedRange.end;

    mapValues.clear();
    mapPositions.clear();

    stepPositions = brovane::steppedMapPositions (start, end, values, positions);
    slider.setNormalisableRange (brovane::steppedMapRange (start, end, values, stepPositions));
    repaint();
}

void LabeledKnob::clearValueMaps()
{
    // Read before the vectors are cleared. Without a map the slider's range is left untouched,
    // even if one was saved earlier.
    const bool hadMap = ! stepPositions.empty() || ! mapValues.empty();
    steppedValues.clear();
    mapValues.clear();
    mapPositions.clear();
    stepPositions.clear();

    if (! hadMap)
        return;
    if (savedRangeValid)
        slider.setNormalisableRange (savedRange);
    repaint();
}

void LabeledKnob::reapplyValueMap()
{
    if (steppedValues.size() > 1)
        setSteppedValues (steppedValues, requestedStepPositions);
    else if (mapValues.size() > 1)
        setContinuousMap (mapValues, mapPositions);
}

juce::String LabeledKnob::formatValue() const
{
    const auto v = slider.getValue();
    if (valueTextFunction)
        return valueTextFunction (v);
    return brovane::formatKnobValue (v, suffix);
}

int LabeledKnob::resolveKnobKind() const
{
    brovane::KnobKindRequest request;
    request.skinKind = getSkin().knobKind;
    request.stepped = ! stepPositions.empty();
    request.altArt1 = altArt1;
    request.altArt11 = altArt11;
    request.altArt16 = altArt16;
    return brovane::resolveKnobKind (request);
}

juce::Rectangle<float> LabeledKnob::knobArea() const
{
    const auto b = box();
    return { (float) getWidth() * 0.5f - b * 0.5f, 16.0f + knobTopOffset, b, b };
}

juce::Rectangle<float> LabeledKnob::captionArea() const
{
    // Only a caption above a visible scale can be moved, to keep clear of the scale labels. In the
    // other cases it stays where specified and captionRise() is 0.
    if (hideScale || (captionBelow && ! captionBelowSuppressed))
        return specifiedCaptionArea();
    return captionAreaClearOf (scaleLabelTexts (resolveKnobKind()));
}

float LabeledKnob::captionRise() const
{
    return specifiedCaptionArea().getY() - captionArea().getY();
}

juce::Rectangle<float> LabeledKnob::specifiedCaptionArea() const
{
    if (captionBelow && ! captionBelowSuppressed)
    {
        const auto ycap = knobArea().getCentreY() + knobSize * 0.5f + 9.0f + captionOffset;
        return { 0.0f, ycap, (float) getWidth(), 16.0f };
    }
    return { 0.0f, 10.0f + captionOffset, (float) getWidth(), 16.0f };
}

void LabeledKnob::resized()
{
    // The slider covers just the knob area, so a double click on a caption outside it reaches this
    // component and can open the typed entry.
    slider.setBounds (knobArea().toNearestInt());
}

//==================================================================================================
juce::uint32 LabeledKnob::now() const
{
    return clockFunction ? clockFunction() : juce::Time::getMillisecondCounter();
}

bool LabeledKnob::pointerIsOver() const
{
    if (hoverFunction)
        return hoverFunction();

    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // Over the slider or the editor counts as over the knob, since both are its children.
        if (under == nullptr || (under != this && ! isParentOf (under)))
            continue;
        // A lifted finger does not hover, so a touch source counts only while it is pressed.
        if (! source.isTouch() || source.getCurrentModifiers().isAnyMouseButtonDown())
            return true;
    }
    return false;
}

bool LabeledKnob::isHighlighted() const
{
    // A drag holds the highlight however long it lasts; otherwise the deadline set by
    // startTimedHighlight decides.
    return highlightEnabled && (dragging || now() < highlightUntil);
}

void LabeledKnob::startTimedHighlight()
{
    highlightUntil = now() + (juce::uint32) highlightMs;
    // Starting a running timer restarts its period, so a series of changes extends the highlight
    // and one tick clears it after the last.
    startTimer (highlightTimerMs);
}

void LabeledKnob::sliderDragStarted (juce::Slider*)
{
    dragging = true;
    repaintCaptionStrip();
}

void LabeledKnob::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    startTimedHighlight();
    repaintCaptionStrip();
}

void LabeledKnob::sliderValueChanged (juce::Slider*)
{
    // A change outside a drag lights the caption only when the pointer is over the knob or an edit
    // is counted in bridgeEditDepth. Host automation with neither just repaints the knob.
    if (! dragging && (pointerIsOver() || brovane::bridgeEditDepth.load() > 0))
        startTimedHighlight();
    if (isHighlighted())
        repaintCaptionStrip();
    repaint();
}

void LabeledKnob::timerCallback()
{
    // Still lit, by a drag or a later deadline: the timer keeps running and looks again at its
    // next tick.
    if (isHighlighted())
        return;
    stopTimer();
    repaintCaptionStrip();
}

void LabeledKnob::repaintCaptionStrip()
{
    repaint();
    if (auto* parent = getParentComponent())
    {
        const auto b = getBounds();
        // The strip reaches 4 pixels past each side and 10 above the knob. Those pixels belong to
        // the parent, so the knob's own repaint() does not cover them.
        parent->repaint (b.getX() - 4, b.getY() - 10, b.getWidth() + 8, 30);
    }
}

//==================================================================================================
void LabeledKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // An event passed on from a child names that child as its eventComponent and is ignored.
    if (! typedEntryEnabled || e.eventComponent != this)
        return;
    const auto area = captionArea();
    if (! area.expanded (0.0f, 3.0f).contains (e.position))
        return;

    // An editor still open is dropped without taking its text, so there is at most one at a time.
    if (typedEditor != nullptr)
        commitTypedValue (false);

    // Held as a member because the editor keeps only a raw pointer to it; it has to outlive the
    // registration.
    typedListener = std::make_unique<TypedEntryListener> (*this);
    typedEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *typedEditor;
    ed.setJustification (juce::Justification::centred);
    ed.setIndents (2, 1);
    ed.setFont (brovane::getFont (13.5f / 1.22f, 400).withExtraKerningFactor (0.04f));
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 140));
    ed.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 64));
    ed.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 115));
    ed.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 235));
    ed.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha ((juce::uint8) 64));
    ed.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    ed.setText (formatValue().upToFirstOccurrenceOf (" ", false, false), juce::dontSendNotification);
    ed.addListener (typedListener.get());

    addAndMakeVisible (ed);
    ed.setBounds (area.expanded (4.0f, 1.0f).toNearestInt());
    if (ed.isShowing()) // only a knob on the screen can give its editor the focus
        ed.grabKeyboardFocus();
    // With everything selected, the first key typed replaces the old value.
    ed.selectAll();
}

void LabeledKnob::commitTypedValue (bool commit)
{
    if (typedEditor == nullptr)
        return;

    // Taken out first: removing it moves the focus, which reports back here.
    std::unique_ptr<juce::TextEditor> editor (std::move (typedEditor));
    const auto text = editor->getText();
    editor->removeListener (typedListener.get());
    removeChildComponent (editor.get());

    if (commit)
    {
        const auto start = slider.getMinimum();
        // Text without a number leaves the value as it was, but the editor has closed all the
        // same.
        if (const auto typed = brovane::parseTypedValue (text, suffix, start))
        {
            // parseTypedValue does not limit its result, so it is done here: in a range up to 500
            // ms, "1.5s" is read as 1500 and becomes 500. With a stepped map, setValue then snaps
            // it to a step.
            const auto value = juce::jlimit (start, slider.getMaximum(), *typed);
            // The attachment forwards the slider's change as a bare write; the gesture around
            // it makes the entry one touch for the host and one undo step.
            if (boundParameter != nullptr)
                boundParameter->beginChangeGesture();
            // Sent synchronously so that the listeners run between the two gesture calls; an
            // asynchronous notice would arrive after the gesture had ended.
            slider.setValue (value, juce::sendNotificationSync);
            if (boundParameter != nullptr)
                boundParameter->endChangeGesture();
            // sliderValueChanged lights the caption only under its own conditions, and not at all
            // when the value is unchanged, so an accepted entry starts the highlight itself.
            startTimedHighlight();
        }
    }
    // Needed after a cancel too, since the editor covered the caption.
    repaintCaptionStrip();
}
