#pragma once

// Where in its period an engine does its periodic work.
//
// A convolution stage computes a whole block every so many samples, a phase vocoder a frame
// every hop. Instances that a host prepares at the same moment would otherwise all do that
// work in the same host block, and a host that plays many instances in turn on one thread
// then pays all of it in one block. Each processor instance holds a phase of its own, and
// its engines start their periods there, so that the instances' periodic work falls in
// different host blocks. The convolutions give the same output whatever their phase; a
// vocoder's frames fall elsewhere in the input.
//
// An instance that sleeps through silence (see TailWatch) runs none of its engines, but its
// periods go on: each engine finds in its phase the samples the instance has slept through
// and moves its periods on by those it missed, so that the instances' work stays apart
// however they sleep and wake.

#include <atomic>
#include <cstdint>

/** What an instance's engines follow of its sleep (see TailWatch): the samples it has slept
    through since it was made, and how many quiet tails it has had (its output stayed below
    -120 dBFS for a whole tail, whether it then slept or was kept awake). Written by its tail
    watch, read by its engines on the audio thread (relaxed atomics: engines made on a loader
    thread read it once). */
class SleptSamples
{
public:
    std::int64_t get() const noexcept   { return count.load (std::memory_order_relaxed); }
    void add (int numSamples) noexcept  { count.store (get() + numSamples, std::memory_order_relaxed); }

    std::uint32_t quietTails() const noexcept { return tails.load (std::memory_order_relaxed); }
    void addQuietTail() noexcept              { tails.store (quietTails() + 1, std::memory_order_relaxed); }

    /** Whether the block under way completes a quiet tail: its input is silent, so all an
        engine run in it takes in is what is left of the tail, which it drops once it has run
        (in each of its calls in the block), and the block of sound that wakes the instance
        finds its history silent. An engine that first sees a quiet tail in a later block (its
        instance did not run it through that one) may take sound, and clears before it. */
    bool completesQuietTail() const noexcept  { return completing.load (std::memory_order_relaxed); }
    void setCompletesQuietTail (bool completes) noexcept { completing.store (completes, std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> count { 0 };
    std::atomic<std::uint32_t> tails { 0 };
    std::atomic<bool> completing { false };
};

/** A phase: `fraction` of every period (0 to 1) at which an instance's engines do their
    periodic work, and `stagger`, which sets the engines of one instance a step apart from
    one another (0, 1, 2 ... in the order the instance makes them). The default is the
    phase of a lone first instance. */
struct WorkPhase
{
    double fraction = 0.0;
    int stagger = 0;

    /** The samples the instance slept through (none: an instance that never sleeps). It
        belongs to the instance rather than to the phase: comparisons leave it out. */
    const SleptSamples* slept = nullptr;

    /** The same phase for another engine of the same instance. */
    WorkPhase withStagger (int engineStagger) const noexcept { return { fraction, engineStagger, slept }; }

    /** The same phase following another count of slept samples. */
    WorkPhase followingSleep (const SleptSamples* count) const noexcept { return { fraction, stagger, count }; }

    /** The samples the instance has slept through so far (0 without a count). */
    std::int64_t sleptSoFar() const noexcept { return slept != nullptr ? slept->get() : 0; }

    /** The quiet tails the instance has had so far (0 without a count): at each, an engine
        drops what its history still holds (below -120 dBFS at the output by then), so that
        whether the instance slept or not, it goes on from the same silence. */
    std::uint32_t quietTailsSoFar() const noexcept { return slept != nullptr ? slept->quietTails() : 0; }

    /** Whether the instance's block under way completes a quiet tail (false without a
        count; see SleptSamples::completesQuietTail). */
    bool inBlockCompletingQuietTail() const noexcept { return slept != nullptr && slept->completesQuietTail(); }

    /** The step (0 .. steps - 1) of a period of `steps` steps at which this phase falls. */
    int stepOf (int steps) const noexcept;

    /** Where a convolution engine of this phase ends its first blocks of `firstBlockSize`
        samples, played in host blocks of at most `maximumBlockSize`: that many samples into
        each first block, in whole host blocks, the phase's share of it moved on by the
        engine's stagger, so that the engines of one instance end their first blocks in
        other host blocks (as many as there are, less the one its frames take: see
        frameLead). */
    int firstBlockLag (int firstBlockSize, int maximumBlockSize) const noexcept;

    /** How many samples of silence a frame engine with frames every `hop` samples puts
        before its first frame, for engines beside it whose first blocks are of
        `firstBlockSize` samples. Where a first block spans several host blocks, its frames
        complete half a first block away from where the phase's unstaggered convolutions
        end their first blocks, where no engine of the instance ends its own (and where its
        stages complete theirs), so that one instance's
        frames and stage completions fall in different host blocks; which first block of the
        hop takes them is the rest of the phase, so that phases still spread over the hop.
        Otherwise it is the phase's share of the hop. */
    int frameLead (int hop, int firstBlockSize, int maximumBlockSize) const noexcept;

    /** Phase `voice` of `voices` that share an engine (its channels, say): each takes its
        share of the period, the instances' phases spread within it. */
    WorkPhase ofVoice (int voice, int voices) const noexcept;

    /** The phase of slot `slot`: the slots 0, 1, 2, 3 ... take 0, 1/2, 1/4, 3/4, 1/8 ... of
        the period (the slot's bits reversed), so that the instances holding slots 0 to n - 1
        fall on n different steps of any period of a power of two steps from n on. */
    static WorkPhase forSlot (int slot) noexcept;

    bool operator== (const WorkPhase& other) const noexcept { return fraction == other.fraction && stagger == other.stagger; }
    bool operator!= (const WorkPhase& other) const noexcept { return ! operator== (other); }
};

/** The slots of the processor instances alive in this process, one registry for every
    module loaded in it (each plug-in bundle is a shared library of its own, with statics of
    its own): so that instances of all the family's products take distinct slots, each the
    lowest one free.

    A slot is held as a name in the kernel's abstract Unix-socket namespace, bound by a
    socket the holder keeps open ("nimbral-work-phase/<pid>/<slot>"): binding is the atomic
    take (a name bound already is a slot taken), and the kernel frees the name when the
    socket closes, so nothing of it outlives the last holder or the process, and it outlives
    the unloading of any one module. Where the process may not make such sockets (some
    sandboxes), a module's instances fall back to flags in the module's own static storage:
    distinct among that module's instances only. Slots past `capacity` are not reused.

    Threads: any thread that makes or destroys processors (take and release make system
    calls; never the audio thread). Takes on many threads at once give distinct slots. */
class WorkPhaseSlots
{
public:
    /** Where a slot is kept: the kernel's names, or the module's flags only. */
    enum class Keeper { process, module };

    /** A slot taken, with the socket that holds its name (or -1). */
    struct Held
    {
        int slot = -1;
        int socket = -1;
    };

    static constexpr int capacity = 1024;

    /** Takes the lowest slot free in the keeper (the process's names fall back to the
        module's flags where no socket can be made). */
    static Held take (Keeper keeper = Keeper::process) noexcept;
    static void release (Held held) noexcept;

    /** Whether a live holder in this process holds the slot, in the process's names or this
        module's flags. For tests: it binds the name for a moment when it is free, so that a
        take on another thread meanwhile passes over it. */
    static bool isHeld (int slot, Keeper keeper = Keeper::process) noexcept;
};

/** A processor instance's phase for as long as the instance lives: that of the lowest slot
    no live instance in the process holds (see WorkPhaseSlots), so that the instances alive
    together hold distinct phases however many came and went before, of whichever product.
    Made and destroyed on the threads that make and destroy processors. */
class InstanceWorkPhase
{
public:
    /** The engines taking this phase follow `sleptSamples` where given (it must outlive
        them). */
    explicit InstanceWorkPhase (const SleptSamples* sleptSamples = nullptr) noexcept;
    ~InstanceWorkPhase();

    const WorkPhase& get() const noexcept   { return phase; }
    int getSlot() const noexcept            { return held.slot; }

private:
    const WorkPhaseSlots::Held held;
    const WorkPhase phase;

    InstanceWorkPhase (const InstanceWorkPhase&) = delete;
    InstanceWorkPhase& operator= (const InstanceWorkPhase&) = delete;
};
