#include "framework/dsp/NimbralWorkPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
double wrapped (double x) noexcept
{
    const double w = x - std::floor (x);
    return w < 1.0 ? w : 0.0;
}

/** The slot's bits in reverse order, as a fraction: 0, 1/2, 1/4, 3/4, 1/8, 5/8 ... */
double bitsReversed (std::uint32_t slot) noexcept
{
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit, slot >>= 1)
        reversed = (reversed << 1) | (slot & 1u);
    return (double) reversed / 4294967296.0;
}

/** The slots the live instances of this process hold. Never destroyed: an instance that a
    host destroys late in the process's exit still finds it. */
struct SlotRegistry
{
    std::mutex lock;
    std::vector<bool> taken;

    static SlotRegistry& get()
    {
        static auto* registry = new SlotRegistry();
        return *registry;
    }

    int take()
    {
        const std::lock_guard<std::mutex> sl (lock);
        const auto free = std::find (taken.begin(), taken.end(), false);
        const auto slot = (int) (free - taken.begin());
        if (free == taken.end())
            taken.push_back (true);
        else
            *free = true;
        return slot;
    }

    void release (int slot)
    {
        const std::lock_guard<std::mutex> sl (lock);
        if (slot >= 0 && slot < (int) taken.size())
            taken[(size_t) slot] = false;
    }
};
}

int WorkPhase::stepOf (int steps) const noexcept
{
    if (steps <= 1)
        return 0;
    return std::clamp ((int) (fraction * steps), 0, steps - 1);
}

WorkPhase WorkPhase::ofVoice (int voice, int voices) const noexcept
{
    if (voices <= 1)
        return *this;
    return { wrapped ((fraction + voice) / voices), stagger };
}

WorkPhase WorkPhase::forSlot (int slot, int familyIndex) noexcept
{
    return { wrapped (bitsReversed ((std::uint32_t) std::max (0, slot)) + familyIndex / 6.0), 0 };
}

InstanceWorkPhase::InstanceWorkPhase (int familyIndex)
    : slot (SlotRegistry::get().take()),
      phase (WorkPhase::forSlot (slot, familyIndex))
{
}

InstanceWorkPhase::~InstanceWorkPhase()
{
    SlotRegistry::get().release (slot);
}
