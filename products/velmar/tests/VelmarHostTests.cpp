// Velmar loaded as a host loads it: each built bundle (VST3, LV2) through JUCE's hosting of its
// format.

#include <gtest/gtest.h>

#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/tests/EverySectionOn.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/ParameterChecks.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <cmath>

using namespace nimbral::test;

namespace
{
constexpr auto F = ExpectedParameter::Float;
constexpr auto B = ExpectedParameter::Bool;

// What hosts and saved sessions rely on: IDs, names, ranges, steps and defaults.
const ExpectedParameter expectedParameters[] = {
    { "on",        "On",        B,   0.0f,  1.0f, 1.0f, 0.0f },
    { "drive",     "Drive",     F,   0.0f, 20.0f, 0.1f, 2.0f },
    { "out-level", "Out Level", F, -48.0f,  6.0f, 0.1f, 0.0f },
    { "eq-31",     "EQ 31 Hz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-63",     "EQ 63 Hz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-125",    "EQ 125 Hz", F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-250",    "EQ 250 Hz", F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-500",    "EQ 500 Hz", F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-1k",     "EQ 1 kHz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-2k",     "EQ 2 kHz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-4k",     "EQ 4 kHz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-8k",     "EQ 8 kHz",  F, -12.0f, 12.0f, 0.1f, 0.0f },
    { "eq-16k",    "EQ 16 kHz", F, -12.0f, 12.0f, 0.1f, 0.0f },
};

// Maps the default to the 0 to 1 value a host sees, on a straight line with no skew. Drive's 2 in
// 0 to 20 becomes 0.1, Out Level's 0 in -48 to 6 becomes 48 / 54 = 0.889, and a flat EQ band is
// 0.5. A switch is already 0 or 1.
float normalisedDefault (const ExpectedParameter& p)
{
    return p.kind == B ? p.defaultValue : (p.defaultValue - p.minimum) / (p.maximum - p.minimum);
}

// A float parameter reaches the host as continuous whatever its interval (the interval is
// checked in the processor's tree); only switches are stepped.
int expectedHostSteps (const ExpectedParameter& p)
{
    return p.kind == B ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

// The base supplies the loaded plug-in as host, and format() and bundle(), from which tests build
// a second instance. The helpers here let tests write settings in the table's plain units.
class VelmarHost : public EveryFormatHost
{
protected:
    // Looks the ID up in the table, because the range is needed to turn a plain value into the
    // host's. The ASSERT and FAIL here leave only this helper: the test records the failure but
    // runs on with the setting missing.
    void set (const juce::String& id, float plainValue)
    {
        for (const auto& p : expectedParameters)
            if (id == p.id)
            {
                auto* parameter = host.findParameter (id);
                ASSERT_NE (parameter, nullptr) << id;
                // The host side takes 0 to 1: an Out Level of -3 goes in as 45 / 54 = 0.833.
                // Nothing is clamped here, so callers must stay inside the table's range.
                parameter->setValueNotifyingHost (p.kind == B ? plainValue : (plainValue - p.minimum) / (p.maximum - p.minimum));
                return;
            }
        FAIL() << "unknown parameter " << id;
    }

    // Each of these six values differs from its default, so a saved state that loses one of them
    // shows up against a new instance. Bands are both raised and cut, and eq-16k sits at the top
    // of its range.
    void switchOnWithColour()
    {
        set ("on", 1.0f);
        set ("drive", 12.0f);
        set ("out-level", -3.0f);
        set ("eq-125", 7.5f);
        set ("eq-2k", -9.0f);
        set ("eq-16k", 12.0f);
    }
};
}

// TEST_P cases need an instantiation to get their parameters. This one has to follow the fixture
// it names.
NIMBRAL_FOR_EVERY_BUILT_FORMAT (VelmarHost);

TEST_P (VelmarHost, ParametersMatchTheTableInTheHostAndInTheProcessorsTree)
{
    for (const auto& p : expectedParameters)
    {
        SCOPED_TRACE (p.id);
        auto* parameter = host.findParameter (p.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (64), juce::String (p.name));
        EXPECT_NEAR (parameter->getDefaultValue(), normalisedDefault (p), 1.0e-6f);
        EXPECT_EQ (parameter->getNumSteps(), expectedHostSteps (p));
    }
    // Looking up the table's IDs cannot notice a parameter that has no row; the count does.
    EXPECT_EQ (host.numOwnParameters(), (int) std::size (expectedParameters));

    // The second half builds the processor directly, without a plug-in format around it, so that
    // its own parameter objects can be compared with the table.
    VelmarAudioProcessor processor;
    const auto& inside = processor.getParameters();
    // Fatal, since the loop below uses the processor's index to read the table.
    ASSERT_EQ (inside.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < inside.size(); ++i)
    {
        const auto& p = expectedParameters[i];
        SCOPED_TRACE (p.id);
        expectParameterMatches (*inside[i], p);
        // The same object must be found by ID and by position, so the order of the table's rows is
        // part of the check: a new parameter needs its row at the matching place.
        EXPECT_EQ (processor.parameters.getParameter (p.id), inside[i]);
        // The raw value is in plain units, 2.0 for Drive, unlike the 0.1 compared on the host side
        // above.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (p.id)->load(), p.defaultValue);
    }
}

TEST_P (VelmarHost, SilenceInGivesSilenceOutInStandbyAndSwitchedOn)
{
    for (const bool on : { false, true })
    {
        ASSERT_TRUE (host.prepare (48000.0, 256));
        switchOnWithColour();
        // Must come after switchOnWithColour(), which turns the unit on. In standby the drive and
        // EQ settings therefore stay in place.
        set ("on", on ? 1.0f : 0.0f);

        juce::AudioBuffer<float> signal (2, 48000);
        // A new AudioBuffer's samples are undefined until they are cleared.
        signal.clear();
        host.render (signal, 256);
        // Exactly zero, with no tolerance: even a tiny offset or a noise floor fails.
        EXPECT_EQ (peak (signal), 0.0f) << "on " << on;
    }
}

TEST_P (VelmarHost, FullScaleSweepStaysFiniteAndFreeOfDenormals)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (const float drive : { 0.0f, 20.0f })
        {
            // The same instance is prepared again for each of the four combinations of rate and
            // drive, with Drive at both ends of its range.
            ASSERT_TRUE (host.prepare (rate, 512));
            set ("on", 1.0f);
            set ("drive", drive);
            set ("out-level", 6.0f);
            for (const auto* band : { "eq-31", "eq-63", "eq-1k", "eq-16k" })
                set (band, 12.0f);

            auto signal = makeSweep (2, (int) rate, rate, 1.0f);
            host.render (signal, 512);
            EXPECT_TRUE (allFiniteAndNormal (signal)) << rate << " Hz, drive " << drive;
            // Guards against passing with finite samples that are close to silence.
            EXPECT_GT (peak (signal), 0.01f);
        }
}

TEST_P (VelmarHost, SavedStateRestoresParametersAndOutputInAFreshInstance)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));
    switchOnWithColour();
    // Saved before any audio is rendered, so the state holds the settings as they were just set.
    const auto state = host.saveState();

    auto reference = makePluck (2, 24000, 48000.0, 110.0, 0.7f);
    auto first = reference;
    // Prepared again right before rendering, as the restored instance is below, so both renders
    // start from the same point. Rendering works in place, hence the separate copies of the
    // reference.
    host.prepare (48000.0, 256);
    host.render (first, 256);

    HostedPlugin restored (format(), bundle());
    ASSERT_TRUE (restored.isLoaded()) << restored.error();
    ASSERT_TRUE (restored.prepare (48000.0, 256));
    restored.restoreState (state);

    for (const auto& p : expectedParameters)
        EXPECT_FLOAT_EQ (restored.findParameter (p.id)->getValue(), host.findParameter (p.id)->getValue()) << p.id;

    auto second = reference;
    restored.prepare (48000.0, 256);
    restored.render (second, 256);

    // Samples must be equal bit for bit. The ASSERT stops at the first difference instead of
    // reporting up to 48000 of them.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < second.getNumSamples(); ++i)
            ASSERT_EQ (second.getSample (ch, i), first.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_P (VelmarHost, MonoStereoAndStereoToMonoLayouts)
{
    struct Layout { int in, out; };
    for (const auto layout : { Layout { 1, 1 }, Layout { 1, 2 }, Layout { 2, 2 }, Layout { 2, 1 } })
    {
        if (! host.supportsLayout (layout.in, layout.out))
            continue;   // an LV2 bundle is stereo in and out only

        SCOPED_TRACE (juce::String (layout.in) + " in, " + juce::String (layout.out) + " out");
        ASSERT_TRUE (host.prepare (44100.0, 128, layout.in, layout.out));
        switchOnWithColour();
        // The buffer has two channels whatever the layout; only channel 0 is measured for level,
        // as a mono output has no other.
        auto signal = makePluck (2, 22050, 44100.0, 82.41, 0.5f);
        host.render (signal, 128);
        EXPECT_TRUE (allFiniteAndNormal (signal));
        EXPECT_GT (rms (signal, 0), 1.0e-3f);
    }

    // Six outputs must be refused, so preparing has to report failure here.
    EXPECT_FALSE (host.prepare (44100.0, 128, 2, 6));
}

TEST_P (VelmarHost, StereoIntoMonoOutputCarriesBothSides)
{
    if (! host.supportsLayout (2, 1))
        GTEST_SKIP() << "the bundle has no mono output";

    // Each side has its own frequency and level, so a mono output that drops or doubles one side
    // cannot match the sum.
    auto makeInput = []
    {
        auto left = makeSine (1, 8192, 44100.0, 220.0, 0.3f);
        auto right = makeSine (1, 8192, 44100.0, 1375.0, 0.2f);
        juce::AudioBuffer<float> stereo (2, 8192);
        stereo.copyFrom (0, 0, left, 0, 0, 8192);
        stereo.copyFrom (1, 0, right, 0, 0, 8192);
        return stereo;
    };

    // Fresh instances for both layouts: each starts from the same state (the output level
    // fades in on the first block).
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "switched on" : "standby");

        ASSERT_TRUE (host.prepare (44100.0, 256, 2, 2));
        switchOnWithColour();
        set ("on", on ? 1.0f : 0.0f);
        auto stereo = makeInput();
        host.render (stereo, 256);

        HostedPlugin monoHost (format(), bundle());
        ASSERT_TRUE (monoHost.prepare (44100.0, 256, 2, 1));
        // The settings travel as a saved state, so the mono instance plays exactly what the stereo
        // one was given.
        monoHost.restoreState (host.saveState());
        auto mono = makeInput();
        monoHost.render (mono, 256);

        // Mono is the plain sum of the two finished stereo channels, not their average. The small
        // tolerance leaves room for rounding in the addition.
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (mono.getSample (0, i), stereo.getSample (0, i) + stereo.getSample (1, i), 1.0e-5f) << "sample " << i;
    }
}

namespace
{
/** The editor's width for a stored width: within 95 % of the main display, when there is one. */
int openingWidth (int stored)
{
    // On a display 1024 wide, 0.95 of it is 972.8, cut to 972, so a stored 1000 opens at 972; on
    // one 1920 wide the limit is 1824 and 1000 stays.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmin (stored, (int) (0.95f * (float) display->userArea.getWidth()));

    return stored;
}

int heightFor (int width)
{
    // The fraction is dropped, not rounded: 1000 gives 397, and 1400 gives 555 from 555.8.
    return (int) ((float) width * 0.397f);
}
}

TEST_P (VelmarHost, OpensItsOwnEditorAndTheAudioIsTheSameWithItOpenOrClosed)
{
    NIMBRAL_SKIP_WITHOUT_EDITOR_DISPLAY();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    switchOnWithColour();
    ASSERT_TRUE (host.plugin().hasEditor());

    // The caller owns the editor. As a local it is deleted before the fixture's plug-in, even when
    // an ASSERT leaves the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (host.plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The picture of the unit at a new instance's width (1000), not a generic editor.
    EXPECT_EQ (editor->getWidth(), openingWidth (1000));
    EXPECT_EQ (editor->getHeight(), heightFor (openingWidth (1000)));

    auto withEditor = makePluck (2, 24000, 48000.0, 110.0, 0.7f);
    host.render (withEditor, 256);
    // The first render ran with the editor open. It is deleted here and pending messages get time
    // to run before the comparison; while it existed, createEditorIfNeeded() would return it again
    // rather than make a second one.
    editor.reset();
    pumpMessages (20);

    HostedPlugin plain (format(), bundle());
    ASSERT_TRUE (plain.isLoaded()) << plain.error();
    ASSERT_TRUE (plain.prepare (48000.0, 256));
    plain.restoreState (host.saveState());
    auto withoutEditor = makePluck (2, 24000, 48000.0, 110.0, 0.7f);
    plain.render (withoutEditor, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < withEditor.getNumSamples(); ++i)
            ASSERT_EQ (withEditor.getSample (ch, i), withoutEditor.getSample (ch, i)) << "channel " << ch << " sample " << i;

    // A second editor opens as the first did.
    editor.reset (host.plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), openingWidth (1000));
}

//==============================================================================
// The host's window on a display server: the build runs these under xvfb-run on a large
// virtual screen; without a display they skip.
class VelmarHostWindow : public EveryFormat
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running at all.
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }
};

NIMBRAL_FOR_EVERY_BUILT_FORMAT (VelmarHostWindow);

TEST_P (VelmarHostWindow, HostResizingKeepsThePicturesAspectAndTheNextEditorOpensAtTheNewWidth)
{
    // The host proposes shapes; the plug-in's constraint keeps the picture's (the height may
    // round up by a pixel in the host's window). Too wide for its height, the width follows
    // the height; the next instance opens at that size.
    const auto wide = juce::jmin (1400, openingWidth (1400));
    // Each row is the proposed width and height, then the expected ones. At 1400 the proposal of
    // 560 is taller than the picture, so the height drops to 555. In the second row 200 / 0.397 =
    // 503.8, giving a width of 504.
    expectHostedEditorResizesAndReopens (format(), bundle(), { openingWidth (1000), heightFor (openingWidth (1000)) },
                                         { { wide, wide * 2 / 5, wide, heightFor (wide) },
                                           { wide, 200, 504, 200 } });
}

namespace
{
// Taken from the table, so a parameter added there also reaches the state and instance checks
// below.
juce::StringArray everyParameterId()
{
    juce::StringArray ids;
    for (const auto& p : expectedParameters)
        ids.add (p.id);
    return ids;
}
}

TEST_P (VelmarHost, NamesItsProgramRefusesNonFiniteStatesAndRecoversFromNonFiniteInput)
{
    expectOneProgramNamed (host, "Default");
    expectNonFiniteStateRefused (host, everyParameterId(), "drive");
    expectRecoversFromNonFiniteAudio (host, 256, 0.2);
}

TEST_P (VelmarHost, StatesLoadedBesideItsMessageThreadWhileParametersMoveRestoreAndPlayFinite)
{
    expectStatesLoadBesideTheMessageThread (host, everyParameterId());
}

TEST_P (VelmarHost, PlaysWithoutAllocatingOrWaitingAndLivesThroughInstancesComingAndGoing)
{
    VelmarAudioProcessor product;
    // The VST3 path is passed whichever format the test is running for.
    expectHostedPlayIsRealTimeSafe (format(), bundle(), product, velmar::test::everySectionOn, NIMBRAL_VST3_PATH);
    expectInstancesComeAndGoWhileTheirTimersRun (format(), bundle(), everyParameterId());
}

TEST_P (VelmarHost, SoundsTheSameAtEveryRateAndFromTheFirstBlock)
{
    // These numbers are separate from switchOnWithColour() and have no out-level entry, so a
    // change made there does not carry over to this test.
    const ParameterSettings switchedOnWithColour { { "on", 1.0f }, { "drive", 0.6f }, { "eq-125", 0.8f }, { "eq-2k", 0.2f },
                                                   { "eq-16k", 1.0f } };
    expectSameSoundAtEveryRate (host, switchedOnWithColour);
    expectFirstBlockSoundsSettled (host, switchedOnWithColour);
}

//==============================================================================
NIMBRAL_LV2_AGAINST_VST3_TESTS (VelmarLv2, VelmarAudioProcessor, { {}, velmar::test::everySectionOn })
