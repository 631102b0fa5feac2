#include "framework/dsp/NimbralConvolutionStage.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralRenderMode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

namespace
{
/** The response's first channel, or its first two when stereo; an empty one becomes a unit
    impulse. */
juce::AudioBuffer<float> usedChannels (const juce::AudioBuffer<float>& buffer, bool stereo)
{
    const auto channels = juce::jmin (buffer.getNumChannels(), stereo ? 2 : 1);
    const auto samples = buffer.getNumSamples();

    if (channels == 0 || samples == 0)
    {
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        return unit;
    }

    juce::AudioBuffer<float> result (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        result.copyFrom (ch, 0, buffer.getReadPointer (ch), samples);
    return result;
}

/** Samples up to the last that is not zero in any channel (at least one). */
int heardLength (const juce::AudioBuffer<float>& response) noexcept
{
    int length = juce::jmin (1, response.getNumSamples());
    for (int ch = 0; ch < response.getNumChannels(); ++ch)
    {
        const float* x = response.getReadPointer (ch);
        for (int i = response.getNumSamples(); i > length; --i)
            if (x[i - 1] != 0.0f)
            {
                length = i;
                break;
            }
    }
    return length;
}

}

//==============================================================================
/** What the loader thread and the preparing thread share for one stage, under `lock`; the
    audio thread only touches the queues' own ends and the convolution's audio side. */
struct ConvolutionStage::Core
{
    /** Under `lock`: the engine of the last response for the prepared spec. */
    std::unique_ptr<PartitionedConvolutionEngine> build() const
    {
        auto response = resampleResponse (last.buffer, last.sampleRate, spec.sampleRate);

        if (last.normalise)
            normaliseResponse (response);
        else
            response.applyGain ((float) (last.sampleRate / spec.sampleRate));

        // Responses often sit in buffers longer than their sound (a fixed length, a shorter
        // file): the exact zeros after it would add nothing to the output, only partitions
        // that every block reads.
        return std::make_unique<PartitionedConvolutionEngine> (response, (int) spec.numChannels,
                                                               (int) spec.maximumBlockSize, 1.0f, phase, 0,
                                                               spec.sampleRate, heardLength (response));
    }

    /** Under `lock`: the newest request becomes the last response; true when there was one.
        The buffers of older ones are freed here. */
    bool takeRequests()
    {
        bool any = false;
        Request r;
        while (requests.pop (r))
        {
            last.buffer = usedChannels (r.buffer, r.stereo);
            last.sampleRate = r.sampleRate;
            last.normalise = r.normalise;
            any = true;
            r = {};
        }
        return any;
    }

    /** Loader thread, or the audio thread of an offline render: builds what was requested
        and hands it to the convolution. */
    void serve()
    {
        const std::lock_guard<std::mutex> sl (lock);

        if ((takeRequests() || unbuilt) && prepared)
        {
            waiting = build();
            unbuilt = false;
        }

        if (waiting != nullptr)
            convolution.submit (waiting);   // stays waiting while the convolution is busy

        convolution.freeRetiredEngines();
    }

    /** A thread that may wait and allocate (never the audio thread), when `requests` is
        full: takes them in, so the caller's request finds room; the loader builds the last. */
    void drainRequests()
    {
        const std::lock_guard<std::mutex> sl (lock);
        unbuilt = takeRequests() || unbuilt;
    }

    /** Preparing thread, no block running: the engine of the last (or just requested)
        response for the spec, in use from the next block. */
    void rebuild (const juce::dsp::ProcessSpec& newSpec, WorkPhase newPhase)
    {
        const std::lock_guard<std::mutex> sl (lock);
        spec = newSpec;
        phase = newPhase;
        spec.numChannels = (juce::uint32) juce::jlimit (1, 2, (int) newSpec.numChannels);
        spec.maximumBlockSize = (juce::uint32) juce::jmax (1, (int) newSpec.maximumBlockSize);
        convolution.prepare (spec);
        takeRequests();
        waiting.reset();
        unbuilt = false;
        convolution.install (build());
        prepared = true;
    }

    std::mutex lock;
    juce::dsp::ProcessSpec spec { 44100.0, 128, 2 };
    WorkPhase phase;
    Request last { usedChannels ({}, false), 44100.0, false, false };   // until a response comes
    std::unique_ptr<PartitionedConvolutionEngine> waiting;
    bool prepared = false;
    bool unbuilt = false;   // `last` came in through drainRequests and awaits its engine

    HandOverQueue<Request> requests { 4 };   // audio (or owner) thread -> loader
    CrossfadingConvolution convolution;
};

//==============================================================================
/** The process-wide thread that builds every live stage's engines and frees those they are
    done with. Stages register while they live; the registry lock is taken by the threads
    that make and destroy stages and by this thread, never by the audio thread. */
class ConvolutionStage::Loader : private juce::Thread
{
public:
    Loader() : juce::Thread ("Nimbral convolution loader") { startThread(); }
    // Waits for the pass under way to end, however long a loaded machine makes it: a thread
    // killed in the middle of building an engine would take the process with it.
    ~Loader() override { stopThread (-1); }

    static std::shared_ptr<Loader> getShared()
    {
        static std::mutex creationLock;
        static std::weak_ptr<Loader> shared;

        const std::lock_guard<std::mutex> sl (creationLock);
        auto l = shared.lock();

        if (l == nullptr)
        {
            l = std::make_shared<Loader>();
            shared = l;
        }

        return l;
    }

    void add (Core* core)
    {
        const std::lock_guard<std::mutex> sl (lock);
        cores.push_back (core);
    }

    void remove (Core* core)
    {
        const std::lock_guard<std::mutex> sl (lock);
        cores.erase (std::remove (cores.begin(), cores.end(), core), cores.end());
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            {
                const std::lock_guard<std::mutex> sl (lock);

                for (auto* core : cores)
                    core->serve();
            }

            wait (pollIntervalMs);
        }
    }

    static constexpr int pollIntervalMs = 2;
    std::mutex lock;
    std::vector<Core*> cores;
};

//==============================================================================
ConvolutionStage::ConvolutionStage (juce::dsp::Convolution::NonUniform)
    : ConvolutionStage()
{
}

ConvolutionStage::ConvolutionStage()
    : core (std::make_unique<Core>()), loader (Loader::getShared())
{
    impulseResponse.clear();
    loader->add (core.get());
}

ConvolutionStage::~ConvolutionStage()
{
    loader->remove (core.get());
}

float ConvolutionStage::rateCompensationFor (double rate) noexcept
{
    const auto ratio = 44100.0 / rate;
    const auto db = ratio > 0.0 && std::isfinite (ratio) ? juce::jmax (-100.0, 20.0 * std::log10 (ratio)) : -100.0;
    return (float) (0.5 * db);
}

void ConvolutionStage::storeSpec (const juce::dsp::ProcessSpec& spec)
{
    stereo = spec.numChannels > 1;
    sampleRate = spec.sampleRate;

    if (sampleRate != 44100.0)
        rateCompensationDb = rateCompensationFor (sampleRate);

    maximumBlockSize = spec.maximumBlockSize;
    preparedChannels = juce::jmin ((size_t) 2, (size_t) spec.numChannels);

    spares.setBufferSize (juce::jmax (1, impulseResponse.getNumChannels()),
                          juce::jmax (1, impulseResponse.getNumSamples()));
}

void ConvolutionStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    storeSpec (spec);
    core->rebuild (spec, workPhase);
    irPending = true;
}

void ConvolutionStage::prepareAndLoad (const juce::dsp::ProcessSpec& spec)
{
    storeSpec (spec);

    // No block runs now. Submissions still queued are older than the response handed over
    // here: they are dropped, so that no swap arrives later at a moment that depends on
    // scheduling.
    while (submissions.pop (incoming))
        incoming.buffer = {};
    incoming.buffer = {};
    incomingWaiting = false;

    loadImpulseResponse();
    core->rebuild (spec, workPhase);
}

void ConvolutionStage::loadImpulseResponse()
{
    handOver (true);
}

int ConvolutionStage::getCurrentIRSize() const noexcept
{
    const auto* engine = core->convolution.getCurrentEngine();
    return engine != nullptr ? engine->getResponseLength() : 0;
}

int ConvolutionStage::getCurrentHeardIRSize() const noexcept
{
    const auto* engine = core->convolution.getCurrentEngine();
    return engine != nullptr ? engine->getHeardLength() : 0;
}

bool ConvolutionStage::isHandedOverAlready() const noexcept
{
    if (! handedOverKnown || irSampleRate != handedOverRate || stereo != handedOverStereo)
        return false;

    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();
    const auto silent = channels == 0 || samples == 0 || impulseResponse.hasBeenCleared();

    if (silent || handedOverSilent)
        return silent && handedOverSilent && handedOverChannels == juce::jmax (1, channels)
               && handedOverSamples == juce::jmax (1, samples);

    if (channels != handedOverChannels || samples != handedOverSamples)
        return false;

    for (int ch = 0; ch < channels; ++ch)
        if (std::memcmp (impulseResponse.getReadPointer (ch), handedOver.getReadPointer (ch),
                         (size_t) samples * sizeof (float)) != 0)
            return false;

    return true;
}

void ConvolutionStage::rememberHandedOver (bool mayAllocate) noexcept
{
    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();

    handedOverKnown = false;
    handedOverRate = irSampleRate;
    handedOverStereo = stereo;
    handedOverSilent = channels == 0 || samples == 0 || impulseResponse.hasBeenCleared();
    handedOverChannels = juce::jmax (1, channels);
    handedOverSamples = juce::jmax (1, samples);

    if (! handedOverSilent)
    {
        if (channels > handedOverCapacityChannels || samples > handedOverCapacitySamples)
        {
            if (! mayAllocate)
                return;   // unknown: the next hand-over goes through

            handedOverCapacityChannels = juce::jmax (channels, handedOverCapacityChannels);
            handedOverCapacitySamples = juce::jmax (samples, handedOverCapacitySamples);
            handedOver.setSize (handedOverCapacityChannels, handedOverCapacitySamples);
        }

        handedOver.setSize (channels, samples, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            handedOver.copyFrom (ch, 0, impulseResponse, ch, 0, samples);
    }

    handedOverKnown = true;
}

bool ConvolutionStage::handOver (bool mayAllocate) noexcept
{
    if (isHandedOverAlready())
    {
        irPending = false;
        return true;
    }

    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();
    const auto empty = channels == 0 || samples == 0;
    const auto outChannels = empty ? 1 : channels;
    const auto outSamples = empty ? 1 : samples;

    if (core->requests.getNumReady() >= core->requests.getCapacity())
    {
        if (! mayAllocate)
            return false;   // the loader is behind; the response stays pending

        core->drainRequests();
    }

    if (! spares.take (outgoing.buffer, outChannels, outSamples))
    {
        if (! mayAllocate)
            return false;

        outgoing.buffer.setSize (outChannels, outSamples, false, false, true);
    }

    if (empty || impulseResponse.hasBeenCleared())
        outgoing.buffer.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            outgoing.buffer.copyFrom (ch, 0, impulseResponse, ch, 0, samples);

    outgoing.sampleRate = irSampleRate;
    outgoing.stereo = stereo;
    outgoing.normalise = true;
    core->requests.push (outgoing);   // room was checked; what comes back is an empty slot
    irPending = false;
    ++responsesLoaded;
    rememberHandedOver (mayAllocate);
    return true;
}

bool ConvolutionStage::submitImpulseResponse (juce::AudioBuffer<float>& response, double responseSampleRate) noexcept
{
    Submission s;
    std::swap (s.buffer, response);
    s.sampleRate = responseSampleRate;

    if (submissions.push (s))
    {
        std::swap (s.buffer, response);   // what the slot held before: empty or already handed over
        return true;
    }

    std::swap (s.buffer, response);
    return false;
}

void ConvolutionStage::reset() noexcept
{
    core->convolution.reset();
}

void ConvolutionStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // Offline this thread may wait and allocate: what is handed over here is built here,
    // before the block plays, rather than whenever the loader gets to it.
    const auto offline = nimbral::isRenderingOffline();

    if (irPending)
        handOver (offline);

    // Only the newest submission matters; older ones are passed on too, and the loader
    // builds the last. A submission the loader's queue has no room for waits in `incoming`.
    for (;;)
    {
        if (! incomingWaiting)
        {
            if (! submissions.pop (incoming))
                break;

            incomingWaiting = true;
        }

        if (incoming.buffer.getNumChannels() > 0 && incoming.buffer.getNumSamples() > 0)
        {
            Request r;
            std::swap (r.buffer, incoming.buffer);
            r.sampleRate = incoming.sampleRate;
            r.stereo = stereo;

            if (offline && core->requests.getNumReady() >= core->requests.getCapacity())
                core->drainRequests();

            if (! core->requests.push (r))
            {
                std::swap (r.buffer, incoming.buffer);
                break;
            }

            std::swap (r.buffer, incoming.buffer);   // the empty buffer the loader left in the slot
            ++responsesLoaded;
            handedOverKnown = false;
        }

        incomingWaiting = false;
    }

    if (offline)
        core->serve();

    forEachSubBlock (context.getOutputBlock(), maximumBlockSize,
                     [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); });
}

void ConvolutionStage::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), preparedChannels);

    if (channels > 0)
        core->convolution.process (block.getSubsetChannelBlock (0, channels));

    if (rateCompensationOn && sampleRate != 44100.0)
        applyBlockGainDecibels (block, rateCompensationDb);

    if (extraGainOn)
        applyBlockGainDecibels (block, extraGainDb);
}

//==============================================================================
IRMixingConvolutionStage::IRMixingConvolutionStage()
{
    startResponse.clear();
    midResponse.clear();
    endResponse.clear();
}

void IRMixingConvolutionStage::updateMixedImpulseResponse() noexcept
{
    mixImpulseResponsesInto (impulseResponse, startResponse, midResponse, endResponse, mix);
    irPending = true;
}

void IRMixingConvolutionStage::updateMixedImpulseResponse (const juce::AudioBuffer<float>& a,
                                                           const juce::AudioBuffer<float>& b, float x) noexcept
{
    const auto channels = a.getNumChannels();
    const auto length = a.getNumSamples();
    impulseResponse.setSize (channels, length, false, false, true);

    for (int ch = 0; ch < channels; ++ch)
    {
        if (a.hasBeenCleared())
            impulseResponse.clear (ch, 0, length);
        else
            impulseResponse.copyFrom (ch, 0, a.getReadPointer (ch), length, 1.0f - x);

        if (ch < b.getNumChannels() && ! b.hasBeenCleared())
            impulseResponse.addFrom (ch, 0, b, ch, 0, juce::jmin (length, b.getNumSamples()), x);
    }

    irPending = true;
}

//==============================================================================
ImpulseResponseMixGains impulseResponseMixGains (float mix) noexcept
{
    const auto d = 2.0f * mix;
    return { juce::jmax (0.01f, 1.0f - d),
             juce::jlimit (0.01f, 0.98f, 1.0f - std::abs (d - 1.0f)),
             juce::jmax (0.01f, d - 1.0f) };
}

void mixImpulseResponsesInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& start,
                              const juce::AudioBuffer<float>& mid, const juce::AudioBuffer<float>& end,
                              float mix) noexcept
{
    const auto gains = impulseResponseMixGains (mix);
    const auto channels = start.getNumChannels();
    const auto length = start.getNumSamples();

    destination.setSize (channels, length, false, false, true);

    if (start.hasBeenCleared())
        destination.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            destination.copyFrom (ch, 0, start.getReadPointer (ch), length, gains.start);

    if (channels == 0)
        return;

    const auto n = juce::jmin (length, mid.getNumSamples(), end.getNumSamples());

    if (mid.getNumChannels() > 0)
        destination.addFrom (0, 0, mid, 0, 0, n, gains.mid);

    if (end.getNumChannels() > 0)
        destination.addFrom (0, 0, end, 0, 0, n, gains.end);
}

juce::AudioBuffer<float> mixImpulseResponses (const juce::AudioBuffer<float>& start, const juce::AudioBuffer<float>& mid,
                                              const juce::AudioBuffer<float>& end, float mix)
{
    juce::AudioBuffer<float> result;
    mixImpulseResponsesInto (result, start, mid, end, mix);
    return result;
}
