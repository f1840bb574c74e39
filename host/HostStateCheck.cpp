/*
 * Tells the hosting's XML state blocks from other blocks, checks them, and converts between them
 * and a plug-in's own state. The check, the test and the unwrapping all go through one parser that
 * yields null for anything but the hosting's tag, so other blocks pass the check and unwrap to an
 * empty block.
 */
#include "HostStateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The size a base-64 text of the framework's "size.chars" form may claim: six bits a character.
juce::String checkSizePrefix (const juce::String& element, const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return {};

    const auto prefix = text.substring (0, dot).trim();
    const auto encodedChars = (juce::int64) text.length() - dot - 1;
    // Rounds up to whole bytes: "3.abcd" has 4 characters after the dot, so (24 + 7) / 8 = 3 and
    // the prefix 3 passes, while "4.abcd" is refused.
    const auto mostBytes = (encodedChars * 6 + 7) / 8;
    // The 12-digit limit comes before the conversion, so the number always fits 64 bits.
    if (prefix.isEmpty() || ! prefix.containsOnly ("0123456789") || prefix.length() > 12
        || prefix.getLargeIntValue() > mostBytes)
        return "damaged size prefix \"" + prefix.substring (0, 24) + "\" in <" + element + "> (its text holds at most "
               + juce::String (mostBytes) + " bytes)";
    return {};
}

constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentTag = "IComponent";

std::unique_ptr<juce::XmlElement> hostStateXml (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr && xml->hasTagName (hostStateTag) ? std::move (xml) : nullptr;
}
} // namespace

juce::String checkHostStateBlock (const juce::MemoryBlock& block)
{
    const auto xml = hostStateXml (block);
    if (xml == nullptr)
        return {};

    for (const char* name : { componentTag, "IEditController" })
        for (auto* e : xml->getChildWithTagNameIterator (name))
            if (const auto error = checkSizePrefix (name, e->getAllSubText()); error.isNotEmpty())
                return error;
    return {};
}

bool isHostStateBlock (const juce::MemoryBlock& block)
{
    return hostStateXml (block) != nullptr;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    // A failed decode ends as an empty block, just like a missing element, so callers cannot tell
    // the two apart.
    if (const auto xml = hostStateXml (hostState))
        if (const auto* element = xml->getChildByName (componentTag))
            if (! component.fromBase64Encoding (element->getAllSubText()))
                component.reset();
    return component;
}

juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state (hostStateTag);
    // toBase64Encoding writes the size prefix itself, so the result has the form that
    // checkSizePrefix accepts.
    state.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}
