/*
 * Shows one step of a parameter between two arrow keys and writes the step the user picks. Clicks
 * on the arrows and menu results both end in setIndex, which writes the parameter and then calls
 * refresh; refresh reads the step back through currentIndex and repaints if it differs from
 * shownIndex. Painting uses shownIndex, so a change made elsewhere appears once refresh is called.
 */
#include "controls/StepSelector.h"

#include "skin/EngravedText.h"
#include "skin/StepParts.h"
#include "skin/Typefaces.h"

#include <cmath>

namespace
{
// The arrows are painted 17 px wide but take clicks over a slightly wider zone that reaches into
// the gap before the window at 21 px.
constexpr int rowTop = 16, rowBottom = 38, arrowWidth = 17, arrowZone = 19;
} // namespace

StepSelector::StepSelector (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& id,
                            const juce::StringArray& stepItems, const juce::String& captionText,
                            std::vector<float> stepPositions)
    : tree (parameterTree)
    , parameterId (id)
    , caption (captionText)
    , items (stepItems)
    , positions (std::move (stepPositions))
{
    // shownIndex starts at -1, so this first call stores a real step.
    refresh();
}

juce::RangedAudioParameter* StepSelector::parameter() const
{
    // Looked up by id on each call, so a new id takes effect at once and an unknown one gives
    // null, which the callers check.
    return tree.getParameter (parameterId);
}

int StepSelector::currentIndex() const
{
    auto* p = parameter();
    if (p == nullptr || items.isEmpty())
        return 0;

    const auto v = p->getValue();
    const auto n = items.size();
    // Positions count only when there is one for each item; otherwise the steps are spread evenly.
    // With 5 items a value of 0.6 becomes 2.4 and rounds to step 2.
    if ((size_t) n != positions.size())
        return juce::jlimit (0, n - 1, (int) std::lround (v * (float) (n - 1)));

    int best = 0;
    float bestDistance = 1.0e9f;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto distance = std::abs (positions[i] - v);
        // The strict comparison gives a tie to the lower step.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }
    return best;
}

void StepSelector::setIndex (int index)
{
    // One step, or none, has nothing to choose between (and no spacing to divide by).
    const auto n = items.size();
    if (n >= 2)
    {
        index = juce::jlimit (0, n - 1, index);
        if (auto* p = parameter())
        {
            // Has to mirror currentIndex, or the step read back would differ from the one written:
            // step 2 of 5 evenly spread items is 2 / 4 = 0.5.
            const auto target = (size_t) n != positions.size() ? (float) index / (float) (n - 1)
                                                               : positions[(size_t) index];
            p->beginChangeGesture();
            p->setValueNotifyingHost (target);
            p->endChangeGesture();
        }
    }
    refresh();
}

void StepSelector::refresh()
{
    const auto index = currentIndex();
    if (index == shownIndex)
        return;
    shownIndex = index;
    repaint();
}

void StepSelector::setParameterId (const juce::String& newId)
{
    // Items and positions stay as they are, so the new parameter must use the same steps.
    parameterId = newId;
    refresh();
}

void StepSelector::handleMenuResult (int result)
{
    // Menu ids are the step plus one, because the popup menu reports 0 when it is dismissed.
    if (result >= 1 && result <= items.size())
        setIndex (result - 1);
}

void StepSelector::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.getMouseDownX(), y = e.getMouseDownY();
    const auto n = items.size();
    // Clicks on the caption above the row do nothing, and neither do clicks when there is no
    // second step.
    if (x < 0 || x >= getWidth() || y < rowTop || y >= rowBottom || n < 2)
        return;

    const auto c = currentIndex();
    if (x < arrowZone)
    {
        // Adding n before the modulo keeps the left operand from going negative: from step 0 of 4
        // this gives 3 % 4 = 3, the last step.
        setIndex ((c + n - 1) % n);
        return;
    }
    if (x > getWidth() - arrowZone)
    {
        setIndex ((c + 1) % n);
        return;
    }

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < n; ++i)
        menu.addItem (i + 1, items[i], true, i == c);

    // The menu answers later, when the selector may already be deleted; the safe pointer is null
    // by then.
    juce::Component::SafePointer<StepSelector> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe] (int result) {
                            if (result > 0 && safe != nullptr)
                                safe->handleMenuResult (result);
                        });
}

void StepSelector::paint (juce::Graphics& g)
{
    const auto& s = skin != nullptr ? *skin : *brovane::circuitSkin (0);
    const auto w = (float) getWidth();

    const auto text = captionText();
    if (plainCaption)
    {
        g.setFont (text.font);
        g.setColour (juce::Colour (0xff1a1a1a));
        g.drawText (text.text, text.area, text.justification, true);
    }
    else
    {
        brovane::drawEngravedText (g, s, text.text, text.area, text.justification, text.font, 1.0f);
    }

    const auto top = (float) rowTop, height = (float) (rowBottom - rowTop);
    const juce::Colour arrowColour (0xffc9bfa6);
    brovane::drawStepArrow (g, { 0.0f, top, (float) arrowWidth, height }, true, arrowColour);

    // Leaves 21 px on each side: a width of 120 gives a 78 px window, and a very narrow selector
    // gives 0.
    const auto windowWidth = std::max (std::max (w - 21.0f, 0.0f) - 21.0f, 0.0f);
    // The limit also covers a shownIndex beyond the list; an empty list shows an empty window.
    const auto step = items.isEmpty() ? juce::String() : items[juce::jlimit (0, items.size() - 1, shownIndex)];
    brovane::drawStepWindow (g, { 21.0f, top, windowWidth, height }, step,
                             juce::Colour (s.style == 5 ? 0xffe8d9b4 : 0xffd9d3c6), 10.5f);

    brovane::drawStepArrow (g, { w - (float) arrowWidth, top, (float) arrowWidth, height }, false, arrowColour);
}

brovane::DrawnText StepSelector::captionText() const
{
    return { caption, { 0.0f, 0.0f, (float) getWidth(), 12.0f }, brovane::getFont (10.0f / 1.22f, 400, 0.1f) };
}

juce::Rectangle<float> StepSelector::keyRow() const
{
    return { 0.0f, (float) rowTop, (float) getWidth(), (float) (rowBottom - rowTop) };
}
