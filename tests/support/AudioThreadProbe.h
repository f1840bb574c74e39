#pragma once

// Counts allocations, deallocations and lock acquisitions made by a thread inside an
// AudioThreadProbe's scope: the C allocator (malloc, calloc, realloc, free and the aligned
// forms, which the framework's heap blocks use), global operator new and delete, and the
// pthread mutex and read-write lock entry points are replaced by counting versions. Counting is
// per thread, so another thread may allocate and lock freely meanwhile (a message thread
// loading state while the audio thread is probed). Include this header in exactly one source
// file of a test program, since it defines those global functions.
//
// Under AddressSanitizer or ThreadSanitizer the sanitizer owns the C allocator: the probe then
// counts operator new and delete and the locks only (`countsCAllocator` is false).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV5R_PROBE_COUNTS_C_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KV5R_PROBE_COUNTS_C_ALLOCATOR 0
#endif
#endif
#ifndef KV5R_PROBE_COUNTS_C_ALLOCATOR
#define KV5R_PROBE_COUNTS_C_ALLOCATOR 1
#endif

#if KV5R_PROBE_COUNTS_C_ALLOCATOR
// glibc's own allocator entry points, which the counting versions forward to.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);
#endif

namespace audioprobe
{
constexpr bool countsCAllocator = KV5R_PROBE_COUNTS_C_ALLOCATOR != 0;

thread_local bool countingHere = false;
std::atomic<long> allocations { 0 };
std::atomic<long> deallocations { 0 };
std::atomic<long> locks { 0 };
// The first lock the probed thread took, and how often it took that one.
std::atomic<const void*> lockedFirst { nullptr };
std::atomic<long> locksOnFirst { 0 };

inline void countAllocation() noexcept
{
    if (countingHere)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

inline void countDeallocation (void* p) noexcept
{
    if (p != nullptr && countingHere)
        deallocations.fetch_add (1, std::memory_order_relaxed);
}

inline void countLock (const void* lock) noexcept
{
    if (! countingHere)
        return;
    locks.fetch_add (1, std::memory_order_relaxed);
    const void* expected = nullptr;
    if (lockedFirst.compare_exchange_strong (expected, lock) || expected == lock)
        locksOnFirst.fetch_add (1, std::memory_order_relaxed);
}

template <typename Function>
Function nextFunction (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// Counts what the constructing thread allocates, frees and locks until the probe ends.
struct AudioThreadProbe
{
    AudioThreadProbe()
    {
        allocations = deallocations = locks = locksOnFirst = 0;
        lockedFirst = nullptr;
        countingHere = true;
    }
    ~AudioThreadProbe() { countingHere = false; }
    AudioThreadProbe (const AudioThreadProbe&) = delete;
    AudioThreadProbe& operator= (const AudioThreadProbe&) = delete;
};

// Adds up the counts of many probes.
struct ProbeTotals
{
    long allocations = 0, deallocations = 0, locks = 0;

    void add() noexcept
    {
        allocations += audioprobe::allocations.load();
        deallocations += audioprobe::deallocations.load();
        locks += audioprobe::locks.load();
    }
};
} // namespace audioprobe

using namespace audioprobe;

#if KV5R_PROBE_COUNTS_C_ALLOCATOR
extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    countDeallocation (p);
    __libc_free (p);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    countAllocation();
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
#endif

namespace audioprobe
{
// Operator new and delete go through the C allocator; without the counting C allocator they
// count here instead.
inline void* newBlock (std::size_t size)
{
    if (! countsCAllocator)
        countAllocation();
    if (void* p = std::malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

inline void* newAlignedBlock (std::size_t size, std::align_val_t alignment)
{
    if (! countsCAllocator)
        countAllocation();
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, a, size > 0 ? size : 1) == 0)
        return p;
    throw std::bad_alloc();
}

inline void deleteBlock (void* p) noexcept
{
    if (! countsCAllocator)
        countDeallocation (p);
    std::free (p);
}
} // namespace audioprobe

void* operator new (std::size_t size) { return newBlock (size); }
void* operator new[] (std::size_t size) { return newBlock (size); }
void* operator new (std::size_t size, std::align_val_t a) { return newAlignedBlock (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return newAlignedBlock (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return newBlock (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void operator delete (void* p) noexcept { deleteBlock (p); }
void operator delete[] (void* p) noexcept { deleteBlock (p); }
void operator delete (void* p, std::size_t) noexcept { deleteBlock (p); }
void operator delete[] (void* p, std::size_t) noexcept { deleteBlock (p); }
void operator delete (void* p, std::align_val_t) noexcept { deleteBlock (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { deleteBlock (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { deleteBlock (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { deleteBlock (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { deleteBlock (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { deleteBlock (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    static const auto next = nextFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    countLock (m);
    return next (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static const auto next = nextFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    countLock (m);
    return next (m);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    static const auto next = nextFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    countLock (l);
    return next (l);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    static const auto next = nextFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    countLock (l);
    return next (l);
}
