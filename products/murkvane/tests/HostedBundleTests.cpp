// The built bundles, VST3 and LV2, each through JUCE's hosting of its format: the parameters
// and the bypass, silence, sweeps under automation, states, tails, the real-time check, the
// editor.

#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/MurkvaneParameters.h"
#include "products/murkvane/tests/EverySectionOn.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <functional>

using namespace nimbral::test;

namespace
{
class MurkvaneBundle : public EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (MurkvaneBundle);

TEST_P (MurkvaneBundle, HostSeesTheFifteenParametersByIdWithNamesAndDefaults)
{
    for (const auto& row : murkvane::parameterTable())
    {
        SCOPED_TRACE (*row.id);
        auto& p = hostedParameter (host, *row.id);
        EXPECT_EQ (p.getName (100), *row.name);
        const juce::NormalisableRange<float> range { row.minimum, row.maximum, row.step };
        EXPECT_NEAR (p.getDefaultValue(), range.convertTo0to1 (range.snapToLegalValue (row.defaultValue)), 1.0e-4f);
    }

    EXPECT_EQ (host.numOwnParameters(), (int) murkvane::parameterTable().size());
    EXPECT_FALSE (host.plugin().acceptsMidi());

    // A VST3 host sees its own parameters and nothing else: no MIDI controller parameters, and
    // no bypass of the wrapper's beside its own "Bypass", which is the host's bypass, and the
    // tail. An LV2 host's bypass is the plug-in's "enabled" port, which JUCE's wrapper turns
    // into the plug-in's own "Bypass" in every block; JUCE's LV2 host knows no tail.
    if (format() != PluginFormat::vst3)
        return;
    EXPECT_EQ (host.parameters().size(), murkvane::parameterTable().size());
    int bypassNames = 0;
    for (const auto& p : host.parameters())
        bypassNames += p.name == "Bypass" ? 1 : 0;
    EXPECT_EQ (bypassNames, 1);
    EXPECT_EQ (host.plugin().getBypassParameter(), host.findParameter (murkvane::ParameterIDs::bypass));
    EXPECT_DOUBLE_EQ (host.plugin().getTailLengthSeconds(), 14.0);
}

TEST_P (MurkvaneBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{

    expectSilenceStaysSilent (host, { 44100.0, 48000.0, 96000.0 }, { 1, 64, 4096 }, 0.0f, 0.15);
}

TEST_P (MurkvaneBundle, SignalsUnderRandomAutomationStayFiniteAndNormal)
{

    juce::StringArray moved;
    for (const auto& row : murkvane::parameterTable())
        if (*row.id != murkvane::ParameterIDs::bypass) // the chain must run
            moved.add (*row.id);

    const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    const std::vector<std::pair<int, int>> layouts { { 2, 2 }, { 1, 2 }, { 2, 1 } };

    // Tiny blocks make every convolution partition as short as the block: shorter sweeps keep
    // those cases quick.
    expectSweepsSurviveRandomAutomation (host, moved, rates, { 1 }, layouts, 64.0f, 0.03);
    expectSweepsSurviveRandomAutomation (host, moved, rates, { 7 }, layouts, 64.0f, 0.1);
    expectSweepsSurviveRandomAutomation (host, moved, rates, { 256, 4096 }, layouts, 64.0f, 0.2);
}

namespace
{
/** A VST3 host's state as the bundle wrote it while JUCE's wrapper still added a bypass of its own:
    the plug-in's blob, then the wrapper's private data with that bypass's value. */
juce::MemoryBlock stateFromWrapperWithOwnBypass (HostedPlugin& host, const juce::XmlElement& pluginState, bool wrapperBypass)
{
    auto blob = nimbral::StateBlob::write (pluginState);
    juce::MemoryOutputStream tail;
    tail.writeInt64 (0);
    juce::ValueTree wrapperData ("JUCEPrivateData");
    wrapperData.setProperty ("Bypass", wrapperBypass, nullptr);
    wrapperData.writeToStream (tail);
    tail.writeInt64 ((juce::int64) tail.getDataSize() - (juce::int64) sizeof (juce::int64));
    tail << "JUCEPrivateData";
    blob.append (tail.getData(), tail.getDataSize());
    return host.hostStateHolding (blob);
}
}

// Every way a host bypasses reaches the one "Bypass": its bypass button (JUCE's VST3 host's
// processBlockBypassed sets the parameter it knows as the bypass; its LV2 host leaves that to the
// caller, as the automation here), automation of its bypass (the LV2 bundle's "enabled" port,
// which JUCE's wrapper turns into "Bypass"), and for VST3 a project saved before "Bypass" was the
// host's bypass. Bypassed, the input passes sample for sample.
TEST_P (MurkvaneBundle, EveryWayOfBypassingIsTheOneBypassAndPassesTheInputThrough)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));
    auto& bypass = hostedParameter (host, murkvane::ParameterIDs::bypass);
    ASSERT_NE (host.plugin().getBypassParameter(), nullptr);
    auto& hostsBypass = *host.plugin().getBypassParameter();

    // Saved with the logo switched on and the wrapper's bypass off.
    const auto saved = host.pluginStateIn (host.saveState());
    auto oldState = nimbral::StateBlob::read (saved.getData(), saved.getSize());
    ASSERT_NE (oldState, nullptr);
    auto* bypassEntry = oldState->getChildByAttribute ("id", murkvane::ParameterIDs::bypass);
    ASSERT_NE (bypassEntry, nullptr);
    bypassEntry->setAttribute ("value", 1.0);
    const auto oldProject = stateFromWrapperWithOwnBypass (host, *oldState, false);

    std::vector<std::pair<const char*, std::function<void (juce::AudioBuffer<float>&)>>> ways {
        { "automation of the host's bypass", [&] (auto& b) { hostsBypass.setValueNotifyingHost (1.0f); host.process (b); } },
    };
    if (format() == PluginFormat::vst3)
    {
        ways.push_back ({ "the host's bypass button", [&] (auto& b) { juce::MidiBuffer m; host.plugin().processBlockBypassed (b, m); } });
        ways.push_back ({ "an old project", [&] (auto& b) { host.restoreState (oldProject); host.process (b); } });
    }

    const auto input = makeNoise (2, 256, 0.4f, 21);
    for (const auto& [way, bypassAndProcess] : ways)
    {
        SCOPED_TRACE (way);
        hostsBypass.setValueNotifyingHost (0.0f);
        auto out = input;
        host.process (out);
        ASSERT_GT (std::abs (out.getSample (0, 200) - input.getSample (0, 200)), 0.0f) << "the reverb is heard";

        out = input;
        bypassAndProcess (out);
        EXPECT_EQ (bypass.getValue(), 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;
    }
}

TEST_P (MurkvaneBundle, StateRoundTripRestoresParameters)
{
    ASSERT_TRUE (host.prepare (48000.0, 512));

    expectStateRoundTrip (host, { { "DarkBright", 0.5f }, { "Murk", 0.25f }, { "Predelay", 0.6f },
                                  { "Pre/PostFilter", 1.0f }, { "HighCutFreq", 0.2f }, { "Out", 0.3f } });
}

TEST_P (MurkvaneBundle, TheTailLastsAsLongAtEveryRateAndEndsInSilence)
{

    // Decay 2 s, fully wet: an impulse rings for 2 s, whatever the rate, then nothing.
    auto& decay = hostedParameter (host, "Decay");
    decay.setValueNotifyingHost (decay.getValueForText ("2"));
    hostedParameter (host, "Mix").setValueNotifyingHost (1.0f);

    std::vector<double> ringTimes;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ASSERT_TRUE (host.prepare (rate, 512));

        auto out = makeNoise (2, (int) (2.6 * rate), 0.0f, 1);
        out.setSample (0, 0, 1.0f);
        out.setSample (1, 0, 1.0f);
        host.render (out, 512);
        ASSERT_TRUE (allFiniteAndNormal (out));

        // The last sample within 60 dB of the peak, and silence from just after 2 s on.
        const auto loudest = peak (out);
        int last = out.getNumSamples() - 1;
        while (last > 0 && std::abs (out.getSample (0, last)) < loudest * 1.0e-3f)
            --last;
        ringTimes.push_back (last / rate);

        const int end = (int) (2.05 * rate);
        juce::AudioBuffer<float> after (out.getArrayOfWritePointers(), 2, end, out.getNumSamples() - end);
        EXPECT_LT (peak (after), 1.0e-6f);
        EXPECT_GT (ringTimes.back(), 0.3);
    }

    EXPECT_NEAR (ringTimes[1] / ringTimes[0], 1.0, 0.05);
    EXPECT_NEAR (ringTimes[2] / ringTimes[0], 1.0, 0.05);
}

namespace
{
juce::StringArray everyParameterId()
{
    juce::StringArray ids;
    for (const auto& row : murkvane::parameterTable())
        ids.add (*row.id);
    return ids;
}

/** The second screamer instead of the first, the second response in, both filters placed
    after the reverb. Murk stays at its default: the screamers' responses are 44100 Hz
    material that every other rate reads through the five-point Lagrange resampling of the
    embedded responses, which dulls their top octaves: a driven screamer's 4 kHz band is some
    4 dB louder, and (the responses being normalised) its 1 kHz band 2 dB quieter, at 44100 Hz
    than at 48 or 96 kHz. */
const ParameterSettings everyStageIn { { "Preamp", 0.0f }, { "Meat", 0.6f }, { "Pre/PostFilter", 1.0f } };
}

TEST_P (MurkvaneBundle, NamesItsProgramAfterThePresetAndRefusesNonFiniteStates)
{
    expectOneProgramNamed (host, "Default");
    expectNonFiniteStateRefused (host, everyParameterId(), "Decay");

    // The program a VST3 host lists follows the preset loaded (an LV2 host lists the presets
    // the bundle's Turtle names).
    if (format() != PluginFormat::vst3)
        return;
    const auto blob = host.pluginStateIn (host.saveState());
    auto xml = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("PresetName", "Cathedral");
    host.restoreState (host.hostStateHolding (nimbral::StateBlob::write (*xml)));
    expectOneProgramNamed (host, "Cathedral");
}

TEST_P (MurkvaneBundle, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    expectStatesLoadBesideTheMessageThread (host, everyParameterId());
}

TEST_P (MurkvaneBundle, RecoversFromNonFiniteInputAndParameters)
{
    expectRecoversFromNonFiniteAudio (host, 256, 0.3, { "Level", "LowCutFreq" });
    expectRecoversFromNonFiniteAudio (host, 32, 0.3);
}

TEST_P (MurkvaneBundle, SoundsTheSameAtEveryRateAndSwapsResponsesWithoutAGap)
{
    expectSameSoundAtEveryRate (host, {});
    expectSameSoundAtEveryRate (host, everyStageIn);
    expectSwapsLeaveNoSilentGap (host, { { "DarkBright", 1.0f }, { "FarClose", 1.0f }, { "RawSmoked", 1.0f },
                                         { "Decay", 0.2f } });
}

// A fresh instance, as a host's offline bounce starts it: no message loop runs before or
// during the first blocks.
TEST_P (MurkvaneBundle, TheFirstBlocksAfterPrepareSoundSettled)
{
    expectFirstBlockSoundsSettled (host, {});
}

TEST_P (MurkvaneBundle, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    murkvane::BrackwellProcessor product;
    expectHostedPlayIsRealTimeSafe (format(), bundle(), product, murkvane::test::everySectionOn, NIMBRAL_VST3_PATH);
    expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), everyParameterId());
}

//==============================================================================
namespace
{
/** The size a new instance's editor opens at: the stored width (1800) within 95 % of the main
    display's width, then narrower still if its height would pass 95 % of the display's. */
juce::Point<int> openingSize()
{
    auto width = 1800.0f;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        width = (float) juce::jmin ((int) width, (int) (0.95f * (float) display->userArea.getWidth()));
        if ((float) (int) (width * 0.8732f) > 0.95f * (float) display->userArea.getHeight())
            width = (float) (int) (0.95f * (float) display->userArea.getHeight() / 0.8732f);
    }

    return { (int) width, (int) (width * 0.8732f) };
}
}

TEST_P (MurkvaneBundle, OpensItsOwnEditorAndTheSoundIsTheSameWithItOpen)
{
    NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    ASSERT_TRUE (host.plugin().hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (host.plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The front panel at a new instance's width and the panel's aspect, not a generic editor.
    EXPECT_EQ (editor->getWidth(), openingSize().x);
    EXPECT_EQ (editor->getHeight(), openingSize().y);

    auto withEditor = makeNoise (2, 8192, 0.3f, 4);
    host.render (withEditor, 256);
    editor.reset();
    pumpMessages (20);

    HostedPlugin plain (format(), bundle());
    ASSERT_TRUE (plain.isLoaded()) << plain.error();
    ASSERT_TRUE (plain.prepare (48000.0, 256));
    auto withoutEditor = makeNoise (2, 8192, 0.3f, 4);
    plain.render (withoutEditor, 256);

    // Two instances alive together do their convolutions' periodic work at different phases,
    // which round differently, far below anything an editor could change.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < withEditor.getNumSamples(); i += 7)
            ASSERT_NEAR (withEditor.getSample (ch, i), withoutEditor.getSample (ch, i), 1.0e-6f) << "channel " << ch << " sample " << i;

    // Opened and closed again and again while the host plays.
    for (int round = 0; round < 4; ++round)
    {
        editor.reset (host.plugin().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto block = makeNoise (2, 1024, 0.3f, 5 + round);
        host.render (block, 256);
        editor.reset();
    }
}

// The host's window on a display server: the build runs this under xvfb-run on a virtual
// screen large enough for the default width; without a display it skips.
class MurkvaneHostWindow : public EveryFormat {};
NIMBRAL_FOR_EVERY_BUILT_FORMAT (MurkvaneHostWindow);

TEST_P (MurkvaneHostWindow, HostResizingKeepsTheAspectAndTheNextEditorOpensAtTheNewSize)
{
    if (! prepareForDesktopWindows())
        GTEST_SKIP() << "no display server (run under xvfb-run)";

    // Too short for its width, the width follows the height.
    expectHostedEditorResizesAndReopens (format(), bundle(), openingSize(),
                                         { { 1200, 1047, 1200, 1047 }, { 1400, 900, 1031, 900 } });
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (MurkvaneLv2, murkvane::BrackwellProcessor, { {}, murkvane::test::everySectionOn })
