/*
 * Reads values out of a JSON request so that a missing key, or a request that is no object, yields
 * a default, and numbers end up inside a given range. The choice of circuit and the filmstrip
 * description are built on these readers.
 */
#include "ArtRequest.h"

#include "processor/dsp/CircuitRegistry.h"

#include <cmath>
#include <limits>

namespace brovane::art
{
double readNumber (const juce::var& request, const juce::Identifier& key, double fallback, double lo, double hi)
{
    double value = fallback;
    if (auto* object = request.getDynamicObject(); object != nullptr && object->hasProperty (key))
    {
        const double received = object->getProperty (key);
        // NaN must be stopped here, because the clamp below compares with it and would let it
        // through.
        if (std::isfinite (received))
            value = received;
    }
    // The fallback is clamped too, so it has to lie within lo to hi to come out unchanged.
    return juce::jlimit (lo, hi, value);
}

int readInt (const juce::var& request, const juce::Identifier& key, int fallback, int lo, int hi)
{
    // Clamping comes before the cast, so a huge number cannot overflow the int. Fractions are cut
    // towards zero: 40.9 gives 40.
    return (int) std::trunc (readNumber (request, key, fallback, lo, hi));
}

bool readFlag (const juce::var& request, const juce::Identifier& key, bool fallback)
{
    if (auto* object = request.getDynamicObject(); object != nullptr && object->hasProperty (key))
        return (bool) object->getProperty (key);
    return fallback;
}

juce::String readText (const juce::var& request, const juce::Identifier& key, const juce::String& fallback)
{
    if (auto* object = request.getDynamicObject(); object != nullptr && object->hasProperty (key))
        return object->getProperty (key).toString();
    return fallback;
}

double readExactPosition (const juce::var& request)
{
    const auto pos = readNumber (request, "pos", -1.0, -1.0, std::numeric_limits<double>::max());
    // Values between -1 and 0, such as -0.5, also become -1, the mark for "no exact position".
    return pos >= 0.0 ? pos : -1.0;
}

int chooseCircuit (const juce::var& request, int focusedCircuit)
{
    const int asked = readInt (request, "circuit", -1, -1, numCircuits - 1);
    return isCircuitIndex (asked) ? asked : clampCircuitIndex (focusedCircuit);
}

float FilmstripRequest::framePosition (int i) const noexcept
{
    if (exact)
        return (float) juce::jmin (pos, 1.0);
    // With 31 frames, frame 15 sits at 15 / 30 = 0.5 and frame 30 at 1. A single frame would
    // divide by zero, so it gets 0.
    return frames > 1 ? (float) i / (float) (frames - 1) : 0.0f;
}

FilmstripRequest readFilmstripRequest (const juce::var& request, bool alphaDefault)
{
    FilmstripRequest r;
    r.pos = readExactPosition (request);
    r.exact = r.pos >= 0.0;
    // An exact position needs one picture, so "frames" is then ignored.
    r.frames = r.exact ? 1 : readInt (request, "frames", 31, 2, 128);
    r.width = readInt (request, "w", 176, 32, 512);
    r.height = readInt (request, "h", 112, 32, 512);
    r.alpha = readFlag (request, "alpha", alphaDefault);
    return r;
}
} // namespace brovane::art
