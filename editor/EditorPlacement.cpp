// The window's size and scale, and where every control sits on the 1120 x 782 design grid of
// the plate view. The coordinates come from the editor layout functions; this applies them to
// the editor's components.
#include "TarnelCompressorEditor.h"

#include "processor/TarnelCompressorProcessor.h"

#include <map>

// Returns a reference to one function shared by all editors in the process, so assigning to it
// changes the display area that later calls of chooseInitialScale() see.
brovane::editorlayout::DisplayAreaFunction& TarnelCompressorEditor::displayAreaSource()
{
    static brovane::editorlayout::DisplayAreaFunction source = brovane::editorlayout::mainDisplayUserArea;
    return source;
}

float TarnelCompressorEditor::chooseInitialScale() const
{
    return brovane::editorlayout::initialEditorScale (processor.editorScale.load(), displayAreaSource());
}

void TarnelCompressorEditor::applyEditorSize()
{
    // Written as a negated comparison so that NaN is caught too; 0.05 itself also becomes 1.
    if (! (uiScale > 0.05f))
        uiScale = 1.0f;
    // The limits are set before the size, so that they are already in force when the window
    // changes.
    if (auto* limits = getConstrainer())
        brovane::editorlayout::configureConstrainer (*limits);
    const auto size = brovane::editorlayout::editorSizeForScale (uiScale);
    // A changed size makes JUCE call resized() from here, which runs the whole layout.
    setSize (size.x, size.y);
}

void TarnelCompressorEditor::resized()
{
    // Every layout publishes the scale, so the editor reopens at the size it was left at.
    const auto outcome = brovane::editorlayout::resizeOutcome (getWidth(), lastWidth, uiScale, pendingRepaintAt,
                                                               juce::Time::getMillisecondCounter());
    uiScale = outcome.scale;
    lastWidth = outcome.lastWidth;
    pendingRepaintAt = outcome.pendingRepaintAt;
    if (outcome.publishScale)
        processor.editorScale.exchange (uiScale);

    // The plate keeps its design size and only its transform scales, so its children are placed in
    // grid units at any window size: at a scale of 0.5 a box 100 units wide covers 50.
    plate.setTransform (juce::AffineTransform::scale (uiScale));
    plate.setBounds (0, 0, designWidth, designHeight);

    brovane::editorlayout::LayoutInput input;
    input.circuit = currentCircuit;
    // Without a current skin the style comes from the circuit's own skin.
    input.style = (currentSkin != nullptr ? currentSkin : brovane::circuitSkin (currentCircuit))->style;
    input.expanded = expanded;
    const auto traits = processor.getFocusedCircuitTraits();
    input.hasScLowPass = traits.hasScLowPass;
    input.hasDcTrims = traits.hasDcTrims;
    // The EXPAND rail shares its width among the knobs visible at this moment, so visibility has
    // to be settled before the layout runs. Eight knobs get 1092 / 8 = 136 units each.
    for (const auto* name : brovane::editorlayout::expandRailOrder())
        if (auto* knob = layoutTarget (name); knob != nullptr && knob->isVisible())
            input.visibleKnobs.insert (name);
    applyLayout (brovane::editorlayout::layoutEditor (input));
}

// Finds a component by its layout name. The result is null for an unknown name and for a selector
// that has not been made, so callers must check it.
juce::Component* TarnelCompressorEditor::layoutTarget (const juce::String& name)
{
    if (name.startsWith ("circuitButton"))
    {
        const int i = name.getTrailingIntValue();
        // "circuitButton3" gives index 3; an index beyond the existing buttons gives null.
        return juce::isPositiveAndBelow (i, circuitButtons.size()) ? circuitButtons[i] : nullptr;
    }

    // Filled anew on each call, so a selector made or replaced since the last layout is found at
    // its current address.
    const std::pair<const char*, juce::Component*> targets[] = {
        { "vuMeter", &vuMeter },
        { "meterTab", &meterTab },
        { "graphTab", &graphTab },
        { "expandTab", &expandTab },
        { "historyPanel", &historyPanel },
        { "railMeter", &railMeter },
        { "ratioBlock", &ratioBlock },
        { "inputKnob", &inputKnob },
        { "outputKnob", &outputKnob },
        { "thresholdKnob", &thresholdKnob },
        { "ratioKnob", &ratioKnob },
        { "makeupKnob", &makeupKnob },
        { "attackKnob", &attackKnob },
        { "kneeKnob", &kneeKnob },
        { "releaseKnob", &releaseKnob },
        { "characterKnob", &characterKnob },
        { "mixKnob", &mixKnob },
        { "timeConstantKnob", &timeConstantKnob },
        { "thresholdBKnob", &thresholdBKnob },
        { "timeConstantBKnob", &timeConstantBKnob },
        { "makeupBKnob", &makeupBKnob },
        { "arSelectKnob", &arSelectKnob },
        { "scHpfKnob", &scHpfKnob },
        { "scLpfKnob", &scLpfKnob },
        { "autoGainButton", &autoGainButton },
        { "autoReleaseButton", &autoReleaseButton },
        { "outCompButton", &outCompButton },
        { "dcTrim", &dcTrim },
        { "dcTrimB", &dcTrimB },
        { "stereoModeSelector", stereoModeSelector.get() },
        { "audioModeSelector", audioModeSelector.get() },
        { "linkModeSelector", linkModeSelector.get() },
        { "allInButton", &allInButton },
        { "compButton", &compButton },
        { "limitButton", &limitButton },
        { "linkButton", &linkButton },
        { "sidechainButton", &sidechainButton },
        { "scIntButton", &scIntButton },
        { "scExtButton", &scExtButton },
        { "scListenButton", &scListenButton },
        { "scOffButton", &scOffButton },
        { "wrenchButton", &wrenchButton },
        { "savePresetButton", &savePresetButton },
        { "bButton", &bButton },
        { "aButton", &aButton },
        { "bypassButton", &bypassButton },
        { "prevPresetButton", &prevPresetButton },
        { "presetNameButton", &presetNameButton },
        { "nextPresetButton", &nextPresetButton },
        { "undoButton", &undoButton },
        { "redoButton", &redoButton },
        { "updateChip", &updateChip },
    };
    for (const auto& [key, component] : targets)
        if (name == key)
            return component;
    return nullptr;
}

void TarnelCompressorEditor::applyLayout (const brovane::editorlayout::EditorLayout& layout)
{
    // The trims' layout depends on their centre offset and caption, so those come first.
    if (layout.trimsPlaced)
        for (auto* trim : { &dcTrim, &dcTrimB })
        {
            trim->centreOffset = juce::roundToInt (trim == &dcTrim ? layout.trimCentreOffsetA : layout.trimCentreOffsetB);
            trim->captionShown = layout.trimCaptionShown;
        }

    // The common layout lists bounds for the trims on either page, so they have to be skipped by
    // name when the page does not place them.
    for (const auto& [name, bounds] : layout.bounds)
    {
        if (! layout.trimsPlaced && (name == "dcTrim" || name == "dcTrimB"))
            continue;
        if (auto* c = layoutTarget (name))
            c->setBounds (bounds);
    }

    for (const auto& [name, placement] : layout.knobs)
    {
        // Null both for a missing component and for one that is not a LabeledKnob.
        auto* knob = dynamic_cast<LabeledKnob*> (layoutTarget (name));
        if (knob == nullptr)
            continue;
        // The layers are dropped only when the offset really changes, so an ordinary resize does
        // not rebuild them for this.
        if (placement.knobTopOffset.has_value() && *placement.knobTopOffset != knob->knobTopOffset)
        {
            knob->knobTopOffset = *placement.knobTopOffset;
            knob->invalidateLayers();
        }
        if (placement.knobSize.has_value())
            knob->setKnobSize (*placement.knobSize);
        knob->setCaptionOffset (placement.captionOffset);
        knob->labelClearanceScale = placement.labelClearanceScale;
        knob->setCaptionBelowSuppressed (placement.suppressCaptionBelow);
        knob->setBounds (placement.bounds);
        // setBounds() calls resized() only when the size changes, yet the look values set above
        // can change while the box stays the same, so it is called here explicitly.
        knob->resized();
    }

    // The captions of a row stay level: where one shown knob's caption has to rise clear of its
    // scale, the others of its row rise with it.
    std::map<int, float> rowRise;
    const auto captionAbove = [] (const LabeledKnob& k) { return ! k.isCaptionBelow() || k.isCaptionBelowSuppressed(); };
    // Rows are told apart by the top y of their boxes, and the largest rise in a row wins. A new
    // map entry starts at 0, so the rise is never negative. Hidden knobs do not count. The loop
    // above has already put back the plain caption offsets, so the rise of the previous layout is
    // gone from them.
    for (const auto& [name, placement] : layout.knobs)
        if (auto* knob = dynamic_cast<LabeledKnob*> (layoutTarget (name)); knob != nullptr && knob->isVisible() && captionAbove (*knob))
            rowRise[placement.bounds.getY()] = std::max (rowRise[placement.bounds.getY()], knob->captionRise());
    // Hidden knobs are moved too and so stand level with their row. Starting from the placement's
    // offset keeps repeated layouts from adding up: an offset of -4 with a rise of 3 gives -7
    // every time.
    for (const auto& [name, placement] : layout.knobs)
        if (auto* knob = dynamic_cast<LabeledKnob*> (layoutTarget (name)); knob != nullptr && captionAbove (*knob))
            knob->setCaptionOffset (placement.captionOffset - rowRise[placement.bounds.getY()]);

    // These bounds are relative to the ratio block, not to the plate.
    for (size_t k = 0; k < ratioButtons.size(); ++k)
        ratioButtons[k].setBounds (layout.ratioButtons[k]);
    ratioKeys.compact = layout.ratioCompact;
    // The false keeps the block from taking the keyboard focus as it comes forward.
    if (layout.ratioBlockToFront)
        ratioBlock.toFront (false);
    ratioBlock.repaint();

    for (auto* trim : { &dcTrim, &dcTrimB })
    {
        // Needed even when the bounds are unchanged, since centreOffset and captionShown may have
        // been set above.
        trim->resized();
        trim->repaint();
    }

    for (auto* selector : allSelectors())
        if (selector != nullptr && selector->plainCaption != layout.selectorsPlainCaption)
        {
            selector->plainCaption = layout.selectorsPlainCaption;
            selector->repaint();
        }

    historyPanel.setExpanded (layout.historyExpanded);
    // Any layout pass ends a pause, even one caused by dragging the window's edge.
    historyPanel.setPaused (false);
    historyPanel.repaint();
}

void TarnelCompressorEditor::layoutTopBar()
{
    // The qualified name is needed because this method hides the free function of the same name.
    // resized() does not come through here, so a change of expanded needs this call as well as a
    // new layout.
    for (const auto& [name, bounds] : brovane::editorlayout::layoutTopBar (expanded))
        if (auto* c = layoutTarget (name))
            c->setBounds (bounds);
}
