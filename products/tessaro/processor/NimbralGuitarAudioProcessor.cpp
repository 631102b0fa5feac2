/*
 * Sets up and steers a guitar amplifier plug-in: its filters, dynamics, convolutions, effects and
 * analysers, and the editor's view of them. Parameter moves become update bits, which applyUpdates
 * turns into new coefficients. Impulse responses are chosen and mixed under responseLock, then
 * travel through a queue to takeHandedOverResponses, which loads them into the convolutions.
 * prepareToPlay skips that queue: it loads and builds the responses directly while it holds the
 * lock, and its order of steps matters. Until it has run once, currentSampleRate is 0 and the
 * methods that need a rate return early.
 */
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralTailTerms.h"
#include "products/tessaro/editor/NimbralGuitarAudioProcessorEditor.h"

#include "products/tessaro/processor/NimbralGuitarBlockParameters.h"

#include "TessaroBinary.h"

namespace tessaro
{
namespace
{
// Holds the forced answer for the whole process. An empty optional means that nothing is forced
// and the host path decides.
std::optional<bool>& hostOverride()
{
    static std::optional<bool> value;
    return value;
}

// The override is looked at on every call, before the cached path test, so setting it later still
// counts and emptying it brings the cached answer back.
bool detectFlStudio()
{
    if (hostOverride().has_value())
        return *hostOverride();

    // Host detection once per process.
    static const bool isFl = NimbralGuitarAudioProcessor::isFlStudioHostPath (juce::PluginHostType::getHostPath());
    return isFl;
}

// A view of sound data linked into the binary. It owns nothing, and because the data lives as long
// as the process, the pointer can be queued without a copy.
struct EmbeddedWav
{
    const char* data;
    int size;
};

// Element 0 is reverb 01, while the chosen index counts from 1, so loadStockReverb subtracts one:
// index 16 reads element 15.
const std::array<EmbeddedWav, 16>& stockReverbs()
{
    namespace bin = TessaroBinary;
    static const std::array<EmbeddedWav, 16> table {{
        { bin::tessaro_reverb_01_wav, bin::tessaro_reverb_01_wavSize }, { bin::tessaro_reverb_02_wav, bin::tessaro_reverb_02_wavSize },
        { bin::tessaro_reverb_03_wav, bin::tessaro_reverb_03_wavSize }, { bin::tessaro_reverb_04_wav, bin::tessaro_reverb_04_wavSize },
        { bin::tessaro_reverb_05_wav, bin::tessaro_reverb_05_wavSize }, { bin::tessaro_reverb_06_wav, bin::tessaro_reverb_06_wavSize },
        { bin::tessaro_reverb_07_wav, bin::tessaro_reverb_07_wavSize }, { bin::tessaro_reverb_08_wav, bin::tessaro_reverb_08_wavSize },
        { bin::tessaro_reverb_09_wav, bin::tessaro_reverb_09_wavSize }, { bin::tessaro_reverb_10_wav, bin::tessaro_reverb_10_wavSize },
        { bin::tessaro_reverb_11_wav, bin::tessaro_reverb_11_wavSize }, { bin::tessaro_reverb_12_wav, bin::tessaro_reverb_12_wavSize },
        { bin::tessaro_reverb_13_wav, bin::tessaro_reverb_13_wavSize }, { bin::tessaro_reverb_14_wav, bin::tessaro_reverb_14_wavSize },
        { bin::tessaro_reverb_15_wav, bin::tessaro_reverb_15_wavSize }, { bin::tessaro_reverb_16_wav, bin::tessaro_reverb_16_wavSize },
    }};
    return table;
}

// Slots count from 0 in the code and from 1 in the parameter names: slot 0 reads ir1ActiveNo and
// irOn1.
const char* const slotEntryIDs[numCabinetSlots] = { "ir1ActiveNo", "ir2ActiveNo", "ir3ActiveNo", "ir4ActiveNo" };
const char* const slotSwitchIDs[numCabinetSlots] = { "irOn1", "irOn2", "irOn3", "irOn4" };

// The parameters whose coefficient or dynamics updates run on the audio thread when they move.
// Effect updates are the TimeAndModulationEffects bits shifted up by 16.
constexpr juce::uint32 effectBits (int effect) { return (juce::uint32) effect << 16; }
}

//==============================================================================
NimbralGuitarAudioProcessor::NimbralGuitarAudioProcessor()
    : NimbralLegacyUpdatedProcessor (NimbralProcessorForm::busesOnly ("Tessaro")),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout (wrapperType)),
      editorNotifications ([this] (const EditorNotification& n)
                           {
                               // The parameter's slot is freed before the editor is told, so a
                               // move that arrives during the calls below can queue a fresh
                               // notification instead of being swallowed.
                               notificationQueued[(size_t) n.parameterIndex] = false;
                               if (editor != nullptr)
                               {
                                   // ignoreParameterChanges is read again at delivery, since it
                                   // may have changed while the notification waited in the queue.
                                   if (n.markPresetName && ! ignoreParameterChanges)
                                       editor->markPresetNameModified();
                                   editor->markSectionModified (parameterIDs[n.parameterIndex]);
                               }
                           }),
      latencyChanges ([this] (const int& latency) { setLatencySamples (latency); })
{
    // The preamp's stages after the convolutions' staggers (see CabSimPair).
    preamp5.setWorkPhase (convolutionQueue.takePhase());
    blockParameterPointers = std::make_unique<BlockParameterPointers> (parameters);
    tailWatch.setTailOfSettings ([this] (double rate) { return tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([] (double) { return TailWatch::inaudibleThrough (loudestSmallSignalGain); });
    tailWatch.setCountWhileAsleep ([this] (int numSamples) { countWhileAsleep (numSamples); });
    // The effects' delays, rooms and filters hold only what is far below hearing by then;
    // cleared, they take the silence the same way asleep and awake.
    tailWatch.setClearAfterQuietTail ([this] { effects.clearHeldSound(); });

    // The tree returns a null pointer for an ID it does not know, and watch reads through the
    // pointer at once, so the IDs below must exist in the parameter layout.
    const auto raw = [this] (const char* id) { return parameters.getRawParameterValue (id); };
    inputSectionOnValue = raw ("inputSectionOn");
    outputSectionOnValue = raw ("outputSectionOn");
    // Registers a group of parameters under one update bit. The present value is stored as the
    // last one seen, so only later moves count, and a move of one member re-applies the whole
    // group.
    const auto watch = [&] (std::initializer_list<const char*> ids, juce::uint32 update)
    {
        for (auto* id : ids)
            watchedParameters.push_back ({ raw (id), raw (id)->load(), update });
    };
    using FX = TimeAndModulationEffects;
    watch ({ "inputFilter" }, inputFilterUpdate);
    watch ({ "inputGateThreshold", "inputGateAttack", "inputGateRelease" }, inputGateUpdate);
    watch ({ "bruteBass", "bruteTreble" }, bruteFiltersUpdate);
    watch ({ "screamTone", "screamGain" }, screamFiltersUpdate);
    watch ({ "pushComp", "pushAmount" }, pushPedalUpdate);
    watch ({ "preampHighPassFilter", "preampLowPassFilter", "formLow", "formMid", "formHigh" }, preampFiltersUpdate);
    // Each band has its own bit, next to the one before: band 3 uses eqBand1Update shifted up by
    // 2. updateEqBand and applyUpdates rely on the same layout.
    for (int band = 1; band <= 4; ++band)
    {
        const auto k = juce::String (band);
        for (auto suffix : { "Gain", "Q", "Frequency", "Type" })
        {
            auto* value = parameters.getRawParameterValue ("eq" + k + suffix);
            watchedParameters.push_back ({ value, value->load(), (juce::uint32) eqBand1Update << (band - 1) });
        }
    }
    watch ({ "resonance", "pwrAmpHot", "presence" }, powerAmpFiltersUpdate);
    watch ({ "outputBassCompLevel" }, tightCompressorUpdate);
    watch ({ "outputLimiterThreshold", "outputLimiterRelease" }, outputLimiterUpdate);
    watch ({ "algorithmRevSize", "algorithmRevWidth", "algorithmRevDamping", "reverbMix" }, effectBits (FX::algorithmicReverbEffect));
    watch ({ "delayTimeMode", "delayFeedback", "delayType", "delaySlapbackTime", "delayNote", "delayTime" }, effectBits (FX::delayEffect));
    watch ({ "echoTimeMode", "echoFeedback", "echoNote", "echoTime", "echoSpace" }, effectBits (FX::echoEffect));
    watch ({ "phaserCenter", "phaserDepth", "phaserFeedback", "phaserMix", "phaserRateMode", "phaserRateNote", "phaserRate" },
           effectBits (FX::phaserEffect));
    watch ({ "chorusTime", "chorusDepth", "chorusFeedback", "chorusMix", "chorusRateMode", "chorusRateNote", "chorusRate" },
           effectBits (FX::chorusEffect));
    watch ({ "flangerTime", "flangerDepth", "flangerFeedback", "flangerMix", "flangerRateMode", "flangerRateNote", "flangerRate" },
           effectBits (FX::flangerEffect));

    // Parameters that choose an impulse response are kept apart from the watched ones, because the
    // timer follows them rather than the audio thread. The zeros are replaced when
    // refreshResponses and mixCabinetResponse record the real values during a prepare.
    fuzzBrightParameter = { raw ("fuzzBrightOn"), 0.0f };
    preampGainParameter = { raw ("preampGain"), 0.0f };
    toneMatchAmountParameter = { raw ("toneMatchingAmount"), 0.0f };
    revActiveIRParameter = { raw ("revActiveIR"), 0.0f };
    for (int slot = 0; slot < numCabinetSlots; ++slot)
    {
        slotEntryParameters[(size_t) slot] = { raw (slotEntryIDs[slot]), 0.0f };
        slotSwitchParameters[(size_t) slot] = { raw (slotSwitchIDs[slot]), 0.0f };
    }

    effects.connect (parameters);

    initialiseDisplayData();
    mixedCabinetImpulseResponse.clear();
    reverbImpulseResponse.clear();
    hostIsFlStudio = detectFlStudio();
    toneMatchTargetZeros.clear();

    // The position in parameterIDs is the index that notifyEditor posts and the notification
    // handler reads back, so the list must keep its order. It also includes tuner-pitch, which
    // gets no listener.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            parameterIDs.add (ranged->paramID);
            if (ranged->paramID != "tuner-pitch")
                parameters.addParameterListener (ranged->paramID, this);
        }

    formatManager.registerBasicFormats();
}

NimbralGuitarAudioProcessor::~NimbralGuitarAudioProcessor()
{
    holdMessageThread();
    // The timer and the analyser threads use members of this object, so both are stopped before
    // the members are destroyed.
    stopTimer();
    stopAnalysers();

    // This also covers tuner-pitch, which was never added; removing an unknown listener changes
    // nothing.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters.removeParameterListener (ranged->paramID, this);
}

// Matches a file name that starts with a capital FL, or a path with "ilbridge." anywhere in it.
// Both tests heed case: FL64.exe matches and fl64.exe does not. An empty path gives false.
bool NimbralGuitarAudioProcessor::isFlStudioHostPath (const juce::String& hostPath)
{
    // The unchecked form accepts a path that is not absolute, where the plain File constructor
    // would assert in a debug build.
    const auto name = juce::File::createFileWithoutCheckingPath (hostPath).getFileName();
    return name.startsWith ("FL") || hostPath.contains ("ilbridge.");
}

// Does not switch a running processor. The new answer is picked up by the next construction or the
// next prepareToPlay, which both call detectFlStudio.
void NimbralGuitarAudioProcessor::overrideHostIsFlStudio (std::optional<bool> isFl)
{
    hostOverride() = isFl;
}

void NimbralGuitarAudioProcessor::initialiseDisplayData()
{
    // The histories start at -80 dB, so a display opened before any audio shows quiet levels
    // rather than 0 dB, which would be full scale.
    for (auto* history : { &inputLevelHistory, &gatedLevelHistory, &outputLevelHistory })
        for (auto& v : *history)
            v.store (-80.0f);
    for (auto& v : gainReductionHistory)
        v.store (0.0f);
    waveformDisplay.fill (0.0f);
    // Spaces the points evenly in pitch, 30.2 to the octave, from 20 Hz up. Point 151 lies five
    // octaves higher: 20 * 2^5 = 640 Hz.
    for (size_t i = 0; i < (size_t) numEqDisplayFrequencies; ++i)
        eqDisplayFrequencies[i] = 20.0 * std::pow (2.0, (double) i / 30.2);
}

juce::AudioProcessorEditor* NimbralGuitarAudioProcessor::createEditor()
{
    return new NimbralGuitarAudioProcessorEditor (*this);
}

//==============================================================================
void NimbralGuitarAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A call without a usable rate or without channels leaves the earlier set-up untouched,
    // including currentSampleRate.
    if (sampleRate <= 0.0 || getTotalNumInputChannels() < 1 || getTotalNumOutputChannels() < 1)
        return;

    // Held for the whole prepare, so the timer and a state load on another thread wait until the
    // set-up is complete. The lock can be taken again by the same thread, which updateCabinetSlots
    // and other callees do.
    const juce::ScopedLock lock (responseLock);
    // Makes loadResponse load at once instead of queueing. Being declared after the lock, it is
    // restored before the lock opens, so another thread that takes the lock finds it false.
    const juce::ScopedValueSetter<bool> preparingNow (preparing, true);

    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    prepareFrameworkState (sampleRate, maximumBlockSize);
    cabinetRemixPending = false;
    cabinetImpulseResponseReady = false;
    // The callback takes responseLock, so a tick that falls due during this prepare waits for its
    // end.
    startTimer (100);
    // The rate first: whoever sees currentSampleRate set sees the rate it came from.
    sampleRateValue = sampleRate;
    // Truncated to a whole number. A value above 0 also tells the rest of the class that a prepare
    // has taken its rate.
    currentSampleRate = (int) sampleRate;
    preparedBlockSize = maximumBlockSize;
    normalisedResponseGain = juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (sampleRate));
    // Resampling a response to a higher rate gives it more samples and so a larger sum; this
    // factor balances that. At 88200 Hz it is 0.5.
    resampledResponseGain = (float) (44100.0 / sampleRate);
    toneMatch.updateToneMatchCurveFrequencies ((double) currentSampleRate.load());

    // The display frequencies depend on the limit alone, so they are rebuilt just when it changes.
    if (const float limit = frequencyLimitAt (sampleRate); limit != frequencyLimit)
    {
        frequencyLimit = limit;
        // The lowest point is a thousandth of the limit: a limit of 20000 Hz gives a start of 20
        // Hz, the same scale as initialiseDisplayData makes.
        for (size_t i = 0; i < (size_t) numEqDisplayFrequencies; ++i)
            eqDisplayFrequencies[i] = std::pow (2.0, (double) i / 30.2) * frequencyLimit * 0.001;
    }

    // These sets must be in memory before refreshResponses runs below, as it copies its gain and
    // cabinet responses out of them.
    impulseResponses.loadPreampGainPreResponses (sampleRate);
    impulseResponses.loadPreampGainPostResponses (sampleRate);
    impulseResponses.loadImpulseResponsePacks (sampleRate);
    // If the document cannot be parsed the loop is skipped and the pack responses keep what they
    // held.
    if (auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (TessaroBinary::tessaro_digital_pack_xml,
                                                                       TessaroBinary::tessaro_digital_pack_xmlSize)))
        for (int slot = 0; slot < numCabinetSlots; ++slot)
            readDocumentEntry (*root, "digital_" + juce::String (slot), packCabinetImpulseResponses[(size_t) slot], sampleRate);
    // User responses restored before the rate was known, or made for another rate, follow it now.
    impulseResponses.followRate (sampleRate);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maximumBlockSize,
                                        (juce::uint32) juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()) };

    // The tail length is taken after configuring, so that it belongs to the stage as it runs at
    // this rate.
    preamp5.configure (spec);
    preamp5TailSeconds = preamp5.tailSeconds (tail::fallFrom (loudestOutputBeforeEchoes));
    preamp5BrightCache = preamp5.isBright() ? 1.0f : 0.0f;
    preamp5GainCache = -1.0f;

    for (auto* os : { &bruteOversampler, &screamOversampler, &fuzzOversampler, &preampOversampler })
        os->initProcessing ((size_t) maximumBlockSize);

    // Settled before a response is loaded or an engine prepared, because the flag picks the engine
    // in both cases. A change between the two would prepare an engine that has no response.
    hostIsFlStudio = detectFlStudio();

    // Responses queued for the old set-up are superseded by what follows.
    while (responseLoads.pop (incomingLoad)) {}
    // Lets go of whatever the last pop left in the member.
    incomingLoad = {};

    // Every response is handed to its convolution before the convolutions are prepared, so
    // that preparing builds them here and the first block already plays through them.
    refreshResponses();
    // refreshResponses copies the slots but only marks the mix as pending. The mix is made here at
    // once so that prepareConvolutions can load it. With every slot switched off the previous mix
    // is used again.
    mixCabinetResponse();
    prepareConvolutions (spec);

    // The shifters work on the input's channels, which may be fewer than the channel count used
    // for the other stages.
    auto shifterSpec = spec;
    shifterSpec.numChannels = (juce::uint32) getTotalNumInputChannels();
    for (nimbral::PhaseVocoderPitchShifter* shifter : { (nimbral::PhaseVocoderPitchShifter*) &octaveShifter,
                                                       (nimbral::PhaseVocoderPitchShifter*) &octaveShifterHighRate })
    {
        shifter->setWorkPhase (getWorkPhase());
        shifter->prepare (shifterSpec);
        shifter->reset();
    }

    // Reads frequencyLimit and the integer rate, both set above, and must come before the
    // tone-match targets are loaded, since those are run through its last three filters.
    prepareFilters (spec);

    pushCompressor.reset();
    pushCompressor.prepare (spec);
    pushCompressor.setAttack (120.0f);
    pushCompressor.setRelease (250.0f);
    inputGate.reset();
    inputGate.prepare (spec);
    inputGate.reset();

    {
        namespace F = IIRFilterType;
        // A Q of about 0.707. Two such filters in series, the A and B of each name, make a
        // fourth-order Linkwitz-Riley slope: both sides are 6 dB down at the split and add up to a
        // flat level.
        constexpr float butterworth = juce::MathConstants<float>::sqrt2 * 0.5f;
        const struct { Biquad* filter; int type; float hz; } split[] = {
            { &tightLow80A, F::lowPass, 80.0f }, { &tightLow80B, F::lowPass, 80.0f },
            { &tightHigh80A, F::highPass, 80.0f }, { &tightHigh80B, F::highPass, 80.0f },
            { &tightLow250A, F::lowPass, 250.0f }, { &tightLow250B, F::lowPass, 250.0f },
            { &tightHigh250A, F::highPass, 250.0f }, { &tightHigh250B, F::highPass, 250.0f },
        };
        // Each bank is prepared and cleared before it gets its coefficients, so no sound from an
        // earlier run is left in it.
        for (const auto& f : split)
        {
            prepareIIRFilter (f.filter->bank, spec);
            f.filter->reset();
            setIIRFilterCoefficients (f.filter->bank, f.type, sampleRate, f.hz, 0.0f, butterworth);
        }
        // The low and high sides of the 250 Hz split add up to an all-pass of exactly this
        // frequency and Q. A signal sent through this filter gets the same phase shift as one that
        // went through the split and was summed again.
        prepareIIRFilter (tightAllPass250.bank, spec);
        tightAllPass250.reset();
        *tightAllPass250.bank.state = juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (sampleRate, 250.0f, butterworth);
    }
    tightCompressor.reset();
    tightCompressor.prepare (spec);
    tightCompressor.setRatio (10.0f);
    tightCompressor.setAttack (20.0f);
    tightCompressor.setRelease (100.0f);
    outputLimiter.reset();
    outputLimiter.prepare (spec);
    outputLimiter.reset();

    effects.prepare (spec);

    // The callback filters each target in place while it is loaded, so the spectra analysed next
    // are those of the filtered sound.
    impulseResponses.loadToneMatchTargets ([this] (juce::AudioBuffer<float>& target)
    {
        juce::dsp::AudioBlock<float> block (target);
        processBiquads (block, { &toneMatchTargetFilters[0], &toneMatchTargetFilters[1], &toneMatchTargetFilters[2] });
    });
    analyseToneMatchTargetSpectra();

    // Scratch buffers at their largest, so the audio thread only ever shrinks them.
    const int channels = (int) spec.numChannels;
    for (auto* b : { &octaveDry, &bruteBuffer, &screamDry, &screamBuffer, &fuzzBuffer, &preampDry, &reverbDry, &tightLow,
                     &tightMid, &tightHigh })
        b->setSize (channels, maximumBlockSize);
    // One channel is enough for each modulation buffer, as left and right are separate buffers.
    modulationLeft.setSize (1, maximumBlockSize);
    modulationRight.setSize (1, maximumBlockSize);
    lastBlockSize = 0;

    // Applied directly instead of through requestedUpdates, so the coefficients are in place
    // before the first block. The gliding groups are settled right after their targets have been
    // set.
    applyUpdates (allUpdates);
    forEachGlidingFilterGroup ([] (auto& filters) { filters.settle(); });
    effects.updateAll();
    effects.startModulationAtSettings();
    // refreshResponses raised this flag, but the mix has already been handed to the cabinet. Left
    // set, it would make the next timer tick mix and load the same response again.
    cabinetRemixPending = false;

    // The analysers get a length equal to the whole-number rate, which is one second of samples:
    // 48000 at 48 kHz.
    const int fifo = currentSampleRate.load();
    toneMatchAnalyser.configure (fifo, sampleRate, 0.3f, -90.0f, -10.0f, false);
    toneMatchTargetAnalyser.configure (fifo, sampleRate, 0.1f, -90.0f, -40.0f, true);
    preEqAnalyser.configure (fifo, sampleRate, 0.9f, -80.0f, 0.0f, false);
    postEqAnalyser.configure (fifo, sampleRate, 0.9f, -80.0f, 0.0f, false);
    tailWatch.prepare (sampleRate);
}

// The fixed responses share these settings, stereo and trimmed. Whether the level is normalised
// differs between them, so the caller chooses.
void NimbralGuitarAudioProcessor::loadFixedResponse (ResponseConvolution& convolution, const void* data, int size,
                                                     bool normalise)
{
    convolution.loadImpulseResponse (data, (size_t) size, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::yes, 0,
                                     normalise ? juce::dsp::Convolution::Normalise::yes : juce::dsp::Convolution::Normalise::no);
}

// Loads the fixed responses and then prepares the engines. The fuzz, preamp gain, tone-match and
// reverb responses must already have been handed over by refreshResponses, because preparing is
// what builds them.
void NimbralGuitarAudioProcessor::prepareConvolutions (const juce::dsp::ProcessSpec& spec)
{
    namespace bin = TessaroBinary;
    using Conv = ResponseConvolution;
    // Each pair holds two engines and only the one for this host is loaded and prepared. The other
    // stays as it was.
    const bool fl = hostIsFlStudio;
    const double rate = (double) currentSampleRate.load();

    // The reverb's response (stock or the user's) was handed over by refreshResponses.
    juce::AudioBuffer<float> cabinetCopy (mixedCabinetImpulseResponse);
    // The load takes the buffer over, so it gets a copy; the mix itself is needed later by
    // exportCabinetImpulseResponse and the next prepare. An empty mix is not loaded.
    if (cabinetCopy.getNumSamples() > 0)
        cabinet.member (fl).loadImpulseResponse (std::move (cabinetCopy), rate, Conv::Stereo::yes, Conv::Trim::no,
                                                 Conv::Normalise::yes);

    loadFixedResponse (preamp1Normal.member (fl), bin::tessaro_preamp1_voice_wav, bin::tessaro_preamp1_voice_wavSize, true);
    loadFixedResponse (preamp1Second.member (fl), bin::tessaro_preamp1_bright_wav, bin::tessaro_preamp1_bright_wavSize, true);
    // Not normalised, in line with the gain responses that updatePreampGainImpulseResponses loads
    // into preamp2Normal.
    loadFixedResponse (preamp2Second.member (fl), bin::tessaro_preamp2_boost_wav, bin::tessaro_preamp2_boost_wavSize, false);
    loadFixedResponse (preamp4Second.member (fl), bin::tessaro_preamp4_fire_wav, bin::tessaro_preamp4_fire_wavSize, true);
    loadFixedResponse (powerAmpStudio.member (fl), bin::tessaro_poweramp_studio_wav, bin::tessaro_poweramp_studio_wavSize, true);
    loadFixedResponse (powerAmpLive.member (fl), bin::tessaro_poweramp_live_wav, bin::tessaro_poweramp_live_wavSize, true);

    // Without a designed filter the tone-match convolution passes the block unchanged, and
    // holds a one-sample response at every rate (JUCE would resample its own default one).
    if (! toneMatchFilterLoaded)
    {
        // A single sample of 1.0 reproduces its input. Normalising is off because it would change
        // that unit gain.
        juce::AudioBuffer<float> unitImpulse (1, 1);
        unitImpulse.setSample (0, 0, 1.0f);
        toneMatchConvolution.member (fl).loadImpulseResponse (std::move (unitImpulse), rate, Conv::Stereo::yes,
                                                              Conv::Trim::no, Conv::Normalise::no);
    }

    // Covers the pairs loaded above as well as those filled by refreshResponses. Each load must
    // come before this loop to be built by prepare.
    for (auto* pair : { &fuzzPost, &preamp1Normal, &preamp1Second, &preamp2Normal, &preamp2Second, &preamp4Normal,
                        &preamp4Second, &powerAmpStudio, &powerAmpLive, &cabinet, &toneMatchConvolution })
    {
        auto& c = pair->member (fl);
        c.reset();
        c.prepare (spec);
    }

    // The reverb has two separate engines instead of a pair, so it is handled apart. The one for
    // this host runs on two channels at most, and the latencies are read after preparing.
    if (fl)
    {
        reverbConvolutionFL.reset();
        auto reverbSpec = spec;
        reverbSpec.numChannels = juce::jmin (spec.numChannels, (juce::uint32) 2);
        reverbConvolutionFL.prepare (reverbSpec);
        convolutionLatency = cabinet.member (true).getLatency();
        reverbConvolutionLatency = reverbConvolutionFL.getLatency();
    }
    else
    {
        reverbConvolution.reset();
        reverbConvolution.prepare (spec);
    }
}

// The rows are matched to the filters by position in prepareFilters, so a row added or moved here
// needs the same change there. The high corners are held to the limit: with a limit of 12000 Hz
// the 15000 Hz low-passes sit at 12000.
std::array<NimbralGuitarAudioProcessor::FixedFilterDesign, 19> NimbralGuitarAudioProcessor::fixedFilterDesigns (float limit) noexcept
{
    namespace F = IIRFilterType;
    const auto butterworth = juce::MathConstants<float>::sqrt2 * 0.5f;
    return { {
        { F::highShelf, 1000.0f, 3.0f, 0.8f },                     // filter A
        { F::peak, 1330.0f, 5.0f, 0.8f },                          // B
        { F::highPass, 170.0f, 0.0f, 0.8f },                       // C
        { F::peak, 250.0f, -6.0f, 0.8f },                          // E1 to E6
        { F::peak, 85.0f, -6.0f, 0.8f },
        { F::peak, 2000.0f, 6.0f, 0.4f },
        { F::peak, 85.0f, 9.0f, 0.8f },
        { F::peak, 400.0f, -6.0f, 0.3f },
        { F::highShelf, juce::jmin (limit, 5600.0f), 3.0f, 1.0f },
        { F::peak, 2000.0f, 10.0f, 0.4f },                         // F1 to F4
        { F::highPass, 350.0f, 0.0f, 0.5f },
        { F::highPass, 250.0f, 0.0f, 0.8f },
        { F::lowShelf, 100.0f, 5.0f, 0.8f },
        { F::highPass, 100.0f, 0.0f, 0.7f },                       // brute's pre-filter
        { F::lowPass, 4000.0f, 0.0f, 0.8f },                       // the input's smooth and hot filters
        { F::highShelf, 2000.0f, 9.0f, 0.6f },
        { F::highPass, 100.0f, 0.0f, butterworth },                // the tone-match target's filters
        { F::lowPass, juce::jmin (limit, 15000.0f), 0.0f, butterworth },
        { F::lowPass, juce::jmin (limit, 15000.0f), 0.0f, butterworth },
    } };
}

void NimbralGuitarAudioProcessor::prepareFilters (const juce::dsp::ProcessSpec& spec)
{
    const double rate = (double) currentSampleRate.load();
    Biquad* const banks[] { &filterA, &filterB, &filterC, &filterE1, &filterE2, &filterE3, &filterE4, &filterE5,
                            &filterE6, &filterF1, &filterF2, &filterF3, &filterF4, &brutePre, &smoothFilter, &hotFilter,
                            &toneMatchTargetFilters[0], &toneMatchTargetFilters[1], &toneMatchTargetFilters[2] };
    const auto designs = fixedFilterDesigns (frequencyLimit);
    // Catches a missing or extra row when compiling. It cannot see two rows in the wrong order.
    static_assert (std::size (banks) == std::tuple_size_v<decltype (designs)>);
    for (size_t k = 0; k < designs.size(); ++k)
    {
        const auto& d = designs[k];
        prepareIIRFilter (banks[k]->bank, spec);
        banks[k]->reset();
        setIIRFilterCoefficients (banks[k]->bank, d.type, rate, d.frequency, d.gainDecibels, d.q);
    }

    // The gliding groups learn just the rate here. Their settings come from the parameters,
    // through applyUpdates later in the prepare.
    forEachGlidingFilterGroup ([&spec] (auto& filters) { filters.prepare (spec.sampleRate); });
}

// Only the analyser threads end. The rate, responses and timer stay, so parameter moves are still
// followed, and the next prepare configures the analysers again.
void NimbralGuitarAudioProcessor::releaseResources()
{
    stopAnalysers();
}

void NimbralGuitarAudioProcessor::stopAnalysers()
{
    // An analyser thread wakes as soon as it is asked to exit and ends within one transform,
    // so this waits without a limit rather than ever killing one (which aborts the host).
    const std::initializer_list<Analyser<float>*> analysers { &toneMatchAnalyser, &toneMatchTargetAnalyser,
                                                              &preEqAnalyser, &postEqAnalyser };
    // All threads are asked to exit before the first wait, so they wind down side by side and the
    // total wait is that of the slowest, not the sum.
    for (auto* analyser : analysers)
        analyser->signalThreadShouldExit();
    // A timeout of -1 waits for as long as it takes.
    for (auto* analyser : analysers)
        analyser->stopThread (-1);
}

//==============================================================================
void NimbralGuitarAudioProcessor::setEditorInterface (TessaroEditorInterface* newEditor)
{
    // Attaching and detaching set their two members in opposite order. The flag that lets
    // parameterChanged post is cleared first when an editor leaves and set last when one arrives,
    // so posting starts only when an editor is there to receive it.
    JUCE_ASSERT_MESSAGE_THREAD
    if (newEditor == nullptr)
    {
        // Notifications still queued are dropped (the handler finds no editor), which also
        // frees their per-parameter slots.
        editorOpen = false;
        editor = nullptr;
        editorNotifications.deliverPending();
        detachEditor();
        return;
    }
    editor = newEditor;
    editorOpen = true;
}

// Empties the queues on the spot instead of waiting for their own delivery, including a latency
// change that has not yet reached the host.
void NimbralGuitarAudioProcessor::deliverPendingEditorNotifications()
{
    editorNotifications.deliverPending();
    latencyChanges.deliverPending();
    deliverPendingEditorEvents();
}

// On the message thread the editor is called directly. On other threads the change is queued, as
// the editor may be touched on the message thread alone.
void NimbralGuitarAudioProcessor::notifyEditor (const juce::String& parameterID, bool markPresetName)
{
    if (nimbral::isMessageThread())
    {
        if (editor != nullptr)
        {
            if (markPresetName && ! ignoreParameterChanges)
                editor->markPresetNameModified();
            editor->markSectionModified (parameterID);
        }
        return;
    }

    // Another thread (automation on the audio thread): one queued notification per parameter
    // at a time, so the queue never overflows and none is lost.
    // (The tree's own lookup builds a String key, which allocates; comparing IDs does not.)
    const int index = parameterIDs.indexOf (parameterID);
    // exchange returns the earlier state, so the first move posts and the following ones find the
    // slot taken: ten moves before a delivery make one notification. An unknown ID gives index -1
    // and is dropped. If posting fails the slot is freed, so the next move can try again.
    if (juce::isPositiveAndBelow (index, numParameters) && ! notificationQueued[(size_t) index].exchange (true))
        if (! editorNotifications.post ({ index, markPresetName }))
            notificationQueued[(size_t) index] = false;
}

// The host can call this from the audio thread, so the work here is limited to setting flags and
// queueing.
void NimbralGuitarAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Tested before ignoreParameterChanges, so the cabinet is remixed for a new position even when
    // moves are being ignored.
    if (parameterID == "irXValue" || parameterID == "irYValue")
        cabinetRemixPending = true;

    if (ignoreParameterChanges)
        return;

    isPresetModified = true;

    if (editorOpen)
        notifyEditor (parameterID, ! ignoreParameterChanges);
}

void NimbralGuitarAudioProcessor::timerCallback()
{
    followResponses();
}

// Brings the responses in line with the parameters. The remix comes last, so a slot or switch
// change found a moment earlier is mixed in the same tick.
void NimbralGuitarAudioProcessor::followResponses()
{
    const juce::ScopedLock lock (responseLock);

    // The flag is cleared before the rebuild, so a request that arrives during it is kept for the
    // next tick. A full refresh reads the response parameters itself, which is why the check for
    // moves is the alternative.
    if (responsesNeedRefresh.exchange (false))
        refreshResponses();
    else
        followResponseParameters();

    if (cabinetRemixPending)
        remixCabinetSlots();
}

//==============================================================================
void NimbralGuitarAudioProcessor::setParameterNotifyingHost (const juce::String& parameterID, float plainValue)
{
    // An unknown ID does nothing. The gesture calls let the host record the change as one complete
    // edit, and the host expects the value scaled to 0..1.
    if (auto* p = parameters.getParameter (parameterID))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        p->endChangeGesture();
    }
}

// Safe to skip before the first prepare, since that prepare applies every update anyway. Requests
// that come before the audio thread has looked are merged into one set of bits.
void NimbralGuitarAudioProcessor::requestUpdates (juce::uint32 updates) noexcept
{
    if (currentSampleRate.load() > 0)
    {
        // The bits are set before the wake, so that the processing it resumes finds them.
        requestedUpdates.fetch_or (updates);
        tailWatch.wake();
    }
}

// A band outside 1 to 4 requests no update, but the curve is still marked for redrawing.
void NimbralGuitarAudioProcessor::updateEqBand (int band)
{
    if (band >= 1 && band <= 4)
        requestUpdates ((juce::uint32) eqBand1Update << (band - 1));
    // The curve is designed from the parameters, so it follows the band even where no audio
    // thread runs yet to apply it.
    eqCurveChanged = true;
}

void NimbralGuitarAudioProcessor::updateAllEqBands()
{
    requestUpdates (allEqBandsUpdate);
    eqCurveChanged = true;
}

// Used when many parameters change together. Before the first prepare there is nothing to do,
// since prepareToPlay reads every setting itself.
void NimbralGuitarAudioProcessor::updateAllFromParameters()
{
    if (currentSampleRate.load() <= 0)
        return;

    // A prepare holds responseLock while `preparing` is set, perhaps on another thread than
    // a state load that lands here: only the preparing thread itself sees it set.
    const juce::ScopedLock lock (responseLock);
    // Only reachable from inside prepareToPlay, where no audio runs, so the settings are applied
    // here and now. Queued requests would come too late for the first block.
    if (preparing)
    {
        applyUpdates (allUpdates);
        effects.updateAll();
        refreshResponses();
        return;
    }

    // In the normal case the audio thread applies the coefficients, while the responses are
    // rebuilt here or by the timer.
    requestUpdates (allUpdates);
    effects.requestUpdate (TimeAndModulationEffects::allEffects);

    if (nimbral::isMessageThread())
        refreshResponses();
    else
        responsesNeedRefresh = true;   // the timer rebuilds them on the message thread
}

// Finds moved parameters by comparing values instead of relying on listener calls. It takes no
// lock and allocates nothing, so it can run on the audio thread.
void NimbralGuitarAudioProcessor::watchParameters() noexcept
{
    juce::uint32 moved = 0;
    for (auto& w : watchedParameters)
    {
        const float v = w.value->load (std::memory_order_relaxed);
        if (v != w.lastValue)
        {
            w.lastValue = v;
            moved |= w.update;
        }
    }
    // The shared bits are written only when something moved, which spares an atomic write when the
    // controls are at rest.
    if (moved != 0)
        requestedUpdates.fetch_or (moved);
}

// Runs one design step for each bit set. The low 16 bits belong to the filters and dynamics here,
// and the high 16 are passed on to the effects.
void NimbralGuitarAudioProcessor::applyUpdates (juce::uint32 updates) noexcept
{
    if (updates == 0)
        return;
    if (updates & inputFilterUpdate)       applyInputFilter();
    if (updates & inputGateUpdate)         applyInputGate();
    if (updates & screamFiltersUpdate)     applyScreamFilters();
    if (updates & bruteFiltersUpdate)      applyBruteFilters();
    if (updates & pushPedalUpdate)         applyPushPedal();
    if (updates & preampFiltersUpdate)     applyPreampFilters();
    for (int band = 1; band <= 4; ++band)
        if (updates & ((juce::uint32) eqBand1Update << (band - 1)))
            applyEqBand (band);
    if (updates & powerAmpFiltersUpdate)   applyPowerAmpFilters();
    if (updates & tightCompressorUpdate)   applyTightCompressor();
    if (updates & outputLimiterUpdate)     applyOutputLimiter();
    // Undoes the shift made by effectBits: an effect bit of 4 is stored as 0x40000 and arrives as
    // 4 again.
    if (const auto fx = (int) (updates >> 16); fx != 0)
        effects.requestUpdate (fx);
}

namespace
{
// Reads through the pointer without a test, so the ID must be one from the parameter layout.
float value (const juce::AudioProcessorValueTreeState& tree, const char* id) noexcept
{
    return tree.getRawParameterValue (id)->load (std::memory_order_relaxed);
}
}

// The same high-pass is set in three sections, so their slopes add up to one steep cut below the
// chosen frequency.
void NimbralGuitarAudioProcessor::applyInputFilter() noexcept
{
    const float hz = value (parameters, "inputFilter");
    for (size_t stage = 0; stage < 3; ++stage)
        inputHighPass.setSection (stage, IIRFilterType::highPass, hz, 0.0f, 1.0f);
}

void NimbralGuitarAudioProcessor::applyInputGate() noexcept
{
    inputGate.setRatio (50.0f);
    inputGate.setAttack (value (parameters, "inputGateAttack"));
    inputGate.setRelease (value (parameters, "inputGateRelease"));
    inputGate.setThreshold (value (parameters, "inputGateThreshold"));
}

// Both parameters are used directly as shelf gains in dB. The corners at 700 and 1200 Hz are
// fixed.
void NimbralGuitarAudioProcessor::applyBruteFilters() noexcept
{
    bruteShelves.setSection (0, IIRFilterType::lowShelf, 700.0f, value (parameters, "bruteBass"), 0.8f);
    bruteShelves.setSection (1, IIRFilterType::highShelf, 1200.0f, value (parameters, "bruteTreble"), 0.8f);
}

void NimbralGuitarAudioProcessor::applyScreamFilters() noexcept
{
    // Tone moves two corners together: at 4, t is 60, which puts the high-pass at 310 Hz and the
    // low-pass at 2850 Hz.
    const float t = value (parameters, "screamTone") * 15.0f;
    // Gain drives the shelf: at 4, g is 22, which gives a corner of 4044 Hz and a boost of about
    // 3.7 dB.
    const float g = value (parameters, "screamGain") * 3.0f + 10.0f;
    screamPre.setSection (0, IIRFilterType::highPass, t + 250.0f, 0.0f, 0.3f);
    screamFilters.setSection (0, IIRFilterType::lowPass, juce::jmin (frequencyLimit, 2.5f * t + 2700.0f), 0.0f, 0.3f);
    screamFilters.setSection (1, IIRFilterType::highShelf, juce::jmin (frequencyLimit, 2.0f * g + 4000.0f), g / 6.0f, 1.0f);
}

void NimbralGuitarAudioProcessor::applyPushPedal() noexcept
{
    // The ratio starts at 2 and grows by 2 for each step: pushComp at 4 gives 10. The threshold
    // falls by 3 dB a step, so pushAmount at 5 gives -15 dB.
    pushCompressor.setRatio ((value (parameters, "pushComp") + 1.0f) * 2.0f);
    pushCompressor.setThreshold (-3.0f * value (parameters, "pushAmount"));
}

// The low-pass corner is the one value here that can pass the highest usable frequency at a low
// rate, so it is held to the limit.
void NimbralGuitarAudioProcessor::applyPreampFilters() noexcept
{
    preampFilters.setSection (0, IIRFilterType::highPass, value (parameters, "preampHighPassFilter"), 0.0f, 1.0f);
    preampFilters.setSection (1, IIRFilterType::lowPass, juce::jmin (frequencyLimit, value (parameters, "preampLowPassFilter")), 0.0f, 1.0f);
    preampFilters.setSection (2, IIRFilterType::lowShelf, 120.0f, value (parameters, "formLow"), 0.8f);
    preampFilters.setSection (3, IIRFilterType::peak, 700.0f, value (parameters, "formMid"), 0.6f);
    preampFilters.setSection (4, IIRFilterType::peak, 2000.0f, value (parameters, "formHigh"), 0.8f);
}

// Reads one band's settings, or returns nothing for an unknown band or type. The limit is an
// argument because the curve display also needs the settings before a prepare has set
// frequencyLimit.
std::optional<NimbralGuitarAudioProcessor::EqBandSetting> NimbralGuitarAudioProcessor::eqBandSetting (int band,
                                                                                                    float limit) const noexcept
{
    if (band < 1 || band > 4)
        return std::nullopt;

    const auto k = (size_t) band;
    // Entry 0 of these tables is a filler that keeps the band number usable as the index. The
    // ready-made IDs avoid building strings on the audio thread.
    static const char* const gains[] = { "", "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain" };
    static const char* const qs[] = { "", "eq1Q", "eq2Q", "eq3Q", "eq4Q" };
    static const char* const freqs[] = { "", "eq1Frequency", "eq2Frequency", "eq3Frequency", "eq4Frequency" };
    static const char* const types[] = { "", "eq1Type", "eq2Type", "eq3Type", "eq4Type" };

    const int type = (int) value (parameters, types[k]);
    if (type < 0 || type > 4)   // the type codes are the band's filter types
        return std::nullopt;

    return EqBandSetting { type, juce::jmin (limit, value (parameters, freqs[k])), value (parameters, gains[k]),
                           value (parameters, qs[k]) };
}

void NimbralGuitarAudioProcessor::applyEqBand (int band) noexcept
{
    // Set before the rate is tested, so the curve is redrawn even when there is no rate for the
    // filters yet.
    eqCurveChanged = true;
    if (sampleRateValue < 1.0)
        return;

    // The equaliser counts bands from 0. A band without a valid setting keeps the filter it has.
    if (const auto s = eqBandSetting (band, frequencyLimit))
        equaliser.setBand ((size_t) band - 1, s->type, s->frequency, s->gainDecibels, s->q);
}

// In numbers, a resonance or presence of 0 gives a boost of 1 dB and one of 20 gives 10 dB.
// pwrAmpHot, in contrast, is used directly in dB.
void NimbralGuitarAudioProcessor::applyPowerAmpFilters() noexcept
{
    // Resonance and presence take the parameter's linear factor as their gain in dB: they
    // only ever boost, by 10^(value / 20) dB.
    powerAmpFilters.setSection (0, IIRFilterType::peak, 70.0f, decibelsToGainOrSilence (value (parameters, "resonance")), 0.7f);
    powerAmpFilters.setSection (1, IIRFilterType::highShelf, 500.0f, value (parameters, "pwrAmpHot"), 0.8f);
    powerAmpFilters.setSection (2, IIRFilterType::peak, juce::jmin (frequencyLimit, 5000.0f),
                                decibelsToGainOrSilence (value (parameters, "presence")), 0.5f);
}

void NimbralGuitarAudioProcessor::applyTightCompressor() noexcept
{
    // A level of 0 puts the threshold at +3 dB, and each step down lowers it by 2 dB: -10 gives
    // -17 dB.
    tightCompressor.setThreshold (value (parameters, "outputBassCompLevel") * 2.0f + 3.0f);
}

void NimbralGuitarAudioProcessor::applyOutputLimiter() noexcept
{
    outputLimiter.setRelease (value (parameters, "outputLimiterRelease"));
    outputLimiter.setThreshold (value (parameters, "outputLimiterThreshold"));
}

//==============================================================================
// Responses (message thread, under responseLock; direct while preparing).

ResponseConvolution& NimbralGuitarAudioProcessor::convolutionFor (ResponseTarget target) noexcept
{
    // Finds the engine for the current host. The reverb is not held as a pair, so that case leaves
    // the switch and the final return merely supplies a reference.
    switch (target)
    {
        case ResponseTarget::fuzz:          return fuzzPost.member (hostIsFlStudio);
        case ResponseTarget::preamp2Normal: return preamp2Normal.member (hostIsFlStudio);
        case ResponseTarget::preamp4Normal: return preamp4Normal.member (hostIsFlStudio);
        case ResponseTarget::cabinet:       return cabinet.member (hostIsFlStudio);
        case ResponseTarget::toneMatch:     return toneMatchConvolution.member (hostIsFlStudio);
        case ResponseTarget::reverb:        break;
    }
    jassertfalse;   // the reverb's engines are loaded by loadResponseNow
    return cabinet.member (hostIsFlStudio);
}

// The last step of a load. It runs on the preparing thread, or through takeHandedOverResponses
// when the queue is emptied.
void NimbralGuitarAudioProcessor::loadResponseNow (ResponseLoad& load) noexcept
{
    using Conv = ResponseConvolution;
    const auto stereo = load.stereo ? Conv::Stereo::yes : Conv::Stereo::no;
    const auto trim = load.trim ? Conv::Trim::yes : Conv::Trim::no;
    const auto normalise = load.normalise ? Conv::Normalise::yes : Conv::Normalise::no;

    // Marks the mix made by remixCabinetSlots as taken.
    if (load.target == ResponseTarget::cabinet)
        cabinetImpulseResponseReady = false;
    // From now on prepareConvolutions leaves out the unit impulse, which would otherwise replace
    // the designed filter.
    if (load.target == ResponseTarget::toneMatch)
        toneMatchFilterLoaded = true;

    if (load.target == ResponseTarget::reverb)
    {
        auto& reverb = hostIsFlStudio ? reverbConvolutionFL : reverbConvolution;
        // A load carries either WAV data or a buffer, and the pointer decides which. The WAV
        // states its own rate, so a rate is passed with the buffer alone.
        if (load.wavData != nullptr)
            reverb.loadImpulseResponse (load.wavData, load.wavSize, stereo, trim, 0, normalise);
        else
            reverb.loadImpulseResponse (std::move (load.buffer), load.sampleRate, stereo, trim, normalise);
        return;
    }

    auto& convolution = convolutionFor (load.target);
    if (load.wavData != nullptr)
        convolution.loadImpulseResponse (load.wavData, load.wavSize, stereo, trim, 0, normalise);
    else
        convolution.loadImpulseResponse (std::move (load.buffer), load.sampleRate, stereo, trim, normalise);
}

// The single way in for a response. During a prepare it is loaded at once, so that the prepare can
// build it; otherwise it is queued for the audio thread.
void NimbralGuitarAudioProcessor::loadResponse (ResponseLoad&& load)
{
    if (load.wavData == nullptr && load.buffer.getNumSamples() < 1)
        return;   // an empty response is never handed to a convolution

    if (preparing)
    {
        loadResponseNow (load);
        return;
    }

    // A full queue means the audio thread is not running; what is queued then is stale, and
    // the next prepare re-derives every response anyway.
    responseLoads.push (load);
    // A sleeping processor would leave the response in the queue, so it is woken to fetch it.
    tailWatch.wake();
}

// Empties the queue in one call, so several responses changed together are taken together.
void NimbralGuitarAudioProcessor::takeHandedOverResponses() noexcept
{
    while (responseLoads.pop (incomingLoad))
        loadResponseNow (incomingLoad);
    // What the load left behind is an empty buffer; it goes back to the queue at the next pop.
}

// Each step also records the parameter value it used, so followResponseParameters does not repeat
// the work. The cabinet slots are only copied here, and the mix is left to the caller's next step.
void NimbralGuitarAudioProcessor::refreshResponses()
{
    applyReverbResponse();
    updateFuzzBrightImpulseResponse();
    updatePreampGainImpulseResponses();
    updateToneMatchFilter();
    updateCabinetSlots();
}

// Rebuilds just the responses whose parameters have moved since they were last read.
void NimbralGuitarAudioProcessor::followResponseParameters()
{
    const auto moved = [] (ResponseParameter& p)
    {
        const float v = p.value->load();
        if (v == p.lastValue)
            return false;
        p.lastValue = v;
        return true;
    };

    if (moved (fuzzBrightParameter))
        updateFuzzBrightImpulseResponse();
    // The gain chooses from a set of stored responses, so a small move that stays on the same
    // index loads nothing. The move test must come first, because it stores the value from which
    // the index is worked out.
    if (moved (preampGainParameter)
        && TessaroImpulseResponses::preampGainResponseIndex (preampGainParameter.lastValue) != appliedPreampGainIndex)
        updatePreampGainImpulseResponses();
    if (moved (toneMatchAmountParameter))
        updateToneMatchFilter();
    if (moved (revActiveIRParameter))
        applyReverbResponse();

    bool slotsMoved = false;
    // moved stands before the or, so it runs for every slot and stores each value. The other way
    // round, the first moved slot would hide the rest until later ticks.
    for (auto& p : slotEntryParameters)
        slotsMoved = moved (p) || slotsMoved;
    if (slotsMoved)
        updateCabinetSlots();

    // A switch does not change what a slot holds, so a new mix is enough and the slot is not
    // copied again.
    for (auto& p : slotSwitchParameters)
        if (moved (p))
            cabinetRemixPending = true;
}

// Nonzero selects the user's response and zero the stock reverb chosen last, whose index is kept
// while the user's one plays.
void NimbralGuitarAudioProcessor::applyReverbResponse()
{
    revActiveIRParameter.lastValue = revActiveIRParameter.value->load();
    if (revActiveIRParameter.lastValue != 0.0f)
        applyExternalReverbImpulseResponse();
    else
        loadStockReverb (indexOfChosenStockRevIR);
}

void NimbralGuitarAudioProcessor::updateFuzzBrightImpulseResponse()
{
    if (currentSampleRate.load() <= 0)
        return;
    fuzzBrightParameter.lastValue = fuzzBrightParameter.value->load();
    namespace bin = TessaroBinary;
    ResponseLoad load;
    load.target = ResponseTarget::fuzz;
    const bool bright = fuzzBrightParameter.lastValue != 0.0f;
    // The bright setting uses the same recording as the second response of preamp 1.
    load.wavData = bright ? bin::tessaro_preamp1_bright_wav : bin::tessaro_fuzz_wav;
    load.wavSize = (size_t) (bright ? bin::tessaro_preamp1_bright_wavSize : bin::tessaro_fuzz_wavSize);
    load.trim = false;
    loadResponse (std::move (load));
}

// One gain setting picks a matching pair: the response before the gain goes to preamp 2 and the
// one after it to preamp 4.
void NimbralGuitarAudioProcessor::updatePreampGainImpulseResponses()
{
    if (currentSampleRate.load() <= 0)
        return;
    preampGainParameter.lastValue = preampGainParameter.value->load();
    const int k = TessaroImpulseResponses::preampGainResponseIndex (preampGainParameter.lastValue);
    // Without a valid index both convolutions keep their responses, and the applied index stays
    // true to what is loaded.
    if (k < 0)
        return;
    appliedPreampGainIndex = k;

    const std::pair<ResponseTarget, const juce::AudioBuffer<float>*> sets[] = {
        { ResponseTarget::preamp2Normal, &impulseResponses.preGainResponses[(size_t) k] },
        { ResponseTarget::preamp4Normal, &impulseResponses.postGainResponses[(size_t) k] },
    };
    for (const auto& [target, response] : sets)
    {
        ResponseLoad load;
        load.target = target;
        // A copy is sent, since the stored response is needed again when the gain returns to this
        // step.
        load.buffer.makeCopyOf (*response);
        load.sampleRate = (double) currentSampleRate.load();
        load.trim = true;
        load.normalise = false;
        loadResponse (std::move (load));
    }
}

void NimbralGuitarAudioProcessor::updateToneMatchFilter()
{
    if (currentSampleRate.load() <= 0)
        return;
    toneMatchAmountParameter.lastValue = toneMatchAmountParameter.value->load();
    const int target = ToneMatching::validTarget (toneMatch.chosenToneMatchCurve.load());
    // The amount is cut to a whole number, so 37.9 uses the filter for 37. Moves within one step
    // select the same filter.
    const auto* filter = toneMatch.getFilter (target, (int) toneMatchAmountParameter.lastValue);
    if (filter == nullptr)
        return;   // not designed yet: the convolution keeps what it had

    ResponseLoad load;
    load.target = ResponseTarget::toneMatch;
    load.buffer.makeCopyOf (*filter);
    load.sampleRate = (double) currentSampleRate.load();
    load.trim = true;
    loadResponse (std::move (load));
}

// Sets the slot's parameter and copies the response at once. An entry without a source leaves the
// slot's present response in place.
void NimbralGuitarAudioProcessor::selectCabinetImpulseResponse (int slot, int entry)
{
    if (! juce::isPositiveAndBelow (slot, numCabinetSlots))
        return;

    const juce::ScopedLock lock (responseLock);
    setParameterNotifyingHost (slotEntryIDs[slot], (float) entry);
    // Records the value read back from the parameter, which may have been limited to its range.
    // Without this the next timer tick would take it for a new move and copy all slots again.
    slotEntryParameters[(size_t) slot].lastValue = slotEntryParameters[(size_t) slot].value->load();

    if (const auto* source = slotSource (slot, entry))
        copyFirstChannel (*source, slotImpulseResponses[(size_t) slot]);
    cabinetRemixPending = true;
}

// Entries 0 to 2 are the stock cabinets, 3 is the user's file and 4 the pack. The pointer leads
// into stored members, so callers copy from it while they hold responseLock.
const juce::AudioBuffer<float>* NimbralGuitarAudioProcessor::slotSource (int slot, int entry) const noexcept
{
    if (entry >= 0 && entry <= 2)
        return &impulseResponses.stockCabinetImpulseResponses[(size_t) entry][(size_t) slot];
    if (entry == 3)
        return &impulseResponses.userCabinetImpulseResponses[(size_t) slot].buffer;
    if (entry == 4)
        return &packCabinetImpulseResponses[(size_t) slot];
    return nullptr;   // another entry selects no source
}

// Copies the chosen source into each slot, switched on or not, so that turning a slot on later
// needs no more than a new mix.
void NimbralGuitarAudioProcessor::updateCabinetSlots()
{
    const juce::ScopedLock lock (responseLock);
    for (int slot = 0; slot < numCabinetSlots; ++slot)
    {
        auto& p = slotEntryParameters[(size_t) slot];
        p.lastValue = p.value->load();
        if (const auto* source = slotSource (slot, (int) p.lastValue))
            copyFirstChannel (*source, slotImpulseResponses[(size_t) slot]);
    }
    cabinetRemixPending = true;
}

// Mixes the slots that are on, weighted by the X and Y position, and returns false if none is on.
// It loads nothing: remixCabinetSlots and prepareToPlay do that.
bool NimbralGuitarAudioProcessor::mixCabinetResponse()
{
    std::array<bool, numCabinetSlots> enabled {};
    bool any = false;
    for (size_t i = 0; i < (size_t) numCabinetSlots; ++i)
    {
        slotSwitchParameters[i].lastValue = slotSwitchParameters[i].value->load();
        enabled[i] = slotSwitchParameters[i].lastValue != 0.0f;
        any = any || enabled[i];
    }
    if (! any)
        return false;   // the previous mix stays

    const auto weights = cabinetSlotWeights (value (parameters, "irXValue"), value (parameters, "irYValue"), enabled);
    mixCabinetSlots (slotImpulseResponses, weights, enabled, mixedCabinetImpulseResponse);
    return true;
}

void NimbralGuitarAudioProcessor::remixCabinetSlots()
{
    const juce::ScopedLock lock (responseLock);
    // Cleared before the parameters are read, so a move during the mixing sets it again and gets
    // its own remix on the next tick.
    cabinetRemixPending = false;

    if (! mixCabinetResponse())
        return;
    // Must be set before the load, because loadResponseNow clears it as soon as the mix is taken.
    // Set afterwards, it could stay on for a mix already in use.
    cabinetImpulseResponseReady = true;

    // Before the first prepare the mix is made and kept but no convolution is loaded;
    // prepareToPlay loads it later.
    if (currentSampleRate.load() <= 0 || mixedCabinetImpulseResponse.getNumSamples() < 1)
        return;

    ResponseLoad load;
    load.target = ResponseTarget::cabinet;
    load.buffer.makeCopyOf (mixedCabinetImpulseResponse);
    load.sampleRate = (double) currentSampleRate.load();
    loadResponse (std::move (load));
}

bool NimbralGuitarAudioProcessor::loadCabinetImpulseResponseFile (int slot, const juce::String& path)
{
    if (! juce::isPositiveAndBelow (slot, numCabinetSlots))
        return false;

    const juce::ScopedLock lock (responseLock);
    auto& user = impulseResponses.userCabinetImpulseResponses[(size_t) slot];
    // A file that cannot be read leaves the slot's response and the mix as they were. Before the
    // first prepare the rate passed is 0, and followRate brings the response to the real rate
    // later.
    if (! impulseResponses.loadExternalImpulseResponseFile (path, user, (double) currentSampleRate.load(), formatManager))
        return false;

    copyFirstChannel (user.buffer, slotImpulseResponses[(size_t) slot]);
    cabinetRemixPending = true;
    return true;
}

// A file that loads is put to use right away, without waiting for revActiveIR to move.
bool NimbralGuitarAudioProcessor::loadReverbImpulseResponseFile (const juce::String& path)
{
    const juce::ScopedLock lock (responseLock);
    if (! impulseResponses.loadExternalImpulseResponseFile (path, impulseResponses.userReverbImpulseResponse,
                                                            (double) currentSampleRate.load(), formatManager))
        return false;
    applyExternalReverbImpulseResponse();
    return true;
}

void NimbralGuitarAudioProcessor::loadStockReverb (int index)
{
    // Remembered even when nothing can be loaded yet, so that the refresh in the next prepare
    // finds the choice.
    indexOfChosenStockRevIR = index;
    if (index < 1 || index > 16 || currentSampleRate.load() <= 0)
        return;

    const auto& wav = stockReverbs()[(size_t) (index - 1)];
    ResponseLoad load;
    load.target = ResponseTarget::reverb;
    load.wavData = wav.data;
    load.wavSize = (size_t) wav.size;
    load.trim = true;
    loadResponse (std::move (load));
}

void NimbralGuitarAudioProcessor::selectStockReverbImpulseResponse (int index)
{
    if (currentSampleRate.load() <= 0)
        return;
    // loadStockReverb takes no lock itself, so a caller from outside must hold it.
    const juce::ScopedLock lock (responseLock);
    loadStockReverb (index);
}

void NimbralGuitarAudioProcessor::applyExternalReverbImpulseResponse()
{
    if (currentSampleRate.load() <= 0)
        return;

    const juce::ScopedLock lock (responseLock);
    const auto& user = impulseResponses.userReverbImpulseResponse.buffer;
    // This copy is made before the length is tested, so it becomes empty along with the user's
    // response. The convolution then keeps what it last had.
    reverbImpulseResponse.makeCopyOf (user);
    if (user.getNumSamples() < 1)
        return;

    ResponseLoad load;
    load.target = ResponseTarget::reverb;
    load.buffer.makeCopyOf (user);
    load.sampleRate = (double) currentSampleRate.load();
    loadResponse (std::move (load));
}

// Writes the current mix as a 24-bit WAV at 44100 Hz. It returns false when there is no mix or a
// step fails.
bool NimbralGuitarAudioProcessor::exportCabinetImpulseResponse (const juce::File& file)
{
    constexpr double exportRate = 44100.0;

    juce::AudioBuffer<float> out;
    {
        // The lock covers just the copy. The slow file work runs without it, so the timer and a
        // prepare are not held up by the disk.
        const juce::ScopedLock lock (responseLock);
        if (mixedCabinetImpulseResponse.getNumChannels() < 1 || mixedCabinetImpulseResponse.getNumSamples() < 1)
            return false;

        // The mix holds samples at the running rate (the file's own before the first
        // prepare): the file states 44100 Hz, so its samples must be at that rate.
        const double rate = currentSampleRate.load() > 0 ? (double) currentSampleRate.load() : exportRate;
        if (rate == exportRate)
            out.makeCopyOf (mixedCabinetImpulseResponse);
        else
            resampleBuffer (mixedCabinetImpulseResponse, out, rate / exportRate);
    }
    if (out.getNumSamples() < 1)
        return false;

    // Written beside the target and moved over it when complete.
    juce::TemporaryFile temporary (file);
    {
        std::unique_ptr<juce::FileOutputStream> stream (temporary.getFile().createOutputStream());
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        // The writer takes the stream over only if it is created. On failure the stream still
        // belongs to its own pointer, which deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), exportRate, (unsigned int) out.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it now

        // A failed write leaves the target as it was, and the temporary file is deleted when it
        // goes out of scope.
        if (! writer->writeFromAudioSampleBuffer (out, 0, out.getNumSamples()))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
// Tone matching (message thread).

void NimbralGuitarAudioProcessor::analyseToneMatchTarget (int target)
{
    // Feeds one target through the analyser and then raises the request flag that
    // computeToneMatchSignalCurve lowers again when it reads the result.
    if (! juce::isPositiveAndBelow (target, ToneMatching::numTargets))
        return;
    const auto& samples = impulseResponses.toneMatchTargets[(size_t) target];
    toneMatchTargetAnalyser.pushSamples (samples, 0, 1);
    // A target shorter than the spectrum is followed by silence, so that the analyser receives a
    // full length and can produce a result.
    if (const int rest = ToneMatching::spectrumLength - samples.getNumSamples(); rest > 0)
    {
        // This buffer refers to the shared zeros without copying them, so nothing is allocated for
        // the samples.
        juce::AudioBuffer<float> zeros (toneMatchTargetZeros.getArrayOfWritePointers(), 1, rest);
        toneMatchTargetAnalyser.pushSamples (zeros, 0, 1);
    }
    toneMatch.toneMatchTargetAnalysisRequested = true;
}

// Turns the analyser's levels into curve points in 0..1 coordinates, independent of the size at
// which they are drawn.
void NimbralGuitarAudioProcessor::computeToneMatchSignalCurve()
{
    toneMatch.toneMatchTargetAnalysisRequested = false;
    auto& analyser = toneMatchTargetAnalyser;
    analyser.resetDisplayPoints();

    std::array<float, Analyser<float>::pointCount> levels {};
    analyser.readPointLevels (levels);
    const float floor = analyser.getFloorLevelDb(), top = analyser.getTopLevelDb();
    for (size_t i = 0; i < (size_t) ToneMatching::numPoints; ++i)
    {
        // Height is measured from the top, so the top level gives 0 and the floor gives 1. With a
        // range of -90 to -40 dB, -65 dB gives 1 - 25 / 50 = 0.5. An empty range gives 1 and
        // avoids a division by zero.
        toneMatch.toneMatchTargetCurve[i] = top != floor ? 1.0f - (levels[i] - floor) / (top - floor) : 1.0f;
        const float f = analyser.getPointFrequency ((int) i);
        // Ten octaves from 20 Hz span the width: 640 Hz is five octaves up and lands at 0.5, 20480
        // Hz at 1. A frequency near zero is placed at 0, since its logarithm has no usable value.
        toneMatch.toneMatchTargetCurveX[i] = f > 0.01f ? std::log2 (f / 20.0f) * 0.1f : 0.0f;
    }
}

bool NimbralGuitarAudioProcessor::takeToneMatchCaptureSpectrumReady() noexcept
{
    // Outside a capture the second test does not run, so a spectrum that is ready stays marked.
    return toneMatch.toneMatchCaptureActive.load() && toneMatchAnalyser.takeSpectrumReady();
}

void NimbralGuitarAudioProcessor::buildToneMatchCapturePath (juce::Path& path, juce::Rectangle<int> area)
{
    toneMatchAnalyser.buildSpectrumPath (path, area.toFloat());
}

// Returns at the first ready spectrum without touching the other's mark. If both are ready, the
// second is reported by the next call.
bool NimbralGuitarAudioProcessor::takeEqAnalyserSpectrumReady() noexcept
{
    if (preEqAnalyser.takeSpectrumReady())
        return true;
    return postEqAnalyser.takeSpectrumReady();
}

void NimbralGuitarAudioProcessor::buildEqAnalyserPath (juce::Path& path, juce::Rectangle<int> area, bool pre)
{
    (pre ? preEqAnalyser : postEqAnalyser).buildSpectrumPath (path, area.toFloat());
}

void NimbralGuitarAudioProcessor::buildEqAnalyserPathFromHeldLevels (juce::Path& path, juce::Rectangle<int> area, bool pre)
{
    (pre ? preEqAnalyser : postEqAnalyser).buildSpectrumPathFromHeldLevels (path, area.toFloat());
}

void NimbralGuitarAudioProcessor::accumulateToneMatchFrame()
{
    // The captured spectrum is also replaced by a state the host loads on its own thread.
    const juce::ScopedLock lock (responseLock);
    toneMatch.accumulateToneMatchFrame();
}

void NimbralGuitarAudioProcessor::resetToneMatchSignalSpectrum()
{
    const juce::ScopedLock lock (responseLock);
    toneMatch.resetToneMatchSignalSpectrum();
}

void NimbralGuitarAudioProcessor::storeToneMatchSignalSpectrum()
{
    const juce::ScopedLock lock (responseLock);
    toneMatch.storeToneMatchSignalSpectrum();
}

void NimbralGuitarAudioProcessor::restoreToneMatchSignalSpectrum()
{
    const juce::ScopedLock lock (responseLock);
    toneMatch.restoreToneMatchSignalSpectrum();
}

// Takes the same lock as the frame calls, so a state load cannot replace the spectrum halfway. The
// targets passed are the ones whose spectra prepareToPlay has analysed.
void NimbralGuitarAudioProcessor::finishToneMatchCapture()
{
    const juce::ScopedLock lock (responseLock);
    toneMatch.finishToneMatchCapture (impulseResponses.toneMatchTargetWork);
}

// Designs the filters for one target but loads none of them. updateToneMatchFilter does that when
// the amount or the target changes.
void NimbralGuitarAudioProcessor::computeToneMatchFilters (int target)
{
    if (! juce::isPositiveAndBelow (target, ToneMatching::numTargets))
        return;
    const juce::ScopedLock lock (responseLock);
    toneMatch.computeToneMatchFilters (target, impulseResponses.toneMatchTargetWork[(size_t) target]);
}

void NimbralGuitarAudioProcessor::setChosenToneMatchCurve (int target)
{
    // An index outside the range is corrected before it is stored. It is stored first because
    // updateToneMatchFilter reads it to find the filter.
    toneMatch.chosenToneMatchCurve = ToneMatching::validTarget (target);
    const juce::ScopedLock lock (responseLock);
    updateToneMatchFilter();
}

// Needs the targets already loaded and filtered, which is why prepareToPlay calls it right after
// loading them.
void NimbralGuitarAudioProcessor::analyseToneMatchTargetSpectra()
{
    for (auto& target : impulseResponses.toneMatchTargetWork)
        toneMatch.analyseTargetSpectrum (target);
}

double NimbralGuitarAudioProcessor::eqDisplaySampleRate() const noexcept
{
    // currentSampleRate is set only by a prepare that took its rate, and never cleared.
    return currentSampleRate.load() > 0 ? sampleRateValue : unpreparedEqDisplaySampleRate;
}

void NimbralGuitarAudioProcessor::computeEqBandMagnitudes()
{
    // The bands' designs as setIIRFilterCoefficients makes them (a request it would ignore
    // keeps the band's last design), evaluated at the integer rate.
    const double rate = eqDisplaySampleRate();
    // Worked out from the display rate instead of taken from frequencyLimit, which a prepare must
    // set first. The curve is therefore right before any audio runs.
    const float limit = frequencyLimitAt (rate);
    for (int band = 1; band <= 4; ++band)
    {
        // A reference to the stored design: when no new one can be made it is left alone, and the
        // curve shows the band as it last was.
        auto& design = eqCurveDesigns[(size_t) band - 1];
        if (const auto s = eqBandSetting (band, limit))
            if (const auto c = designIIRCoefficients (s->type, rate, s->frequency, s->gainDecibels, s->q))
                design = *c;

        // One shared object does the evaluation for all four bands, taking each design in turn.
        eqCurveCoefficients = design;
        eqCurveCoefficients.getMagnitudeForFrequencyArray (eqDisplayFrequencies.data(), eqBandMagnitudes[(size_t) band - 1].data(),
                                                           (size_t) numEqDisplayFrequencies, (double) (int) rate);
    }
}
}
