#pragma once

// Looks of the filmstrip knobs, one record per art kind. Sizes are diameters in units of the
// knob size s (the widget's knob size; the frame side is s times the kind's draw factor), so
// each strip sits in its frame exactly as the rendering code places it. Colours are ARGB.

#include <array>
#include <cstdint>

namespace artgen
{
enum class FaceMaterial
{
    gloss,     // moulded plastic with a specular spot
    warmMetal, // brushed metal, warm sheen table
    coolMetal, // brushed metal, cool sheen table
};

enum class PointerStyle
{
    none,
    line,   // a painted or filled line on the face
    groove, // an engraved groove: dark with a lit lower edge
    dot,    // a round dot
};

struct KnobDesign
{
    int kind;
    int frames;
    int frameSize;

    // Skirt: a wider disc under the body carrying a line; 0 for none.
    float skirtD;
    std::uint32_t skirtLight, skirtDark;
    int skirtRidges;
    std::uint32_t skirtLineColour;
    float skirtLineInner, skirtLineOuter, skirtLineWidth;

    // Body: the grip with its flutes or knurling.
    float bodyD;
    std::uint32_t bodyLight, bodyDark;
    int flutes;       // deep flutes around the edge (0 for none)
    int knurlRidges;  // fine knurl ridges (0 for none)
    float gripInnerD; // the flutes or knurl cover the ring outside this diameter

    // Face: the top of the cap.
    float faceD;
    FaceMaterial face;
    std::uint32_t faceLight, faceDark;

    // Pointer on the face (or through the body).
    PointerStyle pointer;
    std::uint32_t pointerColour;
    float pointerInner, pointerOuter, pointerWidth; // radii and width in units of s
};

inline constexpr std::array<KnobDesign, 9> knobDesigns { {
    // 1: black fluted knob, glossy top, white line (circuits 3 and 4).
    { 1, 91, 256, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      0.98f, 0xff2e2e31, 0xff050506, 28, 0, 0.80f,
      0.74f, FaceMaterial::gloss, 0xff2a2a2d, 0xff0b0b0c,
      PointerStyle::line, 0xfff4f4f2, 0.06f, 0.355f, 0.035f },
    // 2: black knob with a brushed silver insert and a black line.
    { 2, 91, 256, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      0.98f, 0xff303033, 0xff060607, 0, 120, 0.86f,
      0.62f, FaceMaterial::coolMetal, 0, 0,
      PointerStyle::groove, 0xff121214, 0.05f, 0.30f, 0.032f },
    // 5: charcoal skirted knob with a white skirt line (circuit 1).
    { 5, 91, 256, 1.0f, 0xff3a3a3e, 0xff141416, 72, 0xfff2f2f0, 0.36f, 0.49f, 0.03f,
      0.70f, 0xff38383c, 0xff0e0e10, 0, 90, 0.60f,
      0.58f, FaceMaterial::gloss, 0xff323236, 0xff101012,
      PointerStyle::none, 0, 0, 0, 0 },
    // 7: aluminium knob with a knurled grip and an engraved line (circuit 2).
    { 7, 91, 256, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      0.96f, 0xffd9d9da, 0xff6d6d72, 0, 96, 0.78f,
      0.76f, FaceMaterial::warmMetal, 0, 0,
      PointerStyle::groove, 0xff1a1a1c, 0.10f, 0.37f, 0.03f },
    // 9: large black skirted knob with a white line across skirt and cap (circuit 5).
    { 9, 91, 256, 1.0f, 0xff2c2c2e, 0xff060607, 0, 0xfff6f5f0, 0.33f, 0.48f, 0.034f,
      0.66f, 0xff333336, 0xff070708, 20, 0, 0.58f,
      0.56f, FaceMaterial::gloss, 0xff2e2e31, 0xff09090a,
      PointerStyle::line, 0xfff6f5f0, 0.12f, 0.27f, 0.03f },
    // 11: dark bakelite knob, deep flutes, cream line (circuit 6).
    { 11, 91, 256, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      1.0f, 0xff3a3229, 0xff0c0a08, 12, 0, 0.70f,
      0.72f, FaceMaterial::gloss, 0xff352d25, 0xff0e0c0a,
      PointerStyle::line, 0xffeae0c4, 0.08f, 0.47f, 0.045f },
    // 12: bakelite skirted knob with a cream dot.
    { 12, 91, 256, 1.0f, 0xff3b332a, 0xff0d0b09, 48, 0, 0, 0, 0,
      0.72f, 0xff3a3229, 0xff0c0a08, 16, 0, 0.60f,
      0.60f, FaceMaterial::gloss, 0xff352d25, 0xff0e0c0a,
      PointerStyle::dot, 0xffece2c6, 0.22f, 0.0f, 0.08f },
    // 16: dark anodised knob, knurled band, satin dark face, white line (circuit 8).
    { 16, 91, 256, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      0.96f, 0xff4a4d52, 0xff121315, 0, 110, 0.80f,
      0.74f, FaceMaterial::gloss, 0xff3b3e43, 0xff17181b,
      PointerStyle::line, 0xfff8f8f8, 0.16f, 0.36f, 0.034f },
    // 17: silver knob with a black groove, 31 positions.
    { 17, 31, 352, 0.0f, 0, 0, 0, 0, 0, 0, 0,
      0.96f, 0xffe2e3e6, 0xff7a7c82, 36, 0, 0.82f,
      0.78f, FaceMaterial::coolMetal, 0, 0,
      PointerStyle::groove, 0xff141416, 0.08f, 0.38f, 0.034f },
} };
} // namespace artgen
