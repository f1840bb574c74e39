#pragma once

// The two 19-stop tables of the brushed-metal sheen: angle in degrees (0 at 9 o'clock,
// growing clockwise) and colour. The warm table lights kind-0 centre caps, the cool one kind 4.

#include <array>
#include <cstdint>

namespace brovane
{
struct SheenStop
{
    float angleDegrees;
    std::uint32_t argb;
};

using SheenTable = std::array<SheenStop, 19>;

inline constexpr SheenTable warmSheenTable { {
    { 0.0f, 0xff6d675e },
    { 12.0f, 0xffa09a90 },
    { 36.0f, 0xffe4e0d9 },
    { 58.0f, 0xfffbfaf7 },
    { 78.0f, 0xffd8d3cb },
    { 94.0f, 0xff948e85 },
    { 108.0f, 0xff6b655d },
    { 124.0f, 0xff948e85 },
    { 148.0f, 0xffd2cdc5 },
    { 172.0f, 0xfff4f2ed },
    { 196.0f, 0xffcdc8c0 },
    { 212.0f, 0xff8f8980 },
    { 230.0f, 0xff635e57 },
    { 248.0f, 0xff8f8980 },
    { 272.0f, 0xffc9c4bc },
    { 298.0f, 0xfff0eee9 },
    { 318.0f, 0xffd4cfc7 },
    { 340.0f, 0xff9b958c },
    { 360.0f, 0xff6d675e },
} };

inline constexpr SheenTable coolSheenTable { {
    { 0.0f, 0xffb9b9bf },
    { 17.0f, 0xffe9e9ec },
    { 33.0f, 0xfff3f3f5 },
    { 49.0f, 0xffc6c6cc },
    { 61.0f, 0xff9a9aa1 },
    { 88.0f, 0xffdcdce0 },
    { 104.0f, 0xfff1f1f3 },
    { 127.0f, 0xffb2b2b9 },
    { 141.0f, 0xff8f8f97 },
    { 168.0f, 0xffd4d4d9 },
    { 191.0f, 0xfff3f3f5 },
    { 212.0f, 0xffc0c0c6 },
    { 229.0f, 0xff96969e },
    { 258.0f, 0xffdedee2 },
    { 281.0f, 0xfff0f0f2 },
    { 305.0f, 0xffbcbcc2 },
    { 325.0f, 0xff93939b },
    { 344.0f, 0xffcfcfd4 },
    { 360.0f, 0xffb9b9bf },
} };
} // namespace brovane
