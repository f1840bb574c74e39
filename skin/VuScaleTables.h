#pragma once

// The printed VU scale: decibels to needle fraction, the needle's angle law and the tick
// values of the VU scale (mode 0) and the linear scale (mode 1).

#include <array>

namespace brovane
{
struct VuScalePoint
{
    float dB;
    float fraction;
};

inline constexpr std::array<VuScalePoint, 6> vuScaleTable { {
    { -50.0f, 0.0f },
    { -30.0f, 0.217f },
    { -20.0f, 0.355f },
    { -10.0f, 0.5f },
    { -5.0f, 0.732f },
    { 0.0f, 1.0f },
} };

// Needle travel either side of straight up, radians (27.7 degrees).
inline constexpr float vuNeedleHalfTravelRadians = 0.48345622f;

inline constexpr std::array<float, 6> vuMajorTicks { -50.0f, -30.0f, -20.0f, -10.0f, -5.0f, 0.0f };
inline constexpr std::array<float, 13> vuMinorTicks { -45.0f, -40.0f, -35.0f, -25.0f, -15.0f, -9.0f, -8.0f,
                                                      -7.0f, -6.0f, -4.0f, -3.0f, -2.0f, -1.0f };
inline constexpr std::array<float, 7> linearMajorTicks { -40.0f, -30.0f, -20.0f, -10.0f, 0.0f, 10.0f, 20.0f };
inline constexpr std::array<float, 6> linearMinorTicks { -35.0f, -25.0f, -15.0f, -5.0f, 5.0f, 15.0f };
} // namespace brovane
