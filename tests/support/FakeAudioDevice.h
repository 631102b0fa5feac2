/*
 * Stands in for a sound card behind JUCE's device interfaces: the device type creates devices that
 * accept whatever they are opened with and keep the callback they are started with. No thread runs
 * here, so audio moves only when a test calls render(), on the test's own thread. The type and its
 * devices hold a reference to one FakeDeviceControl, which must outlive them; through it a test
 * sets the reported buffer size and reaches the device started last. The order is open, start,
 * render, then stop or close.
 */
#pragma once

// A fake audio device the tests run blocks through by hand: a standalone holder opened with it
// touches no sound card, and a test drives its callback block by block.

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>
#include <utility>

namespace nimbral::test
{
/** Shared between a test and the fake devices the holder's device manager creates. */
struct FakeDeviceControl
{
    /** What the device reports as its buffer size; empty: the size it was opened with. */
    std::optional<int> announcedBufferSize;
    // Not owned. Set by start() and cleared when that device is destroyed, so it still points to a
    // device that has merely been stopped.
    class FakeAudioDevice* current = nullptr;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, FakeDeviceControl& controlToUse)
        : juce::AudioIODevice (name, "Fake"), control (controlToUse) {}

    ~FakeAudioDevice() override
    {
        // The callback hears of the stop while the device still exists.
        close();

        // Another device may have started since; its entry must survive the end of this one.
        if (control.current == this)
            control.current = nullptr;
    }

    juce::StringArray getOutputChannelNames() override      { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override       { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override  { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override     { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override                     { return 256; }

    // Takes any rate, size and channel set, listed above or not; the empty string tells JUCE that
    // opening succeeded.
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
        // A null callback leaves the one already playing in place.
        if (newCallback == nullptr)
            return;

        // Told before it is stored, so the callback can prepare from the rate and size this device
        // reports before any block can reach it.
        newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
        control.current = this;
    }

    void stop() override
    {
        // Cleared before the call, so the callback hears of one stop once, even when stop(),
        // close() and the destructor follow each other.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override                               { return callback != nullptr; }
    juce::String getLastError() override                    { return {}; }
    // Changes the report alone: opened with 256 and announcing 64, the device reports 64, yet
    // render() still passes as many samples as the output buffer holds.
    int getCurrentBufferSizeSamples() override              { return control.announcedBufferSize.value_or (openedBufferSize); }
    double getCurrentSampleRate() override                  { return sampleRate; }
    int getCurrentBitDepth() override                       { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override  { return activeIns; }
    int getOutputLatencyInSamples() override                { return 0; }
    int getInputLatencyInSamples() override                 { return 0; }

    // Counts the channels opened, not the names offered: with only bit 1 set this is 1, and the
    // callback's single input is channel 0 of the buffer.
    int numActiveInputs() const                             { return activeIns.countNumberOfSetBits(); }
    int numActiveOutputs() const                            { return activeOuts.countNumberOfSetBits(); }

    /** One device block: the input buffer's channels in, the output buffer's channels out. */
    void render (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
    {
        // Needs a started device. Each buffer needs at least as many channels as are active, and
        // the input at least as many samples as the output, whose length sets the block.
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
    // Every device has index 0, the only name in the list; -1 means no device.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override       { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // The caller owns the device. The input name serves when no output is named, as one device
        // covers both directions.
        return new FakeAudioDevice (outputName.isNotEmpty() ? outputName : inputName, control);
    }

private:
    FakeDeviceControl& control;
};
}
