// Prints the plug-in's parameter table: with --summary the counts per group and the first and
// last ids, otherwise one line per parameter (index, id, name, default text).
#include "processor/TarnelCompressorProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const bool summary = argc > 1 && juce::String (argv[1]) == "--summary";

    TarnelCompressorProcessor processor;
    const auto& params = processor.getParameters();

    if (! summary)
    {
        for (auto* p : params)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            std::cout << p->getParameterIndex() << '\t'
                      << (ranged != nullptr ? ranged->getParameterID() : juce::String()) << '\t'
                      << p->getName (64) << '\t'
                      << p->getText (p->getDefaultValue(), 64) << '\n';
        }
        return 0;
    }

    std::cout << "KV-5R parameters: " << params.size() << '\n';
    if (! params.isEmpty())
    {
        auto idOf = [] (juce::AudioProcessorParameter* p)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            return ranged != nullptr ? ranged->getParameterID() : juce::String ("?");
        };
        std::cout << "first: " << idOf (params.getFirst()) << ", last: " << idOf (params.getLast()) << '\n';
    }
    return 0;
}
