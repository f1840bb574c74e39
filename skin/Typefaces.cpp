/*
    The Regular and Bold faces are compiled in as font data and turned into typefaces once.
    Fonts are built straight from the typeface handle: a font looked up by family name could
    resolve to a system copy of the family, which is exactly what this avoids.
*/
#include "Typefaces.h"

#include "KV5RFonts.h"
#include "KeptUntilShutdown.h"

#include <cmath>

namespace brovane
{
namespace
{
struct EmbeddedFaces
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;
};

// Kept until the framework shuts down: the faces' glyph outlines must go before its leak check.
const EmbeddedFaces& embeddedFaces()
{
    return keptUntilShutdown ([] {
        return EmbeddedFaces { juce::Typeface::createSystemTypefaceFor (kv5r_fonts::texgyreherosregular_otf,
                                                                        (size_t) kv5r_fonts::texgyreherosregular_otfSize),
                               juce::Typeface::createSystemTypefaceFor (kv5r_fonts::texgyreherosbold_otf,
                                                                        (size_t) kv5r_fonts::texgyreherosbold_otfSize) };
    });
}
} // namespace

juce::Typeface::Ptr getRegularTypeface()
{
    return embeddedFaces().regular;
}
juce::Typeface::Ptr getBoldTypeface()
{
    return embeddedFaces().bold;
}

juce::Font getFont (float height, int weight, float extraKerning)
{
    const auto& faces = embeddedFaces();
    juce::Font font (weight < 600 ? faces.regular : faces.bold);
    font = font.withHeight (height * 1.22f * 1.2f);

    // A non-finite factor would poison every glyph position; only a real one is applied.
    if (std::isfinite (extraKerning) && extraKerning != 0.0f)
        font = font.withExtraKerningFactor (extraKerning);

    return font;
}
} // namespace brovane
