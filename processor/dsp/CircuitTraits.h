#pragma once

// How a circuit model describes its front panel. Every per-circuit decision taken outside
// the circuit itself (which generic controls exist, how the threshold and makeup controls are
// captioned, whether the side-chain low-pass applies, the top of the side-chain high-pass
// range) is read from this record. The field order is fixed: sixteen one-byte flags, then
// one double. Each circuit's row stands in the circuit registry (CircuitRegistry.h).

#include <cstdint>

struct CircuitTraits
{
    bool hasRatio = false;             // ratio control
    bool hasAttack = false;            // attack control
    bool hasRelease = false;           // release control
    bool hasKnee = false;              // knee control
    bool hasAutoRelease = false;       // automatic-release switch
    bool hasOptoMode = false;          // "COMP/LIMIT" switch
    bool hasAllButtonsIn = false;      // "ALL IN" switch
    bool peakReductionCaption = false; // threshold reads "PEAK REDUCTION", makeup reads "GAIN"
    bool hasTimeConstant = false;      // time-constant selector
    bool hasStereoMode = false;        // stereo-mode selector
    bool hasAudioMode = false;         // "AUDIO" selector
    bool hasArSelect = false;          // "A/R SELECT" selector
    bool hasLinkedPair = false;        // "LINK" switch and the B-side controls
    bool inputCaption = false;         // threshold reads "INPUT"
    bool hasDcTrims = false;           // the two DC-threshold trims
    bool hasScLowPass = false;         // the side-chain low-pass acts on this circuit
    double scHighPassMax = 2000.0;     // top of the side-chain high-pass range, Hz

    bool operator== (const CircuitTraits& o) const noexcept
    {
        return hasRatio == o.hasRatio && hasAttack == o.hasAttack && hasRelease == o.hasRelease
               && hasKnee == o.hasKnee && hasAutoRelease == o.hasAutoRelease && hasOptoMode == o.hasOptoMode
               && hasAllButtonsIn == o.hasAllButtonsIn && peakReductionCaption == o.peakReductionCaption
               && hasTimeConstant == o.hasTimeConstant && hasStereoMode == o.hasStereoMode
               && hasAudioMode == o.hasAudioMode && hasArSelect == o.hasArSelect
               && hasLinkedPair == o.hasLinkedPair && inputCaption == o.inputCaption
               && hasDcTrims == o.hasDcTrims && hasScLowPass == o.hasScLowPass
               && scHighPassMax == o.scHighPassMax;
    }
    bool operator!= (const CircuitTraits& o) const noexcept { return ! (*this == o); }
};
