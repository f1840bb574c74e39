#include "editor/CircuitFaces.h"

#include <cmath>

namespace brovane::editorlayout
{
namespace
{
const char* const displayNames[9] = { "KV-D1", "KV-160", "KV-4K", "KV-76", "KV-76B", "KV-2A", "KV-670", "KV-DST", "KV-1B" };
const char* const voicings[9] = { "CRYSTAL", "PUNCH", "DRIVE", "BITE", "GRIT", "SILK", "GLOW", "CRUSH", "VELVET" };

int clampCircuit (int circuit) noexcept
{
    return juce::jlimit (0, 8, circuit);
}
} // namespace

juce::String circuitDisplayName (int circuit)
{
    return displayNames[clampCircuit (circuit)];
}

juce::String voicingName (int circuit)
{
    return voicings[clampCircuit (circuit)];
}

juce::StringArray characterTickLabels (int circuit)
{
    return { "CLEAN", "", voicingName (circuit) };
}

juce::String vuMeterLabel (int circuit)
{
    return circuit == 4 ? juce::String ("KV-76 BLUE") : circuitDisplayName (circuit);
}

int circuitIndexFromNormalised (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return juce::jlimit (0, 8, (int) std::nearbyint (value * 8.0f));
}
} // namespace brovane::editorlayout
