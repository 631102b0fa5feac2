#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A stereo gain with one parameter and its value in the state: the smallest plug-in that
    exercises the host helper. Built with a MIDI input too (the bundle's own flag), which it
    takes and ignores: what a wrapper costs a product that takes MIDI, beside one that does not. */
class TestGainProcessor final : public juce::AudioProcessor
{
public:
    explicit TestGainProcessor (bool takesMidi = false);

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override                     { return true; }
    const juce::String getName() const override         { return "Nimbral Test Gain"; }
    bool acceptsMidi() const override                   { return midiInput; }
    bool producesMidi() const override                  { return false; }
    double getTailLengthSeconds() const override        { return 0.0; }
    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override    { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;

    juce::AudioProcessorValueTreeState parameters;

private:
    const bool midiInput;
    /** Set by a restored state whose root has allocatesInProcessBlock="1": processBlock then
        allocates and frees a buffer, so that a test can show the calls made inside a loaded
        bundle are counted. Any other state clears it. */
    std::atomic<bool> allocatesInProcessBlock { false };
};
