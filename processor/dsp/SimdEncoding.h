#pragma once

// The SIMD encodings the DSP code is written for, and the one place that asks the processor
// which of them it runs.
//
// Every vector form is written over the lane types of DoublePair.h (two doubles) and
// DoubleQuad.h (four): each lane takes the operations a plain double would, in the same order,
// and the project is built with -ffp-contract=off, so every encoding gives the values the scalar
// form gives, to the bit. The scalar build (KV5R_SCALAR_DSP) defines the lane types over plain
// doubles and compiles no intrinsics at all; otherwise (x86-64) the pair is SSE2, the x86-64
// baseline, and code for AVX, AVX2 and AVX-512 is compiled beside it (function by function, with
// the target attributes below) and taken where the processor has it.
//
// The encodings, narrowest first:
// - scalar: plain doubles (the scalar build's only one);
// - sse2: 128-bit pairs (the baseline every x86-64 processor runs);
// - avx: the same code in AVX's three-operand encoding, and 256-bit arithmetic on four doubles;
// - avx2: AVX2's 256-bit integer steps too (table reads, the exponent tricks of fastExp/fastLog);
// - avx512: the oversampler's block decimation in 512-bit registers.

// The build's form: KV5R_SCALAR_DSP is defined there in the scalar build.
#include "processor/dsp/DspForm.h"

#if ! defined(KV5R_SCALAR_DSP) && defined(__x86_64__) && defined(__GNUC__)
#define KV5R_SIMD 1
#endif

// The former names of the test and the checks: code still written against them would quietly
// leave its wider path out, so naming them is an error.
#if defined(__GNUC__)
#pragma GCC poison KV5R_AVX_ENCODING avxEncodingAvailable avx2Available avx512EncodingAvailable
#endif

// Templates written once for every lane type (double, DoublePair, DoubleQuad) are always
// inlined: inside a function compiled for a wider encoding they then take its encoding, where an
// instance of their own (for DoubleQuad too) would be compiled for the baseline.
#define KV5R_LANE_INLINE inline __attribute__ ((always_inline))

// Function attributes for code in a wider encoding than the baseline; empty in the scalar build,
// whose lane types need none.
#if defined(KV5R_SIMD)
#define KV5R_TARGET_AVX __attribute__ ((target ("avx")))
#define KV5R_TARGET_AVX2 __attribute__ ((target ("avx2")))
#define KV5R_TARGET_AVX512 __attribute__ ((target ("avx512f")))
// A function that works on DoubleQuads in AVX's or AVX2's encoding: flatten inlines the quad
// operations into it, and the templates written once over every lane type with them (a template
// instantiated for DoubleQuad is compiled for the baseline, which cannot take AVX code inline).
#define KV5R_QUADS_AVX __attribute__ ((target ("avx"), flatten))
#define KV5R_QUADS_AVX2 __attribute__ ((target ("avx2"), flatten))
#else
#define KV5R_TARGET_AVX
#define KV5R_TARGET_AVX2
#define KV5R_TARGET_AVX512
#define KV5R_QUADS_AVX
#define KV5R_QUADS_AVX2
#endif

enum class SimdEncoding
{
    scalar,
    sse2,
    avx,
    avx2,
    avx512
};

// The encoding every processor the build runs on has: the one the references are written in.
#if defined(KV5R_SIMD)
inline constexpr SimdEncoding baselineEncoding = SimdEncoding::sse2;
#else
inline constexpr SimdEncoding baselineEncoding = SimdEncoding::scalar;
#endif

// True when the build holds code for the encoding (whatever the processor runs).
constexpr bool buildHasEncoding (SimdEncoding e) noexcept
{
#if defined(KV5R_SIMD)
    (void) e;
    return true;
#else
    return e == SimdEncoding::scalar;
#endif
}

// True when the build holds code for the encoding and this processor runs it. Asks the
// processor's feature flags, which the runtime reads once at start-up: no system call.
inline bool encodingAvailable (SimdEncoding e) noexcept
{
    if (! buildHasEncoding (e))
        return false;
#if defined(KV5R_SIMD)
    switch (e)
    {
        case SimdEncoding::scalar:
        case SimdEncoding::sse2:
            return true;
        case SimdEncoding::avx:
            return __builtin_cpu_supports ("avx") != 0;
        case SimdEncoding::avx2:
            return __builtin_cpu_supports ("avx") != 0 && __builtin_cpu_supports ("avx2") != 0;
        case SimdEncoding::avx512:
            return __builtin_cpu_supports ("avx") != 0 && __builtin_cpu_supports ("avx512f") != 0;
    }
#endif
    return e == SimdEncoding::scalar;
}

// The widest encoding this processor runs, up to ceiling (never below the baseline). A component
// takes the widest one its code has up to the ceiling its owner (or a test) set.
inline SimdEncoding widestEncoding (SimdEncoding ceiling = SimdEncoding::avx512) noexcept
{
    if (ceiling >= SimdEncoding::avx512 && encodingAvailable (SimdEncoding::avx512))
        return SimdEncoding::avx512;
    if (ceiling >= SimdEncoding::avx2 && encodingAvailable (SimdEncoding::avx2))
        return SimdEncoding::avx2;
    if (ceiling >= SimdEncoding::avx && encodingAvailable (SimdEncoding::avx))
        return SimdEncoding::avx;
    return baselineEncoding;
}

inline const char* encodingName (SimdEncoding e) noexcept
{
    switch (e)
    {
        case SimdEncoding::scalar:
            return "scalar";
        case SimdEncoding::sse2:
            return "SSE2";
        case SimdEncoding::avx:
            return "AVX";
        case SimdEncoding::avx2:
            return "AVX2";
        case SimdEncoding::avx512:
            return "AVX-512";
    }
    return "?";
}

// Runs a block loop in AVX's encoding when avx is set (and the build has it), else in the
// baseline's. body is a lambda, marked always_inline, that calls the loop (itself always_inline):
// the AVX instance below then holds its own copy of the loop in AVX's encoding, and the baseline
// call another.
#if defined(KV5R_SIMD)
template <typename Body>
__attribute__ ((target ("avx"), noinline)) void runInAvxEncoding (const Body& body) noexcept
{
    body();
}
#endif

template <typename Body>
inline void runInEncoding (bool avx, const Body& body) noexcept
{
#if defined(KV5R_SIMD)
    if (avx)
    {
        runInAvxEncoding (body);
        return;
    }
#endif
    (void) avx;
    body();
}
