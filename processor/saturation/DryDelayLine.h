#pragma once

// The saturation stage's dry path: a delay of 0 to 63 samples on a 512-entry ring of floats
// (room for most blocks to pass without reaching its end).
// Everything it holds arrives as a float (the stage's input), so a float ring keeps every value
// a double one would, and while the stage is idle a block passes through as plain copies.

#include "processor/dsp/BlockLevels.h"
#include "processor/dsp/RingCopy.h"

#include <algorithm>
#include <array>

class DryDelayLine
{
public:
    static constexpr int size = 512;
    static constexpr int maxDelay = 63;

    // Zeroes the ring and the write position; keeps the delay.
    void clear() noexcept
    {
        ring.fill (0.0f);
        counter = 0;
    }
    // Delay in samples, clamped to 0..63.
    void setDelay (int samples) noexcept { delay = std::clamp (samples, 0, maxDelay); }
    int getDelay() const noexcept { return delay; }

    // Writes one sample (a float's value) and returns the one written `delay` samples earlier.
    double process (double input) noexcept
    {
        ring[(size_t) counter] = (float) input;
        const float out = ring[(size_t) ((counter - delay + size) & (size - 1))];
        counter = (counter + 1) & (size - 1);
        return out;
    }

    // The same for n samples in place, a sample that is not finite taken as 0: stretches of at
    // most size - delay samples go into the ring whole and then come out delay back, so the
    // writes never reach the entries the stretch reads.
    void processBlock (float* samples, int n) noexcept
    {
        if (fitsWhole (n))
        {
            // Neither stretch reaches the ring's end: one pass takes each sample in and the
            // delayed one out.
            ringcopy::delayInPlace<true> (ring.data(), counter, delay, samples, n);
            counter = (counter + n) & (size - 1);
            return;
        }
        for (int start = 0; start < n;)
        {
            const int count = std::min (n - start, size - delay);
            float* x = samples + start;
            const int read = (counter - delay + size) & (size - 1);
            const int first = std::min (count, size - counter);
            blocklevels::copyFinite (x, ring.data() + counter, first);
            blocklevels::copyFinite (x + first, ring.data(), count - first);
            counter = (counter + count) & (size - 1);
            ringcopy::read (ring.data(), size, read, x, count);
            start += count;
        }
    }

    // processBlock on two lines at once, a's samples and b's, in one pass when both stand at
    // the same position with the same delay and neither reaches its ring's end.
    static void processBlocks (DryDelayLine& a, float* samplesA, DryDelayLine& b, float* samplesB, int n) noexcept
    {
        if (a.delay == b.delay && a.counter == b.counter && a.fitsWhole (n))
        {
            ringcopy::delayInPlace<true> (a.ring.data(), b.ring.data(), a.counter, a.delay, samplesA, samplesB, n);
            a.counter = b.counter = (a.counter + n) & (size - 1);
            return;
        }
        a.processBlock (samplesA, n);
        b.processBlock (samplesB, n);
    }

    // processBlocks for samples that first go through another delay, one ring per channel
    // (ringSize entries, a power of two, both written at `at` and read `delay` back): both delays
    // in one pass. Returns false, doing nothing, where the delays are beyond what one pass takes
    // (ringcopy::delayTwiceInPlace); the caller then runs them one after the other.
    // Where wide (the processor has AVX2), eight samples at a time.
    static bool processBlocksAfter (float* ringA, float* ringB, int ringSize, int at, int delay, DryDelayLine& a, float* samplesA,
                                    DryDelayLine& b, float* samplesB, int n, bool wide) noexcept
    {
        const auto fits = [] (int d, int entries) { return d >= 1 && d <= entries - 8; };
        if (! fits (delay, ringSize) || ! fits (a.delay, size) || ! fits (b.delay, size))
            return false;
#if defined(KV5R_SIMD)
        if (wide)
        {
            ringcopy::delayTwiceInPlaceAvx2<true> (ringA, ringSize, at, delay, a.ring.data(), size, a.counter, a.delay, samplesA, n);
            ringcopy::delayTwiceInPlaceAvx2<true> (ringB, ringSize, at, delay, b.ring.data(), size, b.counter, b.delay, samplesB, n);
        }
        else
#endif
        {
            (void) wide;
            ringcopy::delayTwiceInPlace<true> (ringA, ringSize, at, delay, a.ring.data(), size, a.counter, a.delay, samplesA, n);
            ringcopy::delayTwiceInPlace<true> (ringB, ringSize, at, delay, b.ring.data(), size, b.counter, b.delay, samplesB, n);
        }
        a.counter = (a.counter + n) & (size - 1);
        b.counter = (b.counter + n) & (size - 1);
        return true;
    }

private:
    // Whether n samples go in and come out without either stretch reaching the ring's end.
    bool fitsWhole (int n) const noexcept { return delay > 0 && counter >= delay && counter + n <= size; }

    std::array<float, size> ring {};
    int counter = 0;
    int delay = 0;
};
