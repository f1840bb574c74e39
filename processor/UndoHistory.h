#pragma once

// The processor's own undo history and A/B compare, independent of the host's undo. An undo
// step is everything that changed between the outermost begin and end of a transaction, kept
// as two snapshots of every parameter's normalised value. Change gestures open transactions
// (TarnelCompressorProcessor::UndoListener), and bulk changes (A/B, slot reset, presets) open
// one around all of their changes while the audio thread holds back per-parameter handling.
// Everything here runs on the message thread; the members live in TarnelCompressorProcessor.

#include "processor/TarnelCompressorProcessor.h"

namespace UndoTolerance
{
// Snapshot entries closer than this (normalised) are left alone when a snapshot is applied.
constexpr float snapshotApply = 1.0e-7f;
// Compare-store values closer than this (normalised) are left alone by an A/B switch.
constexpr float compareApply = 1.0e-6f;
// Defaults closer than this (normalised) are left alone by a slot reset.
constexpr float slotReset = 1.0e-7f;
} // namespace UndoTolerance
