/*
    The mixer's fader painter, shared with the controller bridge's fader art: the track slot,
    the unity ticks, and the cap (embedded art flattened onto an opaque body) with its blurred
    drop shadow. The cap and shadow images are built once per process on first use.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brovane
{
struct CircuitSkin;

// Paints a fader over its track rectangle at fraction 0..1 of the travel; a decibel fader
// has its unity mark at the middle, a gain fader at the fader law's unity.
void renderFaderArt (juce::Graphics& g, const CircuitSkin& skin, juce::Rectangle<float> track, float fraction,
                     bool decibelFader);

// The cap art: raw R, G, B, A bytes of width x height turned into an opaque RGB image in
// which every pixel with alpha below 128 takes 0xff46474c; invalid when the byte count is not
// width x height x 4.
juce::Image decodeFaderCap (const void* data, size_t numBytes, int width, int height);

// The embedded cap (123 x 196) and its shadow, built once.
const juce::Image& faderCapImage();
const juce::Image& faderCapShadow();

// Height of the cap as drawn 24 px wide.
float faderCapHeight() noexcept;
} // namespace brovane
