#pragma once

// The small numeric helpers every part of the DSP shares: π, the guard that turns a
// non-finite sample into silence, decibels with an explicit floor, and the one-pole
// coefficient 1 - exp(-1/samples).

#include <cmath>

namespace brovane
{
constexpr double pi = 3.14159265358979323846;

// x, or 0 when x is infinite or NaN.
inline double finiteOrZero (double x) noexcept { return std::isfinite (x) ? x : 0.0; }

// The level below which toDb reports its floor (-140 dB).
constexpr double toDbMinimumLinear = 1.0e-7;

// 20·log10(linear) in dB, or floorDb when linear is at or below 1e-7 (or NaN).
inline double toDb (double linear, double floorDb) noexcept
{
    return linear > toDbMinimumLinear ? 20.0 * std::log10 (linear) : floorDb;
}

// The step 1 - exp(-1/samples) of a one-pole follower whose time constant is the given number
// of samples (no guard: a product of zero gives 1, as the formula does).
inline double onePoleStep (double samples) noexcept { return 1.0 - std::exp (-1.0 / samples); }
} // namespace brovane
