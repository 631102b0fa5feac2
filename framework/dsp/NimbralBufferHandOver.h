#pragma once

// Moving whole audio buffers into the audio thread without locks or allocation there.
//
// JUCE's convolution takes ownership of every impulse response it is given, so a stage
// that hands over a new response on the audio thread needs a buffer it may give away.
// These classes are the one mechanism the framework uses for that: buffers are allocated
// on another thread and moved (never copied) across a fixed ring of slots.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** A fixed ring of slots between one producer thread and one consumer thread. Items are
    swapped in and out, so neither side allocates or frees: what a slot held before goes
    back to the side that pushes or pops (a buffer's memory is freed by whoever drops it). */
template <typename Item>
class HandOverQueue
{
public:
    explicit HandOverQueue (int capacity)
        : fifo (juce::jmax (1, capacity) + 1), slots ((size_t) juce::jmax (1, capacity) + 1) {}

    /** Producer: swaps `item` into a free slot; false (item untouched) when full. */
    bool push (Item& item) noexcept
    {
        if (fifo.getFreeSpace() < 1)
            return false;

        fifo.write (1).forEach ([&] (int index) { std::swap (slots[(size_t) index], item); });
        return true;
    }

    /** Consumer: swaps the oldest item into `destination`; false when empty. */
    bool pop (Item& destination) noexcept
    {
        if (fifo.getNumReady() < 1)
            return false;

        fifo.read (1).forEach ([&] (int index) { std::swap (slots[(size_t) index], destination); });
        return true;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getCapacity() const noexcept { return fifo.getTotalSize() - 1; }

private:
    juce::AbstractFifo fifo;
    std::vector<Item> slots;
};

using AudioBufferQueue = HandOverQueue<juce::AudioBuffer<float>>;

//==============================================================================
/** Spare buffers of one size for the audio thread, topped up by a process-wide background
    thread ("Nimbral spare buffers") every few milliseconds.

    Threads: `setBufferSize` on the prepare thread, never while the audio thread takes;
    `take` on the audio thread; construction and destruction on the message thread.
*/
class SpareBufferPool
{
public:
    explicit SpareBufferPool (int capacity);
    ~SpareBufferPool();

    /** Prepare thread: drops spares of another size and fills the pool at once. */
    void setBufferSize (int numChannels, int numSamples);

    /** Audio thread: moves a spare into `destination`, sized numChannels x numSamples; never
        allocates or frees. False when the pool has no spare that large: the background
        thread refills it shortly, with spares of the larger size from then on when an owner
        asked for more than the prepare step's size. `destination` may then hold a spare
        too small for the request, which the next take gives back to the pool. */
    bool take (juce::AudioBuffer<float>& destination, int numChannels, int numSamples) noexcept;

    int getNumSpare() const noexcept { return spares.getNumReady(); }

private:
    class Refiller;
    friend class Refiller;

    void refill();

    AudioBufferQueue spares;
    std::atomic<int> spareChannels { 0 }, spareSamples { 0 };
    std::shared_ptr<Refiller> refiller;
};
