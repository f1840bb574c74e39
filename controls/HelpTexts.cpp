/*
 * Turns a control role into its title and paragraph by resolving aliases, then taking the first
 * table row that fits both role and circuit.
 */
#include "HelpTexts.h"

#include "HelpTextTable.h"
#include "processor/dsp/CircuitRegistry.h"

namespace brovane
{
HelpText helpTextFor (const ControlRole& role, int circuitIndex)
{
    using namespace helptable;

    juce::String key = role;
    // The search goes on after a match, so an alias that leads to a later entry's role is followed
    // too.
    for (const auto& alias : aliases)
        if (key == alias.role)
            key = alias.sameAs;

    const bool inRange = isCircuitIndex (circuitIndex);
    const std::uint16_t bit = inRange ? circuitBit (circuitIndex) : 0;

    for (const auto& row : rows)
    {
        if (key != row.role)
            continue;
        if (row.circuits != anyCircuit && (row.circuits & bit) == 0)
            continue;

        HelpText text { row.title, row.paragraph };
        if (key == roles::character)
            text.paragraph << characterSentences[clampCircuitIndex (circuitIndex)];
        return text;
    }
    return {};
}
} // namespace brovane
