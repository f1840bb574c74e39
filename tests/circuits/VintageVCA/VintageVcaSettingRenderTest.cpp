// The KV-4K over its stepped settings stays within 1e-5 (-100 dBFS) of stored renders sample by
// sample, whatever lengths the calls come in. The stored samples were written by the plain
// implementation the faster paths replace; the processor-level references reach only one
// setting, so this is the guard on the hold's attack, release, tracking and automatic paths.
//
// Regenerate only after an intended change of the sound:
//     KV5R_WRITE_VINTAGE_VCA_REFERENCES=1 build/tests/circuits/VintageVCA/test_circuit_vintagevca --gtest_filter='VintageVcaRenders.*'
// which rewrites tests/circuits/VintageVCA/references/settings.f32 in the source tree.

#include "VintageVcaSettingRenders.h"
#include "support/StoredRenders.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintageVcaRenders;

namespace
{
constexpr double tolerance = 1.0e-5;
constexpr int referenceCall = 512;
constexpr std::array<int, 3> callLengths { 1, 37, 512 };

const char* referencePath() { return builtpaths::vintageVcaReferenceFile; }
} // namespace

TEST (VintageVcaRenders, EverySettingStaysWithinToleranceForEveryCallLength)
{
    checkStoredRenders (allCases(), (size_t) (2 * length), referencePath(), "KV5R_WRITE_VINTAGE_VCA_REFERENCES",
                        referenceCall, { callLengths.begin(), callLengths.end() }, "in calls of up to", tolerance,
                        render, nameOf);
}

// The stored renders are worth comparing against only if the settings really differ: finite,
// not silent, and no two cases alike.
TEST (VintageVcaRenders, SettingsGiveDistinctRenders)
{
    const auto cases = allCases();
    std::vector<double> loudRms;
    for (const auto& k : cases)
    {
        const auto samples = render (k, referenceCall);
        double sum = 0.0;
        for (size_t i = 2 * 250; i < 2 * 500; ++i) // the second half of the first loud stretch
            sum += (double) samples[i] * (double) samples[i];
        const double rms = std::sqrt (sum / 500.0);
        EXPECT_TRUE (std::isfinite (rms) && rms > 0.0) << nameOf (k);
        for (double other : loudRms)
            EXPECT_NE (rms, other) << nameOf (k) << " renders like an earlier case";
        loudRms.push_back (rms);
    }
}
