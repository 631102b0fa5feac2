/*
 * Drives the preset store directly, without the real browser component, through test processors
 * whose preset files live in a folder named after the product. The usual path is to change a
 * parameter, clear the modified mark, save, and then compare the files, the list of names and the
 * values after a load. Processors with the same product name share one list, so each test uses a
 * product name of its own. Where the calls from the store to its browser matter, a
 * RecordingBrowser is attached and its record is checked.
 */
#include <gtest/gtest.h>

#include "ProductTestHelpers.h"
#include "RecordingBrowser.h"
#include "framework/ui/state/StateBlob.h"
#include "tests/support/TestHome.h"

using namespace frameworkproduct;

namespace
{
// Sorted, so comparisons do not depend on the order in which the store found or added the presets.
juce::StringArray userNames (StateAndPresetManager& store)
{
    juce::StringArray names;
    for (const auto& p : store.getUserPresets())
        names.add (p.name);
    names.sort (false);
    return names;
}

/** Saving needs an unmodified preset: the browser clears the mark first, as here. */
bool save (StateAndPresetManager& store, const juce::String& category, const juce::String& name)
{
    store.setPresetWasModified (false);
    return store.saveUserPresetInCategory (category, name);
}

// Writes a preset file without going through a store, as if it had been copied in by hand. The
// name stored inside may differ from the file name, and a running store does not hear of the file.
void writePresetFile (const juce::File& file, const juce::String& storedName, float gain)
{
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("PresetName", storedName);
    auto* p = root.createNewChildElement ("PARAM");
    p->setAttribute ("id", gainId);
    p->setAttribute ("value", gain);
    // Creates the folders on the way as well, such as "Artists/Deep"; writing the file would fail
    // without them.
    file.getParentDirectory().createDirectory();
    const auto blob = nimbral::StateBlob::write (root);
    ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
}
}

TEST (PresetStore, FreshInstanceStartsAtDefaultWithAnEmptyFolder)
{
    FrameworkTestProcessor p ("Fresh Product");
    // Creating the processor is enough to create the folder; no preset has to be saved first.
    EXPECT_TRUE (presetsOf ("Fresh Product").isDirectory());
    EXPECT_TRUE (p.store().getUserPresets().isEmpty());
    EXPECT_EQ (p.store().getCurrentPresetName(), "Default");
    EXPECT_FALSE (p.store().isPresetModified());
    EXPECT_EQ (p.store().factoryPresetNames, juce::StringArray (factoryClean, factoryDrive));
}

TEST (PresetStore, SavesListsLoadsAndDeletesUserPresets)
{
    FrameworkTestProcessor p ("Preset Product");
    auto& store = p.store();
    const auto folder = presetsOf ("Preset Product");

    setPlain (p, gainId, -6.0f);
    // A value of the product's own, not a parameter. It must travel with the preset and come back
    // when the preset is loaded.
    store.productNote = "lead";
    ASSERT_TRUE (save (store, "", "Lead"));
    EXPECT_EQ (store.getCurrentPresetName(), "Lead");

    setPlain (p, gainId, 3.0f);
    store.productNote = "wide";
    // The dot is part of the name: only the final ".xml" may be taken off when the file name is
    // turned back into a preset name.
    ASSERT_TRUE (save (store, "Send", "Wide.v2"));

    const auto leadFile = folder.getChildFile ("Lead.xml");
    ASSERT_TRUE (leadFile.existsAsFile());
    ASSERT_TRUE (folder.getChildFile ("Send/Wide.v2.xml").existsAsFile());

    // A preset file is the blob without the host attributes.
    juce::MemoryBlock data;
    leadFile.loadFileAsData (data);
    auto xml = nimbral::StateBlob::readWithRoot (data.getData(), data.getSize(), "PARAMETERS");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "Lead");
    EXPECT_EQ (xml->getStringAttribute ("productNote"), "lead");
    EXPECT_FALSE (xml->hasAttribute ("lastUIWidth"));
    EXPECT_FALSE (xml->hasAttribute ("presetWasModified"));

    EXPECT_EQ (userNames (store), juce::StringArray ("Lead", "Wide.v2"));
    EXPECT_EQ (store.getPresetNamesInCategory ("Send"), juce::StringArray ("Wide.v2"));
    // "Presets" stands for the files that lie directly in the presets folder, outside any
    // category.
    EXPECT_EQ (store.getPresetNamesInCategory ("Presets"), juce::StringArray ("Lead"));

    // Moves the gain away from the saved -6, so the load has something to restore; the note
    // likewise has to go from "wide" back to "lead".
    setPlain (p, gainId, 20.0f);
    EXPECT_TRUE (store.isPresetModified());
    store.loadPreset ("Lead");
    EXPECT_FLOAT_EQ (plain (p, gainId), -6.0f);
    EXPECT_EQ (store.productNote, "lead");
    EXPECT_EQ (store.getCurrentPresetName(), "Lead");
    EXPECT_FALSE (store.isPresetModified());

    // Rewriting an existing preset keeps its file where it is; only-if-new refuses.
    setPlain (p, gainId, -1.0f);
    EXPECT_TRUE (save (store, "Other", "Wide.v2"));
    EXPECT_FALSE (folder.getChildFile ("Other").exists());
    // Clears the mark so that the refusal below is due to the only-if-new argument and not to a
    // modified preset.
    store.setPresetWasModified (false);
    EXPECT_FALSE (store.saveUserPreset ("Lead", true));

    store.loadPreset ("Lead");
    // Changes drive and not gain, so the gain of -6 loaded from "Lead" can be checked after the
    // deletion.
    setPlain (p, driveId, 4.0f);
    ASSERT_TRUE (store.isPresetModified());
    ASSERT_TRUE (store.deletePreset());            // the modified mark is not part of the file name
    EXPECT_FALSE (leadFile.exists());
    EXPECT_EQ (store.getCurrentPresetName(), "Default");
    EXPECT_FLOAT_EQ (plain (p, gainId), -6.0f);   // parameters stay
    EXPECT_EQ (userNames (store), juce::StringArray ("Wide.v2"));
}

TEST (PresetStore, TwoLiveManagersShareOneList)
{
    FrameworkTestProcessor first ("Shared Product");
    FrameworkTestProcessor second ("Shared Product");
    RecordingBrowser secondBrowser (second.store());

    ASSERT_TRUE (save (first.store(), "Send", "Shared One"));
    EXPECT_EQ (userNames (second.store()), juce::StringArray ("Shared One"));
    EXPECT_GE (secondBrowser.countOf ("refresh"), 1);

    // deletePreset acts on the current preset, so the second store must load it before it can
    // delete it.
    second.store().loadPreset ("Shared One");
    ASSERT_TRUE (second.store().deletePreset());
    EXPECT_TRUE (first.store().getUserPresets().isEmpty());
    EXPECT_TRUE (second.store().getUserPresets().isEmpty());
}

TEST (PresetStore, ANewInstanceFindsHandCopiedFilesForEveryone)
{
    FrameworkTestProcessor first ("Copied Product");
    // Written after the first instance read the folder. Creating the second one reads it again,
    // and the result reaches the shared list of both.
    writePresetFile (presetsOf ("Copied Product").getChildFile ("Artists/Deep/Two.dots.here.xml"), "Two.dots.here", 4.0f);
    presetsOf ("Copied Product").getChildFile ("notes.txt").replaceWithText ("not a preset");

    FrameworkTestProcessor second ("Copied Product");
    EXPECT_EQ (userNames (second.store()), juce::StringArray ("Two.dots.here"));
    EXPECT_EQ (userNames (first.store()), juce::StringArray ("Two.dots.here"));
    // The category is the folder directly around the file, "Deep", and not the outer "Artists".
    EXPECT_EQ (first.store().getPresetNamesInCategory ("Deep"), juce::StringArray ("Two.dots.here"));

    first.store().loadPreset ("Two.dots.here");
    EXPECT_FLOAT_EQ (plain (first, gainId), 4.0f);
}

TEST (PresetStore, FailedOrRefusedSavesAreNotReportedAsSuccess)
{
    FrameworkTestProcessor p ("Unwritable Product");
    auto& store = p.store();
    const auto folder = presetsOf ("Unwritable Product");

    // A file where the category folder should be: nothing can be created below it.
    folder.getChildFile ("Blocked").replaceWithText ("in the way");
    // Gives the store a current name that a failed save must leave unchanged.
    store.loadPreset (factoryClean);
    EXPECT_FALSE (save (store, "Blocked", "Never"));
    EXPECT_EQ (store.getCurrentPresetName(), factoryClean);
    EXPECT_TRUE (store.getUserPresets().isEmpty());

    // Empty and blank names are refused, as are names with a separator or a step to the parent
    // folder; none of them is turned into a similar valid name.
    for (const auto* name : { "", "  ", "../Escaped", "a/b", "..", "back\\slash" })
        EXPECT_FALSE (save (store, "", name)) << name;
    EXPECT_FALSE (save (store, "../Out", "Fine"));
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Escaped.xml").exists());

    setPlain (p, gainId, 2.0f);
    // Called directly, because the save helper would clear the mark whose effect is tested here.
    EXPECT_FALSE (store.saveUserPreset ("While Modified", false));
    EXPECT_TRUE (store.getUserPresets().isEmpty());
}

TEST (PresetStore, LoadingAPresetWithAnUnknownStoredNameWritesNoFile)
{
    FrameworkTestProcessor p ("Renamed Product");
    const auto folder = presetsOf ("Renamed Product");
    writePresetFile (folder.getChildFile ("Renamed.xml"), "Original Name", -9.0f);

    // Created after the file was written, so its list contains "Renamed". The gain is then set to
    // 5 to make the loaded -9 visible.
    FrameworkTestProcessor reader ("Renamed Product");
    setPlain (reader, gainId, 5.0f);
    reader.store().loadPreset ("Renamed");

    EXPECT_FLOAT_EQ (plain (reader, gainId), -9.0f);
    // The name that was asked for wins over the one stored in the file, and loading must not write
    // a second file under the stored name.
    EXPECT_EQ (reader.store().getCurrentPresetName(), "Renamed");
    EXPECT_FALSE (folder.getChildFile ("Original Name.xml").exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*").size(), 1);
    EXPECT_EQ (userNames (reader.store()), juce::StringArray ("Renamed"));
}

TEST (PresetStore, FactoryPresetsLoadFirstAndAreFixed)
{
    FrameworkTestProcessor p ("Factory Product");
    auto& store = p.store();
    RecordingBrowser browser (store);

    store.loadPreset (factoryDrive);
    EXPECT_FLOAT_EQ (plain (p, gainId), 6.0f);
    EXPECT_FLOAT_EQ (plain (p, driveId), 8.0f);
    EXPECT_EQ (store.getCurrentPresetName(), factoryDrive);
    EXPECT_FALSE (store.isPresetModified());
    EXPECT_EQ (browser.countOf ("presetLoaded fixed"), 1);

    // The modified mark is ignored in this comparison, but upper and lower case are not, as the
    // third check shows.
    EXPECT_TRUE (store.isFixedPreset (factoryDrive));
    EXPECT_TRUE (store.isFixedPreset (factoryDrive + "*"));
    EXPECT_FALSE (store.isFixedPreset ("factory drive"));
    EXPECT_FALSE (store.deletePreset());

    // Saved under a factory name, it is written, but the name still loads the factory preset.
    setPlain (p, gainId, -12.0f);
    ASSERT_TRUE (save (store, "", factoryClean));
    // Three values tell the sources apart: -12 is in the user file, 0 is set now, and -3 belongs
    // to the factory preset. Only the last may appear after the load.
    setPlain (p, gainId, 0.0f);
    store.loadPreset (factoryClean);
    EXPECT_FLOAT_EQ (plain (p, gainId), -3.0f);

    // An unknown name changes nothing, so the current preset stays the one loaded before.
    store.loadPreset ("No Such Preset");
    EXPECT_EQ (store.getCurrentPresetName(), factoryClean);

    // While the current preset is "Default" every name counts as fixed.
    FrameworkTestProcessor fresh ("Factory Product");
    EXPECT_TRUE (fresh.store().isFixedPreset ("Anything"));
}

TEST (PresetStore, AChangeMarksThePresetModifiedOnce)
{
    FrameworkTestProcessor p ("Mark Product");
    auto& store = p.store();
    RecordingBrowser browser (store);
    store.loadPreset (factoryClean);
    // Forgets the calls made by the load, so the counts below cover only the two changes.
    browser.calls.clear();

    setPlain (p, gainId, 1.0f);
    setPlain (p, gainId, 2.0f);
    EXPECT_EQ (store.getCurrentPresetName(), factoryClean + "*");
    // Unlike the name, the undo call reaches the browser during the change itself, and the second
    // change adds no other.
    EXPECT_EQ (browser.countOf ("undo"), 1);

    // The browser hears of the mark asynchronously, on the message thread.
    EXPECT_EQ (browser.countOf ("modified " + factoryClean + "*"), 0);
    nimbral::test::pumpMessagesUntil ([&] { return browser.countOf ("modified " + factoryClean + "*") > 0; });
    nimbral::test::pumpMessages (100);   // and only once
    EXPECT_EQ (browser.countOf ("modified " + factoryClean + "*"), 1);
    EXPECT_FALSE (browser.offMessageThread);

    // ignoreParameterChanges keeps a change from marking.
    store.loadPreset (factoryClean);
    // Set only around the change: the gain still moves to 3, but the name stays without a mark.
    store.ignoreParameterChanges = true;
    setPlain (p, gainId, 3.0f);
    store.ignoreParameterChanges = false;
    EXPECT_EQ (store.getCurrentPresetName(), factoryClean);
}
