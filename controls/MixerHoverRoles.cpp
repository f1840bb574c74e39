/*
 * Finds the role under a point by testing the small controls first and the strips after them: SEND
 * knobs, buttons, then a strip's value box, head and body. The first hit wins, so the order
 * decides wherever areas overlap.
 */
#include "MixerHoverRoles.h"

#include "controls/MixerPanel.h"

namespace brovane
{
ControlRole mixerHoverId (MixerPanel& panel, juce::Point<int> point)
{
    // A hidden knob or button keeps its old bounds; only what shows answers.
    const auto over = [point] (const juce::Component& c) { return c.isVisible() && c.getBounds().contains (point); };

    for (int lane = 1; lane <= 6; ++lane)
        if (over (panel.sendKnob (lane)))
            return "mix_send";
    if (over (panel.detachButton))
        return "mix_detach";
    if (over (panel.closeButton))
        return "mix_close";

    const auto p = point.toFloat();
    const int index = panel.stripAt (p);
    // stripAt gives -1 between strips, which ends here as an empty role.
    if (index < 0 || index >= (int) panel.getStrips().size())
        return {};

    const auto& strip = panel.getStrips()[(size_t) index];
    const bool slotStrip = strip.kind == MixerStrip::Slot;
    if (strip.valueBox.contains (p))
        return slotStrip ? "mix_mute" : "slot_bypass";
    // Only Slot strips answer for their head; on other kinds the point falls through to the body's
    // role.
    if (slotStrip && strip.header.contains (p))
        return "mix_chip";

    switch (strip.kind)
    {
        case MixerStrip::Drive: return "mix_drive";
        case MixerStrip::Slot: return strip.lane != 0 ? "mix_return" : "mix_series";
        case MixerStrip::Dry: return "mix_dry";
        case MixerStrip::Add: return "mix_add";
        case MixerStrip::Master: return "mix_master";
        default: return {};
    }
}
} // namespace brovane
