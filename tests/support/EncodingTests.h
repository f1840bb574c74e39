#pragma once

// Encoding tests: each SIMD encoding above the baseline in a test of its own (a value-
// parameterised test over encodingtest::widerEncodings or a part of it), run against the
// baseline form (SSE2, or plain doubles in the scalar build). An encoding the build or the
// processor lacks is reported as skipped, never passed.

#include "processor/dsp/SimdEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace encodingtest
{
inline constexpr SimdEncoding widerEncodings[] = { SimdEncoding::avx, SimdEncoding::avx2, SimdEncoding::avx512 };

// "AVX", "AVX2", "AVX512": the parameter's part of the test name.
inline std::string nameOf (const testing::TestParamInfo<SimdEncoding>& info)
{
    std::string name = encodingName (info.param);
    name.erase (std::remove (name.begin(), name.end(), '-'), name.end());
    return name;
}

// The encoding a component whose widest form is widest runs in when held to ceiling here.
inline SimdEncoding expectedEncoding (SimdEncoding ceiling, SimdEncoding widest)
{
    return widestEncoding (std::min (ceiling, widest));
}
} // namespace encodingtest

// Ends the test as skipped when this build or processor has no code for the encoding.
#define KV5R_SKIP_WITHOUT_ENCODING(encoding)                                                                                             \
    do                                                                                                                                   \
    {                                                                                                                                    \
        if (! encodingAvailable (encoding))                                                                                              \
            GTEST_SKIP() << "no " << encodingName (encoding) << (buildHasEncoding (encoding) ? " on this processor" : " in this build"); \
    } while (false)

// Declares the value-parameterised suite Suite over the encodings given (those of the component
// under test above the baseline), one test per encoding, named after it.
#define KV5R_ENCODING_TEST_SUITE(Suite, ...)                  \
    class Suite : public testing::TestWithParam<SimdEncoding> \
    {                                                         \
    };                                                        \
    INSTANTIATE_TEST_SUITE_P (Encodings, Suite, testing::Values (__VA_ARGS__), encodingtest::nameOf)
