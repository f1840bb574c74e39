#pragma once

// Reading the keys of the controller's art requests. Every number arrives as whatever JSON
// gives (an integer, a fraction, a text, a huge exponent); it is read as a double, a value that
// is not finite takes the key's default, and only the limited value is turned into an int, so
// "w": 1e10 or "frames": -1e300 end at their limits instead of wrapping.

#include <juce_core/juce_core.h>

namespace brovane::art
{
// A number key: missing or not finite gives fallback; otherwise limited to lo..hi.
double readNumber (const juce::var& request, const juce::Identifier& key, double fallback, double lo, double hi);

// An integer key: read as readNumber does, then truncated toward zero (as the framework turns a
// fraction into an int).
int readInt (const juce::var& request, const juce::Identifier& key, int fallback, int lo, int hi);

// A flag key by the framework's conversion; missing gives fallback.
bool readFlag (const juce::var& request, const juce::Identifier& key, bool fallback);

// A text key by the framework's conversion; missing gives fallback.
juce::String readText (const juce::var& request, const juce::Identifier& key, const juce::String& fallback = {});

// The optional "pos" of a fader or knob request: the value as received when it is present,
// finite and at least 0 (an exact frame); -1 otherwise.
double readExactPosition (const juce::var& request);

// The "circuit" key of "art?", "plate?" and "button?": 0..8 as asked (above 8 meaning 8), or
// focusedCircuit (limited to 0..8) for a negative or missing value.
int chooseCircuit (const juce::var& request, int focusedCircuit);

// The limited size and frame count of a filmstrip request ("fader?", "knob?").
struct FilmstripRequest
{
    bool exact = false; // one frame at pos
    double pos = -1.0;  // the requested position as received, -1 when not exact
    int frames = 31;    // 1 for an exact frame, else 2..128
    int width = 176;    // frame width 32..512
    int height = 112;   // frame height 32..512
    bool alpha = false;

    int stripHeight() const noexcept { return height * frames; }
    // Position 0..1 that frame i shows.
    float framePosition (int i) const noexcept;
};
FilmstripRequest readFilmstripRequest (const juce::var& request, bool alphaDefault);
} // namespace brovane::art
