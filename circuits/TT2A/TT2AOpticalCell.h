#pragma once

// The KV-2A's optical attenuator: a static reduction curve for the cell's light, and the cell's
// dynamics. The cell has a fast and a slow part whose release slows down the longer and harder
// it has been lit, a memory of recent peaks that shortens the slow part's attack on sustained
// overshoot, and a rise limit of 14 dB per millisecond at its output. Levels and reductions
// are in dB, times in ms.

// Reduction (dB, 0 or more) the cell settles at for a steady level levelDb (dB) against a
// peak-reduction threshold thresholdDb (dB); limitMode selects the limit curve.
double opticalCurve (double levelDb, double thresholdDb, bool limitMode) noexcept;

class TT2AOpticalCell
{
public:
    // Rise limit of the cell output, dB per ms.
    static constexpr double maxRiseDbPerMs = 14.0;

    // Sample rate in Hz (positive); precomputes the fixed smoothing coefficients.
    void prepare (double sampleRate) noexcept;
    // Back to rest: everything 0 except the fast/slow blend (0.55).
    void reset() noexcept;

    // One sample: side-chain level (linear), threshold (dB), mode; returns the reduction (dB, 0 or more).
    double process (double level, double thresholdDb, bool limitMode) noexcept;

    double getOutput() const noexcept { return output; } // dB
    double getLit() const noexcept { return lit; }       // 0..1
    double getFast() const noexcept { return fast; }     // dB
    double getSlow() const noexcept { return slow; }     // dB

private:
    // Share of the distance covered per sample by a smoother of timeMs.
    double coef (double timeMs) const noexcept;

    double rate = 44100.0;
    double msPerSample = 1000.0 / 44100.0;
    double riseStep = 14000.0 / 44100.0;
    double litUpCoef = 0.0, litDownCoef = 0.0, litKickCoef = 0.0;
    double peakCoef = 0.0, fastAttackCoef = 0.0;
    double followUpCoef = 0.0, followDownCoef = 0.0, blendCoef = 0.0;

    double fast = 0.0;
    double slow = 0.0;
    double overTime = 0.0; // ms
    double blend = 0.55;
    double peakMemory = 0.0;
    double lit = 0.0;
    double slowFollow = 0.0;
    double output = 0.0;
};
