#pragma once

// Level compensation at a circuit switch, and the FET circuits' own level behaviour. Circuit
// models differ in level, so when the editor or the controller picks another circuit for a
// slot, the part first estimates the level change the switch will cause (the slot's estimate
// from its recent input level and both circuits' static curves, plus the level term of the FET
// circuits' own compensation) and moves the opposite amount into the slot's makeupGain, or
// outputGain where makeup cannot take it. Both gains are held still on the audio thread until
// the circuit change lands, and the outgoing circuit is corrected by the part that went into
// outputGain during the crossfade.
//
// The switch compensation runs on the message thread; its handover to the audio thread is the
// slot's hold bits and pending gain. The FET level behaviour is set by a state load on the
// message thread and handed to the circuits by the audio thread's full refresh.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class CompressorSlot;

class LevelCompensation
{
public:
    using Slots = std::vector<std::unique_ptr<CompressorSlot>>;

    LevelCompensation (juce::AudioProcessorValueTreeState& parameterTree, const Slots& chainSlots)
        : parameters (parameterTree)
        , slots (chainSlots) {}

    // The FET circuits' legacy level: on, they keep the level of states saved before their
    // level compensation existed.
    bool isFetLegacyLevel() const noexcept { return fetLegacyLevel.load(); }
    void setFetLegacyLevel (bool legacy) noexcept { fetLegacyLevel.store (legacy); }

    // Hands the FET level behaviour to every circuit of every slot.
    void pushToSlots() noexcept;

    // Moves the level change expected from switching slot (0..9) to circuit (0..8) into the
    // slot's gains and holds them until the switch lands; the caller then sets circuitType.
    void setCircuitWithCompensation (int slotIndex, int circuitIndex);
    // Adds delta (dB) to the slot's makeupGain (unless outComp is on) and then outputGain, as
    // far as their ranges allow; returns the dB taken in total and, through outputPartDb, the
    // part taken by outputGain.
    double applyLevelDelta (int slotIndex, double deltaDb, double* outputPartDb = nullptr);
    // Level change (dB) of the FET circuits' level compensation at a threshold (dB); 0 for
    // every other circuit.
    static double fetThresholdTerm (double thresholdDb, int circuitIndex) noexcept;

private:
    double absorbIntoParameter (int slotIndex, const char* baseId, double& remainingDb, double& totalDb);

    juce::AudioProcessorValueTreeState& parameters;
    const Slots& slots;
    std::atomic<bool> fetLegacyLevel { false };
};
