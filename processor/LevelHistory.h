#pragma once

// One record of the level history: the largest values over about one millisecond of audio.
struct LevelHistoryRecord
{
    float inputPeak = 0.0f;     // linear sample magnitude
    float outputPeak = 0.0f;    // linear sample magnitude
    float gainReduction = 0.0f; // dB, positive
};
