#include "products/brontak/BrontakProcessor.h"

#include "products/brontak/editor/BrontakEditor.h"

#include "framework/dsp/NimbralTailTerms.h"

namespace brontak
{
namespace
{
// The mono fold sums two inputs at -6 dB (10^-0.3) so that a centred signal keeps its level.
const float monoFoldGain = std::pow (10.0f, -0.3f);

juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer)
{
    return juce::dsp::AudioBlock<float> (buffer);
}

/** For the tail: what the output limiter lets through before its envelope has risen, and
    how far the filters before the preamp can raise what the slew limiter sees. */
constexpr double loudestAllowance = 12.0, slewInputAllowance = 24.0;
/** The band maximizers' make-up in dB per step of their amount: the bass band's, the larger. */
constexpr double bandMakeUpPerStep = 3.0;
/** More than the chain can raise a small input by at any setting, in dB: the input gain,
    the octaves, the preamps' slopes at rest, the band maximizers and the output level. */
constexpr double loudestSmallSignalGain = 200.0;
/** The Linkwitz-Riley sections in series at each crossover on the band splitter's longest
    path (its preamp bypass split adds as many at the low crossover). */
constexpr int sectionsPerCrossover = 4;
}

BrontakProcessor::BrontakProcessor()
    : NimbralLegacyUpdatedProcessor (Form::newerProduct ("Brontak", &createParameterLayout, &getAllParameterIDs,
                                                        Form::store<PluginStateAndPresetManager>())),
      inputStage (getParameterTree()),
      preampStage (getParameterTree()),
      sagSlewStage (getParameterTree()),
      toneStackStage (getParameterTree()),
      filtersStage (getParameterTree()),
      splitterStage (getParameterTree()),
      bassStage (getParameterTree()),
      midStage (getParameterTree()),
      mixerStage (getParameterTree()),
      cabStage (getParameterTree(), 9.0f),
      outputStage (getParameterTree())
{
    inputStage.setWorkPhase (getWorkPhase());
    preampStage.setWorkPhase (getWorkPhase().withStagger (1));
    cabStage.setWorkPhase (getWorkPhase());
    externalIRStore.buffers.add (&userImpulseResponseBuffer);

    // The user's response reaches the cabinet whenever the store takes one (file load, state
    // load), at the rate stored with it.
    externalIRStore.onExternalIRChanged = [this] (int slot)
    {
        if (slot == 0)
            cabStage.setCustomImpulseResponse (userImpulseResponseBuffer, externalIRStore.sampleRates[0]);
    };

    auto& store = getPluginStateManager();
    store.userImpulseResponseBuffer = &userImpulseResponseBuffer;
    store.externalIRStore = &externalIRStore;

    auto& tree = getParameterTree();
    monoSwitch = tree.getRawParameterValue (ParameterIDs::mono);
    bassPreampBypass = tree.getRawParameterValue (ParameterIDs::bassPreampBypass);

    tailWatch.setTailOfSettings ([this] (double rate) { return tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([] (double) { return TailWatch::inaudibleThrough (loudestSmallSignalGain); });
    // A response the cabinet is handed is crossfaded in by blocks that run.
    cabStage.onHandedOver = [this] { tailWatch.wake(); };
}

double BrontakProcessor::tailSeconds (double rate) const noexcept
{
    namespace id = ParameterIDs;
    const auto& tree = getParameterTree();
    const auto value = [&tree] (const juce::String& parameterID)
    {
        const auto* raw = tree.getRawParameterValue (parameterID);
        return raw != nullptr ? (double) raw->load (std::memory_order_relaxed) : 0.0;
    };
    const auto on = [&value] (const juce::String& parameterID) { return value (parameterID) > 0.5; };

    const auto makeUp = bandMakeUpPerStep * juce::jmax (value (id::bassMaximizer), value (id::midMaximizer));
    const auto fall = tail::fallFrom (juce::jmax (0.0, value (id::outputLevel)) - 0.65 * value (id::outputLimiterThreshold)
                                      + makeUp + loudestAllowance);
    const auto ringing = [rate, fall] (int type, double frequency, double gainDecibels, double q)
    {
        return tail::ofFilter (type, rate, (float) frequency, (float) gainDecibels, (float) q, fall);
    };

    // The octaves run beside the dry signal: the longer of the two frames, played a frame late.
    double octave = 0.0;
    if (on (id::octaverLowOn) && value (id::octaverLowAmount) > 0.0)
        octave = 2.0 * (rate > 48000.0 ? inputStage.octaveDownShifterHighRate.getFrameSize()
                                       : inputStage.octaveDownShifter.getFrameSize());
    if (on (id::octaverHighOn) && value (id::octaverHighAmount) > 0.0)
        octave = juce::jmax (octave, 2.0 * inputStage.octaveUpShifter.getFrameSize());
    double seconds = octave / rate;

    if (on (id::preampOn))
        seconds += preampTailSeconds.load() + ringing (IIRFilterType::highPass, 120.0, 0.0, 0.75);

    seconds += GlommetSlew::secondsToSilenceFrom (juce::Decibels::decibelsToGain (juce::jmax (0.0, value (id::inputGain))
                                                                                  + slewInputAllowance));

    if (on (id::toneStackOn))
    {
        // Both forms of the selected model's stack, whichever rings longer.
        const int model = juce::jlimit (0, 2, juce::roundToInt (value (id::preampModel)));
        const juce::String* bandIDs[] { &id::toneStackLow, &id::toneStackLowMid, &id::toneStackHighMid, &id::toneStackHigh };
        const int types[] { IIRFilterType::lowShelf, IIRFilterType::peak, IIRFilterType::peak, IIRFilterType::highShelf };
        double stack = 0.0;
        for (int form = 0; form < 2; ++form)
        {
            const auto& voicing = BrontakToneStackProcessor::voicing (2 * model + form);
            double formSeconds = 0.0;
            for (size_t b = 0; b < 4; ++b)
            {
                const auto& band = voicing.bands[b];
                const auto x = value (*bandIDs[b]);
                const auto n = std::abs (x) / 12.0;
                const bool boost = x > 0.0;
                const auto gain = voicing.scaled ? n * (boost ? band.boostDepthDb : band.cutDepthDb) : x;
                const auto q = voicing.scaled ? band.baseQ + n * (boost ? band.boostQSlope : band.cutQSlope) : band.baseQ;
                formSeconds += ringing (types[b], band.frequency, gain, q);
            }
            stack = juce::jmax (stack, formSeconds);
        }
        seconds += stack;
    }

    const auto amount = value (id::brontakAmount);
    seconds += ringing (IIRFilterType::peak, 500.0, -(amount + 3.0), 0.7) + ringing (IIRFilterType::highShelf, 2000.0, amount, 1.0);
    if (on (id::gentle))
        seconds += ringing (IIRFilterType::highShelf, 1000.0, -10.0, 0.7);
    if (on (id::bright))
        seconds += ringing (IIRFilterType::highShelf, 3000.0, 10.0, 0.7);

    const auto crossover = [&] (double frequency)
    {
        return juce::jmax (ringing (IIRFilterType::lowPass, frequency, 0.0, juce::MathConstants<double>::sqrt2 / 2.0),
                           ringing (IIRFilterType::highPass, frequency, 0.0, juce::MathConstants<double>::sqrt2 / 2.0));
    };
    const auto lowSections = sectionsPerCrossover * (on (id::bassPreampBypass) ? 2 : 1);
    seconds += lowSections * crossover (value (id::bassMidSplitFreq))
             + sectionsPerCrossover * crossover (value (id::midTrebleSplitFreq));

    // The growl of the bass or the mid band: its oversampler and two 100 Hz high-passes.
    if (value (id::bassGrowl) > 0.0 || value (id::midGrowl) > 0.0)
        seconds += tail::ofOversampler (rate) + 2.0 * ringing (IIRFilterType::highPass, 100.0, 0.0, 0.7);

    return seconds + cabStage.responseSeconds();
}

BrontakProcessor::~BrontakProcessor()
{
    holdMessageThread();
}

std::array<ParameterConnectedProcessor*, 11> BrontakProcessor::stagesInOrder() noexcept
{
    return { &inputStage, &preampStage, &sagSlewStage, &toneStackStage, &filtersStage, &splitterStage,
             &bassStage, &midStage, &mixerStage, &cabStage, &outputStage };
}

void BrontakProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    prepareFrameworkState (sampleRate, juce::jmax (1, maximumBlockSize));
    processSpec.numChannels = juce::jmax ((juce::uint32) 1, processSpec.numChannels);

    // Scratch buffers are sized per block; growing them to the largest block here keeps that
    // sizing free of allocation on the audio thread.
    const int channels = (int) processSpec.numChannels, samples = (int) processSpec.maximumBlockSize;
    for (auto* b : { &workBuffer, &bassBandBuffer, &midBandBuffer, &trebleBandBuffer,
                     &bypassCleanBuffer, &bypassPreampBuffer })
        b->setSize (channels, samples, false, true, false);

    for (auto* stage : stagesInOrder())
        stage->prepareProcessor (processSpec);

    double longestPreamp = 0.0;
    for (const auto& model : preampStage.models)
        longestPreamp = juce::jmax (longestPreamp, model->tailSeconds (tail::fallFrom (loudestAllowance)));
    preampTailSeconds = longestPreamp;
    tailWatch.prepare (sampleRate);
}

void BrontakProcessor::foldOrCopyInput (const juce::AudioBuffer<float>& buffer, int numInputs)
{
    const int n = buffer.getNumSamples();

    if (numInputs >= 2 && monoSwitch->load() > 0.5f)
    {
        workBuffer.setSize (1, n, false, false, true);
        workBuffer.copyFrom (0, 0, buffer.getReadPointer (0), n, monoFoldGain);
        workBuffer.addFrom (0, 0, buffer, 1, 0, n, monoFoldGain);
        return;
    }

    const int channels = juce::jmin (2, numInputs);
    workBuffer.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        workBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
}

void BrontakProcessor::runPreampWithBassBypass()
{
    // The bass below the lower crossover skips the preamp: a low-pass copy stays clean, a
    // high-pass copy is driven, and the two (an all-pass pair) are summed again.
    splitterStage.updateFromParameters();

    splitterStage.bypassSplitter.splitAtLowCrossover (workBuffer, bypassCleanBuffer, bypassPreampBuffer);

    preampStage.process (bypassPreampBuffer);

    const int channels = workBuffer.getNumChannels(), n = workBuffer.getNumSamples();
    for (int ch = 0; ch < channels; ++ch)
    {
        workBuffer.copyFrom (ch, 0, bypassCleanBuffer, ch, 0, n);
        workBuffer.addFrom (ch, 0, bypassPreampBuffer, ch, 0, n);
    }
}

void BrontakProcessor::runBands()
{
    splitterStage.updateFromParameters();
    splitterStage.bandSplitter.split (workBuffer, bassBandBuffer, midBandBuffer, trebleBandBuffer);

    const bool bassOn = bassBandEnabled.load(), midOn = midBandEnabled.load(), trebleOn = trebleBandEnabled.load();
    if (! bassOn)   bassBandBuffer.clear();
    if (! midOn)    midBandBuffer.clear();
    if (! trebleOn) trebleBandBuffer.clear();

    if (bassOn) bassStage.processBand (bassBandBuffer);
    if (midOn)  midStage.processBand (midBandBuffer);

    mixerStage.updateFromParameters();
    auto& mix = mixerStage.bandMix;
    if (! mix.hasWeight())
        return; // the work buffer keeps the signal that entered the splitter

    mix.apply (bassBandBuffer, midBandBuffer, trebleBandBuffer);
    const int n = workBuffer.getNumSamples();
    for (int ch = 0; ch < workBuffer.getNumChannels(); ++ch)
    {
        workBuffer.copyFrom (ch, 0, bassBandBuffer, ch, 0, n);
        workBuffer.addFrom (ch, 0, midBandBuffer, ch, 0, n);
        workBuffer.addFrom (ch, 0, trebleBandBuffer, ch, 0, n);
    }
}

void BrontakProcessor::copyBack (juce::AudioBuffer<float>& buffer, int numOutputs)
{
    const int n = buffer.getNumSamples();
    const bool stereoWork = workBuffer.getNumChannels() > 1;

    buffer.copyFrom (0, 0, workBuffer, 0, 0, n);

    if (numOutputs >= 2 && buffer.getNumChannels() >= 2)
    {
        buffer.copyFrom (1, 0, workBuffer, stereoWork ? 1 : 0, 0, n);
    }
    else if (stereoWork)
    {
        // A mono output is given a two-channel buffer when the input is stereo; it plays only
        // channel 0, so the right channel is summed into it rather than dropped.
        buffer.addFrom (0, 0, workBuffer, 1, 0, n);
    }
}

void BrontakProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numInputs = getTotalNumInputChannels(), numOutputs = getTotalNumOutputChannels();
    const auto watchedBlock = tailWatch.beginBlock (buffer, numInputs);
    if (watchedBlock.sleeps())
    {
        handleMidiLearnMessages (midi);
        collectTunerSamples (buffer);
        return;
    }

    juce::ScopedNoDenormals noDenormals;
    if (numInputs == 0 || numOutputs == 0 || buffer.getNumChannels() == 0)
        return;

    const int n = buffer.getNumSamples();
    for (int ch = numInputs; ch < juce::jmin (numOutputs, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, n);

    removeNonFiniteInput (buffer, numInputs);
    handleMidiLearnMessages (midi);

    collectTunerSamples (buffer);

    foldOrCopyInput (buffer, juce::jmin (numInputs, buffer.getNumChannels()));
    const bool bypassBass = bassPreampBypass->load() > 0.5f;

    inputStage.process (workBuffer);

    if (bypassBass)
        runPreampWithBassBypass();
    else
        preampStage.process (workBuffer);

    {
        auto block = blockOf (workBuffer);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        sagSlewStage.process (context);
        toneStackStage.process (context);
        filtersStage.process (context);
    }

    runBands();

    {
        auto block = blockOf (workBuffer);
        cabStage.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    outputStage.updateFromParameters();
    outputStage.processOutput (workBuffer);

    copyBack (buffer, numOutputs);
    clearNonFiniteOutput (buffer, numOutputs);
    watchedBlock.end (buffer, numOutputs);
}

juce::AudioProcessorEditor* BrontakProcessor::createEditor()
{
    return new BrontakEditor (*this);
}
}
