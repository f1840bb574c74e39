// The host state block. The block is the framework's XML-in-binary layout: the magic "VC2!", a
// little-endian 32-bit text length, the XML text on one line and a zero byte. The document is
// the parameter tree ("Parameters" with one PARAM child per parameter, values in natural units)
// plus the processor's stored settings as root attributes.
//
// Decoding treats the block as untrusted: the text must be well-formed UTF-8, documents with a
// DTD or nested deeper than any state could be are refused before the parser sees them, and
// every value is checked before it can reach a parameter.
#include "processor/StateCodec.h"

#include "platform/Utf8Text.h"
#include "processor/LegacyMigration.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" read as a little-endian word
constexpr int stateVersion = 2;
constexpr float smallestStoredScale = 0.05f;
// The editor and the mixer window open at a stored scale limited to this range.
constexpr float smallestWindowScale = 0.5f, largestWindowScale = 2.0f;
// No state comes near these; they only bound what a damaged or hostile block can cost.
constexpr size_t maxStateTextBytes = (size_t) 8 * 1024 * 1024;
constexpr int maxAttributesPerElement = 256;
constexpr int maxElementDepth = 32;

bool startsWith (juce::String::CharPointerType p, const char* prefix)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Skips p past the next occurrence of terminator; false when there is none (the parser then
// stops at that point as well, so nothing after it can nest deeper).
bool skipPast (juce::String::CharPointerType& p, const char* terminator)
{
    const int at = p.indexOf (juce::CharPointer_ASCII (terminator));
    if (at < 0)
        return false;
    p += at + (int) std::strlen (terminator);
    return true;
}

// True when the text is safe to hand to the XML parser: no document type declaration (whose
// entities the parser expands recursively), no processing instruction after the XML declaration
// (the parser loops forever on one inside the content) and no element nesting beyond
// maxElementDepth (the parser and the tree conversion recurse once per level). The scan follows the parser's reading
// of markup closely enough that it never under-counts a level the parser would descend into.
bool isSafeXmlText (const juce::String& text)
{
    // "<?" may only open the declaration. Checked on the raw text, quotes or not: the writer
    // escapes every '<' inside values, and the parser's reading of malformed quoting differs
    // from any scan's.
    const auto start = text.getCharPointer().findEndOfWhitespace();
    const int firstInstruction = text.indexOf ("<?");
    const int searchFrom = firstInstruction >= 0 && text.getCharPointer() + firstInstruction == start ? firstInstruction + 2 : 0;
    if (text.indexOf (searchFrom, "<?") >= 0)
        return false;

    int depth = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return true;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return true;
        }
        else if (startsWith (p, "<!"))
        {
            return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;
            if (! skipPast (p, "?>"))
                return true;
        }
        else if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            if (! skipPast (p, ">"))
                return true;
        }
        else
        {
            // A start tag: find its '>' outside quoted attribute values.
            ++p;
            juce::juce_wchar quote = 0, previous = 0;
            for (;; ++p)
            {
                const auto c = *p;
                if (c == 0)
                    return true;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                previous = c;
            }
            ++p;
            if (previous != '/' && ++depth > maxElementDepth)
                return false;
        }
    }
    return true;
}

// The XML document of a state block, or nothing when the block is not one of ours.
std::unique_ptr<juce::XmlElement> decodeStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const size_t textBytes = juce::jmin ((size_t) length, (size_t) sizeInBytes - 8);
    if (textBytes > maxStateTextBytes)
        return {};

    // Malformed UTF-8 (overlong forms, surrogates, values past U+10FFFF, stray continuation
    // bytes) would be read by the framework's decoder differently from its own strings, and it
    // could step past their end; a sequence cut off by the block's end is left out.
    const auto usable = tnl::platform::wellFormedUtf8Length (bytes + 8, textBytes);
    if (! usable.has_value() || *usable == 0)
        return {};

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) *usable);
    if (text.isEmpty() || ! isSafeXmlText (text))
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

// Removes what a parameter tree cannot hold consistently: text children, and repeated
// attributes (the tree would keep both under one property name, and which one a later save and
// load picks would differ). The first of several attributes stays, as the XML reader reports it.
// False for an element with more attributes than any state has (their lookup is linear).
bool tidyElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    if (element.getNumAttributes() > maxAttributesPerElement)
        return false;

    // The tree strips "base64:" from a name, so both spellings land on one property.
    const auto propertyName = [] (const juce::String& attribute) {
        return attribute.startsWith ("base64:") ? attribute.substring (7) : attribute;
    };

    std::unordered_set<juce::String> seen;
    juce::StringArray names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        if (! seen.insert (propertyName (name)).second)
            continue;
        names.add (name);
        values.add (element.getAttributeValue (i));
    }
    if (names.size() != element.getNumAttributes())
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        if (! tidyElements (*child))
            return false;
    return true;
}

// A stored value as a finite number; nothing for text that is not plainly a decimal number.
std::optional<double> readNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const double d = (double) value;
        return std::isfinite (d) ? std::optional<double> (d) : std::nullopt;
    }
    if (! value.isString())
        return std::nullopt;

    const auto text = value.toString().trim();
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p.isDigit())
        ++p, ++digits;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! p.isDigit())
            return std::nullopt;
        while (p.isDigit())
            ++p;
    }
    if (! p.isEmpty())
        return std::nullopt;

    const double d = text.getDoubleValue();
    return std::isfinite (d) ? std::optional<double> (d) : std::nullopt;
}

// The value a stored text gives a parameter, in natural units: the default when it is missing
// or not a finite number, else limited to the range and its step.
float checkedValue (const juce::RangedAudioParameter& p, const juce::var& stored)
{
    const auto& range = p.getNormalisableRange();
    const auto number = readNumber (stored);
    if (! number.has_value())
        return p.convertFrom0to1 (p.getDefaultValue());
    const float limited = (float) juce::jlimit ((double) range.start, (double) range.end, *number);
    return p.convertFrom0to1 (p.convertTo0to1 (limited));
}

// The loaded tree made to fit the parameters: exactly one PARAM child per parameter (of several
// children for one id the last wins, as the framework would connect it), in the loaded order so
// that a saved block loads and saves again unchanged, every value checked, missing parameters
// appended at their defaults, and side-chain listening off. Children of unknown ids or other
// types are dropped; the root's properties stay.
juce::ValueTree fitTreeToParameters (const juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& parameters)
{
    const juce::Identifier valueType ("PARAM");
    std::unordered_map<juce::String, int> lastChildOf;
    for (int i = 0; i < loaded.getNumChildren(); ++i)
    {
        const auto child = loaded.getChild (i);
        if (child.hasType (valueType))
        {
            const auto id = child.getProperty ("id").toString();
            if (parameters.getParameter (id) != nullptr)
                lastChildOf[id] = i;
        }
    }

    juce::ValueTree fitted (loaded.getType());
    fitted.copyPropertiesFrom (loaded, nullptr);
    const auto append = [&fitted, &valueType] (const juce::String& id, float value) {
        juce::ValueTree child (valueType);
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", id.startsWith ("scListen") ? 0.0f : value, nullptr);
        fitted.appendChild (child, nullptr);
    };

    for (int i = 0; i < loaded.getNumChildren(); ++i)
    {
        const auto child = loaded.getChild (i);
        if (! child.hasType (valueType))
            continue;
        if (auto* p = parameters.getParameter (child.getProperty ("id").toString()))
            if (lastChildOf[p->paramID] == i)
                append (p->paramID, checkedValue (*p, child.getProperty ("value")));
    }

    for (auto* base : parameters.processor.getParameters())
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (base))
            if (lastChildOf.find (p->paramID) == lastChildOf.end())
                append (p->paramID, p->convertFrom0to1 (p->getDefaultValue()));

    return fitted;
}

// A stored window scale: 0 (none stored) when absent, not a finite number or not above the
// smallest stored scale; otherwise limited to the scales the editor and the mixer window apply.
float readScale (const juce::ValueTree& tree, const char* name)
{
    if (! tree.hasProperty (name))
        return 0.0f;
    const auto number = readNumber (tree.getProperty (name));
    if (! number.has_value() || ! (*number > (double) smallestStoredScale))
        return 0.0f;
    return (float) juce::jlimit ((double) smallestWindowScale, (double) largestWindowScale, *number);
}

void writeScale (juce::ValueTree& tree, const char* name, float scale)
{
    if (scale > smallestStoredScale)
        tree.setProperty (name, (double) scale, nullptr);
    else
        tree.removeProperty (name, nullptr);
}
} // namespace

namespace StateCodec
{
void encode (juce::ValueTree parameterState, const StoredSettings& settings, juce::MemoryBlock& destData)
{
    parameterState.setProperty ("fetLegacyLevel", settings.fetLegacyLevel, nullptr);
    parameterState.setProperty ("stateVersion", stateVersion, nullptr);
    writeScale (parameterState, "editorScale", settings.editorScale);
    writeScale (parameterState, "mixerScale", settings.mixerScale);
    if (settings.hasBridge)
    {
        parameterState.setProperty ("bridgeInstance", settings.bridgeInstance, nullptr);
        parameterState.setProperty ("bridgeLabel", settings.bridgeLabel, nullptr);
    }

    if (auto xml = parameterState.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<DecodedState> decode (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& parameters)
{
    auto xml = decodeStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return std::nullopt;

    if (! tidyElements (*xml))
        return std::nullopt;

    bool hasLanes = false;
    for (auto* child : xml->getChildIterator())
        hasLanes = hasLanes || child->getStringAttribute ("id").startsWith ("slotLane");

    const auto loaded = juce::ValueTree::fromXml (*xml);
    if (! loaded.isValid())
        return std::nullopt;

    DecodedState decoded;
    decoded.tree = fitTreeToParameters (loaded, parameters);
    decoded.needsRoutingMigration = ! hasLanes;

    // The tree keeps the scales as the next save writes them.
    auto& tree = decoded.tree;
    auto& settings = decoded.settings;
    settings.editorScale = readScale (tree, "editorScale");
    settings.mixerScale = readScale (tree, "mixerScale");
    writeScale (tree, "editorScale", settings.editorScale);
    writeScale (tree, "mixerScale", settings.mixerScale);
    settings.fetLegacyLevel = tree.hasProperty ("fetLegacyLevel") ? (bool) tree.getProperty ("fetLegacyLevel") : true;
    settings.bridgeInstance = tree.getProperty ("bridgeInstance").toString();
    settings.bridgeLabel = tree.getProperty ("bridgeLabel").toString();
    return decoded;
}

void migrate (juce::AudioProcessorValueTreeState& parameters, const DecodedState& decoded)
{
    if (decoded.needsRoutingMigration)
        migrateLegacyRouting (parameters, true);
}
} // namespace StateCodec
