// The stereo oversampler against two single-channel ones: the same values to the bit, with
// both filter sets, on the SSE2 path and (where the processor has it) the AVX one, through a
// cutoff change while running, and after reset.
#include "processor/dsp/Oversampler4x.h"
#include "processor/dsp/Oversampler4xStereo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A step in the cutoff halfway, as a model that changes it while running would make.
void expectSameAsTwoChannels (double rate, bool widePath)
{
    Oversampler4x left, right;
    Oversampler4xStereo stereo;
    stereo.allowWidePath (widePath);
    for (Oversampler4x* os : { &left, &right })
    {
        os->setCutoff (0.145);
        os->prepare (rate);
    }
    stereo.setCutoff (0.145);
    stereo.prepare (rate);
    ASSERT_EQ (stereo.getLatency(), left.getLatency());

    unsigned state = 99u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    };

    for (int i = 0; i < 3000; ++i)
    {
        if (i == 1500)
        {
            left.setCutoff (0.2);
            right.setCutoff (0.2);
            stereo.setCutoff (0.2);
        }
        if (i == 2500)
        {
            left.reset();
            right.reset();
            stereo.reset();
        }

        const double inL = next(), inR = (i % 7 == 0) ? 0.0 : next();
        double upL[4], upR[4], upStereoL[4], upStereoR[4];
        left.upsample (inL, upL);
        right.upsample (inR, upR);
        stereo.upsample (inL, inR, upStereoL, upStereoR);
        for (int j = 0; j < 4; ++j)
        {
            ASSERT_EQ (upStereoL[j], upL[j]) << rate << " Hz, wide " << stereo.usesWidePath() << ", sample " << i;
            ASSERT_EQ (upStereoR[j], upR[j]) << rate << " Hz, wide " << stereo.usesWidePath() << ", sample " << i;
            // Something other than the interpolated values comes back, as a nonlinear stage would give.
            upL[j] = upStereoL[j] = std::tanh (2.0 * upL[j]);
            upR[j] = upStereoR[j] = std::tanh (3.0 * upR[j]);
        }

        double outL = 0.0, outR = 0.0;
        stereo.downsample (upStereoL, upStereoR, outL, outR);
        ASSERT_EQ (outL, left.downsample (upL)) << rate << " Hz, wide " << stereo.usesWidePath() << ", sample " << i;
        ASSERT_EQ (outR, right.downsample (upR)) << rate << " Hz, wide " << stereo.usesWidePath() << ", sample " << i;
    }
}
} // namespace

TEST (Oversampler4xStereo, EqualsTwoChannelsWithEitherFilterSet)
{
    for (bool widePath : { false, true })
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            expectSameAsTwoChannels (rate, widePath);
}
