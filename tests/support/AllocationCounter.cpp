#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocationsOnThisThread = 0;
thread_local int countersOnThisThread = 0;

void* countedAlloc (std::size_t size)
{
    if (countersOnThisThread > 0)
        ++allocationsOnThisThread;
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

void* operator new (std::size_t size)                                   { return countedAlloc (size); }
void* operator new[] (std::size_t size)                                 { return countedAlloc (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return countedAlloc (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return countedAlloc (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }

namespace nimbral::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : start (allocationsOnThisThread) { ++countersOnThisThread; }
ScopedAllocationCounter::~ScopedAllocationCounter()                                  { --countersOnThisThread; }
std::size_t ScopedAllocationCounter::count() const noexcept                          { return allocationsOnThisThread - start; }
}
