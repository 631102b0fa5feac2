#pragma once

// How long a processor's sound outlasts its input, what each of its blocks is told before
// its stages run, and whether the block may sleep. Every product's processor has one (its
// processor base holds it) and asks it at the start of every processBlock, as the engines
// ask WorkPhase for their phase.

#include "framework/dsp/NimbralRenderMode.h"
#include "framework/dsp/NimbralTailTerms.h"
#include "framework/dsp/NimbralWorkPhase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>

/** The tail: the product gives a function of its current settings and the prepared rate
    that returns the longest time, in seconds, its output can go on sounding above -120 dBFS
    after full-scale input once the input falls silent; infinity where a setting never lets
    it end (feedback that does not decay). Hosts read it through getTailLengthSeconds; JUCE's
    VST3 wrapper passes infinity on as kInfiniteTail. The function is called on any thread,
    the message thread above all, so it reads only parameter values and atomics (what a
    prepare or a response load measured goes into atomics the product holds): it must not
    lock, allocate or read state another thread writes without an atomic. The terms in
    namespace tail (NimbralTailTerms.h) put it together.

    Blocks: processBlock begins with beginBlock and keeps the Block it returns until its
    stages are done. While the host renders offline, the Block marks the thread's processing
    as offline, so that every stage that hands work to another thread finishes it before the
    block that needs it (see NimbralRenderMode.h): the render then comes out the same every
    time, from its first sample. The mark follows the host block by block, so a host that
    switches to non-real-time after prepare is followed from its next block.

    Sleep: once the input has been silent (exact zeros, or below the level the product says
    cannot become audible through its gain; a block of the latter is made exact zeros before
    the stages run, awake or asleep) and the output below -120 dBFS for the whole
    tail (and at least settleSeconds, for the smoothers), the next silent block sleeps: the
    Block clears the buffer, runs what the product says must keep counting (LFO phases, the
    engines' periods) for the block's samples, and the product runs no stage but keeps what
    its editor and MIDI map need (meters of silence, the tuner's feed, MIDI learn). The first
    block whose input is not silent runs whole again. Anything that changes what the stages
    would do wakes the instance too, so that it runs through the change as if it had never
    slept and falls asleep again only after a quiet tail: a parameter moving (on any thread,
    MIDI learn's included), a prepare, wake() (state loads, resets, a response handed over, a
    tempo that moves a synced delay).

    The block that completes a quiet tail clears what the stages still hold of it first (see
    setClearAfterQuietTail; the engines clear theirs, see WorkPhase), asleep or kept awake
    alike, so that what follows comes out the same either way: a drive far up makes much more
    of leftovers far below -120 dBFS than of silence. Settings under which a stage cannot be
    moved on in O(1) keep the instance awake (setMaySleepOfSettings).

    The tail is worked out on the message thread when the settings change (a tail function
    may take tens of microseconds) and taken by the audio thread from an atomic; until it has
    been, the instance does not fall asleep. Offline the audio thread works it out itself, so
    that when a render sleeps depends on the render alone. */
class TailWatch : private juce::AudioProcessorParameter::Listener,
                  private juce::Timer
{
public:
    /** Seconds of tail at the given sample rate, for the current settings. */
    using TailFunction = std::function<double (double sampleRate)>;
    /** The peak input level, for the current settings at a rate, below which the output
        stays below -120 dBFS: -120 dBFS over the product's largest small-signal gain. */
    using LevelFunction = std::function<double (double sampleRate)>;
    /** Advances what must keep counting through an asleep block of that many samples, in
        O(1) (audio thread). */
    using CountFunction = std::function<void (int numSamples)>;
    /** Clears what the stages still hold of the tail once it has fallen below -120 dBFS,
        keeping what runs freely (phases, smoothers' targets), so that a render goes on from
        the same silence whether it sleeps or not (audio thread). */
    using ClearFunction = std::function<void()>;
    /** Whether the current settings let the instance sleep: false while a stage that runs
        freely through silence (an LFO it cannot reach) would come back elsewhere than had
        it run. Any thread, as a tail function. */
    using SleepFunction = std::function<bool()>;

    /** The processor whose blocks this watch is asked about (it asks its isNonRealtime and
        listens to its parameters from the first prepare on). */
    explicit TailWatch (juce::AudioProcessor& owner);
    ~TailWatch() override;

    /** The product's tail function; none (the default) is a tail of 0. Set once, while the
        processor is constructed. */
    void setTailOfSettings (TailFunction function) { tailOfSettings = std::move (function); }

    /** The product's inaudible input level; none (the default) takes exact zeros only as
        silence. Set once, while the processor is constructed. */
    void setInaudibleInputOfSettings (LevelFunction function) { inaudibleInputOfSettings = std::move (function); }

    /** What the product's stages must count while they sleep; none: nothing. Set once,
        while the processor is constructed. */
    void setCountWhileAsleep (CountFunction function) { countWhileAsleep = std::move (function); }

    /** What the product's stages clear after a quiet tail, on the audio thread before the
        stages of the block that completes it run, whether the instance then sleeps or is
        kept awake;
        none: nothing. Its engines clear themselves (see WorkPhase). Set once, while the
        processor is constructed. */
    void setClearAfterQuietTail (ClearFunction function) { clearAfterQuietTail = std::move (function); }

    /** Whether the product's current settings let it sleep; none: they always do. Set
        once, while the processor is constructed. */
    void setMaySleepOfSettings (SleepFunction function) { maySleepOfSettings = std::move (function); }

    /** Prepare thread, from prepareToPlay once the stages are prepared: the rate the tail is
        asked at from then on (44100 Hz before the first prepare); the tail is worked out for
        it, and the instance wakes. */
    void prepare (double sampleRate);
    double getSampleRate() const noexcept { return preparedRate.load (std::memory_order_relaxed); }

    /** Any thread: the tail of the current settings in seconds, 0 to infinity (a function
        that gives no number counts as infinite: the sound is not known to end, and so does
        one longer than longestFiniteTailSeconds). */
    double getTailSeconds() const noexcept;

    /** Any thread: whether the message thread has worked out the tail of the settings as they
        are now, which a real-time block needs before its instance may sleep. */
    bool knowsTheTailOfTheSettings() const noexcept
    {
        return publishedChanges.load (std::memory_order_acquire) == changeCount.load (std::memory_order_acquire);
    }

    /** Longer finite tails are reported as infinite: hosts count tails in 32-bit samples (an
        hour at 192 kHz is a tenth of that range), and no render waits that long for one to
        end. A feedback a hair below 1 gives such tails. */
    static constexpr double longestFiniteTailSeconds = 3600.0;

    /** Below this peak an output counts as silent: -120 dBFS. */
    static constexpr float silentOutputLevel = 1.0e-6f;

    /** The inaudible input level of a largest small-signal gain in dB. */
    static double inaudibleThrough (double gainDecibels) noexcept
    {
        return (double) silentOutputLevel * std::pow (10.0, -gainDecibels / 20.0);
    }

    /** The least quiet time before a sleep, whatever the tail: the longest smoother or
        crossfade a stage runs (50 ms) ends within it, and a loader thread builds what a
        change asked for. */
    static constexpr double settleSeconds = 0.25;

    /** Any thread, lock-free: something the stages follow changed, so the next block runs
        and the instance sleeps again only after a quiet tail; the tail is worked out anew. */
    void wake() noexcept;

    /** Any thread: whether the instance may sleep at all (it may unless told otherwise);
        false wakes it. Kept awake, it still clears after each quiet tail (see
        setClearAfterQuietTail, WorkPhase) as if it fell asleep: for comparisons of the same
        render with and without sleep. */
    void setSleepAllowed (bool allowed) noexcept;

    /** Any thread: the last block slept. */
    bool isAsleep() const noexcept { return asleepNow.load (std::memory_order_relaxed); }

    /** The samples slept through so far, which the instance's engines follow through its
        WorkPhase: each moves its periods on by the samples it did not run, as they were
        when the block of sound woke it (see WorkPhase). */
    const SleptSamples& getSleptSamples() const noexcept { return slept; }

    /** What one block is told; the offline mark lasts as long as it does. */
    class Block
    {
    public:
        /** The host renders this block offline. */
        bool rendersOffline() const noexcept { return isOffline; }

        /** The block sleeps: its buffer holds exact zeros and the stages that keep counting
            have counted it; the product runs no stage (it feeds its meters and tuner the
            silence, and handles MIDI) and returns. */
        bool sleeps() const noexcept { return isAsleep; }

        /** Audio thread, once the stages have run and the buffer holds the block's output:
            whether the output stayed below -120 dBFS, towards the quiet tail after which
            the next silent block sleeps. A block that does not call it keeps the instance
            awake. */
        void end (const juce::AudioBuffer<float>& output, int numOutputs) const noexcept;

    private:
        friend class TailWatch;
        Block (TailWatch* watch, bool offline, bool silentInput, bool asleep) noexcept
            : owner (watch), renderMode (offline), isOffline (offline), inputIsSilent (silentInput), isAsleep (asleep) {}

        TailWatch* owner;
        nimbral::ScopedRenderMode renderMode;
        bool isOffline, inputIsSilent, isAsleep;
    };

    /** Audio thread, first thing in processBlock, with the block's buffer and the number of
        its channels that hold input. */
    [[nodiscard]] Block beginBlock (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;

private:
    void parameterValueChanged (int, float) override { wake(); }
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;

    /** What the settings of one change count give. */
    struct Settled
    {
        std::uint32_t changes = ~0u;
        double tail = 0.0;
        float inaudibleLevel = 0.0f;
    };

    /** Works the tail and the inaudible level out for the current settings. */
    Settled settle (std::uint32_t changes) const noexcept;
    /** Message or prepare thread: makes them what the audio thread reads. */
    void publish (const Settled& settled) noexcept;
    /** Audio thread: what the settings of the changes seen give, worked out here offline;
        false while the message thread has not worked them out yet (real time). */
    bool currentSettled (bool offline) noexcept;
    void endBlock (bool inputIsSilent, const juce::AudioBuffer<float>& output, int numOutputs) noexcept;

    juce::AudioProcessor& processor;
    TailFunction tailOfSettings;
    LevelFunction inaudibleInputOfSettings;
    CountFunction countWhileAsleep;
    SleepFunction maySleepOfSettings;
    ClearFunction clearAfterQuietTail;
    SleptSamples slept;
    std::atomic<double> preparedRate { 44100.0 };
    bool listening = false;

    // Every change the stages follow counts one up. What was worked out is published under
    // a sequence count (odd while it is written), so that a reader sees a whole one.
    std::atomic<std::uint32_t> changeCount { 0 };
    std::atomic<std::uint32_t> publishedSequence { 0 };
    std::atomic<std::uint32_t> publishedChanges { ~0u };
    std::atomic<double> publishedTail { 0.0 };
    std::atomic<float> publishedLevel { 0.0f };
    std::atomic_flag publishing = ATOMIC_FLAG_INIT;
    std::atomic<bool> sleepAllowed { true };
    std::atomic<bool> asleepNow { false };
    int ticksSincePublished = 0;

    // Audio thread only.
    Settled current;
    std::uint32_t changesSeen = 0;
    juce::int64 quietSamples = 0;
    bool asleep = false;
    bool completesQuietTail = false;   // the block under way completes a quiet tail if it stays quiet

    JUCE_DECLARE_NON_COPYABLE (TailWatch)
};
