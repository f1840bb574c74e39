#pragma once

// Side-chain filtering of the FET models, per channel: the high-pass control does not cut the
// lows, it tilts the detector's input toward the highs through five first-order shelves (and
// lowers the whole by the output gain), then an optional one-pole low-pass follows.

#include "FetModelTables.h"

#include "processor/dsp/EmphasisChain.h"
#include "processor/dsp/OnePoleFilter.h"

#include <array>

class FetSidechain
{
public:
    // Designs both channels for the high-pass control (Hz), the low-pass control (Hz) and the
    // base sample rate (Hz). Filter states are kept.
    void configure (const FetModelTables& tables, double highPassHz, double lowPassHz, double sampleRate) noexcept;
    // Clears the filter states.
    void reset() noexcept;

    // One side-chain sample of channel 0 (left) or 1 (right) through emphasis and low-pass.
    double process (double x, int channel) noexcept
    {
        if (emphasisOn)
            x = emphasis[(size_t) channel].process (x);
        if (lowPassOn)
            x = lowPass[(size_t) channel].process (x);
        return x;
    }

    bool isEmphasisOn() const noexcept { return emphasisOn; }
    bool isLowPassOn() const noexcept { return lowPassOn; }
    double getAmount() const noexcept { return amount; }
    const EmphasisChain& getEmphasis (int channel) const noexcept { return emphasis[(size_t) channel]; }

private:
    std::array<EmphasisChain, 2> emphasis {};
    std::array<OnePoleFilter, 2> lowPass {};
    bool emphasisOn = false;
    bool lowPassOn = false;
    double amount = 0.0;
};
