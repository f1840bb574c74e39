/*
 * Decides when an info card appears over an editor control. Pointer events find the control and
 * role under the pointer and restart the rest clock; tick compares that clock with the current
 * time and shows the card. hoveredControl, hoveredRole and hoverArea describe one hover and are
 * set together, and hoverSuppressed keeps the card away after a press. The events alone never show
 * the card, so tick has to be called regularly.
 */
#include "HelpHover.h"

#include "controls/HelpTexts.h"
#include "controls/LabeledKnob.h"

void ControlRoleMap::clear()
{
    roles.clear();
    built = false;
    chipCountAtBuild = -1;
}

void ControlRoleMap::add (juce::Component& component, const brovane::ControlRole& role)
{
    roles[&component] = role;
}

brovane::ControlRole ControlRoleMap::roleOf (const juce::Component* component) const
{
    const auto found = roles.find (component);
    return found != roles.end() ? found->second : brovane::ControlRole();
}

//==============================================================================================
HelpHover::HelpHover (juce::Component& editorToTrack, HelpCard& cardToShow)
    : editor (editorToTrack)
    , card (cardToShow)
{
}

juce::uint32 HelpHover::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

HelpHover::Target HelpHover::findTarget (const juce::MouseEvent& e) const
{
    // Climbs from the component that got the event, so a child without a role takes that of its
    // nearest ancestor. The editor itself is not asked.
    for (auto* c = e.eventComponent; c != nullptr && c != &editor; c = c->getParentComponent())
    {
        if (roleOf)
        {
            const auto role = roleOf (*c);
            if (role.isNotEmpty())
                return { c, role, editor.getLocalArea (c, c->getLocalBounds()) };
        }

        if (mixerRoleAt)
        {
            const auto local = e.getEventRelativeTo (c).getPosition();
            // An answer with an empty role still ends the climb: the panel is then the target, but
            // no card follows.
            if (const auto role = mixerRoleAt (*c, local))
            {
                // Only the panel docked in the editor's own window gives info boxes.
                if (c->getTopLevelComponent() != editor.getTopLevelComponent())
                    return {};
                Target target { c, *role, {} };
                // A 25 px square around the pointer stands in for the control's bounds: x 40
                // covers 28 to 52.
                if (role->isNotEmpty())
                    target.area = editor.getLocalArea (c, juce::Rectangle<int> (local.x - 12, local.y - 12, 25, 25));
                return target;
            }
        }
    }
    return {};
}

void HelpHover::pointerEvent (const juce::MouseEvent& e, bool isPress)
{
    const auto target = findTarget (e);
    const auto pointer = e.getEventRelativeTo (&editor).getPosition();

    if (isPress)
    {
        hideHelpCard();
        // Stays set while the pointer remains on this control; a move that finds another control
        // or role lifts it, and so does coming back after forget().
        hoverSuppressed = true;
    }
    else if (target.component != hoveredControl.getComponent() || target.role != hoveredRole)
    {
        // A SafePointer, so a control deleted during the hover reads as null here and in tick.
        hoveredControl = target.component;
        hoveredRole = target.role;
        hoverArea = target.area;
        hoverStartMs = now();
        hoverSuppressed = false;
        hideHelpCard();
    }
    else if ((int) lastPointer.getDistanceFrom (pointer) > moveTolerance)
    {
        hoverStartMs = now();
        hideHelpCard();
    }

    // Updated on every event, so the distance is measured from the previous event, not from where
    // the rest began.
    lastPointer = pointer;
}

void HelpHover::pointerLeft (const juce::MouseEvent& e)
{
    // Leaving a child of the hovered control does not count, since the event then names the child.
    if (e.eventComponent != nullptr && e.eventComponent == hoveredControl.getComponent())
        forget();
}

void HelpHover::forget()
{
    hoveredControl = nullptr;
    hoveredRole = {};
    hideHelpCard();
}

void HelpHover::tick (bool infoBoxesOn)
{
    const bool over = pointerOverEditor ? pointerOverEditor() : anyMouseSourceOver (editor);
    if (! over)
    {
        forget();
        return;
    }

    // The unsigned subtraction survives the counter's wrap: a start 1000 ms before it and a now of
    // 500 give 1500.
    if (! infoBoxesOn)
        hideHelpCard();
    else if (hoveredControl != nullptr && ! hoverSuppressed && ! card.isVisible() && hoveredRole.isNotEmpty()
             && (juce::uint32) (now() - hoverStartMs) >= restMs)
        showHelpCard();
}

bool HelpHover::showHelpCard()
{
    const int circuit = currentCircuit ? currentCircuit() : 0;
    const auto text = brovane::helpTextFor (hoveredRole, circuit);
    if (text.paragraph.isEmpty())
        return false;

    auto title = text.title;
    // A knob's own caption takes the place of the table's title, so the card says what the control
    // says.
    if (auto* knob = dynamic_cast<LabeledKnob*> (hoveredControl.getComponent()))
        if (knob->getCaption().isNotEmpty())
            title = knob->getCaption();

    float s = editorScale ? editorScale() : 1.0f;
    // Also catches NaN, zero and negative scales.
    if (! (s > 0.05f))
        s = 1.0f;

    card.layoutHelpCard (title, text.paragraph, s);
    // hoverArea is in the editor's coordinates, so the card has to be a direct child of the editor
    // to land beside the control.
    card.showBeside (hoverArea, editor.getWidth(), editor.getHeight());
    return true;
}

void HelpHover::hideHelpCard()
{
    card.setVisible (false);
}

bool HelpHover::anyMouseSourceOver (const juce::Component& editor)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (source.isTouch() && ! source.getCurrentModifiers().isAnyMouseButtonDown())
            continue;
        auto* under = source.getComponentUnderMouse();
        // isParentOf covers descendants at any depth but not the editor itself, hence the separate
        // test.
        if (under != nullptr && (under == &editor || editor.isParentOf (under)))
            return true;
    }
    return false;
}
