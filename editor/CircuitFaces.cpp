/*
 * Supplies the names shown on a circuit's face, taken from the circuit registry or from a local
 * voicing table.
 */
#include "editor/CircuitFaces.h"

namespace brovane::editorlayout
{
namespace
{
// Indexed by circuit number, so entries must stay in registry order: circuit 7 reads "CRUSH".
const char* const voicings[numCircuits] = { "CRYSTAL", "PUNCH", "DRIVE", "BITE", "GRIT", "SILK", "GLOW", "CRUSH", "VELVET" };
} // namespace

juce::String circuitDisplayName (int circuit)
{
    return circuitInfo (circuit).displayName;
}

juce::String voicingName (int circuit)
{
    return voicings[clampCircuitIndex (circuit)];
}

juce::StringArray characterTickLabels (int circuit)
{
    return { "CLEAN", "", voicingName (circuit) };
}

juce::String vuMeterLabel (int circuit)
{
    return circuit == circuitVintageFET ? juce::String ("KV-76 BLUE") : circuitDisplayName (circuit);
}
} // namespace brovane::editorlayout
