// The factory function the plug-in format wrappers call.
#include "PluginServices.h"

#include "processor/TarnelCompressorProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installPluginServices();
    return new TarnelCompressorProcessor();
}
