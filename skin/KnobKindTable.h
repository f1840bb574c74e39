#pragma once

// Draw factors of the filmstrip kinds: the drawn frame's side is the knob size times this
// factor (kinds 11 and 12 also times the widget's art scale). 0 marks a kind without a strip.

#include <array>

namespace brovane
{
inline constexpr std::array<float, 18> filmstripDrawFactors {
    0.0f,    // 0
    1.556f,  // 1
    1.35f,   // 2
    0.0f,    // 3
    0.0f,    // 4
    1.526f,  // 5
    0.0f,    // 6
    1.4423f, // 7
    0.0f,    // 8
    1.599f,  // 9
    0.0f,    // 10
    1.4706f, // 11
    1.4365f, // 12
    0.0f,    // 13
    0.0f,    // 14
    0.0f,    // 15
    1.4f,    // 16
    2.0f,    // 17
};

// The widget's default cap scale for the art of kinds 11 and 12.
inline constexpr float defaultKnobArtScale = 1.27f;

// Dial images of kinds 14 and 15: side F = dialImageScale x s (x steppedDialScale for 15),
// with the knob centre at (0.5 - 0.0003, 0.5 - 0.0107) of the image.
inline constexpr float dialImageScale = 1.2f * 1.304f;
inline constexpr float steppedDialScale = 0.843f;
inline constexpr float dialImageOffsetX = 0.0003f;
inline constexpr float dialImageOffsetY = 0.0107f;
inline constexpr float steppedCapExtraRadians = 0.12688543f;

// The kind-6 backdrop: side 1.5 s, knob centre at (0.4997, 0.4893) of the image.
inline constexpr float backdropScale = 1.5f;
inline constexpr float backdropCentreX = 0.4997f;
inline constexpr float backdropCentreY = 0.4893f;
} // namespace brovane
