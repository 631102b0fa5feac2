#include "products/glommet/NimbralBassAudioProcessor.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/ui/state/StateBlob.h"
#include "products/glommet/GlommetDriveCurves.h"
#include "products/glommet/editor/NimbralBassAudioProcessorEditor.h"

#include <cmath>
#include <limits>
#include <utility>

namespace glommet
{
namespace
{
/** The cabinet stage's level around the convolution: -9 dB when bypassed, +9 dB after. */
const float cabinetBypassGain = std::pow (10.0f, -0.45f);
const float cabinetMakeUpGain = std::pow (10.0f, 0.45f);
/** +3 dB after the tone filters. */
const float toneMakeUpGain = std::pow (10.0f, 0.15f);

/** For the tail: how far the output can stand above "outputLevel", with what the slam
    limiter lets through before its envelope has risen. */
constexpr double loudestAboveOutputLevel = 24.0;
/** More than the chain can raise a small input by at any setting, in dB: the input gain,
    the drives' slopes at rest, the make-up and tone gains and the output level. */
constexpr double loudestSmallSignalGain = 200.0;
/** How far the treble path's input filters can raise the slew limiter's input above the
    input gain. */
constexpr double slewInputAllowance = 4.0;

constexpr int maximumPathChannels = 2;

bool isOn (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed) != 0.0f; }
float valueOf (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); }

/** Drive model 2's brute boosts: +6 dB on band 1, +12 dB on bands 2 and 3. */
const float bruteBoostBand1 = std::pow (10.0f, 0.3f);
const float bruteBoostBands2And3 = std::pow (10.0f, 0.6f);

/** Shapes a band in place, or 4x oversampled when an oversampler is given. */
template <typename Curve>
void shapeBand (juce::AudioBuffer<float>& band, int channels, NimbralOversampler* oversampler,
                Curve&& curve) noexcept
{
    juce::dsp::AudioBlock<float> block (band.getArrayOfWritePointers(),
                                        (size_t) juce::jmin (channels, band.getNumChannels()),
                                        (size_t) band.getNumSamples());
    if (oversampler == nullptr)
    {
        shapeSamples (block, curve);
        return;
    }

    shapeSamples (oversampler->processSamplesUp (block), curve);
    oversampler->processSamplesDown (block);
}

// The product attributes of the state's root element, in the order they are written.
namespace StateAttributes
{
const juce::Identifier uiWidth ("uiWidth"), uiHeight ("uiHeight"), customIRPath ("customIRPath"),
    pickedIRName ("pickedIRName"), chosenIR ("chosenIR"), isUsingCustomIR ("isUsingCustomIR"),
    selectedPresetId ("selectedPresetId"), isPresetChanged ("isPresetChanged"), hasNewPresets ("hasNewPresets"),
    audioFile ("AudioFile");

const juce::Identifier* const all[] { &uiWidth, &uiHeight, &customIRPath, &pickedIRName, &chosenIR,
                                      &isUsingCustomIR, &selectedPresetId, &isPresetChanged, &hasNewPresets,
                                      &audioFile };
}
}

NimbralBassAudioProcessor::NimbralBassAudioProcessor()
    : NimbralLegacyUpdatedProcessor (NimbralProcessorForm::busesOnly ("Glommet")),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout()),
      parameterChangeNotices ([this] (ParameterNotice notice)
                              {
                                  if (notice == ParameterNotice::presetModified)
                                      onParameterChanged();
                                  else
                                      followCabinetParameter();
                              })
{
    preamp.setWorkPhase (getWorkPhase().withStagger (1));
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

    // 4x with JUCE's maximum-quality polyphase IIR half-band filters, made for the largest
    // layout (two channels); a mono path uses one of them.
    for (auto& oversampler : oversamplers)
        oversampler = std::make_unique<NimbralOversampler> ((size_t) maximumPathChannels, 2);

    cabinetRetry.callback = [this] { retryCabinetSubmission(); };
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    tailWatch.setTailOfSettings ([this] (double rate) { return tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([] (double) { return TailWatch::inaudibleThrough (loudestSmallSignalGain); });
    // After a quiet tail the filters and limiters hold leftovers far below -120 dBFS at the
    // output, which the drive and the slew limiter would make more of than of silence.
    tailWatch.setClearAfterQuietTail ([this]
    {
        for (auto& state : filterStates)
            state.reset();
        for (auto* limiter : { &bassLimiter, &trebleLimiter, &outputLimiter })
            limiter->reset();
        slewLimiter.reset();
    });
}

double NimbralBassAudioProcessor::tailSeconds (double rate) const noexcept
{
    // Every filter of the bank in series, though the drive models and the bands run apart:
    // longer than any path, never shorter.
    const auto fall = tail::fallFrom (valueOf (raw.outputLevel) + loudestAboveOutputLevel);
    const auto ringing = [rate, fall] (const FilterDesign& d)
    {
        return tail::ofFilter (d.type, rate, d.frequency, d.gainDecibels, d.q, fall);
    };

    double seconds = 0.0;
    for (const auto& design : fixedFilterDesigns ((float) rate))
        if (! design.followsParameters)
            seconds += ringing (design);

    const auto d = parameterFilterDesigns (valueOf (raw.splitFrequency), valueOf (raw.toneLow), valueOf (raw.toneMid),
                                           valueOf (raw.toneHigh), valueOf (raw.glommetGain));
    for (const auto* design : { &d.bassLowPass, &d.bassLowPass, &d.trebleHighPass, &d.toneLow, &d.toneMid,
                                &d.toneHigh, &d.glommetPeak, &d.glommetShelf, &d.glommetShelf })
        seconds += ringing (*design);

    const int model = (int) valueOf (raw.driveModel);
    if (slewLimiterRuns (model, trebleDrive (valueOf (raw.trebleGain))))
        seconds += SlewLimiter::secondsToSilenceFrom (slewInputAllowance
                                                      * juce::Decibels::decibelsToGain (valueOf (raw.inputGain) + 9.0));

    // HQ: the slew limiter's oversampler, then the drive band's.
    if (isOn (raw.hQValue))
        seconds += 2.0 * tail::ofOversampler (rate);
    if (model == 4)
        seconds += preampTailSeconds.load();

    return seconds + cabinetResponseSeconds.load();
}

NimbralBassAudioProcessor::~NimbralBassAudioProcessor()
{
    holdMessageThread();
    cabinetRetry.stopTimer();

    for (const auto& row : parameterTable)
        if (row.marksPresetModified)
            parameters.removeParameterListener (row.id, this);
}

//==============================================================================
void NimbralBassAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const int blockSize = juce::jmax (1, maximumBlockSize);

    // No host plays at such a rate; the chain stays unprepared (silent) until a real one.
    if (! (newSampleRate >= 1000.0 && std::isfinite (newSampleRate)))
    {
        const juce::ScopedLock sl (cabinetLock);
        preparedBlockSize = 0;
        preparedSampleRate = 0.0;
        cabinetPrepared = false;
        return;
    }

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
    const auto parameterChangesChosenFor = cabinetParameterChanges.load();
    chosenIR = (int) valueOf (raw.iRValue);
    isStandalone = wrapperType == wrapperType_Standalone;

    auto filterSpec = processSpec;
    filterSpec.numChannels = juce::jlimit<juce::uint32> (1, maximumPathChannels, processSpec.numChannels);

    // The preamp's convolutions cost a whole partition per call, and a tiny partition is
    // mostly per-segment overhead: they run with partitions of 64 to 512 samples whatever
    // the host's block (longer blocks in pieces, shorter ones within one partition).
    auto preampSpec = filterSpec;
    preampSpec.maximumBlockSize = (juce::uint32) juce::jlimit (64, maximumConvolutionBlock, blockSize);
    lastPreampDrive = valueOf (raw.trebleGain);
    preamp.prepareAt (preampSpec, lastPreampDrive);
    preampTailSeconds = preamp.tailSeconds (tail::fallFrom (loudestAboveOutputLevel));

    sampleRate = (float) newSampleRate;

    for (auto* limiter : { &bassLimiter, &trebleLimiter, &outputLimiter })
        limiter->setSampleRate (sampleRate);
    slewLimiter.setSampleRate (sampleRate);

    const auto designs = fixedFilterDesigns (sampleRate);
    for (size_t i = 0; i < filterBank.size(); ++i)
    {
        prepareIIRFilter (filterBank[i], filterSpec);
        filterStates[i].reset();

        if (! designs[i].followsParameters)
            setIIRFilterCoefficients (filterBank[i], designs[i].type, sampleRate, designs[i].frequency,
                                      designs[i].gainDecibels, designs[i].q);
    }
    updateParameterFilters();

    {
        // The chosen response is loaded before the convolution is prepared, so it plays from
        // the first block. A response chosen and not replaced since stays.
        const juce::ScopedLock sl (cabinetLock);
        preparedSampleRate = newSampleRate;
        cabinetPrepared = false;
        cabinetParameterChangesFollowed = parameterChangesChosenFor;
        loadSelectedImpulseResponse();
        cabinetResponseChanged = false;
        cabinetSubmissionWaiting = false;
        cabinetResetRequested = false;
        cabinetBypassed = false;

        auto cabinetSpec = filterSpec;
        cabinetSpec.maximumBlockSize = (juce::uint32) juce::jmin (blockSize, maximumConvolutionBlock);
        const int headSize = juce::jlimit (64, 1024, 4 * juce::nextPowerOfTwo ((int) cabinetSpec.maximumBlockSize));

        if (convolution == nullptr || headSize != convolutionHeadSize)
        {
            convolution = std::make_unique<ConvolutionStage> (juce::dsp::Convolution::NonUniform { headSize });
            convolution->workPhase = getWorkPhase();
            convolutionHeadSize = headSize;
        }

        if (cabinetResponse.getNumSamples() > 0)
        {
            convolution->impulseResponse.makeCopyOf (cabinetResponse);
            convolution->irSampleRate = cabinetResponseRate > 0.0 ? cabinetResponseRate : newSampleRate;
            convolution->prepareAndLoad (cabinetSpec);
            cabinetResponseSeconds = cabinetResponse.getNumSamples() / convolution->irSampleRate;
        }
        else
        {
            // Nothing chosen yet: JUCE's convolution holds its own unit impulse.
            convolution->prepare (cabinetSpec);
            convolution->irPending = false;
        }

        cabinetPrepared = true;
    }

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
    tailWatch.prepare (newSampleRate);
}

float NimbralBassAudioProcessor::getOversamplerLatency() const noexcept
{
    return oversamplers[0]->getLatencyInSamples();
}

void NimbralBassAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();

    const auto watchedBlock = tailWatch.beginBlock (buffer, numInputs);
    if (watchedBlock.sleeps())
    {
        collectTunerSamples (buffer);
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    if (numInputs == 0 || numOutputs == 0)
        return;

    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, n);

    if (preparedBlockSize == 0)
    {
        buffer.clear();
        return;
    }

    // Offline the cabinet follows "iRValue" before the block rather than whenever the message
    // thread gets to the notice, so the block after a change hears it in every render.
    if (watchedBlock.rendersOffline())
        followCabinetParameter();

    removeNonFiniteInput (buffer, numInputs);
    collectTunerSamples (buffer);

    for (int start = 0; start < n; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (preparedBlockSize, n - start));
        processChain (part, numInputs, numOutputs);
    }

    clearNonFiniteOutput (buffer, numOutputs);
    watchedBlock.end (buffer, numOutputs);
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
    runFilters<2> ({ FilterSlot::trebleInputLowPass, FilterSlot::trebleInputHighPass }, trebleBuffer);

    resizeAndClearBuffer (dryTrebleBuffer, trebleBuffer.getNumChannels(), n);
    copyFirstTwoChannels (dryTrebleBuffer, trebleBuffer);

    if (slewLimiterRuns (model, t))
        runSlewLimiter (hq);

    runDriveModel (model, drive, numOutputs);

    if (melt)
        runFilter (FilterSlot::meltShelf, trebleBuffer);

    trebleBuffer.applyGain (driveMakeUpGain (model, halfT));

    runFilters<5> ({ FilterSlot::trebleHighPass, FilterSlot::toneLow, FilterSlot::toneMid, FilterSlot::toneHigh,
                     FilterSlot::glommetShelfBeforeLimiter }, trebleBuffer);
    trebleBuffer.applyGain (toneMakeUpGain);

    trebleLimiter.process (trebleBuffer, numOutputs);

    crossfadePair (valueOf (raw.trebleMix) / 100.0f, lastTrebleMix, trebleBuffer, dryTrebleBuffer);
    addFirstTwoChannels (trebleBuffer, dryTrebleBuffer);

    runCabinet();

    runFilters<2> ({ FilterSlot::glommetPeak, FilterSlot::glommetShelfAfterCabinet }, trebleBuffer);

    // Bass path.
    runFilters<3> ({ FilterSlot::bassHighPass, FilterSlot::bassLowPassA, FilterSlot::bassLowPassB }, bassBuffer);

    resizeAndClearBuffer (growlBuffer, bassBuffer.getNumChannels(), n);
    copyFirstTwoChannels (growlBuffer, bassBuffer);
    shapeGrowl (growlBuffer, numOutputs, bassGrowl / 10.0f);
    runFilters<2> ({ FilterSlot::growlHighPassA, FilterSlot::growlHighPassB }, growlBuffer);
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
    runFilters<1> ({ index }, buffer);
}

template <size_t N>
void NimbralBassAudioProcessor::runFilters (const std::array<int, N>& positions, juce::AudioBuffer<float>& buffer) noexcept
{
    processSectionChain (filterBank, filterStates, positions, juce::dsp::AudioBlock<float> (buffer));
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

void NimbralBassAudioProcessor::runDriveModel (int model, const DriveSettings& settings, int numOutputs) noexcept
{
    const int channels = juce::jmin (numOutputs, trebleBuffer.getNumChannels());

    switch (model)
    {
        case 1:  runThreeBandModel (settings, channels); break;
        case 2:  runFiveBandModel (settings, channels); break;
        case 3:  runSingleBandModel (settings, channels); break;
        case 4:  runPreampModel(); break;
        default: break;
    }
}

void NimbralBassAudioProcessor::copyTrebleIntoBands (int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& band = driveBandBuffers[(size_t) i];
        resizeAndClearBuffer (band, trebleBuffer.getNumChannels(), trebleBuffer.getNumSamples());
        copyFirstTwoChannels (band, trebleBuffer);
    }
}

void NimbralBassAudioProcessor::sumBandsIntoTreble (int count) noexcept
{
    trebleBuffer.clear();
    for (int i = 0; i < count; ++i)
        addFirstTwoChannels (trebleBuffer, driveBandBuffers[(size_t) i]);
}

NimbralOversampler* NimbralBassAudioProcessor::bandOversampler (bool hq, int index) noexcept
{
    return hq ? oversamplers[(size_t) index].get() : nullptr;
}

void NimbralBassAudioProcessor::runThreeBandModel (const DriveSettings& s, int channels) noexcept
{
    runFilters<2> ({ FilterSlot::threeBandInputPeak500, FilterSlot::threeBandInputPeak3000 }, trebleBuffer);

    copyTrebleIntoBands (3);
    auto& low = driveBandBuffers[0];
    auto& mid = driveBandBuffers[1];
    auto& high = driveBandBuffers[2];

    // Pairs of identical filters: 350 Hz low-pass; 400 Hz high-pass then 1500 Hz low-pass;
    // 2000 Hz high-pass.
    constexpr int first = FilterSlot::threeBandFirst, second = FilterSlot::threeBandSecond;
    runFilters<2> ({ first, second }, low);
    runFilters<4> ({ first + 1, second + 1, first + 2, second + 2 }, mid);
    runFilters<2> ({ first + 3, second + 3 }, high);

    const float e = s.halfDriveGain;
    const float k = s.brute ? 0.5f * s.driveGain : 0.5f * s.driveGain / 3.0f;
    mid.applyGain (e * 0.5f);

    shapeBand (low, channels, bandOversampler (s.hq, 2), [e] (float x) { return threeBandLow (x, e); });
    shapeBand (mid, channels, bandOversampler (s.hq, 3), [k, e] (float x) { return threeBandMid (x, k, e); });
    shapeBand (high, channels, bandOversampler (s.hq, 4), [e] (float x) { return threeBandHigh (x, e); });

    sumBandsIntoTreble (3);

    runFilters<3> ({ FilterSlot::threeBandOutputPeak, FilterSlot::threeBandOutputShelf2100,
                     FilterSlot::threeBandOutputShelf1600 }, trebleBuffer);
}

void NimbralBassAudioProcessor::runFiveBandModel (const DriveSettings& s, int channels) noexcept
{
    copyTrebleIntoBands (5);

    // Pairs of identical filters: band 0 the 900 Hz low-pass; bands 1 to 3 a high-pass then
    // a low-pass (1000 and 1800, 2000 and 3600, 4000 Hz and min(h, 10000)); band 4 the
    // high-pass at min(h, 12000). The gaps between the bands are the product's sound.
    constexpr int first = FilterSlot::fiveBandFirst, second = FilterSlot::fiveBandSecond;
    runFilters<2> ({ first, second }, driveBandBuffers[0]);
    for (int b = 1; b < 4; ++b)
        runFilters<4> ({ first + 2 * b - 1, second + 2 * b - 1, first + 2 * b, second + 2 * b }, driveBandBuffers[(size_t) b]);
    runFilters<2> ({ first + 7, second + 7 }, driveBandBuffers[4]);

    if (s.brute)
    {
        driveBandBuffers[1].applyGain (bruteBoostBand1);
        driveBandBuffers[2].applyGain (bruteBoostBands2And3);
        driveBandBuffers[3].applyGain (bruteBoostBands2And3);
    }

    const float d = s.driveGain;
    for (int b = 0; b < 4; ++b)
    {
        const float divisor = fiveBandNegativeDivisors[b];
        shapeBand (driveBandBuffers[(size_t) b], channels, bandOversampler (s.hq, 2 + b),
                   [d, divisor] (float x) { return fiveBandCurve (x, d, divisor); });
    }
    shapeBand (driveBandBuffers[4], channels, bandOversampler (s.hq, 6), [d] (float x) { return fiveBandTop (x, d); });

    sumBandsIntoTreble (5);
}

void NimbralBassAudioProcessor::runSingleBandModel (const DriveSettings& s, int channels) noexcept
{
    runFilters<4> ({ FilterSlot::singleBandInputHighPass, FilterSlot::singleBandInputPeak,
                     FilterSlot::singleBandInputLowPass, FilterSlot::singleBandInputShelf }, trebleBuffer);

    const float d = s.driveGain;
    shapeBand (trebleBuffer, channels, bandOversampler (s.hq, 0), [d] (float x) { return singleBandCurve (x, d); });

    if (s.brute)
        runFilters<2> ({ FilterSlot::singleBandOutputShelf, FilterSlot::bruteShelf }, trebleBuffer);
    else
        runFilter (FilterSlot::singleBandOutputShelf, trebleBuffer);
}

void NimbralBassAudioProcessor::runPreampModel() noexcept
{
    // The raw "trebleGain": neither the treble drive factor nor the hot switch applies here.
    const float drive = valueOf (raw.trebleGain);
    if (drive != lastPreampDrive)
    {
        lastPreampDrive = drive;
        preamp.setDrive (drive);
    }

    juce::dsp::AudioBlock<float> block (trebleBuffer);
    preamp.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void NimbralBassAudioProcessor::runCabinet() noexcept
{
    if (cabinetResetRequested.exchange (false))
        convolution->reset();

    // Response 4 with nothing to play: no convolution, and the treble passes at unity
    // with the +9 dB that follows.
    const bool bypass = chosenIR.load (std::memory_order_relaxed) == 4
                        && ! customSlotHasResponse.load (std::memory_order_acquire);

    if (bypass)
    {
        if (! cabinetBypassed)
            convolution->reset();
        cabinetBypassed = true;
        trebleBuffer.applyGain (cabinetBypassGain);
    }
    else
    {
        cabinetBypassed = false;
        juce::dsp::AudioBlock<float> block (trebleBuffer);
        convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    trebleBuffer.applyGain (cabinetMakeUpGain);
}

//==============================================================================
void NimbralBassAudioProcessor::loadSelectedImpulseResponse()
{
    const juce::ScopedLock sl (cabinetLock);
    const CabinetBatch batch (*this);

    if (customIRURL.toString (false).isNotEmpty())
        customIRFile = localFileOf (customIRURL);
    else if (userImpulseResponseBuffer.getNumSamples() > 0)
        loadUserImpulseResponseBuffer();

    const bool fileExists = customIRFile.existsAsFile();
    const auto size = fileExists ? customIRFile.getSize() : (juce::int64) 0;
    const int choice = chosenIR.load();
    cabinetChoice = choice;

    if (auto stock = stockResponse (choice); stock != CabinetSource::none)
    {
        loadEmbeddedResponse (stock);
    }
    else if (choice == 4)
    {
        if (auto ownResponse = presetResponse (selectedPresetId); ownResponse != CabinetSource::none)
        {
            if (isUsingCustomIR && fileExists)
            {
                if (size >= 1)
                    loadUserImpulseResponseFile();
            }
            else
            {
                loadEmbeddedResponse (ownResponse);
            }
        }
        else if (auto picked = pickedResponse (pickedIRName); picked != CabinetSource::none)
        {
            loadEmbeddedResponse (picked);
        }
        else if (fileExists)
        {
            if (size > 0)
                loadUserImpulseResponseFile();
            else
                loadUserImpulseResponseBuffer();
        }
    }

    refreshCabinetRoute();
}

void NimbralBassAudioProcessor::reloadImpulseResponseFromParameter()
{
    chosenIR = (int) valueOf (raw.iRValue);
    loadSelectedImpulseResponse();
}

void NimbralBassAudioProcessor::followCabinetParameter()
{
    // Cleared first: a change from now on posts again.
    cabinetNoticeQueued = false;

    const juce::ScopedLock sl (cabinetLock);

    // A load on the host's thread has replaced the cabinet bookkeeping but perhaps not yet
    // the parameters; it posts the notice again when it is done.
    if (stateLoadsRunning.load() > 0)
    {
        cabinetFollowUpDeferred = true;
        return;
    }

    // Until the first prepare (or after one at no real rate) the next prepare chooses.
    const auto changes = cabinetParameterChanges.load();
    if (! cabinetPrepared || changes == cabinetParameterChangesFollowed)
        return;

    cabinetParameterChangesFollowed = changes;
    if ((int) valueOf (raw.iRValue) != cabinetChoice)
        reloadImpulseResponseFromParameter();
}

void NimbralBassAudioProcessor::loadUserImpulseResponseFile()
{
    const juce::ScopedLock sl (cabinetLock);

    // Resampled to the running rate; before the first prepare the file keeps its own.
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    if (! readWavFile (customIRFile, samples, rate, runningSampleRate(), wavFormat))
        return;

    userImpulseResponseBuffer = std::move (samples);
    userImpulseResponseRate = rate;
    loadUserImpulseResponseBuffer();
    refreshCabinetRoute();
}

void NimbralBassAudioProcessor::loadUserImpulseResponseBuffer()
{
    const juce::ScopedLock sl (cabinetLock);

    if (userImpulseResponseBuffer.getNumChannels() == 0 || userImpulseResponseBuffer.getNumSamples() == 0)
    {
        cabinetResetRequested = true;
        return;
    }

    // A buffer whose rate nobody recorded is taken to run at the current rate.
    const double rate = userImpulseResponseRate > 0.0 ? userImpulseResponseRate : runningSampleRate();
    handResponseToCabinet (userImpulseResponseBuffer, rate, CabinetSource::user);
}

bool NimbralBassAudioProcessor::restoreUserImpulseResponse (const juce::String& base64Wav)
{
    juce::MemoryBlock image;
    juce::AudioBuffer<float> samples;
    double rate = 0.0;

    if (! nimbral::decodeUntrustedBase64 (base64Wav, image, maximumImpulseResponseBytes)
        || ! readWavImage (image.getData(), image.getSize(), samples, rate, runningSampleRate(), wavFormat))
        return false;

    const juce::ScopedLock sl (cabinetLock);
    userImpulseResponseBuffer = std::move (samples);
    userImpulseResponseRate = rate;
    loadUserImpulseResponseBuffer();
    refreshCabinetRoute();
    return true;
}

juce::String NimbralBassAudioProcessor::userImpulseResponseAsBase64() const
{
    const juce::ScopedLock sl (cabinetLock);
    const double rate = userImpulseResponseRate > 0.0 ? userImpulseResponseRate
                      : runningSampleRate() > 0.0     ? runningSampleRate()
                                                      : 48000.0;
    return wavAsBase64 (userImpulseResponseBuffer, rate);
}

juce::String NimbralBassAudioProcessor::getPickedIRName() const
{
    const juce::ScopedLock sl (cabinetLock);
    return pickedIRName;
}

void NimbralBassAudioProcessor::refreshCabinetRoute()
{
    const juce::ScopedLock sl (cabinetLock);
    const bool fileExists = customIRFile.existsAsFile();
    customSlotHasResponse = fileExists || pickedResponse (pickedIRName) != CabinetSource::none
                            || userImpulseResponseBuffer.getNumSamples() > 0;
}

void NimbralBassAudioProcessor::loadEmbeddedResponse (CabinetSource source)
{
    const auto embedded = embeddedResponseFor (source);
    juce::AudioBuffer<float> samples;
    double rate = 0.0;

    if (readWavImage (embedded.data, embedded.size, samples, rate, 0.0, wavFormat))
        handResponseToCabinet (std::move (samples), rate, source);
}

void NimbralBassAudioProcessor::handResponseToCabinet (juce::AudioBuffer<float> response, double responseRate,
                                                       CabinetSource source)
{
    const juce::ScopedLock sl (cabinetLock);
    cabinetResponse = std::move (response);
    cabinetResponseRate = responseRate;
    cabinetResponseSeconds = responseRate > 0.0 ? cabinetResponse.getNumSamples() / responseRate : 0.0;
    cabinetSource = source;
    cabinetResponseChanged = true;

    if (cabinetBatchDepth == 0)
        flushCabinetResponse();
}

void NimbralBassAudioProcessor::flushCabinetResponse()
{
    // Before the first prepare there is no rate to play at, and during one the prepare loads
    // the response itself.
    if (! cabinetResponseChanged || ! cabinetPrepared || runningSampleRate() <= 0.0 || cabinetResponseRate <= 0.0)
        return;

    cabinetResponseChanged = false;
    submitCabinetResponse();
}

NimbralBassAudioProcessor::CabinetBatch::CabinetBatch (NimbralBassAudioProcessor& p) : processor (p)
{
    ++processor.cabinetBatchDepth;
}

NimbralBassAudioProcessor::CabinetBatch::~CabinetBatch()
{
    if (--processor.cabinetBatchDepth == 0)
        processor.flushCabinetResponse();
}

void NimbralBassAudioProcessor::submitCabinetResponse()
{
    auto copy = cabinetResponse;

    if (convolution->submitImpulseResponse (copy, cabinetResponseRate))
    {
        cabinetSubmissionWaiting = false;
        // Blocks that run crossfade it in.
        tailWatch.wake();
        return;
    }

    cabinetSubmissionWaiting = true;
    cabinetRetry.startTimer (50);
}

void NimbralBassAudioProcessor::retryCabinetSubmission()
{
    const juce::ScopedLock sl (cabinetLock);

    if (cabinetSubmissionWaiting && cabinetPrepared)
        submitCabinetResponse();

    if (! cabinetSubmissionWaiting)
        cabinetRetry.stopTimer();
}

//==============================================================================
void NimbralBassAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread. The cabinet is always reloaded later on the message thread, even for a
    // change made there: a state restore or preset load finishes its bookkeeping first,
    // and a burst of changes costs one load.
    if (parameterID == ParameterIDs::iRValue)
    {
        ++cabinetParameterChanges;
        postCabinetNotice();
    }

    if (stateLoadsRunning.load() > 0 || stateRestored.load() || isPresetChanged.exchange (true))
        return;

    if (nimbral::isMessageThread())
        onParameterChanged();
    else
        parameterChangeNotices.post (ParameterNotice::presetModified);
}

void NimbralBassAudioProcessor::postCabinetNotice() noexcept
{
    if (! cabinetNoticeQueued.exchange (true) && ! parameterChangeNotices.post (ParameterNotice::cabinetChoiceChanged))
        cabinetNoticeQueued = false;
}

juce::AudioProcessorEditor* NimbralBassAudioProcessor::createEditor()
{
    return new NimbralBassAudioProcessorEditor (*this);
}

void NimbralBassAudioProcessor::setUserPresetNames (juce::StringArray names)
{
    const juce::ScopedLock sl (userPresetNamesLock);
    userPresetNames.swapWith (names);
}

const juce::String NimbralBassAudioProcessor::getProgramName (int)
{
    const juce::ScopedLock sl (userPresetNamesLock);
    const int id = selectedPresetId;
    const int firstNew = presetNames.size() + 1, firstUser = firstNew + newPresetNames.size();
    const auto name = id >= 1 && id < firstNew ? presetNames[id - 1]
                    : id >= firstNew && id < firstUser ? newPresetNames[id - firstNew]
                    : id >= firstUser ? userPresetNames[id - firstUser]
                                      : juce::String();
    return name.isNotEmpty() ? name : juce::String ("Default");
}

void NimbralBassAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    // Written afresh in their order, whatever the tree carried.
    for (auto* attribute : StateAttributes::all)
        xml->removeAttribute (*attribute);

    {
        // One consistent set, though the message thread may be changing the cabinet.
        const juce::ScopedLock sl (cabinetLock);
        namespace a = StateAttributes;
        xml->setAttribute (a::uiWidth, uiWidth.load());
        xml->setAttribute (a::uiHeight, uiHeight.load());
        xml->setAttribute (a::customIRPath, customIRURL.toString (false));
        xml->setAttribute (a::pickedIRName, pickedIRName);
        xml->setAttribute (a::chosenIR, chosenIR.load());
        xml->setAttribute (a::isUsingCustomIR, isUsingCustomIR.load() ? 1 : 0);
        xml->setAttribute (a::selectedPresetId, selectedPresetId.load());
        xml->setAttribute (a::isPresetChanged, isPresetChanged.load() ? 1 : 0);
        xml->setAttribute (a::hasNewPresets, 1);

        if (const auto audio = userImpulseResponseAsBase64(); audio.isNotEmpty())
            xml->setAttribute (a::audioFile, audio);
    }

    nimbral::StateBlob::write (*xml, destination);
}

void NimbralBassAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = data != nullptr && sizeInBytes > 0 ? nimbral::StateBlob::read (data, (size_t) sizeInBytes) : nullptr;

    // The host's thread, possibly beside the message thread's cabinet follow-ups: see the
    // class comment.
    if (xml == nullptr)
    {
        const juce::ScopedLock sl (cabinetLock);
        selectedPresetId = 0;
        return;
    }

    // The load counts as running from here until it ends, however it ends: a count left
    // above zero (by an exception from the decoding or from a listener of the parameters)
    // would defer every cabinet follow-up and stop the preset-modified mark for good. Both
    // changes of the count are made under the cabinet lock.
    struct RunningLoad
    {
        explicit RunningLoad (NimbralBassAudioProcessor& p) : processor (p)
        {
            const juce::ScopedLock sl (processor.cabinetLock);
            ++processor.stateLoadsRunning;
        }

        ~RunningLoad()
        {
            const juce::ScopedLock sl (processor.cabinetLock);
            if (finished)
                processor.stateRestored = true;
            if (--processor.stateLoadsRunning == 0 && std::exchange (processor.cabinetFollowUpDeferred, false))
                processor.postCabinetNotice();
        }

        NimbralBassAudioProcessor& processor;
        bool finished = false;
    };
    RunningLoad running (*this);

    namespace a = StateAttributes;
    {
        const juce::ScopedLock sl (cabinetLock);

        uiWidth = xml->getIntAttribute (a::uiWidth, uiWidth);
        uiHeight = xml->getIntAttribute (a::uiHeight, uiHeight);
        customIRURL = juce::URL (xml->getStringAttribute (a::customIRPath));
        pickedIRName = xml->getStringAttribute (a::pickedIRName);
        chosenIR = xml->getIntAttribute (a::chosenIR, 1);
        isUsingCustomIR = xml->getBoolAttribute (a::isUsingCustomIR);
        isPresetChanged = xml->getBoolAttribute (a::isPresetChanged);

        // A state without hasNewPresets numbers its presets two lower (an ID so large that
        // it cannot name a preset stays as it is).
        const int id = xml->getIntAttribute (a::selectedPresetId, 2);
        hasNewPresets = xml->getBoolAttribute (a::hasNewPresets);
        selectedPresetId = hasNewPresets || id > std::numeric_limits<int>::max() - 2 ? id : id + 2;

        if (xml->hasAttribute (a::audioFile) && restoreUserImpulseResponse (xml->getStringAttribute (a::audioFile)))
            customIRURL = juce::URL();
        refreshCabinetRoute();
    }

    if (xml->hasTagName (parameters.state.getType()))
    {
        // The tree takes the parameters only: the product attributes live in the members,
        // so a later copy of the tree (a preset) never carries stale ones.
        for (auto* attribute : StateAttributes::all)
            xml->removeAttribute (*attribute);

        parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

    running.finished = true;
    tailWatch.wake();
}
}
