#pragma once

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralOversampler.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "framework/ui/state/MessageThreadMailbox.h"
#include "products/glommet/GlommetChainStages.h"
#include "products/glommet/GlommetFilterBank.h"
#include "products/glommet/GlommetImpulseResponses.h"
#include "products/glommet/GlommetParameters.h"
#include "products/glommet/Preamp4.h"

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

    The cabinet holds one of three stock responses, one of five that belong to factory
    presets, or the user's own (from a WAV file, a state or a preset); see
    loadSelectedImpulseResponse.

    Threads:
    - processBlock runs on the audio thread: no lock, no file access, and once prepared no
      allocation (the per-block filter designs are copied into the filters' existing
      coefficient sets; a new cabinet response arrives as a finished buffer).
    - The editor's bookkeeping members below belong to the message thread; those the audio
      thread reads too are atomics. The audio thread never reads the user response, the file
      or the names: the cabinet operations (message thread or prepare) decide what the
      cabinet holds and whether it is bypassed, and hand the response over lock-free.
    - A host may save or load the state on a thread of its own while the message thread
      runs (Linux hosts do). The plain values a state carries are atomics; the cabinet's
      file, location, picked name and user response are guarded by the cabinet lock
      (getCabinetLock), which the editor holds too while it reads or writes them. A load
      writes everything the cabinet is chosen from in one step under that lock, and a
      cabinet follow-up that comes before it has also replaced the parameters waits for the
      load's end, so no follow-up acts on a half-loaded state.
    - onParameterChanged always runs on the message thread. A parameter changed on another
      thread (host automation on the audio thread) posts a notice that the processor's
      mailbox delivers there, so the editor may replace the callback at any time.
    - A change of "iRValue" from any source (host automation, a state restore, the editor)
      posts one notice too; on the message thread it reloads the cabinet through
      reloadImpulseResponseFromParameter, so the sound never depends on an open editor.
      Offline each block does that follow-up itself first, so a render hears the change
      from the same block every time. */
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

    /** The selected preset's name as the preset box lists it (IDs 1 to 10 presetNames, 11
        and 12 newPresetNames, 13 on userPresetNames); "Default" for any other ID. */
    const juce::String getProgramName (int) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The cabinet (message thread, or inside prepareToPlay). Nothing reaches the
    // convolution before the first prepare at a real rate; what was chosen until then is
    // loaded by that prepare.

    /** Chooses the cabinet response and hands it to the convolution:
        - a stored location (customIRURL, from a state) names the user's file; without one a
          user response held in memory is handed over first;
        - chosenIR 1 to 3: the stock response;
        - chosenIR 4 with a factory preset that has a response of its own (2, 3, 5, 11, 12):
          the user's file when isUsingCustomIR is set and the file exists (nothing at all
          when it is empty), else the preset's response;
        - chosenIR 4 with any other preset: the response pickedIRName names; otherwise the
          user's file when it exists (or, when it is empty, the response in memory);
        - anything else loads nothing. What is not replaced stays in the convolution. */
    void loadSelectedImpulseResponse();
    /** chosenIR takes the integer part of "iRValue", then the response is loaded. A change
        of "iRValue" calls it by itself (on the message thread, once prepared, when the
        cabinet was last chosen for another number), so an editor whose knob follows the
        parameter only refreshes its display; a button that sets chosenIR and loads before
        it moves the parameter costs no second load. */
    void reloadImpulseResponseFromParameter();
    /** Reads customIRFile (only a regular file, only as WAV), resampled to the running rate,
        into the user response and hands it over. A file that cannot be read changes
        nothing. */
    void loadUserImpulseResponseFile();
    /** Hands a copy of the user response to the convolution; with no samples the
        convolution is only reset (its response stays). */
    void loadUserImpulseResponseBuffer();
    /** The user response from JUCE's base-64 form of a WAV image (as in states and preset
        files): resampled to the running rate when its header says another rate, then
        handed over. False, with nothing changed, for text or data that is not a readable
        WAV with at least one sample. */
    bool restoreUserImpulseResponse (const juce::String& base64Wav);
    /** The user response's first channel as base-64 WAV data with its own rate in the
        header; empty text when there is none. */
    juce::String userImpulseResponseAsBase64() const;
    /** Decides again whether response 4 has anything to play (a user file that exists, a
        picked preset response, or a response in memory); without, the cabinet is bypassed
        at unity. The cabinet operations call it; an owner that changes the bookkeeping
        without them calls it too. */
    void refreshCabinetRoute();
    /** Where the response last handed to the convolution came from. */
    CabinetSource getCabinetSource() const noexcept { return cabinetSource; }
    /** Guards customIRURL, customIRFile, pickedIRName and the user response against a state
        saved or loaded on the host's thread. Never taken by the audio thread. */
    const juce::CriticalSection& getCabinetLock() const noexcept { return cabinetLock; }
    /** pickedIRName, read under the cabinet lock. */
    juce::String getPickedIRName() const;

    /** This product's parameter tree (the base holds none of its own). */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    /** One filter of the bank (tests and the editor's displays read coefficients). */
    const IIRFilterBank& getFilter (int index) const noexcept { return filterBank[(size_t) index]; }
    /** The HQ mode's oversampler latency in samples (fractional). */
    float getOversamplerLatency() const noexcept;
    /** Drive model 4. */
    const Preamp4& getPreamp() const noexcept { return preamp; }

    //==============================================================================
    juce::AudioBuffer<float> trebleBuffer, dryTrebleBuffer, bassBuffer, growlBuffer, outputBuffer;
    std::array<juce::AudioBuffer<float>, 5> driveBandBuffers;
    /** Standalone program: both channels take input channel 0. */
    juce::AudioBuffer<float> monoInputBuffer;

    juce::AudioProcessorValueTreeState parameters;

    // Editor bookkeeping: message thread, atomic where a state load writes a plain value,
    // under the cabinet lock for the cabinet's file, location and name.
    std::atomic<int> uiWidth { 1200 }, uiHeight { 500 };
    /** The solo buttons: which bands reach the output. */
    std::atomic<bool> trebleBandEnabled { true }, bassBandEnabled { true };
    /** Set once a state restore has finished, cleared by the editor; while set, parameter
        changes do not mark the preset modified. */
    std::atomic<bool> stateRestored { false };
    std::atomic<bool> isUsingCustomIR { false };
    /** Cabinet response 1 to 4 (4: the user's or the preset's own); 0 until the first prepare. */
    std::atomic<int> chosenIR { 0 };
    juce::URL customIRURL;
    juce::File customIRFile;
    juce::String pickedIRName;
    /** The current preset was modified; set from any thread, cleared by the editor. */
    std::atomic<bool> isPresetChanged { false };
    /** Written by a state load, under the cabinet lock. */
    bool hasNewPresets = false;
    juce::StringArray presetNames { "Primal", "Godzilla", "Lambskin", "Djent God", "Piri Piri",
                                    "Alligator", "CoreZone", "Lemur", "Red Zeppelin", "Symbiotic" };
    juce::StringArray newPresetNames { juce::String (juce::CharPointer_UTF8 ("D\xc3\xa4ngle")), juce::String ("Grind") };
    /** The user presets the editor last listed. Written on the message thread only, through
        setUserPresetNames, since a host may ask getProgramName on a thread of its own. */
    juce::StringArray userPresetNames;
    void setUserPresetNames (juce::StringArray names);
    std::atomic<int> selectedPresetId { 0 };

    /** Message thread only: called after a parameter change first marks the preset
        modified. The editor installs its own and puts a no-op back when it closes. */
    std::function<void()> onParameterChanged = [] {};

    /** Readers for user impulse-response files: WAV only, the one format the processor
        reads them in. */
    juce::AudioFormatManager formatManager;
    /** The user's impulse response and the rate of its samples (0: not known, taken as the
        running rate). Under the cabinet lock. */
    juce::AudioBuffer<float> userImpulseResponseBuffer;
    double userImpulseResponseRate = 0.0;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The tail of the current settings at a rate (see TailWatch); any thread. */
    double tailSeconds (double rate) const noexcept;

    /** Steps 4 onwards of the chain on at most the prepared number of samples. */
    void processChain (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept;
    void updateParameterFilters() noexcept;
    void runFilter (int index, juce::AudioBuffer<float>& buffer) noexcept;
    /** The bank filters at the positions, in that order, as one chain. */
    template <size_t N>
    void runFilters (const std::array<int, N>& positions, juce::AudioBuffer<float>& buffer) noexcept;
    void runSlewLimiter (bool hq) noexcept;

    struct DriveSettings
    {
        float driveGain, halfDriveGain;
        bool brute, hq;
    };
    /** The treble path's drive model (1 to 4) on trebleBuffer; other numbers leave it. */
    void runDriveModel (int model, const DriveSettings& settings, int numOutputs) noexcept;
    void runThreeBandModel (const DriveSettings& settings, int channels) noexcept;
    void runFiveBandModel (const DriveSettings& settings, int channels) noexcept;
    void runSingleBandModel (const DriveSettings& settings, int channels) noexcept;
    void runPreampModel() noexcept;
    /** Band buffers 0 to count - 1 take trebleBuffer's size and its channels 0 and 1. */
    void copyTrebleIntoBands (int count) noexcept;
    /** trebleBuffer becomes the sum of band buffers 0 to count - 1. */
    void sumBandsIntoTreble (int count) noexcept;
    NimbralOversampler* bandOversampler (bool hq, int index) noexcept;

    /** The cabinet on trebleBuffer, including the +9 dB that follows it. */
    void runCabinet() noexcept;

    /** Decodes an embedded response and hands it over. */
    void loadEmbeddedResponse (CabinetSource source);
    /** Keeps the response as the cabinet's and, once prepared, submits a copy to the
        convolution (during prepare, the prepare loads it itself). */
    void handResponseToCabinet (juce::AudioBuffer<float> response, double responseRate, CabinetSource source);
    void flushCabinetResponse();
    void submitCabinetResponse();
    void retryCabinetSubmission();

    /** Holds back submissions while one cabinet operation runs, so only its final choice is
        handed to the convolution. */
    struct CabinetBatch
    {
        explicit CabinetBatch (NimbralBassAudioProcessor& p);
        ~CabinetBatch();
        NimbralBassAudioProcessor& processor;
    };
    double runningSampleRate() const noexcept { return preparedSampleRate.load(); }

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

    /** "trebleGain" as last given to the preamp. */
    float lastPreampDrive = 1.0f;
    Preamp4 preamp;

    /** The bank's shared coefficients, and the filters' running states beside them. */
    std::array<IIRFilterBank, filterBankSize> filterBank;
    std::array<SectionState, filterBankSize> filterStates;

    /** The cabinet: JUCE's zero-latency convolution, which loads and swaps responses on its
        own thread. Made at prepare: it runs pieces of at most maximumConvolutionBlock
        samples (each call costs a whole partition, so shorter pieces keep host blocks
        shorter than prepared cheap) with a head four times that long and longer partitions
        after it. */
    std::unique_ptr<ConvolutionStage> convolution;
    int convolutionHeadSize = 0;
    static constexpr int maximumConvolutionBlock = 512;
    juce::WavAudioFormat wavFormat;

    // Cabinet bookkeeping of the non-audio threads (message thread and prepare), under
    // cabinetLock. The audio thread reads only the atomics.
    juce::CriticalSection cabinetLock;
    juce::AudioBuffer<float> cabinetResponse;
    double cabinetResponseRate = 44100.0;
    CabinetSource cabinetSource = CabinetSource::none;
    bool cabinetPrepared = false, cabinetResponseChanged = false, cabinetSubmissionWaiting = false;
    int cabinetBatchDepth = 0;
    /** The chosenIR the last loadSelectedImpulseResponse ran with, and the count of
        "iRValue" changes the cabinet has followed. */
    int cabinetChoice = 0;
    juce::uint32 cabinetParameterChangesFollowed = 0;
    std::atomic<double> preparedSampleRate { 0.0 };
    /** For the tail: the length of the cabinet response last handed over, and of drive
        model 4's sound past its input at the prepared rate. */
    std::atomic<double> cabinetResponseSeconds { 0.0 }, preampTailSeconds { 0.0 };

    /** Response 4 has something to play; without, the cabinet is bypassed at unity. */
    std::atomic<bool> customSlotHasResponse { false };
    /** The message thread asks the audio thread to reset the convolution. */
    std::atomic<bool> cabinetResetRequested { false };
    /** Audio thread: the last block bypassed the cabinet. */
    bool cabinetBypassed = false;

    /** Retries a submission the convolution's queue had no room for (it drains only while
        audio runs). Message thread. */
    struct RetryTimer : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override { callback(); }
    };
    RetryTimer cabinetRetry;

    /** 0: drive model 3, 1: the slew limiter, 2 to 6: the five drive bands. */
    static constexpr int numOversamplers = 7;
    std::array<std::unique_ptr<NimbralOversampler>, numOversamplers> oversamplers;

    /** Samples the buffers and oversamplers were prepared for; 0 until prepared. Longer host
        blocks are processed in pieces of this size. */
    int preparedBlockSize = 0;
    bool isStandalone = false;

    /** Reloads the cabinet for "iRValue" when the cabinet was chosen for another number.
        Message thread, or the audio thread of an offline render (where it may wait). */
    void followCabinetParameter();

    /** What a parameter change asks of the message thread. */
    enum class ParameterNotice
    {
        presetModified,
        cabinetChoiceChanged
    };
    /** Carries parameter notices from any thread to the message thread. */
    nimbral::MessageThreadMailbox<ParameterNotice, 8> parameterChangeNotices;
    /** A cabinetChoiceChanged notice is queued: a burst of "iRValue" changes posts one. */
    std::atomic<bool> cabinetNoticeQueued { false };
    /** Counts changes of "iRValue" (any thread), so a notice of changes that a prepare has
        already chosen for is let go. */
    std::atomic<juce::uint32> cabinetParameterChanges { 0 };
    /** Posts a cabinetChoiceChanged notice unless one is queued. Any thread. */
    void postCabinetNotice() noexcept;

    /** State loads under way, changed under cabinetLock. While one runs, parameter changes
        mark no preset modified (any thread reads it) and cabinet follow-ups wait. */
    std::atomic<int> stateLoadsRunning { 0 };
    /** Guards userPresetNames where it is written and where another thread reads it. */
    juce::CriticalSection userPresetNamesLock;
    /** Under cabinetLock: a follow-up came during a load, which posts it again at its end. */
    bool cabinetFollowUpDeferred = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralBassAudioProcessor)
};
}
