#pragma once

// Runs a circuit's block loop in the encoding it chose (see WideEncoding.h). body is a lambda,
// marked always_inline, that calls the loop (itself always_inline): the AVX instance below then
// holds its own copy of the loop in AVX's encoding, and the SSE2 call another in the baseline's.

#include "WideEncoding.h"

#if defined(KV5R_AVX_ENCODING)
template <typename Body>
__attribute__ ((target ("avx"), noinline)) void runInAvxEncoding (const Body& body) noexcept
{
    body();
}
#endif

template <typename Body>
inline void runInEncoding (bool wide, const Body& body) noexcept
{
#if defined(KV5R_AVX_ENCODING)
    if (wide)
    {
        runInAvxEncoding (body);
        return;
    }
#endif
    (void) wide;
    body();
}
