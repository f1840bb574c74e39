// Prints the plug-in's host parameters as the processor publishes them.
//   kv5r-params --summary   a table of the parameter groups in host order (count, first and
//                           last id with their 1-based host positions) and the totals
//   kv5r-params             one line per parameter: position, id, name, range and default,
//                           and the default's value text
//   kv5r-params --circuits  the circuits' display names (the circuitType choices), one a line
//                           in index order, for scripts that name a file or pick a circuit
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"

#include <iostream>
#include <vector>

namespace
{
// Creates the processor without a host and prints its parameters, either one per line or folded
// into groups with totals. Small helpers turn a parameter into its id, group, kind and range text,
// finding the concrete JUCE type by dynamic_cast. The summary joins neighbours that share a group
// name, so the processor's parameter order shapes its rows. The circuit list comes straight from
// the registry and needs no processor.
juce::String idOf (const juce::AudioProcessorParameter* p)
{
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p))
        return withId->getParameterID();
    return "?";
}

// Which block of the host order a parameter belongs to.
juce::String groupOf (const juce::String& id)
{
    if (id == "chainSize" || id == "bypass")
        return "chain";
    // Has to come before the plain "section" test, which would match these ids too.
    if (id.startsWith ("sectionMix"))
        return "section blends";
    // Keeps the digits after "section" and takes the first, so an id like "section2Gain10" reduces
    // to "210" and lands in "section 2".
    if (id.startsWith ("section"))
        return "section " + id.fromFirstOccurrenceOf ("section", false, false).retainCharacters ("0123456789").substring (0, 1);

    const auto base = slotParameterBaseId (id);
    if (! slotParameterBaseIds().contains (base))
        return "other";
    // Tested before the slot number is worked out, so the lanes of all slots share one group
    // instead of joining their slots.
    if (base == "slotLane")
        return "slot lanes";
    // The first slot's ids carry no suffix: "attack" belongs to slot 1 and "attack_s3" to slot 3.
    const auto slot = id.contains ("_s") ? id.fromFirstOccurrenceOf ("_s", false, false) : juce::String ("1");
    return "slot " + slot;
}

// printSummary compares these exact words to count the kinds, so a renamed word must change there
// too. "other" enters none of the four totals.
juce::String kindOf (const juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<const juce::AudioParameterFloat*> (p) != nullptr)
        return "float";
    if (dynamic_cast<const juce::AudioParameterInt*> (p) != nullptr)
        return "int";
    if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterChoice*> (p) != nullptr)
        return "choice";
    return "other";
}

// getDefaultValue is normalised to 0..1 for every kind, so each branch converts it back to the
// parameter's own units before printing.
juce::String rangeAndDefault (const juce::AudioProcessorParameter* p)
{
    if (auto* f = dynamic_cast<const juce::AudioParameterFloat*> (p))
    {
        const auto& r = f->getNormalisableRange();
        auto text = juce::String (r.start) + " .. " + juce::String (r.end);
        // An interval of 0 means no fixed step and a skew of 1 means a linear range, so both are
        // left out.
        if (r.interval > 0.0f)
            text << " step " << juce::String (r.interval);
        if (r.skew != 1.0f)
            text << " skew " << juce::String (r.skew);
        // Marked by id, not by range: the bare id for slot 1 and the "_s" form for the others.
        // Another id that merely begins with "attack" is not marked.
        if (f->paramID == "attack" || f->paramID.startsWith ("attack_s"))
            text << " (attack curve)";
        return text + ", default " + juce::String (r.convertFrom0to1 (p->getDefaultValue()));
    }
    if (auto* i = dynamic_cast<const juce::AudioParameterInt*> (p))
        return juce::String (i->getRange().getStart()) + " .. " + juce::String (i->getRange().getEnd()) + ", default " + juce::String (i->convertFrom0to1 (p->getDefaultValue()));
    if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
        return juce::String ("off/on, default ") + (p->getDefaultValue() >= 0.5f ? "on" : "off");
    // The default becomes an item index: with 5 items, a normalised 0.5 gives 0.5 * 4 = 2. A
    // single item gives 0.
    if (auto* c = dynamic_cast<const juce::AudioParameterChoice*> (p))
        return juce::String (c->choices.size()) + " items, default " + juce::String (juce::roundToInt (p->getDefaultValue() * static_cast<float> (c->choices.size() - 1)));
    return {};
}

void printLines (const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto* p : params)
        std::cout << (p->getParameterIndex() + 1) << '\t' << idOf (p) << '\t' << p->getName (64) << '\t'
                  << kindOf (p) << ' ' << rangeAndDefault (p) << '\t' << p->getText (p->getDefaultValue(), 0) << '\n';
}

// One unbroken run of parameters with the same group name; positions are 1-based.
struct Group
{
    juce::String name;
    int count = 0;
    int firstPos = 0, lastPos = 0;
    juce::String firstId, lastId;
};

void printSummary (const juce::Array<juce::AudioProcessorParameter*>& params)
{
    std::vector<Group> groups;
    int floats = 0, ints = 0, bools = 0, choices = 0;

    for (auto* p : params)
    {
        const auto id = idOf (p);
        const auto pos = p->getParameterIndex() + 1;
        const auto name = groupOf (id);

        // Only the latest run is compared, so a group interrupted by another gets a second row
        // when it returns. The count starts at 0 because the increment below also covers the run's
        // first parameter.
        if (groups.empty() || groups.back().name != name)
            groups.push_back ({ name, 0, pos, pos, id, id });

        // Taken after the push_back, which may move the vector's elements and leave an earlier
        // reference dangling.
        auto& g = groups.back();
        ++g.count;
        g.lastPos = pos;
        g.lastId = id;

        const auto kind = kindOf (p);
        floats += kind == "float";
        ints += kind == "int";
        bools += kind == "bool";
        choices += kind == "choice";
    }

    // Padding only widens: a text longer than its column is printed whole and shifts the rest of
    // the row.
    auto left = [] (const juce::String& text, int width) { return text.paddedRight (' ', width); };
    auto right = [] (const juce::String& text, int width) { return text.paddedLeft (' ', width); };
    auto row = [&] (const juce::String& group, const juce::String& count, const juce::String& firstId,
                    const juce::String& firstPos, const juce::String& lastId, const juce::String& lastPos) {
        std::cout << left (group, 16) << right (count, 6) << "  " << left (firstId, 20) << right (firstPos, 4)
                  << "  " << left (lastId, 20) << right (lastPos, 4) << '\n';
    };

    std::cout << "KV-5R parameters: " << params.size() << " in host order\n\n";
    row ("group", "count", "first id", "pos", "last id", "pos");
    std::cout << std::string (76, '-') << '\n';

    for (const auto& g : groups)
        row (g.name, juce::String (g.count), g.firstId, juce::String (g.firstPos), g.lastId, juce::String (g.lastPos));

    int chain = 0, perSlot = 0, section = 0;
    for (const auto& g : groups)
    {
        // The prefixes also gather "slot lanes" and "section blends" into their totals. Groups
        // named "other" are added to none, so the three sums can fall short of the parameter
        // count.
        if (g.name == "chain")
            chain += g.count;
        else if (g.name.startsWith ("slot"))
            perSlot += g.count;
        else if (g.name.startsWith ("section"))
            section += g.count;
    }

    std::cout << std::string (76, '-') << '\n'
              << "chain " << chain << ", per-slot " << perSlot << " (" << slotParameterBaseIds().size()
              << " per slot: a block of " << ParameterCounts::perSlotBlock << " plus the lane), section " << section
              << " (" << ParameterCounts::perSection << " per section plus the blend)\n"
              << "kinds: float " << floats << ", int " << ints << ", bool " << bools << ", choice " << choices << '\n';
}
} // namespace

int main (int argc, char** argv)
{
    // Answered before JUCE is initialised or a processor exists, as the registry table is all it
    // needs.
    if (argc > 1 && juce::String (argv[1]) == "--circuits")
    {
        for (const auto& row : circuitRegistry)
            std::cout << row.displayName << '\n';
        return 0;
    }

    // Declared before the processor so that JUCE is up when it is constructed and still up when it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const bool summary = argc > 1 && juce::String (argv[1]) == "--summary";

    TarnelCompressorProcessor processor;
    const auto& params = processor.getParameters();

    // Any other first argument falls through to the full list, just as no argument does.
    if (summary)
        printSummary (params);
    else
        printLines (params);
    return 0;
}
