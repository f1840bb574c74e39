#pragma once

// Code with a second path for processors with AVX compiles it where KV5R_AVX_ENCODING is
// defined and takes it where avxEncodingAvailable. Some circuits keep their block loop a second
// time in AVX's three-operand encoding; the oversampler and KV-160's wet filter do two taps per
// 256-bit operation. Either way no fused multiply-add, and the same sums in the same order, so
// the results equal the SSE2 path's.

#if defined(__x86_64__) && defined(__GNUC__)
#define KV5R_AVX_ENCODING 1
#endif

// True when the processor runs AVX and the build has the second encoding.
inline bool avxEncodingAvailable() noexcept
{
#if defined(KV5R_AVX_ENCODING)
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}

// True when the processor also runs AVX-512 (its foundation instructions), which the
// oversampler's block decimation uses where it has them.
inline bool avx512EncodingAvailable() noexcept
{
#if defined(KV5R_AVX_ENCODING)
    return __builtin_cpu_supports ("avx512f") != 0;
#else
    return false;
#endif
}
