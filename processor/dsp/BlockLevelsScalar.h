#pragma once

// The level scans of BlockLevels.h for the scalar build (KV5R_SCALAR_DSP): the same functions as
// plain loops over the samples, which give the same values (the maxima of finite magnitudes do
// not depend on their order, and the sums are added in sample order in both).

#include <algorithm>
#include <cmath>
#include <limits>

namespace blocklevels
{
inline float peakMagnitude (const float* data, int n) noexcept
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (data[i]));
    return p;
}

inline float peakMagnitude (const float* left, const float* right, int n) noexcept
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::max (std::abs (left[i]), std::abs (right[i])));
    return p;
}

inline float largest (const float* data, int n, float start) noexcept
{
    float p = start;
    for (int i = 0; i < n; ++i)
        p = std::max (p, data[i]);
    return p;
}

struct StereoLevels
{
    double sumOfMeanSquares = 0.0;
    double peak = 0.0;
};

inline StereoLevels stereoLevels (const float* left, const float* right, int n) noexcept
{
    double sum = 0.0, top = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double l = (double) left[i], r = (double) right[i];
        sum += (l * l + r * r) * 0.5;
        top = std::max (top, std::max (std::abs (l), std::abs (r)));
    }
    return { sum, top };
}

inline StereoLevels boundedStereoLevels (float* left, float* right, int n, float bound) noexcept
{
    double sum = 0.0, top = 0.0;
    for (int i = 0; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= bound ? left[i] : 0.0f;
        right[i] = std::abs (right[i]) <= bound ? right[i] : 0.0f;
        const double l = (double) left[i], r = (double) right[i];
        sum += (l * l + r * r) * 0.5;
        top = std::max (top, std::max (std::abs (l), std::abs (r)));
    }
    return { sum, top };
}

// Copies n samples, each one whose magnitude is not at most bound (beyond it, or not finite) as 0.
inline void copyWithin (const float* from, float* to, int n, float bound) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] = std::abs (from[i]) <= bound ? from[i] : 0.0f;
}

inline void copyFinite (const float* from, float* to, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] = std::isfinite (from[i]) ? from[i] : 0.0f;
}

struct ChannelPeaks
{
    float left = 0.0f, right = 0.0f;
};

constexpr float largestFinite = std::numeric_limits<float>::max();

// Every sample whose magnitude is not at most bound set to 0 (with the largest finite float, every
// one that is not finite).
inline ChannelPeaks cleanStereoWithTerms (float* left, float* right, float* pairs, double* terms, int n,
                                          float bound = largestFinite) noexcept
{
    ChannelPeaks peaks;
    for (int i = 0; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= bound ? left[i] : 0.0f;
        right[i] = std::abs (right[i]) <= bound ? right[i] : 0.0f;
        pairs[i] = std::max (std::abs (left[i]), std::abs (right[i]));
        peaks.left = std::max (peaks.left, std::abs (left[i]));
        peaks.right = std::max (peaks.right, std::abs (right[i]));
        if (terms != nullptr)
        {
            const double l = (double) left[i], r = (double) right[i];
            terms[i] = (l * l + r * r) * 0.5;
        }
    }
    return peaks;
}

// The scalar build has one form: wide is ignored.
inline ChannelPeaks cleanStereoWithTermsIn (bool, float* left, float* right, float* pairs, double* terms, int n,
                                            float bound = largestFinite) noexcept
{
    return cleanStereoWithTerms (left, right, pairs, terms, n, bound);
}

inline ChannelPeaks cleanStereo (float* left, float* right, float* pairs, int n) noexcept
{
    return cleanStereoWithTerms (left, right, pairs, nullptr, n);
}

inline ChannelPeaks channelPeaks (const float* left, const float* right, int n) noexcept
{
    ChannelPeaks peaks;
    for (int i = 0; i < n; ++i)
    {
        peaks.left = std::max (peaks.left, std::abs (left[i]));
        peaks.right = std::max (peaks.right, std::abs (right[i]));
    }
    return peaks;
}

inline StereoLevels levelsFromTerms (const double* terms, const float* pairs, int n) noexcept
{
    double sum = 0.0;
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        sum += terms[i];
        peak = std::max (peak, pairs[i]);
    }
    return { sum, (double) peak };
}

inline void zeroNonFinite (float* data, int n) noexcept
{
    copyFinite (data, data, n);
}
} // namespace blocklevels
