#pragma once

// Gain-reduction needle: a second-order (mass-spring) needle that chases a target which trails
// its input by `delay` seconds, or a plain first-order follower when `time` is 0.03 s or less.
// Called once per block with the block's gain reduction. Readings are in dB, 0 or below.

#include <array>
#include <cstdint>

class GrMeterBallistics
{
public:
    static constexpr int historySize = 256; // a power of two: indices wrap by mask

    // Configuration: owners set these in their prepare.
    double sampleRate = 44100.0; // Hz
    double time = 0.065;         // s; 0.03 or less selects the first-order law
    double omega = 23.0;         // natural angular frequency, rad/s
    double damping = 0.65;       // damping ratio
    double delay = 0.02;         // s by which the target trails the input
    double riseFactor = 1.0;     // factor on omega while the target is above the needle

    // The needle's configuration apart from the rate, as a model's tables give it.
    struct Shape
    {
        double time;  // s
        double omega; // rad/s
        double damping;
        double delay; // s
        double riseFactor;
    };
    void setShape (const Shape& shape) noexcept
    {
        time = shape.time;
        omega = shape.omega;
        damping = shape.damping;
        delay = shape.delay;
        riseFactor = shape.riseFactor;
    }

    // Clears position, velocity and the input history; keeps the configuration.
    void reset() noexcept;

    // Advances the needle by numSamples samples toward the gain reduction grDb (dB, 0 or below;
    // a non-finite value counts as 0) and returns the reading in dB.
    double process (double grDb, int numSamples) noexcept;

    double getPosition() const noexcept { return position; } // dB
    double getVelocity() const noexcept { return velocity; } // dB/s

private:
    struct Entry
    {
        double value = 0.0;
        int64_t stamp = 0; // 0: never written
    };

    // The step of one sub-block length and direction, whichever law the configuration selects:
    // underdamped exp(-s·dt), cos and sin of wd·dt; critically damped exp(-s·dt); overdamped
    // exp(p1·dt) and exp(p2·dt); first order exp(-dt/time). Filled on first use; every entry is
    // dropped when a value it depends on changes, and so are the square roots kept per direction.
    static constexpr int maxTabulatedLength = 64;
    struct Step
    {
        double E = 0.0, C = 0.0, S = 0.0;
        bool valid = false;
    };
    struct StepKey
    {
        double sampleRate = 0.0, omega = 0.0, damping = 0.0, riseFactor = 0.0, time = 0.0;
    };
    // Drops the steps and recomputes the roots when the configuration has changed.
    void refreshSteps() noexcept
    {
        if (stepKey.sampleRate != sampleRate || stepKey.omega != omega || stepKey.damping != damping
            || stepKey.riseFactor != riseFactor || stepKey.time != time)
            rebuildSteps();
    }
    void rebuildSteps() noexcept;
    template <typename Fill>
    const Step& stepFor (int numSamples, bool rising, Fill&& fill) noexcept;

    double position = 0.0;
    double velocity = 0.0;
    std::array<std::array<Step, maxTabulatedLength + 1>, 2> steps {};
    StepKey stepKey;
    Step untabulated;
    // Per direction (falling, rising): w·sqrt(1 - zeta^2) and sqrt(max(0, s^2 - w^2)).
    std::array<double, 2> dampedFrequency {}, overdampedRoot {};
    std::array<Entry, historySize> history {};
    int writeIndex = 0;
    int64_t sampleCount = 0;
    // Where the last search for the delayed input ended: its index and stamp (-1 = none), and
    // the threshold it used. The next search goes on forward from there while it stays valid.
    int delayedIndex = 0;
    int64_t delayedStamp = -1;
    int64_t delayedThreshold = 0;
};
