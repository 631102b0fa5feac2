// Places a loaded module's dynamic TLS block 16 bytes into a page and exits through the leak scan.
// The sanitizer runtimes of clang 16 and earlier take such a block for one with the header glibc
// wrote before 2.25, read the two words before it as its address and length, and crash while they
// scan it at exit ("Tracer caught signal 11"). Where the block lands depends on what the process
// allocated before, so in the test suite it happens by chance, on some machines every time.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>

int main()
{
    void* module = ::dlopen (NIMBRAL_TLS_MODULE, RTLD_NOW);
    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", NIMBRAL_TLS_MODULE, ::dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()> (::dlsym (module, "nimbral_touch_thread_local"));
    if (touch == nullptr)
        return 2;

    // Blocks of the TLS block's size come one after another from one size class: take them
    // until the next one starts 16 bytes into a page.
    constexpr std::size_t size = 16;
    std::vector<void*> taken;
    taken.reserve (1 << 14);
    taken.push_back (std::malloc (size));
    taken.push_back (std::malloc (size));
    const auto stride = (std::uintptr_t) taken[1] - (std::uintptr_t) taken[0];
    while (((std::uintptr_t) taken.back() + stride) % 4096 != 16 && taken.size() < taken.capacity())
        taken.push_back (std::malloc (size));

    const auto offset = (std::uintptr_t) touch() % 4096;
    for (auto* p : taken)
        std::free (p);

    if (offset != 16)
    {
        std::fprintf (stderr, "the TLS block landed %u bytes into its page, not 16: the check did not run\n", (unsigned) offset);
        return 1;
    }
    std::printf ("the TLS block starts 16 bytes into its page; the leak scan at exit must not crash\n");
    return 0;
}
