// Circuit-switch level compensation: estimate, absorption into the gain parameters, handover.
#include "processor/LevelCompensation.h"

#include "processor/ParameterIds.h"
#include "processor/dsp/CircuitRegistry.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
// Deltas (and absorbed parts) below this many dB are treated as nothing.
constexpr double negligibleDb = 1.0e-9;
// The FET circuits' compensated level follows -(threshold + this), in dB.
constexpr double fetThresholdReferenceDb = 30.0;
} // namespace

// The flag goes to every circuit of a slot, not just the selected one, so a later circuit switch
// finds it already set.
void LevelCompensation::pushToSlots() noexcept
{
    const bool compensate = ! fetLegacyLevel.load();
    for (auto& slot : slots)
    {
        slot->levelCompensation = compensate;
        for (int c = 0; c < numCircuits; ++c)
            slot->getCircuit (c).setLevelCompensation (compensate);
    }
}

// At a threshold of -20 dB a FET circuit gives -(-20 + 30) = -10 dB, at -30 dB it gives 0 and at
// -40 dB it gives +10 dB.
double LevelCompensation::fetThresholdTerm (double thresholdDb, int circuitIndex) noexcept
{
    if (isFetCircuit (circuitIndex))
        return -(thresholdDb + fetThresholdReferenceDb);
    return 0.0;
}

void LevelCompensation::setCircuitWithCompensation (int slotIndex, int circuitIndex)
{
    const int s = juce::jlimit (0, ParameterCounts::slots - 1, slotIndex);
    const int c = clampCircuitIndex (circuitIndex);

    auto* circuitType = parameters.getParameter (slotParameterId ("circuitType", s));
    if (circuitType == nullptr)
        return;

    // The outgoing circuit is read from the parameter itself, so circuitType must still hold the
    // old value here; set beforehand, both indices would match and nothing would be compensated.
    const int o = circuitIndexFromNormalised (circuitType->getValue());
    if (o == c)
        return;

    auto& slot = *slots[(size_t) s];
    double delta = slot.estimateSwitchDelta (c);
    if (! std::isfinite (delta))
        delta = 0.0;

    // Leaving a FET circuit at a -20 dB threshold for a circuit without the term adds -10 - 0 =
    // -10 dB; between two FET circuits the terms cancel.
    if (! fetLegacyLevel)
        if (auto* threshold = parameters.getParameter (slotParameterId ("threshold", s)))
        {
            const double t = threshold->convertFrom0to1 (threshold->getValue());
            delta += fetThresholdTerm (t, o) - fetThresholdTerm (t, c);
        }

    if (! std::isfinite (delta) || std::abs (delta) < negligibleDb)
        return;

    // Hold first, so the audio thread never glides toward a gain meant for the next circuit.
    slot.holdGainsForSwitch();
    double outputPart = 0.0;
    applyLevelDelta (s, delta, &outputPart);
    // The sign flips for the outgoing circuit: if outputGain took +4 dB, its path is handed -4 dB.
    slot.pendingOldPathDb.store ((float) -outputPart);
}

// With +8 dB to place and 5 dB of room in makeupGain, outputGain is asked for the other 3 dB. What
// neither range can take is dropped and shows only as a smaller return value.
double LevelCompensation::applyLevelDelta (int slotIndex, double deltaDb, double* outputPartDb)
{
    const int s = juce::jlimit (0, ParameterCounts::slots - 1, slotIndex);
    double remaining = std::isfinite (deltaDb) ? deltaDb : 0.0;
    double total = 0.0;

    auto* outComp = parameters.getParameter (slotParameterId ("outComp", s));
    const bool outputCompensates = outComp != nullptr && outComp->convertFrom0to1 (outComp->getValue()) > 0.5f;
    if (! outputCompensates)
        absorbIntoParameter (s, "makeupGain", remaining, total);

    const double outputPart = absorbIntoParameter (s, "outputGain", remaining, total);
    if (outputPartDb != nullptr)
        *outputPartDb = outputPart;
    return total;
}

double LevelCompensation::absorbIntoParameter (int slotIndex, const char* baseId, double& remainingDb, double& totalDb)
{
    if (std::abs (remainingDb) < negligibleDb)
        return 0.0;

    auto* p = parameters.getParameter (slotParameterId (baseId, slotIndex));
    if (p == nullptr)
        return 0.0;

    const auto& range = p->getNormalisableRange();
    const double current = p->convertFrom0to1 (p->getValue());
    const double target = juce::jlimit ((double) range.start, (double) range.end, current + remainingDb);
    const double part = target - current;
    remainingDb -= part;
    totalDb += part;

    // A parameter already at the end of its range takes 0 dB, and the host then sees neither a
    // gesture nor a value change.
    if (std::abs (part) > negligibleDb)
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (range.snapToLegalValue ((float) target)));
        p->endChangeGesture();
    }
    return part;
}
