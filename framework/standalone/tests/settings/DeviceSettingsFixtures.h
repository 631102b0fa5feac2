#pragma once

// A scripted audio device type for the settings tests: its device names, channel names,
// rates and buffer sizes, whether it has separate inputs and outputs, which devices fail to
// open and what a device reports as its current rate are all the test's to choose. Blocks
// are run through it by hand (render), so the device manager measures their input level.

#include "framework/standalone/settings/NimbralDeviceSelector.h"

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

    class ScriptedDevice* current = nullptr;
};

class ScriptedDevice : public juce::AudioIODevice
{
public:
    ScriptedDevice (const juce::String& outputName, const juce::String& inputName, ScriptedDeviceScript& scriptToUse)
        : juce::AudioIODevice (outputName.isNotEmpty() ? outputName : inputName, scriptToUse.typeName),
          outputDeviceName (outputName), inputDeviceName (inputName), script (scriptToUse)
    {
    }

    ~ScriptedDevice() override
    {
        close();

        if (script.current == this)
            script.current = nullptr;
    }

    juce::StringArray getOutputChannelNames() override      { return outputDeviceName.isNotEmpty() ? script.outputChannelNames : juce::StringArray(); }
    juce::StringArray getInputChannelNames() override       { return inputDeviceName.isNotEmpty() ? script.inputChannelNames : juce::StringArray(); }
    juce::Array<double> getAvailableSampleRates() override  { return script.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override     { return script.bufferSizes; }
    int getDefaultBufferSize() override                     { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int bufferSize) override
    {
        if (script.devicesFailingToOpen.contains (outputDeviceName) || script.devicesFailingToOpen.contains (inputDeviceName))
            return script.openError;

        activeIns = ins;
        activeOuts = outs;
        sampleRate = rate;
        currentBufferSize = bufferSize;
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
        script.current = this;
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override                               { return callback != nullptr; }
    juce::String getLastError() override                    { return {}; }
    int getCurrentBufferSizeSamples() override              { return currentBufferSize; }
    double getCurrentSampleRate() override                  { return script.reportedSampleRate.value_or (sampleRate); }
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override  { return activeIns; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }
    bool hasControlPanel() const override                   { return script.controlPanel; }

    /** One block whose every active input channel carries the constant `inputValue`. */
    void renderConstantInput (float inputValue, int numSamples = 1)
    {
        if (callback == nullptr)
            return;

        const auto numIns = activeIns.countNumberOfSetBits();
        const auto numOuts = activeOuts.countNumberOfSetBits();
        juce::AudioBuffer<float> input (juce::jmax (1, numIns), numSamples), output (juce::jmax (1, numOuts), numSamples);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), inputValue, numSamples);

        output.clear();
        callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numIns,
                                                    output.getArrayOfWritePointers(), numOuts, numSamples, {});
    }

    const juce::String outputDeviceName, inputDeviceName;

private:
    ScriptedDeviceScript& script;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeIns, activeOuts;
    double sampleRate = 44100.0;
    int currentBufferSize = 256;
    bool opened = false;
};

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
