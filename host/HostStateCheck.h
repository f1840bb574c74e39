#pragma once

// The two forms of state file the host takes, and a check of the first before the framework's
// VST3 hosting reads it. A host state is the hosting's own XML block ("VST3PluginState", what
// --state-out writes): it keeps the plug-in's component and controller states as base-64 text
// behind a decimal size prefix ("17066.VMjL..."), and the hosting reserves the prefixed size
// before decoding, so a damaged prefix would make it reserve gigabytes, or abort. Any other
// block is a plug-in's own state (what the plug-in itself saves, as kv5r-presets writes it),
// which a host hands to the plug-in's component as it is.

#include <juce_core/juce_core.h>

// An empty text when the state block can be handed to the hosting; otherwise one line that says
// what is wrong. Blocks that are not the hosting's XML state pass.
juce::String checkHostStateBlock (const juce::MemoryBlock& block);

// Whether the block is the hosting's XML state.
bool isHostStateBlock (const juce::MemoryBlock& block);
// The plug-in's component state inside a host state (empty when it holds none).
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
// A host state that hands a plug-in's own state to its component (and nothing to its controller).
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState);
