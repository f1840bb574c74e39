// The mixer panel's areas and their roles for the info boxes, on a real panel over a real
// processor: a parallel chain with a slot in series after it.
#include "controls/MixerHoverRoles.h"
#include "controls/MixerPanel.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

using namespace brovane;

using paramtest::setPlain;

namespace
{
juce::Point<int> centreOf (juce::Rectangle<float> r)
{
    return r.getCentre().roundToInt();
}

const MixerStrip* findStrip (MixerPanel& panel, int kind, int lane = -1)
{
    for (const auto& s : panel.getStrips())
        if (s.kind == kind && (lane < 0 || s.lane == lane))
            return &s;
    return nullptr;
}

// A point of the strip's body: inside its bounds, outside its head and value box.
juce::Point<int> bodyOf (const MixerStrip& s)
{
    return { juce::roundToInt (s.bounds.getX() + 3.0f), juce::roundToInt (s.valueBox.getY() - 4.0f) };
}
} // namespace

TEST (MixerHoverRoles, RolesOfThePanelsAreas)
{
    TarnelCompressorProcessor processor;
    setPlain (processor, "chainSize", 3.0f);
    setPlain (processor, slotParameterId ("slotLane", 0), 1.0f);
    setPlain (processor, slotParameterId ("slotLane", 1), 2.0f);
    MixerPanel panel (processor);
    panel.setSize (1120, 782);
    panel.refreshFromParameters (true);

    const auto* drive = findStrip (panel, MixerStrip::Drive);
    const auto* laneSlot = findStrip (panel, MixerStrip::Slot, 1);
    const auto* seriesSlot = findStrip (panel, MixerStrip::Slot, 0);
    const auto* dry = findStrip (panel, MixerStrip::Dry);
    const auto* add = findStrip (panel, MixerStrip::Add);
    const auto* master = findStrip (panel, MixerStrip::Master);
    ASSERT_TRUE (drive && laneSlot && seriesSlot && dry && add && master);

    const auto& knob = panel.sendKnob (1);
    ASSERT_TRUE (knob.isVisible());
    EXPECT_EQ (mixerHoverId (panel, knob.getBounds().getCentre()), "mix_send");
    EXPECT_EQ (mixerHoverId (panel, panel.detachButton.getBounds().getCentre()), "mix_detach");
    EXPECT_EQ (mixerHoverId (panel, panel.closeButton.getBounds().getCentre()), "mix_close");
    EXPECT_EQ (mixerHoverId (panel, { 1, 1 }), "");

    EXPECT_EQ (mixerHoverId (panel, centreOf (laneSlot->valueBox)), "mix_mute");
    EXPECT_EQ (mixerHoverId (panel, centreOf (drive->valueBox)), "slot_bypass");
    EXPECT_EQ (mixerHoverId (panel, centreOf (laneSlot->header)), "mix_chip");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*drive)), "mix_drive");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*laneSlot)), "mix_return");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*seriesSlot)), "mix_series");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*dry)), "mix_dry");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*add)), "mix_add");
    EXPECT_EQ (mixerHoverId (panel, bodyOf (*master)), "mix_master");

    // Half-open rectangles: a knob's top-left pixel is inside, its right edge is not.
    const auto k = knob.getBounds();
    EXPECT_EQ (mixerHoverId (panel, k.getTopLeft()), "mix_send");
    EXPECT_NE (mixerHoverId (panel, { k.getRight(), k.getY() }), "mix_send");

    // A hidden SEND knob (lane 4 is unused) answers nothing of its own.
    EXPECT_FALSE (panel.sendKnob (4).isVisible());
    EXPECT_NE (mixerHoverId (panel, panel.sendKnob (4).getBounds().getCentre()), "mix_send");

    // Every answer is a role of the shared table.
    for (const auto& s : panel.getStrips())
        for (auto p : { centreOf (s.header), centreOf (s.valueBox), bodyOf (s) })
        {
            const auto role = mixerHoverId (panel, p);
            EXPECT_TRUE (role.isEmpty() || isControlRole (role)) << role;
        }
}
