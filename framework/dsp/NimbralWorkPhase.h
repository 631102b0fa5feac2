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

/** A phase: `fraction` of every period (0 to 1) at which an instance's engines do their
    periodic work, and `stagger`, which sets the engines of one instance a step apart from
    one another (0, 1, 2 ... in the order the instance makes them). The default is the
    phase of a lone first instance. */
struct WorkPhase
{
    double fraction = 0.0;
    int stagger = 0;

    /** The same phase for another engine of the same instance. */
    WorkPhase withStagger (int engineStagger) const noexcept { return { fraction, engineStagger }; }

    /** The step (0 .. steps - 1) of a period of `steps` steps at which this phase falls. */
    int stepOf (int steps) const noexcept;

    /** Where the convolution engines of this phase end their first blocks of
        `firstBlockSize` samples, played in host blocks of at most `maximumBlockSize`: that
        many samples into each first block, the phase's share of it in whole host blocks. */
    int firstBlockLag (int firstBlockSize, int maximumBlockSize) const noexcept;

    /** How many samples of silence a frame engine with frames every `hop` samples puts
        before its first frame, for engines beside it whose first blocks are of
        `firstBlockSize` samples. Where a first block spans several host blocks, its frames
        complete half a first block away from where this phase's convolutions end their
        first blocks (which is where their stages complete theirs), so that one instance's
        frames and stage completions fall in different host blocks; which first block of the
        hop takes them is the rest of the phase, so that phases still spread over the hop.
        Otherwise it is the phase's share of the hop. */
    int frameLead (int hop, int firstBlockSize, int maximumBlockSize) const noexcept;

    /** Phase `voice` of `voices` that share an engine (its channels, say): each takes its
        share of the period, the instances' phases spread within it. */
    WorkPhase ofVoice (int voice, int voices) const noexcept;

    /** The phase of slot `slot` for a product at `familyIndex` in the family: the slots 0,
        1, 2, 3 ... of one product take 0, 1/2, 1/4, 3/4, 1/8 ... of the period, so that any
        number of instances alive together is spread as evenly as it can be over periods of
        any power of two steps; the products of the family are offset by sixths. */
    static WorkPhase forSlot (int slot, int familyIndex) noexcept;

    bool operator== (const WorkPhase& other) const noexcept { return fraction == other.fraction && stagger == other.stagger; }
    bool operator!= (const WorkPhase& other) const noexcept { return ! operator== (other); }
};

/** A processor instance's phase for as long as the instance lives. Each takes the lowest
    slot that no live instance in the process holds, so that the instances alive together
    hold distinct phases however many came and went before. Made and destroyed on the
    threads that make and destroy processors; it neither locks nor allocates. */
class InstanceWorkPhase
{
public:
    explicit InstanceWorkPhase (int familyIndex);
    ~InstanceWorkPhase();

    const WorkPhase& get() const noexcept   { return phase; }
    int getSlot() const noexcept            { return slot; }

private:
    const int slot;
    const WorkPhase phase;

    InstanceWorkPhase (const InstanceWorkPhase&) = delete;
    InstanceWorkPhase& operator= (const InstanceWorkPhase&) = delete;
};
