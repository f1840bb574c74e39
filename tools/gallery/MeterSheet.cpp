/*
    Contact sheet "meters": the needle meter of every circuit skin at -20, -10 and 0 dB with a
    3..6 dB target zone; the transfer graph with a filled history; the gain-reduction rails at
    0, 3, 10 and 30 dB with their markers and the level rails at -100, -20 and 0 dB; and the
    level history of a real processor that has rendered a tone burst.
*/
#include "SheetRegistry.h"
#include "ToneBurst.h"

#include "controls/HistoryPanel.h"
#include "controls/RailMeter.h"
#include "controls/VUMeter.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/CircuitSkin.h"
#include "skin/Typefaces.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace
{
constexpr int meterW = 612, meterH = 262;
constexpr float meterScale = 0.5f;

// Paints the component and its children into an image of its own size, with no window needed. The
// component must be given a size first. Where it paints nothing the image stays transparent, so
// the sheet's background shows through.
juce::Image snapshot (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xffd8d8d8));
    g.setFont (brovane::getFont (11.0f / 1.22f, 700));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

juce::Image drawMeterSheet()
{
    // A cell is the half-size meter plus a margin and caption space: 306 + 10 = 316 wide and 131 +
    // 22 = 153 high. Three columns make the sheet 968 wide.
    constexpr float cellW = meterW * meterScale + 10.0f, cellH = meterH * meterScale + 22.0f;
    const int width = (int) (cellW * 3.0f + 20.0f);
    // The 9 is the number of circuits and must follow numCircuits, or the graph row overlaps the
    // needle rows. Here 153 * 9 + 16 = 1393, and the 560 pixels below hold the graphs, rails and
    // history.
    const float needleRows = cellH * 9.0f + 16.0f;
    const int height = (int) (needleRows + 560.0f);
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2b2c2f));

    // Needle meters: one row per skin.
    const float levels[] = { -20.0f, -10.0f, 0.0f };
    for (int c = 0; c < numCircuits; ++c)
        for (int k = 0; k < 3; ++k)
        {
            brovane::VUMeter meter;
            meter.setSize (meterW, meterH);
            meter.skin = brovane::circuitSkin (c);
            meter.label = circuitInfo (c).displayName;
            meter.zoneVisible = true;
            meter.zoneLow = 3.0f;
            meter.zoneHigh = 6.0f;
            // Both values are set by hand because the snapshot follows at once, with no time for
            // one to follow the other.
            meter.shownValue = meter.value = levels[k];
            const juce::Point<float> at (10.0f + (float) k * cellW, 8.0f + (float) c * cellH);
            caption (g, juce::String (circuitInfo (c).displayName) + "  " + juce::String ((int) levels[k]) + " dB  zone 3..6 dB",
                     { at.x, at.y, cellW, 16.0f });
            g.drawImageTransformed (snapshot (meter), juce::AffineTransform::scale (meterScale).translated (at.x, at.y + 18.0f));
        }

    // Graph mode with ten seconds of history: a pumping level and its gain reduction.
    float y = needleRows;
    for (int c : { circuitStudioFET, circuitVintageVCA })
    {
        brovane::VUMeter meter;
        meter.setSize (meterW, meterH);
        meter.skin = brovane::circuitSkin (c);
        meter.graphMode = true;
        meter.curveThreshold = -24.0f;
        meter.curveRatio = 4.0f;
        meter.curveKnee = 0.3f;
        for (int i = 0; i < brovane::VUMeter::historyLength; ++i)
        {
            const float phase = (float) i / 40.0f;
            // The product of the sines stays within -1..1, so the input stays within -30..-6 dB, a
            // range that spans the -24 dB threshold.
            const float in = -18.0f + 12.0f * std::sin (phase) * std::sin (phase * 0.37f);
            // The output comes from the meter's own curve, so the curve settings must be made
            // before this loop. The three histories then agree, reduction being input minus
            // output.
            const float out = meter.curveOutput (in);
            meter.historyInput[(size_t) i] = in;
            meter.historyOutput[(size_t) i] = out;
            meter.historyReduction[(size_t) i] = in - out;
        }
        meter.historyWrite = 120;
        meter.inputLevel = -12.0f;
        meter.shownValue = -4.5f;
        const float x = 10.0f + (c == circuitStudioFET ? 0.0f : cellW);
        caption (g, juce::String ("graph mode, ") + circuitInfo (c).displayName, { x, y, cellW, 16.0f });
        g.drawImageTransformed (snapshot (meter), juce::AffineTransform::scale (meterScale).translated (x, y + 18.0f));
    }

    // Rails: gain reduction 0, 3, 10, 30 dB (markers 4 dB higher), levels -100, -20, 0 dB.
    {
        // The rails take the third column, beside the two graphs: 10 + 316 * 2 = 642. Four of
        // them, 74 wide at a pitch of 76, fit in its 316 pixels.
        const float x0 = 10.0f + cellW * 2.0f;
        caption (g, "rails: GR 0 / 3 / 10 / 30 dB, levels -100 / -20 / 0 dB", { x0, y, cellW, 16.0f });
        const float gr[] = { 0.0f, 3.0f, 10.0f, 30.0f };
        const float level[] = { -100.0f, -20.0f, 0.0f, -20.0f };
        for (int i = 0; i < 4; ++i)
        {
            brovane::GrRailMeter rails;
            rails.setSize (74, 130);
            rails.railA = gr[i];
            rails.railB = gr[i] * 0.7f;
            // Markers are held to 30 dB: a reduction of 10 puts this one at 14, while 30 would
            // give 34 and is cut to 30. Rail B runs at 0.7 of A with its marker 2 dB above.
            rails.peakA = juce::jmin (30.0f, gr[i] + 4.0f);
            rails.peakB = juce::jmin (30.0f, gr[i] * 0.7f + 2.0f);
            rails.levelLeft = level[i];
            rails.levelRight = level[i] - 6.0f;
            rails.levelPeakLeft = i == 3 ? -0.05f : level[i] + 3.0f;
            rails.levelPeakRight = level[i] - 2.0f;
            g.drawImageAt (snapshot (rails), (int) (x0 + (float) i * 76.0f), (int) y + 20);
        }
    }

    // The level history of a real processor after a tone burst, expanded with its keys.
    y += cellH + 20.0f;
    {
        // The panel is given plain pointers to the processor and the look-and-feel, so both are
        // declared before it and destroyed after it.
        TarnelCompressorProcessor processor;
        gallery::playToneBurst (processor);
        BrovaneLookAndFeel lookAndFeel;
        brovane::HistoryPanel panel;
        panel.setLookAndFeel (&lookAndFeel);
        panel.history = &processor;
        panel.setSize (width - 20, 300);
        panel.setExpanded (true);
        // Must match the threshold that playToneBurst sets on the processor; the panel and the
        // caption are given it by hand.
        panel.thresholdLevel = -30.0f;
        caption (g, "level history: 8 s of a 220 Hz tone burst through KV-D1 at -30 dB threshold, ratio 6",
                 { 10.0f, y, (float) width, 16.0f });
        g.drawImageAt (snapshot (panel), 10, (int) y + 18);
        panel.setLookAndFeel (nullptr);
    }
    return sheet;
}

const gallery::SheetRegistration registration ("meters", [] { return drawMeterSheet(); });
} // namespace
