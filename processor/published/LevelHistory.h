#pragma once

#include <atomic>

// One record of the level history: the largest values over about one millisecond of audio.
struct LevelHistoryRecord
{
    float inputPeak = 0.0f;     // linear sample magnitude
    float outputPeak = 0.0f;    // linear sample magnitude
    float gainReduction = 0.0f; // dB, positive
};

// A record of the ring as the audio thread publishes it: every field is an atomic value, so the
// editor reads each one whole while the audio thread writes. The writer stores the record before
// it advances the write index, so the records behind the index a reader has loaded are complete.
struct PublishedLevelRecord
{
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, gainReduction { 0.0f };

    void store (const LevelHistoryRecord& r) noexcept
    {
        inputPeak.store (r.inputPeak, std::memory_order_relaxed);
        outputPeak.store (r.outputPeak, std::memory_order_relaxed);
        gainReduction.store (r.gainReduction, std::memory_order_relaxed);
    }

    LevelHistoryRecord load() const noexcept
    {
        return { inputPeak.load (std::memory_order_relaxed), outputPeak.load (std::memory_order_relaxed),
                 gainReduction.load (std::memory_order_relaxed) };
    }
};
