#pragma once

// PENDING: a minimal stand-in for the framework's processor base (framework/processor),
// which has not landed yet. It gives BrontakProcessor the members and calls it is written
// against: the parameter tree, the process spec, the work buffer, the state forwarding, the
// MIDI-learn dispatch and the tuner feed (the last two do nothing here). Deleted when the
// framework's NimbralLegacyUpdatedProcessor lands.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace brontak
{
class NimbralLegacyUpdatedProcessor : public juce::AudioProcessor
{
public:
    NimbralLegacyUpdatedProcessor (juce::String productName, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          parameters (*this, &undoManager, "PARAMETERS", std::move (layout)),
          name (std::move (productName))
    {
    }

    const juce::String getName() const override { return name; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& block) override
    {
        if (auto xml = parameters.copyState().createXml())
            copyXmlToBinary (*xml, block);
    }

    void setStateInformation (const void* data, int size) override
    {
        if (auto xml = getXmlFromBinary (data, size))
            if (xml->hasTagName (parameters.state.getType()))
                parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannels() <= 2 && layouts.getMainInputChannels() <= 2;
    }

    void prepareFrameworkState (double sampleRate, int maximumBlockSize)
    {
        tunerSampleRate = (int) sampleRate;
        monoAvailable = getTotalNumInputChannels() > 1;
        processSpec = { sampleRate, (juce::uint32) maximumBlockSize,
                        (juce::uint32) juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()) };
    }

    void handleMidiLearnMessages (const juce::MidiBuffer&) noexcept {}
    void collectTunerSamples (juce::AudioBuffer<float>&) noexcept {}

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::dsp::ProcessSpec processSpec { 44100.0, 128, 2 };
    juce::AudioBuffer<float> workBuffer;
    int tunerSampleRate = 44100;
    bool monoAvailable = false;

private:
    juce::String name;
};
}
