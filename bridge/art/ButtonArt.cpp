/*
    The key is a square centred in the picture, pad pixels in from its smaller side. Circuits of
    the lamp-key families (styles 0, 3, 5, 7 and 8) get the lamp key, lit when on or down; the
    others get the grey hardware key where their skin asks for hardware keys or their style is 4
    or 6, and the lamp key otherwise.
*/
#include "ButtonArt.h"

#include "ArtEncoding.h"
#include "ArtRequest.h"

#include "skin/Keys.h"

namespace brovane::art
{
void setFontWeightOverride (int arrow) noexcept
{
    // Both settings stay in force after the call, so every set needs its clear;
    // ScopedKeyLabelOverride pairs the two.
    keyLabelWeightOverride = 700;
    keyLabelArrow = arrow;
}

void clearFontWeightOverride() noexcept
{
    keyLabelWeightOverride = 0;
    keyLabelArrow = 0;
}

namespace
{
void paintKey (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> key, const juce::String& label,
               bool on, bool down, float fontSize)
{
    // The lamp families win over hardwareKeys: style 3 keeps the lamp key even with that flag set,
    // while style 1 gets the hardware key only with it.
    const int s = skin.style;
    const bool lampFamily = s == 0 || s == 3 || s == 5 || s == 7 || s == 8;
    if (! lampFamily && (skin.hardwareKeys || s == 4 || s == 6))
        drawHardwareKey (g, key, label, on, down, fontSize, s == 2, s == 4);
    else
        drawLampKey (g, key, label, on || down, skin, fontSize, 1.5f);
}
} // namespace

std::unique_ptr<ArtWork> makeButtonArt (const juce::var& request, int focusedCircuit)
{
    const auto label = readText (request, "label");
    const auto state = readText (request, "state");
    const int arrow = readInt (request, "arrow", 0, -2, 2);
    const int pad = readInt (request, "pad", 14, 0, 40);
    const int circuit = chooseCircuit (request, focusedCircuit);
    const bool alpha = readFlag (request, "alpha", true);
    const int w = readInt (request, "w", 112, 32, 512);
    const int h = readInt (request, "h", 112, 32, 512);
    // The match is exact and case-sensitive: "Down" is neither down nor on, and the reply then
    // gives the state as empty text.
    const bool down = state == "down";
    const bool on = state == "on";
    // The piece below keeps a reference to this skin and may run long after this function has
    // returned, so the skin has to outlive the work.
    const auto& skin = *circuitSkin (circuit);

    auto work = std::make_unique<PiecedArtWork>();
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "button");
    reply->setProperty ("ok", true);
    reply->setProperty ("label", label);
    reply->setProperty ("arrow", arrow);
    reply->setProperty ("state", down ? "down" : (on ? "on" : ""));
    reply->setProperty ("pad", pad);
    reply->setProperty ("circuit", circuit);
    reply->setProperty ("w", w);
    reply->setProperty ("h", h);
    reply->setProperty ("format", "png");
    reply->setProperty ("ink", colourHex (skin.ink));
    // Empty text keeps the key's place in the reply until writePictures fills it.
    reply->setProperty ("image", juce::String());
    work->reply = juce::var (reply);
    work->bytes = pictureBytes (w, h);

    // The piece is stored inside the work it points to, so a plain pointer is valid whenever the
    // piece runs.
    auto* self = work.get();
    work->pieces.push_back ([=, &skin] {
        juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            if (! alpha)
                g.fillAll (juce::Colour (0xff1a1a1a));

            // At 112 x 112 with pad 14 the side is 84, the key starts at (14, 14) and the label
            // size is 15.96. At 32 x 32 with pad 16 the side is 0 and no key is painted.
            const float side = (float) (juce::jmin (w, h) - 2 * pad);
            if (side > 0.0f)
            {
                const juce::Rectangle<float> key ((float) w / 2.0f - side / 2.0f, (float) h / 2.0f - side / 2.0f, side, side);
                // The limits take over for sides below about 63 and above about 126 pixels.
                const float fontSize = juce::jlimit (12.0f, 24.0f, side * 0.19f);
                // Lives just for this one paintKey call, so later key painting sees both settings
                // at 0.
                const ScopedKeyLabelOverride labelOverride (arrow);
                paintKey (g, skin, key, label, on, down, fontSize);
            }
        }
        self->pictures.push_back ({ "image", image, true });
    });
    return work;
}

juce::var buildButtonArt (const juce::var& request, int focusedCircuit)
{
    return finishNow (*makeButtonArt (request, focusedCircuit));
}
} // namespace brovane::art
