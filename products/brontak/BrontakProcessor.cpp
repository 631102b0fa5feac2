#include "products/brontak/BrontakProcessor.h"

#include "products/brontak/editor/BrontakEditor.h"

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
}

BrontakProcessor::BrontakProcessor()
    : NimbralLegacyUpdatedProcessor (Form::newerProduct ("Brontak", &createParameterLayout, &getAllParameterIDs,
                                                        Form::store<PluginStateAndPresetManager>())
                                          .inFamilyAt (2)),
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
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels(), numOutputs = getTotalNumOutputChannels();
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
}

juce::AudioProcessorEditor* BrontakProcessor::createEditor()
{
    return new BrontakEditor (*this);
}
}
