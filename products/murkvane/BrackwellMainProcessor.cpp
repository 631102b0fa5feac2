#include "products/murkvane/BrackwellMainProcessor.h"

#include "products/murkvane/MurkvaneParameters.h"

#include "framework/dsp/NimbralTailTerms.h"
#include "framework/processor/NimbralTailWatch.h"

namespace murkvane
{
namespace
{
juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer) noexcept
{
    return juce::dsp::AudioBlock<float> (buffer);
}

/** Takes the parameter's current value as the last one seen and returns it. */
float readNow (ConnectedParameter& cell) noexcept
{
    cell.hasChanged();
    return cell.get();
}

/** The screamer branch's high-passes keep the low end out of the reverb's driven input. */
constexpr float screamerHighPassHz = 95.0f;
constexpr float cutFilterQ = 0.7f;

/** The high cut's ceiling as a share of the rate. A low-pass designed at exactly half the
    rate puts a double pole on the unit circle at z = -1, which in single precision amplifies
    the top of the band instead of passing it; just below, the design is well conditioned.
    Only rates under 40 kHz reach the ceiling (HighCutFreq ends at 20 kHz). */
constexpr double highCutCeiling = 0.499;

/** For the tail: the main path's +9 dB and what the screamers and filters can add before it. */
constexpr double loudestAboveOut = 21.0;
/** For the inaudible input: what a response can raise one frequency by, and the screamers'
    gain to a small input (their drive before the shaper), in dB. */
constexpr double responsePeakAllowance = 30.0, screamerSmallSignalGain = 100.0;
/** The loudest "Out" setting. */
constexpr double loudestOut = 24.0;
}

BrackwellMainProcessor::BrackwellMainProcessor (juce::AudioProcessorValueTreeState& parameterTree, WorkPhase phase)
    : parameters (parameterTree),
      reverb (phase)
{
    // The reverb's convolutions take staggers 0 and 5, the screamers' stages those between
    // and after.
    dsScreamer.setWorkPhase (phase.withStagger (2));
    pelmarkScreamer.overdrive.setWorkPhase (phase.withStagger (6));
    connectParameters();
}

BrackwellMainProcessor::~BrackwellMainProcessor() = default;

void BrackwellMainProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    const std::pair<ConnectedParameter*, const juce::String*> cells[] {
        { &decay, &id::decay },           { &murk, &id::murk },           { &predelay, &id::predelay },
        { &level, &id::level },           { &meat, &id::meat },           { &mix, &id::mix },
        { &out, &id::out },               { &preamp, &id::preamp },       { &farClose, &id::farClose },
        { &darkBright, &id::darkBright }, { &rawSmoked, &id::rawSmoked }, { &prePostFilter, &id::prePostFilter },
        { &lowCutFreq, &id::lowCutFreq }, { &highCutFreq, &id::highCutFreq },
    };

    for (auto [cell, parameterID] : cells)
        cell->connect (*parameterID, parameters.getRawParameterValue (*parameterID));
}

int BrackwellMainProcessor::predelaySamplesFor (float milliseconds, double rate) noexcept
{
    const auto samples = (int) ((double) milliseconds * 0.001 * rate);
    return juce::jlimit (1, SulmereReverb::maximumPredelaySamples, samples);
}

void BrackwellMainProcessor::setPredelay (float milliseconds) noexcept
{
    reverb.predelayLine.setDelay ((float) predelaySamplesFor (milliseconds, reverb.sampleRate));
}

void BrackwellMainProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = spec.numChannels;

    pelmarkScreamer.configure (spec);
    dsScreamer.configure (spec);

    reverb.prepare (spec);

    initialiseFromParameters();

    // Both responses are built here and in use from the first block.
    reverb.prepareResponses();

    for (auto& f : screamerHighPasses)
    {
        prepareIIRFilter (f, spec);
        setIIRFilterCoefficients (f, IIRFilterType::highPass, spec.sampleRate, screamerHighPassHz, 0.0f, cutFilterQ);
    }

    for (auto& f : lowCutFilters)
        prepareIIRFilter (f, spec);
    for (auto& f : highCutFilters)
        prepareIIRFilter (f, spec);

    // For the tail, at the loudest output.
    const auto fall = tail::fallFrom (loudestOut + loudestAboveOut);
    screamerTailSeconds = juce::jmax (dsScreamer.tailSeconds (fall), pelmarkScreamer.tailSeconds (fall))
                        + (double) screamerHighPasses.size()
                              * tail::ofFilter (IIRFilterType::highPass, sampleRate, screamerHighPassHz, 0.0f, cutFilterQ, fall);
    double longestMeat = 0.0;
    for (int recording = 0; recording < 2; ++recording)
    {
        size_t size = 0;
        const auto* data = SulmereReverb::meatRecording (recording, size);
        juce::WavAudioFormat wav;
        if (std::unique_ptr<juce::AudioFormatReader> reader { data != nullptr
                                                                 ? wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true)
                                                                 : nullptr };
            reader != nullptr && reader->sampleRate > 0.0)
            longestMeat = juce::jmax (longestMeat, (double) reader->lengthInSamples / reader->sampleRate);
    }
    meatSeconds = longestMeat;

    // Grown to the largest block now, so that sizing them per block never allocates.
    const auto channels = juce::jmax (1, (int) spec.numChannels);
    const auto samples = juce::jmax (1, (int) spec.maximumBlockSize);
    for (auto* b : { &mainBuffer, &screamerBuffer, &meatBuffer })
        b->setSize (channels, samples, false, true, false);
}

double BrackwellMainProcessor::tailSeconds (double rate) const noexcept
{
    namespace id = ParameterIDs;
    const auto value = [this] (const juce::String& parameterID)
    {
        const auto* raw = parameters.getRawParameterValue (parameterID);
        return raw != nullptr ? (double) raw->load (std::memory_order_relaxed) : 0.0;
    };

    const auto fall = tail::fallFrom (value (id::out) + loudestAboveOut);
    const auto cut = [rate, fall] (int type, double frequency)
    {
        return tail::ofFilter (type, rate, (float) frequency, 0.0f, cutFilterQ, fall);
    };
    const auto cuts = 2.0 * (cut (IIRFilterType::highPass, value (id::lowCutFreq))
                             + cut (IIRFilterType::lowPass, juce::jmin (rate * highCutCeiling, value (id::highCutFreq) * 1000.0)));

    const auto main = juce::jmin (value (id::decay), SulmereReverb::impulseResponseSeconds);
    return predelaySamplesFor ((float) value (id::predelay), rate) / rate + cuts + screamerTailSeconds.load()
         + juce::jmax (main, meatSeconds.load());
}

double BrackwellMainProcessor::inaudibleInputLevel() const noexcept
{
    namespace id = ParameterIDs;
    const auto value = [this] (const juce::String& parameterID)
    {
        const auto* raw = parameters.getRawParameterValue (parameterID);
        return raw != nullptr ? (double) raw->load (std::memory_order_relaxed) : 0.0;
    };

    // The screamers' slopes at rest, where their branch is mixed in, and the responses'
    // boosts at their loudest frequencies, above what the tail allows for.
    const bool screamers = value (id::murk) > 0.0 && value (id::level) > 0.0;
    return TailWatch::inaudibleThrough (value (id::out) + loudestAboveOut + responsePeakAllowance
                                        + (screamers ? screamerSmallSignalGain : 0.0));
}

void BrackwellMainProcessor::initialiseFromParameters()
{
    const auto murkValue = readNow (murk);
    pelmarkScreamer.overdrive.drive = murkValue;
    pelmarkScreamer.overdrive.updateMakeUpGain();
    dsScreamer.setDrive (murkValue);
    screamerMixer.setMixWithoutRamp (screamerMixFor (murkValue));

    lastOutputGainDb = readNow (out);
    outputMixer.setMixWithoutRamp (readNow (mix) * 0.01f);

    reverb.level = readNow (level);
    reverb.previousLevelGain = reverb.level * 0.1f;
    reverb.meat = readNow (meat);
    reverb.previousMeatGain = reverb.meat * 0.1f;

    setPredelay (readNow (predelay));
    reverb.decaySeconds = readNow (decay);
    reverb.farClose = readNow (farClose);
    reverb.darkBright = readNow (darkBright);
    reverb.rawSmoked = readNow (rawSmoked);

    readNow (preamp);
    readNow (prePostFilter);
    readNow (lowCutFreq);
    readNow (highCutFreq);
    updateCutFilters();
}

void BrackwellMainProcessor::updateFromParameters()
{
    // Response changes are only recorded here; the reverb builds the new responses off the
    // audio thread and hands them over when they are ready.
    if (decay.hasChanged())
    {
        reverb.decaySeconds = decay.get();
        reverb.scheduleMainRebuild();
    }

    if (murk.hasChanged())
    {
        // The mixer's last gains stay, so the new crossfade ramps in across this block. The
        // overdrive's response mix stays where configure put it.
        pelmarkScreamer.overdrive.drive = murk.get();
        pelmarkScreamer.overdrive.updateMakeUpGain();
        screamerMixer.mix = screamerMixFor (murk.get());
        dsScreamer.setDrive (murk.get());
    }

    preamp.hasChanged();

    if (predelay.hasChanged())
        setPredelay (predelay.get());

    if (level.hasChanged())
        reverb.level = level.get();

    if (meat.hasChanged())
        reverb.meat = meat.get();

    if (mix.hasChanged())
        outputMixer.mix = mix.get() * 0.01f;

    out.hasChanged();

    // Both selectors name one main response: load it once when either moved.
    const bool farCloseMoved = farClose.hasChanged();
    const bool darkBrightMoved = darkBright.hasChanged();
    if (farCloseMoved || darkBrightMoved)
    {
        reverb.farClose = farClose.get();
        reverb.darkBright = darkBright.get();
        reverb.scheduleMainRebuild();
    }

    if (rawSmoked.hasChanged())
    {
        reverb.rawSmoked = rawSmoked.get();
        reverb.scheduleMeatLoad();
    }

    prePostFilter.hasChanged();

    const bool lowCutMoved = lowCutFreq.hasChanged();
    const bool highCutMoved = highCutFreq.hasChanged();
    if (lowCutMoved || highCutMoved)
        updateCutFilters();
}

void BrackwellMainProcessor::updateCutFilters() noexcept
{
    if (sampleRate < 1000.0)
        return;

    for (auto& f : lowCutFilters)
        setIIRFilterCoefficients (f, IIRFilterType::highPass, sampleRate, lowCutFreq.get(), 0.0f, cutFilterQ);

    const auto highCutHz = (float) juce::jmin (sampleRate * highCutCeiling, (double) highCutFreq.get() * 1000.0);
    for (auto& f : highCutFilters)
        setIIRFilterCoefficients (f, IIRFilterType::lowPass, sampleRate, highCutHz, 0.0f, cutFilterQ);
}

void BrackwellMainProcessor::runCutFilters (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto block = blockOf (buffer);
    processIIRFilters (block, { &lowCutFilters[0], &lowCutFilters[1], &highCutFilters[0], &highCutFilters[1] });
}

void BrackwellMainProcessor::runPredelay (juce::AudioBuffer<float>& buffer) noexcept
{
    // Reading before writing makes the delay exactly the set number of samples (at least 1).
    const auto channels = juce::jmin ((size_t) buffer.getNumChannels(), preparedChannels);
    const auto n = buffer.getNumSamples();
    auto& line = reverb.predelayLine;

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* x = buffer.getWritePointer ((int) ch);

        for (int i = 0; i < n; ++i)
        {
            const auto delayed = line.popSample ((int) ch);
            line.pushSample ((int) ch, x[i]);
            x[i] = delayed;
        }
    }
}

void BrackwellMainProcessor::runScreamerBranch() noexcept
{
    resizeAndClearBuffer (screamerBuffer, mainBuffer.getNumChannels(), mainBuffer.getNumSamples());
    copyFirstTwoChannels (screamerBuffer, mainBuffer);

    auto block = blockOf (screamerBuffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    if (preamp.get() > 0.5f)
        pelmarkScreamer.process (context);
    else
        dsScreamer.process (context);

    processIIRFilters (block, { &screamerHighPasses[0], &screamerHighPasses[1], &screamerHighPasses[2] });

    screamerMixer.process (mainBuffer, screamerBuffer);
}

void BrackwellMainProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    updateFromParameters();

    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (channels == 0 || n == 0)
        return;

    resizeAndClearBuffer (mainBuffer, channels, n);
    copyFirstTwoChannels (mainBuffer, buffer);

    runPredelay (mainBuffer);

    const bool filtersAfterReverb = prePostFilter.get() > 0.5f;
    if (! filtersAfterReverb)
        runCutFilters (mainBuffer);

    resizeAndClearBuffer (meatBuffer, channels, n);
    copyFirstTwoChannels (meatBuffer, mainBuffer);

    if (murk.get() > 0.0f && level.get() > 0.0f)
        runScreamerBranch();

    reverb.process (mainBuffer, meatBuffer);
    addFirstTwoChannels (mainBuffer, meatBuffer);

    if (filtersAfterReverb)
        runCutFilters (mainBuffer);

    // The dry signal is the block as it came in: no pre-delay, no filters.
    outputMixer.process (buffer, mainBuffer);

    auto previousGain = decibelsToGainOrSilence (lastOutputGainDb);
    applyBlockGainRamp (blockOf (buffer), decibelsToGainOrSilence (out.get()), previousGain);
    lastOutputGainDb = out.get();
}

void BrackwellMainProcessor::reset()
{
    reverb.reset();
}
}
