/*
 * Turns loaded impulse responses into convolution engines on a loader thread and fades from the
 * old engine to the new one while audio runs. A load becomes a queued command that decodes the
 * source, reduces its channels, resamples it, builds an engine and parks it in the one slot of
 * EngineFactory. processWet picks the engine up from that slot at the start of a block, and the
 * engine it replaces goes back through a second lane to be freed. prepare has to run first, since
 * it sizes the buffers that the audio path writes into and installs an engine directly, without a
 * fade.
 */
#include "framework/dsp/NimbralResponseConvolution.h"

#include "framework/dsp/NimbralConvolutionEngine.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralRenderMode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mutex>
#include <numeric>
#include <vector>

namespace response_convolution_detail
{
// Atomic because engines are built on the loader thread, inside prepare and, offline, on the
// thread that processes the block.
std::atomic<int> enginesBuilt { 0 };

using Command = juce::dsp::FixedSizeFunction<400, void()>;

/** Single-producer, single-consumer queue of commands. */
class CommandLane
{
public:
    // AbstractFifo keeps one slot empty to tell full from empty, so a lane of size 1000 holds 999
    // commands.
    explicit CommandLane (int size) : fifo (size), storage ((size_t) size) {}

    // The command is moved from only on success. After false the caller still owns it and can keep
    // it for later (postPendingCommand) or run it on the spot (disposeOf).
    bool push (Command& command) noexcept
    {
        if (fifo.getFreeSpace() == 0)
            return false;
        // The write position advances when writer goes out of scope, after the move below, so the
        // consumer cannot see a half-filled slot.
        const auto writer = fifo.write (1);
        storage[(size_t) (writer.blockSize1 != 0 ? writer.startIndex1 : writer.startIndex2)] = std::move (command);
        return true;
    }

    /** Runs the oldest command; false when there is none. */
    bool runOne()
    {
        if (fifo.getNumReady() == 0)
            return false;
        const auto reader = fifo.read (1);
        auto& command = storage[(size_t) (reader.blockSize1 != 0 ? reader.startIndex1 : reader.startIndex2)];
        // The command runs while its slot is still claimed, since reader frees the slot on leaving
        // the scope. A long load therefore blocks neither producer unless its lane fills up.
        command();
        // Destroys the captures here, on the consumer's side. Left in place, they would be
        // destroyed when a producer later overwrites the slot, which for the disposal lane is the
        // audio thread.
        command = nullptr;
        return true;
    }

private:
    juce::AbstractFifo fifo;
    // The captures live inside the slots, up to 400 bytes each, so the memory for queued commands
    // is allocated once, at construction.
    std::vector<Command> storage;
};

/** The loader thread. Loads arrive from the loading thread, retired engines from the audio
    thread; each has its own lane so that neither producer waits for the other. */
class BackgroundMessageQueue : public juce::Thread
{
public:
    explicit BackgroundMessageQueue (int entries)
        : juce::Thread ("Nimbral response convolution loader"), loads (entries), disposals (entries) {}

    bool pushLoad (Command& c) noexcept        { return loads.push (c); }
    bool pushDisposal (Command& c) noexcept    { return disposals.push (c); }

    /** Runs everything queued (prepare calls this so the newest response is ready). */
    void runAll()
    {
        // The lanes allow a single consumer, yet both the loader thread and the callers of runAll
        // consume. This lock makes them take turns; producers do not need it.
        const juce::ScopedLock sl (runLock);
        // The short circuit puts retired engines first: a load runs only when no disposal is
        // waiting, which frees memory before more is claimed.
        while (disposals.runOne() || loads.runOne()) {}
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            bool ran = false;
            {
                // Taken anew for each command, so that a thread waiting in runAll can get in
                // between two loads instead of waiting for the whole backlog.
                const juce::ScopedLock sl (runLock);
                ran = disposals.runOne() || loads.runOne();
            }
            if (! ran)
                wait (10);
        }
    }

    juce::CriticalSection runLock;
    CommandLane loads, disposals;
};

//==============================================================================
/** One response on all channels: the framework's partitioned engine, with the count of
    engines built for the loader's tests. */
class Engine
{
public:
    // irSize is 0 for the placeholder unit impulse, so getCurrentIRSize tells "nothing loaded yet"
    // from a real response of one sample.
    Engine (const juce::AudioBuffer<float>& response, bool isLoadedResponse, int channels, int maximumBlock,
            int storedLatency, WorkPhase phase, double sampleRate)
        : irSize (isLoadedResponse ? response.getNumSamples() : 0),
          engine (response, channels, juce::jmax (1, maximumBlock), 1.0f, phase, storedLatency, sampleRate)
    {
        ++enginesBuilt;
    }

    void reset() noexcept { engine.reset(); }

    /** Input and output may be the same memory; output channels beyond the engine's copy
        the first. */
    void process (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept
    {
        // Takes the smallest of the three counts, so a mono engine given a stereo block convolves
        // channel 0 and the loop at the end copies the result to channel 1.
        const auto channels = juce::jmin ((size_t) engine.getNumChannels(), input.getNumChannels(), output.getNumChannels());
        const auto n = juce::jmin (input.getNumSamples(), output.getNumSamples());
        auto wet = output.getSubsetChannelBlock (0, channels).getSubBlock (0, n);

        // The engine works in place, so the input has to be in the output first. With in-place
        // processing the pointers match and the copy is skipped.
        for (size_t ch = 0; ch < channels; ++ch)
            if (input.getChannelPointer (ch) != wet.getChannelPointer (ch))
                juce::FloatVectorOperations::copy (wet.getChannelPointer (ch), input.getChannelPointer (ch), (int) n);

        engine.process (wet);

        for (auto ch = channels; ch < output.getNumChannels(); ++ch)
            output.getSingleChannelBlock (ch).copyFrom (output.getSingleChannelBlock (0));
    }

    int getIRSize() const noexcept     { return irSize; }
    int getLatency() const noexcept    { return engine.getLatency(); }
    std::vector<int> getStageBlockSizes() const { return engine.getStageBlockSizes(); }

private:
    const int irSize;
    PartitionedConvolutionEngine engine;
};

//==============================================================================
juce::AudioBuffer<float> fixNumChannels (const juce::AudioBuffer<float>& buffer, juce::dsp::Convolution::Stereo stereo)
{
    // Stereo::yes keeps at most two channels and Stereo::no just the first: a six-channel response
    // gives 2 or 1.
    const int channels = juce::jmin (buffer.getNumChannels(), stereo == juce::dsp::Convolution::Stereo::yes ? 2 : 1);
    juce::AudioBuffer<float> result (juce::jmax (1, channels), juce::jmax (1, buffer.getNumSamples()));
    result.clear();
    if (channels == 0 || buffer.getNumSamples() == 0)
        result.setSample (0, 0, 1.0f);   // nothing to convolve with: a unit impulse, as JUCE does
    else
        for (int ch = 0; ch < channels; ++ch)
            result.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
    return result;
}

// Drops leading and trailing samples below -80 dB (over all channels).
juce::AudioBuffer<float> trimImpulseResponse (const juce::AudioBuffer<float>& buffer)
{
    // -80 dB is a gain of 0.0001.
    const float threshold = juce::Decibels::decibelsToGain (-80.0f);
    const int n = buffer.getNumSamples();
    // These start values mean "nothing found": if no sample reaches the threshold, last stays
    // below first and the silent case below applies. For the samples 0, 0, 0.5, 0.2, 0 the scans
    // give first = 2 and last = 3, so two samples remain. The range is the widest over all
    // channels, which keeps the channels aligned with one another.
    int first = n, last = -1;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* d = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            if (std::abs (d[i]) >= threshold) { first = juce::jmin (first, i); break; }
        for (int i = n - 1; i >= 0; --i)
            if (std::abs (d[i]) >= threshold) { last = juce::jmax (last, i); break; }
    }
    if (last < first)
    {
        // One zero sample rather than an empty buffer, so the steps that follow have something to
        // work on and a silent response yields silence.
        juce::AudioBuffer<float> silent (buffer.getNumChannels(), 1);
        silent.clear();
        return silent;
    }
    juce::AudioBuffer<float> result (buffer.getNumChannels(), last - first + 1);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        result.copyFrom (ch, 0, buffer, ch, first, result.getNumSamples());
    return result;
}

// Default-constructed it is invalid, which is how loadStreamToBuffer reports failure.
struct BufferWithSampleRate
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    bool isValid() const noexcept { return sampleRate > 0.0 && buffer.getNumSamples() > 0; }
};

// Takes ownership of the stream and returns an invalid buffer when no basic format recognises it
// or its header gives no usable rate, length or channel count. A maxLength of 0 sets no limit of
// the caller's own.
BufferWithSampleRate loadStreamToBuffer (std::unique_ptr<juce::InputStream> stream, size_t maxLength)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (std::move (stream)));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return {};

    auto length = (juce::int64) reader->lengthInSamples;
    if (maxLength > 0)
        length = juce::jmin (length, (juce::int64) maxLength);
    // Applied before the buffer is allocated, so the length claimed by a header cannot decide the
    // allocation. At 48000 Hz the limit is 1440000 samples.
    length = juce::jmin (length, (juce::int64) (reader->sampleRate * ResponseConvolution::maximumResponseSeconds));

    BufferWithSampleRate result { { juce::jlimit (1, 2, (int) reader->numChannels), (int) length }, reader->sampleRate };
    result.buffer.clear();
    // The last argument asks for the right channel only if the buffer has one. Channels beyond the
    // second are dropped here, before fixNumChannels sees the response.
    reader->read (&result.buffer, 0, (int) length, 0, true, result.buffer.getNumChannels() > 1);
    return result;
}

//==============================================================================
/** Builds engines from the newest response and process spec; the audio thread takes the
    finished engine without waiting (a try-lock that simply fails while one is being made). */
class EngineFactory
{
public:
    EngineFactory (int storedLatency, WorkPhase enginePhase) : latency (storedLatency), phase (enginePhase)
    {
        // With this impulse in place prepare can build a working engine before the first load.
        impulseResponse.setSize (1, 1);
        impulseResponse.setSample (0, 0, 1.0f);
    }

    // Builds on the calling thread even if the spec is unchanged, and waits on the mutex while a
    // load is building. The new engine goes into the slot, from where prepare takes it straight
    // away.
    void setProcessSpec (const juce::dsp::ProcessSpec& spec)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        processSpec = spec;
        setEngine (makeEngine());
    }

    void setImpulseResponse (BufferWithSampleRate&& source, juce::dsp::Convolution::Stereo stereo,
                             juce::dsp::Convolution::Trim trim, juce::dsp::Convolution::Normalise normalise)
    {
        if (! source.isValid())
            return;   // unreadable input changes nothing

        const std::lock_guard<std::mutex> lock (mutex);
        wantsNormalise = normalise;
        originalSampleRate = source.sampleRate;
        // Channels are reduced before trimming, so a channel that is not used cannot hold the
        // start or end of the response open.
        auto corrected = fixNumChannels (source.buffer, stereo);
        // Kept at its own sample rate. makeEngine resamples a copy each time, so repeated prepares
        // at different rates do not pile up resampling losses.
        impulseResponse = trim == juce::dsp::Convolution::Trim::yes ? trimImpulseResponse (corrected) : corrected;
        hasLoadedResponse = true;
        setEngine (makeEngine());
    }

    // Returns null both when nothing new has been built and when the lock is busy. In the second
    // case the engine stays in the slot and a later block gets it.
    std::unique_ptr<Engine> takeEngine() noexcept
    {
        const juce::SpinLock::ScopedTryLockType lock (engineLock);
        return lock.isLocked() ? std::move (engine) : nullptr;
    }

    /** Any thread: the length of the newest engine's response and its latency, in seconds. */
    double getTailSeconds() const noexcept { return tailSeconds.load (std::memory_order_relaxed); }

private:
    void setEngine (std::unique_ptr<Engine> e)
    {
        // Declared outside the locked scope so that an engine nobody took is destroyed after the
        // lock is released. Two loads between two blocks thus leave the newer engine in the slot,
        // and the older one is freed by the building thread.
        std::unique_ptr<Engine> replaced;
        {
            const juce::SpinLock::ScopedLockType lock (engineLock);
            replaced = std::move (engine);
            engine = std::move (e);
        }
    }

    // The caller holds mutex, which guards the response, the spec and the flags read here. The
    // engine slot is not touched, so the audio thread can still take an earlier engine during a
    // long build.
    std::unique_ptr<Engine> makeEngine()
    {
        auto resampled = resampleResponse (impulseResponse, originalSampleRate, processSpec.sampleRate);
        if (wantsNormalise == juce::dsp::Convolution::Normalise::yes)
            normaliseResponse (resampled);
        else
            resampled.applyGain ((float) (originalSampleRate / processSpec.sampleRate));

        const int channels = juce::jlimit (1, 2, (int) processSpec.numChannels);
        auto made = std::make_unique<Engine> (resampled, hasLoadedResponse, channels, (int) processSpec.maximumBlockSize,
                                              latency, phase, processSpec.sampleRate);
        // For example, 48000 samples plus a latency of 512 at 48000 Hz give about 1.011 s. The
        // value is stored before the engine reaches the slot, so it can run ahead of what is
        // heard.
        tailSeconds.store ((resampled.getNumSamples() + made->getLatency()) / processSpec.sampleRate, std::memory_order_relaxed);
        return made;
    }

    // Used by loads that run before the first prepare. Their engines fit this spec, and prepare
    // replaces them with one built for the real spec.
    juce::dsp::ProcessSpec processSpec { 44100.0, 128, 2 };
    juce::AudioBuffer<float> impulseResponse;   // a unit impulse until the first load
    bool hasLoadedResponse = false;
    double originalSampleRate = 44100.0;
    juce::dsp::Convolution::Normalise wantsNormalise = juce::dsp::Convolution::Normalise::no;
    const int latency;
    const WorkPhase phase;

    // Held just while the engine pointer changes hands, unlike mutex, which is held for the whole
    // build. The audio thread may try this one but must not touch mutex in real time.
    juce::SpinLock engineLock;
    std::unique_ptr<Engine> engine;
    std::mutex mutex;
    std::atomic<double> tailSeconds { 0.0 };
};
}

namespace rc_detail = response_convolution_detail;

//==============================================================================
class ResponseConvolutionEngineQueue
    : public std::enable_shared_from_this<ResponseConvolutionEngineQueue>
{
public:
    ResponseConvolutionEngineQueue (rc_detail::BackgroundMessageQueue& q, int latency, WorkPhase phase)
        : queue (q), factory (latency, phase) {}

    // The callback receives the factory when the command runs, on the loader thread or in runAll.
    // Its captures have to fit into a Command together with the weak pointer.
    template <typename Fn>
    void callLater (Fn&& fn)
    {
        // The newest request wins: one that could not be queued is replaced by this one.
        pendingCommand = [weak = std::weak_ptr<ResponseConvolutionEngineQueue> (shared_from_this()),
                          callback = std::forward<Fn> (fn)]() mutable
        {
            // The strong reference keeps the factory alive until the callback returns, even if the
            // convolution is destroyed in the meantime.
            if (auto self = weak.lock())
                callback (self->factory);
        };
        postPendingCommand();
    }

    /** Called by the loading thread only (loads and prepare), never by the audio thread. */
    void postPendingCommand()
    {
        // When the lane is full the command stays in pendingCommand and is tried again by the next
        // load or prepare; no timer retries it. The member has no lock, hence the rule about the
        // calling thread.
        if (pendingCommand != nullptr && queue.pushLoad (pendingCommand))
            pendingCommand = nullptr;
    }

    void prepare (const juce::dsp::ProcessSpec& spec)  { factory.setProcessSpec (spec); }
    std::unique_ptr<rc_detail::Engine> takeEngine()     { return factory.takeEngine(); }
    double getTailSeconds() const noexcept              { return factory.getTailSeconds(); }

private:
    rc_detail::BackgroundMessageQueue& queue;
    rc_detail::EngineFactory factory;
    rc_detail::Command pendingCommand;
};

//==============================================================================
ResponseConvolutionQueue::ResponseConvolutionQueue (WorkPhase ownerPhase, int entries)
    : queue (std::make_unique<rc_detail::BackgroundMessageQueue> (entries)),
      phase (ownerPhase)
{
    queue->startThread();
}

ResponseConvolutionQueue::~ResponseConvolutionQueue()
{
    // -1 waits without a time limit, so a build in progress is finished rather than cut off.
    // Commands still queued are destroyed with the lanes without being run.
    queue->stopThread (-1);
}

//==============================================================================
int ResponseConvolution::storedSize (int requested) noexcept
{
    // Zero and negative requests give 0, 1 gives 64, 64 stays 64 and 100 gives 128.
    return requested <= 0 ? 0 : juce::jmax (64, juce::nextPowerOfTwo (requested));
}

// Applies the same rounding and the same minimum block of 1 as the engine's construction, so a
// host can be told the latency before an engine exists.
int ResponseConvolution::latencyFor (int latencyInSamples, int maximumBlockSize) noexcept
{
    return PartitionedConvolutionEngine::latencyFor (juce::jmax (1, maximumBlockSize), storedSize (latencyInSamples));
}

int ResponseConvolution::getEnginesBuilt() noexcept  { return rc_detail::enginesBuilt.load(); }

// messageQueue refers to *ownQueue and engineQueue uses messageQueue, so the three members have to
// stay declared in this order.
ResponseConvolution::ResponseConvolution (int latencyInSamples, int headSizeInSamples)
    : ownQueue (std::make_unique<ResponseConvolutionQueue>()),
      messageQueue (*ownQueue),
      engineQueue (std::make_shared<ResponseConvolutionEngineQueue> (messageQueue.getQueue(), storedSize (latencyInSamples),
                                                                     messageQueue.takePhase()))
{
    juce::ignoreUnused (headSizeInSamples);
    // At rest, the crossfade is not smoothing and processWet plays the current engine alone.
    crossfade.setCurrentAndTargetValue (1.0f);
}

ResponseConvolution::ResponseConvolution (int latencyInSamples, int headSizeInSamples, ResponseConvolutionQueue& shared)
    : ResponseConvolution (latencyInSamples, headSizeInSamples, shared, shared.takePhase())
{
}

// Leaves the queue's stagger count alone, so it does not shift the phase of convolutions
// constructed later.
ResponseConvolution::ResponseConvolution (int latencyInSamples, int headSizeInSamples, ResponseConvolutionQueue& shared,
                                          WorkPhase phase)
    : messageQueue (shared),
      engineQueue (std::make_shared<ResponseConvolutionEngineQueue> (messageQueue.getQueue(), storedSize (latencyInSamples),
                                                                     phase))
{
    juce::ignoreUnused (headSizeInSamples);
    crossfade.setCurrentAndTargetValue (1.0f);
}

ResponseConvolution::~ResponseConvolution()
{
    // Engines are freed here, on the owner's thread, after the loader can no longer run
    // anything for this instance.
    engineQueue.reset();
}

// Replaces engines and buffers that process uses, without a lock, so the two must not overlap. It
// allocates and may wait for a build.
void ResponseConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // At least 1, so that splitting a block into pieces of this size moves forward.
    maximumBlockSize = (size_t) juce::jmax (1, (int) spec.maximumBlockSize);
    const auto channels = (int) juce::jmin (spec.numChannels, 2u);
    for (auto* gains : { &dryGain, &wetGain })
        for (auto& g : *gains)
            g.reset (spec.sampleRate, 0.05);
    dryBuffer.setSize (juce::jmax (1, channels), (int) spec.maximumBlockSize);
    dryBuffer.clear();

    crossfade.reset (spec.sampleRate, 0.05);
    crossfade.setCurrentAndTargetValue (1.0f);
    crossfadeGains.setSize (1, (int) spec.maximumBlockSize);
    // processWet lays a block with the output's channel count over this buffer, so it has one
    // channel for each prepared channel.
    previousOutput.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);

    // The order matters: a load that found the lane full is queued first, then all loads run so
    // that the factory holds the newest response, and then one engine is built from it for the new
    // spec.
    engineQueue->postPendingCommand();
    messageQueue.getQueue().runAll();
    engineQueue->prepare (spec);
    if (auto fresh = engineQueue->takeEngine())
        currentEngine = std::move (fresh);
    previousEngine = nullptr;
    isActive = true;
}

// Ends a running crossfade at once in favour of the newer engine and clears that engine's history.
// An engine waiting in the slot stays there for the next block.
void ResponseConvolution::reset() noexcept
{
    dryBuffer.clear();
    crossfade.setCurrentAndTargetValue (1.0f);
    if (currentEngine != nullptr)
        currentEngine->reset();
    disposeOf (std::move (previousEngine));
}

// Callers move a member in, which leaves that member null; processWet reads a null previousEngine
// as "no fade is running". A null argument is ignored, so callers need not check.
void ResponseConvolution::disposeOf (std::unique_ptr<rc_detail::Engine> engine) noexcept
{
    if (engine == nullptr)
        return;
    rc_detail::Command command = [e = std::move (engine)]() mutable { e = nullptr; };
    if (! messageQueue.getQueue().pushDisposal (command))
        command();   // queue full: free it here rather than leak it
}

void ResponseConvolution::installPendingEngine() noexcept
{
    if (auto fresh = engineQueue->takeEngine())
    {
        disposeOf (std::move (previousEngine));
        // The old engine keeps running with its history, so its tail goes on during the fade. If
        // there was no engine yet, previousEngine stays null and processWet fades from the input
        // instead.
        previousEngine = std::move (currentEngine);
        currentEngine = std::move (fresh);
        crossfade.setCurrentAndTargetValue (1.0f);
        crossfade.setTargetValue (0.0f);
    }
}

void ResponseConvolution::processWet (const juce::dsp::AudioBlock<const float>& input,
                                                  juce::dsp::AudioBlock<float>& output) noexcept
{
    // One fade at a time: while the previous engine is held, new ones wait in the slot. Several
    // loads within the 50 ms therefore lead to a single further fade, to the last of them.
    if (previousEngine == nullptr)
    {
        // Offline the loads queued so far are built here, so that the block after a load
        // starts the crossfade to it in every render.
        if (nimbral::isRenderingOffline())
            messageQueue.getQueue().runAll();
        installPendingEngine();
    }
    if (currentEngine == nullptr)
        return;

    if (! crossfade.isSmoothing())
    {
        currentEngine->process (input, output);
        return;
    }

    // Fade from the previous engine (gain 1 -> 0) to the current one.
    const int n = (int) input.getNumSamples();
    auto* gains = crossfadeGains.getWritePointer (0);
    // The ramp is computed once per block because getNextValue advances it; calling it per channel
    // would give each channel different gains.
    for (int i = 0; i < n; ++i)
        gains[i] = crossfade.getNextValue();

    juce::dsp::AudioBlock<float> previous (previousOutput.getArrayOfWritePointers(), output.getNumChannels(), (size_t) n);
    previous.clear();
    // The previous engine has to run first: input and output may share memory, and the current
    // engine overwrites the output.
    if (previousEngine != nullptr)
        previousEngine->process (input, previous);
    else
        previous.copyFrom (input);

    currentEngine->process (input, output);
    for (size_t ch = 0; ch < output.getNumChannels(); ++ch)
    {
        auto* out = output.getChannelPointer (ch);
        const auto* old = previous.getChannelPointer (ch);
        // The two weights add up to 1: at a gain of 0.25 the result is 0.75 of the new signal and
        // 0.25 of the old.
        for (int i = 0; i < n; ++i)
            out[i] = out[i] * (1.0f - gains[i]) + old[i] * gains[i];
    }

    // At 48000 Hz with blocks of 512 the 2400 steps end in the fifth block, where the remaining
    // gains are 0. Giving the engine away here lets the next block install a waiting one.
    if (! crossfade.isSmoothing())
        disposeOf (std::move (previousEngine));
}

void ResponseConvolution::processSamples (const juce::dsp::AudioBlock<const float>& input,
                                                      juce::dsp::AudioBlock<float>& output, bool isBypassed) noexcept
{
    // Before prepare there are no buffers or engine, and the output is left as it is.
    if (! isActive)
        return;

    // The crossfade and the bypass ramp work in buffers of the prepared size: a longer block
    // runs in pieces of that size, as if the host had sent them.
    forEachSubBlock (input, output, maximumBlockSize,
                     [this, isBypassed] (const juce::dsp::AudioBlock<const float>& in, juce::dsp::AudioBlock<float> out)
                     { processPiece (in, out, isBypassed); });
}

void ResponseConvolution::processPiece (const juce::dsp::AudioBlock<const float>& input,
                                        juce::dsp::AudioBlock<float>& output, bool isBypassed) noexcept
{
    jassert (input.getNumChannels() == output.getNumChannels());
    const auto channels = juce::jmin (input.getNumChannels(), (size_t) dryBuffer.getNumChannels());
    const auto n = juce::jmin (input.getNumSamples(), output.getNumSamples());

    // Channel 0 stands for all ramps, which start together and have equal length. A change of
    // isBypassed during a ramp is not looked at until the ramp has ended, and then starts one of
    // its own.
    if (dryGain[0].isSmoothing())
    {
        juce::dsp::AudioBlock<float> dry (dryBuffer.getArrayOfWritePointers(), channels, n);
        // Copied before processWet, which may overwrite the input when processing in place.
        dry.copyFrom (input);
        for (size_t ch = 0; ch < channels; ++ch)
            dryGain[ch].applyGain (dry.getChannelPointer (ch), (int) n);
        processWet (input, output);
        for (size_t ch = 0; ch < channels; ++ch)
            wetGain[ch].applyGain (output.getChannelPointer (ch), (int) n);
        output += dry;
        return;
    }

    // Uses the state from before this piece, so the piece in which the bypass changes still plays
    // as before and the ramp starts with the next one. While bypassed the engine does not run and
    // no new engine is installed.
    if (! currentIsBypassed)
        processWet (input, output);

    if (isBypassed != currentIsBypassed)
    {
        currentIsBypassed = isBypassed;
        for (size_t ch = 0; ch < channels; ++ch)
        {
            // Sets the start and then the target, which starts the ramp. Going into bypass, dry
            // rises from 0 to 1 while wet falls from 1 to 0, so the gains add up to 1 throughout.
            dryGain[ch].setCurrentAndTargetValue (isBypassed ? 0.0f : 1.0f);
            dryGain[ch].setTargetValue (isBypassed ? 1.0f : 0.0f);
            wetGain[ch].setCurrentAndTargetValue (isBypassed ? 1.0f : 0.0f);
            wetGain[ch].setTargetValue (isBypassed ? 0.0f : 1.0f);
        }
    }
}

void ResponseConvolution::loadImpulseResponse (const void* sourceData, size_t sourceDataSize, Stereo stereo,
                                                           Trim trim, size_t size, Normalise normalise)
{
    engineQueue->callLater ([sourceData, sourceDataSize, stereo, trim, size, normalise] (rc_detail::EngineFactory& f)
    {
        // The false makes the stream read the caller's memory directly instead of copying it.
        // Reading and decoding happen when the command runs, not in this call.
        f.setImpulseResponse (rc_detail::loadStreamToBuffer (std::make_unique<juce::MemoryInputStream> (sourceData, sourceDataSize, false), size),
                              stereo, trim, normalise);
    });
}

void ResponseConvolution::loadImpulseResponse (const juce::File& file, Stereo stereo, Trim trim, size_t size,
                                                           Normalise normalise)
{
    engineQueue->callLater ([file, stereo, trim, size, normalise] (rc_detail::EngineFactory& f)
    {
        // The file is opened when the command runs, so it has to exist until then. If it cannot be
        // read, the current response stays.
        f.setImpulseResponse (rc_detail::loadStreamToBuffer (std::make_unique<juce::FileInputStream> (file), size), stereo, trim, normalise);
    });
}

void ResponseConvolution::loadImpulseResponse (juce::AudioBuffer<float>&& buffer, double bufferSampleRate,
                                                           Stereo stereo, Trim trim, Normalise normalise)
{
    // mutable lets the command move the buffer on into the factory. The 30 second limit is not
    // applied on this path, and an empty buffer or a rate of 0 is ignored.
    engineQueue->callLater ([b = std::move (buffer), bufferSampleRate, stereo, trim, normalise] (rc_detail::EngineFactory& f) mutable
    {
        f.setImpulseResponse ({ std::move (b), bufferSampleRate }, stereo, trim, normalise);
    });
}

double ResponseConvolution::getTailSeconds() const noexcept
{
    return engineQueue->getTailSeconds();
}

int ResponseConvolution::getCurrentIRSize() const noexcept
{
    // Reads currentEngine without a lock, as the two getters below do, so call them where no block
    // can swap the engine at the same time.
    return currentEngine != nullptr ? currentEngine->getIRSize() : 0;
}

int ResponseConvolution::getLatency() const noexcept
{
    return currentEngine != nullptr ? currentEngine->getLatency() : 0;
}

std::vector<int> ResponseConvolution::getStageBlockSizes() const
{
    return currentEngine != nullptr ? currentEngine->getStageBlockSizes() : std::vector<int> {};
}
