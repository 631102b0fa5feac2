/*
 * Defines the parameters as one table and builds JUCE's parameter layout from it. Four small
 * helpers write the rows, one for each kind of parameter, and createParameterLayout walks the
 * table in order, choosing the JUCE class by the row's kind. Two things do not come from the rows:
 * the mapping of the frequency parameters, which makeFrequencyRange supplies, and the default of
 * the sync switches, which depends on the wrapper type.
 */
#include "products/tessaro/processor/TessaroParameters.h"

#include <cmath>

namespace tessaro
{
namespace
{
// Row for an on/off parameter. The default is stored as 0 or 1 to fit the float field, and
// createParameterLayout turns it back into a bool by comparing with 0.5. The range fields are
// filled in for completeness; the bool parameter does not use them.
constexpr ParameterSpec sw (const char* id, const char* name, bool on)
{
    return { ParameterKind::switchParameter, id, name, 0.0f, 1.0f, 1.0f, on ? 1.0f : 0.0f };
}

// Row for a linear parameter, with the default in the parameter's own unit, not normalised. Values
// snap to a grid that counts from `start`, not from zero: echoTime, with start 50 and step 20,
// takes 50, 70, 90 and so on.
constexpr ParameterSpec fl (const char* id, const char* name, float start, float end, float step, float def)
{
    return { ParameterKind::floatParameter, id, name, start, end, step, def };
}

// Row for an equaliser frequency in Hz. The limits given here only describe the range: the layout
// takes the real ones from makeFrequencyRange, so a change of limits has to be made in both
// places. A step of 0 stands for a continuous value.
constexpr ParameterSpec hz (const char* id, const char* name, float def)
{
    return { ParameterKind::frequencyParameter, id, name, 20.0f, 20000.0f, 0.0f, def };
}

// Row for a switch whose default is decided when the layout is built. The default of 1 written
// here is not read by createParameterLayout.
constexpr ParameterSpec sync (const char* id, const char* name)
{
    return { ParameterKind::syncSwitchParameter, id, name, 0.0f, 1.0f, 1.0f, 1.0f };
}
}

// The row order is the order of the layout, so moving a row changes the parameter indices.
// numParameters must grow with the table: surplus rows do not compile, while missing ones would
// leave entries with a null ID. Selectors are floats with step 1, which the effects cut to int.
// The note selectors index tables in TimeAndModulationEffects.cpp: echoNote, delayNote and
// chorusRateNote (0 to 9) cover its ten note lengths, flangerRateNote (0 to 13) its fourteen LFO
// lengths, and phaserRateNote (0 to 7) the first eight of those. IDs are looked up there by text,
// so both spellings must agree.
const std::array<ParameterSpec, numParameters> parameterTable {{
    sw ("monoOn", "Mono", false),
    sw ("inputSectionOn", "Input Section On", true),
    sw ("preampSectionOn", "Preamp Section On", true),
    sw ("eqSectionOn", "EQ Section On", true),
    sw ("modFXSectionOn", "Mod FX Section On", true),
    sw ("timeFXSectionOn", "Time FX Section On", true),
    sw ("irSectionOn", "IR/PWR Section On", true),
    sw ("outputSectionOn", "Output Section On", true),
    fl ("preamp", "Preamp", 0.0f, 5.0f, 1.0f, 2.0f),
    sw ("preamp1G2", "Preamp 1 BRIGHT", false),
    sw ("preamp2G2", "Preamp 2 BOOST", false),
    sw ("preamp3G2", "Preamp 3 HEADROOM", false),
    sw ("preamp4G2", "Preamp 4 FIRE", false),
    sw ("preamp5G2", "Preamp 5 BRIGHT", false),
    fl ("preampOutputGain", "Preamp Output Gain", -48.0f, 6.0f, 1.0f, 0.0f),
    sw ("inputSmooth", "Input Smooth", false),
    sw ("inputNormal", "Input Normal", true),
    sw ("inputHot", "Input Hot", false),
    sw ("inputGateOn", "Input Gate On", true),
    fl ("inputGain", "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f),
    fl ("inputGateThreshold", "Input Gate Threshold", -80.0f, 0.0f, 0.1f, -55.0f),
    fl ("inputGateAttack", "Input Gate Attack", 10.0f, 150.0f, 1.0f, 30.0f),
    fl ("inputGateRelease", "Input Gate Release", 50.0f, 200.0f, 1.0f, 150.0f),
    fl ("inputFilter", "Input Filter", 20.0f, 100.0f, 1.0f, 30.0f),
    fl ("inputFilterSlope", "Input Filter Slope", 3.0f, 9.0f, 3.0f, 3.0f),
    fl ("preampGain", "Preamp Gain", 0.0f, 10.0f, 0.1f, 4.0f),
    fl ("screamGain", "Scream Gain", 0.0f, 24.0f, 0.1f, 1.0f),
    fl ("screamTone", "Scream Tone", -10.0f, 10.0f, 0.1f, 2.0f),
    fl ("screamLevel", "Scream Level", 0.0f, 20.0f, 0.1f, 15.0f),
    sw ("screamOn", "Scream On/Off", true),
    fl ("screamAmount", "Scream Amount", 0.0f, 10.0f, 0.1f, 10.0f),
    fl ("bruteBass", "Brute Bass", -10.0f, 10.0f, 0.1f, 0.0f),
    fl ("bruteTreble", "brute Treble", -10.0f, 10.0f, 0.1f, 0.0f),
    fl ("bruteLevel", "Brute Level", 0.0f, 20.0f, 0.1f, 0.0f),
    sw ("bruteOn", "Brute On/Off", false),
    fl ("bruteAmount", "Brute Amount", 0.0f, 10.0f, 0.1f, 0.0f),
    sw ("fuzzOn", "Fuzz On/Off", false),
    sw ("fuzzBrightOn", "Fuzz Bright On/Off", false),
    fl ("fuzzGain", "fuzz Gain", 0.0f, 24.0f, 0.1f, 0.0f),
    fl ("fuzzAmount", "Fuzz Amount", 0.0f, 10.0f, 0.1f, 0.0f),
    fl ("pushComp", "Push Comp", 0.0f, 10.0f, 0.1f, 0.0f),
    sw ("pushOn", "Push On/Off", false),
    fl ("pushAmount", "Push Amount", 0.0f, 10.0f, 0.1f, 0.0f),
    fl ("formLow", "Form Low", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("formMid", "Form Mid", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("formHigh", "Form High", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("preampMix", "Preamp Mix", 0.0f, 100.0f, 1.0f, 100.0f),
    fl ("preampHighPassFilter", "Preamp High Pass Filter", 20.0f, 300.0f, 10.0f, 20.0f),
    fl ("preampLowPassFilter", "Preamp LowPass Filter", 1000.0f, 20000.0f, 100.0f, 20000.0f),
    fl ("eq1Gain", "EQ Band 1 Gain", -12.0f, 12.0f, 0.1f, 2.0f),
    fl ("eq2Gain", "EQ Band 2 Gain", -12.0f, 12.0f, 0.1f, -4.0f),
    fl ("eq3Gain", "EQ Band 3 Gain", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("eq4Gain", "EQ Band 4 Gain", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("eq1Q", "EQ Band 1 Q", 0.2f, 8.0f, 0.1f, 1.0f),
    fl ("eq2Q", "EQ Band 2 Q", 0.2f, 8.0f, 0.1f, 1.0f),
    fl ("eq3Q", "EQ Band 3 Q", 0.2f, 8.0f, 0.1f, 1.0f),
    fl ("eq4Q", "EQ Band 4 Q", 0.2f, 8.0f, 0.1f, 1.0f),
    hz ("eq1Frequency", "EQ Band 1 Frequency", 80.0f),
    hz ("eq2Frequency", "EQ Band 2 Frequency", 250.0f),
    hz ("eq3Frequency", "EQ Band 3 Frequency", 1500.0f),
    hz ("eq4Frequency", "EQ Band 4 Frequency", 8000.0f),
    fl ("eq1Type", "EQ Band 1 Type", 0.0f, 4.0f, 1.0f, 1.0f),
    fl ("eq2Type", "EQ Band 2 Type", 0.0f, 4.0f, 1.0f, 2.0f),
    fl ("eq3Type", "EQ Band 3 Type", 0.0f, 4.0f, 1.0f, 2.0f),
    fl ("eq4Type", "EQ Band 4 Type", 0.0f, 4.0f, 1.0f, 3.0f),
    fl ("eqOutGain", "EQ Output Gain", -12.0f, 12.0f, 0.1f, 0.0f),
    sw ("flangerOn", "Flanger On", false),
    sw ("chorusOn", "Chorus On", false),
    sw ("phaserOn", "Phaser On", false),
    fl ("flangerTime", "Flanger Time", 1.0f, 10.0f, 1.0f, 2.0f),
    fl ("flangerDepth", "Flanger Depth", 0.0f, 1.0f, 0.1f, 0.1f),
    sw ("flangerRateMode", "Flanger Sync", false),
    fl ("flangerRate", "Flanger Rate", 0.1f, 10.0f, 0.1f, 2.0f),
    fl ("flangerRateNote", "Flanger Rate Note", 0.0f, 13.0f, 1.0f, 4.0f),
    fl ("flangerFeedback", "Flanger Feedback", 0.0f, 1.0f, 0.1f, 0.2f),
    fl ("flangerMix", "Flanger Mix", 0.0f, 100.0f, 1.0f, 30.0f),
    fl ("chorusTime", "Chorus Time", 20.0f, 30.0f, 1.0f, 25.0f),
    fl ("chorusDepth", "Chorus Depth", 0.0f, 1.0f, 0.1f, 0.2f),
    sw ("chorusRateMode", "Chorus Sync", false),
    fl ("chorusRate", "Chorus Rate", 0.1f, 3.0f, 0.1f, 0.3f),
    fl ("chorusRateNote", "Chorus Rate Note", 0.0f, 9.0f, 1.0f, 2.0f),
    fl ("chorusFeedback", "Chorus Feedback", 0.0f, 1.0f, 0.1f, 0.3f),
    fl ("chorusMix", "Chorus Mix", 0.0f, 100.0f, 1.0f, 30.0f),
    fl ("phaserCenter", "Phaser Center", 200.0f, 1000.0f, 20.0f, 700.0f),
    fl ("phaserDepth", "Phaser Depth", 0.0f, 1.0f, 0.1f, 0.5f),
    sw ("phaserRateMode", "Phaser Sync", false),
    fl ("phaserRate", "Phaser Rate", 0.01f, 5.0f, 0.1f, 0.15f),
    fl ("phaserRateNote", "Phaser Rate Note", 0.0f, 7.0f, 1.0f, 1.0f),
    fl ("phaserFeedback", "Phaser Feedback", 0.0f, 1.0f, 0.1f, 0.4f),
    fl ("phaserMix", "Phaser Mix", 0.0f, 100.0f, 1.0f, 30.0f),
    sw ("delayOn", "Delay On", false),
    sw ("reverbOn", "Reverb On", false),
    sw ("delayMode", "Delay Mode", false),
    sw ("reverbMode", "Reverb Mode", false),
    fl ("delayMix", "Delay Mix", 0.0f, 100.0f, 1.0f, 30.0f),
    fl ("reverbMix", "Reverb Mix", 0.0f, 100.0f, 1.0f, 30.0f),
    sync ("echoTimeMode", "Echo Sync"),
    fl ("echoTime", "Echo Time", 50.0f, 2000.0f, 20.0f, 500.0f),
    fl ("echoNote", "Echo Note", 0.0f, 9.0f, 1.0f, 0.0f),
    fl ("echoFeedback", "Echo Feedback", 0.0f, 1.0f, 0.1f, 0.2f),
    fl ("echoSpace", "Echo Space", 0.0f, 1.0f, 0.1f, 0.3f),
    sync ("delayTimeMode", "Delay Sync"),
    fl ("delayType", "Delay Type", 0.0f, 2.0f, 1.0f, 0.0f),
    fl ("delayTime", "Delay Time", 20.0f, 2000.0f, 10.0f, 500.0f),
    fl ("delaySlapbackTime", "Slapback Delay Time", 60.0f, 150.0f, 1.0f, 100.0f),
    fl ("delayNote", "Delay Note", 0.0f, 9.0f, 1.0f, 0.0f),
    fl ("delayFeedback", "Delay Feedback", 0.0f, 1.0f, 0.1f, 0.2f),
    fl ("algorithmRevSize", "Algorithm Reverb Size", 0.0f, 1.0f, 0.1f, 0.5f),
    fl ("algorithmRevWidth", "Algorithm Reverb Width", 0.0f, 1.0f, 0.1f, 0.5f),
    fl ("algorithmRevDamping", "Algorithm Reverb Damping", 0.0f, 1.0f, 0.1f, 0.3f),
    fl ("revActiveIR", "Convolution Reverb External IR", 0.0f, 5.0f, 1.0f, 0.0f),
    sw ("powerampFlat", "Power Amp Flat", false),
    sw ("powerampStudio", "Power Amp Studio", true),
    sw ("powerampLive", "Power Amp Live", false),
    fl ("resonance", "Resonance", -24.0f, 24.0f, 0.1f, 6.0f),
    fl ("presence", "Presence", -24.0f, 24.0f, 0.1f, 6.0f),
    fl ("pwrAmpHot", "Power Amp Hot", -12.0f, 12.0f, 0.1f, 0.0f),
    fl ("irXValue", "IR X Value", 0.0f, 1.0f, 0.01f, 0.1f),
    fl ("irYValue", "IR Y Value", 0.0f, 1.0f, 0.01f, 0.9f),
    sw ("test1", "test1", true),
    sw ("irOn1", "IR 1 On", true),
    sw ("irOn2", "IR 2 On", true),
    sw ("irOn3", "IR 3 On", true),
    sw ("irOn4", "IR 4 On", true),
    fl ("ir1ActiveNo", "IR 1 Active Slot", 0.0f, 4.0f, 1.0f, 0.0f),
    fl ("ir2ActiveNo", "IR 2 Active Slot", 0.0f, 4.0f, 1.0f, 0.0f),
    fl ("ir3ActiveNo", "IR 3 Active Slot", 0.0f, 4.0f, 1.0f, 0.0f),
    fl ("ir4ActiveNo", "IR 4 Active Slot", 0.0f, 4.0f, 1.0f, 0.0f),
    sw ("toneMatchingOn", "Tone Matching On", false),
    fl ("toneMatchingAmount", "toneMatchingAmount", 1.0f, 10.0f, 1.0f, 5.0f),
    sw ("outputBassCompOn", "Output Tight ON", false),
    fl ("outputBassCompLevel", "Output Tight Level", -24.0f, 0.0f, 0.1f, 0.0f),
    sw ("outputLimiterOn", "Output Limiter On", true),
    fl ("outputLimiterThreshold", "Output Limiter Threshold", -24.0f, 0.0f, 0.1f, 0.0f),
    fl ("outputLimiterRelease", "Output Limiter Release", 100.0f, 250.0f, 1.0f, 200.0f),
    fl ("outputLevel", "Output Level", -48.0f, 6.0f, 1.0f, 0.0f),
    fl ("tessaro", "Tessaro", 0.0f, 100.0f, 1.0f, 0.0f),
    fl ("tuner-pitch", "Tuner Pitch", 370.0f, 520.0f, 1.0f, 440.0f),
}};

// Builds the range from three functions: normalised to Hz, Hz to normalised, and the snap to a
// legal value. The first two must stay inverse to each other, or a value would drift when it is
// stored and restored.
juce::NormalisableRange<float> makeFrequencyRange()
{
    // Each tenth of the travel is one octave: 0.2 gives 80 Hz and 0.5 gives 640 Hz. Ten octaves
    // above 20 Hz would be 20480 Hz, so the top is cut to 20000. That value maps back to log2
    // (1000) / 10, about 0.9966, and positions from there to 1 all give 20 kHz. The snap function
    // only limits and has no grid.
    return { 20.0f, 20000.0f,
             [] (float start, float end, float v) { return juce::jmin (end, start * std::exp2 (10.0f * v)); },
             [] (float start, float, float hz) { return std::log2 (hz / start) / 10.0f; },
             [] (float start, float end, float hz) { return juce::jlimit (start, end, hz); } };
}

// Makes a new JUCE parameter for each row and hands its ownership to the layout. The effects later
// find these parameters by ID through the tree, so a row left out here would give them a null
// pointer.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (juce::AudioProcessor::WrapperType wrapper)
{
    // Everything except the standalone wrapper counts as a host, including an undefined wrapper
    // type, as when the processor is created without a wrapper.
    const bool insideHost = wrapper != juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : parameterTable)
    {
        // The 1 is JUCE's version hint, the same for each row. Audio Unit builds sort parameters
        // by it, so a parameter added later can be given a higher hint to keep the existing order.
        const juce::ParameterID id { p.id, 1 };

        // There is no default case, so that a compiler can warn about a kind that is not handled.
        // Such a row would add no parameter at all.
        switch (p.kind)
        {
            case ParameterKind::switchParameter:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, p.name, p.defaultValue > 0.5f));
                break;
            case ParameterKind::syncSwitchParameter:
                // On means that the time follows a note length, off that it follows the
                // milliseconds parameter. A new instance therefore starts tempo-synced in a host
                // and with free times in the standalone program.
                layout.add (std::make_unique<juce::AudioParameterBool> (id, p.name, insideHost));
                break;
            case ParameterKind::floatParameter:
                // The range has no skew, so a normalised 0.5 is the arithmetic middle: 0 dB for
                // inputGain (-24 to 24) and 160 Hz for preampHighPassFilter (20 to 300).
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, p.name,
                                                                         juce::NormalisableRange<float> (p.start, p.end, p.step),
                                                                         p.defaultValue));
                break;
            case ParameterKind::frequencyParameter:
                // The default is in Hz and goes through the same mapping: 80 Hz becomes log2 (4) /
                // 10 = 0.2. The row's start, end and step are not read here.
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, p.name, makeFrequencyRange(), p.defaultValue));
                break;
        }
    }
    return layout;
}
}
