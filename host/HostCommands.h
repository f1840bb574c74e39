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

// Prints "kv5r-host: MESSAGE" on standard error and returns the failure exit code.
int fail (const juce::String& message);

// Option parsing shared by the commands: the value after args[i] (i steps past it), or an
// empty text and the error when the arguments end first.
juce::String takeOptionValue (const juce::StringArray& args, int& i, juce::String& error);
// An argument that names none of a command's options: an unknown option and a second plain
// argument are errors, the first plain argument is the bundle.
void takePlainArgument (const juce::String& argument, juce::String& bundle, juce::String& error);

class PluginSession;
// Applies "ID=VALUE" settings in natural units; an error text, or empty when all were applied.
juce::String applySettings (PluginSession& session, const juce::StringArray& sets);

namespace juce
{
class AudioPluginInstance;
}
// Restores the plug-in's state from a file (nothing for an empty path); an error text, or empty.
juce::String loadStateFile (juce::AudioPluginInstance& plugin, const juce::String& path);
// Writes the plug-in's state as the host saves it (nothing for an empty path); an error text, or
// empty.
juce::String saveStateFile (juce::AudioPluginInstance& plugin, const juce::String& path);

// Keeps Xlib from ending the process on errors about windows that are already gone (a plug-in
// view torn down while a request about it was under way).
void tolerateLostWindowErrors();
