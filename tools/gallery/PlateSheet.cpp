/*
    Contact sheet "plates": the plate view of every circuit as the editor paints it (the plate
    resampled onto the design grid, the top bar, the logo, the link line and separators) at
    half size, in circuit order.
*/
#include "SheetRegistry.h"
#include "processor/dsp/CircuitRegistry.h"

#include "skin/PlatePainting.h"

namespace
{
juce::Image drawPlateSheet()
{
    constexpr float scale = 0.5f;
    constexpr int cellW = 560, cellH = 391, gap = 12;
    juce::Image sheet (juce::Image::RGB, 3 * cellW + 4 * gap, 3 * cellH + 4 * gap, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff505050));
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        brovane::plates::PlateCache cache;
        brovane::plates::LogoArt logo;
        brovane::plates::PlateFrame frame;
        frame.skin = brovane::circuitSkin (circuit);
        frame.makeupLinkVisible = true;

        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (scale).translated ((float) (gap + (circuit % 3) * (cellW + gap)),
                                                                         (float) (gap + (circuit / 3) * (cellH + gap))));
        brovane::plates::drawPlate (g, frame, cache, logo);
    }
    return sheet;
}

const gallery::SheetRegistration registration ("plates", [] { return drawPlateSheet(); });
} // namespace
