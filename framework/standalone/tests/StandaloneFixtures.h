#pragma once

// A fake audio device the tests run blocks through by hand, and a probe processor that
// records what the shell hands it.

#include "framework/standalone/NimbralStandaloneProgram.h"
#include "framework/ui/state/StateBlob.h"
#include "tests/support/DisplayServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace nimbral::test
{
/** Shared between a test and the fake devices the holder's device manager creates. */
struct FakeDeviceControl
{
    /** What the device reports as its buffer size; empty: the size it was opened with. */
    std::optional<int> announcedBufferSize;
    class FakeAudioDevice* current = nullptr;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, FakeDeviceControl& controlToUse)
        : juce::AudioIODevice (name, "Fake"), control (controlToUse) {}

    ~FakeAudioDevice() override
    {
        close();

        if (control.current == this)
            control.current = nullptr;
    }

    juce::StringArray getOutputChannelNames() override      { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override       { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override  { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override     { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override                     { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int bufferSize) override
    {
        activeIns = ins;
        activeOuts = outs;
        sampleRate = rate;
        openedBufferSize = bufferSize;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override                                  { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr)
            return;

        newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
        control.current = this;
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override                               { return callback != nullptr; }
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return control.announcedBufferSize.value_or (openedBufferSize); }
    double getCurrentSampleRate() override                  { return sampleRate; }
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override  { return activeIns; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

    int numActiveInputs() const                             { return activeIns.countNumberOfSetBits(); }
    int numActiveOutputs() const                            { return activeOuts.countNumberOfSetBits(); }

    /** One device block: the input buffer's channels in, the output buffer's channels out. */
    void render (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
    {
        jassert (callback != nullptr);
        callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numActiveInputs(),
                                                    output.getArrayOfWritePointers(), numActiveOutputs(),
                                                    output.getNumSamples(), {});
    }

private:
    FakeDeviceControl& control;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeIns, activeOuts;
    double sampleRate = 44100.0;
    int openedBufferSize = 256;
    bool opened = false;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (FakeDeviceControl& controlToUse)
        : juce::AudioIODeviceType ("Fake"), control (controlToUse) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override  { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override         { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override       { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return new FakeAudioDevice (outputName.isNotEmpty() ? outputName : inputName, control);
    }

private:
    FakeDeviceControl& control;
};

//==============================================================================
struct ProbeEditorShape
{
    int width = 0, height = 0; // height 0: the processor has no editor
    bool resizable = false;
    int minWidth = 200, minHeight = 150, maxWidth = 2000, maxHeight = 1500;
};

/** Stereo in and out; output = input + 0.5, so a silenced input shows as exactly 0.5. */
class ProbeProcessor : public juce::AudioProcessor
{
public:
    explicit ProbeProcessor (ProbeEditorShape shape = {})
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          editorShape (shape)
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.25f));
    }

    const juce::String getName() const override             { return "Probe"; }
    void prepareToPlay (double, int block) override         { preparedBlockSize = block; }
    void releaseResources() override                        {}
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainInputChannels() <= 2 && layout.getMainOutputChannels() <= 2;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto n = buffer.getNumSamples();

        if (blocks < (int) blockSizes.size())
        {
            blockSizes[(size_t) blocks] = n;
            firstInputs[(size_t) blocks] = n > 0 && buffer.getNumChannels() > 0 ? buffer.getSample (0, 0) : 0.0f;
        }

        ++blocks;

        for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < n; ++i)
            {
                largestInput = juce::jmax (largestInput, std::abs (samples[i]));
                samples[i] += 0.5f;
            }
        }
    }

    double getTailLengthSeconds() const override            { return 0.0; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override                   {}
    const juce::String getProgramName (int) override        { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::XmlElement root ("PARAMETERS");
        root.setAttribute ("gain", (double) gain->get());
        StateBlob::write (root, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        ++stateLoads;

        if (auto xml = StateBlob::readWithRoot (data, (size_t) juce::jmax (0, size), "PARAMETERS"))
            *gain = (float) xml->getDoubleAttribute ("gain", 0.25);
    }

    bool hasEditor() const override                         { return editorShape.height > 0; }
    juce::AudioProcessorEditor* createEditor() override;

    void forgetBlocks()
    {
        blocks = 0;
        largestInput = 0.0f;
    }

    ProbeEditorShape editorShape;
    juce::AudioParameterFloat* gain = nullptr;
    int preparedBlockSize = 0;
    int stateLoads = 0;
    int blocks = 0;
    float largestInput = 0.0f;
    std::array<int, 64> blockSizes {};
    std::array<float, 64> firstInputs {};
};

class ProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit ProbeEditor (ProbeProcessor& p) : juce::AudioProcessorEditor (p)
    {
        const auto& shape = p.editorShape;

        if (shape.resizable)
        {
            setResizable (true, false);
            setResizeLimits (shape.minWidth, shape.minHeight, shape.maxWidth, shape.maxHeight);
        }

        setSize (shape.width, shape.height);
    }

    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colours::darkgrey); }
};

inline juce::AudioProcessorEditor* ProbeProcessor::createEditor()
{
    return new ProbeEditor (*this);
}

/** A program running the probe on the fake device. */
inline NimbralStandaloneProgram probeProgram (FakeDeviceControl& control,
                                              NimbralStandaloneGeneration generation = NimbralStandaloneGeneration::newer,
                                              ProbeEditorShape shape = {})
{
    NimbralStandaloneProgram program;
    program.applicationName = "Probe";
    program.applicationVersion = "0.0.1";
    program.generation = generation;
    program.createPluginFilter = [shape] { return new ProbeProcessor (shape); };
    program.createDeviceTypes = [&control]
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<FakeAudioDeviceType> (control));
        return types;
    };
    return program;
}
}
