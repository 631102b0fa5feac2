#pragma once

// Tessaro's audio processor: input stage, octaver, pedals, five preamp models, modulation and
// time effects, power amp and the four-slot cabinet, equaliser with tone matching, output
// compressor and limiter, and the state the host saves.
//
// Threads and hand-overs:
//  - audio thread: processBlock. In real time it never locks or allocates once prepared. At
//    the start of each block it runs the coefficient and dynamics updates that were requested
//    (by the editor, a state load, or because a parameter they depend on moved) and loads the
//    impulse responses the message thread handed over. Offline (see NimbralRenderMode.h) it
//    first does the timer's work itself, under responseLock, and the convolutions build what
//    it loads before the block plays, so that a render hears a change from the same block
//    every time.
//  - message thread: construction, prepare/release (as hosts call them), the 100 ms timer
//    (cabinet remix, responses that follow parameters), the editor's operations, state.
//    Everything that builds an impulse response allocates, so it runs here and hands the
//    finished buffer to the audio thread through `responseLoads` (HandOverQueue); the audio
//    thread passes it on to the convolution, whose own loader thread builds the engine.
//  - responseLock guards the response buffers, names and tone-match design between the
//    message thread and a host that saves or loads state on another thread; the audio
//    thread never takes it.
//  - editor notifications raised by the parameter listener (possibly on the audio thread)
//    reach the editor through a MessageThreadMailbox.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralBufferHandOver.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralOversampler.h"
#include "framework/dsp/NimbralPeakLimiter.h"
#include "framework/dsp/NimbralResponseConvolution.h"
#include "framework/dsp/utilities/PitchShiftProcessor.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "products/tessaro/processor/Analyser.h"
#include "products/tessaro/processor/CabinetSlots.h"
#include "products/tessaro/processor/Preamp5.h"
#include "products/tessaro/processor/EqualiserBands.h"
#include "products/tessaro/processor/SectionGlides.h"
#include "products/tessaro/processor/TessaroEditorInterface.h"
#include "products/tessaro/processor/TessaroImpulseResponses.h"
#include "products/tessaro/processor/TessaroParameters.h"
#include "products/tessaro/processor/TimeAndModulationEffects.h"
#include "products/tessaro/processor/ToneMatching.h"

#include <array>
#include <atomic>
#include <optional>

namespace tessaro
{
/** The two convolutions of one stage: zero latency (every host but FL Studio) and a fixed
    latency (FL Studio, whose latency the processor reports). Only the host's member is
    prepared and run, so the two share one phase. */
struct CabSimPair
{
    explicit CabSimPair (ResponseConvolutionQueue& queue) : CabSimPair (queue, queue.takePhase()) {}

    CabSimPair (ResponseConvolutionQueue& queue, WorkPhase phase)
        : normal (0, 0, queue, phase),
          fl (32, 0, queue, phase) {}

    ResponseConvolution& member (bool flStudio) noexcept { return flStudio ? fl : normal; }

    ResponseConvolution normal, fl;
};

class NimbralGuitarAudioProcessor : public NimbralLegacyUpdatedProcessor,
                                    private juce::AudioProcessorValueTreeState::Listener,
                                    private juce::Timer
{
public:
    NimbralGuitarAudioProcessor();
    ~NimbralGuitarAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override                 { return "Tessaro"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    // Tail 0, one program and an editor: as the base has them.
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    bool isMidiEffect() const override                          { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Editor link (message thread).

    /** The editor registers itself while it lives (null when it closes). */
    void setEditorInterface (TessaroEditorInterface* editor);
    bool isEditorOpen() const noexcept { return editorOpen.load(); }
    /** Message thread: delivers queued editor notifications now. */
    void deliverPendingEditorNotifications();

    //==============================================================================
    // Operations for the editor and the state code (message thread; the update operations
    // may also be called from other threads: they only request the work).

    /** Re-applies every parameter to the DSP; nothing before the first prepareToPlay. */
    void updateAllFromParameters();

    void setParameterNotifyingHost (const juce::String& parameterID, float plainValue);
    void setDelayType (float plainValue)     { setParameterNotifyingHost ("delayType", plainValue); }

    void updateInputFilter()                 { requestUpdates (inputFilterUpdate); }
    void updateInputGate()                   { requestUpdates (inputGateUpdate); }
    void updateBruteFilters()                { requestUpdates (bruteFiltersUpdate); }
    void updateScreamFilters()               { requestUpdates (screamFiltersUpdate); }
    void updatePushPedal()                   { requestUpdates (pushPedalUpdate); }
    void updatePreampFilters()               { requestUpdates (preampFiltersUpdate); }
    /** Band 1..4; any other band designs nothing. Raises eqCurveChanged also before the
        first prepare, so that an open editor's curve follows the band. */
    void updateEqBand (int band);
    void updateAllEqBands();
    void updatePowerAmpFilters()             { requestUpdates (powerAmpFiltersUpdate); }
    void updateTightCompressor()             { requestUpdates (tightCompressorUpdate); }
    void updateOutputLimiter()               { requestUpdates (outputLimiterUpdate); }
    void updateEcho()                        { requestEffectUpdate (TimeAndModulationEffects::echoEffect); }
    void updateDelay()                       { requestEffectUpdate (TimeAndModulationEffects::delayEffect); }
    void updateAlgorithmicReverb()           { requestEffectUpdate (TimeAndModulationEffects::algorithmicReverbEffect); }
    void updateFlanger()                     { requestEffectUpdate (TimeAndModulationEffects::flangerEffect); }
    void updateChorus()                      { requestEffectUpdate (TimeAndModulationEffects::chorusEffect); }
    void updatePhaser()                      { requestEffectUpdate (TimeAndModulationEffects::phaserEffect); }

    /** Responses that follow parameters (message thread). */
    void updateFuzzBrightImpulseResponse();
    void updatePreampGainImpulseResponses();
    void updateToneMatchFilter();

    // Cabinet slots and reverb responses.
    void selectCabinetImpulseResponse (int slot, int entry);
    void updateCabinetSlots();
    void remixCabinetSlots();
    bool loadCabinetImpulseResponseFile (int slot, const juce::String& path);
    bool loadReverbImpulseResponseFile (const juce::String& path);
    void selectStockReverbImpulseResponse (int index);
    void applyExternalReverbImpulseResponse();
    /** Writes the current mixed cabinet response as a 24-bit WAV file at 44100 Hz, resampled
        from the running rate, with the mix's channel count. The file is replaced only once
        the new one is complete: when nothing can be written an existing file stays as it
        was. Message thread. */
    bool exportCabinetImpulseResponse (const juce::File& file);

    // Tone matching (message thread).
    void analyseToneMatchTarget (int target);
    bool takeToneMatchTargetSpectrumReady() noexcept   { return toneMatchTargetAnalyser.takeSpectrumReady(); }
    void computeToneMatchSignalCurve();
    bool takeToneMatchCaptureSpectrumReady() noexcept;
    void buildToneMatchCapturePath (juce::Path& path, juce::Rectangle<int> area);
    bool takeEqAnalyserSpectrumReady() noexcept;
    void buildEqAnalyserPath (juce::Path& path, juce::Rectangle<int> area, bool pre);
    void buildEqAnalyserPathFromHeldLevels (juce::Path& path, juce::Rectangle<int> area, bool pre);
    void accumulateToneMatchFrame();
    void resetToneMatchSignalSpectrum();
    void storeToneMatchSignalSpectrum();
    void restoreToneMatchSignalSpectrum();
    void finishToneMatchCapture();
    void computeToneMatchFilters (int target);
    void setChosenToneMatchCurve (int target);
    void analyseToneMatchTargetSpectra();

    /** Message thread: each band's magnitude at the 300 display frequencies, designed from
        the band's parameters as the audio thread designs the band it plays, at the rate of
        the last prepare (48 kHz before any). Never reads the audio thread's designs. */
    void computeEqBandMagnitudes();

    //==============================================================================
    // The sound beyond the parameters, as root attributes of a state or a user preset file
    // (message thread or the host's state thread; takes responseLock).

    /** Writes, in this order: for each cabinet slot N (1..4) that holds a user response
        "irDataN", "externalIRNameN" and "externalIRDirectoryN"; "indexOfChosenStockRevIR";
        with a user reverb response "revIrData", "externalRevIRName" and
        "externalRevIRDirectory"; "chosenToneMatchCurve"; with a stored tone-match capture
        "toneMatchDone" and "toneMatchSignalData". Responses are mono WAV images at the
        file's own rate, base-64. An attribute the element has already keeps its place. */
    void writeSoundAttributes (juce::XmlElement& root);

    /** Reads those attributes. A response that is missing or not a readable WAV keeps the
        slot's (or the reverb's) current response, name and folder; an index out of range
        reads as its default (tone-match target 0, stock reverb 1). The caller brings the
        DSP in line afterwards (updateAllFromParameters). */
    void readSoundAttributes (const juce::XmlElement& root);

    /** False when a PARAM child's value is not a finite number (such a document is refused). */
    static bool allParameterValuesFinite (const juce::XmlElement& root);

    //==============================================================================
    // Host-facing state (the editor keeps these up to date while it runs).
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<int> uiWidth { 1750 }, uiHeight { 700 };
    std::atomic<bool> isThemeDark { true };
    std::atomic<int> selectedPresetId { 0 };
    std::atomic<bool> isPresetModified { false };
    std::atomic<bool> ignoreParameterChanges { false };
    /** Raised after every state the host restores (any thread): an open editor refreshes. */
    std::atomic<bool> stateRestored { false };

    // Flags between threads.
    std::atomic<bool> cabinetRemixPending { false };
    std::atomic<bool> cabinetImpulseResponseReady { false };
    std::atomic<bool> outputWasSilent { true };
    std::atomic<bool> eqCurveChanged { false };
    std::atomic<bool> waveformReady { false };

    // Rate and host.
    std::atomic<int> currentSampleRate { 0 };
    float frequencyLimit = 0.0f;
    bool hostIsFlStudio = false;
    std::atomic<int> convolutionLatency { 32 }, reverbConvolutionLatency { 32 };

    // Impulse responses (message thread, under responseLock).
    juce::CriticalSection responseLock;
    TessaroImpulseResponses impulseResponses;
    std::array<juce::AudioBuffer<float>, numCabinetSlots> packCabinetImpulseResponses;
    std::array<juce::AudioBuffer<float>, numCabinetSlots> slotImpulseResponses;
    juce::AudioBuffer<float> mixedCabinetImpulseResponse { 1, 1024 };
    juce::AudioBuffer<float> reverbImpulseResponse { 1, 1024 };
    std::atomic<int> indexOfChosenStockRevIR { 1 };
    juce::AudioFormatManager formatManager;

    // Tone matching.
    ToneMatching toneMatch;

    // Analysers (own threads).
    Analyser<float> toneMatchAnalyser, toneMatchTargetAnalyser, preEqAnalyser, postEqAnalyser;

    // Display data (audio thread writes, editor reads).
    static constexpr int meterHistoryLength = 32;
    static constexpr int waveformPointsPerBlock = 128;
    static constexpr int numEqDisplayFrequencies = 300;
    using MeterHistory = std::array<std::atomic<float>, meterHistoryLength>;
    MeterHistory inputLevelHistory, gatedLevelHistory, outputLevelHistory, gainReductionHistory;
    std::array<float, waveformPointsPerBlock> waveformCollector {}, waveformSnapshot {}, waveformDisplay {};
    int waveformCount = 0;
    std::array<double, numEqDisplayFrequencies> eqDisplayFrequencies {};
    std::array<std::array<double, numEqDisplayFrequencies>, 4> eqBandMagnitudes {};

    //==============================================================================
    /** The host FL Studio is told by its executable's name ("FL" at the start) or path
        ("ilbridge." inside). */
    static bool isFlStudioHostPath (const juce::String& hostPath);
    /** Tests force a host type (nullopt: detect). Takes effect at the next prepareToPlay. */
    static void overrideHostIsFlStudio (std::optional<bool> isFl);

    /** Latency summed over the FL Studio convolutions that ran in the last block. */
    int getLastBlockLatency() const noexcept { return lastBlockLatency.load(); }

private:
    //==============================================================================
    enum Update : juce::uint32
    {
        inputFilterUpdate = 1u << 0,
        inputGateUpdate = 1u << 1,
        bruteFiltersUpdate = 1u << 2,
        screamFiltersUpdate = 1u << 3,
        pushPedalUpdate = 1u << 4,
        preampFiltersUpdate = 1u << 5,
        eqBand1Update = 1u << 6,   // bands 2..4 follow
        allEqBandsUpdate = 0xfu << 6,
        powerAmpFiltersUpdate = 1u << 10,
        tightCompressorUpdate = 1u << 11,
        outputLimiterUpdate = 1u << 12,
        allUpdates = (1u << 13) - 1
    };

    /** The convolutions that take responses from the message thread. */
    enum class ResponseTarget : int
    {
        fuzz, preamp2Normal, preamp4Normal, cabinet, toneMatch, reverb
    };

    /** Asks the four analyser threads to exit, then waits until each has. */
    void stopAnalysers();

    /** One response handed to the audio thread: a buffer it may give away, or embedded WAV
        bytes that outlive the processor. */
    struct ResponseLoad
    {
        ResponseTarget target = ResponseTarget::fuzz;
        juce::AudioBuffer<float> buffer;
        const void* wavData = nullptr;
        size_t wavSize = 0;
        double sampleRate = 44100.0;
        bool stereo = true, trim = false, normalise = true;
    };

    /** Parameter values of one block, and the pointers they are read from (looked up once). */
    struct BlockParameters;
    struct BlockParameterPointers;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    /** The timer's work: rebuilds the responses a load asked for, or those whose parameters
        moved, and the cabinet mix; takes responseLock. */
    void followResponses();

    void requestUpdates (juce::uint32 updates) noexcept;
    void requestEffectUpdate (int effect) noexcept    { effects.requestUpdate (effect); tailWatch.wake(); }
    void applyUpdates (juce::uint32 updates) noexcept;
    void watchParameters() noexcept;
    void applyInputFilter() noexcept;
    void applyInputGate() noexcept;
    void applyBruteFilters() noexcept;
    void applyScreamFilters() noexcept;
    void applyPushPedal() noexcept;
    void applyPreampFilters() noexcept;
    void applyEqBand (int band) noexcept;
    void applyPowerAmpFilters() noexcept;
    void applyTightCompressor() noexcept;
    void applyOutputLimiter() noexcept;

    /** A band's setting as its parameters give it, the frequency held to the limit; nothing
        for a band outside 1..4 or a type code outside 0..4 (the band keeps its setting). Any
        thread: reads only parameter values. */
    struct EqBandSetting
    {
        int type;
        float frequency, gainDecibels, q;
    };
    std::optional<EqBandSetting> eqBandSetting (int band, float limit) const noexcept;
    /** The tail of the current settings at a rate (see TailWatch); any thread. */
    double tailSeconds (double rate) const noexcept;
    /** How far the output can stand above full scale before the delays and modulation loops
        add up: "outputLevel" at its top (6 dB), the preamp's and the responses' make-up and
        the equaliser's boosts. */
    static constexpr double loudestOutputBeforeEchoes = 30.0;
    /** More than the chain can raise a small input by at any setting, in dB: the drives'
        slopes at rest, the push pedal's make-up, the equaliser's and the responses' boosts. */
    static constexpr double loudestSmallSignalGain = 200.0;

    /** The fixed filters of the preamp models, brute's pre-filter, the input's smooth and hot
        filters (the chain's: the first chainFilterDesigns) and the three that shape the
        tone-match targets at prepare, in that order, with frequencies held to the limit. */
    struct FixedFilterDesign
    {
        int type;
        float frequency, gainDecibels, q;
    };
    static std::array<FixedFilterDesign, 19> fixedFilterDesigns (float limit) noexcept;
    static constexpr size_t chainFilterDesigns = 16;

    /** Half the rate less 10 Hz: the highest frequency a clamped filter is designed at. */
    static float frequencyLimitAt (double sampleRate) noexcept { return (float) (sampleRate / 2.0 - 10.0); }

    /** The rate the equaliser curve is designed at: the rate of the last prepare (kept after
        releaseResources), before any prepare the rate of a typical device. */
    double eqDisplaySampleRate() const noexcept;
    static constexpr double unpreparedEqDisplaySampleRate = 48000.0;

    /** Direct while preparing, otherwise queued for the audio thread. */
    void loadResponse (ResponseLoad&& load);
    void loadResponseNow (ResponseLoad& load) noexcept;
    void loadStockReverb (int index);
    /** Mixes the enabled slots into mixedCabinetImpulseResponse; false (mix unchanged) when
        no slot is enabled. */
    bool mixCabinetResponse();
    /** The response a slot entry (0..4) selects, or null for any other entry. */
    const juce::AudioBuffer<float>* slotSource (int slot, int entry) const noexcept;
    void applyReverbResponse();
    void refreshResponses();
    void followResponseParameters();

    ResponseConvolution& convolutionFor (ResponseTarget target) noexcept;

    void prepareConvolutions (const juce::dsp::ProcessSpec& spec);
    void prepareFilters (const juce::dsp::ProcessSpec& spec);
    void loadFixedResponse (ResponseConvolution& convolution, const void* data, int size, bool normalise);

    /** Calls the function with each group of filters whose settings glide, the equaliser's
        bands included. */
    template <typename Function>
    void forEachGlidingFilterGroup (Function&& f)
    {
        f (inputHighPass);
        f (bruteShelves);
        f (screamPre);
        f (screamFilters);
        f (preampFilters);
        f (powerAmpFilters);
        f (equaliser);
    }

    void processChunk (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processInputSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processOctaver (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processPreampSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processPreampModel (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processModulationSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processTimeSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processImpulseResponseSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processEqSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processOutputSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void collectWaveform (const juce::AudioBuffer<float>& buffer) noexcept;
    /** An asleep block (see TailWatch): what the editor is shown of silence. */
    void sleepThrough (juce::AudioBuffer<float>& buffer) noexcept;
    /** What goes on through an asleep block of that many samples. */
    void countWhileAsleep (int numSamples) noexcept;
    double hostTempo() const noexcept;
    /** The effects take the host's tempo; a tempo that moves them wakes the instance. */
    void followHostTempo() noexcept;
    void takeHandedOverResponses() noexcept;
    void convolve (ResponseConvolution& convolution, juce::AudioBuffer<float>& buffer, bool fl) noexcept;

    void resizeWorkBuffers (int numChannels, int numSamples);
    void initialiseDisplayData();
    void notifyEditor (const juce::String& parameterID, bool markPresetName);

    //==============================================================================
    // Editor link.
    TessaroEditorInterface* editor = nullptr;   // message thread
    std::atomic<bool> editorOpen { false };
    struct EditorNotification
    {
        int parameterIndex;
        bool markPresetName;
    };
    nimbral::MessageThreadMailbox<EditorNotification, 512> editorNotifications;
    std::array<std::atomic<bool>, numParameters> notificationQueued {};
    juce::StringArray parameterIDs;   // in the tree's order, for the notification index
    nimbral::MessageThreadMailbox<int, 8> latencyChanges;
    std::atomic<int> lastBlockLatency { 0 };

    std::unique_ptr<BlockParameterPointers> blockParameterPointers;
    /** The sections whose meters an asleep block keeps going. */
    std::atomic<float>* inputSectionOnValue = nullptr;
    std::atomic<float>* outputSectionOnValue = nullptr;

    // Updates requested for the audio thread, and the values the watched ones were applied with.
    std::atomic<juce::uint32> requestedUpdates { 0 };
    struct WatchedParameter
    {
        std::atomic<float>* value;
        float lastValue;
        juce::uint32 update;
    };
    std::vector<WatchedParameter> watchedParameters;

    // Parameters whose responses the message thread builds, with the values last applied.
    struct ResponseParameter
    {
        std::atomic<float>* value;
        float lastValue;
    };
    ResponseParameter fuzzBrightParameter {}, preampGainParameter {}, toneMatchAmountParameter {},
        revActiveIRParameter {};
    std::array<ResponseParameter, numCabinetSlots> slotEntryParameters {}, slotSwitchParameters {};
    int appliedPreampGainIndex = -1;
    std::atomic<bool> responsesNeedRefresh { false };

    // Responses handed to the audio thread.
    HandOverQueue<ResponseLoad> responseLoads { 32 };
    ResponseLoad incomingLoad;
    /** The fifth preamp model's drive stage's tail, which prepareToPlay measures. */
    std::atomic<double> preamp5TailSeconds { 0.0 };

    /** Set by prepareToPlay for its own duration, under responseLock. */
    bool preparing = false;

    //==============================================================================
    // DSP.
    int lastBlockSize = 0;
    int preparedBlockSize = 0;
    double sampleRateValue = 0.0;

    /** The level corrections that keep each convolution's gain the same at every rate (as at
        44100 Hz, the rate of every embedded response). JUCE normalises a response to a fixed
        energy once it is resampled to the running rate, which leaves its gain growing as
        sqrt (rate / 44100); a response resampled to the running rate without normalisation
        sums rate / 44100 times as many taps. Set at prepare. */
    float normalisedResponseGain = 1.0f, resampledResponseGain = 1.0f;
    /** A designed tone-match filter went to the tone-match convolution; until then it holds
        a unit impulse at the running rate. Prepare and the audio thread. */
    bool toneMatchFilterLoaded = false;

    RmsNoiseGate inputGate;
    /** The input's three high-pass stages, all at one setting; "inputFilterSlope" runs 1 to 3. */
    GlidingBiquads<3> inputHighPass;
    Biquad smoothFilter, hotFilter;

    nimbral::PitchShiftProcessor1<11> octaveShifter;
    nimbral::PitchShiftProcessor1<12> octaveShifterHighRate;

    // Every convolution below shares this loader queue; it is declared first so that it
    // outlives them.
    ResponseConvolutionQueue convolutionQueue { getWorkPhase() };

    NimbralOversampler bruteOversampler { 2, 2 }, screamOversampler { 2, 2 }, fuzzOversampler { 2, 2 };
    Biquad brutePre;
    /** Brute's bass and treble shelves; scream's pre-filter, and its low-pass and high shelf. */
    GlidingBiquads<2> bruteShelves;
    GlidingBiquads<1> screamPre;
    GlidingBiquads<2> screamFilters;
    PeakCompressor pushCompressor;
    CabSimPair fuzzPost { convolutionQueue };

    NimbralOversampler preampOversampler { 2, 4 };
    Biquad filterA, filterB, filterC, filterE1, filterE2, filterE3, filterE4, filterE5, filterE6, filterF1,
        filterF2, filterF3, filterF4;
    CabSimPair preamp1Normal { convolutionQueue }, preamp1Second { convolutionQueue };
    CabSimPair preamp2Normal { convolutionQueue }, preamp2Second { convolutionQueue };
    CabSimPair preamp4Normal { convolutionQueue }, preamp4Second { convolutionQueue };
    Preamp5 preamp5;
    float preamp5BrightCache = 0.0f, preamp5GainCache = -1.0f;
    /** The preamp's post filters in their order: high-pass, low-pass, form low, mid, high. */
    GlidingBiquads<5> preampFilters;

    TimeAndModulationEffects effects;
    // The reverb: without latency, and the FL Studio form with its fixed latency; one runs,
    // so the two share a phase.
    const WorkPhase reverbPhase { convolutionQueue.takePhase() };
    ResponseConvolution reverbConvolution { 0, 4096, convolutionQueue, reverbPhase };
    ResponseConvolution reverbConvolutionFL { 32, 4096, convolutionQueue, reverbPhase };

    CabSimPair powerAmpStudio { convolutionQueue }, powerAmpLive { convolutionQueue }, cabinet { convolutionQueue };
    /** The power-amp filters in their order: resonance, hot, presence. */
    GlidingBiquads<3> powerAmpFilters;

    /** The equaliser's bands, gliding from one setting to the next. */
    EqualiserBands equaliser;
    /** The curve's last design of each band (JUCE's six values, pass-through at first) and
        the coefficient set it is evaluated through. Message thread only. */
    std::array<std::array<float, 6>, 4> eqCurveDesigns { { { 1, 0, 0, 1, 0, 0 }, { 1, 0, 0, 1, 0, 0 },
                                                          { 1, 0, 0, 1, 0, 0 }, { 1, 0, 0, 1, 0, 0 } } };
    juce::dsp::IIR::Coefficients<float> eqCurveCoefficients;
    CabSimPair toneMatchConvolution { convolutionQueue };
    std::array<Biquad, 3> toneMatchTargetFilters;

    // The tight split's fourth-order Linkwitz-Riley filters as biquad pairs (each is a squared
    // Butterworth section; the 250 Hz all-pass, low plus high, is one second-order all-pass).
    Biquad tightLow80A, tightLow80B, tightAllPass250, tightHigh80A, tightHigh80B, tightLow250A, tightLow250B,
        tightHigh250A, tightHigh250B;
    PeakCompressor tightCompressor;
    PeakLimiter outputLimiter;

    juce::AudioBuffer<float> octaveDry, bruteBuffer, screamDry, screamBuffer, fuzzBuffer, preampDry, modulationLeft,
        modulationRight, reverbDry, tightLow, tightMid, tightHigh;
    juce::AudioBuffer<float> toneMatchTargetZeros { 1, ToneMatching::spectrumLength };

    struct GainRamps
    {
        float inputGain = 0, octaveDry = 1, octaveWet = 0, brute = 0, bruteDry = 0, push = 0,
              screamAttenuation = 0, screamDryFirst = 0, screamDrySecond = 0, scream08 = 0, screamLevel = 0,
              fuzzAttenuation = 0, preampDryFirst = 0, preampDrySecond = 0, preampWet = 0, reverbWet = 0,
              reverbDryRamp = 0, eqOutGain = 0, preampOutputGain = 0, outputLevel = 0;
        std::array<float, 4> model {};
    } gainRampState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralGuitarAudioProcessor)
};
}
