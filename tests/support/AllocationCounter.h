#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace nimbral::test
{
/** What a real-time thread must never do, by kind. */
enum class RealTimeCall
{
    allocation,   // every form of operator new, malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign, valloc, pvalloc
    release,      // every form of operator delete, free (of a non-null pointer)
    lock,         // pthread mutex and read-write locks in their plain, timed and clock forms, spin locks (try-locks are not counted)
    wait,         // condition variables, semaphores, barriers, thread joins
    sleep,        // nanosleep, clock_nanosleep, usleep, sleep
    poll,         // waiting on file descriptors: poll, ppoll, select, pselect, epoll_wait, epoll_pwait
    yield,        // sched_yield, through which a contended juce::SpinLock spins
    fileAccess,   // opening, reading, writing, seeking, flushing and closing files and the console, C and
                  // POSIX, and the fortified forms a _FORTIFY_SOURCE build calls (__open_2, __read_chk, __printf_chk ...)
    fileSystem,   // asking about, listing, creating, renaming and removing files and folders: the stat family,
                  // access, opendir and readdir, unlink, rename, mkdir, rmdir, remove
    threadStart   // pthread_create
};

/** Counts, on the current thread and while it lives, every heap allocation and free and every
    call that can block (locks, waits, sleeps, polls, yields, file, file-system and console
    calls, thread starts).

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

    /** The counted functions, in the counters' own order: how often the one at `index` was
        called, its name and its kind. None of these allocates. */
    std::size_t callsOfFunction (int index) const noexcept;
    static int numFunctions() noexcept;
    static const char* functionName (int index) noexcept;
    static RealTimeCall functionKind (int index) noexcept;

    /** False in a sanitizer build, whose allocator reports allocations and frees without
        saying which function made them: describe() then says "heap allocation" and "heap free". */
    static bool namesEachAllocator() noexcept;

private:
    struct Snapshot;
    static constexpr int maxFunctions = 128;
    std::size_t start[maxFunctions];
};

/** Locks a test lets pass, told apart by their mutex: while an allowance lives, the counters
    of its thread do not count a pthread_mutex_lock of one of these mutexes (every other lock
    still counts). Allowances nest; the innermost one rules. The list must stay alive and
    unchanged while the allowance lives; checking it never allocates. */
class ScopedLockAllowance
{
public:
    /** `sortedMutexes`: addresses of pthread_mutex_t objects, in ascending order. */
    explicit ScopedLockAllowance (const std::vector<const void*>& sortedMutexes) noexcept;
    ~ScopedLockAllowance();

    ScopedLockAllowance (const ScopedLockAllowance&) = delete;
    ScopedLockAllowance& operator= (const ScopedLockAllowance&) = delete;

private:
    const std::vector<const void*>* previous;
};

/** While it lives, the counters of its thread count only the calls made while code loaded at
    run time (a plug-in bundle, any object but the executable and the system's libraries) is on
    the stack: a hosted plug-in's calls and what they call, not those of the hosting code
    compiled into the test executable around them. Each counted call then walks the stack. */
class ScopedLoadedCodeCallsOnly
{
public:
    ScopedLoadedCodeCallsOnly() noexcept;
    ~ScopedLoadedCodeCallsOnly();

    ScopedLoadedCodeCallsOnly (const ScopedLoadedCodeCallsOnly&) = delete;
    ScopedLoadedCodeCallsOnly& operator= (const ScopedLoadedCodeCallsOnly&) = delete;
};

/** The mutexes pthread_mutex_lock locks on the current thread while the recorder lives,
    counted or not: which lock a library call takes, by address, for a ScopedLockAllowance.
    Keeps the first maxMutexes distinct ones; recorders nest, the innermost one records. */
class ScopedLockRecorder
{
public:
    ScopedLockRecorder() noexcept;
    ~ScopedLockRecorder();

    ScopedLockRecorder (const ScopedLockRecorder&) = delete;
    ScopedLockRecorder& operator= (const ScopedLockRecorder&) = delete;

    /** Distinct, in the order first locked. */
    std::vector<const void*> mutexes() const { return std::vector<const void*> (seen, seen + numSeen); }

    /** Called by the replacement of pthread_mutex_lock. */
    void note (const void* mutex) noexcept;

    static constexpr int maxMutexes = 16;

private:
    const void* seen[maxMutexes] {};
    int numSeen = 0;
    ScopedLockRecorder* previous;
};
}
