/*
 * Wraps the reverb chain for the host. Each block is first offered to the tail watch, which may
 * let it sleep; otherwise its input is cleaned, and it is cut into pieces no longer than the
 * prepared maximum, each going through a one- or two-channel work buffer and back. prepareToPlay
 * has to come first, because it sizes that buffer and the chain. The tail watch is given functions
 * that ask the chain for its tail and input threshold when called, so both follow the parameters.
 */
#include "products/murkvane/BrackwellProcessor.h"

#include "products/murkvane/editor/BrackwellEditor.h"

namespace murkvane
{
namespace
{
NimbralProcessorForm murkvaneForm()
{
    auto form = NimbralProcessorForm::withoutMidi ("Murkvane", createParameterLayout, getAllParameterIDs,
                                                   NimbralProcessorForm::store<PluginStateAndPresetManager>());
    // The logo's switch is the host's bypass button too: one switch, one parameter.
    form.bypassParameterID = ParameterIDs::bypass;
    return form;
}
}

BrackwellProcessor::BrackwellProcessor()
    : NimbralLegacyUpdatedProcessor (murkvaneForm()),
      mainProcessor (getParameterTree(), getWorkPhase()),
      bypass (getParameterTree().getRawParameterValue (ParameterIDs::bypass))
{
    tailWatch.setTailOfSettings ([this] (double rate) { return mainProcessor.tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([this] (double) { return mainProcessor.inaudibleInputLevel(); });
}

BrackwellProcessor::~BrackwellProcessor()
{
    holdMessageThread();
}

void BrackwellProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A maximum of 0 becomes 1 here, and a channel count of 0 becomes 1 below, so the chain is not
    // prepared for an empty block or for no channels.
    prepareFrameworkState (sampleRate, juce::jmax (1, maximumBlockSize));
    processSpec.numChannels = juce::jmax ((juce::uint32) 1, processSpec.numChannels);

    // No input channels still give one work channel, and more than two are held to two, the widest
    // buffer the chain takes.
    workBuffer.setSize (juce::jlimit (1, 2, getTotalNumInputChannels()), (int) processSpec.maximumBlockSize,
                        false, true, false);

    mainProcessor.prepareProcessor (processSpec);
    tailWatch.prepare (sampleRate);
}

void BrackwellProcessor::reset()
{
    mainProcessor.reset();
    NimbralLegacyUpdatedProcessor::reset();
}

BrackwellProcessor::Channels BrackwellProcessor::passInputThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    // Held to the channels the buffer really has, since the steps below address it by channel.
    const Channels channels { juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels()),
                              juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()) };
    if (channels.inputs == 0 || channels.outputs == 0)
        return {};

    // An output without an input may hold leftover data: with one input and two outputs, channel 1
    // is cleared.
    for (int ch = channels.inputs; ch < channels.outputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    removeNonFiniteInput (buffer, channels.inputs);
    return channels;
}

void BrackwellProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto watchedBlock = tailWatch.beginBlock (buffer, juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels()));
    if (watchedBlock.sleeps())
        return;

    // A fading tail reaches denormal values, which can be very slow to compute; they are flushed
    // to zero until this function returns.
    const juce::ScopedNoDenormals noDenormals;

    const auto [numInputs, numOutputs] = passInputThrough (buffer);

    // The input stays in the buffer and no stage runs, so every stage keeps its state.
    if (numInputs == 0 || numOutputs == 0 || bypass->load() > 0.5f)
        return;

    const int n = buffer.getNumSamples();
    // With 512 prepared, a block of 1200 runs as 512, 512 and 176. The floor of 1 keeps the loop
    // advancing.
    const int piece = juce::jmax (1, (int) processSpec.maximumBlockSize);
    for (int start = 0; start < n; start += piece)
        processPiece (buffer, start, juce::jmin (piece, n - start), numInputs, numOutputs);

    // Done before the watch's end call, so it is handed the same samples as the host.
    clearNonFiniteOutput (buffer, numOutputs);
    watchedBlock.end (buffer, numOutputs);
}

void BrackwellProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passInputThrough (buffer);
}

void BrackwellProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int length,
                                       int numInputs, int numOutputs) noexcept
{
    const int workChannels = juce::jmin (2, numInputs);
    resizeAndClearBuffer (workBuffer, workChannels, length);
    for (int ch = 0; ch < workChannels; ++ch)
        workBuffer.copyFrom (ch, 0, buffer, ch, start, length);

    mainProcessor.process (workBuffer);

    const bool stereoWork = workChannels > 1;
    buffer.copyFrom (0, start, workBuffer, 0, 0, length);

    if (numOutputs >= 2)
    {
        // A mono input leaves as dual mono.
        buffer.copyFrom (1, start, workBuffer, stereoWork ? 1 : 0, 0, length);
    }
    else if (stereoWork)
    {
        // A stereo input into a mono output: the host plays channel 0 only, so the right
        // channel is summed into it rather than dropped.
        buffer.addFrom (0, start, workBuffer, 1, 0, length);
    }
}

juce::AudioProcessorEditor* BrackwellProcessor::createEditor()
{
    return new BrackwellEditor (*this);
}
}
