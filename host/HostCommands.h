#pragma once

#include <juce_core/juce_core.h>

// Each command prints its result on standard output and returns the process exit code; a
// failure prints one line on standard error and returns non-zero.
int runInfo (const juce::StringArray& args);
int runParams (const juce::StringArray& args);
int runRender (const juce::StringArray& args);
int runBench (const juce::StringArray& args);
// Plays real-time blocks on an audio thread for --seconds while the message loop runs.
int runLive (const juce::StringArray& args);
int runSnapshot (const juce::StringArray& args);

class PluginSession;
// Applies "ID=VALUE" settings in natural units; an error text, or empty when all were applied.
juce::String applySettings (PluginSession& session, const juce::StringArray& sets);

namespace juce
{
class AudioPluginInstance;
}
// Restores the plug-in's state from a file (nothing for an empty path); an error text, or empty.
juce::String loadStateFile (juce::AudioPluginInstance& plugin, const juce::String& path);

// Keeps Xlib from ending the process on errors about windows that are already gone (a plug-in
// view torn down while a request about it was under way).
void tolerateLostWindowErrors();
