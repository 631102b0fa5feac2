#pragma once

// One copy, per process (per bundle: each has its own), of immutable data that many objects
// build alike: the response partitions of engines of the same response, the tables of
// transforms of the same size. K instances that read one copy bring K times less of it
// through the cache, and hold K times less of it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

/** The living copies of T. `share` takes a copy just made and returns one of the same value
    alive in the process if there is one (T's operator== decides, among those of the same
    key), or this one, which later calls then return. An entry leaves as the last holder of
    its copy lets go.

    Threads: any, but the lock is taken where copies are shared and freed, so only where
    their owners are made and freed (loader and preparing threads), never on the audio
    thread. */
template <typename T>
class SharedCopies
{
public:
    static SharedCopies& get()
    {
        // Made in static storage and never destroyed, so that it outlives every holder, static
        // ones too; it holds nothing on the heap while no copy lives, so that a bundle
        // unloaded after its last holder leaves nothing behind.
        alignas (SharedCopies) static unsigned char storage[sizeof (SharedCopies)];
        static auto* registry = new (storage) SharedCopies();
        return *registry;
    }

    /** `key`: equal for equal values (a hash, a size), a quick sieve before operator==. */
    std::shared_ptr<const T> share (std::uint64_t key, std::unique_ptr<T> made)
    {
        // The comparisons run outside the lock, which so is held for no pass over a copy.
        std::vector<std::shared_ptr<const T>> candidates;
        {
            const std::lock_guard<std::mutex> held (lock);
            for (const auto& entry : entries)
                if (entry.key == key)
                    if (auto alive = entry.weak.lock())
                        candidates.push_back (std::move (alive));
        }
        for (auto& candidate : candidates)
            if (*candidate == *made)
                return std::move (candidate);

        std::shared_ptr<const T> shared (made.release(), [this] (const T* p)
        {
            {
                const std::lock_guard<std::mutex> released (lock);
                const auto found = std::find_if (entries.begin(), entries.end(), [p] (const auto& e) { return e.copy == p; });
                if (found != entries.end())
                    entries.erase (found);
                if (entries.empty())
                    std::vector<Entry>().swap (entries);
            }
            delete p;
        });
        const std::lock_guard<std::mutex> held (lock);
        entries.push_back ({ shared.get(), key, shared });
        return shared;
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> held (lock);
        return entries.size();
    }

private:
    struct Entry
    {
        const T* copy;
        std::uint64_t key;
        std::weak_ptr<const T> weak;
    };

    std::mutex lock;
    std::vector<Entry> entries;
};
