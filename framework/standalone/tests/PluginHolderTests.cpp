// The plug-in holder on a fake device: block splitting, input mute, the settings keys, the
// stored processor state and the state files.

#include "framework/standalone/NimbralStandalonePluginHolder.h"
#include "framework/standalone/tests/StandaloneFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
// Holders built here share one fake device control and one settings set, so a later holder in the
// same test sees what an earlier one stored. Tests drive the audio side by rendering blocks
// through the fake device and then read what the probe processor recorded: block count, block
// sizes, first and largest input samples.
class PluginHolderTest : public ::testing::Test
{
protected:
    std::unique_ptr<NimbralStandalonePluginHolder> makeHolder (NimbralStandaloneGeneration generation = NimbralStandaloneGeneration::newer)
    {
        auto holder = std::make_unique<NimbralStandalonePluginHolder> (probeProgram (control, generation), &settings, false);
        // Replaces the holder's warning display with a recorder that joins title and message as
        // "title: message", so tests can compare the exact text.
        holder->showWarning = [this] (const juce::String& title, const juce::String& message)
        {
            warnings.add (title + ": " + message);
        };
        // The mute value reaches the device thread's flag one message-loop turn later.
        pumpMessages (20);
        return holder;
    }

    static ProbeProcessor& probeOf (NimbralStandalonePluginHolder& holder)
    {
        return *dynamic_cast<ProbeProcessor*> (holder.processor.get());
    }

    void setMuted (NimbralStandalonePluginHolder& holder, bool muted)
    {
        holder.muteInputValue = muted;
        pumpMessages (20);
    }

    /** A device block whose input channel c carries c + 1 + sample index / 10000. */
    void renderDeviceBlock (int numSamples)
    {
        // ASSERT returns from this helper only; the calling test goes on after a failure here.
        ASSERT_NE (control.current, nullptr);
        input.setSize (2, numSamples);
        output.setSize (2, numSamples);

        // The ramp makes samples tell their channel and position: sample 255 of channel 1 is 2 +
        // 0.0255 = 2.0255. A block passed on with the wrong offset or channel therefore shows in
        // the values.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                input.setSample (ch, i, (float) (ch + 1) + (float) i / 10000.0f);

        // Cleared so that samples left from an earlier block cannot pass for fresh output.
        output.clear();
        control.current->render (input, output);
    }

    FakeDeviceControl control;
    juce::PropertySet settings;
    juce::StringArray warnings;
    juce::AudioBuffer<float> input, output;
};
}

TEST_F (PluginHolderTest, SplitsLongDeviceBlocksIntoAnnouncedSizeWithAdvancedPointers)
{
    auto holder = makeHolder();
    setMuted (*holder, false);
    auto& probe = probeOf (*holder);
    ASSERT_EQ (probe.preparedBlockSize, 256);

    // Drops what was recorded before, so that the counts and indices below belong to this one
    // device block.
    probe.forgetBlocks();
    renderDeviceBlock (1000);

    ASSERT_EQ (probe.blocks, 4);
    // 1000 = 3 x 256 + 232, so the last piece is shorter than the announced size.
    const int expectedSizes[] = { 256, 256, 256, 232 };

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (probe.blockSizes[(size_t) b], expectedSizes[b]);
        // The first sample of each piece gives its offset in the device block: piece 3 starts at
        // 768 and must begin with 1.0768. Pointers that were not advanced would give 1.0 each
        // time.
        EXPECT_FLOAT_EQ (probe.firstInputs[(size_t) b], 1.0f + (float) (256 * b) / 10000.0f) << "block " << b;
    }

    // Every device sample came back once, in place: output = input + 0.5 on both channels.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; i += 37)
            EXPECT_FLOAT_EQ (output.getSample (ch, i), input.getSample (ch, i) + 0.5f);
}

TEST_F (PluginHolderTest, DeviceAnnouncingNoBufferSizeGetsWholeBlocksWithoutHanging)
{
    // A splitting loop that advances by the announced size would never get through the block with
    // 0 or -1.
    for (const auto announced : { 0, -1 })
    {
        // Must be set before the holder is made, because the holder opens the device while it is
        // being built.
        control.announcedBufferSize = announced;
        auto holder = makeHolder();
        setMuted (*holder, true);
        auto& probe = probeOf (*holder);

        probe.forgetBlocks();
        renderDeviceBlock (1000);

        // JUCE's player does not prepare a processor for a block size of 0; what matters is
        // that the block came through once and the callback returned.
        EXPECT_LE (probe.blocks, 1) << announced;

        if (probe.blocks == 1)
            EXPECT_EQ (probe.blockSizes[0], 1000) << announced;

        EXPECT_EQ (probe.largestInput, 0.0f) << announced;
    }
}

TEST_F (PluginHolderTest, MutedInputReachesProcessorAsSilenceWhileOutputsStillPlay)
{
    for (const auto generation : { NimbralStandaloneGeneration::newer, NimbralStandaloneGeneration::older })
    {
        // The first pass ends unmuted and the holder stores that, so without clearing the second
        // holder would start unmuted and fail the check below.
        settings.clear();
        auto holder = makeHolder (generation);
        ASSERT_TRUE (holder->muteInput.load()); // muted when the settings have no "shouldMuteInput"
        auto& probe = probeOf (*holder);

        // 256 fits the silence buffer; 1000 runs past it unsplit in the older shell.
        for (const auto length : { 256, 1000 })
        {
            probe.forgetBlocks();
            renderDeviceBlock (length);

            // Just above zero, because the count depends on the generation: the newer shell splits
            // 1000 samples, the older one passes them in one piece.
            EXPECT_GT (probe.blocks, 0);
            EXPECT_EQ (probe.largestInput, 0.0f) << length;

            // The last sample is the one to look at: 0.5 there means silence went in and the probe
            // played right to the end of the block.
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_FLOAT_EQ (output.getSample (ch, length - 1), 0.5f) << length;
        }

        if (generation == NimbralStandaloneGeneration::older)
            EXPECT_EQ (probe.blockSizes[0], 1000); // the older shell passes blocks unchanged

        setMuted (*holder, false);
        probe.forgetBlocks();
        renderDeviceBlock (256);
        // The largest sample is the last one of channel 1, 2 + 0.0255 = 2.0255, so the real input
        // arrives again once unmuted.
        EXPECT_FLOAT_EQ (probe.largestInput, 2.0f + 255.0f / 10000.0f);
    }
}

TEST_F (PluginHolderTest, DeviceBlocksAllocateNothingOnceRunning)
{
    auto holder = makeHolder();
    setMuted (*holder, false);

    // The device manager sizes its own scratch buffer on the first long block.
    renderDeviceBlock (1000);

    for (const auto muted : { false, true })
    {
        // Changing the mute value, pumping messages and sizing the buffers may all allocate, so
        // they come before the counter starts.
        setMuted (*holder, muted);
        input.setSize (2, 1000);
        output.setSize (2, 1000);
        ScopedAllocationCounter allocations;
        // Renders directly and not through renderDeviceBlock, whose buffer sizing would fall
        // inside the counted stretch.
        control.current->render (input, output);
        EXPECT_EQ (allocations.count(), 0u) << "muted " << muted;
    }
}

TEST_F (PluginHolderTest, SettingsKeysAreWrittenAndRestoredByTheNextHolder)
{
    {
        auto holder = makeHolder();
        EXPECT_FALSE (settings.containsKey ("audioSetup"));

        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.bufferSize = 128;
        // Passing true marks the setup as the user's choice; JUCE's device manager gives out no
        // setup to store for a device it merely picked by default. An empty string returned means
        // success.
        ASSERT_TRUE (holder->deviceManager.setAudioDeviceSetup (setup, true).isEmpty());

        setMuted (*holder, false);
        *probeOf (*holder).gain = 0.75f;
        holder->saveProcessorState();
    }

    ASSERT_NE (settings.getXmlValue ("audioSetup"), nullptr);
    EXPECT_TRUE (settings.getXmlValue ("audioSetup")->hasTagName ("DEVICESETUP"));
    EXPECT_TRUE (settings.containsKey ("shouldMuteInput"));
    // The fallback is true, so a missing or unread key would fail here and not pass as unmuted.
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

    juce::MemoryBlock stored;
    ASSERT_TRUE (stored.fromBase64Encoding (settings.getValue ("filterState")));
    ASSERT_NE (nimbral::StateBlob::readWithRoot (stored.getData(), stored.getSize(), "PARAMETERS"), nullptr);

    // The first holder is gone by now, so everything checked from here on can have come only
    // through the settings.
    auto holder = makeHolder();
    EXPECT_FALSE (holder->muteInput.load());
    EXPECT_FALSE ((bool) holder->muteInputValue.getValue());
    EXPECT_FLOAT_EQ (probeOf (*holder).gain->get(), 0.75f);
    ASSERT_NE (control.current, nullptr);
    EXPECT_EQ (control.current->getCurrentBufferSizeSamples(), 128);
    // The restored buffer size has to reach the processor too, not just the device.
    EXPECT_EQ (probeOf (*holder).preparedBlockSize, 128);
}

TEST_F (PluginHolderTest, MissingOrBrokenFilterStateLeavesProcessorAtDefaults)
{
    juce::MemoryBlock garbage ("not a state blob at all", 23);

    const juce::String brokenStates[] = {
        {},
        "no dot here",
        ".",
        "-5.AAAA",
        "2000000000.AB",             // claims far more than the text holds
        "99999999999999999999.AB",
        "12x.AAAA",
        garbage.toBase64Encoding(),  // decodes, but is no state
    };

    for (const auto& text : brokenStates)
    {
        // Earlier holders in this loop may have stored keys of their own, which must not leak into
        // the next case.
        settings.clear();

        // An empty text leaves the key out altogether, which covers the missing state.
        if (text.isNotEmpty())
            settings.setValue ("filterState", text);

        auto holder = makeHolder();
        EXPECT_FLOAT_EQ (probeOf (*holder).gain->get(), 0.25f) << text;
    }

    juce::MemoryBlock decoded;
    // Checks the decoder alone, to tell the two kinds of failure apart: a text claiming two
    // billion bytes with two characters behind it is refused here, while the garbage decodes to
    // its 23 bytes and is turned down only when read as a state.
    EXPECT_FALSE (nimbralDecodeStateText ("2000000000.AB", decoded));
    EXPECT_TRUE (nimbralDecodeStateText (garbage.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, garbage);
}

TEST_F (PluginHolderTest, StateFileHoldsExactlyTheStateBlobAndLoadsBack)
{
    auto holder = makeHolder();
    auto& probe = probeOf (*holder);
    *probe.gain = 0.9f;

    const auto file = testHome().getChildFile ("states/one.state");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    holder->saveStateToChosenFile (file);

    juce::MemoryBlock expected, written;
    probe.getStateInformation (expected);
    ASSERT_TRUE (file.loadFileAsData (written));
    // Compares whole blocks, so a header, a terminator or an encoding added to the file would
    // fail.
    EXPECT_EQ (written, expected);
    EXPECT_EQ (settings.getValue ("lastStateFile"), file.getFullPathName());
    EXPECT_EQ (holder->getLastStateFile(), file);

    *probe.gain = 0.1f;
    // The gain was moved to 0.1 after saving, so 0.9 can only come from the file.
    holder->loadStateFromChosenFile (file);
    EXPECT_FLOAT_EQ (probe.gain->get(), 0.9f);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (PluginHolderTest, StateFileFailuresWarnAndLeaveStateUnchanged)
{
    auto holder = makeHolder();
    auto& probe = probeOf (*holder);
    *probe.gain = 0.6f;

    // A cancelled dialog changes nothing, not even "lastStateFile".
    holder->saveStateToChosenFile ({});
    holder->loadStateFromChosenFile ({});
    EXPECT_FALSE (settings.containsKey ("lastStateFile"));
    // With no file remembered, the documents folder is the starting point.
    EXPECT_EQ (holder->getLastStateFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    const auto folder = testHome().getChildFile ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto huge = testHome().getChildFile ("huge.state");
    {
        // The inner scope closes the stream, so the file has its full size before it is loaded
        // below.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // Seeking past the limit and writing one byte gives a file of the limit plus two bytes
        // without writing the data in between.
        ASSERT_TRUE (out.setPosition (NimbralStandalonePluginHolder::maximumStateFileBytes + 1));
        out.writeByte (0);
    }

    for (const auto& unreadable : { folder, testHome().getChildFile ("missing.state"), huge })
    {
        warnings.clear();
        holder->loadStateFromChosenFile (unreadable);
        EXPECT_EQ (warnings, juce::StringArray ("Error whilst loading: Couldn't read from the specified file!"));
        // The chosen path is remembered even when reading it fails; only a cancelled dialog leaves
        // the key alone.
        EXPECT_EQ (settings.getValue ("lastStateFile"), unreadable.getFullPathName());
        EXPECT_FLOAT_EQ (probe.gain->get(), 0.6f);
    }

    // A path below an ordinary file cannot be created whatever the user's permissions, so the
    // write fails even when the tests run as root.
    const auto plainFile = testHome().getChildFile ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    warnings.clear();
    holder->saveStateToChosenFile (plainFile.getChildFile ("inside.state"));
    EXPECT_EQ (warnings, juce::StringArray ("Error whilst saving: Couldn't write to the specified file!"));
}

TEST_F (PluginHolderTest, OlderShellHasNoStateDialogsAndNewerRunsAudioSettingsCallback)
{
    auto older = makeHolder (NimbralStandaloneGeneration::older);
    older->chooseFileAndSaveState();
    older->chooseFileAndLoadState();
    EXPECT_EQ (older->stateFileChooser, nullptr);
    // Ends the older holder before the newer one is made, since both would use the same fake
    // device and settings.
    older = nullptr;

    auto newer = makeHolder();
    // Calling an empty std::function throws, so the holder has to check the callback before
    // running it.
    newer->showAudioSettings(); // empty callback: nothing happens
    int calls = 0;
    newer->audioSettingsCallback = [&calls] { ++calls; };
    newer->showAudioSettings();
    EXPECT_EQ (calls, 1);

    // No suffix gives no pattern, and a missing dot is added, so ".state" and "state" both become
    // "*.state".
    EXPECT_EQ (NimbralStandalonePluginHolder::getFilePatterns ({}), juce::String());
    EXPECT_EQ (NimbralStandalonePluginHolder::getFilePatterns (".state"), "*.state");
    EXPECT_EQ (NimbralStandalonePluginHolder::getFilePatterns ("state"), "*.state");
}

TEST_F (PluginHolderTest, ProcessorReportsStandaloneWrapperAndOnlyMainBuses)
{
    auto holder = makeHolder();
    EXPECT_EQ (holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (holder->hasPotentialFeedbackLoop);
    EXPECT_EQ (holder->getNumInputChannels(), 2);
    EXPECT_EQ (holder->getNumOutputChannels(), 2);

    // A processor created afterwards elsewhere is not marked standalone.
    ProbeProcessor other;
    // The standalone mark must apply just while the holder creates its processor, and not stay
    // behind for processors made later.
    EXPECT_EQ (other.wrapperType, juce::AudioProcessor::wrapperType_Undefined);

    // Outside the standalone wrapper nothing finds the holder.
    EXPECT_EQ (NimbralStandalonePluginHolder::getInstance(), nullptr);
}

TEST (StandaloneProgram, TableGivesGenerationVersionAndSettingsFile)
{
    struct Row
    {
        const char* name;
        const char* version;
        NimbralStandaloneGeneration generation;
        const char* settingsPath;
    };

    const Row rows[] = {
        { "Tessaro",    "1.5.0", NimbralStandaloneGeneration::older, "Tessaro/Tessaro.settings" },
        { "Mr Corvald", "1.1.2", NimbralStandaloneGeneration::newer, "Nimbral DSP/Mr Corvald/Mr Corvald.settings" },
        { "Brontak",    "1.0.0", NimbralStandaloneGeneration::newer, "Nimbral DSP/Brontak/Brontak.settings" },
        { "Glommet",    "1.5.0", NimbralStandaloneGeneration::older, "Glommet/Glommet.settings" },
        { "Newcomer",   "9.9.9", NimbralStandaloneGeneration::newer, "Nimbral DSP/Newcomer/Newcomer.settings" },
    };

    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // Guards the user's real files: the settings paths below must resolve inside the test's
    // private home.
    EXPECT_TRUE (appData.isAChildOf (testHome()));

    for (const auto& row : rows)
    {
        // Each row passes 9.9.9 as the version. Products in the program table keep the table's own
        // version, while the unlisted Newcomer takes the one passed in and counts as newer.
        const auto program = NimbralStandaloneProgram::forProduct (row.name, "9.9.9", [] { return new ProbeProcessor(); });
        EXPECT_EQ (program.applicationName, row.name);
        EXPECT_EQ (program.applicationVersion, row.version);
        EXPECT_EQ (program.generation, row.generation);

        const auto options = program.settingsOptions();
        // Older programs keep their folder directly in the application data folder; newer ones
        // have it one level down, in a common parent folder.
        EXPECT_EQ (options.getDefaultFile(), appData.getChildFile (row.settingsPath)) << row.name;
        EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
        EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    }
}
