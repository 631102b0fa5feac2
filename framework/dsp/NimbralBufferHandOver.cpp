#include "framework/dsp/NimbralBufferHandOver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>

//==============================================================================
/** The process-wide thread that tops up every live pool. Pools register while they live;
    the registry lock is taken by prepare threads and this thread, never the audio thread. */
class SpareBufferPool::Refiller : private juce::Thread
{
public:
    Refiller() : juce::Thread ("Nimbral spare buffers") { startThread(); }
    // Waits for the pass under way to end, however long a loaded machine makes it, rather than
    // killing the thread in the middle of it.
    ~Refiller() override { stopThread (-1); }

    static std::shared_ptr<Refiller> getShared()
    {
        static juce::SpinLock creationLock;
        static std::weak_ptr<Refiller> shared;

        const juce::SpinLock::ScopedLockType sl (creationLock);
        auto r = shared.lock();

        if (r == nullptr)
        {
            r = std::make_shared<Refiller>();
            shared = r;
        }

        return r;
    }

    void add (SpareBufferPool* pool)
    {
        const juce::ScopedLock sl (lock);
        pools.push_back (pool);
    }

    void remove (SpareBufferPool* pool)
    {
        const juce::ScopedLock sl (lock);
        pools.erase (std::remove (pools.begin(), pools.end(), pool), pools.end());
    }

    juce::CriticalSection lock;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            {
                const juce::ScopedLock sl (lock);

                for (auto* pool : pools)
                    pool->refill();
            }

            wait (refillIntervalMs);
        }
    }

    static constexpr int refillIntervalMs = 4;
    std::vector<SpareBufferPool*> pools;
};

//==============================================================================
SpareBufferPool::SpareBufferPool (int capacity)
    : spares (capacity), refiller (Refiller::getShared())
{
    refiller->add (this);
}

SpareBufferPool::~SpareBufferPool()
{
    refiller->remove (this);
}

void SpareBufferPool::setBufferSize (int numChannels, int numSamples)
{
    const juce::ScopedLock sl (refiller->lock);

    if (numChannels != spareChannels.load() || numSamples != spareSamples.load())
    {
        juce::AudioBuffer<float> old;

        while (spares.pop (old))
            old = {};
    }

    spareChannels = numChannels;
    spareSamples = numSamples;
    refill();
}

bool SpareBufferPool::take (juce::AudioBuffer<float>& destination, int numChannels, int numSamples) noexcept
{
    const auto fits = [&] { return destination.getNumChannels() >= numChannels && destination.getNumSamples() >= numSamples; };

    // Spares too small for the request are passed over: each pop swaps the one taken before
    // back into the ring, where the refiller swaps it out for a spare of the new size and
    // frees it on its own thread.
    while (spares.pop (destination))
    {
        if (fits())
        {
            destination.setSize (numChannels, numSamples, false, false, true);
            return true;
        }

        spareChannels = juce::jmax (numChannels, spareChannels.load());
        spareSamples = juce::jmax (numSamples, spareSamples.load());
    }

    return false;
}

void SpareBufferPool::refill()
{
    const auto channels = spareChannels.load();
    const auto samples = spareSamples.load();

    if (channels <= 0 || samples <= 0)
        return;

    while (spares.getNumReady() < spares.getCapacity())
    {
        // AudioBuffer::setSize rounds every channel up to four samples and its channel list up
        // to 16 bytes, and reallocates where that needs more than the constructor allocated:
        // the extra room lets take() resize to any smaller request in place.
        juce::AudioBuffer<float> spare (channels, ((samples + 3) & ~3) + 4);
        spare.setSize (channels, samples, false, false, true);

        if (! spares.push (spare))
            break;
    }
}
