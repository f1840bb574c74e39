// Low sample rates put some voicings' tone frequencies (and the neutral defaults of the others)
// at or above Nyquist. Every circuit, with the Character control at half and full, and through
// circuit switches, must stay stable there: a -12 dBFS tone comes out finite and near its level.

#include "SlotTestSupport.h"
#include "processor/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slottest;

namespace
{
constexpr double lowRates[] = { 8000.0, 11025.0, 16000.0, 22050.0 };
constexpr double characters[] = { 0.5, 1.0 };
constexpr float toneAmplitude = 0.25f; // -12 dBFS

Stereo tone (int n, double hz, double rate)
{
    Stereo s (n);
    for (int i = 0; i < n; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = toneAmplitude * (float) std::sin (2.0 * brovane::pi * hz * i / rate);
    return s;
}

// The largest magnitude of a run, or infinity when a sample is not finite.
float peakOf (const Stereo& s, int from = 0)
{
    float peak = 0.0f;
    for (int i = from; i < s.size(); ++i)
        for (float v : { s.left[(size_t) i], s.right[(size_t) i] })
            peak = std::isfinite (v) ? std::max (peak, std::abs (v)) : INFINITY;
    return peak;
}

void configure (CompressorSlot& slot, double rate, int circuit, double character)
{
    slot.distortion = character;
    prepareSlot (slot, rate, circuit, 256);
    slot.routeDrive();
}
} // namespace

TEST (SlotLowRates, EveryCircuitStaysStableWithCharacter)
{
    for (const double rate : lowRates)
        for (const double character : characters)
            for (int circuit = 0; circuit < numCircuits; ++circuit)
            {
                CompressorSlot slot;
                configure (slot, rate, circuit, character);
                auto s = tone ((int) rate, 440.0, rate);
                run (slot, s, 256);
                const float peak = peakOf (s, (int) rate / 2);
                EXPECT_LT (peak, 2.0f) << "circuit " << circuit << " at " << rate << " Hz, character " << character;
                EXPECT_GT (peak, 0.01f) << "circuit " << circuit << " at " << rate << " Hz, character " << character;
            }
}

TEST (SlotLowRates, CircuitSwitchesWithCharacterStayStable)
{
    for (const double rate : lowRates)
        for (const double character : characters)
        {
            CompressorSlot slot;
            configure (slot, rate, 0, character);
            const int step = (int) (rate / 8.0); // a switch every 125 ms
            for (int round = 0; round < 2; ++round)
                for (int k = 0; k < numCircuits; ++k)
                {
                    const int circuit = (round == 0 ? k : numCircuits - 1 - k);
                    slot.selectCircuit (circuit);
                    auto s = tone (step, 440.0, rate);
                    run (slot, s, 128);
                    const float peak = peakOf (s);
                    EXPECT_LT (peak, 2.0f) << "into circuit " << circuit << " at " << rate << " Hz, character " << character;
                }

            // Settled on the last circuit, the tone is still there.
            auto s = tone ((int) rate, 440.0, rate);
            run (slot, s, 128);
            EXPECT_GT (peakOf (s, (int) rate / 2), 0.01f) << rate << " Hz, character " << character;
        }
}
