/*
 * Runs two block effects, a feedback delay and a reverb, that share one scheme. Each copies the
 * input into its own wet buffer, processes only that copy, and lets a gain-ramped mixer add it
 * back onto the untouched input. Setters keep the raw user value as well as what they derive from
 * it, so a later prepare at another sample rate can rebuild filters and delay lengths. Prepare
 * must run before the first block, because it sizes the delay lines and wet buffers the processing
 * relies on. The static tail functions estimate how long the sound lasts from the same constants
 * the live processing uses.
 */
#include "products/corvald/dsp/PelmarkDelay.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralTailTerms.h"

#include <cmath>

namespace pelmark
{
namespace
{
// k of the note table: the note's length is k / tempo seconds (60 / tempo is one beat).
constexpr std::array<double, 10> noteFactors { 10.0, 15.0, 22.5, 20.0, 30.0, 45.0, 40.0, 60.0, 90.0, 120.0 };

// Always two channels, whatever the host's layout, because the wet path handles up to two. The
// block size is at least 1, so a spec of 0 still gives the buffers some room.
juce::dsp::ProcessSpec stereoSpec (const juce::dsp::ProcessSpec& spec)
{
    return { spec.sampleRate, juce::jmax ((juce::uint32) 1, spec.maximumBlockSize), 2 };
}

/** Copies the block's first one or two channels into the wet buffer, which keeps its memory
    once sized at prepare. Returns the channel count, 0 when there is nothing to process. */
int copyToWet (const juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& wet)
{
    const auto channels = juce::jmin (2, block.getNumChannels());
    const auto n = block.getNumSamples();
    if (channels == 0 || n == 0)
        return 0;

    // The last argument keeps the existing allocation while the block fits the prepared size; a
    // longer block would allocate on the audio thread. The buffer ends up with exactly this
    // block's shape, so callers can wrap the whole of it.
    wet.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        wet.copyFrom (ch, 0, block, ch, 0, n);
    return channels;
}

struct FilterDesign
{
    int type;
    float frequency, gainDecibels, q;
};

/** The reverb's fixed tone filters after the user's high- and low-pass. */
constexpr FilterDesign toneFilterDesigns[] { { IIRFilterType::highPass, 120.0f, 0.0f, 0.7f },
                                             { IIRFilterType::highPass, 120.0f, 0.0f, 0.7f },
                                             { IIRFilterType::highPass, 120.0f, 0.0f, 0.7f },
                                             { IIRFilterType::peak, 350.0f, -5.0f, 1.0f },
                                             { IIRFilterType::peak, 750.0f, -3.0f, 1.0f },
                                             { IIRFilterType::highShelf, 2000.0f, 3.0f, 0.7f } };

/** The reverb's fixed settings: damping, wet and dry level. */
constexpr float reverbDamping = 0.5f, reverbWetLevel = 1.0f, reverbDryLevel = 0.4f;
}

//==============================================================================
void DryWetRamp::setMix (float newMix) noexcept
{
    // Only the targets change here; the previous gains stay put, so the next process call ramps
    // from them and a mix change does not click.
    wetGain = newMix;
    dryGain = 1.0f - newMix;
}

void DryWetRamp::process (juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wetBuffer) noexcept
{
    const auto channels = juce::jmin (dry.getNumChannels(), wetBuffer.getNumChannels(), 2);
    const auto n = juce::jmin (dry.getNumSamples(), wetBuffer.getNumSamples());

    // The dry block spans all its channels while the wet one stops at two, so a third or later
    // channel is scaled by the dry gain but gets no wet signal.
    juce::dsp::AudioBlock<float> dryBlock (dry.getArrayOfWritePointers(), (size_t) dry.getNumChannels(), (size_t) n);
    juce::dsp::AudioBlock<float> wetBlock (wetBuffer.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
    applyBlockGainRamp (dryBlock, dryGain, previousDryGain);
    applyBlockGainRamp (wetBlock, wetGain, previousWetGain);

    for (int ch = 0; ch < channels; ++ch)
        dry.addFrom (ch, 0, wetBuffer, ch, 0, n);
}

//==============================================================================
double PelmarkDelay::noteSeconds (int index, int beatsPerMinute) noexcept
{
    // The tempo check also keeps the division below away from zero. For example, index 2 at 120
    // beats per minute gives 22.5 / 120 = 0.1875 s.
    if (index < 0 || index >= (int) noteFactors.size() || beatsPerMinute <= 0)
        return 0.0;
    return noteFactors[(size_t) index] / beatsPerMinute;
}

void PelmarkDelay::prepareDelay (const juce::dsp::ProcessSpec& spec)
{
    // Stored first: the filter designs and the delay time below are all computed from this member.
    sampleRate = spec.sampleRate;
    const auto stereo = stereoSpec (spec);

    prepareIIRFilter (highPass, stereo);
    prepareIIRFilter (lowPass, stereo);
    setHighPass (highPassFrequency);
    setLowPass (lowPassFrequency);

    delayLine.reset();
    delayLine.prepare (stereo);
    // Allocates the largest shape up front so the copy made for each block can reuse the memory.
    wet.setSize (2, (int) stereo.maximumBlockSize, false, true, false);

    // The stored time is in milliseconds or note values, so its length in samples has to be worked
    // out again for the new rate.
    applyTime();
}

void PelmarkDelay::setMix (float percent) noexcept
{
    mix.setMix (percent / 100.0f);
}

void PelmarkDelay::setTimeMs (float milliseconds) noexcept
{
    timeMs = milliseconds;
    applyMillisecondTime();
}

void PelmarkDelay::setNote (float value) noexcept
{
    noteIndex = (int) value;
    applyNoteTime();
}

void PelmarkDelay::setSync (bool on) noexcept
{
    sync = on;
    applyTime();
}

void PelmarkDelay::setHighPass (float hz)
{
    highPassFrequency = hz;
    setIIRFilterCoefficients (highPass, IIRFilterType::highPass, sampleRate, hz, 0.0f, filterQ);
}

void PelmarkDelay::setLowPass (float hz)
{
    lowPassFrequency = hz;
    setIIRFilterCoefficients (lowPass, IIRFilterType::lowPass, sampleRate, hz, 0.0f, filterQ);
}

void PelmarkDelay::applyMillisecondTime() noexcept
{
    setDelaySamples (timeMs * 0.001 * sampleRate);
}

void PelmarkDelay::applyNoteTime() noexcept
{
    setDelaySamples (noteSeconds (noteIndex, tempo) * sampleRate);
}

void PelmarkDelay::setDelaySamples (double samples) noexcept
{
    // The finite check comes before the cast, since converting NaN or infinity to int is
    // undefined. The fraction is dropped: 0.1875 s at 44100 Hz is 8268.75 samples and becomes
    // 8268. The upper limit is the capacity the line was constructed with.
    const auto length = std::isfinite (samples) ? juce::jlimit (0, maximumDelaySamples, (int) samples) : 0;
    // Relaxed order is enough, as readers take this number alone and no other data is published
    // with it.
    delaySamples.store (length, std::memory_order_relaxed);
    delayLine.setDelay ((float) length);
}

double PelmarkDelay::resonanceDecibels (float feedbackAmount) noexcept
{
    const double loopGain = std::abs (feedbackAmount);
    // The passes sum to 1 / (1 - gain), doubled for the two summed inputs. A feedback of 0.25
    // gives 2 / 0.75 = 2.67, about 8.5 dB. The test keeps the divisor above zero.
    return loopGain < 1.0 ? 20.0 * std::log10 (2.0 / (1.0 - loopGain)) : 0.0;
}

double PelmarkDelay::tailSeconds (double delaySeconds, float feedbackAmount, float highPassHz, float lowPassHz,
                                 double rate, double decibels) noexcept
{
    // The loop and the two filters run in series, so their times are added.
    return tail::ofFeedbackLoop (delaySeconds, feedbackAmount, decibels)
         + tail::ofFilter (IIRFilterType::highPass, rate, highPassHz, 0.0f, filterQ, decibels)
         + tail::ofFilter (IIRFilterType::lowPass, rate, lowPassHz, 0.0f, filterQ, decibels);
}

void PelmarkDelay::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    // While disabled the delay line does not advance, so it keeps its contents until it is enabled
    // again or reset.
    if (! enabled)
        return;

    const auto channels = copyToWet (buffer, wet);
    const auto n = buffer.getNumSamples();
    if (channels == 0)
        return;

    if (channels == 2)
    {
        auto* left = wet.getWritePointer (0);
        auto* right = wet.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            // Both lines are read before either is written, and both inputs are used before the
            // outputs overwrite them. With a feedback of 0.25, a left impulse of 1 comes out as 1
            // on the left after one delay, 0.25 on the right after two and 0.0625 on the left
            // after three.
            const auto a = delayLine.popSample (0);
            const auto b = delayLine.popSample (1);
            delayLine.pushSample (0, left[i] + right[i] + b * feedback);
            delayLine.pushSample (1, a * feedback);
            left[i] = a;
            right[i] = b;
        }
    }
    else
    {
        auto* x = wet.getWritePointer (0);
        for (int i = 0; i < n; ++i)
        {
            // With one channel the line feeds itself, so every echo stays on that channel.
            const auto a = delayLine.popSample (0);
            delayLine.pushSample (0, x[i] + a * feedback);
            x[i] = a;
        }
    }

    juce::dsp::AudioBlock<float> wetBlock (wet);
    // The filters sit after the loop, so each echo is filtered once instead of again on every
    // pass.
    processIIRFilters (wetBlock, { &highPass, &lowPass });

    mix.process (buffer, wet);
}

//==============================================================================
void PelmarkReverb::prepareReverb (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const auto stereo = stereoSpec (spec);

    for (auto& f : filters)
        prepareIIRFilter (f, stereo);

    designUserFilters();
    for (size_t k = 0; k < std::size (toneFilterDesigns); ++k)
    {
        const auto& d = toneFilterDesigns[k];
        // Slots 0 and 1 belong to the user's filters, so the table fills slots 2 to 7. A longer
        // table needs a larger filter array.
        setIIRFilterCoefficients (filters[k + 2], d.type, sampleRate, d.frequency, d.gainDecibels, d.q);
    }

    preDelay.reset();
    preDelay.prepare (stereo);
    setPreDelay (preDelayMs);

    reverb.reset();
    reverb.setSampleRate (sampleRate);
    // The fixed values must be in place before the update below, which adds size and width and
    // hands over the whole set.
    parameters.damping = reverbDamping;
    parameters.wetLevel = reverbWetLevel;
    parameters.dryLevel = reverbDryLevel;
    parameters.freezeMode = 0.0f;
    updateReverbParameters();

    wet.setSize (2, (int) stereo.maximumBlockSize, false, true, false);
}

double PelmarkReverb::tailSeconds (float sizeValue, float preDelayMs, float highPassHz, float lowPassHz, double rate,
                                  double decibels) noexcept
{
    const auto ringing = [rate, decibels] (int type, float frequency, float gainDecibels, float q)
    {
        return tail::ofFilter (type, rate, frequency, gainDecibels, q, decibels);
    };

    // A negative pre-delay counts as zero, so it cannot shorten the total.
    double seconds = juce::jmax (0.0, preDelayMs * 0.001) + ringing (IIRFilterType::highPass, highPassHz, 0.0f, 0.7f)
                   + ringing (IIRFilterType::lowPass, lowPassHz, 0.0f, 0.7f);
    for (const auto& d : toneFilterDesigns)
        seconds += ringing (d.type, d.frequency, d.gainDecibels, d.q);

    NimbralReverb::Parameters room;
    // Same scaling as the size setter: a value of 5 gives a room size of 0.5.
    room.roomSize = sizeValue / 10.0f;
    room.damping = reverbDamping;
    room.wetLevel = reverbWetLevel;
    room.dryLevel = reverbDryLevel;
    return seconds + NimbralReverb::tailSeconds (room, decibels);
}

void PelmarkReverb::setSize (float value) noexcept
{
    size = value / 10.0f;
    updateReverbParameters();
}

void PelmarkReverb::setWidth (float value) noexcept
{
    width = value;
    updateReverbParameters();
}

void PelmarkReverb::setPreDelay (float milliseconds) noexcept
{
    preDelayMs = milliseconds;
    const auto samples = milliseconds * 0.001 * sampleRate;
    // Same guard as the delay time: non-finite values become 0 and the rest is cut to whole
    // samples within the line's capacity.
    preDelaySamples = std::isfinite (samples) ? juce::jlimit (0, maximumPreDelaySamples, (int) samples) : 0;
    preDelay.setDelay ((float) preDelaySamples);
}

void PelmarkReverb::setHighPass (float hz)
{
    highPassFrequency = hz;
    designUserFilters();
}

void PelmarkReverb::setLowPass (float hz)
{
    lowPassFrequency = hz;
    designUserFilters();
}

void PelmarkReverb::designUserFilters() noexcept
{
    // Both filters are redesigned even when one frequency changed; prepare relies on this to
    // refresh the pair for a new rate.
    setIIRFilterCoefficients (filters[0], IIRFilterType::highPass, sampleRate, highPassFrequency, 0.0f, 0.7f);
    setIIRFilterCoefficients (filters[1], IIRFilterType::lowPass, sampleRate, lowPassFrequency, 0.0f, 0.7f);
}

void PelmarkReverb::updateReverbParameters() noexcept
{
    parameters.roomSize = size;
    parameters.width = width;
    reverb.setParameters (parameters);
}

void PelmarkReverb::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled)
        return;

    const auto channels = copyToWet (buffer, wet);
    const auto n = buffer.getNumSamples();
    if (channels == 0)
        return;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* x = wet.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            // Reading before writing gives the sample from the set number of samples ago. Each
            // channel has its own line, without feedback or crossing.
            const auto delayed = preDelay.popSample (ch);
            preDelay.pushSample (ch, x[i]);
            x[i] = delayed;
        }
    }

    juce::dsp::AudioBlock<float> wetBlock (wet);
    // A stack array sized from the filter array's type, so building the chain allocates nothing
    // and follows the array's length. Its order is the processing order.
    IIRFilterBank* chain[std::tuple_size_v<decltype (filters)>];
    for (size_t k = 0; k < filters.size(); ++k)
        chain[k] = &filters[k];
    processIIRFilters (wetBlock, chain, (int) filters.size());

    if (channels == 2)
        reverb.processStereo (wet.getWritePointer (0), wet.getWritePointer (1), n);
    else
        reverb.processMono (wet.getWritePointer (0), n);

    // The buffer still holds the original input here, since all the work above was done on the wet
    // copy.
    mix.process (buffer, wet);
}
}
