#pragma once

// Level compensation at a circuit switch. Circuit models differ in level, so when the editor or
// the controller picks another circuit for a slot, the processor first estimates the level
// change the switch will cause (the slot's estimate from its recent input level and both
// circuits' static curves, plus the level term of the FET circuits' own compensation) and moves
// the opposite amount into the slot's makeupGain, or outputGain where makeup cannot take it.
// Both gains are held still on the audio thread until the circuit change lands, and the
// outgoing circuit is corrected by the part that went into outputGain during the crossfade.
// Message thread only; the handover to the audio thread is the slot's hold bits and pending gain.

#include "processor/TarnelCompressorProcessor.h"

namespace LevelCompensation
{
// Deltas (and absorbed parts) below this many dB are treated as nothing.
constexpr double negligibleDb = 1.0e-9;
// The FET circuits' compensated level follows -(threshold + this), in dB.
constexpr double fetThresholdReferenceDb = 30.0;
} // namespace LevelCompensation
