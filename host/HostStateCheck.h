#pragma once

// Checks a host state file before the framework's VST3 hosting reads it. The hosting keeps the
// plug-in's component and controller states as base-64 text behind a decimal size prefix
// ("17066.VMjL..."), and reserves the prefixed size before decoding: a damaged prefix would
// make it reserve gigabytes, or abort.

#include <juce_core/juce_core.h>

// An empty text when the state block can be handed to the hosting; otherwise one line that says
// what is wrong. Blocks that are not the hosting's XML state pass (the hosting ignores them).
juce::String checkHostStateBlock (const juce::MemoryBlock& block);
