/*
 * Convolves a main and a meat path with embedded recordings and replaces their responses while
 * audio keeps running. The audio thread stores a packed request in an atomic, the timer moves main
 * requests into pendingMain, and a builder pass turns requests into engines that it submits to the
 * convolutions. buildLock guards the response buffers and the record of what they hold;
 * requestLock covers only the short hand-over. Where both are held, buildLock is taken first.
 * prepare has to come before prepareResponses, which builds with the rate and length set there.
 */
#include "products/murkvane/SulmereReverb.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralRenderMode.h"

#include "MurkvaneReverbResponses.h"

#include <cstring>
#include <new>

namespace murkvane
{
namespace
{
namespace res = MurkvaneReverbResponses;

struct Recording
{
    const char* data;
    int size;
};

// In the order of mainRecordingFor: Dark, Plate, Bright, each Far then Close.
const Recording mainRecordings[] {
    { res::main_dark_far_wav, res::main_dark_far_wavSize },
    { res::main_dark_close_wav, res::main_dark_close_wavSize },
    { res::main_plate_far_wav, res::main_plate_far_wavSize },
    { res::main_plate_close_wav, res::main_plate_close_wavSize },
    { res::main_bright_far_wav, res::main_bright_far_wavSize },
    { res::main_bright_close_wav, res::main_bright_close_wavSize },
};

const Recording meatRecordings[] {
    { res::meat_raw_wav, res::meat_raw_wavSize },
    { res::meat_smoked_wav, res::meat_smoked_wavSize },
};

// The table's length comes from its type, so a new row widens the accepted range by itself.
template <size_t n>
const void* recordingIn (const Recording (&table)[n], int index, size_t& size) noexcept
{
    if (index < 0 || index >= (int) n)
    {
        size = 0;
        return nullptr;
    }

    size = (size_t) table[index].size;
    return table[index].data;
}

// As factors, +9 dB is about 2.82 and +6 dB about 2.0.
const float mainPathGain = juce::Decibels::decibelsToGain (9.0f);
const float meatPathGain = juce::Decibels::decibelsToGain (6.0f);

/** The builder polls for meat requests this often (the audio thread cannot wake it). */
constexpr int builderPollMs = 10;
}

//==============================================================================
class SulmereReverb::Builder : public juce::Thread
{
public:
    explicit Builder (SulmereReverb& r) : juce::Thread ("Murkvane response builder"), reverb (r) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            reverb.runBuilderPass();
            // A notify from the timer ends this wait early. Meat requests come without one and are
            // found when the wait runs out.
            wait (builderPollMs);
        }
    }

private:
    SulmereReverb& reverb;
};

//==============================================================================
SulmereReverb::SulmereReverb (WorkPhase phase)
    : builder (std::make_unique<Builder> (*this))
{
    // The two paths run side by side: their large partitions finish in different blocks.
    mainConvolution.phase = phase;
    meatConvolution.phase = phase.withStagger (5);

    // A pass may begin at once, so this comes after the phases are set. Before the first prepare
    // it finds no main request and equal meat requests, and builds nothing.
    builder->startThread (juce::Thread::Priority::low);
    startTimer (timerIntervalMs);
}

SulmereReverb::~SulmereReverb()
{
    // The timer goes first because its callback notifies the builder.
    stopTimer();
    // -1 waits without a time limit: a pass under way still uses this object's buffers and locks,
    // and must finish before they are destroyed.
    builder->stopThread (-1);
}

// The result is a row of mainRecordings. DarkBright 1 with FarClose 0 gives 2 * 1 + 0 = 2, Plate
// Far; DarkBright 0.5 with FarClose 1 gives 2 * 2 + 1 = 5, Bright Close.
int SulmereReverb::mainRecordingFor (float darkBright, float farClose) noexcept
{
    const int brightness = darkBright == 0.0f ? 0 : (darkBright == 1.0f ? 1 : 2);
    return 2 * brightness + (farClose == 0.0f ? 0 : 1);
}

int SulmereReverb::meatRecordingFor (float rawSmoked) noexcept
{
    return rawSmoked < 0.5f ? 0 : 1;
}

const void* SulmereReverb::mainRecording (int recording, size_t& size) noexcept
{
    return recordingIn (mainRecordings, recording, size);
}

const void* SulmereReverb::meatRecording (int recording, size_t& size) noexcept
{
    return recordingIn (meatRecordings, recording, size);
}

juce::uint64 SulmereReverb::packMainRequest (float decay, int recording) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &decay, sizeof (bits));
    return (juce::uint64) bits | ((juce::uint64) (juce::uint32) recording << 32);
}

// Multiplying by an odd constant loses nothing in 64 bits, so at one rate two different requests
// cannot share a tag. The rate counts in whole Hz.
juce::uint64 SulmereReverb::mainResponseTag (float decay, int recording) const noexcept
{
    // Recording, Decay and rate; never 0.
    return (packMainRequest (decay, recording) * 0x9e3779b97f4a7c15ull) ^ (juce::uint64) sampleRate ^ 1u;
}

// The rate sits above the low byte, which holds the recording plus one: 48000 Hz with recording 1
// gives 48000 * 256 + 2 = 12288002.
juce::uint64 SulmereReverb::meatResponseTag (int recording) const noexcept
{
    return ((juce::uint64) sampleRate << 8) | (juce::uint64) (recording + 1);
}

//==============================================================================
void SulmereReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Waits for a builder pass under way, so that rate and length do not change in the middle of a
    // build.
    const juce::ScopedLock build (buildLock);

    {
        const juce::ScopedLock request (requestLock);
        mainIsPending = false;
        rebuildPending = false;
    }

    sampleRate = spec.sampleRate;
    irLengthSamples = (int) (sampleRate * impulseResponseSeconds);

    mainConvolution.prepare (spec);
    meatConvolution.prepare (spec);
    // Engines still waiting for room in the queue were made for the earlier spec and must not be
    // submitted after it changed.
    waitingMain.reset();
    waitingMeat.reset();

    predelayLine.reset();
    predelayLine.prepare (spec);
}

void SulmereReverb::prepareResponses()
{
    const juce::ScopedLock build (buildLock);

    {
        const juce::ScopedLock request (requestLock);
        mainIsPending = false;
        rebuildPending = false;
    }

    const auto recording = mainRecordingFor (darkBright, farClose);
    requestedMain = packMainRequest (decaySeconds, recording);
    const auto meatChoice = (juce::uint32) meatRecordingFor (rawSmoked);
    // The serial in the upper bits stays and only the choice is replaced: 0x0501 with a raw choice
    // becomes 0x0500. Both variables end up equal, so the next builder pass sees no new meat
    // request.
    loadedMeat = (requestedMeat.load() & ~0xffu) | meatChoice;
    requestedMeat = loadedMeat;

    // An engine made from the same response for the same rate and block size is only
    // cleared. Should memory run out, a path keeps its last response (or stays silent)
    // rather than failing the host.
    try
    {
        // These two run even if the engine is then reused, which keeps the cached buffers in step
        // with the parameters. Each returns at once when its buffer already matches.
        updateDecayEnvelope (decaySeconds);
        loadMainImpulseResponse (recording);
        if (! mainConvolution.reuseCurrentEngine (mainResponseTag (decaySeconds, recording)))
            mainConvolution.install (rebuildMainImpulseResponse());

        if (! meatConvolution.reuseCurrentEngine (meatResponseTag ((int) meatChoice)))
            meatConvolution.install (loadMeatImpulseResponse ((int) meatChoice));
    }
    catch (const std::bad_alloc&)
    {
        forgetCachedResponses();
    }
}

//==============================================================================
void SulmereReverb::scheduleMainRebuild() noexcept
{
    // The value is stored before the flag, so whoever sees the flag set also finds this request or
    // a newer one.
    requestedMain.store (packMainRequest (decaySeconds, mainRecordingFor (darkBright, farClose)));
    rebuildPending.store (true);
}

void SulmereReverb::scheduleMeatLoad() noexcept
{
    // The low byte holds the choice, the rest a serial that grows with each request. Switching
    // from raw to smoked and back between two passes turns 0x0200 into 0x0400, which still differs
    // from loadedMeat. The load and the store are separate steps, so only one thread may call this
    // at a time.
    const auto serial = (requestedMeat.load() >> 8) + 1;
    requestedMeat.store ((serial << 8) | (juce::uint32) meatRecordingFor (rawSmoked));
}

void SulmereReverb::timerCallback()
{
    if (passMainRequestOn())
        builder->notify();
}

bool SulmereReverb::passMainRequestOn()
{
    // Checked without the lock first, so an idle tick costs one atomic read.
    if (! rebuildPending.load())
        return false;

    // Every request seen since the last tick becomes one rebuild, with the newest values.
    const juce::ScopedLock request (requestLock);
    // The flag is cleared before the value is read. A request arriving in between sets it again
    // and causes one more rebuild at worst; the other order could lose that request.
    if (! rebuildPending.exchange (false))
        return false;

    pendingMain = requestedMain.load();
    mainIsPending = true;
    return true;
}

void SulmereReverb::buildRequestedResponsesNow()
{
    // requestLock is released again before the pass takes buildLock, which keeps the lock order.
    passMainRequestOn();
    runBuilderPass();
}

// Holds buildLock from start to end, so a pass on the builder thread and an offline one on the
// audio thread cannot overlap.
void SulmereReverb::runBuilderPass()
{
    const juce::ScopedLock build (buildLock);

    // Old engines are released here so that the audio thread need not free memory during real-time
    // playback.
    mainConvolution.freeRetiredEngines();
    meatConvolution.freeRetiredEngines();

    bool rebuildMain = false;
    juce::uint64 mainRequest = 0;
    {
        const juce::ScopedLock request (requestLock);
        // Takes the request and clears it in one step. The lock is held only for this copy, so the
        // timer never waits for a build.
        std::swap (rebuildMain, mainIsPending);
        mainRequest = pendingMain;
    }

    // Should memory run out, the responses in use stay.
    try
    {
        if (rebuildMain)
        {
            float decay = 0.0f;
            const auto bits = (juce::uint32) (mainRequest & 0xffffffffu);
            std::memcpy (&decay, &bits, sizeof (decay));

            updateDecayEnvelope (decay);
            loadMainImpulseResponse ((int) (mainRequest >> 32));
            waitingMain = rebuildMainImpulseResponse();
            ++mainRebuilds;
        }

        const auto meatRequest = requestedMeat.load();
        // Compares serial and choice together; only the difference matters, so a serial that wraps
        // round does no harm.
        if (meatRequest != loadedMeat)
        {
            loadedMeat = meatRequest;
            waitingMeat = loadMeatImpulseResponse ((int) (meatRequest & 0xffu));
            ++meatLoads;
        }
    }
    catch (const std::bad_alloc&)
    {
        forgetCachedResponses();
    }

    // A full queue (the audio thread has not taken the last one yet) keeps the engine for
    // the next pass; a newer build replaces it.
    mainConvolution.submit (waitingMain);
    meatConvolution.submit (waitingMeat);
    ++builderPasses;
}

void SulmereReverb::forgetCachedResponses() noexcept
{
    // No real Decay or recording has the value -1, so both early returns fail next time and the
    // buffers are filled again.
    envelopeDecay = -1.0f;
    rawRecording = -1;
}

//==============================================================================
void SulmereReverb::updateDecayEnvelope (float decay)
{
    if (decay == envelopeDecay && sampleRate == envelopeRate && decayEnvelope.getNumSamples() == irLengthSamples)
        return;

    // The old contents are not kept or cleared and the memory is reused where it is large enough,
    // so every sample has to be written below.
    decayEnvelope.setSize (1, irLengthSamples, false, false, true);
    auto* envelope = decayEnvelope.getWritePointer (0);

    // Decay never exceeds the buffer's 14 s, so n never exceeds its length.
    const int n = juce::jlimit (0, irLengthSamples, (int) ((double) decay * sampleRate));
    // At 44100 Hz a Decay of 2 s gives n = 88200. Halfway, at i = 44100, x is 0.5 and the gain
    // 0.5^8, about 0.0039 or -48 dB. With n = 0 the loop is skipped, so nothing is divided by
    // zero.
    for (int i = 0; i < n; ++i)
    {
        const float x = 1.0f - (float) i / (float) n;
        const float x2 = x * x, x4 = x2 * x2;
        envelope[i] = x4 * x4;
    }
    std::fill (envelope + n, envelope + irLengthSamples, 0.0f);

    envelopeDecay = decay;
    envelopeRate = sampleRate;
}

void SulmereReverb::loadMainImpulseResponse (int recording)
{
    if (recording == rawRecording && sampleRate == rawRate && rawMainImpulseResponse.getNumSamples() == irLengthSamples)
        return;

    size_t size = 0;
    const auto* data = mainRecording (recording, size);

    // Read at the processing rate: the one and only resampling of the recording.
    juce::AudioBuffer<float> recordingBuffer;
    readEmbeddedWav (data, size, recordingBuffer, sampleRate, wavFormat);

    rawMainImpulseResponse.setSize (2, irLengthSamples, false, false, true);
    // Needed because setSize leaves old samples in place: they would sound after a short
    // recording, or in the second channel of a mono one.
    rawMainImpulseResponse.clear();

    // Longer recordings are cut at 14 s, shorter ones end in silence.
    const auto copied = juce::jmin (recordingBuffer.getNumSamples(), irLengthSamples);
    for (int ch = 0; ch < juce::jmin (2, recordingBuffer.getNumChannels()); ++ch)
        rawMainImpulseResponse.copyFrom (ch, 0, recordingBuffer, ch, 0, copied);

    // Noted only once the buffer is complete, since the early return above relies on it.
    rawRecording = recording;
    rawRate = sampleRate;
}

// Needs updateDecayEnvelope and loadMainImpulseResponse to have run for the current length. The
// tag is made from what the buffers hold, not from the latest request, so it describes this engine
// even if a newer request has arrived.
std::unique_ptr<PartitionedConvolutionEngine> SulmereReverb::rebuildMainImpulseResponse()
{
    shapedMainImpulseResponse.setSize (2, irLengthSamples, false, false, true);

    const auto* envelope = decayEnvelope.getReadPointer (0);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::multiply (shapedMainImpulseResponse.getWritePointer (ch),
                                               rawMainImpulseResponse.getReadPointer (ch), envelope, irLengthSamples);

    return mainConvolution.makeEngine (shapedMainImpulseResponse, mainResponseTag (envelopeDecay, rawRecording));
}

std::unique_ptr<PartitionedConvolutionEngine> SulmereReverb::loadMeatImpulseResponse (int recording)
{
    size_t size = 0;
    const auto* data = meatRecording (recording, size);

    // Unreadable data leaves the buffer as it was: the last meat response stays.
    readEmbeddedWav (data, size, meatImpulseResponse, sampleRate, wavFormat);
    return meatConvolution.makeEngine (meatImpulseResponse, meatResponseTag (recording));
}

//==============================================================================
void SulmereReverb::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& meatPath) noexcept
{
    // Offline there is no deadline, so this block may wait for buildLock and allocate; in real
    // time the block leaves that to the timer and the builder.
    if (nimbral::isRenderingOffline())
        buildRequestedResponsesNow();

    juce::dsp::AudioBlock<float> mainBlock (main), meatBlock (meatPath);

    if (level > 0.0f)
    {
        mainConvolution.process (mainBlock);
        mainBlock.multiplyBy (mainPathGain);
    }

    // With Level 0 the convolution rests and the path fades to silence within the block.
    applyBlockGainRamp (mainBlock, level * 0.1f, previousLevelGain);

    if (meat > 0.0f)
    {
        meatConvolution.process (meatBlock);
        meatBlock.multiplyBy (meatPathGain);
    }

    applyBlockGainRamp (meatBlock, meat * 0.1f, previousMeatGain);
}

void SulmereReverb::reset()
{
    predelayLine.reset();
    mainConvolution.reset();
}
}
