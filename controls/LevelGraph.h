/*
    The level graph shared by the history panel and the VU meter's transfer graph: a palette
    picked by the skin's style, a small framed panel, and the painter of the decibel grid, its
    labels and the input, output and gain-reduction traces.
*/
#pragma once

#include "controls/DrawnText.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace brovane
{
struct CircuitSkin;

struct GraphPalette
{
    juce::Colour graphInk;    // grid, labels, input and output traces
    juce::Colour graphAccent; // gain-reduction trace and readout
    bool lightInk = false;    // light ink meant for a dark window
};

GraphPalette graphPaletteFor (const CircuitSkin& skin) noexcept;

// A framed, slightly shaded panel behind a plot.
void drawGraphPanel (juce::Graphics& g, const GraphPalette& palette, juce::Rectangle<float> r);

// Layers of drawLevelGraph, combined as bits.
enum LevelGraphLayer
{
    graphGrid = 1,
    graphTraces = 2,
    graphLabels = 4,
};

// Brightness 0..1 of the window under a point (x, y), for grid lines that stay readable.
using BrightnessProbe = std::function<float (float, float)>;

// Paints the level graph over area. The series (dB; any may be null) hold count values, read
// from start on (wrapping), oldest at the left. largeScale: a 48 dB range with labels at the
// right inside the area and a dashed line at marker (NaN for none); otherwise a 30 dB range
// with labels in a 28 px margin and time lines every timeLineStep values. readout adds
// "GR x dB" of current at the top right. The context's colour, font and clip are left as they
// were (an image drawn after it would take the alpha of a colour left behind).
void drawLevelGraph (juce::Graphics& g, juce::Rectangle<float> area, const GraphPalette& palette,
                     const float* input, const float* output, const float* reduction, int count, int start,
                     float current, int timeLineStep, bool largeScale, float marker,
                     const BrightnessProbe& probe, int layers, bool readout);

// The scale labels drawLevelGraph draws over area (with its grid or labels layer): the levels 0,
// -6, ... and, on the small scale, the caption "dB". Each stays inside area.
std::vector<DrawnText> levelGraphLabels (juce::Rectangle<float> area, bool largeScale);

// Perceived brightness sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2) of a colour, channels 0..1.
float perceivedBrightness (juce::Colour c) noexcept;
} // namespace brovane
