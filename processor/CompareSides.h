#pragma once

// A/B compare: which side is shown, and the stored state of each side as it was last left.
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>

class CompareSides
{
public:
    bool isShowingSideB() const noexcept { return sideB; }

    // Stores current as the side now shown and returns the state to show for the other side
    // (a copy of current when that side was never stored). The side shown changes on show().
    const juce::ValueTree& leaveFor (bool toB, juce::ValueTree current)
    {
        auto& leaving = sideB ? storeB : storeA;
        auto& target = toB ? storeB : storeA;
        leaving = std::move (current);
        if (! target.isValid())
            target = leaving.createCopy();
        return target;
    }

    void show (bool toB) noexcept { sideB = toB; }

private:
    juce::ValueTree storeA, storeB;
    bool sideB = false;
};
