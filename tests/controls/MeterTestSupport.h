/*
    Helpers of the meter and mixer tests: synthetic mouse events aimed at a component, and a
    recorder of the areas a component asks to have repainted, with a check that what changed lies
    in them.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace metertest
{
// A mouse event at pos (component coordinates) with the given modifiers and click count.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &c, &c, now, pos, now, clicks, false);
}

// Records the areas a component asks to have repainted: the framework hands them to a
// component's cached image first. Install with setCachedComponentImage (which repaints the
// whole component once) and remove with setCachedComponentImage (nullptr).
struct RepaintRecorder : juce::CachedComponentImage
{
    RepaintRecorder (juce::RectangleList<int>& areas, const juce::Component& c)
        : asked (areas)
        , owner (c)
    {
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int>& asked;
    const juce::Component& owner;
};

// True when every pixel where images a and b differ lies in the areas.
inline bool differencesWithin (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& areas)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && ! areas.containsPoint ({ x, y }))
                return false;
    return true;
}

inline juce::MouseWheelDetails wheelBy (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    return wheel;
}
} // namespace metertest
