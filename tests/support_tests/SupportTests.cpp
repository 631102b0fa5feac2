#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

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

void* escape (void* p)
{
    escaped = p;
    return escaped;
}

struct alignas (64) Aligned
{
    float values[16];
};
}

TEST (TestSupport, CallCounterSeesEveryAllocatorAndBlockingCallOnItsOwnThread)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("counted.txt");
    const auto path = scratch.getFullPathName().toStdString();
    const int fd = ::open ("/dev/null", O_WRONLY);
    FILE* file = std::fopen ("/dev/null", "w");
    ASSERT_GE (fd, 0);
    ASSERT_NE (file, nullptr);
    std::mutex mutex;
    std::condition_variable condition;

    struct Case
    {
        const char* function;
        RealTimeCall kind;
        std::function<void()> call;
        void (*release) (void*) = nullptr;   // frees what the call left in `escaped`
    };
    const auto freed = [] (void* p) { std::free (p); };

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
              std::unique_lock<std::mutex> lock (mutex);
              condition.wait_for (lock, std::chrono::microseconds (10));
          } },
        { "nanosleep", RealTimeCall::sleep, [] { std::this_thread::sleep_for (std::chrono::microseconds (10)); } },
        { "usleep", RealTimeCall::sleep, [] { ::usleep (10); } },
        { "write", RealTimeCall::fileAccess, [fd] { ::write (fd, "x", 1); } },
        { "fwrite", RealTimeCall::fileAccess, [file] { std::fwrite ("xy", 1, 2, file); } },
        { "fopen", RealTimeCall::fileAccess, [path] { std::fclose (std::fopen (path.c_str(), "w")); } },
        { "open", RealTimeCall::fileAccess, [path] { ::close (::open (path.c_str(), O_WRONLY | O_CREAT, 0644)); } },
        { "pthread_create", RealTimeCall::threadStart, [] { std::thread ([] {}).join(); } },
    };

    for (const auto& c : cases)
    {
        std::size_t seen = 0;
        std::string described;
        {
            escaped = nullptr;
            ScopedAllocationCounter counter;
            c.call();
            seen = counter.calls (c.kind);
            described = counter.describe();
        }
        if (c.release != nullptr)
            c.release (escaped);
        EXPECT_GE (seen, 1u) << c.function << " (" << described << ")";
        const bool heap = c.kind == RealTimeCall::allocation || c.kind == RealTimeCall::release;
        if (! heap || ScopedAllocationCounter::namesEachAllocator())
            EXPECT_NE (described.find (c.function), std::string::npos) << c.function << ": " << described;
    }

    ::close (fd);
    std::fclose (file);

    // Another thread's calls are never counted, and pure computation counts nothing.
    std::atomic<bool> started { false }, stop { false };
    std::thread other ([&]
    {
        started = true;
        while (! stop)
            std::free (escape (std::malloc (16)));
    });
    while (! started)
        std::this_thread::yield();

    std::size_t counted = 1;
    {
        ScopedAllocationCounter counter;
        volatile double x = 1.0;
        for (int i = 0; i < 100000; ++i)
            x = x * 1.0000001;
        counted = counter.total();
    }
    stop = true;
    other.join();
    EXPECT_EQ (counted, 0u);
}

TEST (TestSupport, SignalChecksCatchNaNAndDenormals)
{
    auto b = makeSine (2, 64, 48000.0, 1000.0);
    EXPECT_TRUE (allFiniteAndNormal (b));
    b.setSample (1, 3, 1.0e-40f);
    EXPECT_FALSE (allFiniteAndNormal (b));
    b.setSample (1, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (allFiniteAndNormal (b));
}
