/*
 * Builds the capsule icons from SVG path strings and hands them out by const reference. A request
 * goes through one shared IconPaths set, whose members are parsed as it is constructed, so callers
 * must treat the paths as read-only.
 */
#include "ButtonIcons.h"

#include "KeptUntilShutdown.h"

namespace brovane
{
namespace
{
// Each string is parsed by itself, so a leading relative "m" counts from the origin: "m15 14
// 5-5-5-5" runs from (15,14) to (20,9) to (15,4).
juce::Path parse (std::initializer_list<const char*> parts)
{
    juce::Path p;
    for (auto* d : parts)
        p.addPath (juce::Drawable::parseSVGPath (d));
    return p;
}

struct IconPaths
{
    // Closed outlines about 79 by 87 units in size, whereas the other icons stay within 21 units,
    // so drawing code cannot assume one scale.
    juce::Path bypass = parse ({ "M39.69,86.8c-10.6,0-20.57-4.13-28.07-11.63C4.13,67.67,0,57.71,0,47.1c0-13.49,6.76-25.93,18.07-33.29,2.25-1.47,5.27-.83,6.74,1.43,1.47,2.25.83,5.27-1.43,6.74-8.54,5.56-13.65,14.95-13.65,25.13,0,16.52,13.44,29.96,29.96,29.96s29.96-13.44,29.96-29.96c0-10.18-5.1-19.57-13.65-25.13-2.25-1.47-2.89-4.48-1.43-6.74,1.47-2.25,4.48-2.89,6.74-1.43,11.32,7.36,18.07,19.81,18.07,33.29,0,10.6-4.13,20.57-11.63,28.07s-17.47,11.63-28.07,11.63Z",
                                 "M39.69,41.45c-2.69,0-4.87-2.18-4.87-4.87V4.87c0-2.69,2.18-4.87,4.87-4.87s4.87,2.18,4.87,4.87v31.71c0,2.69-2.18,4.87-4.87,4.87Z" });
    juce::Path undo = parse ({ "M9 14 4 9l5-5", "M4 9h10.5a5.5 5.5 0 0 1 5.5 5.5a5.5 5.5 0 0 1-5.5 5.5H11" });
    juce::Path redo = parse ({ "m15 14 5-5-5-5", "M20 9H9.5A5.5 5.5 0 0 0 4 14.5A5.5 5.5 0 0 0 9.5 20H13" });
    juce::Path save = parse ({ "M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z",
                               "M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7",
                               "M7 3v4a1 1 0 0 0 1 1h7" });
};
} // namespace

const juce::Path& capsuleIconPath (CapsuleIcon icon)
{
    // The returned reference points into this set, so it must not become a local copy.
    const auto& paths = keptUntilShutdown ([] { return IconPaths {}; });
    switch (icon)
    {
        case CapsuleIcon::bypass:
            return paths.bypass;
        case CapsuleIcon::undo:
            return paths.undo;
        case CapsuleIcon::redo:
            return paths.redo;
        case CapsuleIcon::save:
            return paths.save;
    }
    return paths.save;
}
} // namespace brovane
