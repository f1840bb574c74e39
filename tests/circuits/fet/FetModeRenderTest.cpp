// Both FET models over their ratio sets, all buttons and the continuous grid stay within 1e-5
// (-100 dBFS) of stored renders sample by sample, whatever lengths the calls come in. The
// stored samples were written by the plain implementation the faster paths replace; the
// processor-level references reach only the continuous ratio, so this is the guard on the
// mode-dependent paths of the detector, the conditioning and the gain cell.
//
// Regenerate only after an intended change of the sound:
//     KV5R_WRITE_FET_MODE_REFERENCES=1 build/tests/circuits/fet/kv5r_circuit_fet_tests --gtest_filter='FetModeRenders.*'
// which rewrites tests/circuits/fet/references/modes.f32 in the source tree.

#include "FetModeRenders.h"
#include "support/StoredRenders.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fetModeRenders;

namespace
{
constexpr double tolerance = 1.0e-5;
constexpr int referenceCall = 512;
constexpr std::array<int, 3> callLengths { 1, 37, 512 };

const char* referencePath() { return builtpaths::fetModeReferenceFile; }
} // namespace

TEST (FetModeRenders, EveryModeStaysWithinToleranceForEveryCallLength)
{
    checkStoredRenders (allCases(), (size_t) (2 * length), referencePath(), "KV5R_WRITE_FET_MODE_REFERENCES",
                        referenceCall, { callLengths.begin(), callLengths.end() }, "in calls of up to", tolerance,
                        render, nameOf);
}

// The stored renders are worth comparing against only if the modes really differ and compress.
TEST (FetModeRenders, ModesGiveDistinctCompressedRenders)
{
    const auto cases = allCases();
    std::vector<double> loudRms;
    for (size_t c = 0; c < cases.size(); ++c)
    {
        const auto samples = render (cases[c], referenceCall);
        double sum = 0.0;
        for (size_t i = 0; i < 2 * 500; ++i) // the first loud stretch
            sum += (double) samples[i] * (double) samples[i];
        const double rms = std::sqrt (sum / 1000.0);
        EXPECT_TRUE (std::isfinite (rms) && rms > 0.0) << nameOf (cases[c]);
        for (double other : loudRms)
            EXPECT_NE (rms, other) << nameOf (cases[c]) << " renders like an earlier case";
        loudRms.push_back (rms);
    }
}
