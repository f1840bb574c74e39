/*
    The rotary control of the faceplates and of the mixer's send knobs. A SnapSlider takes the
    drags and carries the owner's parameter attachment but draws nothing; the knob paints the
    caption line (or the value while highlighted), a scale in one of four styles chosen by the
    circuit skin, and the knob from a cached back layer, the turning cap and a cached top layer.
    Value maps bend the slider's travel into piecewise-linear continuous values or discrete
    steps. Message thread only.
*/
#pragma once

#include "controls/DrawnText.h"
#include "skin/CircuitSkin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class LabeledKnob : public juce::Component, public juce::Slider::Listener, public juce::Timer
{
public:
    // The dragged part. Its clamp function applies only to values a drag produces.
    class SnapSlider : public juce::Slider
    {
    public:
        SnapSlider() = default;

        // Empty: drags are not clamped.
        std::function<double (double)> valueClamp;

        double snapValue (double attemptedValue, DragMode dragMode) override;
    };

    LabeledKnob (const juce::String& caption, const juce::String& suffix);
    ~LabeledKnob() override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* s) override;
    void sliderDragStarted (juce::Slider* s) override;
    void sliderDragEnded (juce::Slider* s) override;

    // Ends a timed highlight once it has run out.
    void timerCallback() override;

    //==============================================================================================
    void setCaption (const juce::String& newCaption);
    // Nominal cap diameter in pixels; the knob area is 1.85 times larger.
    void setKnobSize (float newSize);
    // Last argument of the cap painter (art scale of kinds 11 and 12).
    void setCapParameter (float newValue);
    // Replaces the built-in value format (empty restores it).
    void setValueTextFunction (std::function<juce::String (double)> function);
    // Clamp applied to dragged values only.
    void setValueClampFunction (std::function<double (double)> function);
    void setCaptionBelow (bool below);
    void setCaptionOffset (float offset);
    void setCaptionBelowSuppressed (bool suppressed);
    // Null paints with circuit 0's skin. Not owned; skins live for the process.
    void setSkin (const brovane::CircuitSkin* newSkin);
    // Scale labels at normalised knob positions (0..1), or spread evenly without positions.
    void setTickLabels (const juce::StringArray& labels, const std::vector<float>& positions);
    void setTickLabels (const juce::StringArray& labels);

    // Piecewise-linear map from travel positions (0..1) to values; at least two pairs of equal
    // count, else ignored. Replaces a stepped map.
    void setContinuousMap (const std::vector<double>& values, const std::vector<float>& positions);
    // Discrete steps at the given positions (one per value) or spread evenly; at least two
    // values, else ignored. Values snap to the nearest step. Replaces a continuous map.
    void setSteppedValues (std::vector<double> values, std::vector<float> positions);
    // Drops either map and gives the slider back the range it had before the first one.
    void clearValueMaps();
    // Installs the last map again (after an attachment reset the range).
    void reapplyValueMap();

    bool isHighlighted() const;
    // The value text of the slider's current value.
    juce::String formatValue() const;

    // The kind this knob paints: the skin's kind with its step, alternate-art and missing-art rules.
    int resolveKnobKind() const;
    // The square the knob is drawn in (and the slider's bounds).
    juce::Rectangle<float> knobArea() const;
    // Where the caption line (or the value) is drawn: the caption's place above or below the
    // knob, raised clear of a scale label that still reaches into it once the labels have
    // moved in as far as their marks allow.
    juce::Rectangle<float> captionArea() const;
    // How far the caption rises above its place to clear the scale labels (0 when it need not).
    float captionRise() const;
    // Every text the knob draws as it stands: the caption line and the scale labels, in the
    // knob's coordinates.
    std::vector<brovane::DrawnText> drawnTexts() const;
    // Space kept between the caption's glyphs and a scale label's, and between a label's
    // glyphs and the knob's side.
    static constexpr float textGap = 5.0f, labelMargin = 4.0f;
    // Marks the cached layers for rebuilding (after a change of bareKnob).
    void invalidateLayers();

    // The parameter the owner's attachment binds; typed entry writes it inside a change
    // gesture. Null: typed entry sets the slider only. Not owned.
    void setBoundParameter (juce::AudioProcessorParameter* parameter) { boundParameter = parameter; }
    // "Now" in milliseconds for the highlight; empty uses the framework's millisecond counter.
    void setClock (std::function<juce::uint32()> clock) { clockFunction = std::move (clock); }
    // Whether the user points at the knob; empty uses the mouse sources (see pointerIsOver).
    void setHoverTest (std::function<bool()> test) { hoverFunction = std::move (test); }

    // Closes the typed editor, committing its text (commit) or dropping it.
    void commitTypedValue (bool commit);
    juce::TextEditor* getTypedEditor() const noexcept { return typedEditor.get(); }

    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getSuffix() const noexcept { return suffix; }
    float getKnobSize() const noexcept { return knobSize; }
    float getCapParameter() const noexcept { return capParameter; }
    const brovane::CircuitSkin& getSkin() const noexcept;
    const juce::StringArray& getTickLabels() const noexcept { return tickLabels; }
    const std::vector<float>& getTickPositions() const noexcept { return tickPositions; }
    const std::vector<double>& getSteppedValues() const noexcept { return steppedValues; }
    bool isCaptionBelow() const noexcept { return captionBelow; }
    float getCaptionOffset() const noexcept { return captionOffset; }
    bool isCaptionBelowSuppressed() const noexcept { return captionBelowSuppressed; }

    //==============================================================================================
    SnapSlider slider;

    bool highlightEnabled = true;     // false: the knob never highlights
    bool typedEntryEnabled = false;   // double-click on the caption opens typed entry
    float labelFontSize = 0.0f;       // tick-label font size, 0 = automatic
    int capVariant = 1;               // passed to the cap painter
    float kind1CapScale = 1.0f;       // cap size factor for kind 1
    int dotCount = 11;                // scale dots without steps; below 2 draws none
    std::vector<float> stepPositions; // knob positions of the current steps
    juce::NormalisableRange<double> savedRange;
    bool savedRangeValid = false; // savedRange holds the range from before the first map
    bool hideScale = false;
    bool bareKnob = false;            // no leader line, dots, top-layer surround or kind-3 value arc
    bool leaderLine = true;           // leader line in the caption-below layout
    float knobTopOffset = 0.0f;       // extra space above the knob area
    float labelRadiusScale = 1.0f;    // dot-ring style: label radius factor
    float labelClearanceScale = 1.0f; // factor on the room text labels keep around the knob (smaller knobs)
    float dotRadiusScale = 1.0f;      // dot-ring style: dot radius factor
    bool scaleLabelsAtTicks = false;  // meter scale: tick labels at their positions
    bool altArt11 = false, altArt16 = false, altArt1 = false;
    float halfRangeDegrees = 135.0f; // half of the drawn sweep

private:
    class TypedEntryListener;

    juce::uint32 now() const;
    bool pointerIsOver() const;
    void startTimedHighlight();
    void repaintCaptionStrip();
    float box() const noexcept { return knobSize * 1.85f; }
    float angleOf (float position) const noexcept;
    juce::Point<float> pointAt (float radius, float degrees) const;

    void buildCachedLayers (int kind);
    // The caption's place as the knob's settings give it, before it clears the labels.
    juce::Rectangle<float> specifiedCaptionArea() const;
    juce::Rectangle<float> captionAreaClearOf (const std::vector<brovane::DrawnText>& labels) const;
    brovane::DrawnText captionText (const std::vector<brovane::DrawnText>& labels) const;
    juce::Font captionFont (const juce::String& text) const;
    void paintCaption (juce::Graphics& g, const brovane::DrawnText& text);

    // The scale: its marks are painted, its labels laid out as texts and kept inside the
    // knob's bounds.
    void paintScale (juce::Graphics& g, int kind, const std::vector<brovane::DrawnText>& labels);
    std::vector<brovane::DrawnText> scaleLabelTexts (int kind) const;
    bool isMeterScale() const;
    bool isPlainDigital (int kind) const;
    void textRingLabels (std::vector<brovane::DrawnText>& labels) const;
    void paintMeterTicks (juce::Graphics& g);
    void meterScaleLabels (std::vector<brovane::DrawnText>& labels) const;
    juce::Font roundedScaleFont() const;
    template <typename Visit>
    void forEachRoundedItem (Visit&& visit) const;
    void paintRoundedDots (juce::Graphics& g);
    void roundedScaleLabels (std::vector<brovane::DrawnText>& labels) const;
    void paintDotRingDots (juce::Graphics& g, int kind);
    void dotRingLabels (std::vector<brovane::DrawnText>& labels, int kind) const;
    void paintKnob (juce::Graphics& g, int kind);

    double valueAtProportion (double proportion) const;
    // How far from the centre the scale's marks (dots, ticks, the dial) reach.
    float marksReach (int kind) const;
    // Distance from the centre that the text ring keeps clear: the chrome of the kind-14 dial.
    float dialClearance() const noexcept;
    float labelPosition (int index) const;
    float fitLabelRadius (const juce::Font& font, float start, float minimumClearance, bool withEnds) const;
    void addLabelRing (std::vector<brovane::DrawnText>& labels, const juce::Font& font, float radius, bool withEnds) const;
    bool ringConsiders (int index, bool withEnds) const;

    juce::String caption, suffix;
    juce::StringArray tickLabels;
    std::vector<float> tickPositions;
    std::function<juce::String (double)> valueTextFunction;
    bool dragging = false;
    juce::uint32 highlightUntil = 0;
    std::unique_ptr<juce::TextEditor> typedEditor;
    std::unique_ptr<TypedEntryListener> typedListener;
    const brovane::CircuitSkin* skin = nullptr;
    float knobSize = 86.0f;
    float capParameter = 1.27f;
    juce::Image backLayer, topLayer;
    bool layersStale = true;
    int layersKind = -1;
    std::vector<double> steppedValues;
    std::vector<float> requestedStepPositions;
    std::vector<double> mapValues;
    std::vector<float> mapPositions;
    float captionOffset = 0.0f;
    bool captionBelowSuppressed = false;
    bool captionBelow = false;
    juce::AudioProcessorParameter* boundParameter = nullptr;
    std::function<juce::uint32()> clockFunction;
    std::function<bool()> hoverFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};
