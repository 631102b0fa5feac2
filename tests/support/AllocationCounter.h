#pragma once

#include <cstddef>
#include <string>

namespace nimbral::test
{
/** What a real-time thread must never do, by kind. */
enum class RealTimeCall
{
    allocation,   // every form of operator new, malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign, valloc, pvalloc
    release,      // every form of operator delete, free (of a non-null pointer)
    lock,         // pthread mutex, timed mutex, read-write and spin locks (try-locks are not counted)
    wait,         // condition variables, semaphores, thread joins
    sleep,        // nanosleep, clock_nanosleep, usleep, sleep
    fileAccess,   // opening, reading, writing, flushing and closing files and the console, C and POSIX
    threadStart   // pthread_create
};

/** Counts, on the current thread and while it lives, every heap allocation and free and every
    call that can block (locks, waits, sleeps, file and console I/O, thread starts).

    Test executables get replacements of those functions that report to the counters of the
    calling thread and otherwise forward to the next definition (the C library's, or a
    sanitizer's), so calls made below JUCE (FFTW, the C++ library, a loaded plug-in bundle) are
    seen too. Other threads' calls are never counted. Counters nest; each sees the calls made
    since it was created. To see where a counted call comes from, break on
    nimbral_counted_call_seen in a debugger. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Heap allocations at every level. */
    std::size_t count() const noexcept { return calls (RealTimeCall::allocation); }

    std::size_t calls (RealTimeCall kind) const noexcept;

    /** Everything counted, of every kind. */
    std::size_t total() const noexcept;

    /** The functions called and how often, for a failure message: "posix_memalign 4, free 4";
        empty when nothing was counted. */
    std::string describe() const;

    /** False in a sanitizer build, whose allocator reports allocations and frees without
        saying which function made them: describe() then says "heap allocation" and "heap free". */
    static bool namesEachAllocator() noexcept;

private:
    struct Snapshot;
    static constexpr int maxFunctions = 64;
    std::size_t start[maxFunctions];
};
}
