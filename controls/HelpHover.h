/*
    Hover tracking for the info boxes. Pointer events over the editor's children arrive through
    a relay; each names the control under the pointer (the nearest ancestor that has a role)
    and restarts a rest clock when the control changes or the pointer moves more than 3 px.
    A periodic tick shows the card once the pointer has rested 2000 ms, and hides it when the
    pointer leaves the editor or the info boxes are off. A press, drag or wheel movement hides
    the card until the pointer comes to another control.

    Everything the editor decides is plugged in as a function: which component has which role,
    what a docked mixer panel reports for a point, the circuit shown, the scale, the clock and
    where the pointer is, so the tracking runs the same under tests with none of them real.
*/
#pragma once

#include "controls/ControlRoles.h"
#include "controls/HelpCard.h"

#include <functional>
#include <map>
#include <optional>

// Components of the editor and their roles (non-owning; the components outlive the map).
class ControlRoleMap
{
public:
    void clear();
    void add (juce::Component& component, const brovane::ControlRole& role);
    // The role of a component; empty when it has none.
    brovane::ControlRole roleOf (const juce::Component* component) const;
    int size() const noexcept { return (int) roles.size(); }
    const std::map<const juce::Component*, brovane::ControlRole>& entries() const noexcept { return roles; }

    // Whether the map was built, and the number of chain chips it was built for (-1: never).
    bool built = false;
    int chipCountAtBuild = -1;

private:
    std::map<const juce::Component*, brovane::ControlRole> roles;
};

class HelpHover
{
public:
    static constexpr juce::uint32 restMs = 2000; // rest before the card shows
    static constexpr int moveTolerance = 3;      // pointer travel (whole px) that keeps the rest

    HelpHover (juce::Component& editor, HelpCard& card);

    // The role of a component (the editor's registry). Unset: no component has a role.
    std::function<brovane::ControlRole (const juce::Component&)> roleOf;
    // For a mixer panel: its role at a point in the panel's coordinates (empty on no area).
    // For any other component: nothing.
    std::function<std::optional<brovane::ControlRole> (juce::Component&, juce::Point<int>)> mixerRoleAt;
    // Circuit index 0..8 the editor shows (unset: 0), and the editor's scale (unset: 1).
    std::function<int()> currentCircuit;
    std::function<float()> editorScale;
    // Milliseconds (wrapping 32-bit). Unset: the framework's millisecond counter.
    std::function<juce::uint32()> clock;
    // Whether a mouse source counts as over the editor. Unset: the desktop's sources.
    std::function<bool()> pointerOverEditor;

    // A pointer event from the relay (move or enter: isPress false; press, drag, wheel: true).
    void pointerEvent (const juce::MouseEvent& e, bool isPress);
    // The pointer left a component; forgets the hover when it was the hovered control.
    void pointerLeft (const juce::MouseEvent& e);
    // The periodic part: shows the card after the rest, hides it when the pointer is away or
    // the info boxes are off.
    void tick (bool infoBoxesOn);

    // Fills, sizes, places and shows the card for the hovered control; false when the role
    // has no text.
    bool showHelpCard();
    void hideHelpCard();

    juce::Component* getHoveredControl() const noexcept { return hoveredControl.getComponent(); }
    const brovane::ControlRole& getHoveredRole() const noexcept { return hoveredRole; }
    juce::Rectangle<int> getHoverArea() const noexcept { return hoverArea; }
    bool isSuppressed() const noexcept { return hoverSuppressed; }

    // Whether any desktop mouse source lies over the editor (a touch without contact does not).
    static bool anyMouseSourceOver (const juce::Component& editor);

private:
    struct Target
    {
        juce::Component* component = nullptr;
        brovane::ControlRole role;
        juce::Rectangle<int> area;
    };

    Target findTarget (const juce::MouseEvent& e) const;
    juce::uint32 now() const;
    void forget();

    juce::Component& editor;
    HelpCard& card;

    juce::Component::SafePointer<juce::Component> hoveredControl;
    brovane::ControlRole hoveredRole;
    juce::Rectangle<int> hoverArea;
    juce::Point<int> lastPointer;
    juce::uint32 hoverStartMs = 0;
    bool hoverSuppressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpHover)
};

// Feeds the mouse events of the editor and all of its children to a HelpHover. Register it on
// the editor with addMouseListener (&relay, true).
class HelpHoverRelay : public juce::MouseListener
{
public:
    explicit HelpHoverRelay (HelpHover& target)
        : hover (target) {}

    void mouseMove (const juce::MouseEvent& e) override { hover.pointerEvent (e, false); }
    void mouseEnter (const juce::MouseEvent& e) override { hover.pointerEvent (e, false); }
    void mouseExit (const juce::MouseEvent& e) override { hover.pointerLeft (e); }
    void mouseDown (const juce::MouseEvent& e) override { hover.pointerEvent (e, true); }
    void mouseDrag (const juce::MouseEvent& e) override { hover.pointerEvent (e, true); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { hover.pointerEvent (e, true); }

private:
    HelpHover& hover;
};
