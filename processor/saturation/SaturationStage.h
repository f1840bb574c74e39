#pragma once

// Program-dependent saturation after a slot's circuit: three-band tone shaping, a 4x
// oversampled waveshaper adding second- and third-order products, a DC blocker and a level
// compensation, blended with a dry path delayed by the oversampler latency. The drive eases
// off on transients through a crest-factor detector. While the drive is zero the stage is idle
// and costs only the dry delay, which it adds whether idle or running (23 samples below
// 60000 Hz, 7 at and above), so the slot's latency never changes.
//
// Input samples that are not finite are taken as 0, so no state is ever poisoned.

#include "DryDelayLine.h"
#include "SaturationVoicing.h"

#include "processor/dsp/BiquadCoefficients.h"
#include "processor/dsp/Oversampler4x.h"

#include <array>

class SaturationStage
{
public:
    SaturationStage();

    // Sample rate in Hz: configures every filter and coefficient, designs the tone filters for
    // drive 0 and resets. A rate that is not finite and positive is taken as 44100 Hz.
    void prepare (double newSampleRate) noexcept;
    // Clears the signal state; keeps the dry delays, drive, activation and the running state.
    void reset() noexcept;
    // Also empties the dry-path delays and the DC blocker, which reset keeps: for a stage that
    // starts over on new audio (its slot re-enters the chain).
    void clearDelays() noexcept;
    // Processes two buffers in place (any count; nothing happens for null buffers or n <= 0).
    void process (float* left, float* right, int numSamples) noexcept;

    // Written by the slot between blocks.
    double driveTarget = 0.0; // 0..1 (the Character amount)
    double mixAmount = 1.0;   // 0..1 wet share
    int voicing = 0;          // row of the voicing table, 0..8
    double activation = 0.0;  // 0..1 fade of the wet path

    // Selects the voicing row (clamped to 0..8); a change while running restarts the fade-in.
    // Writing `voicing` directly has the same effect at the start of the next block.
    void setVoicing (int index) noexcept;

    // Latency added by the stage in samples: 23 below 60000 Hz, 7 at and above.
    int getLatency() const noexcept { return oversamplers[0].getLatency(); }
    // Whether the oversampler runs its long filter set (rates below 60000 Hz).
    bool usesLongFilters() const noexcept { return oversamplers[0].usesLongFilters(); }
    bool isRunning() const noexcept { return running; }
    // Whether the last process call only passed its block through the dry delay: its output is
    // then finite (the delay holds finite samples only).
    bool passedDryOnly() const noexcept { return passedDry; }
    // Whether the next process call will only pass its block through the dry delay (the stage is
    // not running and its drive target is below the idle level). Until driveTarget changes, every
    // call after it does the same, so a stretch split into several calls gives the same samples
    // as one call over all of it.
    bool staysIdle() const noexcept;
    // While the stage stays idle: process for a block that first goes through the caller's own
    // delay (one ring per channel of ringSize entries, a power of two, written at `at` and read
    // `delay` back), both delays in one pass. Returns false, doing nothing, where it cannot take
    // them in one pass (or the stage is not idle); the caller then runs its delay and process.
    // Where wide (the processor has AVX2), eight samples at a time.
    bool processIdleAfterDelay (float* ringLeft, float* ringRight, int ringSize, int at, int delay, float* left, float* right,
                                int numSamples, bool wide) noexcept;
    double getSampleRate() const noexcept { return sampleRate; } // Hz, 0 until prepared
    double getDrive() const noexcept { return drive; }           // smoothed drive 0..1
    double getCrestGain() const noexcept { return crestGain; }   // 0.02..1
    // Number of tone-filter redesigns since construction.
    long long getToneUpdateCount() const noexcept { return toneUpdateCount; }

    // The waveshaper's argument for one oversampled value u: 4u up to 1.8 in magnitude, soft
    // limited above, never beyond 2.4.
    static double waveshaperArgument (double u) noexcept;
    // One oversampled value through the waveshaper with the harmonic weights k2, k3 (already
    // scaled by the shaped drive) and the crest factor m (crest gain / 4).
    static double waveshape (double u, double k2, double k3, double m) noexcept;

    static constexpr int toneUpdateInterval = 64; // samples between tone-filter redesigns

private:
    struct Channel
    {
        DryDelayLine dry;
        double dcPrevIn = 0.0;
        double dcPrevOut = 0.0;
        std::array<BiquadCoefficients, 3> tone {}; // low shelf, peak, high shelf
        std::array<BiquadState, 3> toneState {};
    };

    // The start of every process call: the settings the slot wrote brought into range, and a new
    // voicing taken.
    void takeSettings() noexcept;
    void updateTone (double d) noexcept;
    void computeTimeCoefficients (double rate) noexcept;
    void clearWetState() noexcept;

    double sampleRate = 0.0;
    double drive = 0.0;
    bool running = false;
    bool passedDry = false;
    int activeVoicing = 0;
    double fastEnvelope = 0.0;
    double slowEnvelope = 0.0;
    double crestGain = 1.0;
    int toneCounter = 0; // samples since the last tone update, kept across blocks
    long long toneUpdateCount = 0;

    double driveCoef = 0.0;
    double slowAttackCoef = 0.0;
    double slowReleaseCoef = 0.0;
    double fastAttackCoef = 0.0;
    double fastReleaseCoef = 0.0;
    double crestFallCoef = 0.0;
    double crestRiseCoef = 0.0;
    double activationStep = 0.0;
    double dcCoef = 0.0;

    std::array<Oversampler4x, 2> oversamplers;
    std::array<Channel, 2> channels;
};
