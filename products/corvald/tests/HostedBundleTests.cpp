// The built bundles, VST3 and LV2, each through JUCE's hosting of its format: the parameters,
// silence and tails, finite output under sweeps and automation of every parameter at every
// rate, block size and layout, states, the MIDI map, the real-time check and the editor.

#include "products/corvald/processor/PelmarkParameters.h"

#include "framework/ui/state/StateBlob.h"

#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "products/corvald/tests/EverySectionOn.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbral::test;
namespace ids = pelmark::ids;

namespace
{
float normalisedDefault (const pelmark::ParameterSpec& row)
{
    switch (row.kind)
    {
        case pelmark::ParameterKind::switchParameter: return row.defaultValue;
        case pelmark::ParameterKind::floatParameter:  return (row.defaultValue - row.start) / (row.end - row.start);
        case pelmark::ParameterKind::choiceParameter:
            return row.defaultValue / (float) (pelmark::getChoiceItems (row.choices).size() - 1);
    }
    return 0.0f;
}

/** Renders silence for a while and pumps the message loop, so the cabinet's timer mixes its
    slots and the convolutions take their responses. */
void settle (HostedPlugin& host, int blockSize, double rate)
{
    for (int i = 0; i < 12; ++i)
    {
        juce::AudioBuffer<float> silence (2, (int) (rate * 0.02));
        silence.clear();
        host.render (silence, blockSize);
        pumpMessages (25);
    }
}

class CorvaldBundle : public EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (CorvaldBundle);

TEST_P (CorvaldBundle, HostSeesTheEightyFourParametersWithIdsNamesAndDefaults)
{
    EXPECT_EQ (host.plugin().getName(), "Mr Corvald");

    for (const auto& row : pelmark::parameterTable)
    {
        auto& p = hostedParameter (host, row.id);
        EXPECT_EQ (p.getName (100), juce::String (row.storedName).replace ("-", " ")) << row.id;
        EXPECT_NEAR (p.getDefaultValue(), normalisedDefault (row), 1.0e-5f) << row.id;
    }

    EXPECT_EQ (hostedParameter (host, ids::channel).getName (100), "Amp: Channel");
    EXPECT_EQ (hostedParameter (host, ids::cab1Speaker412).getCurrentValueAsText(), "SPK2");

    // Besides the product's own, only the wrapper's: a bypass, and for VST3 the parameters
    // through which its hosts deliver MIDI controllers (MIDI learn needs those).
    EXPECT_EQ (host.numOwnParameters(), 84);
}

TEST_P (CorvaldBundle, TailsDieAwayIntoSilence)
{

    // A loud note, then silence long enough for what rings on (the delay's echoes and the
    // reverb take longest).
    const auto noteThenSilence = [this] (double rate, double seconds)
    {
        auto note = makePluck (2, (int) (rate * seconds), rate, 110.0, 0.8f);
        const auto noteLength = (int) (rate * 0.3);
        for (int ch = 0; ch < 2; ++ch)
            note.clear (ch, noteLength, note.getNumSamples() - noteLength);
        host.render (note, 512);
        EXPECT_TRUE (allFiniteAndNormal (note));
        EXPECT_GT (note.getMagnitude (0, noteLength), 0.01f);
        EXPECT_LT (note.getMagnitude (note.getNumSamples() - (int) (rate * 0.3), (int) (rate * 0.3)), 1.0e-4f);
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        ASSERT_TRUE (host.prepare (rate, 512));
        settle (host, 512, rate);
        noteThenSilence (rate, 1.0);
    }

    for (const auto* id : { ids::fxDelayOn, ids::fxReverbOn, ids::overdriveOn, ids::transientShaperOn })
        hostedParameter (host, id).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (host.prepare (48000.0, 512));
    settle (host, 512, 48000.0);
    noteThenSilence (48000.0, 4.5);
}

// The tail reaches the host through the VST3 interface in samples: the settings' own, and
// infinite (kInfiniteTail) where the delay's feedback of 1 never lets the echoes end. LV2 has no
// way to tell a host a plug-in's tail.
TEST_P (CorvaldBundle, HostIsToldTheTailOfTheSettings)
{
    if (format() != PluginFormat::vst3)
        GTEST_SKIP() << "LV2 does not report tails";

    ASSERT_TRUE (host.prepare (48000.0, 512));

    const auto tailAfterABlock = [this]
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        host.process (block);
        return host.plugin().getTailLengthSeconds();
    };

    const auto plain = tailAfterABlock();
    EXPECT_GT (plain, 0.0);
    hostedParameter (host, ids::fxDelayOn).setValueNotifyingHost (1.0f);
    auto& feedback = hostedParameter (host, ids::fxDelayFeedback);
    feedback.setValueNotifyingHost (1.0f);
    EXPECT_EQ (tailAfterABlock(), std::numeric_limits<double>::infinity());
    feedback.setValueNotifyingHost (0.5f);
    const auto echoes = tailAfterABlock();
    EXPECT_GT (echoes, plain + 1.0);
    EXPECT_LT (echoes, 3600.0);
}

TEST_P (CorvaldBundle, SilenceAndSweepsUnderAutomationOfEveryParameterAtEveryRateBlockAndLayout)
{

    const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    const std::vector<std::pair<int, int>> layouts { { 2, 2 }, { 1, 2 }, { 2, 1 } };
    juce::StringArray everyParameter;
    for (const auto& row : pelmark::parameterTable)
        everyParameter.add (row.id);

    expectSilenceStaysSilent (host, rates, { 64, 4096 });
    expectSweepsSurviveRandomAutomation (host, everyParameter, rates, { 7, 256, 4096 }, layouts, 64.0f, 0.15, 6, 17);

    // Single-sample blocks make every convolution work per sample: a shorter stretch.
    expectSilenceStaysSilent (host, rates, { 1 }, 1.0e-4f, 0.02);
    expectSweepsSurviveRandomAutomation (host, everyParameter, rates, { 1 }, layouts, 64.0f, 0.03, 6, 18);
}

TEST_P (CorvaldBundle, StateRoundTripThroughTheHost)
{
    ASSERT_TRUE (host.prepare (48000.0, 512));

    expectStateRoundTrip (host, { { ids::inputGain, 0.3f }, { ids::channel, 0.0f }, { ids::cab1Mic, 1.0f },
                                  { ids::cab2X, 0.25f }, { ids::fxDelayNote, 5.0f / 9.0f },
                                  { ids::diodeTube, 1.0f }, { ids::fxEq2k, 0.8f } });

    juce::AudioBuffer<float> after (2, 4800);
    after.clear();
    host.render (after, 512);
    EXPECT_TRUE (allFiniteAndNormal (after));
}

namespace
{
juce::StringArray everyParameterId()
{
    juce::StringArray ids;
    for (const auto& row : pelmark::parameterTable)
        ids.add (row.id);
    return ids;
}

/** Every section and every effect in it on. */
const ParameterSettings allSectionsOn { { ids::stompOn, 1.0f }, { ids::overdriveOn, 1.0f }, { ids::transientShaperOn, 1.0f },
                                         { ids::tcOn, 1.0f }, { ids::ampOn, 1.0f }, { ids::cabOn, 1.0f },
                                         { ids::fxOn, 1.0f }, { ids::fxEqOn, 1.0f }, { ids::fxLimiterOn, 1.0f },
                                         { ids::fxDelayOn, 1.0f }, { ids::fxReverbOn, 1.0f } };
}

TEST_P (CorvaldBundle, NamesItsProgramAfterThePresetAndRefusesNonFiniteStates)
{
    expectOneProgramNamed (host, "Default");
    expectNonFiniteStateRefused (host, everyParameterId(), ids::inputGain);

    // The program a VST3 host lists follows the preset loaded (an LV2 host lists the presets
    // the bundle's Turtle names).
    if (format() != PluginFormat::vst3)
        return;
    const auto blob = host.pluginStateIn (host.saveState());
    auto xml = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("PresetName", "Crunch Lead");
    host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (*xml)));
    expectOneProgramNamed (host, "Crunch Lead");
}

TEST_P (CorvaldBundle, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    expectStatesLoadBesideTheMessageThread (host, everyParameterId());
}

TEST_P (CorvaldBundle, RecoversFromNonFiniteInput)
{
    expectRecoversFromNonFiniteAudio (host, 256, 0.3);
    expectRecoversFromNonFiniteAudio (host, 32, 0.3);
}

TEST_P (CorvaldBundle, SoundsTheSameAtEveryRateAndSwapsCabinetsWithoutAGap)
{
    expectSameSoundAtEveryRate (host, {});
    expectSameSoundAtEveryRate (host, allSectionsOn);
    expectSwapsLeaveNoSilentGap (host, { { ids::cab1X, 0.1f }, { ids::cab1Mic, 1.0f }, { ids::cab412, 1.0f },
                                         { ids::cab2On, 0.0f }, { ids::cabMix, 0.9f } });
}

// A fresh instance, as a host's offline bounce starts it: no message loop runs before or
// during the first blocks.
TEST_P (CorvaldBundle, TheFirstBlocksAfterPrepareSoundSettled)
{
    expectFirstBlockSoundsSettled (host, {});
    HostedPlugin fresh (format(), bundle());
    ASSERT_TRUE (fresh.isLoaded()) << fresh.error();
    expectFirstBlockSoundsSettled (fresh, allSectionsOn);
}

TEST_P (CorvaldBundle, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    pelmark::PelmarkAudioProcessor product;
    expectHostedPlayIsRealTimeSafe (format(), bundle(), product, corvaldtest::everySectionOn, NIMBRAL_VST3_PATH);
    expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), everyParameterId());
}

// The MIDI map in the player's Documents folder is read by the bundle's first instance: these
// start with none alive.
class CorvaldBundleMidi : public EveryFormat {};
NIMBRAL_FOR_EVERY_BUILT_FORMAT (CorvaldBundleMidi);

TEST_P (CorvaldBundleMidi, TheMidiMapDrivesParametersFromControllersAndSwitchesFromProgramChanges)
{
    pelmark::PelmarkAudioProcessor product;
    using Key = MidiMapping::Key;
    expectMidiMapMovesParameters (format(), bundle(), product, "Mr Corvald",
                                  { { Key::controller, 7, ids::inputGain }, { Key::controller, 11, ids::cab1X },
                                    { Key::controller, 20, ids::channel }, { Key::programChange, 5, ids::fxDelayOn },
                                    { Key::programChange, 0, ids::overdriveOn } });
}

//==============================================================================
namespace
{
/** A new instance's editor width (1350) within 0.8 of the main display, when there is one. */
int openingWidth()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmin (1350, (int) (0.8f * (float) display->userArea.getWidth()));
    return 1350;
}

int heightFor (int width)
{
    return (int) ((float) width * 0.53125f);
}
}

TEST_P (CorvaldBundle, OpensItsOwnEditorAndTheAudioRunsOnWhenItCloses)
{
    NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    ASSERT_TRUE (host.plugin().hasEditor());

    // The product's editor at a new instance's width, not a generic one.
    std::unique_ptr<juce::AudioProcessorEditor> editor (host.plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), openingWidth());
    EXPECT_EQ (editor->getHeight(), heightFor (openingWidth()));

    auto signal = makePluck (2, 9600, 48000.0, 110.0, 0.5f);
    host.render (signal, 256);
    editor.reset();
    pumpMessages (20);

    auto after = makePluck (2, 9600, 48000.0, 110.0, 0.5f);
    host.render (after, 256);
    EXPECT_TRUE (allFiniteAndNormal (after));

    editor.reset (host.plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), openingWidth());
}

// The host's window on a display server: the build runs these under xvfb-run; without a
// display they skip.
class CorvaldHostWindow : public EveryFormat
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }
};

NIMBRAL_FOR_EVERY_BUILT_FORMAT (CorvaldHostWindow);

TEST_P (CorvaldHostWindow, TheHostResizesTheEditorWhichReopensAtTheStoredSize)
{
    expectHostedEditorResizesAndReopens (format(), bundle(), { openingWidth(), heightFor (openingWidth()) },
                                         { { 1600, 850, 1600, 850 }, { 1000, 531, 1000, 531 } });
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (CorvaldLv2, pelmark::PelmarkAudioProcessor, { {}, corvaldtest::everySectionOn })
