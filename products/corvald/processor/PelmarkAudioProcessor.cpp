/*
 * Runs the guitar chain on a work buffer: input gain and gate, stomp stages, amp, cabinet,
 * effects, output gain. Parameter changes wait until applyPendingParameterChanges takes them at
 * the start of a block or in prepareToPlay. Stock cabinet grids are read on the message thread, in
 * prepareToPlay or before an offline block, and a flag per slot makes sure that one request is
 * served once. User responses are shared with the store under its lock. The tail watch puts silent
 * instances to sleep, using the tail length that tailSeconds adds up from the current settings.
 */
#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralTailTerms.h"
#include "products/corvald/dsp/PelmarkResponses.h"
#include "products/corvald/dsp/PelmarkStockGrids.h"
#include "products/corvald/editor/PelmarkAudioProcessorEditor.h"

#include <cmath>

namespace pelmark
{
namespace
{
// The block is a view that owns no samples, so the buffer must outlive it and must not be resized
// while it is in use.
juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer) noexcept
{
    return juce::dsp::AudioBlock<float> (buffer);
}

/** A play head's tempo as whole beats per minute; 120 without a usable position. */
int wholeTempo (juce::AudioPlayHead& playHead)
{
    // The fraction is cut off, so 120.9 gives 120. A tempo that is not finite, is below 1 or is
    // 10000 and more falls through to the default.
    if (const auto position = playHead.getPosition())
        if (const auto bpm = position->getBpm())
            if (std::isfinite (*bpm) && *bpm >= 1.0 && *bpm < 10000.0)
                return (int) *bpm;
    return 120;
}

/** For the tail: how far the output can stand above "output-gain" before the delay's echoes
    add up (the master's boost that the power amp's compressor lets through). */
constexpr double loudestAboveOutputGain = 24.0;
/** More than the chain can raise a small input by at any setting, in dB: the input gain,
    the overdrive's, preamps' and shaper's slopes at rest and the make-up gains after them. */
constexpr double loudestSmallSignalGain = 200.0;
/** The Linkwitz-Riley sections in series at each of the limiter's two crossovers. */
constexpr int limiterSectionsPerCrossover = 4;
}

void RampedGain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // The decibel target is converted on each call, so a setter only has to write targetDecibels;
    // the ramp from previousGain keeps a changed setting from clicking.
    applyBlockGainRamp (blockOf (buffer), decibelsToGainOrSilence (targetDecibels), previousGain);
}

//==============================================================================
PelmarkAudioProcessor::PelmarkAudioProcessor()
    : cab (CabinetSources { { &stockGrids[0], &stockGrids[1] },
                            [this] (int slot, juce::AudioBuffer<float>& destination)
                            {
                                // The cabinet gets its own copy, made under the lock, because a
                                // state load can replace the stored response from another thread.
                                const juce::ScopedLock sl (getStore().userImpulseResponseLock);
                                destination.makeCopyOf (getUserImpulseResponse (slot).buffer);
                            } }),
      stockGridRequests ([this] (const int& slot)
                         {
                             // An offline block may have loaded it already.
                             if (stockGridRequested[(size_t) slot].exchange (false))
                                 loadStockImpulseResponses (slot);
                         })
{
    // The instance's convolutions, a stagger (or two, or three) apart.
    const auto phase = getWorkPhase();
    cab.setWorkPhase (phase);
    midSwitchConvolution.workPhase = phase.withStagger (1);
    leadPreamp.setWorkPhase (phase.withStagger (2));
    cleanPreamp.setWorkPhase (phase.withStagger (4));
    unifiedPreamp.distortion.setWorkPhase (phase.withStagger (6));
    screamer.overdrive.setWorkPhase (phase.withStagger (8));

    midSwitchConvolution.enabled = false;
    midSwitchConvolution.extraGainOn = true;
    midSwitchConvolution.extraGainDb = midSwitchGainDecibels;
    // The response is 44100 Hz material that the convolution resamples; it is not level
    // corrected for the rate.
    midSwitchConvolution.rateCompensationOn = false;

    screamer.enabled = false;
    screamer.resetToneOnConfigure = false;
    screamer.overdrive.gainRamps = false;
    screamer.overdrive.makeUpDepth = 0.9f;
    screamer.overdrive.drive = 12.0f;
    // Called after makeUpDepth and drive are set, so that the make-up gain is worked out from
    // these values.
    screamer.overdrive.updateMakeUpGain();

    // Threshold and ratio here are those of setCompressorMode (false).
    powerAmpCompressor.setRatio (20.0f);
    powerAmpCompressor.setThreshold (-3.0f);
    powerAmpCompressor.setAttack (attackBase);
    powerAmpCompressor.setRelease (releaseBase);

    // These pointers to the live values must be set before registerParameterListeners replays the
    // parameters, because loadStockGrid dereferences them. They also spare the audio thread a
    // lookup by ID.
    auto& tree = getParameterTree();
    tunerMute = tree.getRawParameterValue (ids::tunerMute);
    cab412Value = tree.getRawParameterValue (ids::cab412);
    micValues = { tree.getRawParameterValue (ids::cab1Mic), tree.getRawParameterValue (ids::cab2Mic) };
    speaker212Values = { tree.getRawParameterValue (ids::cab1Speaker212), tree.getRawParameterValue (ids::cab2Speaker212) };
    speaker412Values = { tree.getRawParameterValue (ids::cab1Speaker412), tree.getRawParameterValue (ids::cab2Speaker412) };

    registerParameterListeners();

    noiseGate.setRatio (50.0f);
    noiseGate.setAttack (30.0f);
    noiseGate.setRelease (150.0f);

    formatManager.registerBasicFormats();
    collectsSilentInput = true;

    {
        const juce::ScopedLock sl (getStore().userImpulseResponseLock);
        for (int slot = 0; slot < 2; ++slot)
            getUserImpulseResponse (slot).buffer.clear();
    }

    // The cabinet's notice is passed on only while an editor is open.
    cab.onImpulseResponsesLoaded = [this] (bool both)
    {
        if (editorOpen.load())
            onImpulseResponsesLoaded (both);
    };

    // The callback captures this, which is why the destructor replaces it.
    getStore().onStateLoaded = [this] { updateCabinetsFromState(); };
    tailWatch.setTailOfSettings ([this] (double rate) { return tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([] (double) { return TailWatch::inaudibleThrough (loudestSmallSignalGain); });
}

// Adds up the ring-out of the stages that are switched on. They run in series, so the sum of their
// times is used rather than the longest. Settings come from the parameter tree, not from the
// stages, except for the tails cached in prepareToPlay, the cabinet's mixed length and the delay's
// current time. Filter frequencies, gains and Qs written out here must stay equal to those the
// stages use.
double PelmarkAudioProcessor::tailSeconds (double rate) const noexcept
{
    const auto& tree = getParameterTree();
    const auto value = [&tree] (const char* parameterID)
    {
        // An ID the tree does not know reads as 0, and so as switched off.
        const auto* raw = tree.getRawParameterValue (parameterID);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    };
    const auto on = [&value] (const char* parameterID) { return value (parameterID) > 0.5f; };

    const bool fx = on (ids::fxOn);
    const bool echoes = fx && on (ids::fxDelayOn);
    const auto feedbackAmount = echoes ? value (ids::fxDelayFeedback) : 0.0f;
    // The fall is how many decibels a tail has to drop. With "output-gain" at 0 and no echoes it
    // starts from 24; at 12 it starts from 36, the figure prepareToPlay uses for the cached tails.
    const auto fall = tail::fallFrom (value (ids::outputGain) + loudestAboveOutputGain
                                      + (echoes ? PelmarkDelay::resonanceDecibels (feedbackAmount) : 0.0));
    const auto ringing = [rate, fall] (int type, float frequency, float gainDecibels, float q)
    {
        return tail::ofFilter (type, rate, frequency, gainDecibels, q, fall);
    };

    double seconds = 0.0;
    if (on (ids::stompOn))
    {
        if (on (ids::overdriveOn))
            seconds += screamerTailSeconds.load();
        if (on (ids::transientShaperOn))
            seconds += ringing (IIRFilterType::highShelf, 1000.0f, 12.0f, 1.0f);
        if (on (ids::tcOn))
            seconds += unifiedPreampTailSeconds.load()
                     + ringing (IIRFilterType::lowShelf, PelmarkTC::bassFrequency, value (ids::tcBass), PelmarkTC::shelfQ)
                     + ringing (IIRFilterType::highShelf, PelmarkTC::trebleFrequency, value (ids::tcTreble), PelmarkTC::shelfQ);
    }

    if (on (ids::ampOn) && on (ids::power))
    {
        using T = PelmarkToneStack;
        const auto bass = value (ids::tonestackBass), mid = value (ids::tonestackMid), treble = value (ids::tonestackTreble);
        // The preamp term is the longer of the two channels, so the selected channel is not looked
        // up. The mid switch's response is counted whether the switch is on or off, which can only
        // lengthen the estimate.
        seconds += channelPreampTailSeconds.load() + midSwitchSeconds.load()
                 + ringing (IIRFilterType::lowShelf, T::bassFrequency, bass, T::qFor (bass, T::bassQSlope, T::bassQBase))
                 + ringing (IIRFilterType::peak, on (ids::tonestackMidSwitch) ? T::midFrequencyOn : T::midFrequencyOff, mid,
                            T::qFor (mid, T::midQSlope, T::midQBase))
                 + ringing (IIRFilterType::highShelf, T::trebleFrequency, treble, T::qFor (treble, T::trebleQSlope, T::trebleQBase))
                 + 2.0 * ringing (IIRFilterType::highPass, 40.0f, 0.0f, 0.7f);
        // Same frequency, gain and Q as tubeFilter gets in prepareToPlay.
        if (on (ids::diodeTube))
            seconds += ringing (IIRFilterType::lowShelf, 1500.0f, 3.0f, 0.4f);
    }

    if (on (ids::cabOn))
    {
        // The two peaks mirror designAirPair: the low one takes the negated amount, the high one
        // the amount itself.
        const auto air = airAmountFor (value (ids::cabAir));
        seconds += cab.getMixedSeconds() + ringing (IIRFilterType::peak, 300.0f, -air, 1.5f)
                 + ringing (IIRFilterType::peak, 7000.0f, air, 0.5f);
    }

    // What follows belongs to the effects section and adds nothing while that is off.
    if (! fx)
        return seconds;

    if (on (ids::fxEqOn))
    {
        seconds += ringing (IIRFilterType::highPass, value (ids::fxEqHp), 0.0f, PelmarkEQ::filterQ)
                 + ringing (IIRFilterType::lowPass, value (ids::fxEqLp), 0.0f, PelmarkEQ::filterQ);
        // The order must match PelmarkEQ::bandFrequencies, since one index picks both the value
        // and the frequency.
        const char* const bandIDs[] { ids::fxEq31, ids::fxEq63, ids::fxEq125, ids::fxEq250, ids::fxEq500,
                                      ids::fxEq1k, ids::fxEq2k, ids::fxEq4k, ids::fxEq8k, ids::fxEq16k };
        for (size_t band = 0; band < (size_t) PelmarkEQ::numBands; ++band)
        {
            const auto design = PelmarkEQ::bandDesignFor (value (bandIDs[band]));
            seconds += ringing (IIRFilterType::peak, PelmarkEQ::bandFrequencies[band], design.gainDecibels, design.q);
        }
    }

    // Each crossover counts four sections in series, so the term is 4 * (tail at 80 Hz + tail at
    // 250 Hz).
    if (on (ids::fxLimiterOn) && value (ids::fxLimiterLowEnd) > 0.0f)
        seconds += limiterSectionsPerCrossover * (ringing (IIRFilterType::highPass, 80.0f, 0.0f, 0.7071f)
                                                  + ringing (IIRFilterType::highPass, 250.0f, 0.0f, 0.7071f));

    // The time is asked of the delay itself, so a tempo-synced time set by updateTempo is
    // included.
    if (echoes)
        seconds += PelmarkDelay::tailSeconds (delay.getDelayInSamples() / rate, feedbackAmount, value (ids::fxDelayHp),
                                              value (ids::fxDelayLp), rate, fall);

    if (on (ids::fxReverbOn))
        seconds += PelmarkReverb::tailSeconds (value (ids::fxReverbSize), value (ids::fxReverbPreDelay), value (ids::fxReverbHp),
                                               value (ids::fxReverbLp), rate, fall);

    return seconds;
}

PelmarkAudioProcessor::~PelmarkAudioProcessor()
{
    // Holding the message thread keeps its callbacks from running into a half-destroyed object.
    // The store and the tree belong to the base class and outlive this class's members, so both
    // must let go of this object first.
    holdMessageThread();
    getStore().onStateLoaded = [] {};

    auto& tree = getParameterTree();
    for (const auto& row : parameterTable)
        tree.removeParameterListener (row.id, this);
}

//==============================================================================
void PelmarkAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A host's block size of 0 is raised to 1, and the channel count is held to 1 or 2, before any
    // stage sees the spec.
    prepareFrameworkState (sampleRate, juce::jmax (1, maximumBlockSize));
    processSpec.numChannels = (juce::uint32) juce::jlimit (1, 2, (int) processSpec.numChannels);
    const auto spec = processSpec;

    // The tuner block holds every second sample.
    pitchDetector.sampleRate = (float) (int) (sampleRate * 0.5);

    // Nothing processes now, so the stages may take what changed since the last block.
    applyPendingParameterChanges();

    noiseGate.reset();
    noiseGate.prepare (spec);
    noiseGate.reset();

    screamer.configure (spec);
    unifiedPreamp.prepare (spec);
    transientShaper.prepare (spec);
    leadPreamp.prepare (spec);
    cleanPreamp.prepare (spec);
    toneStack.prepare (spec);

    powerAmpCompressor.reset();
    powerAmpCompressor.prepare (spec);
    powerAmpCompressor.reset();

    // The response and its rate must be in place before prepareAndLoad uses them.
    loadMidSwitchImpulseResponse();
    midSwitchConvolution.prepareAndLoad (spec);

    prepareIIRFilter (tubeFilter, spec);
    setIIRFilterCoefficients (tubeFilter, IIRFilterType::lowShelf, spec.sampleRate, 1500.0f, 3.0f, 0.4f);

    for (auto& f : cabAirFilters)
        prepareIIRFilter (f, spec);
    designAirFilters();

    // A processor built off the message thread (or whose grid settings moved there) asked
    // that thread for its grids, which may not have arrived yet; the cabinet plays from the
    // first block, so they are read here, and the request is taken so that the message
    // thread does not read them again.
    for (int slot = 0; slot < 2; ++slot)
        if (stockGridRequested[(size_t) slot].exchange (false) || ! cab.isGridReady (slot))
            loadStockGrid (slot);
    // Comes after the grids are read, so that the cabinet is prepared with them.
    cab.prepareCabinet (spec);

    mainEqualiser.prepare (spec);
    limiter.prepareLimiter (spec);
    delay.prepareDelay (spec);
    reverb.prepareReverb (spec);

    // The stages' own tails at the loudest the output can be before the delay.
    const auto fall = tail::fallFrom (12.0 + loudestAboveOutputGain);
    // Kept in atomics so that tailSeconds, which may run later for any change of settings, only
    // has to read them.
    screamerTailSeconds = screamer.tailSeconds (fall);
    unifiedPreampTailSeconds = unifiedPreamp.distortion.tailSeconds (fall);
    // Either channel may be selected later without another prepare, so the longer tail is kept.
    channelPreampTailSeconds = juce::jmax (leadPreamp.tailSeconds (fall), cleanPreamp.tailSeconds (fall));
    // Measured in the response's own samples at its own rate, so the result in seconds does not
    // depend on the session rate.
    midSwitchSeconds = tail::ofResponse (midSwitchConvolution.impulseResponse.getNumSamples(), midSwitchConvolution.irSampleRate);

    // Resized only when the shape is wrong, so samples already collected survive another prepare.
    if (tunerBuffer.getNumChannels() != 1 || tunerBuffer.getNumSamples() != tunerBlockSize)
        tunerBuffer.setSize (1, tunerBlockSize);

    // Sized here for the largest block and channel count, before audio starts, since
    // foldOrCopyInput asks for its size again in each block.
    workBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    tailWatch.prepare (sampleRate);
}

void PelmarkAudioProcessor::loadMidSwitchImpulseResponse()
{
    const auto response = responses::midSwitch();
    readEmbeddedWav (response.data, (size_t) response.size, midSwitchConvolution.impulseResponse, 44100.0, wavFormat);
    midSwitchConvolution.irSampleRate = 44100.0;
}

//==============================================================================
void PelmarkAudioProcessor::raiseMeter (std::atomic<float>& meter, float peak) noexcept
{
    // Keeps the highest peak over several blocks, since a lower one never replaces it. A NaN peak
    // fails the comparison and leaves the meter alone.
    if (peak > meter.load (std::memory_order_relaxed))
        meter.store (peak, std::memory_order_relaxed);
}

void PelmarkAudioProcessor::updateTempo() noexcept
{
    auto* playHead = getPlayHead();
    // Without a play head the last known tempo stays in force.
    if (playHead == nullptr)
        return;

    const auto tempo = wholeTempo (*playHead);
    // Whole numbers are compared, so a drift from 120.2 to 120.9 does not recompute the delay
    // time.
    if (tempo == lastHostTempo)
        return;

    lastHostTempo = tempo;
    delay.setTempo (tempo);
    delay.applyTime();
    // A synced delay's time is part of the tail.
    tailWatch.wake();
}

void PelmarkAudioProcessor::foldOrCopyInput (const juce::AudioBuffer<float>& buffer, int numInputs, int n) noexcept
{
    // A mono input gives a work buffer of one channel, and the stages then process just that one.
    const auto channels = juce::jmin (2, numInputs);
    resizeAndClearBuffer (workBuffer, channels, n);

    if (channels > 1 && mono)
    {
        // Both channels become (left + right) * monoFoldGain. The copy overwrites and must come
        // before the add.
        for (int ch = 0; ch < 2; ++ch)
        {
            workBuffer.copyFrom (ch, 0, buffer.getReadPointer (0), n, monoFoldGain);
            workBuffer.addFrom (ch, 0, buffer, 1, 0, n, monoFoldGain);
        }
        return;
    }

    for (int ch = 0; ch < channels; ++ch)
        workBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
}

void PelmarkAudioProcessor::runAmp() noexcept
{
    // The context works in place on workBuffer, so the stages and the gains applied directly to
    // the buffer see each other's results in the order written.
    auto block = blockOf (workBuffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    if (leadChannel)
    {
        leadPreamp.process (context);
        workBuffer.applyGain (leadChannelTrim);
    }
    else
    {
        cleanPreamp.process (context);
        workBuffer.applyGain (cleanChannelTrim);
    }

    midSwitchConvolution.process (context);
    toneStack.process (context);

    // The volume gain applies to the lead channel alone; the master gain follows for both.
    if (leadChannel)
        volumeGain.process (workBuffer);
    masterGain.process (workBuffer);

    if (tubeMode)
    {
        processIIRFilter (tubeFilter, block);
        workBuffer.applyGain (tubeFilterTrim);
    }

    powerAmpCompressor.process (context);
    // Metered after the compressor, so the reading includes its gain reduction.
    raiseMeter (ampLevel, workBuffer.getMagnitude (0, workBuffer.getNumSamples()));
}

void PelmarkAudioProcessor::copyBack (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, int n) noexcept
{
    buffer.copyFrom (0, 0, workBuffer, 0, 0, n);

    if (buffer.getNumChannels() < 2)
        return;

    // With two inputs the second processed channel goes out as it is. With one input and two
    // outputs the single processed channel is copied to both sides.
    if (numInputs > 1 && workBuffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, workBuffer, 1, 0, n);
    else if (numInputs == 1 && numOutputs == 2)
        buffer.copyFrom (1, 0, workBuffer, 0, 0, n);
}

void PelmarkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto watchedBlock = tailWatch.beginBlock (buffer, numInputs);
    const juce::ScopedNoDenormals noDenormals;

    // A learn flag the editor left set when it closed would keep the MIDI map from acting
    // on that kind of message; without an editor nobody learns.
    if (! editorOpen.load() && (learnProgramChange.load() || learnController.load()))
    {
        learnProgramChange = false;
        learnController = false;
    }

    handleMidiLearnMessages (midi);

    // Asleep the meters stay where silence leaves them, and a change of settings wakes the
    // instance for the next block, which applies it.
    if (watchedBlock.sleeps())
    {
        // The tempo is still followed while asleep, because a new tempo changes a synced delay's
        // tail and wakes the instance.
        updateTempo();
        if (editorOpen.load())
            collectTunerSamples (buffer);
        return;
    }

    // Taken before any stage runs, so that one set of settings holds for the whole block.
    applyPendingParameterChanges();

    // Offline a grid asked of the message thread is loaded here, before the block, so that
    // the cabinet (which then rebuilds its mix itself) hears it from the same block of every
    // render.
    if (watchedBlock.rendersOffline())
        for (int slot = 0; slot < 2; ++slot)
            if (stockGridRequested[(size_t) slot].exchange (false))
                loadStockGrid (slot);

    const auto n = buffer.getNumSamples();

    // With no input or no output there is nothing to process, and the meters are zeroed so that
    // they do not hold an old peak.
    if (numInputs < 1 || numOutputs < 1)
    {
        inputLevel = 0.0f;
        ampLevel = 0.0f;
        outputLevel = 0.0f;
        return;
    }

    // Outputs beyond the inputs may arrive holding leftover data, so they are cleared.
    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, n);

    // Must precede the stages: one NaN in a recursive filter's state would stay there for the
    // blocks that follow.
    removeNonFiniteInput (buffer, numInputs);
    updateTempo();

    // Collected before the mute below, so the tuner still hears the input while the output is
    // silent, and ahead of the input gain.
    if (editorOpen.load())
        collectTunerSamples (buffer);

    if (tunerMute->load() > 0.5f)
    {
        buffer.clear();
        return;
    }

    foldOrCopyInput (buffer, numInputs, n);
    auto block = blockOf (workBuffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    inputGain.process (workBuffer);
    noiseGate.process (context);
    // The input meter reads after both the input gain and the gate, so a closed gate shows as a
    // low level.
    raiseMeter (inputLevel, workBuffer.getMagnitude (0, n));

    if (stompOn)
    {
        screamer.process (context);
        transientShaper.process (context);
        unifiedPreamp.process (context);
    }

    // The amp needs both its section switch and its power switch; otherwise the signal passes it
    // unchanged.
    if (ampOn && power)
        runAmp();

    if (cabOn)
    {
        cab.process (context);
        if (airAmount != 0.0f)
            processIIRFilters (block, { &cabAirFilters[0], &cabAirFilters[1] });
    }

    if (fxOn)
    {
        mainEqualiser.process (context);
        limiter.processBuffer (workBuffer);
        delay.processBuffer (workBuffer);
        reverb.processBuffer (workBuffer);
    }

    outputGain.process (workBuffer);

    // The result is cleaned of non-finite samples before it is metered, so the meter sees what the
    // host receives.
    copyBack (buffer, numInputs, numOutputs, n);
    clearNonFiniteOutput (buffer, numOutputs);
    raiseMeter (outputLevel, buffer.getMagnitude (0, n));
    watchedBlock.end (buffer, numOutputs);
}

//==============================================================================
juce::AudioProcessorEditor* PelmarkAudioProcessor::createEditor()
{
    return new PelmarkAudioProcessorEditor (*this);
}

void PelmarkAudioProcessor::editorOpened()
{
    // The tuner is fed while an editor is open.
    editorOpen = true;
    tunerVisible = true;
}

void PelmarkAudioProcessor::detachEditor()
{
    // Cleared before the base class detaches the editor, so that load notices from the cabinet are
    // no longer forwarded during the detach.
    editorOpen = false;
    NimbralProcessorBase::detachEditor();
}

float PelmarkAudioProcessor::getTunerPitch()
{
    // Reads the decimated block, which is why the detector's rate is half the session's.
    return pitchDetector.detectPitch (tunerBuffer.getReadPointer (0));
}

//==============================================================================
void PelmarkAudioProcessor::setAirAmount (float amount)
{
    // At 0 dB both peaks are exact identities and are skipped; they start again from rest.
    if (airAmount == 0.0f && amount != 0.0f)
        for (auto& f : cabAirFilters)
            f.reset();

    // Must be stored first, because designAirFilters reads the member.
    airAmount = amount;
    designAirFilters();
}

void PelmarkAudioProcessor::designAirFilters() noexcept
{
    designAirPair (cabAirFilters, processSpec.sampleRate, airAmount);
}

void PelmarkAudioProcessor::designAirPair (std::array<IIRFilterBank, 2>& filters, double rate, float amount) noexcept
{
    // An amount of 3 cuts 3 dB at 300 Hz and lifts 3 dB at 7000 Hz; a negative amount does the
    // reverse.
    setIIRFilterCoefficients (filters[0], IIRFilterType::peak, rate, 300.0f, -amount, 1.5f);
    setIIRFilterCoefficients (filters[1], IIRFilterType::peak, rate, 7000.0f, amount, 0.5f);
}

// Sets the compressor's character and keeps the bases and scales for setMaster to reuse. With
// masterFactor at 0.5, tube mode gives attack 80 + 80 * 0.5 = 120 and release 200 + 100 * 0.5 =
// 250; the other mode gives 30 and 60. The flag also switches the tube filter in runAmp.
void PelmarkAudioProcessor::setCompressorMode (bool tube)
{
    tubeMode = tube;
    attackBase = tube ? 80.0f : 20.0f;
    releaseBase = tube ? 200.0f : 20.0f;
    attackScale = tube ? 80.0f : 20.0f;
    releaseScale = tube ? 100.0f : 80.0f;

    powerAmpCompressor.setThreshold (tube ? -6.0f : -3.0f);
    powerAmpCompressor.setRatio (tube ? 30.0f : 20.0f);
    powerAmpCompressor.setAttack (attackBase + attackScale * masterFactor);
    powerAmpCompressor.setRelease (releaseBase + releaseScale * masterFactor);
}

void PelmarkAudioProcessor::setMaster (float decibels)
{
    // Maps the master onto 0 to 1 over compressorMasterRange: 0 dB gives 0.5, and plus or minus
    // half the range gives 1 or 0. A higher master therefore means slower attack and release.
    const auto m = (compressorMasterRange * 0.5f + decibels) / compressorMasterRange;
    if (m != masterFactor)
    {
        masterFactor = m;
        powerAmpCompressor.setAttack (attackBase + attackScale * m);
        powerAmpCompressor.setRelease (releaseBase + releaseScale * m);
    }
    masterGain.targetDecibels = decibels;
}

//==============================================================================
void PelmarkAudioProcessor::requestStockGrid (int slot) noexcept
{
    // The flag goes up before the post, so the handler always finds it set. While it is up,
    // further requests merge into the pending one, which loses nothing because loadStockGrid reads
    // the parameters when it runs. If the post fails, the flag is taken back so that a later
    // request can try again.
    auto& requested = stockGridRequested[(size_t) slot];
    if (! requested.exchange (true) && ! stockGridRequests.post (slot))
        requested = false;
}

void PelmarkAudioProcessor::loadStockImpulseResponses (int slot)
{
    slot = juce::jlimit (0, 1, slot);

    // Off the message thread the load is only requested; on it, the grid is read at once.
    if (! nimbral::isMessageThread())
    {
        requestStockGrid (slot);
        return;
    }

    loadStockGrid (slot);
}

void PelmarkAudioProcessor::loadStockGrid (int slot)
{
    // Reads the parameters as they are now. The 4x12 switch decides which of the slot's two
    // speaker choices counts, and choice values are indices held as floats.
    const auto is412 = cab412Value->load() > 0.5f;
    const auto mic = (int) micValues[(size_t) slot]->load();
    const auto speaker = (int) (is412 ? speaker412Values : speaker212Values)[(size_t) slot]->load();
    loadImpulseResponseGrid (stockGridText (stockGridName (is412, mic, speaker)), slot);
}

void PelmarkAudioProcessor::loadImpulseResponseGrid (const juce::String& text, int slot)
{
    slot = juce::jlimit (0, 1, slot);
    const auto root = juce::parseXML (text);
    // Text that does not parse leaves the slot's present grid in place.
    if (root == nullptr)
        return;

    // The cabinet holds pointers to stockGrids from construction, so the grid is rewritten only
    // inside refillGrid. The lambda captures locals by reference and must run before this call
    // returns.
    cab.refillGrid (slot, [&] { return readStockGrid (*root, stockGrids[(size_t) slot], wavFormat); });
}

void PelmarkAudioProcessor::updateCabinetsFromState()
{
    auto& store = getStore();
    // Held over both slots so that they are taken from the same state. The lock is re-entrant, so
    // the cabinet's source callback can take it again on this thread.
    const juce::ScopedLock sl (store.userImpulseResponseLock);

    // A slot without a user response is skipped.
    for (int slot = 0; slot < 2; ++slot)
        if (getUserImpulseResponse (slot).hasSource())
            cab.updateExternalImpulseResponse (slot);
}
}
