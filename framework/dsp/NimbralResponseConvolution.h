#pragma once

// A response convolution with the interface of juce::dsp::Convolution (responses loaded from
// memory, files or buffers on a background thread, a 50 ms crossfade to a new response,
// click-free bypass) over the framework's partitioned engine, with a latency of its own
// choosing: L = 0 runs with no delay; otherwise the output comes exactly
// nextPowerOfTwo (max (maximum block, L)) samples late (L stored as a power of two of at
// least 64), whatever block sizes the host uses up to the prepared maximum. A longer block is
// processed in pieces of that maximum, with the output those pieces give as blocks of their
// own. The head size of juce::dsp::Convolution is accepted for compatibility; the engine
// chooses its partitions.
//
// Threads: process, reset and the hand-over of a finished engine run on the audio thread and,
// in real time, never block or allocate; engines are built and destroyed on the loader thread
// (the instance's own, or a queue shared by several instances); offline (see
// NimbralRenderMode.h) the audio thread runs the queued loads itself before it takes the
// newest engine, so the crossfade to a load starts in the block after it in every render. The
// loadImpulseResponse calls are wait-free; call them from one thread at a time (the audio
// thread, or a single other thread such as the message thread), across all instances sharing a
// queue.

#include "framework/dsp/NimbralWorkPhase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace response_convolution_detail
{
class Engine;
class EngineFactory;
class BackgroundMessageQueue;
}

/** A loader: a command queue served by one thread. Instances may share one (it must outlive
    them), as juce::dsp::ConvolutionMessageQueue is shared. */
class ResponseConvolutionQueue
{
public:
    /** The convolutions that share it take the owner's phase (see WorkPhase). */
    explicit ResponseConvolutionQueue (WorkPhase ownerPhase = {}, int entries = 1000);
    ~ResponseConvolutionQueue();

    response_convolution_detail::BackgroundMessageQueue& getQueue() noexcept { return *queue; }

    /** The phase for the next convolution that shares this queue, with a stagger of its own
        (0, 1, 2 ...): convolutions that run side by side then do their engines' costly block
        ends in different host blocks, and those of other owners elsewhere again. */
    WorkPhase takePhase() noexcept { return phase.withStagger (staggers++); }

private:
    std::unique_ptr<response_convolution_detail::BackgroundMessageQueue> queue;
    const WorkPhase phase;
    std::atomic<int> staggers { 0 };
};

/** What the processor and its queued load commands share; a command that outlives the
    processor finds this gone and does nothing. */
class ResponseConvolutionEngineQueue;

class ResponseConvolution
{
public:
    using Stereo = juce::dsp::Convolution::Stereo;
    using Trim = juce::dsp::Convolution::Trim;
    using Normalise = juce::dsp::Convolution::Normalise;

    /** Longest response accepted from a file or memory, in seconds at the file's rate;
        longer ones are cut. Guards against absurd lengths in damaged headers. */
    static constexpr double maximumResponseSeconds = 30.0;

    /** With a loader thread of its own. */
    ResponseConvolution (int latencyInSamples, int headSizeInSamples);
    /** With a shared loader, which must outlive this convolution, and the loader's next
        phase. */
    ResponseConvolution (int latencyInSamples, int headSizeInSamples, ResponseConvolutionQueue& sharedQueue);
    /** With a shared loader and a phase of the owner's choosing: convolutions of which only
        one ever runs can share one. */
    ResponseConvolution (int latencyInSamples, int headSizeInSamples, ResponseConvolutionQueue& sharedQueue,
                         WorkPhase phase);
    ~ResponseConvolution();

    /** L as stored (see the header comment). */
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
    /** Any thread: the seconds the newest response built (the one installed, or the one
        about to be) outlasts its input by: its length and the engine's latency. A unit
        impulse until the first load; 0 before the first prepare. */
    double getTailSeconds() const noexcept;
    /** Block sizes of the installed engine's partition stages (empty before prepare). */
    std::vector<int> getStageBlockSizes() const;

    /** Engines built by all instances so far (for tests of the loader's life cycle). */
    static int getEnginesBuilt() noexcept;

private:
    void processSamples (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                         bool isBypassed) noexcept;
    /** At most the prepared maximum block size. */
    void processPiece (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output,
                       bool isBypassed) noexcept;
    void processWet (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept;
    void installPendingEngine() noexcept;
    void disposeOf (std::unique_ptr<response_convolution_detail::Engine>) noexcept;

    // Declared first so that it is destroyed last: its thread stops after the engine queue
    // is gone, so queued commands find nothing to build.
    std::unique_ptr<ResponseConvolutionQueue> ownQueue;
    ResponseConvolutionQueue& messageQueue;
    std::shared_ptr<ResponseConvolutionEngineQueue> engineQueue;
    std::unique_ptr<response_convolution_detail::Engine> currentEngine, previousEngine;

    // Crossfade from the previous to the new engine over 50 ms.
    juce::LinearSmoothedValue<float> crossfade;
    juce::AudioBuffer<float> crossfadeGains, previousOutput;

    // Bypass: dry and wet ramps over 50 ms.
    std::array<juce::LinearSmoothedValue<float>, 2> dryGain, wetGain;
    juce::AudioBuffer<float> dryBuffer;
    bool currentIsBypassed = false;
    double sampleRate = 44100.0;
    size_t maximumBlockSize = 1;
    bool isActive = false;

    JUCE_DECLARE_NON_COPYABLE (ResponseConvolution)
};
