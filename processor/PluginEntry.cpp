// The factory function the plug-in format wrappers call.
#include "TarnelCompressorProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelCompressorProcessor();
}
