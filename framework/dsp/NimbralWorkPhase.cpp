#include "framework/dsp/NimbralWorkPhase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

/** The module's own flags, for processes that may not make sockets: constant initialised
    and trivially destroyed, so that an instance made or destroyed at any point of the
    process's start or exit finds them, and nothing is left allocated when a host unloads the
    module. */
std::atomic<bool> moduleSlots[WorkPhaseSlots::capacity] {};

/** Past the last slot, instances count on from there. */
std::atomic<int> overflow { 0 };

int overflowSlot() noexcept
{
    return WorkPhaseSlots::capacity + overflow.fetch_add (1, std::memory_order_relaxed) % (1 << 20);
}

/** The abstract name of a slot of this process ("\0nimbral-work-phase/<pid>/<slot>"). */
socklen_t slotAddress (sockaddr_un& address, pid_t process, int slot) noexcept
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const int length = std::snprintf (address.sun_path + 1, sizeof (address.sun_path) - 1, "nimbral-work-phase/%ld/%d",
                                      (long) process, slot);
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + (size_t) length);
}

enum class Bound { yes, taken, failed };

Bound bindSlot (int socket, pid_t process, int slot) noexcept
{
    sockaddr_un address;
    const auto length = slotAddress (address, process, slot);
    if (::bind (socket, reinterpret_cast<const sockaddr*> (&address), length) == 0)
        return Bound::yes;
    return errno == EADDRINUSE ? Bound::taken : Bound::failed;
}

int processSocket() noexcept
{
    return ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

WorkPhaseSlots::Held takeModuleSlot() noexcept
{
    for (int slot = 0; slot < WorkPhaseSlots::capacity; ++slot)
    {
        bool expected = false;
        if (moduleSlots[slot].compare_exchange_strong (expected, true))
            return { slot, -1 };
    }
    return { overflowSlot(), -1 };
}

/** A socket binds the lowest name that no other holds (a failed bind leaves it unbound, free
    to try the next); the kernel settles two takes of one name at once. */
WorkPhaseSlots::Held takeProcessSlot() noexcept
{
    const int socket = processSocket();
    if (socket < 0)
        return takeModuleSlot();

    const auto process = ::getpid();
    for (int slot = 0; slot < WorkPhaseSlots::capacity; ++slot)
    {
        const auto bound = bindSlot (socket, process, slot);
        if (bound == Bound::yes)
            return { slot, socket };
        if (bound == Bound::failed)
        {
            ::close (socket);
            return takeModuleSlot();
        }
    }

    ::close (socket);
    return { overflowSlot(), -1 };
}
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
    const int hostBlocks = firstBlockSize / hostBlock;

    // The staggers take the host blocks of a first block after the phase's own in turn,
    // passing over the one half a first block on, where the instance's frames fall (see
    // frameLead); with fewer than four host blocks a first block, that leaves the phase's own.
    int offset = 0;
    if (hostBlocks >= 4)
    {
        offset = std::max (0, stagger) % (hostBlocks - 1);
        if (offset >= hostBlocks / 2)
            ++offset;
    }
    return (stepOf (hostBlocks) + offset) % hostBlocks * hostBlock;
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
    return (firstBlock * firstBlockSize + withStagger (0).firstBlockLag (firstBlockSize, maximumBlockSize) + firstBlockSize / 2) % hop;
}

WorkPhase WorkPhase::ofVoice (int voice, int voices) const noexcept
{
    if (voices <= 1)
        return *this;
    return { wrapped ((fraction + voice) / voices), stagger, slept };
}

WorkPhase WorkPhase::forSlot (int slot) noexcept
{
    return { bitsReversed ((std::uint32_t) std::max (0, slot)), 0 };
}

//==============================================================================
WorkPhaseSlots::Held WorkPhaseSlots::take (Keeper keeper) noexcept
{
    return keeper == Keeper::process ? takeProcessSlot() : takeModuleSlot();
}

void WorkPhaseSlots::release (Held held) noexcept
{
    if (held.socket >= 0)
        ::close (held.socket);
    else if (held.slot >= 0 && held.slot < capacity)
        moduleSlots[held.slot].store (false);
}

bool WorkPhaseSlots::isHeld (int slot, Keeper keeper) noexcept
{
    if (slot < 0 || slot >= capacity)
        return false;
    if (moduleSlots[slot].load())
        return true;
    if (keeper == Keeper::module)
        return false;

    const int socket = processSocket();
    if (socket < 0)
        return false;
    const bool taken = bindSlot (socket, ::getpid(), slot) == Bound::taken;
    ::close (socket);
    return taken;
}

//==============================================================================
InstanceWorkPhase::InstanceWorkPhase (const SleptSamples* sleptSamples) noexcept
    : held (WorkPhaseSlots::take()),
      phase (WorkPhase::forSlot (held.slot).followingSleep (sleptSamples))
{
}

InstanceWorkPhase::~InstanceWorkPhase()
{
    WorkPhaseSlots::release (held);
}
