#pragma once

// A scripted audio device type for the settings tests, on the shell tests' fake device: its
// device names, channel names, rates and buffer sizes, whether it has separate inputs and
// outputs, which devices fail to open and what a device reports as its current rate are all
// the test's to choose. Blocks are run through it by hand, so the device manager measures
// their input level.

#include "framework/standalone/settings/NimbralDeviceSelector.h"
#include "framework/standalone/tests/StandaloneFixtures.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <optional>
#include <vector>

namespace nimbral::test
{
struct ScriptedDeviceScript
{
    juce::String typeName = "Scripted";
    bool separateInputsAndOutputs = true;
    juce::StringArray outputDevices { "Main Speakers", "Headphones" };
    juce::StringArray inputDevices { "Line In", "USB Microphone" };
    juce::StringArray outputChannelNames { "Output channel 1", "Output channel 2", "Output channel 3" };
    juce::StringArray inputChannelNames { "Input 1", "Input 2", "Input 3" };
    juce::Array<double> sampleRates { 44100.0, 48000.0, 96000.0 };
    juce::Array<int> bufferSizes { 64, 128, 256, 512 };
    /** What a device reports as its current rate instead of the rate it was opened with. */
    std::optional<double> reportedSampleRate;
    /** Devices (by output or input name) whose open fails with openError. */
    juce::StringArray devicesFailingToOpen;
    juce::String openError = "The device is busy";
    bool controlPanel = false;

    /** The running device (the shell's fake device control). */
    FakeDeviceControl control;
    class ScriptedDevice* current() const;
};

/** The shell tests' fake device with the script's names, rates, sizes and failures. */
class ScriptedDevice : public FakeAudioDevice
{
public:
    ScriptedDevice (const juce::String& outputName, const juce::String& inputName, ScriptedDeviceScript& scriptToUse)
        : FakeAudioDevice (outputName.isNotEmpty() ? outputName : inputName, scriptToUse.control),
          outputDeviceName (outputName), inputDeviceName (inputName), script (scriptToUse)
    {
        // The device manager takes its current type from the open device.
        typeName = script.typeName;
    }

    juce::StringArray getOutputChannelNames() override      { return outputDeviceName.isNotEmpty() ? script.outputChannelNames : juce::StringArray(); }
    juce::StringArray getInputChannelNames() override       { return inputDeviceName.isNotEmpty() ? script.inputChannelNames : juce::StringArray(); }
    juce::Array<double> getAvailableSampleRates() override  { return script.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override     { return script.bufferSizes; }
    double getCurrentSampleRate() override                  { return script.reportedSampleRate.value_or (FakeAudioDevice::getCurrentSampleRate()); }
    bool hasControlPanel() const override                   { return script.controlPanel; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int bufferSize) override
    {
        if (script.devicesFailingToOpen.contains (outputDeviceName) || script.devicesFailingToOpen.contains (inputDeviceName))
            return script.openError;

        return FakeAudioDevice::open (ins, outs, rate, bufferSize);
    }

    /** One block whose every active input channel carries the constant `inputValue`. */
    void renderConstantInput (float inputValue, int numSamples = 1)
    {
        juce::AudioBuffer<float> input (juce::jmax (1, numActiveInputs()), numSamples);
        juce::AudioBuffer<float> output (juce::jmax (1, numActiveOutputs()), numSamples);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), inputValue, numSamples);

        render (input, output);
    }

    const juce::String outputDeviceName, inputDeviceName;

private:
    ScriptedDeviceScript& script;
};

inline ScriptedDevice* ScriptedDeviceScript::current() const
{
    return dynamic_cast<ScriptedDevice*> (control.current);
}

class ScriptedDeviceType : public juce::AudioIODeviceType
{
public:
    explicit ScriptedDeviceType (ScriptedDeviceScript& scriptToUse)
        : juce::AudioIODeviceType (scriptToUse.typeName), script (scriptToUse) {}

    void scanForDevices() override                          { ++scans; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames && script.separateInputsAndOutputs ? script.inputDevices : script.outputDevices;
    }

    int getDefaultDeviceIndex (bool) const override         { return 0; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        auto* scripted = dynamic_cast<ScriptedDevice*> (device);

        if (scripted == nullptr)
            return -1;

        return getDeviceNames (asInput).indexOf (asInput && script.separateInputsAndOutputs ? scripted->inputDeviceName
                                                                                           : scripted->outputDeviceName);
    }

    bool hasSeparateInputsAndOutputs() const override       { return script.separateInputsAndOutputs; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return new ScriptedDevice (outputName, script.separateInputsAndOutputs ? inputName : outputName, script);
    }

    int scans = 0;

private:
    ScriptedDeviceScript& script;
};

/** The device types of a program that runs on the script's device alone. */
inline NimbralStandaloneProgram::DeviceTypeFactory scriptedDeviceTypes (ScriptedDeviceScript& script)
{
    return [&script]
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<ScriptedDeviceType> (script));
        return types;
    };
}

/** A device manager over scripted types only (the platform's are never created), opened
    with two inputs and two outputs on the first type's default devices. */
struct ScriptedDeviceManager
{
    explicit ScriptedDeviceManager (std::vector<ScriptedDeviceScript*> scripts)
    {
        for (auto* script : scripts)
            manager.addAudioDeviceType (std::make_unique<ScriptedDeviceType> (*script));

        manager.initialise (2, 2, nullptr, true);
    }

    juce::AudioDeviceManager manager;
};

/** The six metrics the settings window writes, with the window placement of an editor of
    1800 x 1000 (row 37.1025, text 23.8, label column 190, spacing 21.25, controls at 237.5,
    captions at 38). */
inline void writeWindowMetrics (NimbralDeviceSelector& selector)
{
    selector.rowHeight = 37.1025f;
    selector.textHeight = 23.8f;
    selector.labelWidth = 190.0f;
    selector.spacing = 21.25f;
    selector.controlX = 237.5f;
    selector.labelX = 38.0f;
}

inline juce::MidiDeviceInfo midiDevice (const juce::String& name, const juce::String& identifier)
{
    return juce::MidiDeviceInfo (name, identifier);
}

/** Counts the change messages a broadcaster (the device manager) sends. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override                                              { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override        { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
}
