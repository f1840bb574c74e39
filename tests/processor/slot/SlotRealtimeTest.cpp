// The slot's audio path must neither allocate nor lock once prepared. Global operator new and
// delete and the mutex entry points are replaced in this test program by counting versions;
// counting is switched on only around the audio-thread calls.

#include "SlotTestSupport.h"

#include <gtest/gtest.h>

#include "support/AudioThreadProbe.h"

using namespace slottest;

// Checks the counters themselves first: the zeros expected in the next test mean something only if
// the same counters are seen to move when memory is taken and a mutex is locked.
TEST (SlotRealtime, TheProbeSeesAllocationsAndLocks)
{
    {
        // The probe lives in an inner scope so that counting has ended before the expectations
        // run; otherwise whatever the test framework allocates could be added in.
        AudioThreadProbe probe;
        auto* p = new std::vector<float> (100);
        delete p;
    }
    // Two each: one for the vector object and one for its buffer of 100 floats. The later blocks
    // expect totals of their own, so a new probe must start from zero.
    EXPECT_EQ (allocations.load(), 2);
    EXPECT_EQ (deallocations.load(), 2);
    if (countsCAllocator)
    {
        {
            static void* volatile kept = nullptr; // keeps the calls from being folded away
            AudioThreadProbe probe;
            kept = std::malloc (64);
            kept = std::realloc (kept, 4096);
            std::free (kept);
            kept = std::calloc (4, 8);
            std::free (kept);
        }
        // malloc, realloc and calloc count as one allocation each, which makes 3. The realloc is
        // not counted as a release as well, so the two calls to free leave 2.
        EXPECT_EQ (allocations.load(), 3);
        EXPECT_EQ (deallocations.load(), 2);
    }
    {
        pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
        {
            AudioThreadProbe probe;
            pthread_mutex_lock (&m);
            pthread_mutex_unlock (&m);
        }
        EXPECT_EQ (locks.load(), 1);
    }
}

TEST (SlotRealtime, AudioPathNeitherAllocatesNorLocksAfterPrepare)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        CompressorSlot slot;
        slot.threshold = -30.0;
        prepareSlot (slot, rate, 0, 512);

        // Both buffers are built before the probe opens, because constructing their vectors
        // allocates.
        Stereo buffer (512);
        Stereo side (512, 0.1f);
        for (int i = 0; i < 512; ++i)
            buffer.left[(size_t) i] = buffer.right[(size_t) i] = 0.6f * (float) std::sin (0.02 * i);

        {
            AudioThreadProbe probe;
            for (int round = 0; round < 3; ++round)
            {
                for (int c = 0; c < numCircuits; ++c)
                {
                    // The parity flips from round to round, so each circuit runs both with and
                    // without distortion: circuit 0 gets 1.0, 0.0, 1.0 and circuit 1 gets 0.0,
                    // 1.0, 0.0.
                    slot.distortion = (c + round) % 2 == 0 ? 1.0 : 0.0;
                    slot.autoGain = round;
                    slot.el8Audio = round % 3;
                    slot.routeDrive();
                    slot.selectCircuit (c);
                    if (c == circuitKV670)
                        slot.startSnapshotCrossfade();
                    slot.makeupGain = round;
                    slot.updateOutputGain();
                    slot.takeSwitchCompensation();
                    uint32_t release = 0;
                    slot.advanceHold (512, release);
                    // Processing is in place, so a call takes the output of the one before as its
                    // input. That is fine here, since the counters are checked and not the sound.
                    for (int block = 0; block < 6; ++block)
                    {
                        slot.process (buffer.left.data(), buffer.right.data(), side.left.data(), side.right.data(), 512);
                        // The second call covers the path without a side chain and a block shorter
                        // than the 512 samples the slot was prepared for.
                        slot.process (buffer.left.data(), buffer.right.data(), nullptr, nullptr, 100);
                    }
                }
                // Overflow through a large output gain trips the guard and its reset.
                slot.selectCircuit (1);
                slot.outputGain = 50.0;
                slot.updateOutputGain();
                Stereo& b = buffer;
                std::fill (b.left.begin(), b.left.end(), 3.0e38f);
                slot.process (b.left.data(), b.right.data(), nullptr, nullptr, 512);
                slot.outputGain = 0.0;
                slot.updateOutputGain();
                // The tone has to be written again, because the left channel was filled with
                // 3.0e38 and then processed in place.
                for (int i = 0; i < 512; ++i)
                    buffer.left[(size_t) i] = buffer.right[(size_t) i] = 0.6f * (float) std::sin (0.02 * i);
                slot.reset();
            }
        }
        EXPECT_EQ (allocations.load(), 0) << rate;
        EXPECT_EQ (deallocations.load(), 0) << rate;
        EXPECT_EQ (locks.load(), 0) << rate;
    }
}
