#pragma once

// Parameter changes that arrive on any thread and are applied on the audio thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace pelmark
{
/** The newest value of each of N parameters and a changed bit per parameter. `post` (any
    thread: editor, state load, host automation, MIDI) stores the value and raises the bit;
    `apply` (the audio thread, between blocks) takes every raised bit at once and hands the
    parameter index and its newest value to the callback. Several changes of one parameter
    between two blocks arrive as one, with the last value. Lock-free and allocation-free on
    both sides. */
template <int N>
class PendingParameterChanges
{
public:
    PendingParameterChanges() noexcept
    {
        for (auto& v : values)
            v.store (0.0f, std::memory_order_relaxed);
        for (auto& w : changed)
            w.store (0, std::memory_order_relaxed);
    }

    void post (int index, float value) noexcept
    {
        if (index < 0 || index >= N)
            return;

        values[(size_t) index].store (value, std::memory_order_relaxed);
        changed[(size_t) index / 64].fetch_or (std::uint64_t (1) << (index % 64), std::memory_order_release);
    }

    /** Calls fn (index, value) for every parameter changed since the last call, in index
        order. */
    template <typename Fn>
    void apply (Fn&& fn) noexcept
    {
        for (size_t word = 0; word < changed.size(); ++word)
        {
            auto bits = changed[word].exchange (0, std::memory_order_acquire);
            while (bits != 0)
            {
                const auto bit = countTrailingZeros (bits);
                bits &= bits - 1;
                const auto index = (int) (word * 64) + bit;
                fn (index, values[(size_t) index].load (std::memory_order_relaxed));
            }
        }
    }

    bool hasPending() const noexcept
    {
        for (const auto& w : changed)
            if (w.load (std::memory_order_relaxed) != 0)
                return true;
        return false;
    }

private:
    static int countTrailingZeros (std::uint64_t bits) noexcept { return __builtin_ctzll (bits); }

    std::array<std::atomic<float>, (size_t) N> values;
    std::array<std::atomic<std::uint64_t>, (size_t) (N + 63) / 64> changed;
};
}
