// One real fault per kind that the sanitizer build must report, chosen by the argument. Run only
// when asked (see CMakeLists.txt): each run must end in the sanitizer's report.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
void* volatile kept = nullptr;
volatile int counter = 0;
}

int main (int argc, char** argv)
{
    const char* fault = argc > 1 ? argv[1] : "";

    if (std::strcmp (fault, "leak") == 0)
    {
        kept = std::malloc (64);
        kept = nullptr;
        return 0;
    }

    if (std::strcmp (fault, "use-after-free") == 0)
    {
        auto* p = static_cast<char*> (std::malloc (64));
        kept = p;
        std::free (p);
        return static_cast<char*> (kept)[3];
    }

    if (std::strcmp (fault, "signed-overflow") == 0)
    {
        int x = std::atoi ("2147483647");
        x += argc;
        return x == 0;
    }

    if (std::strcmp (fault, "data-race") == 0)
    {
        std::thread other ([] { counter = counter + 1; });
        counter = counter + 1;
        other.join();
        return 0;
    }

    std::fprintf (stderr, "usage: %s leak|use-after-free|signed-overflow|data-race\n", argv[0]);
    return 2;
}
