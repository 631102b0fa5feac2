#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>

namespace nimbral
{
/** A bounded lock-free queue of small trivially copyable messages (Vyukov's bounded
    multi-producer multi-consumer ring). push and pop never block, never allocate and are
    safe from any number of threads. Capacity must be a power of two. */
template <typename Message, size_t Capacity>
class LockFreeMessageQueue
{
    static_assert (std::is_trivially_copyable_v<Message>, "messages are copied as plain bytes");
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    LockFreeMessageQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** false when the queue is full (the message is dropped). */
    bool push (const Message& message) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[position & (Capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.message = message;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (Message& message) noexcept
    {
        auto position = dequeuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[position & (Capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) (position + 1);

            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    message = cell.message;
                    cell.sequence.store (position + Capacity, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = dequeuePosition.load (std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Message message {};
    };

    std::array<Cell, Capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};

/** The one way this framework hands events from the audio thread (or any other thread) to
    the message thread: post() copies a small message into a preallocated lock-free queue
    and returns at once; a timer on the message thread delivers the queued messages, in
    order, to the handler. Nothing on the posting side locks, allocates or touches GUI
    objects.

    Create and destroy it on the message thread. Messages still queued at destruction are
    dropped, so a handler never outlives its owner. */
template <typename Message, size_t Capacity = 64>
class MessageThreadMailbox : private juce::Timer
{
public:
    using Handler = std::function<void (const Message&)>;

    explicit MessageThreadMailbox (Handler handlerToUse, int pollIntervalMs = 20)
        : handler (std::move (handlerToUse))
    {
        startTimer (pollIntervalMs);
    }

    ~MessageThreadMailbox() override { stopTimer(); }

    /** Any thread, real-time safe. false when the queue is full and the message was dropped. */
    bool post (const Message& message) noexcept { return queue.push (message); }

    /** Message thread: hands every queued message to the handler now. */
    void deliverPending()
    {
        Message message;
        while (queue.pop (message))
            handler (message);
    }

private:
    void timerCallback() override { deliverPending(); }

    Handler handler;
    LockFreeMessageQueue<Message, Capacity> queue;
};

/** True on the message thread. Lock-free and allocation-free, so the audio thread may ask:
    JUCE 7.0.5's isThisTheMessageThread locks a mutex for the same comparison, so the message
    thread's ID is read through getCurrentMessageThread instead (it changes only while a thread
    makes itself the message thread, as JUCE starts up). */
inline bool isMessageThread() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
}
