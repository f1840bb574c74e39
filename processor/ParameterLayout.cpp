// Placeholder until the full layout lands.
#include "TarnelCompressorProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout TarnelCompressorProcessor::createParameterLayout()
{
    return {};
}
