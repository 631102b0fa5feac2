#pragma once

// Mr Corvald's parameter set. IDs, ranges, defaults and the host order are part of the
// stored state, preset and MIDI-map formats: changing any of them makes saved projects,
// presets and controller assignments load differently.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace pelmark
{
/** Parameter IDs, shared by the processor, the state-and-preset manager and the editor. */
namespace ids
{
inline constexpr const char* monoOn = "mono-on";
inline constexpr const char* sectionSelection = "section-selection";
inline constexpr const char* inputGain = "input-gain";
inline constexpr const char* outputGain = "output-gain";
inline constexpr const char* gateThreshold = "gate-threshold";
inline constexpr const char* stompOn = "stomp-on";
inline constexpr const char* ampOn = "amp-on";
inline constexpr const char* cabOn = "cab-on";
inline constexpr const char* fxOn = "fx-on";

inline constexpr const char* overdriveOn = "overdrive-on";
inline constexpr const char* overdriveTone = "overdrive-tone";
inline constexpr const char* overdriveDrive = "overdrive-drive";
inline constexpr const char* overdriveLevel = "overdrive-level";
inline constexpr const char* transientShaperOn = "transient-shaper-on";
inline constexpr const char* transientShaperAmount = "transient-shaper-amount";
inline constexpr const char* tcOn = "tc-on";
inline constexpr const char* tcTreble = "tc-treble";
inline constexpr const char* tcBass = "tc-bass";
inline constexpr const char* tcVolume = "tc-volume";

inline constexpr const char* power = "power";
/** Off: diode power stage; on: tube. The "|" is part of the stored ID. */
inline constexpr const char* diodeTube = "diode-|-tube";
/** On: lead channel; off: clean channel. */
inline constexpr const char* channel = "channel";
inline constexpr const char* master = "master";
inline constexpr const char* volume = "volume";
inline constexpr const char* leadGain = "lead-gain";
inline constexpr const char* leadBright = "lead-bright";
inline constexpr const char* cleanGain = "clean-gain";
inline constexpr const char* cleanBright = "clean-bright";
inline constexpr const char* tonestackBass = "tonestack-bass";
inline constexpr const char* tonestackMid = "tonestack-mid";
inline constexpr const char* tonestackTreble = "tonestack-treble";
inline constexpr const char* tonestackMidSwitch = "tonestack-mid-switch";
inline constexpr const char* leadHighGain = "lead-high-gain";
inline constexpr const char* cleanHighGain = "clean-high-gain";

inline constexpr const char* cab1On = "cab-1-on";
inline constexpr const char* cab2On = "cab-2-on";
inline constexpr const char* cab1ExternalIR = "cab-1-external-ir";
inline constexpr const char* cab2ExternalIR = "cab-2-external-ir";
/** On: the 4x12 stock set (shown to the user as "3x12"); off: 2x12. */
inline constexpr const char* cab412 = "cab-412";
inline constexpr const char* cab1Speaker212 = "cab-1-speaker-212";
inline constexpr const char* cab1Speaker412 = "cab-1-speaker-412";
inline constexpr const char* cab1Mic = "cab-1-mic";
inline constexpr const char* cab2Speaker212 = "cab-2-speaker-212";
inline constexpr const char* cab2Speaker412 = "cab-2-speaker-412";
inline constexpr const char* cab2Mic = "cab-2-mic";
inline constexpr const char* cab1X = "cab-1-x";
inline constexpr const char* cab1Z = "cab-1-z";
inline constexpr const char* cab2X = "cab-2-x";
inline constexpr const char* cab2Z = "cab-2-z";
inline constexpr const char* cabMix = "cab-mix";
inline constexpr const char* cabAir = "cab-air";

inline constexpr const char* fxEqOn = "fx-eq-on";
inline constexpr const char* fxEqHp = "fx-eq-hp";
inline constexpr const char* fxEqLp = "fx-eq-lp";
inline constexpr const char* fxEq31 = "fx-eq-31";
inline constexpr const char* fxEq63 = "fx-eq-63";
inline constexpr const char* fxEq125 = "fx-eq-125";
inline constexpr const char* fxEq250 = "fx-eq-250";
inline constexpr const char* fxEq500 = "fx-eq-500";
inline constexpr const char* fxEq1k = "fx-eq-1k";
inline constexpr const char* fxEq2k = "fx-eq-2k";
inline constexpr const char* fxEq4k = "fx-eq-4k";
inline constexpr const char* fxEq8k = "fx-eq-8k";
inline constexpr const char* fxEq16k = "fx-eq-16k";

inline constexpr const char* fxLimiterOn = "fx-limiter-on";
inline constexpr const char* fxLimiterInput = "fx-limiter-input";
inline constexpr const char* fxLimiterCeiling = "fx-limiter-ceiling";
inline constexpr const char* fxLimiterLowEnd = "fx-limiter-low-end";

inline constexpr const char* fxDelayOn = "fx-delay-on";
inline constexpr const char* fxDelayMix = "fx-delay-mix";
inline constexpr const char* fxDelayFeedback = "fx-delay-feedback";
inline constexpr const char* fxDelayTime = "fx-delay-time";
/** A float with step 1; truncate before using it as a note-table index. */
inline constexpr const char* fxDelayNote = "fx-delay-note";
inline constexpr const char* fxDelayHp = "fx-delay-hp";
inline constexpr const char* fxDelayLp = "fx-delay-lp";
inline constexpr const char* fxDelaySync = "fx-delay-sync";

inline constexpr const char* fxReverbOn = "fx-reverb-on";
inline constexpr const char* fxReverbSize = "fx-reverb-size";
inline constexpr const char* fxReverbPreDelay = "fx-reverb-pre-delay";
inline constexpr const char* fxReverbMix = "fx-reverb-mix";
inline constexpr const char* fxReverbWidth = "fx-reverb-width";
inline constexpr const char* fxReverbHp = "fx-reverb-hp";
inline constexpr const char* fxReverbLp = "fx-reverb-lp";

inline constexpr const char* tunerMute = "tuner-mute";
}

/** MIDI-map targets that are preset actions, not parameters. */
namespace presetActions
{
inline constexpr const char* previous = "switch_preset_previous";
inline constexpr const char* next = "switch_preset_next";
/** Followed by the preset's name. */
inline constexpr const char* setPrefix = "set_preset_";
}

//==============================================================================
enum class ParameterKind
{
    switchParameter,   // AudioParameterBool; `defaultValue` 0 or 1
    floatParameter,    // AudioParameterFloat, linear start..end snapped to `step`
    choiceParameter    // AudioParameterChoice over `choices`; `defaultValue` is the index
};

enum class ChoiceList
{
    none,
    sections,
    speakers212,
    speakers412,
    microphones
};

/** One row of the parameter set. `storedName` joins words with "-"; hosts see it with every
    "-" replaced by a blank. */
struct ParameterSpec
{
    ParameterKind kind;
    const char* id;
    const char* storedName;
    float start, end, step;
    float defaultValue;
    ChoiceList choices;
};

constexpr int numParameters = 84;

/** The parameters in host order. */
extern const std::array<ParameterSpec, numParameters> parameterTable;

/** The items of a choice list, in index order ("SPK2" and "SPK3" name the same speakers in
    both cabinet lists; the texts are also parts of the stock impulse-response names). */
juce::StringArray getChoiceItems (ChoiceList list);

//==============================================================================
// Per-section ID lists. Their order is fixed: it is the order in which the processor
// registers its listeners and replays the values at construction.

inline constexpr std::array<const char*, 8> topBarParameterIDs { ids::sectionSelection, ids::inputGain, ids::outputGain,
                                                                 ids::gateThreshold, ids::stompOn, ids::ampOn,
                                                                 ids::cabOn, ids::fxOn };

inline constexpr std::array<const char*, 7> globalParameterIDs { ids::inputGain, ids::outputGain, ids::gateThreshold,
                                                                 ids::stompOn, ids::ampOn, ids::cabOn, ids::fxOn };

inline constexpr std::array<const char*, 10> stompParameterIDs {
    ids::overdriveOn, ids::overdriveTone, ids::overdriveDrive, ids::overdriveLevel, ids::transientShaperOn,
    ids::transientShaperAmount, ids::tcOn, ids::tcVolume, ids::tcBass, ids::tcTreble
};

inline constexpr std::array<const char*, 15> ampParameterIDs {
    ids::power, ids::diodeTube, ids::channel, ids::master, ids::leadGain, ids::leadBright, ids::cleanGain,
    ids::cleanBright, ids::volume, ids::leadHighGain, ids::cleanHighGain, ids::tonestackBass, ids::tonestackMid,
    ids::tonestackTreble, ids::tonestackMidSwitch
};

inline constexpr std::array<const char*, 11> cabParameterIDs { ids::cab412, ids::cab1On, ids::cab2On, ids::cab1X,
                                                               ids::cab1Z, ids::cab2X, ids::cab2Z, ids::cab1ExternalIR,
                                                               ids::cab2ExternalIR, ids::cabMix, ids::cabAir };

inline constexpr std::array<const char*, 6> cabChoiceParameterIDs { ids::cab1Speaker212, ids::cab1Speaker412,
                                                                    ids::cab1Mic, ids::cab2Speaker212,
                                                                    ids::cab2Speaker412, ids::cab2Mic };

inline constexpr std::array<const char*, 3> eqSwitchAndFilterIDs { ids::fxEqOn, ids::fxEqHp, ids::fxEqLp };

/** The editor attaches its ten band sliders in this order. */
inline constexpr std::array<const char*, 10> eqBandParameterIDs { ids::fxEq31, ids::fxEq63, ids::fxEq125,
                                                                  ids::fxEq250, ids::fxEq500, ids::fxEq1k,
                                                                  ids::fxEq2k, ids::fxEq4k, ids::fxEq8k,
                                                                  ids::fxEq16k };

inline constexpr std::array<const char*, 13> eqParameterIDs {
    ids::fxEqOn, ids::fxEqHp, ids::fxEqLp, ids::fxEq31, ids::fxEq63, ids::fxEq125, ids::fxEq250,
    ids::fxEq500, ids::fxEq1k, ids::fxEq2k, ids::fxEq4k, ids::fxEq8k, ids::fxEq16k
};

inline constexpr std::array<const char*, 4> limiterParameterIDs { ids::fxLimiterOn, ids::fxLimiterInput,
                                                                  ids::fxLimiterCeiling, ids::fxLimiterLowEnd };

inline constexpr std::array<const char*, 8> delayParameterIDs { ids::fxDelayOn, ids::fxDelayMix, ids::fxDelayFeedback,
                                                                ids::fxDelayTime, ids::fxDelayNote, ids::fxDelayHp,
                                                                ids::fxDelayLp, ids::fxDelaySync };

inline constexpr std::array<const char*, 7> reverbParameterIDs { ids::fxReverbOn, ids::fxReverbSize,
                                                                 ids::fxReverbPreDelay, ids::fxReverbMix,
                                                                 ids::fxReverbWidth, ids::fxReverbHp, ids::fxReverbLp };

//==============================================================================
struct PelmarkParameters
{
    /** The layout the processor base builds its parameter tree from (state type
        "PARAMETERS"); every parameter has version hint 1. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The 81 IDs whose changes mark a preset modified: global, stomp, amp, cab, cabinet
        choices, equaliser, limiter, delay and reverb lists, concatenated. "mono-on",
        "section-selection" and "tuner-mute" are not among them. */
    static juce::StringArray getAllParameterIDs();
};
}
