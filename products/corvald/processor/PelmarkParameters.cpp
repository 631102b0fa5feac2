/*
 * Defines the plug-in's parameters in one constant table and builds the host-facing layout from
 * it. Three small builders fill the rows, so a row states only what its kind needs.
 * createParameterLayout walks the table from top to bottom, turns each row into a JUCE parameter
 * and gets the texts of a choice row from getChoiceItems. getAllParameterIDs does not read the
 * table: it joins the ID lists of the header, so a new parameter needs a row here and, if its
 * changes are to mark a preset modified, an entry in one of those lists too.
 */
#include "products/corvald/processor/PelmarkParameters.h"

#include "framework/processor/ParameterBuilders.h"

namespace pelmark
{
namespace
{
constexpr ParameterSpec sw (const char* id, const char* name, bool on)
{
    return { ParameterKind::switchParameter, id, name, 0.0f, 1.0f, 1.0f, on ? 1.0f : 0.0f, ChoiceList::none };
}

// Steps count from the start value, and the defaults in the table lie on that grid. The FX-EQ
// low-pass, for example, starts at 4000 with step 200, and its default 17200 is 66 steps up.
constexpr ParameterSpec fl (const char* id, const char* name, float start, float end, float step, float def)
{
    return { ParameterKind::floatParameter, id, name, start, end, step, def, ChoiceList::none };
}

// Start and end stay 0 because the range of a choice follows from the number of items in its list.
// The default index travels as a float, which is exact for such small integers, and is cast back
// when the layout is built.
constexpr ParameterSpec ch (const char* id, const char* name, ChoiceList list, int defaultIndex)
{
    return { ParameterKind::choiceParameter, id, name, 0.0f, 0.0f, 1.0f, (float) defaultIndex, list };
}

using namespace ids;
}

// The array size is fixed by numParameters, so a row and that constant must change together. Too
// many rows fail to compile, but too few compile and leave zeroed rows at the end: switches with a
// null ID and name.
const std::array<ParameterSpec, numParameters> parameterTable {{
    sw (monoOn, "Mono-On", false),
    ch (sectionSelection, "Section-Selection", ChoiceList::sections, 1),
    fl (inputGain, "Input-Gain", -12.0f, 12.0f, 0.1f, 0.0f),
    fl (outputGain, "Output-Gain", -12.0f, 12.0f, 0.1f, 0.0f),
    fl (gateThreshold, "Gate-Threshold", -80.0f, 0.0f, 0.1f, -80.0f),
    sw (stompOn, "Stomp-On", true),
    sw (ampOn, "Amp-On", true),
    sw (cabOn, "Cab-On", true),
    sw (fxOn, "FX-On", true),

    sw (overdriveOn, "Overdrive:-On", false),
    fl (overdriveTone, "Overdrive:-Tone", -12.0f, 12.0f, 0.1f, 12.0f),
    fl (overdriveDrive, "Overdrive:-Drive", -12.0f, 12.0f, 0.1f, -12.0f),
    fl (overdriveLevel, "Overdrive:-Level", -12.0f, 12.0f, 0.1f, 7.3f),
    sw (transientShaperOn, "Transient-Shaper:-On", false),
    fl (transientShaperAmount, "Transient-Shaper:-Amount", 0.0f, 10.0f, 0.1f, 0.0f),
    sw (tcOn, "Unified-Preamp:-On", true),
    fl (tcTreble, "Unified-Preamp:-Treble", -12.0f, 12.0f, 0.1f, 0.8f),
    fl (tcBass, "Unified-Preamp:-Bass", -12.0f, 12.0f, 0.1f, -4.2f),
    fl (tcVolume, "Unified-Preamp:-Volume", -12.0f, 12.0f, 0.1f, -3.4f),

    sw (power, "Amp:-Power", true),
    sw (diodeTube, "Amp:-Tube", false),
    sw (channel, "Amp:-Channel", true),
    fl (master, "Amp:-Master", -24.0f, 24.0f, 0.1f, 3.6f),
    fl (volume, "Amp:-Volume", 0.0f, 10.0f, 0.1f, 2.5f),
    fl (leadGain, "Amp:-Lead-Gain", 0.0f, 10.0f, 0.01f, 1.0f),
    sw (leadBright, "Amp:-Lead-Bright", true),
    fl (cleanGain, "Amp:-Clean-Gain", 0.0f, 10.0f, 0.01f, 1.0f),
    sw (cleanBright, "Amp:-Clean-Bright", false),
    fl (tonestackBass, "Amp:-Tonestack-Bass", -12.0f, 12.0f, 0.1f, 6.1f),
    fl (tonestackMid, "Amp:-Tonestack-Mid", -12.0f, 12.0f, 0.1f, -2.7f),
    fl (tonestackTreble, "Amp:-Tonestack-Treble", -12.0f, 12.0f, 0.1f, 4.0f),
    sw (tonestackMidSwitch, "Amp:-Tonestack-Mid-Switch", true),
    sw (leadHighGain, "Amp:-Lead-High-Gain", true),
    sw (cleanHighGain, "Amp:-Clean-High-Gain", false),

    sw (cab1On, "Cab-1:-On", true),
    sw (cab2On, "Cab-2:-On", true),
    sw (cab1ExternalIR, "Cab-1:-External-IR", false),
    sw (cab2ExternalIR, "Cab-2:-External-IR", false),
    sw (cab412, "Cab:-3x12", true),
    ch (cab1Speaker212, "Cab-1:-2x12-Speaker", ChoiceList::speakers212, 0),
    ch (cab1Speaker412, "Cab-1:-3x12-Speaker", ChoiceList::speakers412, 2),
    ch (cab1Mic, "Cab-1:-Mic", ChoiceList::microphones, 3),
    ch (cab2Speaker212, "Cab-2:-2x12-Speaker", ChoiceList::speakers212, 0),
    ch (cab2Speaker412, "Cab-2:-3x12-Speaker", ChoiceList::speakers412, 2),
    ch (cab2Mic, "Cab-2:-Mic", ChoiceList::microphones, 2),
    fl (cab1X, "Cab-1:-Position", 0.0f, 1.0f, 0.01f, 0.81f),
    fl (cab1Z, "Cab-1:-Distance", 0.0f, 1.0f, 0.01f, 0.0f),
    fl (cab2X, "Cab-2:-Position", 0.0f, 1.0f, 0.01f, 1.0f),
    fl (cab2Z, "Cab-2:-Distance", 0.0f, 1.0f, 0.01f, 0.0f),
    fl (cabMix, "Cab:-Mix", 0.0f, 1.0f, 0.01f, 0.27f),
    fl (cabAir, "Cab:-Air", 0.0f, 10.0f, 0.1f, 0.0f),

    sw (fxEqOn, "FX-EQ:-On", true),
    fl (fxEqHp, "FX-EQ:-HP", 20.0f, 600.0f, 5.0f, 130.0f),
    fl (fxEqLp, "FX-EQ:-LP", 4000.0f, 20000.0f, 200.0f, 17200.0f),
    fl (fxEq31, "FX-EQ:-31", -12.0f, 12.0f, 0.1f, -4.2f),
    fl (fxEq63, "FX-EQ:-63", -12.0f, 12.0f, 0.1f, -0.2f),
    fl (fxEq125, "FX-EQ:-125", -12.0f, 12.0f, 0.1f, 1.1f),
    fl (fxEq250, "FX-EQ:-250", -12.0f, 12.0f, 0.1f, -3.9f),
    fl (fxEq500, "FX-EQ:-500", -12.0f, 12.0f, 0.1f, -2.7f),
    fl (fxEq1k, "FX-EQ:-1k", -12.0f, 12.0f, 0.1f, -0.4f),
    fl (fxEq2k, "FX-EQ:-2k", -12.0f, 12.0f, 0.1f, -3.6f),
    fl (fxEq4k, "FX-EQ:-4k", -12.0f, 12.0f, 0.1f, 2.1f),
    fl (fxEq8k, "FX-EQ:-8k", -12.0f, 12.0f, 0.1f, 4.7f),
    fl (fxEq16k, "FX-EQ:-16k", -12.0f, 12.0f, 0.1f, 0.2f),

    sw (fxLimiterOn, "FX-Limiter:-On", true),
    fl (fxLimiterInput, "FX-Limiter:-Input", -12.0f, 12.0f, 0.1f, -3.7f),
    fl (fxLimiterCeiling, "FX-Limiter:-Ceiling", -12.0f, 0.0f, 0.1f, 0.0f),
    fl (fxLimiterLowEnd, "FX-Limiter:-Low-End", 0.0f, 10.0f, 0.1f, 3.6f),

    sw (fxDelayOn, "FX-Delay:-On", false),
    fl (fxDelayMix, "FX-Delay:-Mix", 0.0f, 100.0f, 1.0f, 50.0f),
    fl (fxDelayFeedback, "FX-Delay:-Feedback", 0.0f, 1.0f, 0.01f, 0.25f),
    fl (fxDelayTime, "FX-Delay:-Time", 20.0f, 2000.0f, 10.0f, 500.0f),
    fl (fxDelayNote, "FX-Delay:-Note", 0.0f, 9.0f, 1.0f, 2.0f),
    fl (fxDelayHp, "FX-Delay:-HP", 20.0f, 600.0f, 5.0f, 20.0f),
    fl (fxDelayLp, "FX-Delay:-LP", 4000.0f, 20000.0f, 200.0f, 20000.0f),
    sw (fxDelaySync, "FX-Delay:-Sync", false),

    sw (fxReverbOn, "FX-Reverb:-On", false),
    fl (fxReverbSize, "FX-Reverb:-Size", 0.0f, 10.0f, 0.1f, 5.0f),
    fl (fxReverbPreDelay, "FX-Reverb:-Pre-Delay", 10.0f, 500.0f, 5.0f, 10.0f),
    fl (fxReverbMix, "FX-Reverb:-Mix", 0.0f, 100.0f, 1.0f, 50.0f),
    fl (fxReverbWidth, "FX-Reverb:-Width", 0.0f, 1.0f, 0.01f, 0.5f),
    fl (fxReverbHp, "FX-Reverb:-HP", 20.0f, 600.0f, 5.0f, 20.0f),
    fl (fxReverbLp, "FX-Reverb:-LP", 4000.0f, 20000.0f, 200.0f, 20000.0f),

    sw (tunerMute, "Tuner:-Mute", false),
}};

// An index has a meaning only together with its own list: "SPK2" is index 1 among the 2x12
// speakers but index 2 among the 3x12 ones. Reordering items therefore changes what a default
// index in the table selects.
juce::StringArray getChoiceItems (ChoiceList list)
{
    switch (list)
    {
        case ChoiceList::sections:    return { "Stomp", "Amp", "Cab", "FX" };
        case ChoiceList::speakers212: return { "SPK1", "SPK2", "SPK3" };
        case ChoiceList::speakers412: return { "SPK4", "SPK5", "SPK2", "SPK3" };
        case ChoiceList::microphones: return { "MIC1", "MIC2", "MIC3", "MIC4" };
        case ChoiceList::none:        break;
    }
    // Reached for ChoiceList::none, the value that switch and float rows carry. The switch has no
    // default label, so a compiler can warn when a new list is added without a case.
    return {};
}

juce::AudioProcessorValueTreeState::ParameterLayout PelmarkParameters::createParameterLayout()
{
    nimbral::ParameterList list;

    // Parameters are added in table order, and that order becomes the host order.
    for (const auto& p : parameterTable)
    {
        switch (p.kind)
        {
            case ParameterKind::switchParameter:
                nimbral::addBoolParameter (list, p.id, p.storedName, p.defaultValue > 0.5f);
                break;
            case ParameterKind::floatParameter:
                // The last range value is the skew factor; 1.0 keeps the mapping between the
                // host's 0 to 1 and the real value linear.
                nimbral::addFloatParameter (list, p.id, p.storedName, { p.start, p.end, p.step, 1.0f }, p.defaultValue);
                break;
            case ParameterKind::choiceParameter:
                nimbral::addChoiceParameter (list, p.id, p.storedName, getChoiceItems (p.choices), (int) p.defaultValue);
                break;
        }
    }

    // The layout takes ownership of the parameters, so the iterators move them out of the local
    // list instead of copying.
    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}

// Positions in the result are not row numbers of parameterTable: entry 0 is "input-gain", while
// row 0 is "mono-on". Look parameters up by ID.
juce::StringArray PelmarkParameters::getAllParameterIDs()
{
    juce::StringArray all;
    // A generic lambda is needed because each list is a std::array of a different length and so a
    // different type.
    const auto append = [&all] (const auto& list)
    {
        for (const auto* id : list)
            all.add (id);
    };

    // Nothing here removes duplicates, so overlapping lists must stay out. topBarParameterIDs
    // repeats all seven global IDs, and the two smaller equaliser lists are already contained in
    // eqParameterIDs.
    append (globalParameterIDs);
    append (stompParameterIDs);
    append (ampParameterIDs);
    append (cabParameterIDs);
    append (cabChoiceParameterIDs);
    append (eqParameterIDs);
    append (limiterParameterIDs);
    append (delayParameterIDs);
    append (reverbParameterIDs);
    return all;
}
}
