// The slot's audio path must neither allocate nor lock once prepared. Global operator new and
// delete and the mutex entry points are replaced in this test program by counting versions;
// counting is switched on only around the audio-thread calls.

#include "SlotTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<long> allocations { 0 };
    std::atomic<long> deallocations { 0 };
    std::atomic<long> locks { 0 };

void* countedAllocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void countedFree (void* p) noexcept
{
    if (p != nullptr && counting.load (std::memory_order_relaxed))
        deallocations.fetch_add (1, std::memory_order_relaxed);
    std::free (p);
}

using MutexFunction = int (*) (pthread_mutex_t*);

MutexFunction nextFunction (const char* name)
{
    return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
}

// Counts every allocation, deallocation and mutex acquisition made inside its scope.
struct AudioThreadProbe
{
    AudioThreadProbe()
    {
        allocations = deallocations = locks = 0;
        counting = true;
    }
    ~AudioThreadProbe() { counting = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p) noexcept
{
    countedFree (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    countedFree (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    countedFree (p);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    static const MutexFunction next = nextFunction ("pthread_mutex_lock");
    if (counting.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return next (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const MutexFunction next = nextFunction ("pthread_mutex_trylock");
    if (counting.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return next (m);
}

using namespace slottest;

TEST (SlotRealtime, TheProbeSeesAllocationsAndLocks)
{
    {
        AudioThreadProbe probe;
        auto* p = new std::vector<float> (100);
        delete p;
    }
    EXPECT_EQ (allocations.load(), 2);
    EXPECT_EQ (deallocations.load(), 2);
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
                    for (int block = 0; block < 6; ++block)
                    {
                        slot.process (buffer.left.data(), buffer.right.data(), side.left.data(), side.right.data(), 512);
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
