/*
 * Converts the raw table rows into skin records once, on the first request, and hands out pointers
 * into that single static array.
 */
#include "CircuitSkin.h"

#include "CircuitSkinTable.h"

#include <array>

namespace brovane
{
namespace
{
using SkinArray = std::array<CircuitSkin, circuitSkinCount + 1>;

SkinArray buildSkins()
{
    SkinArray skins;
    for (size_t i = 0; i < skins.size(); ++i)
    {
        const auto& row = circuitSkinRows[i];
        skins[i] = { row.style, row.knobKind,
                     juce::Colour (row.ink), juce::Colour (row.labelColour),
                     juce::Colour (row.tickColour), juce::Colour (row.scaleColour),
                     row.darkInk, row.hardwareKeys };
    }
    return skins;
}
} // namespace

const CircuitSkin* circuitSkin (int circuitIndex) noexcept
{
    static const SkinArray skins = buildSkins();
    // The extra slot after the circuits holds the default record, so a refused index still gets a
    // valid pointer.
    if (! isCircuitIndex (circuitIndex))
        return &skins[circuitSkinCount];
    return &skins[(size_t) circuitIndex];
}
} // namespace brovane
