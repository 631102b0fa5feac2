// The built bundles, VST3 and LV2, each loaded through JUCE's hosting of its format, as a host
// loads it.

#include "products/tessaro/tests/TessaroTestSupport.h"

#include "framework/ui/state/StateBlob.h"
#include "products/tessaro/processor/TessaroParameters.h"
#include "tests/support/DisplayServer.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/PluginHost.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using nimbral::test::HostedPlugin;
using nimbral::test::PluginFormat;
using tessaro::test::xmlOf;

namespace
{
/** The host's value of a frequency parameter: a VST3 host's is the product's own normalised one
    (on the octaves), an LV2 host's lies linearly on the plain range. */
float frequencyHostValue (const HostedPlugin& host, float plain)
{
    const auto range = tessaro::makeFrequencyRange();
    return host.format() == PluginFormat::vst3 ? range.convertTo0to1 (plain) : (plain - range.start) / (range.end - range.start);
}

void setPlain (HostedPlugin& host, const char* id, float plain)
{
    const auto* spec = std::find_if (tessaro::parameterTable.begin(), tessaro::parameterTable.end(),
                                     [id] (const auto& s) { return juce::String (s.id) == id; });
    ASSERT_NE (spec, tessaro::parameterTable.end()) << id;
    auto* p = host.findParameter (id);
    ASSERT_NE (p, nullptr) << id;
    const float normalised = spec->kind == tessaro::ParameterKind::frequencyParameter
                                 ? frequencyHostValue (host, plain)
                                 : juce::jlimit (0.0f, 1.0f, (plain - spec->start) / (spec->end - spec->start));
    p->setValue (normalised);
}

class TessaroHost : public nimbral::test::EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (TessaroHost);

TEST_P (TessaroHost, PublishesAll138ParametersWithTheirIdsNamesAndDefaults)
{

    int found = 0;
    for (const auto& spec : tessaro::parameterTable)
    {
        auto* p = host.findParameter (spec.id);
        ASSERT_NE (p, nullptr) << spec.id;
        ++found;
        EXPECT_EQ (p->getName (100), juce::String (spec.name)) << spec.id << ": " << p->getName (100);

        float expected = 0.0f;
        switch (spec.kind)
        {
            case tessaro::ParameterKind::switchParameter:     expected = spec.defaultValue; break;
            case tessaro::ParameterKind::syncSwitchParameter: expected = 1.0f; break;   // inside a host
            case tessaro::ParameterKind::frequencyParameter:  expected = frequencyHostValue (host, spec.defaultValue); break;
            case tessaro::ParameterKind::floatParameter:
            {
                // The host sees the default snapped to the parameter's step.
                const juce::NormalisableRange<float> range (spec.start, spec.end, spec.step);
                expected = range.convertTo0to1 (range.snapToLegalValue (spec.defaultValue));
                break;
            }
        }
        EXPECT_NEAR (p->getDefaultValue(), expected, 1.0e-4f) << spec.id;
    }
    EXPECT_EQ (found, 138);
    EXPECT_EQ (host.numOwnParameters(), 138);
}

TEST_P (TessaroHost, SilenceInGivesSilenceOutOnceTailsEnd)
{
    setPlain (host, "delayOn", 1.0f);
    setPlain (host, "reverbOn", 1.0f);
    ASSERT_TRUE (host.prepare (48000.0, 512));

    // A note, then silence: the echo (a synced half note, feedback 0.2, so 14 dB less every
    // second) and the reverb tail die away.
    auto note = nimbral::test::makePluck (2, 4800, 48000.0, 110.0);
    host.render (note, 512);
    juce::AudioBuffer<float> silence (2, 48000 * 10);
    silence.clear();
    host.render (silence, 512);

    const int last = 48000 / 2;
    float loudest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        loudest = juce::jmax (loudest, silence.getMagnitude (ch, silence.getNumSamples() - last, last));
    EXPECT_LT (loudest, 1.0e-5f);
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (silence));
}

TEST_P (TessaroHost, SweepsAndNoiseAtEveryPreampModelStayFinite)
{
    for (auto* id : { "bruteOn", "pushOn", "fuzzOn", "toneMatchingOn", "outputBassCompOn" })
        setPlain (host, id, 1.0f);
    setPlain (host, "preampGain", 10.0f);
    ASSERT_TRUE (host.prepare (48000.0, 256));

    for (int model = 0; model <= 4; ++model)
    {
        setPlain (host, "preamp", (float) model);
        for (bool second : { false, true })
        {
            setPlain (host, ("preamp" + juce::String (model + 1) + "G2").toRawUTF8(), second ? 1.0f : 0.0f);
            auto sweep = nimbral::test::makeSweep (2, 48000 / 4, 48000.0, 1.0f);
            auto noise = nimbral::test::makeNoise (2, 48000 / 4, 0.9f, model + 1);
            host.render (sweep, 256);
            host.render (noise, 256);
            EXPECT_TRUE (nimbral::test::allFiniteAndNormal (sweep)) << "model " << model;
            EXPECT_TRUE (nimbral::test::allFiniteAndNormal (noise)) << "model " << model;
            EXPECT_GT (nimbral::test::peak (noise), 0.0f) << "model " << model;
        }
    }
}

TEST_P (TessaroHost, AutomatingEveryParameterDuringPlaybackStaysFiniteAndBounded)
{
    ASSERT_TRUE (host.prepare (44100.0, 128));

    juce::Random random (17);
    auto signal = nimbral::test::makePluck (2, 44100 * 3, 44100.0, 82.4, 0.8f);
    juce::AudioBuffer<float> block (2, 128);
    float loudest = 0.0f;
    bool finite = true;

    for (int start = 0; start + 128 <= signal.getNumSamples(); start += 128)
    {
        // Every block moves a handful of parameters; over the run every one moves many times.
        for (int k = 0; k < 6; ++k)
        {
            const auto& spec = tessaro::parameterTable[(size_t) random.nextInt (tessaro::numParameters)];
            if (juce::String (spec.id) == "outputLimiterOn" || juce::String (spec.id) == "outputSectionOn")
                continue;   // the limiter keeps the bound meaningful
            host.findParameter (spec.id)->setValue (random.nextFloat());
        }
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, 128);
        host.process (block);
        finite = finite && nimbral::test::allFiniteAndNormal (block);
        loudest = juce::jmax (loudest, nimbral::test::peak (block));
    }
    EXPECT_TRUE (finite);
    // The limiter clips to 1; what follows it adds at most 3 + 6 + 10 dB.
    EXPECT_LT (loudest, 9.0f);
}

TEST_P (TessaroHost, RateBlockSizeAndLayoutChangesKeepItRunning)
{
    setPlain (host, "chorusOn", 1.0f);
    setPlain (host, "reverbOn", 1.0f);
    setPlain (host, "reverbMode", 1.0f);
    setPlain (host, "tessaro", 50.0f);

    juce::StringArray ids;
    for (const auto& spec : tessaro::parameterTable)
        if (juce::String (spec.id) != "outputSectionOn" && juce::String (spec.id) != "outputLimiterOn")
            ids.add (spec.id);

    // Every rate, the extreme block sizes and the layouts, each change a new prepare. (A
    // one-sample block runs every convolution's full partition work per sample, so it gets a
    // short signal.)
    using nimbral::test::expectSweepsSurviveRandomAutomation;
    expectSweepsSurviveRandomAutomation (host, ids, { 44100.0 }, { 1 }, { { 2, 2 } }, 9.0f, 0.03);
    expectSweepsSurviveRandomAutomation (host, ids, { 96000.0 }, { 4096 }, { { 2, 2 } }, 9.0f, 0.2);
    expectSweepsSurviveRandomAutomation (host, ids, { 48000.0 }, { 7 }, { { 1, 2 }, { 2, 1 }, { 1, 1 } }, 9.0f, 0.05);
}

TEST_P (TessaroHost, ParametersSurviveTheHostStateRoundTrip)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));
    nimbral::test::expectStateRoundTrip (host, { { "preamp", 0.8f }, { "eq2Frequency", 0.3f }, { "reverbOn", 1.0f },
                                                  { "irXValue", 0.75f }, { "toneMatchingAmount", 1.0f } });
}

TEST_P (TessaroHost, StateRoundTripsWithUserResponsesAndToneMatchAndIgnoresBrokenBlobs)
{
    // A state made in process, with what only the editor can set: user files and a capture.
    juce::MemoryBlock made;
    {
        tessaro::NimbralGuitarAudioProcessor p;
        ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 48000.0, 256, 2, 2));
        ASSERT_TRUE (p.loadCabinetImpulseResponseFile (1, tessaro::test::writeResponseFile ("Slot2.wav", 4000, 48000.0, 9).getFullPathName()));
        ASSERT_TRUE (p.loadReverbImpulseResponseFile (tessaro::test::writeResponseFile ("Hall.wav", 20000, 48000.0, 10).getFullPathName()));
        for (int k = 0; k < 2048; ++k)
            p.toneMatch.toneMatchSignalSpectrum[(size_t) k] = 3.0f + (float) (k % 17);
        p.storeToneMatchSignalSpectrum();
        p.finishToneMatchCapture();
        p.selectStockReverbImpulseResponse (5);
        p.setChosenToneMatchCurve (1);
        tessaro::test::set (p, "toneMatchingAmount", 8.0f);
        tessaro::test::set (p, "ir2ActiveNo", 3.0f);
        p.uiWidth = 1600;
        p.getStateInformation (made);
    }

    ASSERT_TRUE (host.prepare (48000.0, 256));
    host.restoreState (host.hostStateHolding (made));
    const auto saved = host.pluginStateIn (host.saveState());

    const auto original = xmlOf (made);
    const auto again = xmlOf (saved);
    ASSERT_TRUE (original != nullptr && again != nullptr);
    for (auto* attribute : { "uiWidth", "uiHeight", "isThemeDark", "selectedPresetId", "isPresetModified", "hasNewPresets",
                             "chosenToneMatchCurve", "indexOfChosenStockRevIR", "irData2", "externalIRName2",
                             "externalIRDirectory2", "revIrData", "externalRevIRName", "externalRevIRDirectory",
                             "toneMatchDone", "toneMatchSignalData" })
    {
        EXPECT_TRUE (again->hasAttribute (attribute)) << attribute;
        EXPECT_EQ (again->getStringAttribute (attribute), original->getStringAttribute (attribute)) << attribute;
    }
    EXPECT_FALSE (again->hasAttribute ("irData1"));
    for (const auto& spec : tessaro::parameterTable)
    {
        auto* a = original->getChildByAttribute ("id", spec.id);
        auto* b = again->getChildByAttribute ("id", spec.id);
        ASSERT_TRUE (a != nullptr && b != nullptr) << spec.id;
        EXPECT_NEAR (a->getDoubleAttribute ("value"), b->getDoubleAttribute ("value"), 1.0e-4) << spec.id;
    }

    // The restored processor plays through its restored responses.
    setPlain (host, "reverbOn", 1.0f);
    setPlain (host, "reverbMode", 1.0f);
    auto signal = nimbral::test::makePluck (2, 48000 / 2, 48000.0, 110.0);
    host.render (signal, 256);
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal));

    // Broken blobs leave everything as it was.
    const auto before = host.pluginStateIn (host.saveState());
    for (const auto& blob : { juce::MemoryBlock ("DA2!", 4), juce::MemoryBlock ("DA2!\0\0\0\0", 8),
                              juce::MemoryBlock ("garbage garbage garbage", 23) })
    {
        host.restoreState (host.hostStateHolding (blob));
        EXPECT_EQ (host.pluginStateIn (host.saveState()), before);
    }
}

namespace
{
juce::StringArray tessaroEveryParameterId()
{
    juce::StringArray ids;
    for (const auto& spec : tessaro::parameterTable)
        ids.add (spec.id);
    return ids;
}

/** Every section and every effect in it on, but the octaver: its phase vocoder works on
    frames of a fixed number of samples (shorter in time at 96 kHz), so its sound differs by
    rate by design, and it follows the smallest difference in its input (the first block's
    fade-in) with a different mix of phases over the whole riff. */
const nimbral::test::ParameterSettings tessaroEverySectionOn {
    { "bruteOn", 1.0f }, { "bruteAmount", 0.5f }, { "pushOn", 1.0f }, { "pushAmount", 0.5f }, { "fuzzOn", 1.0f },
    { "fuzzAmount", 0.5f }, { "flangerOn", 1.0f }, { "chorusOn", 1.0f }, { "phaserOn", 1.0f }, { "delayOn", 1.0f },
    { "reverbOn", 1.0f }, { "toneMatchingOn", 1.0f }, { "outputBassCompOn", 1.0f }
};
}

TEST_P (TessaroHost, NamesItsProgramAndRefusesNonFiniteStates)
{
    nimbral::test::expectOneProgramNamed (host, "Default");
    nimbral::test::expectNonFiniteStateRefused (host, tessaroEveryParameterId(), "preampGain");
}

TEST_P (TessaroHost, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    nimbral::test::expectStatesLoadBesideTheMessageThread (host, tessaroEveryParameterId());
}

TEST_P (TessaroHost, RecoversFromNonFiniteInput)
{
    nimbral::test::expectRecoversFromNonFiniteAudio (host, 256, 0.3);
    nimbral::test::expectRecoversFromNonFiniteAudio (host, 32, 0.3);
}

TEST_P (TessaroHost, SoundsTheSameAtEveryRateAndSwapsResponsesWithoutAGap)
{
    nimbral::test::expectSameSoundAtEveryRate (host, {});
    nimbral::test::expectSameSoundAtEveryRate (host, tessaroEverySectionOn);
    nimbral::test::expectSwapsLeaveNoSilentGap (host, { { "irXValue", 0.1f }, { "irYValue", 0.9f }, { "ir1ActiveNo", 1.0f },
                                                        { "powerampStudio", 1.0f }, { "preamp", 0.75f } });
}

namespace
{
/** Tessaro turned up as far as it goes: every gain, level, amount, feedback and boosting
    tone control at its maximum, the pedals and the hot input on, the limiter off. */
nimbral::test::ParameterSettings tessaroLoudestSetting()
{
    nimbral::test::ParameterSettings loudest;
    for (auto* id : { "inputGain", "preampGain", "screamGain", "screamLevel", "screamAmount", "bruteBass", "bruteTreble",
                      "bruteLevel", "bruteAmount", "fuzzGain", "fuzzAmount", "pushAmount", "formLow", "formMid", "formHigh",
                      "preampOutputGain", "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain", "eqOutGain", "flangerFeedback",
                      "chorusFeedback", "phaserFeedback", "echoFeedback", "delayFeedback", "resonance", "presence",
                      "pwrAmpHot", "outputLevel", "inputHot", "bruteOn", "fuzzOn", "pushOn" })
        loudest.push_back ({ id, 1.0f });
    loudest.push_back ({ "outputLimiterOn", 0.0f });
    return loudest;
}
}

// Hosts that automate everything at once: every parameter jumps to a random value before
// every block, at every rate, from single-sample blocks up. Jumping every sample or every 17
// samples for a second, the settings play no more than a few dB louder than the loudest of
// them held still: a filter that gains energy from such jumps passes that by tens of dB.
TEST_P (TessaroHost, EveryParameterJumpingBeforeEveryBlockStaysFiniteAndBounded)
{
    const auto ids = tessaroEveryParameterId();
    const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    nimbral::test::expectWithinStaticRangeUnderHardAutomation (host, ids, rates, { 1, 17 }, 1.0, tessaroLoudestSetting(), 3.0f);
    nimbral::test::expectBoundedUnderHardAutomation (host, ids, rates, { 64, 256 }, 1.0);
    nimbral::test::expectBoundedUnderHardAutomation (host, ids, { 48000.0 }, { 4096 }, 1.0);
}

// A fresh instance, as a host's offline bounce starts it: no message loop runs before or
// during the first blocks.
TEST_P (TessaroHost, TheFirstBlocksAfterPrepareSoundSettled)
{
    nimbral::test::expectFirstBlockSoundsSettled (host, {});
    HostedPlugin fresh (format(), bundle());
    ASSERT_TRUE (fresh.isLoaded()) << fresh.error();
    nimbral::test::expectFirstBlockSoundsSettled (fresh, tessaroEverySectionOn);
}

TEST_P (TessaroHost, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    tessaro::NimbralGuitarAudioProcessor product;
    nimbral::test::expectHostedPlayIsRealTimeSafe (format(), bundle(), product, tessaro::test::everySectionOn, NIMBRAL_VST3_PATH);
    nimbral::test::expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), tessaroEveryParameterId());
}

//==============================================================================
namespace
{
/** A new instance's editor width: the stored 1750 within 95 % of the main display. */
int tessaroOpeningWidth()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmin (1750, (int) (0.95f * (float) display->userArea.getWidth()));
    return 1750;
}

int tessaroHeightFor (int width) { return (int) ((float) width * 0.41f); }
}

TEST_P (TessaroHost, OpensItsOwnEditorAgainAndAgainWhileTheAudioRuns)
{
    NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    ASSERT_TRUE (host.plugin().hasEditor());

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (host.plugin().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The product's window at a new instance's size, not a generic editor.
        EXPECT_EQ (editor->getWidth(), tessaroOpeningWidth());
        EXPECT_EQ (editor->getHeight(), tessaroHeightFor (tessaroOpeningWidth()));

        auto signal = nimbral::test::makePluck (2, 9600, 48000.0, 110.0);
        host.render (signal, 256);
        EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal));
        editor.reset();
        nimbral::test::pumpMessages (20);
    }

    auto after = nimbral::test::makeNoise (2, 4096, 0.5f, 9);
    host.render (after, 256);
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (after));
}

// The host's window on a display server: the build runs this under xvfb-run on a large
// virtual screen; without a display it skips.
class TessaroHostWindow : public nimbral::test::EveryFormat {};
NIMBRAL_FOR_EVERY_BUILT_FORMAT (TessaroHostWindow);

TEST_P (TessaroHostWindow, TheHostResizesTheEditorWhichReopensAtTheStoredWidth)
{
    if (! nimbral::test::prepareForDesktopWindows())
        GTEST_SKIP() << "no display server (run under xvfb-run)";

    // At the aspect the host's size stands; too wide for its height, the width follows the
    // height (1221 x 0.41 is still 500). The editor never stores its size, so the next instance
    // opens at the stored width again.
    const juce::Point<int> opening { tessaroOpeningWidth(), tessaroHeightFor (tessaroOpeningWidth()) };
    nimbral::test::expectHostedEditorResizesAndReopens (format(), bundle(), opening,
                                                       { { 1400, 574, 1400, 574 }, { 1400, 500, 1221, 500 } }, 1, opening);
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (TessaroLv2, tessaro::NimbralGuitarAudioProcessor, { {}, tessaro::test::everySectionOn })
