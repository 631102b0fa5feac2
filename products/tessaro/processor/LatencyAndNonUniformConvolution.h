#pragma once

// A partitioned FFT convolution that combines a fixed latency with a non-uniform head, in
// the manner of juce::dsp::Convolution (background loading, 50 ms crossfade to a new
// response, click-free bypass) with its own loader thread per instance.
//
// Layout, with L the stored latency and H the stored head size (each 0, or a power of two
// of at least 64), and M = nextPowerOfTwo (max (maximum block, L)):
//  - the first min (length, H) samples run in a head engine of block M;
//  - the rest, when the response is longer, in tail engines of larger blocks that start
//    exactly where the head ends (larger blocks further out keep long responses cheap);
//  - the reported latency is M: every engine is aligned to it, whatever the host's actual
//    block sizes are as long as they do not exceed the prepared maximum.
// With L = 0 the head runs with zero delay and the latency is 0.
//
// Threads: process, reset and the hand-over of a finished engine run on the audio thread and
// never block or allocate; engines are built and destroyed on the instance's loader thread.
// The loadImpulseResponse calls are wait-free; call them from one thread at a time (the
// audio thread, or a single other thread such as the message thread).

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace tessaro
{
namespace convolution_detail
{
class MultiStageEngine;
class EngineFactory;
class BackgroundMessageQueue;
}

/** The per-instance loader: a 1000-slot command queue served by one thread. */
class LatencyAndNonUniformConvolutionMessageQueue
{
public:
    explicit LatencyAndNonUniformConvolutionMessageQueue (int entries = 1000);
    ~LatencyAndNonUniformConvolutionMessageQueue();

    convolution_detail::BackgroundMessageQueue& getQueue() noexcept { return *queue; }

private:
    std::unique_ptr<convolution_detail::BackgroundMessageQueue> queue;
};

/** What the processor and its queued load commands share; a command that outlives the
    processor finds this gone and does nothing. */
class LatencyAndNonUniformConvolutionEngineQueue;

class LatencyAndNonUniformConvolution
{
public:
    using Stereo = juce::dsp::Convolution::Stereo;
    using Trim = juce::dsp::Convolution::Trim;
    using Normalise = juce::dsp::Convolution::Normalise;

    /** Longest response accepted from a file or memory, in seconds at the file's rate;
        longer ones are cut. Guards against absurd lengths in damaged headers. */
    static constexpr double maximumResponseSeconds = 30.0;

    LatencyAndNonUniformConvolution (int latencyInSamples, int headSizeInSamples);
    ~LatencyAndNonUniformConvolution();

    /** L and H as stored (see the header comment). */
    static int storedSize (int requested) noexcept;
    /** The latency an engine prepared for this maximum block size reports. */
    static int latencyFor (int latencyInSamples, int maximumBlockSize) noexcept;

    void prepare (const juce::dsp::ProcessSpec&);
    void reset() noexcept;

    template <typename ProcessContext,
              std::enable_if_t<std::is_same_v<typename ProcessContext::SampleType, float>, int> = 0>
    void process (const ProcessContext& context) noexcept
    {
        processSamples (context.getInputBlock(), context.getOutputBlock(), context.isBypassed);
    }

    /** From a memory block holding an audio file; the data must outlive the load. */
    void loadImpulseResponse (const void* sourceData, size_t sourceDataSize, Stereo, Trim, size_t size,
                              Normalise = Normalise::yes);
    void loadImpulseResponse (const juce::File&, Stereo, Trim, size_t size, Normalise = Normalise::yes);
    /** Takes ownership of the buffer (no copy, no allocation on the calling thread). */
    void loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate, Stereo, Trim, Normalise);

    /** Length in samples of the installed response; 0 before the first. */
    int getCurrentIRSize() const noexcept;
    /** Latency in samples of the installed engine; 0 before prepare. */
    int getLatency() const noexcept;
    /** Tail stages of the installed engine (0: the head holds the whole response). */
    int getNumTailStages() const noexcept;

    /** Engines built by all instances so far (for tests of the loader's life cycle). */
    static int getEnginesBuilt() noexcept;

private:
    void processSamples (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                         bool isBypassed) noexcept;
    void processWet (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept;
    void installPendingEngine() noexcept;
    void disposeOf (std::unique_ptr<convolution_detail::MultiStageEngine>) noexcept;

    // Declared first so that it is destroyed last: its thread stops after the engine queue
    // is gone, so queued commands find nothing to build.
    LatencyAndNonUniformConvolutionMessageQueue messageQueue;
    std::shared_ptr<LatencyAndNonUniformConvolutionEngineQueue> engineQueue;
    std::unique_ptr<convolution_detail::MultiStageEngine> currentEngine, previousEngine;

    // Crossfade from the previous to the new engine over 50 ms.
    juce::LinearSmoothedValue<float> crossfade;
    juce::AudioBuffer<float> crossfadeGains, previousOutput;

    // Bypass: dry and wet ramps over 50 ms.
    std::array<juce::LinearSmoothedValue<float>, 2> dryGain, wetGain;
    juce::AudioBuffer<float> dryBuffer;
    bool currentIsBypassed = false;
    double sampleRate = 44100.0;
    bool isActive = false;

    JUCE_DECLARE_NON_COPYABLE (LatencyAndNonUniformConvolution)
};
}
