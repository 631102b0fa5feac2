#include "products/glommet/NimbralBassAudioProcessor.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/ui/state/StateBlob.h"

#include <cmath>

namespace glommet
{
namespace
{
/** The cabinet stage's level around the convolution: -9 dB when bypassed, +9 dB after. */
const float cabinetBypassGain = std::pow (10.0f, -0.45f);
const float cabinetMakeUpGain = std::pow (10.0f, 0.45f);
/** +3 dB after the tone filters. */
const float toneMakeUpGain = std::pow (10.0f, 0.15f);

constexpr int maximumPathChannels = 2;

bool isOn (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed) != 0.0f; }
float valueOf (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); }
}

NimbralBassAudioProcessor::NimbralBassAudioProcessor()
    : NimbralLegacyUpdatedProcessor (NimbralProcessorForm::busesOnly ("Glommet")),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout()),
      parameterChangeNotices ([this] (int) { onParameterChanged(); })
{
    auto rawValue = [this] (const char* id)
    {
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };

    namespace id = ParameterIDs;
    raw = { rawValue (id::inputGain), rawValue (id::splitFrequency), rawValue (id::trebleGain),
            rawValue (id::hotDrive), rawValue (id::meltDrive), rawValue (id::bruteDrive),
            rawValue (id::driveModel), rawValue (id::iRValue),
            rawValue (id::toneLow), rawValue (id::toneMid), rawValue (id::toneHigh),
            rawValue (id::glommetGain), rawValue (id::trebleMix), rawValue (id::bassGain),
            rawValue (id::bassGrowl), rawValue (id::blend), rawValue (id::slam),
            rawValue (id::outputLevel), rawValue (id::hQValue) };

    for (const auto& row : parameterTable)
        if (row.marksPresetModified)
            parameters.addParameterListener (row.id, this);

    // Made for the largest layout (two channels); fewer channels use a part of each.
    for (auto& oversampler : oversamplers)
        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) juce::jmax (maximumPathChannels, getTotalNumOutputChannels()), 2,
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);

    formatManager.registerBasicFormats();
}

NimbralBassAudioProcessor::~NimbralBassAudioProcessor()
{
    for (const auto& row : parameterTable)
        if (row.marksPresetModified)
            parameters.removeParameterListener (row.id, this);
}

//==============================================================================
void NimbralBassAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const int blockSize = juce::jmax (1, maximumBlockSize);

    lastInputGainDb = valueOf (raw.inputGain);
    lastBassGainDb = valueOf (raw.bassGain);
    lastGrowlGainDb = valueOf (raw.bassGrowl);
    lastBlend = valueOf (raw.blend) / 100.0f;
    lastTrebleMix = valueOf (raw.trebleMix) / 100.0f;
    lastOutputGainDb = valueOf (raw.outputLevel);

    for (auto* limiter : { &bassLimiter, &trebleLimiter, &outputLimiter })
        limiter->reset();
    slewLimiter.reset();

    prepareFrameworkState (newSampleRate, blockSize);
    chosenIR = (int) valueOf (raw.iRValue);
    isStandalone = wrapperType == wrapperType_Standalone;

    sampleRate = (float) newSampleRate;

    for (auto* limiter : { &bassLimiter, &trebleLimiter, &outputLimiter })
        limiter->setSampleRate (sampleRate);
    slewLimiter.setSampleRate (sampleRate);

    auto filterSpec = processSpec;
    filterSpec.numChannels = juce::jlimit<juce::uint32> (1, maximumPathChannels, processSpec.numChannels);

    const auto designs = fixedFilterDesigns (sampleRate);
    for (size_t i = 0; i < filterBank.size(); ++i)
    {
        prepareIIRFilter (filterBank[i], filterSpec);

        if (! designs[i].followsParameters)
            setIIRFilterCoefficients (filterBank[i], designs[i].type, sampleRate, designs[i].frequency,
                                      designs[i].gainDecibels, designs[i].q);
    }
    updateParameterFilters();

    convolution.reset();
    convolution.prepare (filterSpec);
    loadSelectedImpulseResponse();

    for (auto& oversampler : oversamplers)
    {
        oversampler->reset();
        oversampler->initProcessing ((size_t) blockSize);
    }

    // Room for the largest block in every work buffer, so the audio thread never allocates.
    for (auto* b : { &trebleBuffer, &dryTrebleBuffer, &bassBuffer, &growlBuffer, &outputBuffer, &monoInputBuffer })
        resizeAndClearBuffer (*b, maximumPathChannels, blockSize);
    for (auto& b : driveBandBuffers)
        resizeAndClearBuffer (b, maximumPathChannels, blockSize);

    preparedBlockSize = blockSize;

    const int latency = isOn (raw.hQValue) ? (int) getOversamplerLatency() : 0;
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

float NimbralBassAudioProcessor::getOversamplerLatency() const noexcept
{
    return oversamplers[0]->getLatencyInSamples();
}

void NimbralBassAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();

    if (numInputs == 0 || numOutputs == 0)
        return;

    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, n);

    if (preparedBlockSize == 0)
    {
        buffer.clear();
        return;
    }

    collectTunerSamples (buffer);

    for (int start = 0; start < n; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (preparedBlockSize, n - start));
        processChain (part, numInputs, numOutputs);
    }
}

void NimbralBassAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
{
    const int n = buffer.getNumSamples();

    // The drive settings of this block.
    const bool hot = isOn (raw.hotDrive), melt = isOn (raw.meltDrive), brute = isOn (raw.bruteDrive);
    const bool hq = isOn (raw.hQValue);
    const int model = (int) valueOf (raw.driveModel);
    const float t = trebleDrive (valueOf (raw.trebleGain));
    const float u = hot ? t + 20.0f : t;
    const DriveSettings drive { decibelsToGainOrSilence (u), decibelsToGainOrSilence (u / 2.0f), brute, hq };
    const float halfT = t / 2.0f;
    const float bassGain = valueOf (raw.bassGain);
    const float bassGrowl = valueOf (raw.bassGrowl);
    const float slam = valueOf (raw.slam);

    rampGainInDecibels (buffer, lastInputGainDb, valueOf (raw.inputGain) + 9.0f);

    // Band split. The standalone program plays input channel 0 on both sides.
    const juce::AudioBuffer<float>* source = &buffer;
    if (isStandalone)
    {
        const int channels = juce::jmin (maximumPathChannels, buffer.getNumChannels());
        resizeAndClearBuffer (monoInputBuffer, channels, n);
        for (int ch = 0; ch < channels; ++ch)
            monoInputBuffer.copyFrom (ch, 0, buffer, 0, 0, n);
        source = &monoInputBuffer;
    }
    splitInputToBands (*source, numInputs, numOutputs, trebleBuffer, bassBuffer, outputBuffer);

    updateParameterFilters();

    // Treble path.
    runFilter (FilterSlot::trebleInputLowPass, trebleBuffer);
    runFilter (FilterSlot::trebleInputHighPass, trebleBuffer);

    resizeAndClearBuffer (dryTrebleBuffer, trebleBuffer.getNumChannels(), n);
    copyFirstTwoChannels (dryTrebleBuffer, trebleBuffer);

    if (slewLimiterRuns (model, t))
        runSlewLimiter (hq);

    runDriveModel (model, drive, numOutputs);

    if (melt)
        runFilter (FilterSlot::meltShelf, trebleBuffer);

    trebleBuffer.applyGain (driveMakeUpGain (model, halfT));

    for (int index : { (int) FilterSlot::trebleHighPass, (int) FilterSlot::toneLow, (int) FilterSlot::toneMid,
                       (int) FilterSlot::toneHigh, (int) FilterSlot::glommetShelfBeforeLimiter })
        runFilter (index, trebleBuffer);
    trebleBuffer.applyGain (toneMakeUpGain);

    trebleLimiter.process (trebleBuffer, numOutputs);

    crossfadePair (valueOf (raw.trebleMix) / 100.0f, lastTrebleMix, trebleBuffer, dryTrebleBuffer);
    addFirstTwoChannels (trebleBuffer, dryTrebleBuffer);

    runCabinet();

    runFilter (FilterSlot::glommetPeak, trebleBuffer);
    runFilter (FilterSlot::glommetShelfAfterCabinet, trebleBuffer);

    // Bass path.
    runFilter (FilterSlot::bassHighPass, bassBuffer);
    runFilter (FilterSlot::bassLowPassA, bassBuffer);
    runFilter (FilterSlot::bassLowPassB, bassBuffer);

    resizeAndClearBuffer (growlBuffer, bassBuffer.getNumChannels(), n);
    copyFirstTwoChannels (growlBuffer, bassBuffer);
    shapeGrowl (growlBuffer, numOutputs, bassGrowl / 10.0f);
    runFilter (FilterSlot::growlHighPassA, growlBuffer);
    runFilter (FilterSlot::growlHighPassB, growlBuffer);
    rampGainInDecibels (growlBuffer, lastGrowlGainDb, bassGrowl);
    addFirstTwoChannels (bassBuffer, growlBuffer);

    bassLimiter.threshold = decibelsToGainOrSilence (-3.0f * bassGain);
    bassLimiter.process (bassBuffer, numOutputs);
    runFilter (FilterSlot::bassClosingHighPass, bassBuffer);

    rampGainInDecibels (bassBuffer, lastBassGainDb, bassGain * 3.0f - 6.0f - bassGrowl / 6.0f);

    // Blend, solo, slam and level.
    crossfadePair (valueOf (raw.blend) / 100.0f, lastBlend, trebleBuffer, bassBuffer);

    if (trebleBandEnabled.load (std::memory_order_relaxed))
        addFirstTwoChannels (outputBuffer, trebleBuffer);
    if (bassBandEnabled.load (std::memory_order_relaxed))
        addFirstTwoChannels (outputBuffer, bassBuffer);

    outputLimiter.threshold = decibelsToGainOrSilence (slam);
    outputLimiter.process (outputBuffer, numOutputs);

    rampGainInDecibels (outputBuffer, lastOutputGainDb, valueOf (raw.outputLevel) - (float) ((double) slam / 2.5));

    buffer.clear();
    for (int ch = 0; ch < juce::jmin (numOutputs, outputBuffer.getNumChannels(), maximumPathChannels); ++ch)
        buffer.copyFrom (ch, 0, outputBuffer, ch, 0, n);
}

void NimbralBassAudioProcessor::updateParameterFilters() noexcept
{
    const auto d = parameterFilterDesigns (valueOf (raw.splitFrequency), valueOf (raw.toneLow), valueOf (raw.toneMid),
                                           valueOf (raw.toneHigh), valueOf (raw.glommetGain));

    const std::pair<int, const FilterDesign*> assignments[] {
        { FilterSlot::bassLowPassA, &d.bassLowPass },   { FilterSlot::bassLowPassB, &d.bassLowPass },
        { FilterSlot::trebleHighPass, &d.trebleHighPass }, { FilterSlot::toneLow, &d.toneLow },
        { FilterSlot::toneMid, &d.toneMid },             { FilterSlot::toneHigh, &d.toneHigh },
        { FilterSlot::glommetPeak, &d.glommetPeak },     { FilterSlot::glommetShelfBeforeLimiter, &d.glommetShelf },
        { FilterSlot::glommetShelfAfterCabinet, &d.glommetShelf },
    };

    for (const auto& [index, design] : assignments)
        setIIRFilterCoefficients (filterBank[(size_t) index], design->type, sampleRate, design->frequency,
                                  design->gainDecibels, design->q);
}

void NimbralBassAudioProcessor::runFilter (int index, juce::AudioBuffer<float>& buffer) noexcept
{
    processIIRFilter (filterBank[(size_t) index], juce::dsp::AudioBlock<float> (buffer));
}

void NimbralBassAudioProcessor::runSlewLimiter (bool hq) noexcept
{
    juce::dsp::AudioBlock<float> block (trebleBuffer);

    if (! hq)
    {
        slewLimiter.process (block);
        return;
    }

    auto& oversampler = *oversamplers[1];
    auto up = oversampler.processSamplesUp (block);
    slewLimiter.process (up.getSubsetChannelBlock (0, block.getNumChannels()));
    oversampler.processSamplesDown (block);
}

void NimbralBassAudioProcessor::runDriveModel (int model, const DriveSettings&, int) noexcept
{
    // The drive models are not built yet: every model leaves the treble as it is (the
    // make-up that follows still applies).
    juce::ignoreUnused (model);
}

void NimbralBassAudioProcessor::runCabinet() noexcept
{
    if (cabinetResponseLoaded.load (std::memory_order_acquire))
    {
        juce::dsp::AudioBlock<float> block (trebleBuffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    else
    {
        trebleBuffer.applyGain (cabinetBypassGain);
    }

    trebleBuffer.applyGain (cabinetMakeUpGain);
}

//==============================================================================
void NimbralBassAudioProcessor::loadSelectedImpulseResponse()
{
    // No cabinet responses are embedded yet; the cabinet passes the treble at unity.
}

void NimbralBassAudioProcessor::reloadImpulseResponseFromParameter()
{
    chosenIR = (int) valueOf (raw.iRValue);
    loadSelectedImpulseResponse();
}

//==============================================================================
void NimbralBassAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (stateRestored.load() || isPresetChanged.exchange (true))
        return;

    if (nimbral::isMessageThread())
        onParameterChanged();
    else
        parameterChangeNotices.post (0);
}

juce::AudioProcessorEditor* NimbralBassAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void NimbralBassAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        nimbral::StateBlob::write (*xml, destination);
}

void NimbralBassAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto xml = nimbral::StateBlob::read (data, (size_t) sizeInBytes);
    if (xml == nullptr)
        return;

    stateRestored = true;

    if (xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
}
