#pragma once

// Painting of the editor's plate view: the circuit's faceplate, resampled band by band onto the
// 1120 x 782 design grid into a cached image at the screen's pixel density, then the top bar,
// the logo and, in the normal layout, the output link line and the two column separators.
//
// The plate images are decoded once per style for the whole process. The cache belongs to one
// editor and is rebuilt only for another style, size or pixel scale; while a resize is under
// way (before the editor's pending-repaint time) a cache of the same style is drawn stretched.

#include "skin/CircuitSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brovane::plates
{
// The plate image of a skin style 0..8, decoded from its embedded data on first request and
// kept for the life of the module; an invalid image for a style outside 0..8 or data that does
// not decode (nothing is stored then).
const juce::Image& plateImageForStyle (int style);

// The plate image of the editor's current skin (circuit 0's skin when it is still null).
const juce::Image& circuitPlateImage (const CircuitSkin* currentSkin);

// The embedded (encoded) bytes of a style's plate; null and 0 for a style outside 0..8.
struct PlateBytes
{
    const void* data = nullptr;
    size_t size = 0;
};
PlateBytes embeddedPlateBytes (int style) noexcept;

// The embedded logo: its SVG text (paths only) and the 371 x 334 PNG rendered from it.
PlateBytes embeddedLogoSvg() noexcept;
PlateBytes embeddedLogoPng() noexcept;

// Decodes plate bytes (PNG checked chunk by chunk first, or JPEG); invalid when they do not decode.
juce::Image decodePlateImage (const void* data, size_t numBytes);

// The editor's resampled plate and what it was made for.
struct PlateCache
{
    juce::Image image;
    int style = -1;
    int width = 0, height = 0; // design units
    float scale = 0.0f;        // physical pixels per unit
    int rebuilds = 0;          // how often it has been made (for tests and diagnostics)
};

// The editor's logo: the SVG's drawable, else the fallback bitmap; loaded on the first paint.
struct LogoArt
{
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
    bool loaded = false;
};

// What one paint of the plate view reads from the editor.
struct PlateFrame
{
    const CircuitSkin* skin = nullptr; // the current skin; null paints circuit 0's
    bool expanded = false;             // EXPAND layout: no link line, no separators, a plain band under the knob row
    bool makeupLinkVisible = false;    // the -MAKEUP button is shown
    juce::uint32 now = 0;              // the framework's millisecond counter
    juce::uint32 pendingRepaintAt = 0; // the resize delay's end (0: none)
};

// The grid's size, in design units.
inline constexpr int gridWidth = 1120;
inline constexpr int gridHeight = 782;

// True when the cache cannot serve a paint of the style at the pixel scale.
bool plateCacheIsStale (const PlateCache& cache, int style, float pixelScale) noexcept;

// Builds the cache of a plate image for a style at a pixel scale (0.5..4).
void rebuildPlateCache (PlateCache& cache, const juce::Image& plate, int style, float pixelScale);

// Loads the logo from SVG text, else from the bitmap bytes (any registered image format).
void loadLogo (LogoArt& logo, const juce::String& svgText, const void* pngData, size_t pngSize);

// Paints the plate view in grid units with the embedded plate and logo.
void drawPlate (juce::Graphics& g, const PlateFrame& frame, PlateCache& cache, LogoArt& logo);

// The same with a given plate image (an invalid one fills the plate area with 0xff1a1a1a).
void drawPlate (juce::Graphics& g, const PlateFrame& frame, const juce::Image& plate, PlateCache& cache, LogoArt& logo);
} // namespace brovane::plates
