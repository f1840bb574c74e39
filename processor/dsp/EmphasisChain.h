#pragma once

// Five first-order high shelves in series: stage k adds g_k times its one-pole high-pass
// output, raising the band above its corner by 1 + g_k; the last stage can rise further, and
// an output scale follows. Designed from an amount 0..1 that scales every dB figure.

#include "OnePoleFilter.h"

#include <array>
#include <cstddef>

struct EmphasisChain
{
    static constexpr int numStages = 5;

    std::array<OnePoleFilter, numStages> stages {};
    std::array<double, numStages> gains {};
    double outputScale = 1.0;
    bool active = false;

    // Clears the stage states; keeps the design.
    void reset() noexcept
    {
        for (auto& s : stages)
            s.reset();
    }

    // One sample through the five stages and the output scale (owners call it while active).
    double process (double x) noexcept
    {
        double y = x;
        for (int k = 0; k < numStages - 1; ++k)
            y += gains[(size_t) k] * stages[(size_t) k].process (y);
        return (y + gains[numStages - 1] * stages[numStages - 1].process (y)) * outputScale;
    }
};

// Designs chain for five corner frequencies (Hz), a per-stage gain (dB), an extra gain of the
// last stage (dB), an output gain (dB) and an amount (0..1 scaling every gain) at sampleRate
// (Hz). Stage states are left untouched.
void designEmphasisChain (EmphasisChain& chain, const std::array<double, EmphasisChain::numStages>& bandFrequenciesHz,
                          double stageDb, double lastStageExtraDb, double outputDb, double amount,
                          double sampleRate) noexcept;
