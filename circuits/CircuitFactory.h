#pragma once

// Builds the circuit model of a registry index: the one place that knows which class models
// which circuit (CircuitRegistry.h names it).

#include "processor/dsp/ICompressorCircuit.h"

#include <memory>

// A new, unprepared model of the circuit index (0..8, clamped).
std::unique_ptr<ICompressorCircuit> createCircuit (int index);
