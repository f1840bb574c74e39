/*
    Contact sheet "chainbar": the editor's chain bar over a processor, painted by its own
    components at scale 2: four slots in series (">" between the chips, the second slot
    bypassed, the third selected), the same four as one parallel split ("+" between the chips,
    "PARALLEL" lit, the MIXER button), and ten slots scrolled to the last one.
*/
#include "SheetRegistry.h"

#include "editor/ChainBar.h"
#include "editor/ChainEditing.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/Typefaces.h"

namespace
{
constexpr float pixelScale = 2.0f;
constexpr int labelWidth = 110, rowHeight = 50;

void setPlain (TarnelCompressorProcessor& p, const juce::String& id, float plain)
{
    if (auto* parameter = p.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// One chain bar with its own components, as the editor holds them.
struct BarOnPlate
{
    juce::Component plate;
    juce::Viewport viewport;
    PainterComponent content;
    juce::OwnedArray<juce::TextButton> chips;
    juce::TextButton add { "+" }, remove { "-" }, laneMode { "SERIES" }, mixer { "MIXER" };
    int selected = 0;
    ChainBar bar;

    BarOnPlate (TarnelCompressorProcessor& p, juce::LookAndFeel& lookAndFeel)
        : bar (p, { plate, viewport, content, chips, add, remove, laneMode, mixer }, selected)
    {
        plate.setLookAndFeel (&lookAndFeel);
        plate.setBounds (0, 0, 1120, 782);
        plate.addAndMakeVisible (viewport);
        bar.setUp (nullptr);
    }
    ~BarOnPlate() { plate.setLookAndFeel (nullptr); }
};

juce::Image drawChainBarSheet()
{
    BrovaneLookAndFeel lookAndFeel;
    TarnelCompressorProcessor processor;
    const int circuits[] = { 6, 0, 5, 8, 1, 2, 3, 4, 7, 0 };
    for (int slot = 0; slot < 10; ++slot)
        setPlain (processor, slotParameterId ("circuitType", slot), (float) circuits[slot]);

    const int width = labelWidth + brovane::chain::viewWidth + 16, height = 3 * rowHeight + 10;
    juce::Image sheet (juce::Image::ARGB, (int) (width * pixelScale), (int) (height * pixelScale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.fillAll (juce::Colour (0xff2a2a2c));

    const auto drawRow = [&] (int row, const char* label, int slots, bool parallel, int select) {
        setPlain (processor, "chainSize", (float) slots);
        setPlain (processor, slotParameterId ("slotBypass", 1), row == 0 ? 1.0f : 0.0f);
        brovane::chain::setParallelLanes (processor, parallel);

        BarOnPlate bar (processor, lookAndFeel);
        bar.bar.refreshChainBar();
        bar.bar.selectSlot (select);

        const int y = 10 + row * rowHeight;
        g.setColour (juce::Colours::white);
        g.setFont (brovane::getFont (13.0f / 1.22f, 700));
        g.drawText (label, 8, y, labelWidth - 12, 34, juce::Justification::centredLeft);

        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (labelWidth, y);
        g.setColour (juce::Colour (0xff3a3936));
        g.fillRect (0, 0, brovane::chain::viewWidth, 34);
        bar.viewport.paintEntireComponent (g, true);
    };

    drawRow (0, "SERIES", 4, false, 2);
    drawRow (1, "PARALLEL", 4, true, 0);
    drawRow (2, "10, SCROLLED", 10, false, 9);
    return sheet;
}

const gallery::SheetRegistration registration ("chainbar", [] { return drawChainBarSheet(); });
} // namespace
