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

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace fetModeRenders;

namespace
{
constexpr double tolerance = 1.0e-5;
constexpr int referenceCall = 512;
constexpr std::array<int, 3> callLengths { 1, 37, 512 };

const char* referencePath() { return KV5R_FET_MODE_REFERENCE_FILE; }
} // namespace

TEST (FetModeRenders, EveryModeStaysWithinToleranceForEveryCallLength)
{
    const auto cases = allCases();
    const size_t perCase = (size_t) (2 * length);

    if (std::getenv ("KV5R_WRITE_FET_MODE_REFERENCES") != nullptr)
    {
        std::ofstream out (referencePath(), std::ios::binary);
        for (const auto& k : cases)
        {
            const auto samples = render (k, referenceCall);
            out.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
        }
        SUCCEED() << "references written to " << referencePath();
        return;
    }

    std::ifstream in (referencePath(), std::ios::binary);
    ASSERT_TRUE (in.good()) << "no references in " << referencePath();
    std::vector<float> stored (perCase * cases.size());
    in.read (reinterpret_cast<char*> (stored.data()), (std::streamsize) (stored.size() * sizeof (float)));
    ASSERT_EQ ((size_t) in.gcount(), stored.size() * sizeof (float)) << "the reference file is short";

    for (size_t c = 0; c < cases.size(); ++c)
    {
        const float* reference = stored.data() + c * perCase;
        for (int call : callLengths)
        {
            const auto actual = render (cases[c], call);
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t i = 0; i < perCase; ++i)
            {
                const double d = std::abs ((double) actual[i] - (double) reference[i]);
                if (! (d <= worst)) // a NaN counts as the worst
                {
                    worst = std::isfinite (d) ? d : 1.0e30;
                    worstAt = i;
                }
            }
            EXPECT_LE (worst, tolerance) << nameOf (cases[c]) << " in calls of up to " << call
                                         << ": largest difference at sample " << worstAt / 2
                                         << (worstAt % 2 == 0 ? " left" : " right");
        }
    }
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
