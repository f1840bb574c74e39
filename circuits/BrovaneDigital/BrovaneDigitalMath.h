#pragma once

// Inline exp and log for the KV-D1 sample loop. Both keep double precision (a few units in the
// last place, like the library's) but compile to straight-line arithmetic, so the loop runs
// without calls and the processor overlaps the work of neighbouring samples.
//  - exp: x = (64k + j)·ln2/64 + r with |r| <= ln2/128; 2^(j/64) from a table of correctly
//    rounded values, exp(r) by its Taylor series to r^5 (the next term is below 4e-17).
//  - log: x = 2^e·m with m in [√½, √2); log m = 2·atanh(s), s = (m - 1)/(m + 1), |s| < 0.172,
//    by its series to s^19 (the next term is below 1e-17).

#include <cstdint>
#include <cstring>
#include <limits>

namespace brovaneDigitalMath
{
// 2^(j/64), j = 0..63, each the double nearest the exact value.
constexpr double exp2Table[64] = {
    0x1.0000000000000p+0,
    0x1.02c9a3e778061p+0,
    0x1.059b0d3158574p+0,
    0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0,
    0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0,
    0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0,
    0x1.1a35beb6fcb75p+0,
    0x1.1d4873168b9aap+0,
    0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0,
    0x1.26b4565e27cddp+0,
    0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0,
    0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0,
    0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0,
    0x1.4160a21f72e2ap+0,
    0x1.44e086061892dp+0,
    0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0,
    0x1.4f9b2769d2ca7p+0,
    0x1.5342b569d4f82p+0,
    0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0,
    0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0,
    0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0,
    0x1.6dfb23c651a2fp+0,
    0x1.71f75e8ec5f74p+0,
    0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0,
    0x1.7e2f336cf4e62p+0,
    0x1.82589994cce13p+0,
    0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0,
    0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0,
    0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0,
    0x1.a5503b23e255dp+0,
    0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0,
    0x1.b33a2b84f15fbp+0,
    0x1.b7f76f2fb5e47p+0,
    0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0,
    0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0,
    0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0,
    0x1.da9e603db3285p+0,
    0x1.dfc97337b9b5fp+0,
    0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0,
    0x1.efa1bee615a27p+0,
    0x1.f50765b6e4540p+0,
    0x1.fa7c1819e90d8p+0,
};

// ln 2 split so that k·ln2High is exact for every |k| below 2^21.
constexpr double ln2High = 0x1.62e42fee00000p-1;
constexpr double ln2Low = 0x1.a39ef35793c76p-33;
constexpr double ln2 = 0x1.62e42fefa39efp-1;

inline uint64_t bitsOf (double x) noexcept
{
    uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline double doubleOf (uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// e^x. Below -708 it gives 0 (where the library gives a subnormal the audio flushes anyway),
// above 709 +infinity; NaN stays NaN.
inline double exp (double x) noexcept
{
    if (! (x > -708.0 && x < 709.0))
        return x != x ? x : (x > 0.0 ? std::numeric_limits<double>::infinity() : 0.0);

    // Round x·64/ln2 to the nearest integer k with the 1.5·2^52 shift.
    constexpr double shift = 0x1.8p52;
    const double kd = x * (64.0 / ln2) + shift;
    const int64_t k = (int64_t) (bitsOf (kd) - bitsOf (shift));
    const double n = kd - shift;
    const double r = (x - n * (ln2High / 64.0)) - n * (ln2Low / 64.0);

    const double p = 1.0 + r + r * r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0))));
    const double scale = doubleOf ((uint64_t) ((k >> 6) + 1023) << 52);
    return exp2Table[k & 63] * p * scale;
}

// ln x for a finite x of at least the smallest normal double.
inline double log (double x) noexcept
{
    const uint64_t b = bitsOf (x);
    int exponent = (int) (b >> 52) - 1023;
    double m = doubleOf ((b & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double series =
        1.0
        + z
              * (1.0 / 3.0
                 + z
                       * (1.0 / 5.0
                          + z
                                * (1.0 / 7.0
                                   + z
                                         * (1.0 / 9.0
                                            + z * (1.0 / 11.0 + z * (1.0 / 13.0 + z * (1.0 / 15.0 + z * (1.0 / 17.0 + z * (1.0 / 19.0)))))))));
    const double e = (double) exponent;
    return e * ln2High + (2.0 * s * series + e * ln2Low);
}
} // namespace brovaneDigitalMath
