/*
    The face is laid out in a box of boxW x boxH pixels with a 16-pixel margin: the 1000 x 391
    design face as wide as the margin allows, no taller than the box, centred vertically. The
    base picture is the meter housing with the lit window and the printed scale; the overlay is
    the glass shading alone, transparent elsewhere. Both are cropped to the central outW columns,
    and every coordinate of the reply is in pixels of the cropped pictures.
*/
#include "MeterFaceArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "controls/VUMeter.h"
#include "skin/CircuitSkin.h"
#include "skin/VuFaces.h"

namespace brovane::art
{
namespace
{
// Needle angle in radians (clockwise from straight up) for a reading on the scale.
float needleAngleFor (float dB, int scaleMode) noexcept
{
    const float f = vuScaleFraction (dB, scaleMode);
    return (f * 55.4f - 27.7f) * 0.017453292f;
}
} // namespace

std::unique_ptr<ArtWork> makeMeterFaceArt (const juce::var& request, int focusedCircuit)
{
    const int circuit = chooseCircuit (request, focusedCircuit);
    const int boxW = readInt (request, "boxW", 560, 64, 2048);
    const int boxH = readInt (request, "boxH", 224, 32, 1024);
    const int outW = readInt (request, "outW", 448, 32, boxW);
    const float stroke = (float) readNumber (request, "stroke", 1.0, 0.5, 4.0);
    const float font = (float) readNumber (request, "font", 1.0, 0.5, 3.0);
    const bool fillFace = readFlag (request, "fillFace", false);

    const auto& skin = *circuitSkin (circuit);
    const int style = skin.style;
    const int scaleMode = style == 1 ? 1 : 0;

    const float availW = (float) juce::jmax (boxW - 32, 0);
    const float availH = (float) juce::jmax (boxH - 32, 0);
    const float faceH0 = juce::jmin (0.391f * availW, availH);
    const juce::Rectangle<float> face (16.0f, (float) juce::roundToInt ((availH - faceH0) / 2.0f + 16.0f),
                                       availW, (float) juce::roundToInt (faceH0));
    const auto window = fillFace ? juce::Rectangle<float> (16.0f, 16.0f, availW, availH) : face;
    const float m = juce::jmin (face.getWidth() / 1000.0f, face.getHeight() / 391.0f);
    const int cropLeft = (boxW - outW) / 2;
    const juce::Rectangle<int> crop (cropLeft, 0, outW, boxH);

    juce::Array<juce::var> angles;
    for (int i = 0; i <= 100; ++i)
        angles.add ((double) needleAngleFor (-0.5f * (float) i, scaleMode));

    auto work = std::make_unique<PiecedArtWork>();
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "art");
    reply->setProperty ("circuit", circuit);
    reply->setProperty ("w", outW);
    reply->setProperty ("h", boxH);
    reply->setProperty ("pivotX", (double) (face.getX() + face.getWidth() / 2.0f - (float) cropLeft));
    reply->setProperty ("pivotY", (double) (face.getY() + 1003.0f * m));
    reply->setProperty ("needleLen", (double) (846.0f * m));
    reply->setProperty ("needleW", (double) juce::jmax (0.0032f * face.getWidth(), 1.5f));
    reply->setProperty ("needleLight", style == 2);
    reply->setProperty ("faceX", (int) face.getX() - cropLeft);
    reply->setProperty ("faceY", (int) face.getY());
    reply->setProperty ("faceW", (int) face.getWidth());
    reply->setProperty ("faceH", (int) face.getHeight());
    reply->setProperty ("fillFace", fillFace);
    reply->setProperty ("stroke", (double) stroke);
    reply->setProperty ("font", (double) font);
    reply->setProperty ("ink", style == 2 ? "B9BBBE" : "5A4321");
    reply->setProperty ("angles", angles);
    reply->setProperty ("base", juce::String());
    reply->setProperty ("overlay", juce::String());
    work->reply = juce::var (reply);
    work->bytes = 2 * pictureBytes (boxW, boxH);

    auto* self = work.get();
    work->pieces.push_back ([=, &skin] {
        juce::Image base (juce::Image::RGB, boxW, boxH, true, juce::SoftwareImageType());
        {
            juce::Graphics g (base);
            drawMeterLadder (g, skin, juce::Rectangle<float> (0.0f, 0.0f, (float) boxW, (float) boxH));
            drawMeterBezel (g, window);
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (window.toNearestInt());
            drawMeterWindow (g, skin, window);
            drawVuFace (g, face, vuScaleColourFor (style), stroke, font, scaleMode);
        }
        self->pictures.push_back ({ "base", base.getClippedImage (crop), true });
    });
    work->pieces.push_back ([=] {
        juce::Image overlay (juce::Image::ARGB, boxW, boxH, true, juce::SoftwareImageType());
        {
            juce::Graphics g (overlay);
            g.reduceClipRegion (window.toNearestInt());
            drawNeedle (g, window);
        }
        self->pictures.push_back ({ "overlay", overlay.getClippedImage (crop), true });
    });
    return work;
}

juce::var buildMeterFaceArt (const juce::var& request, int focusedCircuit)
{
    return finishNow (*makeMeterFaceArt (request, focusedCircuit));
}
} // namespace brovane::art
