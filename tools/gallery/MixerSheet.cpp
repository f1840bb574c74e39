/*
    Contact sheet "mixer": the parallel mixer docked over the editor at chain sizes 1, 3 (two
    slots sharing a lane), 6 and 10, and detached in a window of its own.
*/
#include "SheetRegistry.h"

#include "controls/MixerPanel.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/Typefaces.h"

namespace
{
constexpr float scale = 0.75f;

// Sets a parameter from its plain value, such as 3.5 for a drive. The host call takes 0..1, hence
// the conversion through the parameter's own range. An id the processor doesn't have is skipped
// without a message.
void set (TarnelCompressorProcessor& p, const juce::String& id, float plain)
{
    if (auto* param = p.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

struct Setup
{
    int chainSize;
    // One lane per slot in chain order; 0 puts a slot in series, and slots past the end of the
    // list get 0.
    std::vector<int> lanes;
    bool detached;
    const char* caption;
};

// Builds a fresh processor and panel for each setup, so no setting carries over from one picture
// to the next.
juce::Image drawPanel (const Setup& setup)
{
    TarnelCompressorProcessor processor;
    set (processor, "chainSize", (float) setup.chainSize);
    for (int s = 0; s < 10; ++s)
    {
        set (processor, slotParameterId ("slotLane", s), (float) (s < (int) setup.lanes.size() ? setup.lanes[(size_t) s] : 0));
        // Steps of 4 modulo 9 run through 0, 4, 8, 3, 7, 2, 6, 1, 5, so the first nine slots show
        // nine different circuits and the tenth starts again at 0.
        set (processor, slotParameterId ("circuitType", s), (float) ((s * 4) % 9));
    }
    // Slot indices count from 0, so this bypasses the slot that the captions call slot 2.
    set (processor, slotParameterId ("slotBypass", 1), 1.0f);
    set (processor, "sectionDrive1", 3.5f);
    set (processor, "sectionOut1", -2.0f);
    set (processor, "sectionDry1", 0.5f);
    for (int lane = 1; lane <= 6; ++lane)
    {
        // Each lane gets its own setting: returns rise from 0.25 to 1.5 and sends fall from 0 to
        // -20 in steps of 4.
        set (processor, sectionLaneParameterId ("sectionRet", 1, lane), 0.25f * (float) lane);
        set (processor, sectionLaneParameterId ("sectionSend", 1, lane), -4.0f * (float) (lane - 1));
    }

    BrovaneLookAndFeel lookAndFeel;
    brovane::MixerPanel panel (processor);
    panel.setLookAndFeel (&lookAndFeel);
    panel.detached = setup.detached;
    if (setup.detached)
        panel.detachButton.setButtonText ("DOCK");
    panel.setSelectedSlot (0);
    panel.setSize (setup.detached ? 1040 : 1120, setup.detached ? 560 : 782);
    panel.refreshFromParameters (true);
    if (! panel.getStrips().empty())
        panel.hoverStrip = 2;

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        // A plain stand-in for the faceplate under the docked panel's dimmed surround.
        g.fillAll (juce::Colour (0xff6d6a63));
        panel.paintEntireComponent (g, false);
    }
    panel.setLookAndFeel (nullptr);
    return image;
}

juce::Image drawMixerSheet()
{
    const std::vector<Setup> setups {
        { 1, { 1 }, false, "docked, chain of 1" },
        { 3, { 1, 1, 2 }, false, "docked, chain of 3: slots 1 and 2 share lane 1, slot 3 on lane 2" },
        { 6, { 1, 2, 3, 4, 5, 6 }, false, "docked, chain of 6 (no ADD strip)" },
        { 10, { 1, 2, 3, 4, 5, 6, 1, 2, 0, 3 }, false, "docked, chain of 10: all columns spread evenly" },
        { 4, { 1, 2, 0, 2 }, true, "detached, chain of 4 (slot 3 in series)" },
    };

    // A cell holds the larger, docked panel at 0.75, which is 840 x 586.5, plus margin and
    // caption. Two columns by three rows give six places for the five setups; a seventh setup
    // would need a taller sheet.
    const float cellW = 1120.0f * scale + 20.0f, cellH = 782.0f * scale + 30.0f;
    juce::Image sheet (juce::Image::ARGB, (int) (cellW * 2.0f + 10.0f), (int) (cellH * 3.0f + 10.0f), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2b2c2f));

    for (size_t i = 0; i < setups.size(); ++i)
    {
        const float x = 10.0f + (float) (i % 2) * cellW, y = 8.0f + (float) (i / 2) * cellH;
        g.setColour (juce::Colour (0xffd8d8d8));
        g.setFont (brovane::getFont (12.0f / 1.22f, 700));
        g.drawText (setups[i].caption, juce::Rectangle<float> (x, y, cellW, 18.0f), juce::Justification::centredLeft, true);
        g.drawImageTransformed (drawPanel (setups[i]), juce::AffineTransform::scale (scale).translated (x, y + 22.0f));
    }
    return sheet;
}

const gallery::SheetRegistration registration ("mixer", [] { return drawMixerSheet(); });
} // namespace
