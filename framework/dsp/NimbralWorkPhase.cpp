#include "framework/dsp/NimbralWorkPhase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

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

/** The slots the live instances of this process hold: flags in static storage, constant
    initialised and trivially destroyed, so that an instance made or destroyed at any point
    of the process's start or exit finds them, and nothing is left allocated when a host
    unloads the module. Past the last flag, instances count on from there (their slots are
    not reused). */
class SlotRegistry
{
public:
    static int take() noexcept
    {
        for (int slot = 0; slot < capacity; ++slot)
        {
            bool expected = false;
            if (taken[slot].compare_exchange_strong (expected, true))
                return slot;
        }
        return capacity + overflow.fetch_add (1) % (1 << 20);
    }

    static void release (int slot) noexcept
    {
        if (slot >= 0 && slot < capacity)
            taken[slot].store (false);
    }

private:
    static constexpr int capacity = 1024;
    static std::atomic<bool> taken[capacity];
    static std::atomic<int> overflow;
};

std::atomic<bool> SlotRegistry::taken[SlotRegistry::capacity] {};
std::atomic<int> SlotRegistry::overflow { 0 };
}

int WorkPhase::stepOf (int steps) const noexcept
{
    if (steps <= 1)
        return 0;
    return std::clamp ((int) (fraction * steps), 0, steps - 1);
}

int WorkPhase::firstBlockLag (int firstBlockSize, int maximumBlockSize) const noexcept
{
    const int hostBlock = std::clamp (maximumBlockSize, 1, std::max (1, firstBlockSize));
    return stepOf (firstBlockSize / hostBlock) * hostBlock;
}

int WorkPhase::frameLead (int hop, int firstBlockSize, int maximumBlockSize) const noexcept
{
    const int hostBlock = std::clamp (maximumBlockSize, 1, std::max (1, firstBlockSize));
    const int hostBlocksPerFirstBlock = firstBlockSize / hostBlock;
    if (hostBlocksPerFirstBlock < 2 || hop < firstBlockSize || hop % firstBlockSize != 0)
        return stepOf (hop);

    const double scaled = fraction * hostBlocksPerFirstBlock;
    const int firstBlocksPerHop = hop / firstBlockSize;
    const int firstBlock = std::clamp ((int) ((scaled - std::floor (scaled)) * firstBlocksPerHop), 0, firstBlocksPerHop - 1);
    return (firstBlock * firstBlockSize + firstBlockLag (firstBlockSize, maximumBlockSize) + firstBlockSize / 2) % hop;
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
    : slot (SlotRegistry::take()),
      phase (WorkPhase::forSlot (slot, familyIndex))
{
}

InstanceWorkPhase::~InstanceWorkPhase()
{
    SlotRegistry::release (slot);
}
