#pragma once

#include "framework/dsp/NimbralFilterBank.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "framework/ui/state/MessageThreadMailbox.h"
#include "products/glommet/GlommetChainStages.h"
#include "products/glommet/GlommetFilterBank.h"
#include "products/glommet/GlommetParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace glommet
{
/** Glommet, the bass amplifier: the input is split into a bass and a treble band; the
    treble runs through a slew limiter, a drive model, tone filters, a limiter, a drive mix
    against its dry copy and the cabinet; the bass gets a growl side signal and a limiter;
    the bands are blended, summed by the solo switches, limited ("slam") and levelled. In HQ
    mode the slew limiter and the drive models run 4x oversampled and the oversampler's
    latency is reported at the next prepare.

    Threads:
    - processBlock runs on the audio thread: no lock, and once prepared no allocation (the
      per-block filter designs are copied into the filters' existing coefficient sets).
    - The editor's bookkeeping members below belong to the message thread; those the audio
      thread reads too are atomics.
    - onParameterChanged always runs on the message thread. A parameter changed on another
      thread (host automation on the audio thread) posts a notice that the processor's
      mailbox delivers there, so the editor may replace the callback at any time. */
class NimbralBassAudioProcessor : public NimbralLegacyUpdatedProcessor,
                                  private juce::AudioProcessorValueTreeState::Listener
{
public:
    NimbralBassAudioProcessor();
    ~NimbralBassAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NimbralLegacyUpdatedProcessor::processBlock;

    bool acceptsMidi() const override   { return false; }
    bool producesMidi() const override  { return false; }
    bool isMidiEffect() const override  { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override     { return true; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Chooses the cabinet response for chosenIR and hands it to the convolution. */
    void loadSelectedImpulseResponse();
    /** chosenIR takes the integer part of "iRValue", then the response is loaded. */
    void reloadImpulseResponseFromParameter();

    /** This product's parameter tree (the base holds none of its own). */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    /** One filter of the bank (tests and the editor's displays read coefficients). */
    const IIRFilterBank& getFilter (int index) const noexcept { return filterBank[(size_t) index]; }
    /** The HQ mode's oversampler latency in samples (fractional). */
    float getOversamplerLatency() const noexcept;

    //==============================================================================
    juce::AudioBuffer<float> trebleBuffer, dryTrebleBuffer, bassBuffer, growlBuffer, outputBuffer;
    std::array<juce::AudioBuffer<float>, 5> driveBandBuffers;
    /** Standalone program: both channels take input channel 0. */
    juce::AudioBuffer<float> monoInputBuffer;

    juce::AudioProcessorValueTreeState parameters;

    // Editor bookkeeping (message thread unless atomic).
    int uiWidth = 1200, uiHeight = 500;
    /** The solo buttons: which bands reach the output. */
    std::atomic<bool> trebleBandEnabled { true }, bassBandEnabled { true };
    /** Set by a state restore, cleared by the editor; while set, parameter changes do not
        mark the preset modified. */
    std::atomic<bool> stateRestored { false };
    bool isUsingCustomIR = false;
    /** Cabinet response 1 to 4 (4: the user's or the preset's own); 0 until the first prepare. */
    std::atomic<int> chosenIR { 0 };
    juce::URL customIRURL;
    juce::File customIRFile;
    juce::String pickedIRName;
    /** The current preset was modified; set from any thread, cleared by the editor. */
    std::atomic<bool> isPresetChanged { false };
    bool hasNewPresets = false;
    juce::StringArray presetNames { "Primal", "Godzilla", "Lambskin", "Djent God", "Piri Piri",
                                    "Alligator", "CoreZone", "Lemur", "Red Zeppelin", "Symbiotic" };
    juce::StringArray newPresetNames { juce::String (juce::CharPointer_UTF8 ("D\xc3\xa4ngle")), juce::String ("Grind") };
    juce::StringArray userPresetNames;
    int selectedPresetId = 0;

    /** Message thread only: called after a parameter change first marks the preset
        modified. The editor installs its own and puts a no-op back when it closes. */
    std::function<void()> onParameterChanged = [] {};

    juce::AudioFormatManager formatManager;
    juce::AudioBuffer<float> userImpulseResponseBuffer;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Steps 4 onwards of the chain on at most the prepared number of samples. */
    void processChain (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept;
    void updateParameterFilters() noexcept;
    void runFilter (int index, juce::AudioBuffer<float>& buffer) noexcept;
    void runSlewLimiter (bool hq) noexcept;

    struct DriveSettings
    {
        float driveGain, halfDriveGain;
        bool brute, hq;
    };
    /** The treble path's drive model (1 to 4) on trebleBuffer; other numbers leave it. */
    void runDriveModel (int model, const DriveSettings& settings, int numOutputs) noexcept;
    /** The cabinet on trebleBuffer, including the +9 dB that follows it. */
    void runCabinet() noexcept;

    struct RawParameters
    {
        std::atomic<float>* inputGain; std::atomic<float>* splitFrequency; std::atomic<float>* trebleGain;
        std::atomic<float>* hotDrive; std::atomic<float>* meltDrive; std::atomic<float>* bruteDrive;
        std::atomic<float>* driveModel; std::atomic<float>* iRValue;
        std::atomic<float>* toneLow; std::atomic<float>* toneMid; std::atomic<float>* toneHigh;
        std::atomic<float>* glommetGain; std::atomic<float>* trebleMix; std::atomic<float>* bassGain;
        std::atomic<float>* bassGrowl; std::atomic<float>* blend; std::atomic<float>* slam;
        std::atomic<float>* outputLevel; std::atomic<float>* hQValue;
    };
    RawParameters raw {};

    float sampleRate = 44100.0f;
    float lastInputGainDb = 0.0f, lastBassGainDb = 0.0f, lastGrowlGainDb = 0.0f, lastOutputGainDb = 0.0f;
    float lastTrebleMix = 1.0f, lastBlend = 0.5f;

    EnvelopeLimiter bassLimiter { bassLimiterTimes };
    EnvelopeLimiter trebleLimiter { trebleLimiterTimes };
    EnvelopeLimiter outputLimiter { outputLimiterTimes };
    SlewLimiter slewLimiter;

    std::array<IIRFilterBank, filterBankSize> filterBank;
    juce::dsp::Convolution convolution;
    /** The convolution holds a response; until then the cabinet passes the treble at unity. */
    std::atomic<bool> cabinetResponseLoaded { false };

    /** 0: drive model 3, 1: the slew limiter, 2 to 6: the five drive bands. */
    static constexpr int numOversamplers = 7;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numOversamplers> oversamplers;

    /** Samples the buffers and oversamplers were prepared for; 0 until prepared. Longer host
        blocks are processed in pieces of this size. */
    int preparedBlockSize = 0;
    bool isStandalone = false;

    /** Carries "a parameter marked the preset modified" to the message thread. */
    nimbral::MessageThreadMailbox<int, 8> parameterChangeNotices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralBassAudioProcessor)
};
}
