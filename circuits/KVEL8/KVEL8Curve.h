#pragma once

// Static maps of the stepped-ratio model: the gain curve of a ratio step, the snapping of the
// ratio control to a step and the attack and release knob laws.

// Reduction in dB (0 or more) of ratio step 0..7 for a curve input in dB.
double kvel8Curve (int ratioStep, double curveInputDb) noexcept;

// The step whose ratio lies nearest to the ratio value on a logarithmic scale (ties: the lower).
int kvel8RatioStep (double ratio) noexcept;

// Attack time in ms (0.03..28) of the attack knob (ms as received) at a ratio step.
double kvel8AttackMs (double attackSettingMs, int ratioStep) noexcept;

// Release time in ms (40..850) of the release knob (ms as received).
double kvel8ReleaseMs (double releaseSettingMs) noexcept;
