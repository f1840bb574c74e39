#pragma once

// File helpers of the preset store: a bounded, guarded JSON reader and a checked
// replace-with-text.

#include <juce_core/juce_core.h>

namespace presets
{
// Largest user preset or favourites file that is read at all; a saved preset takes about 12 KiB.
inline constexpr size_t maxPresetFileBytes = 1024 * 1024;
// Most members an object of such a file may have: a saved preset's "params" holds 411, and the
// plug-in has 432 parameters in all. The framework's parser adds each member with a linear
// search, so an object of a hundred thousand members would take seconds.
inline constexpr int maxPresetObjectMembers = 1024;

// Parses JSON text; gives a void var when the text does not parse, nests deeper than maxDepth
// arrays and objects (the framework's parser recurses without a limit) or has an object of more
// than maxPresetObjectMembers members.
juce::var parseJsonGuarded (const juce::String& text, int maxDepth = 64);

// Reads a file and parses it with parseJsonGuarded; a void var when the file is missing, is
// not a regular file, is larger than maxPresetFileBytes or is not UTF-8 text.
juce::var readJsonFile (const juce::File& file);

// Replaces the target with the text (line feeds written as CR LF, UTF-8 without a byte-order
// mark) through a hidden temporary file in the target's folder: the temporary file is written,
// flushed and checked for its full size before it is moved over the target. On any failure the
// temporary file is deleted, the target is left as it was and the result is false.
bool replaceWithTextChecked (const juce::File& target, const juce::String& text);

// The single-line JSON form of the preset and favourites files.
juce::String toSingleLineJson (const juce::var& value);
} // namespace presets
