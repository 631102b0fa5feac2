// The built bundles, VST3 and LV2, each through JUCE's hosting of its format: the parameters,
// silence, sweeps under automation, states, the MIDI map, the real-time check, the editor.

#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/brontak/BrontakParameters.h"
#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/EverySectionOn.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace nimbral::test;

namespace
{
class BrontakBundle : public EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (BrontakBundle);

TEST_P (BrontakBundle, HostSeesEveryParameterByIdWithItsName)
{
    for (const auto& row : brontak::parameterTable())
        EXPECT_EQ (hostedParameter (host, *row.id).getName (100), *row.name) << *row.id;

    EXPECT_EQ (hostedParameter (host, "outputLevel").getName (100), "Output Gain");
    EXPECT_EQ (hostedParameter (host, "ToneStackHighMid").getName (100), "Tone Stack  High Mid");
    EXPECT_EQ (hostedParameter (host, "PreampModel").getCurrentValueAsText(), "Preamp 2");

    // Besides the product's own, only the wrapper's: a bypass, and for VST3 the parameters
    // through which its hosts deliver MIDI controllers (the MIDI learn needs those).
    EXPECT_EQ (host.numOwnParameters(), 37);
}

TEST_P (BrontakBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    expectSilenceStaysSilent (host, { 44100.0, 48000.0, 96000.0 }, { 1, 64, 4096 }, 1.0e-4f, 0.15);
}

TEST_P (BrontakBundle, SweepsUnderRandomAutomationStayFiniteAndNormal)
{

    juce::StringArray ids;
    for (const auto& row : brontak::parameterTable())
        ids.add (*row.id);

    expectSweepsSurviveRandomAutomation (host, ids, { 44100.0, 48000.0, 96000.0 }, { 1, 7, 256, 4096 },
                                         { { 2, 2 }, { 1, 2 }, { 2, 1 } }, 64.0f, 0.2, 4, 7);
}

TEST_P (BrontakBundle, StateRoundTripRestoresParameters)
{
    ASSERT_TRUE (host.prepare (48000.0, 512));
    expectStateRoundTrip (host, { { "inputGain", 0.3f }, { "PreampModel", 1.0f }, { "Bright", 1.0f },
                                  { "CabX", 0.77f }, { "mono", 1.0f } });
}

// The user's cabinet response travels in the host's state through the real wrapper, and
// the loaded bundle plays it once the custom switch is on.
TEST_P (BrontakBundle, UserResponseInTheStateSurvivesTheHostAndPlays)
{
    juce::WavAudioFormat wavFormat;
    juce::MemoryBlock wav;
    {
        juce::AudioBuffer<float> response (1, 1200);
        for (int i = 0; i < 1200; ++i)
            response.setSample (0, i, 0.7f * std::exp (-i / 80.0f) * std::sin (i * 0.2f));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wavFormat.createWriterFor (new juce::MemoryOutputStream (wav, false), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (response, 0, 1200);
    }

    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("irNameID0", "fridge");
    xml.setAttribute ("irDirectoryID0", "/cabs");
    xml.setAttribute ("irSampleRateID0", 48000.0);
    xml.setAttribute ("irBufferID0", wav.toBase64Encoding());
    auto* custom = xml.createNewChildElement ("PARAM");
    custom->setAttribute ("id", "CabCustomIR");
    custom->setAttribute ("value", 1.0);

    ASSERT_TRUE (host.prepare (48000.0, 256));
    host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (xml)));
    EXPECT_GT (hostedParameter (host, "CabCustomIR").getValue(), 0.5f);

    const auto savedBlob = host.pluginStateIn (host.saveState());
    auto back = nimbral::StateBlob::read (savedBlob.getData(), savedBlob.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getStringAttribute ("irNameID0"), "fridge");
    EXPECT_EQ (back->getStringAttribute ("irDirectoryID0"), "/cabs");
    EXPECT_EQ (back->getDoubleAttribute ("irSampleRateID0"), 48000.0);
    juce::MemoryBlock wavBack;
    ASSERT_TRUE (wavBack.fromBase64Encoding (back->getStringAttribute ("irBufferID0")));
    auto samplesOf = [&wavFormat] (const juce::MemoryBlock& image)
    {
        juce::AudioBuffer<float> audio;
        std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (new juce::MemoryInputStream (image, false), true));
        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
        return audio;
    };
    const auto sent = samplesOf (wav), kept = samplesOf (wavBack);
    ASSERT_EQ (kept.getNumSamples(), sent.getNumSamples());
    for (int i = 0; i < sent.getNumSamples(); ++i)
        ASSERT_NEAR (kept.getSample (0, i), sent.getSample (0, i), 2.0f / 32768.0f) << i;

    // Activated again, as a host does after loading a state or changing a setting while
    // stopped, the plug-in hands the cabinet the chosen source at once (while playing, the
    // cabinet's timer does so at a moment the host cannot see); then a tone through it.
    // With the switch off the pad's mix plays instead, which sounds different.
    auto play = [this]
    {
        EXPECT_TRUE (host.prepare (48000.0, 256));
        auto tone = makeSine (2, 9600, 48000.0, 110.0, 0.3f);
        host.render (tone, 256);
        return tone;
    };

    const auto user = play();
    hostedParameter (host, "CabCustomIR").setValueNotifyingHost (0.0f);
    const auto pad = play();

    EXPECT_TRUE (allFiniteAndNormal (user));
    EXPECT_GT (rms (user), 1.0e-3f);
    auto difference = user;
    difference.addFrom (0, 0, pad, 0, 0, pad.getNumSamples(), -1.0f);
    EXPECT_GT (rms (difference, 0), 0.1f * rms (pad, 0));
}

namespace
{
juce::StringArray everyParameterId()
{
    juce::StringArray ids;
    for (const auto& row : brontak::parameterTable())
        ids.add (*row.id);
    return ids;
}

/** Every section on, each with a moderate setting. */
const ParameterSettings everySectionModerately { { "OctaverLowOn", 1.0f }, { "OctaverHighOn", 1.0f },
                                         { "PreampOn", 1.0f }, { "ToneStackOn", 1.0f }, { "CabOn", 1.0f },
                                         { "PreampHotDrive", 1.0f }, { "Bright", 1.0f }, { "MidGrowl", 0.5f },
                                         { "BassGrowl", 0.5f }, { "MidMaximizer", 0.5f }, { "BassMaximizer", 0.5f } };
}

TEST_P (BrontakBundle, NamesItsProgramAfterThePresetAndRefusesNonFiniteStates)
{
    expectOneProgramNamed (host, "Default");
    expectNonFiniteStateRefused (host, everyParameterId(), "PreampGain");

    // The program a VST3 host lists follows the preset loaded (an LV2 host lists the presets
    // the bundle's Turtle names).
    if (format() != PluginFormat::vst3)
        return;
    const auto blob = host.pluginStateIn (host.saveState());
    auto xml = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("PresetName", "Fat Finger");
    xml->setAttribute ("presetWasModified", 1);
    host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (*xml)));
    expectOneProgramNamed (host, "Fat Finger");
}

TEST_P (BrontakBundle, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    expectStatesLoadBesideTheMessageThread (host, everyParameterId());
}

TEST_P (BrontakBundle, RecoversFromNonFiniteInputAndParameters)
{
    expectRecoversFromNonFiniteAudio (host, 256, 0.3, { "BassAmount", "OutputLimiterThreshold" });
    expectRecoversFromNonFiniteAudio (host, 32, 0.3);
}

TEST_P (BrontakBundle, SoundsTheSameAtEveryRate)
{
    expectSameSoundAtEveryRate (host, {});
    expectSameSoundAtEveryRate (host, everySectionModerately);
    expectSwapsLeaveNoSilentGap (host, { { "CabX", 0.1f }, { "CabY", 0.9f }, { "PreampModel", 0.0f } });
}

// A fresh instance, as a host's offline bounce starts it: no message loop runs before or
// during the first blocks.
TEST_P (BrontakBundle, TheFirstBlocksAfterPrepareSoundSettled)
{
    expectFirstBlockSoundsSettled (host, {});
}

TEST_P (BrontakBundle, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    brontak::BrontakProcessor product;
    expectHostedPlayIsRealTimeSafe (format(), bundle(), product, brontak::test::everySectionOn, NIMBRAL_VST3_PATH);
    expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), everyParameterId());
}

// The MIDI map in the player's Documents folder is read by the bundle's first instance: these
// start with none alive.
class BrontakBundleMidi : public EveryFormat {};
NIMBRAL_FOR_EVERY_BUILT_FORMAT (BrontakBundleMidi);

TEST_P (BrontakBundleMidi, TheMidiMapDrivesParametersFromControllersAndSwitchesFromProgramChanges)
{
    brontak::BrontakProcessor product;
    using Key = MidiMapping::Key;
    expectMidiMapMovesParameters (format(), bundle(), product, "Brontak",
                                  { { Key::controller, 7, "inputGain" }, { Key::controller, 74, "CabX" },
                                    { Key::controller, 1, "PreampModel" }, { Key::programChange, 3, "Bright" },
                                    { Key::programChange, 0, "CabOn" } });
}

//==============================================================================
class BrontakHostWindow : public EveryFormat
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }
};

NIMBRAL_FOR_EVERY_BUILT_FORMAT (BrontakHostWindow);

TEST_P (BrontakHostWindow, TheBundlesOwnEditorResizesByItsAspectAndReopensAtTheStoredSize)
{
    // Never saved: 1800 wide on the virtual screen; the host's proposals keep 0.48.
    expectHostedEditorResizesAndReopens (format(), bundle(), { 1800, 864 },
                                         { { 1400, 672, 1400, 672 }, { 1200, 900, 1200, 576 } });
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (BrontakLv2, brontak::BrontakProcessor, { {}, brontak::test::everySectionOn })
