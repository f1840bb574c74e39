/*
 * Composes a contact sheet of 130-pixel cells, five columns by twelve rows, from art already saved
 * as PNG. Each multi-frame record in knobArtRecords fills one row, and the shared row counter then
 * places the three rows below it for kinds 14, 15 and 6. Drawing goes through the brovane
 * rendering functions, so the sheet shows their placement as well as the pictures.
 */
#include "ArtPreview.h"

#include "PngWriter.h"

#include "skin/KnobArtTable.h"
#include "skin/KnobRendering.h"

namespace artgen
{
bool writeKnobArtPreview (const juce::File& folder, const juce::File& output)
{
    auto load = [&folder] (brovane::KnobArtImage id) {
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (brovane::knobArtRecord (id).fileName));
    };

    constexpr int cell = 130, knob = 86;
    // The ends match the first and last frame of frameAngle. Frames of a 91-frame strip are 3
    // degrees apart, so 67.5 falls halfway between two of them.
    const float angles[] = { -135.0f, -67.5f, 0.0f, 67.5f, 135.0f };
    juce::Image sheet (juce::Image::ARGB, cell * 5, cell * 12, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff5a5c60));

    int row = 0;
    for (const auto& r : brovane::knobArtRecords)
    {
        // A skipped record must not advance row, or it would leave an empty band and push the dial
        // rows down.
        if (r.frames <= 1)
            continue;
        const auto strip = load (r.image);
        if (! strip.isValid())
            return false;
        for (int c = 0; c < 5; ++c)
        {
            const juce::Rectangle<float> box ((float) (c * cell), (float) (row * cell), (float) cell, (float) cell);
            brovane::drawKnobCap (g, r.kind, box, (float) knob, juce::degreesToRadians (angles[c]), 0, &strip);
        }
        ++row;
    }

    const auto back = load (brovane::KnobArtImage::dialBack), cap = load (brovane::KnobArtImage::dialCap);
    const auto stepped = load (brovane::KnobArtImage::steppedDialCap), top = load (brovane::KnobArtImage::dialTop);
    const auto backdrop = load (brovane::KnobArtImage::backdrop);
    for (int c = 0; c < 5; ++c)
    {
        const auto a = juce::degreesToRadians (angles[c]);
        const juce::Rectangle<float> box14 ((float) (c * cell), (float) (row * cell), (float) cell, (float) cell);
        brovane::drawKnobBackLayer (g, 14, box14, (float) knob * 0.8f, &back);
        brovane::drawKnobCap (g, 14, box14, (float) knob * 0.8f, a, 0, &cap);
        brovane::drawKnobTopLayer (g, 14, box14, (float) knob * 0.8f, &top, true);
        brovane::drawKnobPointerOverlay (g, box14, (float) knob * 0.8f, a);

        const auto box15 = box14.translated (0.0f, (float) cell);
        brovane::drawKnobBackLayer (g, 15, box15, (float) knob * 0.8f, &back);
        brovane::drawKnobCap (g, 15, box15, (float) knob * 0.8f, a, 0, &stepped);
        brovane::drawKnobTopLayer (g, 15, box15, (float) knob * 0.8f, &top, false);

        const auto box6 = box14.translated (0.0f, (float) (2 * cell));
        const auto side = 1.5f * (float) knob;
        // Puts the point 0.4997, 0.4893 of the picture on the cell centre: with side 129, the left
        // edge lies about 64.5 pixels left of it and the top about 63.1 above.
        g.drawImage (backdrop, { box6.getCentreX() - 0.4997f * side, box6.getCentreY() - 0.4893f * side, side, side });
        brovane::drawKnobTopLayer (g, 6, box6, (float) knob, nullptr, false);
    }

    return writePng (sheet, output, 6);
}
} // namespace artgen
