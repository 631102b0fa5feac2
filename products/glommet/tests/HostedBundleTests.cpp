// The built bundles, VST3 and LV2, each through JUCE's hosting of its format: the parameters,
// silence, sweeps under automation, states and latency, the real-time check, the editor.

#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/glommet/GlommetParameters.h"
#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace nimbral::test;

namespace
{
class GlommetBundle : public EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (GlommetBundle);

TEST_P (GlommetBundle, HostSeesTheTwentyParametersByIdWithTheirNames)
{
    EXPECT_EQ (host.plugin().getName(), "Glommet");

    for (const auto& row : glommet::parameterTable)
        EXPECT_EQ (hostedParameter (host, row.id).getName (100), row.name) << row.id;

    EXPECT_EQ (hostedParameter (host, "trebleMix").getName (100), "Drive Mix");
    EXPECT_EQ (hostedParameter (host, "tuner-pitch").getCurrentValueAsText(), "440");

    // Besides the product's own, only the wrapper's: a bypass, and for VST3 the parameters
    // through which its hosts deliver MIDI controllers.
    EXPECT_EQ (host.numOwnParameters(), 20);
}

TEST_P (GlommetBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    expectSilenceStaysSilent (host, { 44100.0, 48000.0, 96000.0 }, { 1, 64, 4096 }, 0.0f);
}

TEST_P (GlommetBundle, SweepsUnderRandomAutomationStayFiniteAndNormal)
{

    juce::StringArray ids;
    for (const auto& row : glommet::parameterTable)
        ids.add (row.id);

    expectSweepsSurviveRandomAutomation (host, ids, { 44100.0, 48000.0, 96000.0 }, { 1, 7, 512, 4096 },
                                         { { 2, 2 }, { 1, 2 }, { 2, 1 } }, 8.0f);
}

TEST_P (GlommetBundle, StateRoundTripRestoresParameters)
{
    ASSERT_TRUE (host.prepare (48000.0, 512));

    const std::pair<const char*, float> changes[] { { "inputGain", 0.3f }, { "driveModel", 1.0f },
                                                     { "hQValue", 1.0f }, { "blend", 0.75f },
                                                     { "tuner-pitch", 0.2f } };
    for (auto [id, value] : changes)
        hostedParameter (host, id).setValueNotifyingHost (value);

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (auto [id, value] : changes)
        hostedParameter (host, id).setValueNotifyingHost (hostedParameter (host, id).getDefaultValue());

    host.restoreState (state);
    for (auto [id, value] : changes)
        EXPECT_NEAR (hostedParameter (host, id).getValue(), value, 0.01f) << id;

    // A blob that is not a state is ignored.
    juce::MemoryBlock junk ("not a state at all", 18);
    host.restoreState (junk);
    EXPECT_NEAR (hostedParameter (host, "blend").getValue(), 0.75f, 0.01f);

    // HQ restored: the next prepare reports the oversampler's latency (the VST3 wrapper tells
    // the host through an asynchronous component restart, the LV2 wrapper in its latency port
    // in every process call).
    ASSERT_TRUE (host.prepare (48000.0, 512));
    pumpMessagesUntil ([this] { host.processNothing(); return host.plugin().getLatencySamples() > 0; });
    EXPECT_GT (host.plugin().getLatencySamples(), 0);
}

TEST_P (GlommetBundle, ProductAttributesAndTheUserResponseRoundTripThroughTheHost)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));

    // A user response recorded at 48000 Hz.
    juce::AudioBuffer<float> response (1, 480);
    for (int i = 0; i < 480; ++i)
        response.setSample (0, i, (float) ((i * 7919) % 2001 - 1000) / 2000.0f * (1.0f - (float) i / 480.0f));
    juce::MemoryBlock image;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (image, false), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, 480);
    }

    juce::XmlElement root ("PARAMETERS");
    auto* blend = root.createNewChildElement ("PARAM");
    blend->setAttribute ("id", "blend");
    blend->setAttribute ("value", 30.0);
    const std::pair<const char*, juce::String> attributes[] {
        { "uiWidth", "940" }, { "uiHeight", "430" }, { "customIRPath", "file:///nowhere/ir.wav" },
        { "pickedIRName", "Grind" }, { "chosenIR", "4" }, { "isUsingCustomIR", "1" }, { "selectedPresetId", "13" },
        { "isPresetChanged", "1" }, { "hasNewPresets", "1" }, { "AudioFile", image.toBase64Encoding() } };
    for (const auto& [name, value] : attributes)
        root.setAttribute (name, value);

    host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (root)));
    const auto blob = host.pluginStateIn (host.saveState());
    const auto back = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (back, nullptr);

    for (const auto& [name, value] : attributes)
    {
        // A stored response replaces the file location it came from.
        const auto expected = juce::String (name) == "customIRPath" ? juce::String() : value;
        if (juce::String (name) != "AudioFile")
            EXPECT_EQ (back->getStringAttribute (name), expected) << name;
    }
    EXPECT_NEAR (hostedParameter (host, "blend").getValue(), 0.3f, 1.0e-4f);

    // The same samples come back, with the same rate.
    auto decode = [] (const juce::MemoryBlock& wavImage, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (wavImage, false), true));
        juce::AudioBuffer<float> samples (1, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
        {
            rate = reader->sampleRate;
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
        }
        return samples;
    };

    juce::MemoryBlock backImage;
    ASSERT_TRUE (backImage.fromBase64Encoding (back->getStringAttribute ("AudioFile")));
    double rate = 0.0, originalRate = 0.0;
    const auto samples = decode (backImage, rate), original = decode (image, originalRate);
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (samples.getNumSamples(), 480);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (samples.getSample (0, i), original.getSample (0, i)) << i;

    // The plug-in plays on with the restored response.
    juce::AudioBuffer<float> buffer (2, 256);
    for (int round = 0; round < 8; ++round)
    {
        buffer.copyFrom (0, 0, response, 0, 0, 256);
        buffer.copyFrom (1, 0, response, 0, 0, 256);
        host.process (buffer);
    }
    EXPECT_TRUE (allFiniteAndNormal (buffer));
}

namespace
{
juce::StringArray everyParameterId()
{
    juce::StringArray ids;
    for (const auto& row : glommet::parameterTable)
        ids.add (row.id);
    return ids;
}

/** Every drive switch on, in the oversampled mode. */
const ParameterSettings everyDriveOn { { "hotDrive", 1.0f }, { "meltDrive", 1.0f }, { "bruteDrive", 1.0f },
                                         { "hQValue", 1.0f }, { "bassGrowl", 0.5f } };
}

TEST_P (GlommetBundle, NamesItsProgramAfterThePresetAndRefusesNonFiniteStates)
{
    expectOneProgramNamed (host, "Default");
    expectNonFiniteStateRefused (host, everyParameterId(), "trebleGain");

    // The program a VST3 host lists follows the preset loaded (an LV2 host lists the presets
    // the bundle's Turtle names). The preset box's IDs: 1 to 10 the first factory presets, 11
    // and 12 the artists'.
    if (format() != PluginFormat::vst3)
        return;
    const auto blob = host.pluginStateIn (host.saveState());
    auto xml = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto& [id, name] : { std::pair<int, const char*> { 3, "Lambskin" }, { 12, "Grind" }, { 40, "Default" } })
    {
        xml->setAttribute ("selectedPresetId", id);
        host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (*xml)));
        expectOneProgramNamed (host, name);
    }
}

TEST_P (GlommetBundle, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    expectStatesLoadBesideTheMessageThread (host, everyParameterId());
}

TEST_P (GlommetBundle, RecoversFromNonFiniteInputAndParameters)
{
    expectRecoversFromNonFiniteAudio (host, 256, 0.3, { "bassGain", "slam" });
    expectRecoversFromNonFiniteAudio (host, 32, 0.3);
}

TEST_P (GlommetBundle, SoundsTheSameAtEveryRateAndSwapsCabinetsWithoutAGap)
{
    expectSameSoundAtEveryRate (host, {});
    expectSameSoundAtEveryRate (host, everyDriveOn);
    expectSwapsLeaveNoSilentGap (host, { { "iRValue", 1.0f }, { "iRValue", 0.0f }, { "driveModel", 0.0f } });
}

// A fresh instance, as a host's offline bounce starts it: no message loop runs before or
// during the first blocks.
TEST_P (GlommetBundle, TheFirstBlocksAfterPrepareSoundSettled)
{
    expectFirstBlockSoundsSettled (host, {});
}

TEST_P (GlommetBundle, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    glommet::NimbralBassAudioProcessor product;
    expectHostedPlayIsRealTimeSafe (format(), bundle(), product, glommet::test::everySectionOn, NIMBRAL_VST3_PATH);
    expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), everyParameterId());
}

//==============================================================================
namespace
{
/** A new instance's editor width (1200) within 95 % of the display. */
int openingWidth()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmin (1200, (int) (0.95f * (float) display->userArea.getWidth()));
    return 1200;
}

int heightFor (int width) { return (int) ((float) width * 0.43f); }
}

TEST_P (GlommetBundle, OpensItsOwnEditorAndClosingItLeavesTheProcessorRunning)
{
    NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    ASSERT_TRUE (host.plugin().hasEditor());

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (host.plugin().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The product's window at a new instance's size, not a generic editor.
        EXPECT_EQ (editor->getWidth(), openingWidth());
        EXPECT_EQ (editor->getHeight(), heightFor (openingWidth()));

        auto signal = makeNoise (2, 4096, 0.5f, round);
        host.render (signal, 256);
        EXPECT_TRUE (allFiniteAndNormal (signal));
        editor.reset();
        pumpMessages (20);
    }

    auto after = makeNoise (2, 4096, 0.5f, 9);
    host.render (after, 256);
    EXPECT_TRUE (allFiniteAndNormal (after));
}

// The host's window on a display server: the build runs these under xvfb-run on a large
// virtual screen; without a display they skip.
class GlommetHostWindow : public EveryFormat
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }
};

NIMBRAL_FOR_EVERY_BUILT_FORMAT (GlommetHostWindow);

TEST_P (GlommetHostWindow, HostResizingKeepsTheAspectAndTheNextEditorOpensAtTheNewSize)
{
    // At the aspect the host's size stands; too wide for its height, the width follows the
    // height (rounded up: 1201 x 0.43 is still 516 high). The next instance opens at that
    // size from the state.
    expectHostedEditorResizesAndReopens (format(), bundle(), { openingWidth(), heightFor (openingWidth()) },
                                         { { 1400, 602, 1400, 602 }, { 1400, 473, 1101, 473 } });
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (GlommetLv2, glommet::NimbralBassAudioProcessor, { {}, glommet::test::everySectionOn })
