#pragma once

// Circuits that keep a second encoding of their block loop for processors with AVX (the same
// operations in the three-operand form, no wider values and no fused multiply-add, so the same
// results) compile it where KV5R_AVX_ENCODING is defined and take it where avxEncodingAvailable.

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
