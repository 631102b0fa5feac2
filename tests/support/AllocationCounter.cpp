// Replacements of the allocation and blocking functions for the test executables, reporting to
// the calling thread's counters (see AllocationCounter.h). Built with a sanitizer, the
// allocations are counted through the sanitizer's allocator hooks instead (see below).
//
// Each replacement forwards to the next definition in the link order (dlsym (RTLD_NEXT)): the C
// and C++ libraries' own, or a sanitizer's where one is linked, so the sanitizers keep seeing
// every allocation. Only the outermost replaced call of a thread is counted: operator new
// calling malloc, or fopen allocating its buffer, counts once. The executable exports the
// replacements (see tests/CMakeLists.txt), so that a plug-in bundle loaded at run time calls them
// too.
//
// The dynamic loader and the C++ library allocate before any constructor of ours has run, and
// dlsym itself may allocate while it looks a function up: such allocations are served from a
// small static arena and never freed.

// The replacements define the very functions that a fortified build's headers would wrap in
// inline checks of their own.
#undef _FORTIFY_SOURCE

#include "tests/support/AllocationCounter.h"

#ifndef NIMBRAL_SANITIZED
 // Zero builds the replacements of malloc, free and the C++ operators below. Any other value
 // leaves those to the sanitizer and counts through its hooks, under the two heap names of the
 // list.
 #define NIMBRAL_SANITIZED 0
#endif
#ifndef NIMBRAL_THREAD_SANITIZED
 // A build that sets this must set NIMBRAL_SANITIZED as well: the aligned allocators are defined
 // once in the unsanitized branch and once more for this flag, and both together would not
 // compile.
 #define NIMBRAL_THREAD_SANITIZED 0
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace
{
using nimbral::test::RealTimeCall;

// Every counted function, with its kind. Functions that differ only in their offset width or
// in the checks of a fortified build (open64, stat64, __open64_2) count under one name.
#define NIMBRAL_COUNTED_FUNCTIONS(X)                                                                       \
    X (operatorNew, "operator new", allocation) X (operatorNewArray, "operator new[]", allocation)         \
    X (operatorDelete, "operator delete", release) X (operatorDeleteArray, "operator delete[]", release)   \
    X (heapAllocation, "heap allocation", allocation) X (heapFree, "heap free", release)                  \
    X (malloc, "malloc", allocation) X (calloc, "calloc", allocation) X (realloc, "realloc", allocation)   \
    X (reallocarray, "reallocarray", allocation) X (posix_memalign, "posix_memalign", allocation)          \
    X (aligned_alloc, "aligned_alloc", allocation) X (memalign, "memalign", allocation)                    \
    X (valloc, "valloc", allocation) X (pvalloc, "pvalloc", allocation) X (free, "free", release)          \
    X (pthread_mutex_lock, "pthread_mutex_lock", lock) X (pthread_mutex_timedlock, "pthread_mutex_timedlock", lock) \
    X (pthread_mutex_clocklock, "pthread_mutex_clocklock", lock)                                           \
    X (pthread_rwlock_rdlock, "pthread_rwlock_rdlock", lock) X (pthread_rwlock_wrlock, "pthread_rwlock_wrlock", lock) \
    X (pthread_rwlock_timedrdlock, "pthread_rwlock_timedrdlock", lock)                                     \
    X (pthread_rwlock_timedwrlock, "pthread_rwlock_timedwrlock", lock)                                     \
    X (pthread_rwlock_clockrdlock, "pthread_rwlock_clockrdlock", lock)                                     \
    X (pthread_rwlock_clockwrlock, "pthread_rwlock_clockwrlock", lock)                                     \
    X (pthread_spin_lock, "pthread_spin_lock", lock)                                                       \
    X (pthread_cond_wait, "pthread_cond_wait", wait) X (pthread_cond_timedwait, "pthread_cond_timedwait", wait) \
    X (pthread_cond_clockwait, "pthread_cond_clockwait", wait) X (sem_wait, "sem_wait", wait)              \
    X (sem_timedwait, "sem_timedwait", wait) X (sem_clockwait, "sem_clockwait", wait)                      \
    X (pthread_barrier_wait, "pthread_barrier_wait", wait) X (pthread_join, "pthread_join", wait)          \
    X (nanosleep, "nanosleep", sleep) X (clock_nanosleep, "clock_nanosleep", sleep)                        \
    X (usleep, "usleep", sleep) X (sleep, "sleep", sleep)                                                  \
    X (poll, "poll", poll) X (ppoll, "ppoll", poll) X (select, "select", poll) X (pselect, "pselect", poll) \
    X (epoll_wait, "epoll_wait", poll) X (epoll_pwait, "epoll_pwait", poll)                                \
    X (poll_chk, "__poll_chk", poll) X (ppoll_chk, "__ppoll_chk", poll)                                    \
    X (sched_yield, "sched_yield", yield)                                                                  \
    X (open, "open", fileAccess) X (openat, "openat", fileAccess) X (creat, "creat", fileAccess)          \
    X (open_2, "__open_2", fileAccess) X (openat_2, "__openat_2", fileAccess)                              \
    X (close, "close", fileAccess) X (read, "read", fileAccess) X (write, "write", fileAccess)             \
    X (pread, "pread", fileAccess) X (pwrite, "pwrite", fileAccess) X (readv, "readv", fileAccess)         \
    X (writev, "writev", fileAccess) X (lseek, "lseek", fileAccess) X (fsync, "fsync", fileAccess)         \
    X (read_chk, "__read_chk", fileAccess) X (pread_chk, "__pread_chk", fileAccess)                        \
    X (fopen, "fopen", fileAccess) X (freopen, "freopen", fileAccess) X (fclose, "fclose", fileAccess)     \
    X (fread, "fread", fileAccess) X (fread_chk, "__fread_chk", fileAccess)                                \
    X (fwrite, "fwrite", fileAccess) X (fgets, "fgets", fileAccess) X (fgets_chk, "__fgets_chk", fileAccess) \
    X (fputs, "fputs", fileAccess) X (puts, "puts", fileAccess) X (fputc, "fputc", fileAccess)             \
    X (putc, "putc", fileAccess) X (fflush, "fflush", fileAccess) X (vfprintf, "vfprintf", fileAccess)     \
    X (fprintf, "fprintf", fileAccess) X (printf, "printf", fileAccess)                                    \
    X (vfprintf_chk, "__vfprintf_chk", fileAccess) X (vprintf_chk, "__vprintf_chk", fileAccess)           \
    X (fprintf_chk, "__fprintf_chk", fileAccess) X (printf_chk, "__printf_chk", fileAccess)               \
    X (stat, "stat", fileSystem) X (lstat, "lstat", fileSystem) X (fstat, "fstat", fileSystem)            \
    X (access, "access", fileSystem) X (opendir, "opendir", fileSystem) X (fdopendir, "fdopendir", fileSystem) \
    X (readdir, "readdir", fileSystem) X (closedir, "closedir", fileSystem) X (unlink, "unlink", fileSystem) \
    X (unlinkat, "unlinkat", fileSystem) X (rename, "rename", fileSystem) X (mkdir, "mkdir", fileSystem)  \
    X (rmdir, "rmdir", fileSystem) X (remove, "remove", fileSystem)                                        \
    X (pthread_create, "pthread_create", threadStart)

// Each enumerator is the index of its function in countedNames, countedKinds and
// callsOnThisThread. All of them are expanded from the one list, so a new entry there reaches
// every table in the same place. The enum is scoped because many identifiers, such as malloc and
// free, are also the names of the functions themselves.
enum class Counted
{
#define NIMBRAL_COUNTED_ENUM(id, name, kind) id,
    NIMBRAL_COUNTED_FUNCTIONS (NIMBRAL_COUNTED_ENUM)
#undef NIMBRAL_COUNTED_ENUM
    numFunctions
};

// Indexed by Counted: malloc is the seventh entry of the list, so Counted::malloc is 6 and
// countedNames[6] is "malloc".
constexpr const char* countedNames[] = {
#define NIMBRAL_COUNTED_NAME(id, name, kind) name,
    NIMBRAL_COUNTED_FUNCTIONS (NIMBRAL_COUNTED_NAME)
#undef NIMBRAL_COUNTED_NAME
};

// The list gives each kind as a bare word, and the macro puts RealTimeCall:: before it. A kind
// that RealTimeCall lacks therefore fails to compile here.
constexpr RealTimeCall countedKinds[] = {
#define NIMBRAL_COUNTED_KIND(id, name, kind) RealTimeCall::kind,
    NIMBRAL_COUNTED_FUNCTIONS (NIMBRAL_COUNTED_KIND)
#undef NIMBRAL_COUNTED_KIND
};

// The enumerator after the last function equals the number of functions, as the enumerators count
// up from zero.
constexpr int numCounted = (int) Counted::numFunctions;

// Plain thread-locals of the executable: reading them never allocates.
thread_local std::size_t callsOnThisThread[numCounted] {};
// How many ScopedAllocationCounters live on this thread. Nested ones share the call array, since
// each subtracts the values it found at its start: with malloc at 5 when the outer one starts, 8
// when the inner one does and 10 now, they report 5 and 2.
thread_local int countersOnThisThread = 0;
thread_local int replacedCallDepth = 0;      // > 0 inside a replacement: inner calls are not counted
// True only while next runs dlsym on this thread. Allocation functions that test it turn to the
// arena instead of looking up their own successor, which would call dlsym again. Being per thread,
// it leaves the allocations of other threads on the heap meanwhile.
thread_local bool resolvingOnThisThread = false;
// Points at the caller's own vector, which is not copied, and is searched by bisection, so the
// vector must stay alive, unchanged and sorted by address while the allowance lives.
thread_local const std::vector<const void*>* allowedMutexes = nullptr;   // the innermost ScopedLockAllowance's
// Null when nothing records. Otherwise the innermost recorder of this thread, which gets the
// address of each mutex passed to pthread_mutex_lock.
thread_local nimbral::test::ScopedLockRecorder* lockRecorder = nullptr;
thread_local int loadedCodeFilters = 0;      // > 0: only calls made with loaded code on the stack count

/** Called for every counted call: a debugger's breakpoint here shows where each comes from. */
extern "C" __attribute__ ((noinline, visibility ("default"))) void nimbral_counted_call_seen (int function) noexcept
{
    // Emits no instruction, but tells the compiler that the argument is read and memory may
    // change, so neither the call nor its argument can be optimised away.
    asm volatile ("" : : "r" (function) : "memory");
}

/** Whether code that was loaded at run time (a plug-in bundle: any object but the executable
    and the system's libraries) is on this thread's stack. */
bool loadedCodeOnTheStack() noexcept
{
    // The load address of the executable, found by asking which object holds this very function.
    // It is looked up on the first call and then kept, as it cannot change while the process runs.
    static const void* const executable = []
    {
        Dl_info self {};
        return ::dladdr (reinterpret_cast<const void*> (&loadedCodeOnTheStack), &self) != 0 ? self.dli_fbase : nullptr;
    }();

    // A fixed array on the stack, so that no heap memory is needed here. Only the innermost 128
    // frames are looked at: loaded code further out than that is not found.
    void* frames[128];
    const int depth = ::backtrace (frames, 128);
    for (int i = 0; i < depth; ++i)
    {
        Dl_info info {};
        // Skips addresses that belong to no known object, such as generated code, and the frames
        // of the test executable, this function's own among them.
        if (::dladdr (frames[i], &info) == 0 || info.dli_fbase == executable || info.dli_fname == nullptr)
            continue;

        const char* const name = info.dli_fname;
        // The prefixes cover variants as well: /lib64/libc.so.6 passes the first test and
        // /usr/lib64/libstdc++.so.6 the second. A bundle installed under one of these directories
        // would be taken for a system library, so bundles to be counted must lie elsewhere. The
        // vdso is mapped by the kernel and has a name but no directory.
        const auto systemLibrary = std::strncmp (name, "/lib", 4) == 0 || std::strncmp (name, "/usr/lib", 8) == 0
                                   || std::strstr (name, "linux-vdso") != nullptr;
        // One such frame anywhere is enough. An allocation that the C++ library makes for the
        // plug-in counts, and so does one that the host makes while the plug-in is calling back
        // into it.
        if (! systemLibrary)
            return true;
    }
    return false;
}

/** Counts the call (when a counter lives and this is the outermost replaced call, and where a
    ScopedLoadedCodeCallsOnly lives, when loaded code made it) for as long as the replacement
    runs. */
struct Call
{
    explicit Call (Counted f) noexcept
    {
        // Raised even when no counter lives, because the destructor lowers it in every case. It
        // also comes before the stack walk below, so replaced functions called by backtrace or
        // dladdr find a depth of 2 and neither count nor start another walk.
        ++replacedCallDepth;
        // The cheap tests come first, and the stack is walked only when a filter lives and the
        // call would otherwise count. For operator new the depth is 1 and it counts; the malloc
        // inside it sees 2 and does not.
        if (countersOnThisThread > 0 && replacedCallDepth == 1 && (loadedCodeFilters == 0 || loadedCodeOnTheStack()))
        {
            ++callsOnThisThread[(int) f];
            nimbral_counted_call_seen ((int) f);
        }
    }

    // Runs on an exception too, such as the bad_alloc of a failed operator new. A depth left
    // raised would stop all later counting on the thread.
    ~Call() { --replacedCallDepth; }

    // A copy would lower the depth a second time for a single raise.
    Call (const Call&) = delete;
    Call& operator= (const Call&) = delete;
};

/** The next definition of a function after the executable's, looked up once. */
template <typename Function>
Function next (std::atomic<void*>& slot, const char* symbol) noexcept
{
    // Pairs with the release store below. Two threads may both find the slot empty and both look
    // the symbol up, which needs no lock because they store the same address.
    void* f = slot.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        // Set before dlsym and cleared right after it, so that what the lookup allocates comes
        // from the arena and what it frees is put aside.
        resolvingOnThisThread = true;
       #if NIMBRAL_THREAD_SANITIZED
        // ThreadSanitizer's interceptors are the executable's own definitions of these
        // functions, which the replacements take the place of: forwarding to them keeps every
        // lock, wait and thread start in its sight. Functions it does not intercept go on to
        // the C library.
        char interceptor[128] = "__interceptor_";
        const auto prefix = std::strlen (interceptor);
        // Cuts the symbol to the room left after the 14 characters of the prefix and the closing
        // zero: 128 - 14 - 1 = 113. The result for pthread_mutex_lock is
        // "__interceptor_pthread_mutex_lock".
        const auto length = std::min (std::strlen (symbol), sizeof (interceptor) - prefix - 1);
        std::memcpy (interceptor + prefix, symbol, length);
        interceptor[prefix + length] = 0;
        // RTLD_DEFAULT searches from the executable on, which is where the interceptors are.
        // RTLD_NEXT would begin after the executable and pass them by.
        f = ::dlsym (RTLD_DEFAULT, interceptor);
        if (f == nullptr)
            f = ::dlsym (RTLD_NEXT, symbol);
       #else
        // Searches the objects that come after the executable. RTLD_DEFAULT would find the
        // replacement itself, which would then call itself without end.
        f = ::dlsym (RTLD_NEXT, symbol);
       #endif
        resolvingOnThisThread = false;
        // The callers call the result at once and have no way to report a missing function, so the
        // process stops here and not in a jump to null.
        if (f == nullptr)
            ::abort();
        slot.store (f, std::memory_order_release);
    }
    // The cast is not checked: the type named by the caller must match the real signature of the
    // symbol.
    return reinterpret_cast<Function> (f);
}

// Every use of the macro is a lambda of its own and so has its own static slot, which means one
// lookup per place of use and no table to search. The slot starts from a constant, so it is ready
// even for calls that come before any constructor has run.
#define NIMBRAL_NEXT(type, symbol) ([]() noexcept { static std::atomic<void*> slot { nullptr }; return next<type> (slot, symbol); }())

}

// C linkage keeps the plain symbol name and default visibility lets it be exported. Both are
// needed for the dynamic linker to bind the calls of a loaded bundle to the replacement.
#define NIMBRAL_REPLACEMENT extern "C" __attribute__ ((visibility ("default")))

#if ! NIMBRAL_SANITIZED
namespace
{
//==============================================================================
// The arena for allocations made while a lookup runs.
alignas (64) char arena[1 << 16];
// Bytes handed out so far. It only grows, as nothing is given back, and threads that allocate at
// once get separate ranges from the one atomic addition.
std::atomic<std::size_t> arenaUsed { 0 };

// Takes the next piece of the arena without a lock. The alignment must not be zero. Null means the
// arena has no room left for the request, and callers pass that on as a failed allocation.
void* arenaAllocate (std::size_t size, std::size_t alignment = 16) noexcept
{
    // Rounds the size up to the alignment and adds one alignment more, which leaves room to move
    // the start up. For 24 bytes at 16 this is 32 + 16 = 48.
    const auto rounded = (size + alignment - 1) / alignment * alignment + alignment;
    const auto at = arenaUsed.fetch_add (rounded);
    // The counter stays raised after a refusal, so once one request has run past the end, later
    // and smaller ones are refused as well.
    if (at + rounded > sizeof (arena))
        return nullptr;
    auto address = reinterpret_cast<std::uintptr_t> (arena + at);
    // Aligns the real address and not just the offset, because the arena itself is aligned to 64
    // only. For an alignment of 128 the start may move up by 64, which the extra 128 bytes cover.
    address = (address + alignment - 1) / alignment * alignment;
    return reinterpret_cast<void*> (address);
}

bool inArena (const void* p) noexcept
{
    // The end is excluded, and null lies outside. Memory that passes this test must never reach
    // the real free or realloc, which did not allocate it.
    return p >= arena && p < arena + sizeof (arena);
}

using MallocFunction = void* (*) (std::size_t);
using FreeFunction = void (*) (void*);
using NewFunction = void* (*) (std::size_t);
using NewNothrowFunction = void* (*) (std::size_t, const std::nothrow_t&);
using NewAlignedFunction = void* (*) (std::size_t, std::align_val_t);
using NewAlignedNothrowFunction = void* (*) (std::size_t, std::align_val_t, const std::nothrow_t&);
using DeleteFunction = void (*) (void*);
using DeleteNothrowFunction = void (*) (void*, const std::nothrow_t&);
using DeleteSizedFunction = void (*) (void*, std::size_t);
using DeleteAlignedFunction = void (*) (void*, std::align_val_t);
using DeleteSizedAlignedFunction = void (*) (void*, std::size_t, std::align_val_t);
using DeleteAlignedNothrowFunction = void (*) (void*, std::align_val_t, const std::nothrow_t&);
}

//==============================================================================
// The C allocators.
NIMBRAL_REPLACEMENT void* malloc (std::size_t size) noexcept
{
    // Tested before the Call is made, so lookups leave no trace in the counts. Without this branch
    // the first malloc would look up malloc, and an allocation inside that lookup would start the
    // same lookup again.
    if (resolvingOnThisThread)
        return arenaAllocate (size);
    // Lives until the function returns and so spans the forwarded call: whatever replaced
    // functions the real malloc reaches are inner calls.
    Call call (Counted::malloc);
    return NIMBRAL_NEXT (MallocFunction, "malloc") (size);
}

NIMBRAL_REPLACEMENT void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (resolvingOnThisThread)
    {
        // Arena memory is never reused, so it is still zero.
        if (size != 0 && count > (std::size_t) -1 / size)
            return nullptr;
        // The product cannot overflow after the test above: for a size of 8 the largest count let
        // through is the largest std::size_t divided by 8.
        return arenaAllocate (count * size);
    }
    Call call (Counted::calloc);
    return NIMBRAL_NEXT (void* (*) (std::size_t, std::size_t), "calloc") (count, size);
}

// Has two paths. Heap memory outside a lookup goes to the real realloc and counts as one realloc.
// Arena memory outside a lookup moves to the heap through the replaced malloc and so counts as a
// malloc, since no Call exists on that path.
NIMBRAL_REPLACEMENT void* realloc (void* p, std::size_t size) noexcept
{
    // The heap's realloc knows nothing of arena addresses and would fail on its missing
    // bookkeeping, so these are sorted out first.
    if (inArena (p) || resolvingOnThisThread)
    {
        // Moves arena memory into the heap (or a bigger piece of the arena while a lookup
        // runs); the old size is unknown, so as much as can be is copied.
        void* moved = resolvingOnThisThread ? arenaAllocate (size) : ::malloc (size);
        // For a piece of the arena the copy ends at the arena's last byte at the latest. With 1000
        // bytes from p to the end and a new size of 4096, 1000 are copied; bytes beyond the old
        // piece may come along and do no harm. A null p has nothing to copy.
        if (moved != nullptr && p != nullptr)
            std::memcpy (moved, p, std::min<std::size_t> (size, (std::size_t) (arena + sizeof (arena) - (char*) p)));
        // The old arena piece is simply left behind. On failure the result is null and the old
        // contents are still where they were.
        return moved;
    }
    Call call (Counted::realloc);
    return NIMBRAL_NEXT (void* (*) (void*, std::size_t), "realloc") (p, size);
}

NIMBRAL_REPLACEMENT void* reallocarray (void* p, std::size_t count, std::size_t size) noexcept
{
    // Made before the overflow test, so a refused request counts too. The realloc below then runs
    // at depth 2 and adds no count of its own.
    Call call (Counted::reallocarray);
    if (size != 0 && count > (std::size_t) -1 / size)
    {
        errno = ENOMEM;
        // The old block stays allocated and belongs to the caller still, as after any failed
        // realloc.
        return nullptr;
    }
    // Goes through the replaced realloc and not the next reallocarray, so a pointer into the arena
    // is handled there.
    return ::realloc (p, count * size);
}

NIMBRAL_REPLACEMENT int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
{
    // This function reports failure by its return value, so the null from a full arena becomes
    // ENOMEM. The alignment is handed on, as the arena's default of 16 may be too small.
    if (resolvingOnThisThread)
        return (*out = arenaAllocate (size, alignment)) != nullptr ? 0 : ENOMEM;
    Call call (Counted::posix_memalign);
    return NIMBRAL_NEXT (int (*) (void**, std::size_t, std::size_t), "posix_memalign") (out, alignment, size);
}

NIMBRAL_REPLACEMENT void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    Call call (Counted::aligned_alloc);
    return NIMBRAL_NEXT (void* (*) (std::size_t, std::size_t), "aligned_alloc") (alignment, size);
}

NIMBRAL_REPLACEMENT void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    // The arguments change places: memalign takes the alignment first and arenaAllocate the size.
    if (resolvingOnThisThread)
        return arenaAllocate (size, alignment);
    Call call (Counted::memalign);
    return NIMBRAL_NEXT (void* (*) (std::size_t, std::size_t), "memalign") (alignment, size);
}

NIMBRAL_REPLACEMENT void* valloc (std::size_t size) noexcept
{
    Call call (Counted::valloc);
    return NIMBRAL_NEXT (MallocFunction, "valloc") (size);
}

NIMBRAL_REPLACEMENT void* pvalloc (std::size_t size) noexcept
{
    Call call (Counted::pvalloc);
    return NIMBRAL_NEXT (MallocFunction, "pvalloc") (size);
}

namespace
{
// dlsym frees the message of an earlier failed lookup as it starts: a free that arrives while
// free itself is being looked up waits here, and goes to the real free right after.
std::atomic<void*> freesDuringLookup[64] {};
}

NIMBRAL_REPLACEMENT void free (void* p) noexcept
{
    // Neither case counts as a release: null frees nothing, and arena memory is never given back.
    // This also comes before the lookup test, so arena pointers take up none of the waiting slots.
    if (p == nullptr || inArena (p))
        return;

    if (resolvingOnThisThread)
    {
        for (auto& slot : freesDuringLookup)
        {
            void* expected = nullptr;
            // Claims the first empty slot in one step, so two threads in lookups at the same time
            // cannot put their pointers into the same one. On failure expected holds the other
            // pointer, which is why it is set to null again for each slot.
            if (slot.compare_exchange_strong (expected, p))
                return;
        }
        return;   // more than can wait: left allocated
    }

    // Only the caller's own pointer is counted. The waiting ones freed below go straight to the
    // real free and add nothing.
    Call call (Counted::free);
    // Must come before the loop: on the first call this very lookup may put pointers into the
    // slots, and they are then freed in the same call.
    const auto realFree = NIMBRAL_NEXT (FreeFunction, "free");
    realFree (p);

    // The slots are shared by all threads, so any later free may empty what another thread's
    // lookup left. The relaxed load keeps the usual case, all slots empty, to plain reads. The
    // exchange then decides which thread gets a pointer, so none is freed twice.
    for (auto& slot : freesDuringLookup)
        if (slot.load (std::memory_order_relaxed) != nullptr)
            if (auto* waiting = slot.exchange (nullptr))
                realFree (waiting);
}

//==============================================================================
// The C++ allocators, forwarded by their mangled names to the C++ library's (or a sanitizer's).
void* operator new (std::size_t size)
{
    // The library's operator new is free to throw: this form is not noexcept, and the Call is
    // undone as the exception passes.
    Call call (Counted::operatorNew);
    // The names follow the Itanium C++ ABI, where the m stands for unsigned long. They fit
    // platforms where std::size_t is that type, such as 64-bit Linux; elsewhere the lookup would
    // find nothing and abort.
    return NIMBRAL_NEXT (NewFunction, "_Znwm") (size);
}

void* operator new[] (std::size_t size)
{
    // Counted apart from the single-object form. The library's array form may call plain operator
    // new, which leads back to the replacement above, but at depth 2, so one new[] shows as one
    // "operator new[]".
    Call call (Counted::operatorNewArray);
    return NIMBRAL_NEXT (NewFunction, "_Znam") (size);
}

void* operator new (std::size_t size, const std::nothrow_t& tag) noexcept
{
    // Shares its count with the throwing form: the counts tell which operator was called, not
    // which overload. On failure the null of the library's version is returned.
    Call call (Counted::operatorNew);
    return NIMBRAL_NEXT (NewNothrowFunction, "_ZnwmRKSt9nothrow_t") (size, tag);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    Call call (Counted::operatorNewArray);
    return NIMBRAL_NEXT (NewNothrowFunction, "_ZnamRKSt9nothrow_t") (size, tag);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    // Over-aligned types arrive here. The alignment goes on to the library's aligned form, because
    // the plain one promises only the default alignment.
    Call call (Counted::operatorNew);
    return NIMBRAL_NEXT (NewAlignedFunction, "_ZnwmSt11align_val_t") (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    Call call (Counted::operatorNewArray);
    return NIMBRAL_NEXT (NewAlignedFunction, "_ZnamSt11align_val_t") (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    Call call (Counted::operatorNew);
    return NIMBRAL_NEXT (NewAlignedNothrowFunction, "_ZnwmSt11align_val_tRKSt9nothrow_t") (size, alignment, tag);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    Call call (Counted::operatorNewArray);
    return NIMBRAL_NEXT (NewAlignedNothrowFunction, "_ZnamSt11align_val_tRKSt9nothrow_t") (size, alignment, tag);
}

// Deleting a null pointer does nothing and is not counted.
#define NIMBRAL_DELETE(counted, type, symbol, ...) \
    if (p == nullptr)                              \
        return;                                    \
    Call call (counted);                           \
    NIMBRAL_NEXT (type, symbol) (__VA_ARGS__);

// Every overload goes to the library's overload with the same parameters, so a sanitizer's
// allocator sees the size and alignment the caller gave. The free that the library calls in turn
// is an inner call, so a delete counts once and not also as a free.
void operator delete (void* p) noexcept                     { NIMBRAL_DELETE (Counted::operatorDelete, DeleteFunction, "_ZdlPv", p) }
void operator delete[] (void* p) noexcept                   { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteFunction, "_ZdaPv", p) }
void operator delete (void* p, const std::nothrow_t& t) noexcept   { NIMBRAL_DELETE (Counted::operatorDelete, DeleteNothrowFunction, "_ZdlPvRKSt9nothrow_t", p, t) }
void operator delete[] (void* p, const std::nothrow_t& t) noexcept { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteNothrowFunction, "_ZdaPvRKSt9nothrow_t", p, t) }
// Compilers may choose the sized forms where they know the type's size. They count under the same
// names as the unsized ones, so the totals do not depend on that choice.
void operator delete (void* p, std::size_t n) noexcept      { NIMBRAL_DELETE (Counted::operatorDelete, DeleteSizedFunction, "_ZdlPvm", p, n) }
void operator delete[] (void* p, std::size_t n) noexcept    { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteSizedFunction, "_ZdaPvm", p, n) }
// Memory from an aligned new must come back through an aligned delete, so these forms keep to
// their own symbols too.
void operator delete (void* p, std::align_val_t a) noexcept { NIMBRAL_DELETE (Counted::operatorDelete, DeleteAlignedFunction, "_ZdlPvSt11align_val_t", p, a) }
void operator delete[] (void* p, std::align_val_t a) noexcept { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteAlignedFunction, "_ZdaPvSt11align_val_t", p, a) }
void operator delete (void* p, std::size_t n, std::align_val_t a) noexcept   { NIMBRAL_DELETE (Counted::operatorDelete, DeleteSizedAlignedFunction, "_ZdlPvmSt11align_val_t", p, n, a) }
void operator delete[] (void* p, std::size_t n, std::align_val_t a) noexcept { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteSizedAlignedFunction, "_ZdaPvmSt11align_val_t", p, n, a) }
void operator delete (void* p, std::align_val_t a, const std::nothrow_t& t) noexcept   { NIMBRAL_DELETE (Counted::operatorDelete, DeleteAlignedNothrowFunction, "_ZdlPvSt11align_val_tRKSt9nothrow_t", p, a, t) }
void operator delete[] (void* p, std::align_val_t a, const std::nothrow_t& t) noexcept { NIMBRAL_DELETE (Counted::operatorDeleteArray, DeleteAlignedNothrowFunction, "_ZdaPvSt11align_val_tRKSt9nothrow_t", p, a, t) }

#undef NIMBRAL_DELETE
#else
//==============================================================================
// Under a sanitizer its allocator is the one every allocation and free goes through; it reports
// each to these hooks, so malloc and operator new stay the sanitizer's own.
#include <sanitizer/allocator_interface.h>

namespace
{
// The Call ends with the empty body: it is here for its count alone. The hook learns no more than
// an address and a size, so malloc and operator new both show as "heap allocation". An allocation
// made inside a replaced function, such as fopen, still finds a raised depth and is not counted.
void countHeapAllocation (const volatile void*, std::size_t) noexcept { Call call (Counted::heapAllocation); }
void countHeapFree (const volatile void* p) noexcept
{
    // Freeing null is no release, as in the replacements of the other branch.
    if (p != nullptr)
    {
        Call call (Counted::heapFree);
    }
}

// The value is never read: the variable exists so that its initialiser installs the hooks while
// the program starts. Earlier allocations go unreported, which matters little as no test has a
// counter by then.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countHeapAllocation, countHeapFree);
}
#endif

//==============================================================================
// Locks, waits, sleeps, polls, yields and thread starts. Try-locks never block and are left alone.
#define NIMBRAL_FORWARD(counted, returnType, name, parameters, ...) \
    NIMBRAL_REPLACEMENT returnType name parameters                   \
    {                                                                \
        Call call (Counted::counted);                                \
        return NIMBRAL_NEXT (returnType (*) parameters, #name) (__VA_ARGS__); \
    }

// glibc declares these nothrow: the replacements must say so too.
#define NIMBRAL_FORWARD_NOEXCEPT(counted, returnType, name, parameters, ...) \
    NIMBRAL_REPLACEMENT returnType name parameters noexcept                  \
    {                                                                        \
        Call call (Counted::counted);                                        \
        return NIMBRAL_NEXT (returnType (*) parameters, #name) (__VA_ARGS__); \
    }

// A lock of a mutex that a ScopedLockAllowance lets pass is not counted.
NIMBRAL_REPLACEMENT int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    // Comes before everything else, so a lock is noted even when no counter lives, when it is made
    // inside another replaced call or when an allowance lets it pass.
    if (lockRecorder != nullptr)
        lockRecorder->note (m);

    // Fetched ahead of the Call because both ways out need it.
    const auto lock = NIMBRAL_NEXT (int (*) (pthread_mutex_t*), "pthread_mutex_lock");
    // Returns without a Call, so the depth is unchanged as well. The bisection keeps the cost low
    // for long lists, but finds entries reliably only in a sorted one.
    if (allowedMutexes != nullptr && std::binary_search (allowedMutexes->begin(), allowedMutexes->end(), static_cast<const void*> (m)))
        return lock (m);

    Call call (Counted::pthread_mutex_lock);
    return lock (m);
}

// In these lines the first argument names the counter and the third the symbol that is defined and
// looked up. The two differ where variants share a counter or a name is reserved, as with poll_chk
// and __poll_chk. Neither recorders nor allowances apply here: a timed lock of an allowed mutex
// still counts.
NIMBRAL_FORWARD_NOEXCEPT (pthread_mutex_timedlock, int, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), m, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_mutex_clocklock, int, pthread_mutex_clocklock,
                          (pthread_mutex_t* m, clockid_t clock, const struct timespec* t), m, clock, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_rdlock, int, pthread_rwlock_rdlock, (pthread_rwlock_t* l), l)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_wrlock, int, pthread_rwlock_wrlock, (pthread_rwlock_t* l), l)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_timedrdlock, int, pthread_rwlock_timedrdlock,
                          (pthread_rwlock_t* l, const struct timespec* t), l, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_timedwrlock, int, pthread_rwlock_timedwrlock,
                          (pthread_rwlock_t* l, const struct timespec* t), l, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_clockrdlock, int, pthread_rwlock_clockrdlock,
                          (pthread_rwlock_t* l, clockid_t clock, const struct timespec* t), l, clock, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_rwlock_clockwrlock, int, pthread_rwlock_clockwrlock,
                          (pthread_rwlock_t* l, clockid_t clock, const struct timespec* t), l, clock, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_spin_lock, int, pthread_spin_lock, (pthread_spinlock_t* l), l)
NIMBRAL_FORWARD (pthread_cond_wait, int, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), c, m)
NIMBRAL_FORWARD (pthread_cond_timedwait, int, pthread_cond_timedwait,
                 (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), c, m, t)
NIMBRAL_FORWARD (pthread_cond_clockwait, int, pthread_cond_clockwait,
                 (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t), c, m, clock, t)
NIMBRAL_FORWARD (sem_wait, int, sem_wait, (sem_t* s), s)
NIMBRAL_FORWARD (sem_timedwait, int, sem_timedwait, (sem_t* s, const struct timespec* t), s, t)
NIMBRAL_FORWARD (sem_clockwait, int, sem_clockwait, (sem_t* s, clockid_t clock, const struct timespec* t), s, clock, t)
NIMBRAL_FORWARD_NOEXCEPT (pthread_barrier_wait, int, pthread_barrier_wait, (pthread_barrier_t* b), b)
NIMBRAL_FORWARD (pthread_join, int, pthread_join, (pthread_t thread, void** result), thread, result)
NIMBRAL_FORWARD (nanosleep, int, nanosleep, (const struct timespec* t, struct timespec* left), t, left)
NIMBRAL_FORWARD (clock_nanosleep, int, clock_nanosleep,
                 (clockid_t clock, int flags, const struct timespec* t, struct timespec* left), clock, flags, t, left)
NIMBRAL_FORWARD (usleep, int, usleep, (useconds_t us), us)
NIMBRAL_FORWARD (sleep, unsigned int, sleep, (unsigned int seconds), seconds)
NIMBRAL_FORWARD (poll, int, poll, (struct pollfd* fds, nfds_t count, int timeout), fds, count, timeout)
NIMBRAL_FORWARD (ppoll, int, ppoll, (struct pollfd* fds, nfds_t count, const struct timespec* t, const sigset_t* mask),
                 fds, count, t, mask)
NIMBRAL_FORWARD (poll_chk, int, __poll_chk, (struct pollfd* fds, nfds_t count, int timeout, std::size_t size),
                 fds, count, timeout, size)
NIMBRAL_FORWARD (ppoll_chk, int, __ppoll_chk,
                 (struct pollfd* fds, nfds_t count, const struct timespec* t, const sigset_t* mask, std::size_t size),
                 fds, count, t, mask, size)
NIMBRAL_FORWARD (select, int, select, (int n, fd_set* in, fd_set* out, fd_set* error, struct timeval* t), n, in, out, error, t)
NIMBRAL_FORWARD (pselect, int, pselect,
                 (int n, fd_set* in, fd_set* out, fd_set* error, const struct timespec* t, const sigset_t* mask),
                 n, in, out, error, t, mask)
NIMBRAL_FORWARD (epoll_wait, int, epoll_wait, (int fd, struct epoll_event* events, int count, int timeout),
                 fd, events, count, timeout)
NIMBRAL_FORWARD (epoll_pwait, int, epoll_pwait,
                 (int fd, struct epoll_event* events, int count, int timeout, const sigset_t* mask),
                 fd, events, count, timeout, mask)
NIMBRAL_FORWARD_NOEXCEPT (sched_yield, int, sched_yield, (), )
NIMBRAL_FORWARD_NOEXCEPT (pthread_create, int, pthread_create,
                          (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument),
                          thread, attributes, start, argument)

#if NIMBRAL_THREAD_SANITIZED
// ThreadSanitizer reports its aligned allocations to no hook: they are counted here, on their
// way to its own.
NIMBRAL_FORWARD_NOEXCEPT (posix_memalign, int, posix_memalign, (void** out, std::size_t alignment, std::size_t size), out, alignment, size)
NIMBRAL_FORWARD_NOEXCEPT (aligned_alloc, void*, aligned_alloc, (std::size_t alignment, std::size_t size), alignment, size)
NIMBRAL_FORWARD_NOEXCEPT (memalign, void*, memalign, (std::size_t alignment, std::size_t size), alignment, size)
NIMBRAL_FORWARD_NOEXCEPT (valloc, void*, valloc, (std::size_t size), size)
NIMBRAL_FORWARD_NOEXCEPT (pvalloc, void*, pvalloc, (std::size_t size), size)
#endif

//==============================================================================
// Files and the console, through POSIX and C.
namespace
{
/** open's optional mode: present when the flags create a file. */
mode_t modeArgument (int flags, va_list& arguments) noexcept
{
    // Reading an argument that was not passed is undefined, so the flags decide. O_TMPFILE is made
    // of several bits, one of them shared with O_DIRECTORY, so all must be present: opening a
    // directory with O_DIRECTORY alone has no mode. Zero stands in where there is none, and the
    // real open ignores it.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (arguments, int) : 0;
}
}

// The parameter list serves twice, in the definition and in the type of the pointer, so the
// forwarded call is variadic as well. It must name its last fixed parameter flags, since va_start
// and modeArgument refer to it. The mode is read before the Call and then always passed on.
#define NIMBRAL_FORWARD_OPEN(counted, name, parameters, ...)                                   \
    NIMBRAL_REPLACEMENT int name parameters                                                    \
    {                                                                                          \
        va_list arguments;                                                                     \
        va_start (arguments, flags);                                                           \
        const auto mode = modeArgument (flags, arguments);                                     \
        va_end (arguments);                                                                    \
        Call call (Counted::counted);                                                          \
        return NIMBRAL_NEXT (int (*) parameters, #name) (__VA_ARGS__, mode);                   \
    }

// Both widths count as "open", yet each looks up its own symbol, so the 64-bit form keeps its
// behaviour for large files.
NIMBRAL_FORWARD_OPEN (open, open, (const char* path, int flags, ...), path, flags)
NIMBRAL_FORWARD_OPEN (open, open64, (const char* path, int flags, ...), path, flags)
NIMBRAL_FORWARD_OPEN (openat, openat, (int directory, const char* path, int flags, ...), directory, path, flags)
NIMBRAL_FORWARD_OPEN (openat, openat64, (int directory, const char* path, int flags, ...), directory, path, flags)

#undef NIMBRAL_FORWARD_OPEN

// The fortified opens are called only where the flags need no mode.
NIMBRAL_FORWARD (open_2, int, __open_2, (const char* path, int flags), path, flags)
NIMBRAL_FORWARD (open_2, int, __open64_2, (const char* path, int flags), path, flags)
NIMBRAL_FORWARD (openat_2, int, __openat_2, (int directory, const char* path, int flags), directory, path, flags)
NIMBRAL_FORWARD (openat_2, int, __openat64_2, (int directory, const char* path, int flags), directory, path, flags)
NIMBRAL_FORWARD (creat, int, creat, (const char* path, mode_t mode), path, mode)
NIMBRAL_FORWARD (close, int, close, (int fd), fd)
NIMBRAL_FORWARD (read, ssize_t, read, (int fd, void* data, std::size_t size), fd, data, size)
NIMBRAL_FORWARD (write, ssize_t, write, (int fd, const void* data, std::size_t size), fd, data, size)
NIMBRAL_FORWARD (pread, ssize_t, pread, (int fd, void* data, std::size_t size, off_t at), fd, data, size, at)
NIMBRAL_FORWARD (pwrite, ssize_t, pwrite, (int fd, const void* data, std::size_t size, off_t at), fd, data, size, at)
NIMBRAL_FORWARD (readv, ssize_t, readv, (int fd, const struct iovec* v, int count), fd, v, count)
NIMBRAL_FORWARD (writev, ssize_t, writev, (int fd, const struct iovec* v, int count), fd, v, count)
NIMBRAL_FORWARD_NOEXCEPT (lseek, off_t, lseek, (int fd, off_t offset, int whence), fd, offset, whence)
NIMBRAL_FORWARD_NOEXCEPT (lseek, off64_t, lseek64, (int fd, off64_t offset, int whence), fd, offset, whence)
NIMBRAL_FORWARD (fsync, int, fsync, (int fd), fd)
NIMBRAL_FORWARD (read_chk, ssize_t, __read_chk, (int fd, void* data, std::size_t size, std::size_t room), fd, data, size, room)
NIMBRAL_FORWARD (pread_chk, ssize_t, __pread_chk, (int fd, void* data, std::size_t size, off_t at, std::size_t room),
                 fd, data, size, at, room)
NIMBRAL_FORWARD (pread_chk, ssize_t, __pread64_chk, (int fd, void* data, std::size_t size, off64_t at, std::size_t room),
                 fd, data, size, at, room)
NIMBRAL_FORWARD (fopen, FILE*, fopen, (const char* path, const char* mode), path, mode)
NIMBRAL_FORWARD (fopen, FILE*, fopen64, (const char* path, const char* mode), path, mode)
NIMBRAL_FORWARD (freopen, FILE*, freopen, (const char* path, const char* mode, FILE* f), path, mode, f)
NIMBRAL_FORWARD (fclose, int, fclose, (FILE* f), f)
NIMBRAL_FORWARD (fread, std::size_t, fread, (void* data, std::size_t size, std::size_t count, FILE* f), data, size, count, f)
NIMBRAL_FORWARD (fread_chk, std::size_t, __fread_chk,
                 (void* data, std::size_t room, std::size_t size, std::size_t count, FILE* f), data, room, size, count, f)
NIMBRAL_FORWARD (fwrite, std::size_t, fwrite, (const void* data, std::size_t size, std::size_t count, FILE* f), data, size, count, f)
NIMBRAL_FORWARD (fgets, char*, fgets, (char* text, int size, FILE* f), text, size, f)
NIMBRAL_FORWARD (fgets_chk, char*, __fgets_chk, (char* text, std::size_t room, int size, FILE* f), text, room, size, f)
NIMBRAL_FORWARD (fputs, int, fputs, (const char* text, FILE* f), text, f)
NIMBRAL_FORWARD (puts, int, puts, (const char* text), text)
NIMBRAL_FORWARD (fputc, int, fputc, (int c, FILE* f), c, f)
NIMBRAL_FORWARD (putc, int, putc, (int c, FILE* f), c, f)
NIMBRAL_FORWARD (fflush, int, fflush, (FILE* f), f)
NIMBRAL_FORWARD (vfprintf, int, vfprintf, (FILE* f, const char* format, va_list arguments), f, format, arguments)

NIMBRAL_FORWARD (vfprintf_chk, int, __vfprintf_chk, (FILE* f, int flag, const char* format, va_list arguments),
                 f, flag, format, arguments)
NIMBRAL_FORWARD (vprintf_chk, int, __vprintf_chk, (int flag, const char* format, va_list arguments), flag, format, arguments)

// The variadic printers go to the va_list form of the next definition, with `arguments` the
// variadic part.
#define NIMBRAL_FORWARD_PRINTF(counted, name, parameters, last, forwardType, forwardName, forwardArguments) \
    NIMBRAL_REPLACEMENT int name parameters                                                              \
    {                                                                                                    \
        Call call (Counted::counted);                                                                    \
        va_list arguments;                                                                               \
        va_start (arguments, last);                                                                      \
        const int result = NIMBRAL_NEXT (forwardType, forwardName) forwardArguments;                     \
        va_end (arguments);                                                                              \
        return result;                                                                                   \
    }

using VfprintfFunction = int (*) (FILE*, const char*, va_list);
using VfprintfChkFunction = int (*) (FILE*, int, const char*, va_list);

// A variadic part cannot be passed on as it is, only as a va_list. Since the next vfprintf is
// called directly and not through its replacement, the call counts as fprintf alone. The last
// macro argument is the whole argument list, brackets included, so that its commas do not split
// it.
NIMBRAL_FORWARD_PRINTF (fprintf, fprintf, (FILE* f, const char* format, ...), format,
                        VfprintfFunction, "vfprintf", (f, format, arguments))
NIMBRAL_FORWARD_PRINTF (printf, printf, (const char* format, ...), format,
                        VfprintfFunction, "vfprintf", (stdout, format, arguments))
NIMBRAL_FORWARD_PRINTF (fprintf_chk, __fprintf_chk, (FILE* f, int flag, const char* format, ...), format,
                        VfprintfChkFunction, "__vfprintf_chk", (f, flag, format, arguments))
NIMBRAL_FORWARD_PRINTF (printf_chk, __printf_chk, (int flag, const char* format, ...), format,
                        VfprintfChkFunction, "__vfprintf_chk", (stdout, flag, format, arguments))

#undef NIMBRAL_FORWARD_PRINTF

//==============================================================================
// What the file system holds, as the C library and the C++ library's std::filesystem ask it.
NIMBRAL_FORWARD_NOEXCEPT (stat, int, stat, (const char* path, struct stat* out), path, out)
NIMBRAL_FORWARD_NOEXCEPT (stat, int, stat64, (const char* path, struct stat64* out), path, out)
NIMBRAL_FORWARD_NOEXCEPT (lstat, int, lstat, (const char* path, struct stat* out), path, out)
NIMBRAL_FORWARD_NOEXCEPT (lstat, int, lstat64, (const char* path, struct stat64* out), path, out)
NIMBRAL_FORWARD_NOEXCEPT (fstat, int, fstat, (int fd, struct stat* out), fd, out)
NIMBRAL_FORWARD_NOEXCEPT (fstat, int, fstat64, (int fd, struct stat64* out), fd, out)
NIMBRAL_FORWARD_NOEXCEPT (access, int, access, (const char* path, int mode), path, mode)
NIMBRAL_FORWARD (opendir, DIR*, opendir, (const char* path), path)
NIMBRAL_FORWARD (fdopendir, DIR*, fdopendir, (int fd), fd)
NIMBRAL_FORWARD (readdir, struct dirent*, readdir, (DIR* d), d)
NIMBRAL_FORWARD (readdir, struct dirent64*, readdir64, (DIR* d), d)
NIMBRAL_FORWARD (closedir, int, closedir, (DIR* d), d)
NIMBRAL_FORWARD_NOEXCEPT (unlink, int, unlink, (const char* path), path)
NIMBRAL_FORWARD_NOEXCEPT (unlinkat, int, unlinkat, (int directory, const char* path, int flags), directory, path, flags)
NIMBRAL_FORWARD_NOEXCEPT (rename, int, rename, (const char* from, const char* to), from, to)
NIMBRAL_FORWARD_NOEXCEPT (mkdir, int, mkdir, (const char* path, mode_t mode), path, mode)
NIMBRAL_FORWARD_NOEXCEPT (rmdir, int, rmdir, (const char* path), path)
NIMBRAL_FORWARD_NOEXCEPT (remove, int, remove, (const char* path), path)

#undef NIMBRAL_FORWARD
#undef NIMBRAL_FORWARD_NOEXCEPT

// Referenced by the link options of the test support library, so that every test executable
// links this file (and so its replacements) whether or not it uses a counter.
extern "C" __attribute__ ((visibility ("default"))) const int nimbral_test_call_counters;
// The extern declaration before it is needed: a const at namespace scope is otherwise local to its
// file, and the linker would find no such symbol.
const int nimbral_test_call_counters = 0;

//==============================================================================
namespace nimbral::test
{
// Notes where the thread's counts stand and switches counting on. The counts are thread-local, so
// a counter must be read and destroyed on the thread that made it, and calls of other threads do
// not show in it.
ScopedAllocationCounter::ScopedAllocationCounter()
{
    static_assert (numCounted <= maxFunctions, "ScopedAllocationCounter::maxFunctions is too small");
    // Copies one value per counted function. The assertion above guarantees that they fit into
    // start, whose size is fixed by maxFunctions.
    std::memcpy (start, callsOnThisThread, sizeof (callsOnThisThread));
    ++countersOnThisThread;
}

// Leaves the counts as they are: they are only ever compared with a start value, so nothing needs
// to go back to zero.
ScopedAllocationCounter::~ScopedAllocationCounter() { --countersOnThisThread; }

// Adds up the growth since the start for the functions of one kind. If malloc went from 5 to 7 and
// calloc from 1 to 2, the allocations are 2 + 1 = 3.
std::size_t ScopedAllocationCounter::calls (RealTimeCall kind) const noexcept
{
    std::size_t n = 0;
    for (int f = 0; f < numCounted; ++f)
        if (countedKinds[f] == kind)
            n += callsOnThisThread[f] - start[f];
    return n;
}

// Takes all kinds together, releases included: one new and its delete make 2.
std::size_t ScopedAllocationCounter::total() const noexcept
{
    std::size_t n = 0;
    for (int f = 0; f < numCounted; ++f)
        n += callsOnThisThread[f] - start[f];
    return n;
}

// An inner allowance replaces the outer one and does not add to it, so mutexes of the outer list
// count again until the inner one ends. Allowances must end in the reverse order of their making,
// as each puts back what it found.
ScopedLockAllowance::ScopedLockAllowance (const std::vector<const void*>& sortedMutexes) noexcept
    : previous (allowedMutexes)
{
    allowedMutexes = &sortedMutexes;
}

ScopedLockAllowance::~ScopedLockAllowance() { allowedMutexes = previous; }

ScopedLoadedCodeCallsOnly::ScopedLoadedCodeCallsOnly() noexcept
{
    // The first backtrace loads the unwinder: not while a counter may see it.
    static const bool unwinderLoaded = []
    {
        void* frame[1];
        // A static initialiser runs once per process, so later filters skip the walk. The
        // comparison merely gives the variable a value.
        return ::backtrace (frame, 1) >= 0;
    }();
    (void) unwinderLoaded;
    // A number and not a flag, so that the end of an inner filter leaves an outer one in force. It
    // is this thread's alone.
    ++loadedCodeFilters;
}

ScopedLoadedCodeCallsOnly::~ScopedLoadedCodeCallsOnly() { --loadedCodeFilters; }

// Recorders nest as allowances do: only the innermost one notes locks, and the outer one takes
// over again when it ends.
ScopedLockRecorder::ScopedLockRecorder() noexcept : previous (lockRecorder)
{
    lockRecorder = this;
}

ScopedLockRecorder::~ScopedLockRecorder() { lockRecorder = previous; }

void ScopedLockRecorder::note (const void* mutex) noexcept
{
    // Keeps each address once, in the order of first locking. It runs inside pthread_mutex_lock,
    // so it uses the fixed array and never allocates; once maxMutexes are held, new addresses are
    // dropped. The order is not by address, whereas a ScopedLockAllowance needs a sorted list.
    if (std::find (seen, seen + numSeen, mutex) == seen + numSeen && numSeen < maxMutexes)
        seen[numSeen++] = mutex;
}

std::size_t ScopedAllocationCounter::callsOfFunction (int index) const noexcept
{
    // An index outside the list gives 0 instead of a read past the arrays.
    return index >= 0 && index < numCounted ? callsOnThisThread[index] - start[index] : 0;
}

int ScopedAllocationCounter::numFunctions() noexcept                     { return numCounted; }
// Unlike callsOfFunction, this and functionKind do not test the index, which must lie from 0 to
// numFunctions() - 1.
const char* ScopedAllocationCounter::functionName (int index) noexcept   { return countedNames[index]; }
RealTimeCall ScopedAllocationCounter::functionKind (int index) noexcept  { return countedKinds[index]; }

bool ScopedAllocationCounter::namesEachAllocator() noexcept
{
    // With the hooks in use, malloc and the C++ operators share the name "heap allocation", so
    // tests ask here before they look for a name such as "operator new[]" in describe's text.
    return ! NIMBRAL_SANITIZED;
}

std::string ScopedAllocationCounter::describe() const
{
    // Takes all the differences before any text is built. The strings below may allocate while
    // this counter lives, and those calls would otherwise show up in their own report.
    std::size_t seen[numCounted];
    for (int f = 0; f < numCounted; ++f)
        seen[f] = callsOnThisThread[f] - start[f];

    std::string text;
    // Follows the order of the list and leaves out functions that were not called. Three mallocs
    // and two frees give "malloc 3, free 2", and no calls at all an empty string.
    for (int f = 0; f < numCounted; ++f)
        if (seen[f] > 0)
            text += (text.empty() ? "" : ", ") + std::string (countedNames[f]) + " " + std::to_string (seen[f]);
    return text;
}
}
