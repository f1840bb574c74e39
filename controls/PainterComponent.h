/*
    A component whose whole painting is a function its owner supplies: the faceplate content,
    the chain bar's content and the FET ratio block are all of this kind. Without a function it
    paints nothing.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PainterComponent : public juce::Component
{
public:
    PainterComponent() = default;
    // The function goes first, so nothing it captured is reached during the rest of teardown.
    ~PainterComponent() override { paintFunction = nullptr; }

    // Called with the component's graphics on every paint; empty paints nothing.
    std::function<void (juce::Graphics&)> paintFunction;

    void paint (juce::Graphics& g) override
    {
        if (paintFunction)
            paintFunction (g);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PainterComponent)
};
