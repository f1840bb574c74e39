#pragma once

// What the editor's widgets read of the processor, as small interfaces the processor
// implements: the gain-reduction rails, the level history ring and the parameter tree. The
// widgets (controls/) build on these alone, without the processor. The message thread reads
// them while the audio thread writes the atomics behind them; every value is read whole.

#include "processor/published/LevelHistory.h"

#include <atomic>
#include <vector>

namespace juce
{
class AudioProcessorValueTreeState;
}

// The two gain-reduction rails and their peak markers as published, and the activity ramp
// (1 while the focused slot runs, falling to 0 while it is bypassed).
struct RailReadings
{
    float railA = 0.0f, railB = 0.0f, markerA = 0.0f, markerB = 0.0f;
    float activity = 1.0f;
};

class RailReadingSource
{
public:
    virtual RailReadings readRails() const noexcept = 0;

protected:
    ~RailReadingSource() = default;
};

// The level history: a ring of records and the index the audio thread writes next. The writer
// stores a record before it advances the index, so the records behind a loaded index are whole.
class LevelHistorySource
{
public:
    virtual const std::vector<PublishedLevelRecord>& historyRecords() const noexcept = 0;
    // Loaded with acquire order.
    virtual int historyWritePosition() const noexcept = 0;

protected:
    ~LevelHistorySource() = default;
};

// The tree of every host parameter, for readers that attach to parameters or read them by id.
class ParameterTreeSource
{
public:
    virtual juce::AudioProcessorValueTreeState& parameterTree() noexcept = 0;

protected:
    ~ParameterTreeSource() = default;
};
