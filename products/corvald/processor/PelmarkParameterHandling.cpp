// What each parameter change does to the stages, and on which thread it does it.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

namespace pelmark
{
namespace
{
/** Switches count as on when their value is not 0. */
bool on (float value) noexcept { return value != 0.0f; }
}

/** One row of the effect table. Direct effects are safe on any thread and run at once;
    the others run on the audio thread through the pending changes. */
struct PelmarkAudioProcessor::ParameterEffect
{
    // Matched against parameterTable while the lookup table is built. A table entry that no row
    // filled keeps null here and in `apply`.
    const char* id = nullptr;
    // A plain function pointer, so a row's lambda can capture nothing and gets the processor as
    // its first argument. The value arrives in the parameter's own range. Null means the parameter
    // has no effect, and both callers test for it.
    void (*apply) (PelmarkAudioProcessor&, float) = nullptr;
    // Set it only when all that the effect touches may be called from the editor, host or
    // state-load thread while a block is running. The default sends the effect through the pending
    // changes.
    bool direct = false;
};

// The rows are written in reading order and then copied into an array ordered like parameterTable,
// so a change finds its effect by index without a search. Both statics are built by the first
// call, which compares many strings. The replay in registerParameterListeners makes that call
// during construction, so later calls from the audio thread only read the finished table.
const std::array<PelmarkAudioProcessor::ParameterEffect, numParameters>& PelmarkAudioProcessor::parameterEffects()
{
    using P = PelmarkAudioProcessor;
    // Names for the last column of the rows, so that each row states its thread instead of a bare
    // true or false.
    constexpr bool direct = true, audio = false;

    static const ParameterEffect rows[] = {
        { ids::monoOn, [] (P& p, float v) { p.mono = on (v); }, audio },
        { ids::inputGain, [] (P& p, float v) { p.inputGain.targetDecibels = v; }, audio },
        { ids::outputGain, [] (P& p, float v) { p.outputGain.targetDecibels = v; }, audio },
        { ids::gateThreshold, [] (P& p, float v) { p.noiseGate.setThreshold (v); }, audio },
        { ids::stompOn, [] (P& p, float v) { p.stompOn = on (v); }, audio },
        { ids::ampOn, [] (P& p, float v) { p.ampOn = on (v); }, audio },
        { ids::cabOn, [] (P& p, float v) { p.cabOn = on (v); }, audio },
        { ids::fxOn, [] (P& p, float v) { p.fxOn = on (v); }, audio },

        { ids::overdriveOn, [] (P& p, float v) { p.screamer.enabled = on (v); }, audio },
        { ids::overdriveTone, [] (P& p, float t)
          {
              p.screamer.toneQ = t;
              p.screamer.toneFrequency = t > 0.0f ? 320.0f * t : 80.0f * t;
              p.screamer.toneGain = t > 0.0f ? 1.9f * t : 0.2f * t;
              // Called once Q, frequency and gain are all stored, so the filter is worked out from
              // a single t. At t = 0.5 they are 0.5, 320 * 0.5 = 160 and 1.9 * 0.5 = 0.95.
              p.screamer.updateTonePeak();
          }, audio },
        { ids::overdriveDrive, [] (P& p, float v)
          {
              // Half the pedal's drive range plus the knob; the response mix stays put.
              p.screamer.overdrive.drive = p.screamer.overdrive.maxDrive * 0.5f + v;
              // Has to follow the new drive. A knob value of 0 still leaves half of maxDrive,
              // because the knob is added to that half.
              p.screamer.overdrive.updateMakeUpGain();
          }, audio },
        { ids::overdriveLevel, [] (P& p, float v) { p.screamer.outputLevelDb = v; }, audio },
        { ids::transientShaperOn, [] (P& p, float v) { p.transientShaper.setEnabled (on (v)); }, audio },
        { ids::transientShaperAmount, [] (P& p, float v) { p.transientShaper.setAmount (v); }, audio },
        { ids::tcOn, [] (P& p, float v) { p.unifiedPreamp.setEnabled (on (v)); }, audio },
        { ids::tcVolume, [] (P& p, float v) { p.unifiedPreamp.setDrive (v); }, audio },
        { ids::tcBass, [] (P& p, float v) { p.unifiedPreamp.setBass (v); }, audio },
        { ids::tcTreble, [] (P& p, float v) { p.unifiedPreamp.setTreble (v); }, audio },

        { ids::power, [] (P& p, float v) { p.power = on (v); }, audio },
        { ids::diodeTube, [] (P& p, float v) { p.setCompressorMode (on (v)); }, audio },
        { ids::channel, [] (P& p, float v) { p.leadChannel = on (v); }, audio },
        { ids::master, [] (P& p, float v) { p.setMaster (v); }, audio },
        { ids::volume, [] (P& p, float v)
          {
              // One knob feeds two stages: the ramped gain, which reaches its new target over a
              // block, and the lead preamp's own volume.
              p.volumeGain.targetDecibels = v;
              p.leadPreamp.setVolume (v);
          }, audio },
        { ids::leadBright, [] (P& p, float v)
          {
              // The same value can arrive again, for example from the replay at registration, and
              // then the preamp is left alone. The clean channel's row does the same.
              if (on (v) != p.leadPreamp.isBright())
                  p.leadPreamp.setBright (on (v));
          }, audio },
        { ids::cleanBright, [] (P& p, float v)
          {
              if (on (v) != p.cleanPreamp.isBright())
                  p.cleanPreamp.setBright (on (v));
          }, audio },
        { ids::leadGain, [] (P& p, float v) { p.leadPreamp.setGain (v); }, audio },
        { ids::cleanGain, [] (P& p, float v) { p.cleanPreamp.setGain (v); }, audio },
        { ids::leadHighGain, [] (P& p, float v) { p.leadPreamp.setHighGain (on (v)); }, audio },
        { ids::cleanHighGain, [] (P& p, float v) { p.cleanPreamp.setHighGain (on (v)); }, audio },
        { ids::tonestackBass, [] (P& p, float v) { p.toneStack.setBass (v); }, audio },
        { ids::tonestackMid, [] (P& p, float v) { p.toneStack.setMid (v); }, audio },
        { ids::tonestackTreble, [] (P& p, float v) { p.toneStack.setTreble (v); }, audio },
        { ids::tonestackMidSwitch, [] (P& p, float v)
          {
              // The tone stack and the convolution must switch together, since both take part in
              // the one mid switch.
              p.toneStack.setMidSwitch (on (v));
              p.midSwitchConvolution.enabled = on (v);
          }, audio },

        { ids::cab1On, [] (P& p, float v) { p.cab.setSlotOn (0, on (v)); }, direct },
        { ids::cab2On, [] (P& p, float v) { p.cab.setSlotOn (1, on (v)); }, direct },
        { ids::cab1ExternalIR, [] (P& p, float v) { p.cab.setExternal (0, on (v)); }, direct },
        { ids::cab2ExternalIR, [] (P& p, float v) { p.cab.setExternal (1, on (v)); }, direct },
        { ids::cab412, [] (P& p, float v)
          {
              // The cabinet learns its type before either slot is asked for a grid of that type.
              p.cab.setCab412 (on (v));
              // The type is shared, so both slots need a new grid. The load is given no value: it
              // reads the type, speaker and microphone as they currently stand, which is also why
              // the speaker and microphone rows below ignore theirs.
              p.loadStockImpulseResponses (0);
              p.loadStockImpulseResponses (1);
          }, direct },
        { ids::cab1X, [] (P& p, float v) { p.cab.setPosition (0, v); }, direct },
        { ids::cab2X, [] (P& p, float v) { p.cab.setPosition (1, v); }, direct },
        { ids::cab1Z, [] (P& p, float v) { p.cab.setDistance (0, v); }, direct },
        { ids::cab2Z, [] (P& p, float v) { p.cab.setDistance (1, v); }, direct },
        { ids::cabMix, [] (P& p, float v) { p.cab.setMix (v); }, direct },
        { ids::cabAir, [] (P& p, float v) { p.setAirAmount (airAmountFor (v)); }, audio },
        { ids::cab1Speaker212, [] (P& p, float) { p.loadStockImpulseResponses (0); }, direct },
        { ids::cab1Speaker412, [] (P& p, float) { p.loadStockImpulseResponses (0); }, direct },
        { ids::cab1Mic, [] (P& p, float) { p.loadStockImpulseResponses (0); }, direct },
        { ids::cab2Speaker212, [] (P& p, float) { p.loadStockImpulseResponses (1); }, direct },
        { ids::cab2Speaker412, [] (P& p, float) { p.loadStockImpulseResponses (1); }, direct },
        { ids::cab2Mic, [] (P& p, float) { p.loadStockImpulseResponses (1); }, direct },

        { ids::fxEqOn, [] (P& p, float v) { p.mainEqualiser.setEnabled (on (v)); }, audio },
        { ids::fxEqHp, [] (P& p, float v) { p.mainEqualiser.setHighPass (v); }, audio },
        { ids::fxEqLp, [] (P& p, float v) { p.mainEqualiser.setLowPass (v); }, audio },
        { ids::fxEq31, [] (P& p, float v) { p.mainEqualiser.setBand (0, v); }, audio },
        { ids::fxEq63, [] (P& p, float v) { p.mainEqualiser.setBand (1, v); }, audio },
        { ids::fxEq125, [] (P& p, float v) { p.mainEqualiser.setBand (2, v); }, audio },
        { ids::fxEq250, [] (P& p, float v) { p.mainEqualiser.setBand (3, v); }, audio },
        { ids::fxEq500, [] (P& p, float v) { p.mainEqualiser.setBand (4, v); }, audio },
        { ids::fxEq1k, [] (P& p, float v) { p.mainEqualiser.setBand (5, v); }, audio },
        { ids::fxEq2k, [] (P& p, float v) { p.mainEqualiser.setBand (6, v); }, audio },
        { ids::fxEq4k, [] (P& p, float v) { p.mainEqualiser.setBand (7, v); }, audio },
        { ids::fxEq8k, [] (P& p, float v) { p.mainEqualiser.setBand (8, v); }, audio },
        { ids::fxEq16k, [] (P& p, float v) { p.mainEqualiser.setBand (9, v); }, audio },

        { ids::fxLimiterOn, [] (P& p, float v) { p.limiter.setEnabled (on (v)); }, audio },
        { ids::fxLimiterInput, [] (P& p, float v) { p.limiter.setInputGain (v); }, audio },
        { ids::fxLimiterCeiling, [] (P& p, float v) { p.limiter.setCeiling (v); }, audio },
        { ids::fxLimiterLowEnd, [] (P& p, float v) { p.limiter.setLowEnd (v); }, audio },

        { ids::fxDelayOn, [] (P& p, float v) { p.delay.setEnabled (on (v)); }, audio },
        { ids::fxDelayMix, [] (P& p, float v) { p.delay.setMix (v); }, audio },
        { ids::fxDelayFeedback, [] (P& p, float v) { p.delay.setFeedback (v); }, audio },
        { ids::fxDelayTime, [] (P& p, float v) { p.delay.setTimeMs (v); }, audio },
        { ids::fxDelayNote, [] (P& p, float v) { p.delay.setNote (v); }, audio },
        { ids::fxDelaySync, [] (P& p, float v) { p.delay.setSync (on (v)); }, audio },
        { ids::fxDelayHp, [] (P& p, float v) { p.delay.setHighPass (v); }, audio },
        { ids::fxDelayLp, [] (P& p, float v) { p.delay.setLowPass (v); }, audio },

        { ids::fxReverbOn, [] (P& p, float v) { p.reverb.setEnabled (on (v)); }, audio },
        { ids::fxReverbSize, [] (P& p, float v) { p.reverb.setSize (v); }, audio },
        { ids::fxReverbPreDelay, [] (P& p, float v) { p.reverb.setPreDelay (v); }, audio },
        { ids::fxReverbMix, [] (P& p, float v) { p.reverb.setMix (v); }, audio },
        { ids::fxReverbWidth, [] (P& p, float v) { p.reverb.setWidth (v); }, audio },
        { ids::fxReverbHp, [] (P& p, float v) { p.reverb.setHighPass (v); }, audio },
        { ids::fxReverbLp, [] (P& p, float v) { p.reverb.setLowPass (v); }, audio },

        // "section-selection" and "tuner-mute" change nothing here ("tuner-mute" is read
        // by processBlock itself).
    };

    // The lambda is called on the spot, so the table is filled once, and the language guards that
    // against two threads arriving together.
    static const auto byIndex = []
    {
        // The braces give every entry its defaults, so a parameter without a row ends up with a
        // null `apply`.
        std::array<ParameterEffect, numParameters> table {};
        for (const auto& row : rows)
        {
            // Two rows with the same id would land on the same index, and the later one would win.
            const auto index = indexOfParameter (row.id);
            jassert (index >= 0);
            // The assertion only stops debug builds. In a release build a row whose id is not in
            // parameterTable is dropped here, as -1 cast to size_t would write far outside the
            // array.
            if (index >= 0)
                table[(size_t) index] = row;
        }
        return table;
    }();

    return byIndex;
}

// A linear, case-sensitive search that gives the position in parameterTable, or -1 for an unknown
// id. The same index selects the effect and identifies the change in pendingChanges, so callers
// must test for -1 before using it.
int PelmarkAudioProcessor::indexOfParameter (const juce::String& parameterID) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (parameterID == parameterTable[(size_t) i].id)
            return i;
    return -1;
}

void PelmarkAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto index = indexOfParameter (parameterID);
    if (index < 0)
        return;

    const auto& effect = parameterEffects()[(size_t) index];
    // Parameters that are listened to but have no row, such as "tuner-mute", stop here, so nothing
    // is posted for them.
    if (effect.apply == nullptr)
        return;

    // A direct effect has finished when this returns, while a posted one waits for the next block
    // or prepareToPlay. Order is therefore not kept between the two kinds: a cabinet mix change
    // can take hold before an input gain change made earlier.
    if (effect.direct)
        effect.apply (*this, newValue);
    else
        pendingChanges.post (index, newValue);
}

// Values replayed at construction are only posted, so until the first call of this the stages and
// switches still hold their initial values. It must not run while another thread is processing a
// block, because the effects write stage state without a lock.
void PelmarkAudioProcessor::applyPendingParameterChanges() noexcept
{
    pendingChanges.apply ([this] (int index, float value) { applyParameterChange (index, value); });
}

void PelmarkAudioProcessor::applyParameterChange (int index, float value)
{
    // parameterChanged posts only indices that have an effect, so this test is a second guard
    // against calling a null pointer.
    if (auto* apply = parameterEffects()[(size_t) index].apply)
        apply (*this, value);
}

// Listeners hear of changes only, not of the values already set, so the current values are passed
// through parameterChanged by hand. They then take the same route as later changes: direct effects
// run during this call and the others are posted.
void PelmarkAudioProcessor::registerParameterListeners()
{
    auto& tree = getParameterTree();

    const auto listen = [&tree, this] (const char* id)
    {
        // An id that the tree does not hold is skipped, and the replay skips it too because its
        // raw value is null.
        if (tree.getParameter (id) != nullptr)
            tree.addParameterListener (id, this);
    };

    const auto registerList = [&] (const auto& list, bool replay)
    {
        // The whole list is listened to before any value is read. A change made in between is then
        // either reported by the listener or seen by the replay; in the opposite order it could be
        // lost.
        for (const auto* id : list)
            listen (id);

        if (replay)
            for (const auto* id : list)
                if (auto* raw = tree.getRawParameterValue (id))
                    parameterChanged (id, raw->load());
    };

    // Not replayed, so `mono` keeps its initial false here until the parameter changes.
    listen (ids::monoOn);
    registerList (topBarParameterIDs, true);
    registerList (stompParameterIDs, true);
    registerList (ampParameterIDs, true);
    // Each of these choices reloads its slot's grid, and one load reads them all. Replaying them
    // on the message thread, where loads run at once, would load each slot three times: for two
    // speaker choices and a microphone.
    registerList (cabChoiceParameterIDs, false);
    registerList (cabParameterIDs, true);
    registerList (eqParameterIDs, true);
    registerList (limiterParameterIDs, true);
    registerList (delayParameterIDs, true);
    registerList (reverbParameterIDs, true);
    // There is no effect to replay, as processBlock reads this value for itself.
    listen (ids::tunerMute);
}
}
