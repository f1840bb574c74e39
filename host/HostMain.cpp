// kv5r-host: loads a VST3 bundle the way a host does and runs it.
//   kv5r-host info BUNDLE [--rate HZ] [--block N]
//   kv5r-host params BUNDLE
//   kv5r-host render BUNDLE --in IN --out OUT.wav [--set ID=VALUE]... [--sidechain IN]
//                    [--block N] [--rate HZ] [--state-in FILE] [--state-out FILE]
//   kv5r-host bench BUNDLE [--seconds S] [--set ID=VALUE]... [--block N] [--rate HZ]
//   kv5r-host run BUNDLE --seconds S [--in SIGNAL] [--set ID=VALUE]... [--editor] [--block N]
//                 [--rate HZ] [--state-in FILE] [--state-out FILE]
// Every command refuses the options it does not take.
//   kv5r-host snapshot BUNDLE --out F.png [--set ID=VALUE]... [--state-in FILE] [--width W] [--settle MS]
#include "HostCommands.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const juce::String command = argc > 1 ? juce::String (argv[1]) : juce::String();

    if (command == "info") return runInfo (args);
    if (command == "params") return runParams (args);
    if (command == "render") return runRender (args);
    if (command == "bench") return runBench (args);
    if (command == "run") return runLive (args);
    if (command == "snapshot") return runSnapshot (args);

    std::cerr << "usage: kv5r-host info|params|render|bench|run|snapshot BUNDLE [options]" << std::endl;
    return 2;
}
