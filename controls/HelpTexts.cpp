#include "HelpTexts.h"

#include "HelpTextTable.h"

namespace brovane
{
HelpText helpTextFor (const ControlRole& role, int circuitIndex)
{
    using namespace helptable;

    juce::String key = role;
    for (const auto& alias : aliases)
        if (key == alias.role)
            key = alias.sameAs;

    const bool inRange = circuitIndex >= 0 && circuitIndex <= 8;
    const std::uint16_t bit = inRange ? circuitBit (circuitIndex) : 0;

    for (const auto& row : rows)
    {
        if (key != row.role)
            continue;
        if (row.circuits != anyCircuit && (row.circuits & bit) == 0)
            continue;

        HelpText text { row.title, row.paragraph };
        if (key == roles::character)
            text.paragraph << characterSentences[juce::jlimit (0, 8, circuitIndex)];
        return text;
    }
    return {};
}
} // namespace brovane
