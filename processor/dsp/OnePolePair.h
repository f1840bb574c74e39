#pragma once

// Two OnePoleFilters of the same kind (a left and a right one) run side by side for a stretch
// of samples: their poles and states go into the lanes of a DoublePair, and store writes the
// states back. Each lane does what the filter's own process does, so the values are the same.

#include "DoublePair.h"
#include "OnePoleFilter.h"

struct OnePolePair
{
    DoublePair inputWeight, pole, state;
    bool highPass = false;

    OnePolePair (const OnePoleFilter& left, const OnePoleFilter& right) noexcept
        : inputWeight (DoublePair::lanes (1.0 - left.a, 1.0 - right.a))
        , pole (DoublePair::lanes (left.a, right.a))
        , state (DoublePair::lanes (left.state, right.state))
        , highPass (left.highPass) {}

    DoublePair process (DoublePair x) noexcept
    {
        const DoublePair low = inputWeight * x + pole * state;
        state = low;
        return highPass ? x - low : low;
    }

    void store (OnePoleFilter& left, OnePoleFilter& right) const noexcept
    {
        left.state = state.low();
        right.state = state.high();
    }
};
