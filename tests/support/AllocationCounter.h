#pragma once

#include <cstddef>

namespace nimbral::test
{
/** Counts heap allocations made on the current thread while it lives. Test executables
    that use it get a global operator new that reports to it; nothing else changes. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const noexcept;

private:
    std::size_t start;
};
}
