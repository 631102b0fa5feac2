#pragma once

// Whether the block a thread is processing belongs to an offline render.
//
// In real time the audio thread never waits: a stage that has something built off it (an
// impulse response, a convolution engine) hands the work to another thread and takes the
// result in whichever block it is ready, so where a change is first heard depends on how the
// threads were scheduled. A host that renders offline (its non-real-time mode) wants the same
// audio every time instead. The processors mark their blocks while the host renders offline
// (see TailWatch::beginBlock); a stage that hands work to another thread asks
// isRenderingOffline() and then finishes that work before it plays the block that needs it,
// on the block's own thread: it may wait, lock and allocate there.

namespace nimbral
{
/** True while the calling thread processes a block of an offline render. */
bool isRenderingOffline() noexcept;

/** Marks the calling thread's processing as offline (or as real time) until it is
    destroyed, when the mark it found comes back. Made on the stack of processBlock. */
class ScopedRenderMode
{
public:
    explicit ScopedRenderMode (bool offline) noexcept;
    ~ScopedRenderMode();

    ScopedRenderMode (const ScopedRenderMode&) = delete;
    ScopedRenderMode& operator= (const ScopedRenderMode&) = delete;

private:
    const bool previous;
};
}
