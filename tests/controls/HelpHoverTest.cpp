// Hover tracking for the info boxes, on a small stand-in editor whose clock and pointer the
// test sets: the 2000 ms rest, the 3 px tolerance, presses, leaving, switching the boxes off,
// titles by circuit and caption, the scale, and the docked mixer panel's areas.
#include "controls/HelpHover.h"
#include "controls/LabeledKnob.h"

#include <gtest/gtest.h>

namespace
{
// A component that answers like a mixer panel: a role for its left half, none elsewhere.
class FakeMixer : public juce::Component
{
};

struct HoverRig
{
    juce::Component editor;
    HelpCard card;
    LabeledKnob knob { "", " dB" };
    juce::TextButton addButton { "+" };
    juce::Component box; // holds an unnamed child: hovers find the box
    juce::Component boxChild;
    juce::Component noRole;
    juce::TextButton noText { "?" }; // registered with a role that has no text
    FakeMixer dockedMixer;
    juce::Component otherWindow;
    FakeMixer detachedMixer;

    ControlRoleMap roles;
    HelpHover hover { editor, card };
    juce::uint32 nowMs = 100000;
    bool pointerInside = true;
    int circuit = 0;
    float scale = 1.0f;

    HoverRig()
    {
        editor.setBounds (0, 0, 1120, 782);
        editor.addChildComponent (card);
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &addButton, &box, &noRole, &noText, &dockedMixer })
            editor.addAndMakeVisible (c);
        knob.setBounds (100, 100, 86, 110);
        addButton.setBounds (400, 60, 26, 26);
        box.setBounds (600, 300, 100, 60);
        box.addAndMakeVisible (boxChild);
        boxChild.setBounds (10, 10, 20, 20);
        noRole.setBounds (800, 300, 50, 50);
        noText.setBounds (900, 300, 50, 50);
        dockedMixer.setBounds (0, 500, 400, 200);
        otherWindow.setBounds (0, 0, 400, 200);
        otherWindow.addAndMakeVisible (detachedMixer);
        detachedMixer.setBounds (0, 0, 400, 200);

        roles.add (knob, "threshold");
        roles.add (addButton, "chain_add");
        roles.add (box, "mix");
        roles.add (noText, "opto_mode");

        hover.roleOf = [this] (const juce::Component& c) { return roles.roleOf (&c); };
        hover.mixerRoleAt = [] (juce::Component& c, juce::Point<int> p) -> std::optional<brovane::ControlRole> {
            if (dynamic_cast<FakeMixer*> (&c) == nullptr)
                return std::nullopt;
            return p.x < c.getWidth() / 2 ? brovane::ControlRole ("mix_send") : brovane::ControlRole();
        };
        hover.clock = [this] { return nowMs; };
        hover.pointerOverEditor = [this] { return pointerInside; };
        hover.currentCircuit = [this] { return circuit; };
        hover.editorScale = [this] { return scale; };
    }

    static juce::MouseEvent eventOn (juce::Component& c, juce::Point<int> local)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local.toFloat(), {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 local.toFloat(), now, 1, false);
    }

    void move (juce::Component& c, juce::Point<int> local) { hover.pointerEvent (eventOn (c, local), false); }
    void press (juce::Component& c, juce::Point<int> local) { hover.pointerEvent (eventOn (c, local), true); }
    void leave (juce::Component& c) { hover.pointerLeft (eventOn (c, {})); }
    // Ticks every 33 ms until ms have passed.
    void wait (juce::uint32 ms, bool infoBoxesOn = true)
    {
        for (juce::uint32 elapsed = 0; elapsed < ms;)
        {
            const juce::uint32 step = juce::jmin ((juce::uint32) 33, ms - elapsed);
            elapsed += step;
            nowMs += step;
            hover.tick (infoBoxesOn);
        }
    }
};
} // namespace

TEST (HelpHover, CardShowsAfterTwoSecondsAtRest)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    EXPECT_EQ (rig.hover.getHoveredControl(), &rig.addButton);
    EXPECT_EQ (rig.hover.getHoveredRole(), "chain_add");
    EXPECT_EQ (rig.hover.getHoverArea(), juce::Rectangle<int> (400, 60, 26, 26));

    rig.wait (1999);
    EXPECT_FALSE (rig.card.isVisible());
    rig.wait (1);
    ASSERT_TRUE (rig.card.isVisible());
    EXPECT_EQ (rig.card.getTitle(), "ADD");
    EXPECT_EQ (rig.card.getParagraph(), "Adds a compressor slot to the chain (up to ten).");
    // Right of the button, 8 px away, the box's margin outside it.
    EXPECT_EQ (rig.card.getPosition(), juce::Point<int> (426 + 8 - 14, 60 - 14));
}

TEST (HelpHover, ThreePixelsKeepTheClockFourRestartIt)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (1000);
    rig.move (rig.addButton, { 8, 5 }); // 3 px
    rig.wait (1000);
    EXPECT_TRUE (rig.card.isVisible());

    rig.move (rig.addButton, { 12, 5 }); // 4 px: hides and restarts
    EXPECT_FALSE (rig.card.isVisible());
    rig.wait (1999);
    EXPECT_FALSE (rig.card.isVisible());
    rig.wait (1);
    EXPECT_TRUE (rig.card.isVisible());

    // 3 px each way is a diagonal of 4.2 px, truncated to 4: a restart.
    rig.move (rig.addButton, { 12, 5 });
    rig.hover.hideHelpCard();
    rig.move (rig.addButton, { 15, 8 });
    rig.wait (1000);
    EXPECT_FALSE (rig.card.isVisible());
}

TEST (HelpHover, APressHidesTheCardUntilAnotherControl)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (2000);
    ASSERT_TRUE (rig.card.isVisible());

    rig.press (rig.addButton, { 5, 5 });
    EXPECT_FALSE (rig.card.isVisible());
    EXPECT_TRUE (rig.hover.isSuppressed());
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (5000);
    EXPECT_FALSE (rig.card.isVisible());

    // Another control and back: the rest counts again.
    rig.move (rig.knob, { 10, 10 });
    rig.move (rig.addButton, { 5, 5 });
    EXPECT_FALSE (rig.hover.isSuppressed());
    rig.wait (2000);
    EXPECT_TRUE (rig.card.isVisible());

    // Leaving the control and coming back also clears it.
    rig.press (rig.addButton, { 5, 5 });
    rig.leave (rig.addButton);
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (2000);
    EXPECT_TRUE (rig.card.isVisible());
}

TEST (HelpHover, InfoBoxesOffHideTheCardWithinOneTick)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (2000);
    ASSERT_TRUE (rig.card.isVisible());

    rig.wait (33, false);
    EXPECT_FALSE (rig.card.isVisible());
    rig.wait (5000, false);
    EXPECT_FALSE (rig.card.isVisible());

    // Switched on again: the pointer has rested long enough, so the next tick shows it.
    rig.wait (33, true);
    EXPECT_TRUE (rig.card.isVisible());
}

TEST (HelpHover, LeavingTheEditorOrTheControlForgetsTheHover)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (2000);
    ASSERT_TRUE (rig.card.isVisible());

    rig.pointerInside = false;
    rig.wait (33);
    EXPECT_FALSE (rig.card.isVisible());
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    EXPECT_TRUE (rig.hover.getHoveredRole().isEmpty());

    rig.pointerInside = true;
    rig.move (rig.knob, { 10, 10 });
    rig.leave (rig.addButton); // not the hovered control: nothing changes
    EXPECT_EQ (rig.hover.getHoveredControl(), &rig.knob);
    rig.leave (rig.knob);
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    rig.wait (3000);
    EXPECT_FALSE (rig.card.isVisible());
}

TEST (HelpHover, TargetsAreTheNearestAncestorWithARole)
{
    HoverRig rig;
    rig.move (rig.boxChild, { 2, 2 });
    EXPECT_EQ (rig.hover.getHoveredControl(), &rig.box);
    EXPECT_EQ (rig.hover.getHoveredRole(), "mix");
    EXPECT_EQ (rig.hover.getHoverArea(), juce::Rectangle<int> (600, 300, 100, 60));

    rig.move (rig.noRole, { 2, 2 });
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    rig.move (rig.editor, { 2, 2 });
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    rig.wait (3000);
    EXPECT_FALSE (rig.card.isVisible());

    // A role without a text never shows a card.
    rig.move (rig.noText, { 2, 2 });
    EXPECT_EQ (rig.hover.getHoveredRole(), "opto_mode");
    rig.wait (3000);
    EXPECT_FALSE (rig.card.isVisible());
}

TEST (HelpHover, KnobTitleFollowsTheCircuitUnlessTheKnobHasACaption)
{
    HoverRig rig;
    rig.circuit = 5;
    rig.move (rig.knob, { 10, 10 });
    rig.wait (2000);
    ASSERT_TRUE (rig.card.isVisible());
    EXPECT_EQ (rig.card.getTitle(), "PEAK REDUCTION");
    EXPECT_TRUE (rig.card.getParagraph().startsWith ("Sets how much of the signal the optical cell sees"));

    rig.hover.hideHelpCard();
    rig.circuit = 3;
    ASSERT_TRUE (rig.hover.showHelpCard());
    EXPECT_EQ (rig.card.getTitle(), "INPUT");

    rig.knob.setCaption ("PEAK RED.");
    rig.circuit = 5;
    ASSERT_TRUE (rig.hover.showHelpCard());
    EXPECT_EQ (rig.card.getTitle(), "PEAK RED.");
    EXPECT_TRUE (rig.card.getParagraph().startsWith ("Sets how much of the signal the optical cell sees"));
}

TEST (HelpHover, ScaleAtOrBelowOneTwentiethLaysOutAtOne)
{
    HoverRig rig;
    rig.move (rig.addButton, { 5, 5 });
    for (float s : { 0.05f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        rig.scale = s;
        ASSERT_TRUE (rig.hover.showHelpCard());
        EXPECT_EQ (rig.card.getWidth(), 300) << s;
    }
    rig.scale = 1.5f;
    ASSERT_TRUE (rig.hover.showHelpCard());
    EXPECT_EQ (rig.card.getWidth(), 2 * 21 + 408);
}

TEST (HelpHover, MixerAreasGiveRolesOnlyWhileDocked)
{
    HoverRig rig;
    rig.move (rig.dockedMixer, { 50, 40 });
    EXPECT_EQ (rig.hover.getHoveredControl(), &rig.dockedMixer);
    EXPECT_EQ (rig.hover.getHoveredRole(), "mix_send");
    // A 25 x 25 square, 12 px up and left of the pointer, in the editor's coordinates.
    EXPECT_EQ (rig.hover.getHoverArea(), juce::Rectangle<int> (38, 528, 25, 25));
    rig.wait (2000);
    EXPECT_TRUE (rig.card.isVisible());
    EXPECT_EQ (rig.card.getTitle(), "SEND");

    // An empty area of the same panel: a new target state with no role, and no card.
    rig.move (rig.dockedMixer, { 300, 40 });
    EXPECT_FALSE (rig.card.isVisible());
    EXPECT_TRUE (rig.hover.getHoveredRole().isEmpty());
    EXPECT_TRUE (rig.hover.getHoverArea().isEmpty());
    rig.wait (3000);
    EXPECT_FALSE (rig.card.isVisible());

    // The panel in its own window yields no target at all.
    rig.move (rig.detachedMixer, { 50, 40 });
    EXPECT_EQ (rig.hover.getHoveredControl(), nullptr);
    rig.wait (3000);
    EXPECT_FALSE (rig.card.isVisible());
}

TEST (HelpHover, ClockWrapsAround)
{
    HoverRig rig;
    rig.nowMs = 0xffffffffu - 500u;
    rig.move (rig.addButton, { 5, 5 });
    rig.wait (1000);
    EXPECT_FALSE (rig.card.isVisible());
    rig.wait (1000);
    EXPECT_TRUE (rig.card.isVisible());
}
