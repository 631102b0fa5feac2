#pragma once

// What the processor's vector loops may use on this machine, read once at load time. The
// loops that use AVX are compiled for it alone (no FMA: the compiler may not fuse a multiply
// and an add there, so every lane rounds as the SSE and scalar forms do) and run only where
// the processor and the system support it.

namespace tessaro
{
#if defined (__x86_64__)
inline const bool cpuHasAvx = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();
#else
inline constexpr bool cpuHasAvx = false;
#endif
}
