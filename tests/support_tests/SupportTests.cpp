/*
 * Tests the test helpers themselves: the private HOME, the counter of calls that a real-time
 * thread must not make, the lock allowance and the signal checks. The largest test walks a table
 * of calls, runs each under a counter of its own and checks that the call was seen under its kind
 * and, where possible, its name. All that the calls need is prepared before the first counter
 * exists, so that the preparation is not measured. The table's order matters, because some cases
 * use what earlier ones left behind.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

// The fortified forms a _FORTIFY_SOURCE build calls in place of the plain ones.
extern "C"
{
// These forms have no mode parameter, and glibc ends the process if the flags would need one, as
// O_CREAT does. The cases below therefore pass O_RDONLY.
int __open_2 (const char* path, int flags);
int __open64_2 (const char* path, int flags);
int __openat_2 (int directory, const char* path, int flags);
int __openat64_2 (int directory, const char* path, int flags);
// In this group `room` is the true size of the buffer in bytes. glibc ends the process when a call
// asks for more than that, so a caller must not pass a guess.
ssize_t __read_chk (int fd, void* data, size_t size, size_t room);
ssize_t __pread_chk (int fd, void* data, size_t size, off_t at, size_t room);
ssize_t __pread64_chk (int fd, void* data, size_t size, off64_t at, size_t room);
size_t __fread_chk (void* data, size_t room, size_t size, size_t count, FILE* f);
char* __fgets_chk (char* text, size_t room, int size, FILE* f);
// A flag above zero turns on glibc's stricter checks of the format string; the cases below pass 1.
int __printf_chk (int flag, const char* format, ...);
int __fprintf_chk (FILE* f, int flag, const char* format, ...);
int __vprintf_chk (int flag, const char* format, va_list arguments);
int __vfprintf_chk (FILE* f, int flag, const char* format, va_list arguments);
// Here `size` is the size in bytes of the whole array behind `fds`, not the number of its entries.
int __poll_chk (struct pollfd* fds, nfds_t count, int timeout, size_t size);
int __ppoll_chk (struct pollfd* fds, nfds_t count, const struct timespec* t, const sigset_t* mask, size_t size);
}

using namespace nimbral::test;

TEST (TestSupport, HomeIsPrivateTemporaryFolder)
{
    const auto home = testHome();
    EXPECT_TRUE (home.getFullPathName().startsWith ("/tmp/nimbral-test-home-"));
    EXPECT_TRUE (testDocuments().isAChildOf (home));
}

namespace
{
// Where the calls below leave their pointers, so that the compiler cannot drop a matched
// allocation and free.
void* volatile escaped = nullptr;

// Reading the pointer back from the volatile hides from the compiler that it came from a
// particular allocation, so even a pair within one lambda stays. The stored copy is also what a
// case's `release` is given.
void* escape (void* p)
{
    escaped = p;
    return escaped;
}

// The alignment is stricter than what plain operator new promises on the usual platforms, so new
// and delete of this type go through the overloads that take an alignment. These have to be
// counted as well.
struct alignas (64) Aligned
{
    float values[16];
};

// The checked function wants a va_list, which only a variadic function can make, so this wrapper
// turns plain arguments into one.
int vprintfChecked (const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const int result = __vprintf_chk (1, format, arguments);
    va_end (arguments);
    return result;
}

int vfprintfChecked (FILE* f, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const int result = __vfprintf_chk (f, 1, format, arguments);
    va_end (arguments);
    return result;
}

/** A zero timeout, or as an absolute time one long past: the timed calls return at once. */
timespec immediately()
{
    return { 0, 0 };
}

/** True when describe()'s text names the function. */
bool names (const std::string& described, const std::string& function)
{
    // The name must stand at the start or after ", ", and a space must follow it. Thus "open" is
    // not found in a text that only has "fopen " or "opendir ", nor "stat" in one that only has
    // "lstat ".
    return described.rfind (function + " ", 0) == 0 || described.find (", " + function + " ") != std::string::npos;
}
}

TEST (TestSupport, CallCounterSeesEveryAllocatorAndBlockingCallOnItsOwnThread)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto scratch = temp.getChildFile ("counted.txt");
    const auto path = scratch.getFullPathName().toStdString();
    const auto folder = temp.getChildFile ("counted folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (scratch.replaceWithText ("counted"));
    const auto dir = folder.getFullPathName().toStdString();
    const auto in = [&dir] (const char* name) { return dir + "/" + name; };
    // One file for each case that removes or renames it. They are made here because making them
    // inside a case would add calls of its own to the count.
    for (const auto* name : { "unlinked", "unlinked at", "renamed", "removed" })
        ASSERT_TRUE (juce::File (in (name)).create().wasOk());
    const std::filesystem::path scratchPath (path);

    const int fd = ::open ("/dev/null", O_WRONLY);
    // The fopen case in the table truncates this file before the read cases come, so they meet its
    // end. That does not matter, as only the call itself is tested.
    const int readFd = ::open (path.c_str(), O_RDONLY);
    FILE* file = std::fopen ("/dev/null", "w");
    FILE* readFile = std::fopen (path.c_str(), "r");
    DIR* listed = ::opendir (dir.c_str());
    // A second handle on the same folder, used up by the closedir case. `listed` serves the
    // readdir cases and stays open until the clean-up.
    DIR* closed = ::opendir (dir.c_str());
    // No descriptor is ever added to it, so with a timeout of zero the waits on it return at once
    // with no event.
    const int epoll = ::epoll_create1 (0);
    ASSERT_GE (fd, 0);
    ASSERT_GE (readFd, 0);
    ASSERT_NE (file, nullptr);
    ASSERT_NE (readFile, nullptr);
    ASSERT_NE (listed, nullptr);
    ASSERT_NE (closed, nullptr);
    ASSERT_GE (epoll, 0);
    std::mutex mutex;
    std::condition_variable condition;
    pthread_mutex_t plainMutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t plainCondition = PTHREAD_COND_INITIALIZER;
    pthread_rwlock_t readWriteLock = PTHREAD_RWLOCK_INITIALIZER;
    pthread_barrier_t barrier;
    sem_t semaphore;
    // A barrier for one thread opens for the first that arrives, so the wait in the table does not
    // block.
    ASSERT_EQ (::pthread_barrier_init (&barrier, nullptr, 1), 0);
    // The count of 2 covers the two semaphore waits in the table, each of which takes one. A third
    // wait would find zero and run into its deadline.
    ASSERT_EQ (::sem_init (&semaphore, 0, 2), 0);
    // The timed calls take an absolute time on the real-time clock, not a duration. The locks they
    // ask for are free, so they succeed without waiting, even if this second has passed by the
    // time a case runs.
    const auto soon = []
    {
        timespec t {};
        ::clock_gettime (CLOCK_REALTIME, &t);
        t.tv_sec += 1;
        return t;
    }();
    char buffer[16] {};
    // /dev/null can be written to at any time, so polling it for output finds it ready at once.
    struct pollfd polled { fd, POLLOUT, 0 };
    struct epoll_event event {};

    struct Case
    {
        // The name expected in the counter's description. Several spellings of a call may share
        // one: open64 forms are looked for under the name of the plain form, for instance.
        const char* function;
        RealTimeCall kind;
        // Runs while the counter is live. What it allocates and does not free itself has to be
        // left in `escaped`, where `release` can find it.
        std::function<void()> call;
        void (*release) (void*) = nullptr;   // frees what the call left in `escaped`
    };
    // For memory of the malloc family only. Cases that use new bring the delete that matches their
    // form, since mixing the two is undefined.
    const auto freed = [] (void* p) { std::free (p); };

    // Captures with an initialiser, such as a pointer from new or a path, are evaluated while the
    // table is built, outside any counter. A case for delete or free thus measures the release
    // alone. It may run only once, because copies of the function share the one pointer. Cases
    // also build on each other: "made" is created by the mkdir case and removed by the rmdir case
    // after it.
    const std::vector<Case> cases {
        { "operator new", RealTimeCall::allocation, [] { escape (new int (3)); }, [] (void* p) { delete static_cast<int*> (p); } },
        { "operator delete", RealTimeCall::release, [p = new int (3)] { delete static_cast<int*> (escape (p)); } },
        { "operator new[]", RealTimeCall::allocation, [] { escape (new int[3]); }, [] (void* p) { delete[] static_cast<int*> (p); } },
        { "operator delete[]", RealTimeCall::release, [p = new int[3]] { delete[] static_cast<int*> (escape (p)); } },
        { "operator new", RealTimeCall::allocation, [] { escape (new (std::nothrow) int (3)); }, [] (void* p) { delete static_cast<int*> (p); } },
        { "operator new", RealTimeCall::allocation, [] { escape (new Aligned()); }, [] (void* p) { delete static_cast<Aligned*> (p); } },
        { "operator delete", RealTimeCall::release, [p = new Aligned()] { delete static_cast<Aligned*> (escape (p)); } },
        { "operator new[]", RealTimeCall::allocation, [] { escape (new Aligned[2]); }, [] (void* p) { delete[] static_cast<Aligned*> (p); } },
        { "malloc", RealTimeCall::allocation, [] { escape (std::malloc (10)); }, freed },
        { "calloc", RealTimeCall::allocation, [] { escape (std::calloc (10, 4)); }, freed },
        { "realloc", RealTimeCall::allocation, [p = std::malloc (10)] { escape (std::realloc (escape (p), 40)); }, freed },
        { "reallocarray", RealTimeCall::allocation, [] { escape (::reallocarray (nullptr, 10, 4)); }, freed },
        { "posix_memalign", RealTimeCall::allocation, [] { void* p = nullptr; ::posix_memalign (&p, 64, 256); escape (p); }, freed },
        { "aligned_alloc", RealTimeCall::allocation, [] { escape (std::aligned_alloc (64, 256)); }, freed },
        { "memalign", RealTimeCall::allocation, [] { escape (::memalign (64, 256)); }, freed },
        { "valloc", RealTimeCall::allocation, [] { escape (::valloc (256)); }, freed },
        { "free", RealTimeCall::release, [p = std::malloc (10)] { std::free (escape (p)); } },
        { "pthread_mutex_lock", RealTimeCall::lock, [&] { std::lock_guard<std::mutex> lock (mutex); } },
        { "pthread_cond_clockwait", RealTimeCall::wait, [&]
          {
              // Taking the mutex counts as a lock, but the case looks only at the kind it names,
              // so the extra call does no harm.
              std::unique_lock<std::mutex> lock (mutex);
              // wait_for measures on the steady clock, which is why the clock form of the wait is
              // expected and not pthread_cond_timedwait. Nobody notifies, so it normally ends by
              // its timeout.
              condition.wait_for (lock, std::chrono::microseconds (10));
          } },
        { "nanosleep", RealTimeCall::sleep, [] { std::this_thread::sleep_for (std::chrono::microseconds (10)); } },
        { "usleep", RealTimeCall::sleep, [] { ::usleep (10); } },
        { "write", RealTimeCall::fileAccess, [fd] { ::write (fd, "x", 1); } },
        { "fwrite", RealTimeCall::fileAccess, [file] { std::fwrite ("xy", 1, 2, file); } },
        { "fopen", RealTimeCall::fileAccess, [path] { std::fclose (std::fopen (path.c_str(), "w")); } },
        { "open", RealTimeCall::fileAccess, [path] { ::close (::open (path.c_str(), O_WRONLY | O_CREAT, 0644)); } },
        { "pthread_create", RealTimeCall::threadStart, [] { std::thread ([] {}).join(); } },

        // Waits with a timeout or a clock, and the locks' timed and clock forms.
        { "pthread_mutex_timedlock", RealTimeCall::lock, [&] { ::pthread_mutex_timedlock (&plainMutex, &soon); ::pthread_mutex_unlock (&plainMutex); } },
        { "pthread_mutex_clocklock", RealTimeCall::lock, [&] { ::pthread_mutex_clocklock (&plainMutex, CLOCK_REALTIME, &soon); ::pthread_mutex_unlock (&plainMutex); } },
        { "pthread_rwlock_timedrdlock", RealTimeCall::lock, [&] { ::pthread_rwlock_timedrdlock (&readWriteLock, &soon); ::pthread_rwlock_unlock (&readWriteLock); } },
        { "pthread_rwlock_timedwrlock", RealTimeCall::lock, [&] { ::pthread_rwlock_timedwrlock (&readWriteLock, &soon); ::pthread_rwlock_unlock (&readWriteLock); } },
        { "pthread_rwlock_clockrdlock", RealTimeCall::lock, [&] { ::pthread_rwlock_clockrdlock (&readWriteLock, CLOCK_REALTIME, &soon); ::pthread_rwlock_unlock (&readWriteLock); } },
        { "pthread_rwlock_clockwrlock", RealTimeCall::lock, [&] { ::pthread_rwlock_clockwrlock (&readWriteLock, CLOCK_REALTIME, &soon); ::pthread_rwlock_unlock (&readWriteLock); } },
        { "pthread_cond_timedwait", RealTimeCall::wait, [&]
          {
              ::pthread_mutex_lock (&plainMutex);
              const auto past = immediately();
              ::pthread_cond_timedwait (&plainCondition, &plainMutex, &past);
              ::pthread_mutex_unlock (&plainMutex);
          } },
        { "sem_timedwait", RealTimeCall::wait, [&] { ::sem_timedwait (&semaphore, &soon); } },
        { "sem_clockwait", RealTimeCall::wait, [&] { ::sem_clockwait (&semaphore, CLOCK_REALTIME, &soon); } },
        { "pthread_barrier_wait", RealTimeCall::wait, [&] { ::pthread_barrier_wait (&barrier); } },

        // Waits on file descriptors (all ready or timed out at once) and yields.
        { "poll", RealTimeCall::poll, [&] { ::poll (&polled, 1, 0); } },
        { "ppoll", RealTimeCall::poll, [&] { const auto past = immediately(); ::ppoll (&polled, 1, &past, nullptr); } },
        { "__poll_chk", RealTimeCall::poll, [&] { __poll_chk (&polled, 1, 0, sizeof (polled)); } },
        { "__ppoll_chk", RealTimeCall::poll, [&] { const auto past = immediately(); __ppoll_chk (&polled, 1, &past, nullptr, sizeof (polled)); } },
        { "select", RealTimeCall::poll, [] { timeval none {}; ::select (0, nullptr, nullptr, nullptr, &none); } },
        { "pselect", RealTimeCall::poll, [] { const auto past = immediately(); ::pselect (0, nullptr, nullptr, nullptr, &past, nullptr); } },
        { "epoll_wait", RealTimeCall::poll, [&] { ::epoll_wait (epoll, &event, 1, 0); } },
        { "epoll_pwait", RealTimeCall::poll, [&] { ::epoll_pwait (epoll, &event, 1, 0, nullptr); } },
        { "sched_yield", RealTimeCall::yield, [] { std::this_thread::yield(); } },
        { "sched_yield", RealTimeCall::yield, []
          {
              // A juce::SpinLock held by another thread: entering it spins, then yields.
              // The holder lets go only well after this thread has set out to enter, so that
              // a machine under load that preempts this thread still finds the lock held.
              juce::SpinLock spinLock;
              // Two flags put the threads in step: `held` says that the holder has the lock,
              // `entering` that this thread is about to ask for it.
              std::atomic<bool> held { false }, entering { false };
              std::thread holder ([&]
              {
                  const juce::SpinLock::ScopedLockType lock (spinLock);
                  held = true;
                  // The lock is kept until this thread has said it is coming, however late that
                  // is; the 20 ms start only then.
                  while (! entering)
                      continue;
                  std::this_thread::sleep_for (std::chrono::milliseconds (20));
              });
              // Without this wait, this thread might find the lock free and never spin. The loop
              // must not yield, since a yield here is on the counted thread and would satisfy the
              // case without the SpinLock.
              while (! held)
                  continue;
              {
                  // Has to come before the lock is asked for. The holder lets go only after seeing
                  // it, so the other order would leave both threads waiting for each other.
                  entering = true;
                  const juce::SpinLock::ScopedLockType lock (spinLock);
              }
              // The holder uses the lock and both flags by reference, so it must have ended before
              // they go out of scope.
              holder.join();
          } },

        // The fortified forms of a _FORTIFY_SOURCE build.
        { "__open_2", RealTimeCall::fileAccess, [path] { ::close (__open_2 (path.c_str(), O_RDONLY)); } },
        { "__open_2", RealTimeCall::fileAccess, [path] { ::close (__open64_2 (path.c_str(), O_RDONLY)); } },
        { "__openat_2", RealTimeCall::fileAccess, [path] { ::close (__openat_2 (AT_FDCWD, path.c_str(), O_RDONLY)); } },
        { "__openat_2", RealTimeCall::fileAccess, [path] { ::close (__openat64_2 (AT_FDCWD, path.c_str(), O_RDONLY)); } },
        { "__read_chk", RealTimeCall::fileAccess, [&] { __read_chk (readFd, buffer, 1, sizeof (buffer)); } },
        { "__pread_chk", RealTimeCall::fileAccess, [&] { __pread_chk (readFd, buffer, 1, 0, sizeof (buffer)); } },
        { "__pread_chk", RealTimeCall::fileAccess, [&] { __pread64_chk (readFd, buffer, 1, 0, sizeof (buffer)); } },
        { "__fread_chk", RealTimeCall::fileAccess, [&] { __fread_chk (buffer, sizeof (buffer), 1, 1, readFile); } },
        { "__fgets_chk", RealTimeCall::fileAccess, [&] { __fgets_chk (buffer, sizeof (buffer), 2, readFile); } },
        { "__printf_chk", RealTimeCall::fileAccess, [] { __printf_chk (1, "%s", ""); } },
        { "__fprintf_chk", RealTimeCall::fileAccess, [file] { __fprintf_chk (file, 1, "%d", 1); } },
        { "__vprintf_chk", RealTimeCall::fileAccess, [] { vprintfChecked ("%s", ""); } },
        { "__vfprintf_chk", RealTimeCall::fileAccess, [file] { vfprintfChecked (file, "%d", 1); } },
        { "lseek", RealTimeCall::fileAccess, [&] { ::lseek (readFd, 0, SEEK_SET); } },
        { "lseek", RealTimeCall::fileAccess, [&] { ::lseek64 (readFd, 0, SEEK_SET); } },

        // What the file system holds, asked without opening a file.
        { "stat", RealTimeCall::fileSystem, [path] { struct stat s; ::stat (path.c_str(), &s); } },
        { "stat", RealTimeCall::fileSystem, [path] { struct stat64 s; ::stat64 (path.c_str(), &s); } },
        { "stat", RealTimeCall::fileSystem, [scratch] { (void) scratch.isDirectory(); } },
        { "stat", RealTimeCall::fileSystem, [scratchPath] { (void) std::filesystem::exists (scratchPath); } },
        { "lstat", RealTimeCall::fileSystem, [path] { struct stat s; ::lstat (path.c_str(), &s); } },
        { "lstat", RealTimeCall::fileSystem, [path] { struct stat64 s; ::lstat64 (path.c_str(), &s); } },
        { "fstat", RealTimeCall::fileSystem, [&] { struct stat s; ::fstat (readFd, &s); } },
        { "fstat", RealTimeCall::fileSystem, [&] { struct stat64 s; ::fstat64 (readFd, &s); } },
        { "access", RealTimeCall::fileSystem, [path] { ::access (path.c_str(), R_OK); } },
        { "access", RealTimeCall::fileSystem, [scratch] { (void) scratch.exists(); } },
        { "opendir", RealTimeCall::fileSystem, [dir] { ::closedir (::opendir (dir.c_str())); } },
        { "fdopendir", RealTimeCall::fileSystem, [dir] { ::closedir (::fdopendir (::open (dir.c_str(), O_RDONLY | O_DIRECTORY))); } },
        { "readdir", RealTimeCall::fileSystem, [&] { ::readdir (listed); } },
        { "readdir", RealTimeCall::fileSystem, [&] { ::readdir64 (listed); } },
        { "closedir", RealTimeCall::fileSystem, [&] { ::closedir (closed); } },
        { "unlink", RealTimeCall::fileSystem, [p = in ("unlinked")] { ::unlink (p.c_str()); } },
        { "unlinkat", RealTimeCall::fileSystem, [p = in ("unlinked at")] { ::unlinkat (AT_FDCWD, p.c_str(), 0); } },
        { "rename", RealTimeCall::fileSystem, [from = in ("renamed"), to = in ("renamed again")] { ::rename (from.c_str(), to.c_str()); } },
        { "mkdir", RealTimeCall::fileSystem, [p = in ("made")] { ::mkdir (p.c_str(), 0755); } },
        { "rmdir", RealTimeCall::fileSystem, [p = in ("made")] { ::rmdir (p.c_str()); } },
        { "remove", RealTimeCall::fileSystem, [p = in ("removed")] { ::remove (p.c_str()); } },
    };

    for (const auto& c : cases)
    {
        // These outlive the counter, so that the expectations, which build strings of their own,
        // run after counting has ended.
        std::size_t seen = 0;
        std::string described;
        {
            // A case that stores no pointer then leaves null here and not the one of an earlier
            // case, which has been freed already.
            escaped = nullptr;
            ScopedAllocationCounter counter;
            c.call();
            // The number is taken before the description, because building that string may
            // allocate while the counter is still live.
            seen = counter.calls (c.kind);
            described = counter.describe();
        }
        // Outside the counter's scope, so that an allocation case does not also measure the
        // freeing of its memory.
        if (c.release != nullptr)
            c.release (escaped);
        // At least one, not exactly one, because a case may make several calls of its kind: the
        // opendir case also closes the folder, and both are of the file system kind.
        EXPECT_GE (seen, 1u) << c.function << " (" << described << ")";
        // Allocations and releases can be checked by name only where the counter tells the
        // allocators apart. Elsewhere their count alone is checked, while calls of the other kinds
        // are checked by name everywhere.
        const bool heap = c.kind == RealTimeCall::allocation || c.kind == RealTimeCall::release;
        if (! heap || ScopedAllocationCounter::namesEachAllocator())
            EXPECT_TRUE (names (described, c.function)) << c.function << ": " << described;
    }

    ::close (fd);
    ::close (readFd);
    ::close (epoll);
    // `closed` is absent from this clean-up because its case has closed it, and closing it twice
    // would be an error.
    std::fclose (file);
    std::fclose (readFile);
    ::closedir (listed);
    ::pthread_barrier_destroy (&barrier);
    ::sem_destroy (&semaphore);
    // Takes along what the cases left, such as "renamed again". The scratch file lies outside this
    // folder, in the temporary folder that the test main deletes at the end.
    folder.deleteRecursively();

    // Another thread's calls are never counted, and pure computation counts nothing.
    std::atomic<bool> started { false }, stop { false };
    // Allocates and frees without a pause for as long as the counter below is live, so a counter
    // that covered the whole process could not stay at zero.
    std::thread other ([&]
    {
        started = true;
        while (! stop)
            std::free (escape (std::malloc (16)));
    });
    // Counting must not begin before the other thread runs, or the zero would prove nothing. The
    // yields happen before the counter exists and so are not counted.
    while (! started)
        std::this_thread::yield();

    // Starts at 1 so that the zero expected at the end can only have come from the counter.
    std::size_t counted = 1;
    {
        ScopedAllocationCounter counter;
        // Volatile keeps the compiler from dropping the loop, whose result nobody uses.
        volatile double x = 1.0;
        for (int i = 0; i < 100000; ++i)
            x = x * 1.0000001;
        // The total over every kind, so a stray lock or file call would show as well as an
        // allocation.
        counted = counter.total();
    }
    stop = true;
    // A std::thread destroyed while joinable ends the program, so the join comes before anything
    // that could leave the test.
    other.join();
    EXPECT_EQ (counted, 0u);
}

TEST (TestSupport, LockAllowanceLetsOnlyTheRecordedMutexesPass)
{
    std::mutex allowed, other;
    std::vector<const void*> recorded;
    {
        // The recorder lives only in this scope and is gone before the allowance and the counter
        // begin. Its list is copied out first.
        ScopedLockRecorder recorder;
        {
            const std::lock_guard<std::mutex> lock (allowed);
        }
        recorded = recorder.mutexes();
    }
    // Mutexes are told apart by address: the native handle of a std::mutex here is a pointer to
    // its pthread mutex, the same one that the lock call receives. An exact match also shows that
    // the lock was recorded once.
    ASSERT_EQ (recorded, std::vector<const void*> { allowed.native_handle() });

    // The allowed mutex passes; another one, and the allowed one where an inner allowance
    // names nothing, are counted.
    std::size_t locks = 0;
    std::string described;
    {
        const ScopedLockAllowance allowance (recorded);
        ScopedAllocationCounter counter;
        {
            const std::lock_guard<std::mutex> lock (allowed);
        }
        {
            // The first of the two locks that count: this mutex was never recorded.
            const std::lock_guard<std::mutex> lock (other);
        }
        {
            const std::vector<const void*> none;
            // The inner allowance takes the place of the outer one and does not add to it, so with
            // an empty list even the recorded mutex counts. This is the second lock.
            const ScopedLockAllowance inner (none);
            const std::lock_guard<std::mutex> lock (allowed);
        }
        {
            // With the inner allowance gone, the outer one holds again and this lock passes. The
            // expected number rests on that: it would be 3 if the outer list were not restored,
            // and 1 if the inner one were merged with it.
            const std::lock_guard<std::mutex> lock (allowed);
        }
        locks = counter.calls (RealTimeCall::lock);
        described = counter.describe();
    }
    EXPECT_EQ (locks, 2u) << described;
}

TEST (TestSupport, SignalChecksCatchNaNAndDenormals)
{
    auto b = makeSine (2, 64, 48000.0, 1000.0);
    // The untouched sine has to pass first, or the failures below could come from the signal and
    // not from the changed sample.
    EXPECT_TRUE (allFiniteAndNormal (b));
    // The smallest normal float is about 1.18e-38, so 1.0e-40 is above zero and yet denormal. One
    // such sample, away from the first channel and the first position, has to be enough.
    b.setSample (1, 3, 1.0e-40f);
    EXPECT_FALSE (allFiniteAndNormal (b));
    // Overwrites the denormal in the same place, so that the NaN alone can make the check fail.
    b.setSample (1, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (allFiniteAndNormal (b));
}
