#pragma once

// The Mr Corvald amplifier: input conditioning, STOMP, AMP, CAB and FX sections on one work
// buffer, fed by the parameter tree through the processor's parameter listener.

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/PelmarkScreamer.h"
#include "products/corvald/dsp/PelmarkCab.h"
#include "products/corvald/dsp/PelmarkDelay.h"
#include "products/corvald/dsp/PelmarkEQ.h"
#include "products/corvald/dsp/PelmarkLimiter.h"
#include "products/corvald/dsp/PelmarkPreamps.h"
#include "products/corvald/dsp/PelmarkTC.h"
#include "products/corvald/dsp/PelmarkToneShaper.h"
#include "products/corvald/dsp/PelmarkToneStack.h"
#include "products/corvald/processor/NimbralProcessorBase.h"
#include "products/corvald/processor/PendingParameterChanges.h"

#include <array>
#include <atomic>
#include <functional>

namespace pelmark
{
/** A gain in dB reached by one linear ramp per block from the previous block's gain
    (-100 dB or lower is silence). The previous gain starts at silence, so the first block
    in which a ramp runs fades in. */
struct RampedGain
{
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float targetDecibels = 0.0f;
    float previousGain = 0.0f;
};

/** The Mr Corvald processor.

    Parameter flow: the processor listens to every parameter it uses. `parameterChanged`
    runs on whichever thread changed the parameter (editor, state load, host automation,
    MIDI). Changes of the cabinet's slots, positions and mix go straight to the cabinet,
    whose setters are atomics read by its message-thread timer; changes of the cabinet type,
    microphones and speakers reload stock grids on the message thread (handed there when
    they arrive elsewhere). Every other change is posted to `pendingChanges` and applied
    to its stage on the audio thread at the start of the next block (or in prepareToPlay),
    so the stages' setters, coefficient designs and impulse-response swaps only ever run
    where the stages process.

    Editor side (message thread): the three meters are taken with an atomic exchange
    against 0; `tunerBlockReady`, `tunerInputSilent` and `getTunerPitch` feed the tuner
    display; `onImpulseResponsesLoaded` runs on the message thread while an editor is open;
    `onMonoAvailabilityChanged` with `monoAvailable` tells the editor whether the input has
    two channels.

    Threads: construction and destruction on the message thread; processBlock takes no lock
    and, once prepared with the block size it is given, allocates nothing. */
class PelmarkAudioProcessor : public NimbralProcessorBase
{
public:
    PelmarkAudioProcessor();
    ~PelmarkAudioProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NimbralProcessorBase::processBlock;

    /** The product's editor (PelmarkAudioProcessorEditor). */
    juce::AudioProcessorEditor* createEditor() override;
    /** The editor's constructor calls it: the processor feeds the tuner and calls the editor's
        callbacks from now on. */
    void editorOpened();
    /** The editor's destructor calls it: besides the base's clean-up, the processor stops
        feeding the tuner and calling the editor's callbacks. */
    void detachEditor() override;
    bool isEditorOpen() const noexcept { return editorOpen.load(); }

    //==============================================================================
    // Parameter changes.

    /** Listens to every parameter the stages use and replays their current values into the
        stages (not "mono-on", "tuner-mute" and the speaker and microphone choices, which are
        listened to without replay). Once, at the end of construction. */
    void registerParameterListeners() override;

    /** Any thread; the value is in the parameter's own range. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Audio thread (or prepare): applies every change posted since the last call. */
    void applyPendingParameterChanges() noexcept;

    /** Stores the air amount a and designs the cabinet's air filters (peak 300 Hz, -a dB,
        Q 1.5; peak 7000 Hz, +a dB, Q 0.5). Audio thread, or while no block runs. */
    void setAirAmount (float amount);

    /** The air amount of a "cab-air" value, dB. */
    static constexpr float airAmountFor (float cabAir) noexcept { return 0.6f * cabAir; }

    /** Designs a pair of air filters for amount a at the rate: peak 300 Hz, -a dB, Q 1.5;
        peak 7000 Hz, +a dB, Q 0.5. */
    static void designAirPair (std::array<IIRFilterBank, 2>& filters, double sampleRate, float amount) noexcept;

    //==============================================================================
    // Tuner (message thread).

    /** The pitch of the tuner block in Hz, or -1. The caller then clears tunerBlockReady. */
    float getTunerPitch();

    //==============================================================================
    // Stock and user cabinet responses. Slots are numbered 0 (slot 1) and 1 (slot 2).

    /** Chooses the slot's grid from "cab-412" and the slot's microphone and speaker, and
        loads it. On the message thread it loads at once; elsewhere it asks the message
        thread to (several requests before it gets there load once, with the values then
        current). */
    void loadStockImpulseResponses (int slot);

    /** Message thread, or prepare: parses a grid's text into the slot's stock grid (under
        the cabinet's lock). Text that does not parse leaves the slot as it was; a grid that
        fails to decode leaves the slot not ready until the next successful load. */
    void loadImpulseResponseGrid (const juce::String& text, int slot);

    /** The state-loaded callback: every slot with a user response's name and folder gives it
        to the cabinet. Runs on the thread of the state load. */
    void updateCabinetsFromState();

    /** Message thread (the editor's file dialogs and drop targets): reads the file into the
        slot's user response, gives it to the cabinet, calls the slot's
        onImpulseResponseChanged, switches "cab-1-external-ir" (or "-2-") on as one gesture
        and marks the preset modified. A file that cannot be read changes nothing and gives
        false; the editor must not show it as loaded. */
    bool loadExternalImpulseResponse (const juce::String& fullPath, int slot);

    /** The first half of loadExternalImpulseResponse: on success the slot's name (the file
        name without its extension), folder (the parent folder) and audio, at 44100 Hz. */
    bool readExternalImpulseResponseFile (const juce::String& fullPath, int slot);

    /** Reads the first 4096 samples of every channel of an audio file (8192 when its rate
        is above 48000 Hz) into `destination`, resampled to `targetRate` when its rate
        differs. Refused (false, destination untouched): a relative path, a file no format
        of `formats` reads, no samples, more than `maximumFileChannels` channels, a rate
        outside `minimumFileRate`..`maximumFileRate` (which bounds the resampled length). */
    static bool readImpulseResponseFile (const juce::String& fullPath, juce::AudioBuffer<float>& destination,
                                         double targetRate, juce::AudioFormatManager& formats);

    /** The stored name or folder of slot 0, or of slot 1 for any other value. */
    juce::String getExternalImpulseResponseName (int slot);
    juce::String getExternalImpulseResponseDirectory (int slot);

    /** Message thread: a copy of the mixed response the cabinet plays, at
        `impulseResponseExportRate`; while exportThroughEqualiser is on, coloured by the
        equaliser and the air filters as their parameters now stand, designed at that rate. */
    juce::AudioBuffer<float> getImpulseResponseForExport();

    /** The cabinet has mixed both slots, so there is a response to export. */
    bool isImpulseResponseExportReady() const noexcept { return cab.areBothLoaded(); }

    /** Writes an exported response as a 24-bit mono WAV whose header states
        `impulseResponseExportRate`, replacing the file; false when it cannot be written. */
    static bool writeImpulseResponseFile (const juce::File& file, const juce::AudioBuffer<float>& response);

    static constexpr double impulseResponseExportRate = PelmarkCab::responseRate;
    static constexpr int maximumFileChannels = 8;
    static constexpr double minimumFileRate = 8000.0, maximumFileRate = 768000.0;

    /** Message thread, while an editor is installed: slot 0's or slot 1's user response was
        replaced from a file. */
    std::array<std::function<void()>, 2> onImpulseResponseChanged;

    //==============================================================================
    /** Raises a meter to a peak (audio thread). */
    static void raiseMeter (std::atomic<float>& meter, float peak) noexcept;

    static constexpr float monoFoldGain = 0.501187234f;        // 10^-0.3
    static constexpr float leadChannelTrim = 0.446683592f;     // 10^-0.35
    static constexpr float cleanChannelTrim = 11.220184543f;   // 10^1.05
    static constexpr float tubeFilterTrim = 0.668343918f;      // 10^-0.175
    static constexpr float midSwitchGainDecibels = 19.0f;
    static constexpr float compressorMasterRange = 48.0f;

    //==============================================================================
    // Stages, in the order they are built.

    ConvolutionStage midSwitchConvolution { juce::dsp::Convolution::NonUniform { 256 } };
    RmsNoiseGate noiseGate;
    RampedGain inputGain, outputGain, volumeGain, masterGain;
    juce::WavAudioFormat wavFormat;
    PelmarkScreamer screamer;
    PelmarkToneShaper transientShaper;
    PelmarkTC unifiedPreamp;
    PelmarkLeadPreamp leadPreamp;
    PelmarkCleanPreamp cleanPreamp;
    PelmarkToneStack toneStack;

    PeakCompressor powerAmpCompressor;
    float attackBase = 20.0f, attackScale = 20.0f, releaseBase = 20.0f, releaseScale = 80.0f;
    float masterFactor = 0.0f;

    IIRFilterBank tubeFilter;

    /** One stock grid per slot; filled and read on the message thread only. */
    std::array<StockGrid, 2> stockGrids;
    PelmarkCab cab;
    juce::AudioFormatManager formatManager;
    int lastHostTempo = 120;
    PelmarkEQ mainEqualiser;
    PelmarkLimiter limiter;
    PelmarkDelay delay;
    PelmarkReverb reverb;

    // Switches as the audio thread sees them (set through the pending changes).
    bool mono = false, power = false, leadChannel = true, tubeMode = false;
    bool stompOn = true, ampOn = true, cabOn = true, fxOn = true;

    std::atomic<float> inputLevel { 0.0f }, ampLevel { 0.0f }, outputLevel { 0.0f };

    /** The editor's own values, kept across editors. */
    int selectedSection = 1;
    std::atomic<bool> exportThroughEqualiser { true };

    /** Message thread, while an editor is open: the cabinet has played a response from one
        slot (false) and then from both (true). */
    std::function<void (bool bothLoaded)> onImpulseResponsesLoaded = [] (bool) {};

    float airAmount = 0.0f;
    std::array<IIRFilterBank, 2> cabAirFilters;

private:
    /** The tail of the current settings at a rate (see TailWatch); any thread. */
    double tailSeconds (double rate) const noexcept;

    struct ParameterEffect;
    static const std::array<ParameterEffect, numParameters>& parameterEffects();
    static int indexOfParameter (const juce::String& parameterID) noexcept;

    void applyParameterChange (int index, float value);
    void setCompressorMode (bool tube);
    void setMaster (float decibels);
    void designAirFilters() noexcept;
    void loadMidSwitchImpulseResponse();
    void requestStockGrid (int slot) noexcept;
    /** loadStockImpulseResponses without the thread test (the message thread, or prepare). */
    void loadStockGrid (int slot);
    void updateTempo() noexcept;
    void foldOrCopyInput (const juce::AudioBuffer<float>& buffer, int numInputs, int numSamples) noexcept;
    void runAmp() noexcept;
    void copyBack (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, int numSamples) noexcept;

    PendingParameterChanges<numParameters> pendingChanges;
    std::atomic<bool> editorOpen { false };
    std::array<std::atomic<bool>, 2> stockGridRequested {};
    nimbral::MessageThreadMailbox<int, 8> stockGridRequests;

    /** The stages' tails that prepareToPlay measures, for the tail of the settings. */
    std::atomic<double> screamerTailSeconds { 0.0 }, unifiedPreampTailSeconds { 0.0 }, channelPreampTailSeconds { 0.0 },
        midSwitchSeconds { 0.0 };

    std::atomic<float>* tunerMute = nullptr;
    std::atomic<float>* cab412Value = nullptr;
    std::array<std::atomic<float>*, 2> micValues {}, speaker212Values {}, speaker412Values {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelmarkAudioProcessor)
};
}
