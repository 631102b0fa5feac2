// The user impulse response from the editor: loading a chosen file into the store, the
// toggle's caption, the folder's list and stepping through it with wrap, and folders and
// files from outside that are gone, huge or no audio at all.

#include "EditorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace brontak;
using namespace brontak::test;
using nimbral::test::MouseDriver;

namespace
{
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File wav (const juce::String& name, double rate, int samples, int channels = 1)
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, 24, {}, 0));
        juce::AudioBuffer<float> audio (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, 0.5f * std::exp (-(float) i / 300.0f) * (ch == 0 ? 1.0f : -1.0f));
        writer->writeFromAudioSampleBuffer (audio, 0, samples);
        return file;
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brontak_ir_files", {}, false) };
};

ExternalIRButtonsManager& buttonsOf (EditorRig& rig) { return rig.editor->outputSection.cab.irButtons; }
}

TEST (BrontakUserResponse, AChosenFileIsStoredNamedAndSwitchedOnAtItsOwnRateAndLength)
{
    TempFolder temp;
    EditorRig rig;
    auto& store = rig.processor.externalIRStore;
    auto& cab = rig.editor->outputSection.cab;

    // The cabinet is told after name, folder and rate are stored.
    double rateSeen = 0.0;
    juce::String nameSeen;
    store.onExternalIRChanged = [&] (int) { rateSeen = store.sampleRates[0]; nameSeen = store.names[0]; };

    struct Case { const char* file; double rate; int samples, channels; int kept; };
    for (const auto& c : { Case { "bass cab.dark.wav", 96000.0, 20000, 2, 8192 }, Case { "small.wav", 48000.0, 6000, 1, 4096 },
                           Case { "short.wav", 44100.0, 300, 1, 300 } })
    {
        SCOPED_TRACE (c.file);
        rig.editor->irFileManager.loadChosenFile (0, temp.wav (c.file, c.rate, c.samples, c.channels));
        EditorRig::pump();
        EXPECT_EQ (rig.processor.userImpulseResponseBuffer.getNumSamples(), c.kept);
        EXPECT_EQ (rig.processor.userImpulseResponseBuffer.getNumChannels(), c.channels);
        EXPECT_EQ (store.sampleRates[0], c.rate);
        EXPECT_EQ (rateSeen, c.rate);
        EXPECT_EQ (nameSeen, store.names[0]);
        EXPECT_EQ (store.folders[0], temp.folder.getFullPathName());
    }

    rig.editor->irFileManager.loadChosenFile (0, temp.folder.getChildFile ("bass cab.dark.wav"));
    EXPECT_EQ (store.names[0], "bass cab.dark");
    EXPECT_EQ (cab.irToggle.getName(), "bass cab");
    EXPECT_TRUE (cab.irToggle.isEnabled());

    // The toggle turns on once the click message is delivered, and stays on for the next file.
    EditorRig::pump();
    EXPECT_TRUE (cab.irToggle.getToggleState());
    EXPECT_EQ (rig.plain ("CabCustomIR"), 1.0f);
    EXPECT_FALSE (cab.pad.isEnabled());
    rig.editor->irFileManager.loadChosenFile (0, temp.folder.getChildFile ("small.wav"));
    EditorRig::pump();
    EXPECT_TRUE (cab.irToggle.getToggleState());

    // A file that is no audio changes nothing.
    const auto notAudio = temp.folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("this is not a wave file");
    rig.editor->irFileManager.loadChosenFile (0, notAudio);
    rig.editor->irFileManager.loadChosenFile (0, temp.folder.getChildFile ("missing.wav"));
    EXPECT_EQ (store.names[0], "small");
    EXPECT_EQ (rig.processor.userImpulseResponseBuffer.getNumSamples(), 4096);

    // The response, its name and folder survive a new editor.
    rig.open();
    EXPECT_EQ (rig.editor->outputSection.cab.irToggle.getName(), "small");
}

TEST (BrontakUserResponse, FolderListIsShortWavsSortedIgnoringCaseAndSteppingWraps)
{
    TempFolder temp;
    temp.wav ("b.wav", 48000.0, 24000);   // 0.5 s
    temp.wav ("A.wav", 48000.0, 9600);    // 0.2 s
    temp.wav ("c.wav", 48000.0, 144000);  // 3 s: too long to list
    EditorRig rig;
    auto& manager = rig.editor->irFileManager;
    auto& buttons = buttonsOf (rig);

    manager.loadChosenFile (0, temp.folder.getChildFile ("b.wav"));
    manager.waitForFolderScans();
    EXPECT_EQ (manager.fileLists[0], juce::StringArray ({ "A", "b" }));
    EXPECT_EQ (manager.currentPositions[0], 1);
    EXPECT_TRUE (buttons.severalFiles);
    EXPECT_TRUE (buttons.nextButtons[0]->isEnabled());

    buttons.nextButtons[0]->triggerClick();
    EditorRig::pump();
    EXPECT_EQ (rig.processor.externalIRStore.names[0], "A") << "next wraps to the first";
    EXPECT_EQ (buttons.irToggles[0]->getName(), "A");
    manager.stepImpulseResponse (0, false);
    EXPECT_EQ (rig.processor.externalIRStore.names[0], "b") << "previous from the first wraps to the last";
    manager.stepImpulseResponse (0, true);
    manager.stepImpulseResponse (0, true);
    EXPECT_EQ (rig.processor.externalIRStore.names[0], "b");

    // A folder with one WAV file leaves previous and next off.
    TempFolder single;
    single.wav ("only.wav", 44100.0, 1000);
    manager.loadChosenFile (0, single.folder.getChildFile ("only.wav"));
    manager.waitForFolderScans();
    EXPECT_FALSE (buttons.severalFiles);
    EXPECT_FALSE (buttons.previousButtons[0]->isEnabled());

    // With the cabinet off, naming the response leaves its toggle disabled.
    MouseDriver (rig.editor->outputSection.cab.cabSwitch).click();
    buttons.setCustomIRButtonName (0, "x.y");
    EXPECT_EQ (buttons.irToggles[0]->getName(), "x");
    EXPECT_FALSE (buttons.irToggles[0]->isEnabled());
    buttons.setCustomIRButtonName (0, {});
    EXPECT_EQ (buttons.irToggles[0]->getName(), "CUSTOM");
}

TEST (BrontakUserResponse, FoldersFromAStateThatAreGoneForeignOrHugeNeverHoldTheEditorUp)
{
    TempFolder temp;
    EditorRig rig;
    auto& manager = rig.editor->irFileManager;
    auto& store = rig.processor.externalIRStore;

    // Gone, relative, a file instead of a folder: nothing is listed, nothing opens.
    for (const auto& folder : { temp.folder.getChildFile ("vanished").getFullPathName(), juce::String ("relative/irs"),
                                juce::String ("..\\irs"), temp.wav ("file.wav", 44100.0, 100).getFullPathName() })
    {
        SCOPED_TRACE (folder);
        EXPECT_FALSE (ExternalIREditorManager::isUsableFolder (folder));
        store.setExternalIRInfo (0, 44100.0, "x", folder);
        manager.refreshFolderFiles (0);
        manager.waitForFolderScans();
        EXPECT_TRUE (manager.fileLists[0].isEmpty());
        EXPECT_FALSE (buttonsOf (rig).severalFiles);
        manager.stepImpulseResponse (0, true);
        EXPECT_EQ (store.names[0], "x");
    }

    // A state naming a folder with thousands of WAV files (none of them audio): the editor
    // opens at once, the list arrives later, capped, and is empty.
    TempFolder huge;
    for (int i = 0; i < ExternalIREditorManager::maximumListedFiles + 200; ++i)
        huge.folder.getChildFile ("junk" + juce::String (i) + ".wav").replaceWithText ("no");
    store.setExternalIRInfo (0, 44100.0, "junk1", huge.folder.getFullPathName());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    rig.open();
    const auto opened = juce::Time::getMillisecondCounterHiRes() - started;
    rig.editor->irFileManager.waitForFolderScans();
    EXPECT_TRUE (rig.editor->irFileManager.fileLists[0].isEmpty());
    EXPECT_TRUE (buttonsOf (rig).severalFiles) << "they count every WAV file";
    EXPECT_LT (opened, 5000.0);

    const auto listing = ExternalIREditorManager::listFolder (huge.folder, [] { return false; });
    EXPECT_EQ (listing.wavFileCount, ExternalIREditorManager::maximumListedFiles);
    EXPECT_EQ (ExternalIREditorManager::listFolder (huge.folder, [] { return true; }).wavFileCount, 0) << "stops when asked";

    // Closing the editor while a scan runs leaves nothing behind.
    rig.editor->irFileManager.refreshFolderFiles (0);
    rig.editor.reset();
    EditorRig::pump();
}
