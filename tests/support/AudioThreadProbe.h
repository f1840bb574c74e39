#pragma once

// Counts allocations, deallocations and mutex acquisitions made on the calling code's behalf:
// global operator new and delete and the pthread mutex entry points are replaced by counting
// versions, and counting is on only inside an AudioThreadProbe's scope, on the probe's own thread
// (the program's other threads, a bridge thread among them, go on uncounted). Include this header in
// exactly one source file of a test program, since it defines those global functions.

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace audioprobe
{
    thread_local bool counting = false;
    std::atomic<long> allocations { 0 };
    std::atomic<long> deallocations { 0 };
    std::atomic<long> locks { 0 };

void* countedAllocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void countedFree (void* p) noexcept
{
    if (p != nullptr && counting)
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
} // namespace audioprobe

using namespace audioprobe;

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
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
    return next (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const MutexFunction next = nextFunction ("pthread_mutex_trylock");
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
    return next (m);
}

