/*
    Contact sheet "bridge-art": the controller's art as the controller receives it, every
    picture decoded back from the Base64 of a real reply. Top: the nine faceplates. Then keys of
    a lamp-key and a hardware-key circuit idle, on and down with arrows -2..2; the gain-reduction
    and level rails empty and full; a fader strip; the VU base and overlay of three circuits with
    a needle drawn from the reply's geometry at 0, -10 and -20 dB; the threshold knob strip of
    every circuit, lent by a real editor (one processor, the editor made offscreen) and captioned
    with the control catalog's label, over its faceplate.
*/
#include "SheetRegistry.h"
#include "processor/dsp/CircuitRegistry.h"

#include "bridge/art/ArtRequest.h"
#include "bridge/art/ButtonArt.h"
#include "bridge/art/FaceplateArt.h"
#include "bridge/art/FaderStripArt.h"
#include "bridge/art/KnobStripArt.h"
#include "bridge/art/MeterFaceArt.h"
#include "bridge/art/RailArt.h"
#include "bridge/art/StripEncoding.h"

#include "bridge/ControlCatalog.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

namespace
{
using namespace brovane::art;

juce::Image decoded (const juce::var& reply, const char* key)
{
    juce::MemoryOutputStream bytes;
    juce::Base64::convertFromBase64 (bytes, reply.getProperty (key, {}).toString());
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getDataSize());
}

juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Base, needle at the reply's angle for the reading, overlay: as the controller composes them.
juce::Image composeMeter (const juce::var& reply, float dB)
{
    auto image = decoded (reply, "base").convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (image);
    const auto angles = reply["angles"];
    const auto angle = (float) (double) angles[juce::jlimit (0, 100, juce::roundToInt (-dB * 2.0f))];
    const float px = (float) (double) reply["pivotX"], py = (float) (double) reply["pivotY"];
    const float len = (float) (double) reply["needleLen"], width = (float) (double) reply["needleW"];
    g.setColour ((bool) reply["needleLight"] ? juce::Colour (0xffe8e8e8) : juce::Colour (0xff1a1208));
    g.drawLine (px, py, px + len * std::sin (angle), py - len * std::cos (angle), width);
    g.drawImageAt (decoded (reply, "overlay"), 0, 0);
    return image;
}

// The editor's threshold knob on slot 1 at the circuit, as "knob?" renders and encodes it.
juce::Image knobStrip (TarnelCompressorProcessor& processor, TarnelCompressorEditor& editor, int circuit, int frames)
{
    auto* type = processor.parameters.getParameter (slotParameterId ("circuitType", 0));
    type->setValueNotifyingHost (type->convertTo0to1 ((float) circuit));
    editor.updateControlVisibility();

    const auto source = editor.exportKnobArt ("threshold");
    if (source.knob == nullptr)
        return {};
    KnobStripContext context;
    context.role = "threshold";
    for (const auto& entry : brovane::buildControlCatalog (processor, 0))
        if (entry.role == context.role)
            context.label = entry.label;
    context.strip = readFilmstripRequest (parse (R"({"frames": )" + juce::String (frames) + "}"), false);
    context.circuit = source.circuit;
    context.expanded = source.expanded;
    context.hidden = source.hidden;
    context.plate = source.plate;
    context.knobOnGrid = source.knobOnGrid;

    juce::Image strip;
    const auto reply = renderKnobStrip (*source.knob, context, strip);
    writePictures (reply, { stripPicture (strip, false) });
    return decoded (reply, "strip");
}

void label (juce::Graphics& g, const juce::String& text, int x, int y)
{
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (13.0f);
    g.drawText (text, x, y, 600, 16, juce::Justification::centredLeft);
}

juce::Image drawBridgeArtSheet()
{
    constexpr int width = 1500;
    juce::Image sheet (juce::Image::RGB, width, 2000, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff404448));

    // Faceplates, 300 x 193 each, in circuit order.
    label (g, "plate? (circuits 0-8)", 10, 4);
    for (int c = 0; c < numCircuits; ++c)
        g.drawImageAt (decoded (buildPlateArt (parse (R"({"w": 290, "h": 186, "circuit": )" + juce::String (c) + "}"), 0), "image"),
                       10 + (c % 5) * 296, 22 + (c / 5) * 192);

    // Keys: circuit 3 (lamp key) and circuit 1 (hardware key), idle / on / down by arrows.
    int y = 414;
    label (g, "button? circuits 3 and 1: idle, on, down; arrows -2..2", 10, y - 18);
    int x = 10;
    for (int circuit : { 3, 1 })
        for (const char* state : { "", "on", "down" })
            for (int arrow = -2; arrow <= 2; ++arrow)
            {
                const auto reply = buildButtonArt (parse (R"({"label": "GR", "w": 44, "h": 44, "pad": 4, "state": ")" + juce::String (state)
                                                          + R"(", "arrow": )" + juce::String (arrow) + R"(, "circuit": )" + juce::String (circuit) + "}"),
                                                   0);
                g.drawImageAt (decoded (reply, "image"), x, y);
                x += 46;
                if (x > width - 50)
                {
                    x = 10;
                    y += 48;
                }
            }

    // Rails and a fader strip.
    y += 70;
    label (g, "rail? gr empty/full, level empty/full;  fader? 7 frames", 10, y - 18);
    x = 10;
    for (const char* kind : { "gr", "level" })
    {
        const auto reply = buildRailArt (parse (R"({"kind": ")" + juce::String (kind) + "\"}"));
        g.drawImageAt (decoded (reply, "empty"), x, y);
        g.drawImageAt (decoded (reply, "full"), x + 26, y);
        x += 60;
    }
    const auto fader = decoded (buildFaderArt (parse (R"({"frames": 7})")), "strip");
    for (int i = 0; i < 7; ++i)
        g.drawImage (fader, 140 + i * 180, y, 176, 112, 0, i * 112, 176, 112);

    // VU faces of three circuits at 0, -10 and -20 dB.
    y += 200;
    label (g, "art? circuits 3, 1, 2 at 0, -10, -20 dB (base, needle from the reply, overlay)", 10, y - 18);
    int row = 0;
    for (int circuit : { 3, 1, 2 })
    {
        const auto reply = buildMeterFaceArt (parse (R"({"circuit": )" + juce::String (circuit) + "}"), 0);
        int column = 0;
        for (float dB : { 0.0f, -10.0f, -20.0f })
            g.drawImageAt (composeMeter (reply, dB), 10 + (column++) * 456, y + row * 228);
        ++row;
    }

    // Threshold knob strips, five frames of each circuit.
    y += 3 * 228 + 20;
    label (g, "knob? threshold of the editor, circuits 0-8, 5 frames (strip decoded from JPEG)", 10, y - 18);
    TarnelCompressorProcessor processor;
    TarnelCompressorEditor editor (processor);
    for (int c = 0; c < numCircuits; ++c)
    {
        const auto strip = knobStrip (processor, editor, c, 5);
        for (int i = 0; i < 5; ++i)
            g.drawImage (strip, 10 + (c % 2) * 740 + i * 146, y + (c / 2) * 116, 146, 112, 15, i * 112, 146, 112);
    }
    return sheet;
}

const gallery::SheetRegistration registration ("bridge-art", [] { return drawBridgeArtSheet(); });
} // namespace
