/*
    Helpers of the meter and mixer tests: synthetic mouse events aimed at a component.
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

inline juce::MouseWheelDetails wheelBy (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    return wheel;
}
} // namespace metertest
