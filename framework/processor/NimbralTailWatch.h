#pragma once

// How long a processor's sound outlasts its input, and what each of its blocks is told before
// its stages run. Every product's processor has one (its processor base holds it) and asks it
// at the start of every processBlock, as the engines ask WorkPhase for their phase.

#include "framework/dsp/NimbralRenderMode.h"
#include "framework/dsp/NimbralTailTerms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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
    switches to non-real-time after prepare is followed from its next block. */
class TailWatch
{
public:
    /** Seconds of tail at the given sample rate, for the current settings. */
    using TailFunction = std::function<double (double sampleRate)>;

    /** The processor whose blocks this watch is asked about (it asks its isNonRealtime). */
    explicit TailWatch (const juce::AudioProcessor& owner) noexcept : processor (owner) {}

    /** The product's tail function; none (the default) is a tail of 0. Set once, while the
        processor is constructed. */
    void setTailOfSettings (TailFunction function) { tailOfSettings = std::move (function); }

    /** Prepare thread, from prepareToPlay: the rate the tail is asked at from then on
        (44100 Hz before the first prepare). */
    void prepare (double sampleRate) noexcept;
    double getSampleRate() const noexcept { return preparedRate.load (std::memory_order_relaxed); }

    /** Any thread: the tail of the current settings in seconds, 0 to infinity (a function
        that gives no number counts as infinite: the sound is not known to end, and so does
        one longer than longestFiniteTailSeconds). */
    double getTailSeconds() const noexcept;

    /** Longer finite tails are reported as infinite: hosts count tails in 32-bit samples (an
        hour at 192 kHz is a tenth of that range), and no render waits that long for one to
        end. A feedback a hair below 1 gives such tails. */
    static constexpr double longestFiniteTailSeconds = 3600.0;

    /** What one block is told; the offline mark lasts as long as it does. */
    class Block
    {
    public:
        explicit Block (bool offline) noexcept : renderMode (offline), isOffline (offline) {}

        /** The host renders this block offline. */
        bool rendersOffline() const noexcept { return isOffline; }

    private:
        nimbral::ScopedRenderMode renderMode;
        bool isOffline;
    };

    /** Audio thread, first thing in processBlock. */
    [[nodiscard]] Block beginBlock() const noexcept { return Block { processor.isNonRealtime() }; }

private:
    const juce::AudioProcessor& processor;
    TailFunction tailOfSettings;
    std::atomic<double> preparedRate { 44100.0 };
};
