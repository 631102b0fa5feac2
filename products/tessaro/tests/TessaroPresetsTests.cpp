// Tessaro's presets: the factory table and texts, applying and stepping through the preset
// box's IDs, the user preset files (format, order, save, load, remove) and the files that
// must be refused.

#include "framework/ui/state/UserFolders.h"
#include "products/tessaro/editor/TessaroPresets.h"
#include "products/tessaro/tests/TessaroTestSupport.h"
#include "products/tessaro/views/TessaroWidgets.h"

#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using tessaro::NimbralGuitarAudioProcessor;
using tessaro::TessaroPresets;
using tessaro::test::get;
using tessaro::test::set;

namespace
{
// Searches the product's own table. For an unknown ID it records a failure and returns the first
// row, because a reference has to refer to something; callers should check isKnown() first so that
// they do not judge a value by the wrong row.
const tessaro::ParameterSpec& specOf (const juce::String& id)
{
    for (const auto& spec : tessaro::parameterTable)
        if (id == spec.id)
            return spec;
    ADD_FAILURE() << "unknown parameter " << id;
    return tessaro::parameterTable[0];
}

// The same search as specOf() but without a failure, for callers that want to decide themselves
// what an unknown ID means.
bool isKnown (const juce::String& id)
{
    for (const auto& spec : tessaro::parameterTable)
        if (id == spec.id)
            return true;
    return false;
}

/** Why a value cannot be stored for the parameter; empty when it can. */
juce::String problemOf (const tessaro::ParameterSpec& spec, double v)
{
    // Both switch kinds are settled here and return, so the range and step checks below see other
    // kinds only.
    if (spec.kind == tessaro::ParameterKind::switchParameter || spec.kind == tessaro::ParameterKind::syncSwitchParameter)
        return (v == 0.0 || v == 1.0) ? juce::String() : "not a switch value";
    if (v < spec.start || v > spec.end)
        return "outside " + juce::String (spec.start) + ".." + juce::String (spec.end);
    // Only plain float parameters have their step checked. Other kinds that pass the range check
    // are accepted at any value.
    if (spec.kind == tessaro::ParameterKind::floatParameter)
    {
        // Counts steps from the start of the range and accepts whole numbers. With start 20 and
        // step 10, 300 is 28 steps while 25 is 0.5 and refused. The tolerance is needed because
        // 0.3 / 0.1 does not come out as exactly 3 in floating point.
        const double steps = (v - spec.start) / spec.step;
        if (std::abs (steps - std::round (steps)) > 1.0e-4)
            return "off the grid of step " + juce::String (spec.step);
    }
    return {};
}

// Gives each test a processor and a preset folder of its own. The folder does not exist when a
// test body starts, so a test that writes files itself has to create it or save a preset first.
struct Presets : ::testing::Test
{
    // Runs after the members are built. The folder is deleted to drop files from an earlier run,
    // and the modified flag is written last, so it is false whatever the parameter write did to
    // it.
    Presets()
    {
        folder.deleteRecursively();
        set (processor, "monoOn", 0.0f);
        processor.isPresetModified = false;
    }

    juce::File folderFile (const juce::String& name) const { return folder.getChildFile (name); }

    // The whole parameter state as one text, so that a test can show with a single comparison that
    // nothing changed.
    juce::String treeText() { return processor.parameters.copyState().createXml()->toString(); }

    // The folder carries the running test's name, which keeps one test's files out of another's
    // list.
    juce::File folder = nimbral::test::testHome().getChildFile ("presets")
                            .getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());
    NimbralGuitarAudioProcessor processor;
    // Built from the two members above it. Members are initialised in the order they are declared,
    // so processor and folder must stay in front.
    TessaroPresets presets { processor, folder };
};

/** Counts what the processor tells its editor. */
struct EditorCalls : tessaro::TessaroEditorInterface
{
    void markPresetNameModified() override { ++presetNameMarks; }
    void markSectionModified (const juce::String&) override { ++sectionMarks; }
    int presetNameMarks = 0, sectionMarks = 0;
};
}

//==============================================================================
TEST (TessaroFactoryPresets, TableHoldsTheBanksAndNamesInItemIdOrder)
{
    // The position plus one is the item ID. Names are not unique, as "Ambient Clean" is both ID 1
    // and ID 21, so a factory preset has to be identified by its ID.
    const char* const names[] {
        "Ambient Clean", "Crunchy Djent", "Breaking Clean", "Punchy Overdrive", "Modern Rhythm", "Monstrous Rhythm",
        "Ambient Lead", "Tight Chug", "Bass Line", "Glommet Bass", "OctaDown", "Crystal Rhythm", "Divine Clean",
        "Fuzzy Clean", "Gimme F#", "I don't need tele", "Cutting Solo", "Low Tuned", "Pripyat at Night", "Tight Rhythm",
        "Ambient Clean", "Gnar", "Shreddy Spaghetti", "Clangy", "Debug", "Elevated", "Endless", "Reactor", "Rex",
        "Ambient Cleanish", "FAT Rhythm", "Epic Solo", "Fat n' Tight", "Jazz Breakup", "Metallic Clean", "Tight Lead",
    };
    const auto& table = tessaro::factoryPresetTable();
    // Guards the loop below, which uses the table's size to index names.
    ASSERT_EQ (table.size(), std::size (names));
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ (table[i].name, names[i]) << "ID " << i + 1;

    // The two lists depend on each other: each first ID is the previous one plus that bank's size,
    // as in 1 + 16 = 17 and 17 + 4 = 21. The last bank ends at 36, which makes 37 the first user
    // preset.
    const int sizes[] { 16, 4, 3, 6, 2, 5 };
    const int firstIds[] { 1, 17, 21, 24, 30, 32 };
    for (int bank = 0; bank < tessaro::numFactoryBanks; ++bank)
    {
        EXPECT_EQ (tessaro::factoryPresetNamesOfBank (bank).size(), sizes[bank]) << bank;
        EXPECT_EQ (tessaro::firstFactoryPresetIdOfBank (bank), firstIds[bank]) << bank;
    }
    EXPECT_EQ (TessaroPresets::firstUserPresetId, 37);
    // 0 and 37 lie just outside the factory IDs; they give an empty text instead of a neighbour's.
    EXPECT_TRUE (tessaro::factoryPresetText (0).isEmpty());
    EXPECT_TRUE (tessaro::factoryPresetText (37).isEmpty());
}

// Checks the compact table for unknown IDs first, then parses each full text and holds every value
// against the parameter table.
TEST (TessaroFactoryPresets, EveryTextIsATreeStateOfKnownValuesInRangeAndOnTheGrid)
{
    // The compact table names only parameters that exist.
    for (const auto& p : tessaro::factoryPresetTable())
        for (const auto& v : p.values)
            EXPECT_TRUE (isKnown (v.id)) << p.name << ": " << v.id;

    for (int id = 1; id <= tessaro::numFactoryPresets; ++id)
    {
        const auto& text = tessaro::factoryPresetText (id);
        ASSERT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << id;
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << id;
        EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
        // Factory texts carry parameters only. User presets, by contrast, keep their sound
        // attributes on this root element.
        EXPECT_EQ (xml->getNumAttributes(), 0) << id;

        // One PARAM per parameter in layout order, the player's rig left out.
        std::vector<juce::String> expectedIds, ids;
        // The expected list is built from the parameter table itself, so a new parameter is
        // demanded in every factory text unless it is among those left out.
        for (const auto& spec : tessaro::parameterTable)
            if (! tessaro::isLeftOutOfFactoryPresets (spec.id))
                expectedIds.push_back (spec.id);
        std::map<juce::String, double> values;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto pid = param->getStringAttribute ("id");
            ids.push_back (pid);
            // Must come before specOf(), which would answer an unknown ID with the first row.
            ASSERT_TRUE (isKnown (pid)) << id << ": " << pid;
            values[pid] = param->getDoubleAttribute ("value");
            const auto problem = problemOf (specOf (pid), values[pid]);
            EXPECT_TRUE (problem.isEmpty()) << "ID " << id << " " << pid << " = " << values[pid] << ": " << problem;
        }
        // Comparing the whole lists finds missing, repeated and misplaced entries at once.
        EXPECT_EQ (ids, expectedIds) << id;
        // The loop above visits PARAM elements only, so the total count shows that no other kind
        // of element is present.
        EXPECT_EQ (xml->getNumChildElements(), (int) expectedIds.size()) << id;

        // The groups the editor keeps as one choice have exactly one member on.
        for (auto group : { std::array<const char*, 3> { "inputSmooth", "inputNormal", "inputHot" },
                            std::array<const char*, 3> { "powerampFlat", "powerampStudio", "powerampLive" } })
            EXPECT_EQ (values[group[0]] + values[group[1]] + values[group[2]], 1.0) << id << " " << group[0];
        EXPECT_EQ (values["echoTimeMode"], 0.0);
        EXPECT_EQ (values["delayTimeMode"], 0.0);
    }
}

// Applies all factory presets in turn to one processor, so each must fully replace the sound
// before it. Every pass checks the bookkeeping, the stored values and then the sound.
TEST_F (Presets, EveryFactoryPresetLoadsItsValuesAndPlaysARiffCleanly)
{
    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 44100.0, 256, 2, 2));
    constexpr double rate = 44100.0;
    // 0.08 s at 44100 Hz is 3528 samples, so the riff of four notes is 14112 samples long.
    const int noteLength = (int) (0.08 * rate);
    juce::AudioBuffer<float> riff (2, 4 * noteLength);
    for (auto [i, hz] : { std::pair { 0, 82.41 }, { 1, 110.0 }, { 2, 146.83 }, { 3, 82.41 } })
    {
        const auto note = nimbral::test::makePluck (2, noteLength, rate, hz, 0.6f);
        for (int ch = 0; ch < 2; ++ch)
            riff.copyFrom (ch, i * noteLength, note, ch, 0, noteLength);
    }

    int refreshes = 0;
    // Called from inside applyPresetById(). The flag checked here must still be set at that moment
    // and be clear again once the call has returned.
    presets.onStateReplaced = [&]
    {
        ++refreshes;
        EXPECT_TRUE (processor.ignoreParameterChanges.load());   // the refresh runs while loading
    };

    for (int id = 1; id <= tessaro::numFactoryPresets; ++id)
    {
        // 432 differs from the default of 440, so a preset that reset the tuner's pitch would
        // show. It is set again before each preset.
        set (processor, "tuner-pitch", 432.0f);
        // Set on purpose, so that the false expected below has to come from applying the preset.
        processor.isPresetModified = true;
        // The result says whether the preset can be removed, which is false for factory presets;
        // it does not report success.
        EXPECT_FALSE (presets.applyPresetById (id, tessaro::factoryPresetTable()[(size_t) id - 1].name));
        // IDs start at 1, so equality means exactly one refresh for each preset applied.
        EXPECT_EQ (refreshes, id);
        EXPECT_EQ (processor.selectedPresetId.load(), id);
        EXPECT_EQ (presets.currentPresetId, id);
        EXPECT_FALSE (processor.isPresetModified.load());
        EXPECT_FALSE (processor.ignoreParameterChanges.load());
        EXPECT_FLOAT_EQ (get (processor, "tuner-pitch"), 432.0f);

        const auto xml = juce::parseXML (tessaro::factoryPresetText (id));
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto pid = param->getStringAttribute ("id");
            // The tree holds floats and the text is read as double, so the comparison allows a
            // relative error and a small fixed one for values at or near 0.
            EXPECT_NEAR (get (processor, pid), param->getDoubleAttribute ("value"), 1.0e-4 * std::abs (param->getDoubleAttribute ("value")) + 1.0e-5)
                << "ID " << id << " " << pid;
        }

        processor.remixCabinetSlots();   // as the processor's timer does soon after a change
        tessaro::test::settle (processor, 256, 4);
        // Rendering overwrites the buffer it is given, so each preset gets a fresh copy of the
        // riff.
        auto signal = riff;
        nimbral::test::renderProcessor (processor, signal, 256);
        EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal)) << "ID " << id;
        const float level = juce::Decibels::gainToDecibels (nimbral::test::rms (signal));
        // The lower limit catches a preset that falls silent, the upper one a preset that runs
        // away.
        EXPECT_GT (level, -45.0f) << "ID " << id;
        EXPECT_LT (level, 12.0f) << "ID " << id;   // the output stage adds 10 dB after its limiter
    }
}

// The mono switch is turned on before each change and must still be on afterwards, even when the
// user preset being loaded was saved with it off.
TEST_F (Presets, TheMonoSwitchSurvivesEveryPresetChangeWithoutMarkingAnEdit)
{
    set (processor, "monoOn", 0.0f);
    ASSERT_TRUE (presets.savePreset ("Mono off").has_value());
    EditorCalls calls;
    processor.setEditorInterface (&calls);

    for (const auto& [id, text] : { std::pair { 10, "Glommet Bass" }, { 37, "Mono off" }, { 3, "Breaking Clean" } })
    {
        set (processor, "monoOn", 1.0f);
        // Delivers the notifications caused by the test's own write to the switch before the
        // counter is cleared. Otherwise they could be counted against the preset change.
        processor.deliverPendingEditorNotifications();
        calls.presetNameMarks = 0;
        processor.isPresetModified = true;

        presets.applyPresetById (id, text);
        // Pending notifications are delivered again before counting, so marks caused by the preset
        // would be seen.
        processor.deliverPendingEditorNotifications();
        EXPECT_EQ (get (processor, "monoOn"), 1.0f) << id;
        EXPECT_FALSE (processor.isPresetModified.load()) << id;
        EXPECT_EQ (calls.presetNameMarks, 0) << id;
    }
    // calls is local and is destroyed before the fixture's processor, so the processor must let go
    // of the pointer first.
    processor.setEditorInterface (nullptr);
}

TEST_F (Presets, BoxChangesStepsAndTheRemoveButtonFollowTheItemIds)
{
    for (auto name : { "One", "Two", "Three" })
        ASSERT_TRUE (presets.savePreset (name).has_value());
    // 36 factory presets and three saved ones end at ID 39.
    ASSERT_EQ (presets.getLastPresetId(), 39);

    // The steps wrap at both ends (39 to 1, 1 to 39) and cross between factory and user presets
    // (36 and 37). With nothing selected, ID 0, forward starts at 1 and backward gives -1.
    struct Step { int selected; bool forward; int expected; };
    for (const auto& s : { Step { 39, true, 1 }, Step { 1, false, 39 }, Step { 5, true, 6 }, Step { 37, false, 36 },
                           Step { 36, true, 37 }, Step { 0, true, 1 }, Step { 0, false, -1 } })
    {
        processor.selectedPresetId = s.selected;
        EXPECT_EQ (presets.stepPreset (s.forward), s.expected) << s.selected << (s.forward ? " next" : " previous");
    }

    // User IDs start at 37, so subtracting 37 gives the index into the name list. IDs 0 and -1
    // name no preset, yet they are still stored as the selection and clear the modified flag.
    for (const auto& [id, removable] : { std::pair { 37, true }, { 39, true }, { 1, false }, { 36, false }, { 0, false },
                                         { -1, false } })
    {
        processor.isPresetModified = true;
        EXPECT_EQ (presets.applyPresetById (id, id >= 37 ? presets.getUserPresetNames()[id - 37] : juce::String()), removable) << id;
        EXPECT_EQ (processor.selectedPresetId.load(), id);
        EXPECT_FALSE (processor.isPresetModified.load());
    }

    // A text ending in "*" marks an edited preset and is not a choice from the box. While a preset
    // is loading, even a plain name is refused.
    EXPECT_TRUE (presets.acceptsPresetBoxChange ("Tight Lead"));
    EXPECT_FALSE (presets.acceptsPresetBoxChange ("Tight Lead*"));
    EXPECT_FALSE (presets.acceptsPresetBoxChange ("NEW PRESET*"));
    processor.ignoreParameterChanges = true;
    EXPECT_FALSE (presets.acceptsPresetBoxChange ("Tight Lead"));
    processor.ignoreParameterChanges = false;

    // Without user presets the box ends at 36.
    TessaroPresets empty (processor, folder.getChildFile ("none"));
    // This folder was not created, so the scan finds no user presets and stepping wraps between 36
    // and 1.
    empty.scanUserPresets();
    processor.selectedPresetId = 36;
    EXPECT_EQ (empty.stepPreset (true), 1);
    processor.selectedPresetId = 1;
    EXPECT_EQ (empty.stepPreset (false), 36);
}

// Reads the finished menu instead of the code's tables, then fills the same box a second time with
// two user presets.
TEST (TessaroPresetBox, FillsSixBanksAndTheUserCategory)
{
    tessaro::TessaroPresetList box;
    tessaro::fillPresetList (box, {});
    auto* root = box.getRootMenu();
    std::vector<juce::String> titles;
    std::vector<std::vector<int>> ids;
    // The outer loop visits the categories and the inner one their entries. An empty list is added
    // for every category before its sub-menu is looked at, so titles and ids keep the same index.
    for (juce::PopupMenu::MenuItemIterator it (*root); it.next();)
    {
        titles.push_back (it.getItem().text);
        ids.emplace_back();
        if (it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                ids.back().push_back (sub.getItem().itemID);
    }
    ASSERT_EQ (titles.size(), 7u);
    for (size_t bank = 0; bank < 6; ++bank)
        EXPECT_EQ (titles[bank], juce::String (tessaro::factoryPresetBankNames[bank]) + "_category");
    EXPECT_EQ (titles[6], "User_category");
    EXPECT_EQ (ids[1], (std::vector<int> { 17, 18, 19, 20 }));
    EXPECT_EQ (ids[5], (std::vector<int> { 32, 33, 34, 35, 36 }));
    EXPECT_TRUE (ids[6].empty());
    // The argument is an index counted from 0, so 9 is the item with ID 10.
    EXPECT_EQ (box.getItemText (9), "Glommet Bass");

    tessaro::fillPresetList (box, { "Mine", "Yours" });
    // 36 + 2 items: filling again must replace the old entries, since adding to them would leave
    // 74.
    EXPECT_EQ (box.getNumItems(), 38);
    EXPECT_EQ (box.getItemId (37), 38);
    EXPECT_EQ (box.getItemText (37), "Yours");
    EXPECT_EQ (box.userSubMenu.getNumItems(), 2);
}

//==============================================================================
TEST_F (Presets, UserPresetFileHasTheTreeStateThenTheSoundAttributesInJuceTextFormat)
{
    // The default folder is checked by its path only; the presets saved in this test go to the
    // fixture's own folder.
    EXPECT_EQ (TessaroPresets::getPresetsFolder(),
               nimbral::test::testDocuments().getChildFile ("Nimbral DSP/Tessaro/Presets"));

    // What an earlier load left on the tree's root is written first, in the tree's order.
    processor.parameters.state.setProperty ("uiWidth", 1750, nullptr);
    // The tree is given 2 and the processor is then set to 1. The file must hold the current 1,
    // but keep the attribute at its old place between uiWidth and isThemeDark.
    processor.parameters.state.setProperty ("chosenToneMatchCurve", 2, nullptr);
    processor.parameters.state.setProperty ("isThemeDark", 1, nullptr);
    processor.setChosenToneMatchCurve (1);
    const auto cab = tessaro::test::writeResponseFile ("Slot Two.wav", 300, 44100.0, 4);
    // Slots are counted from 0 in the code and from 1 in the file, so slot 1 appears as "irData2"
    // and "externalIRName2".
    ASSERT_TRUE (processor.loadCabinetImpulseResponseFile (1, cab.getFullPathName()));
    set (processor, "eq3Gain", -5.0f);

    ASSERT_EQ (presets.savePreset ("Exact"), std::optional<int> (37));
    const auto text = folderFile ("Exact.xml").loadFileAsString();
    // The file must be exactly the text the function makes, line ends included.
    EXPECT_EQ (text, presets.createUserPresetText());

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The encoded response is taken from the file and put into the expected text, so the rest of
    // the head can be compared character by character. Its content is checked at the end.
    const auto irData = xml->getStringAttribute ("irData2");
    const auto folderName = cab.getParentDirectory().getFullPathName();

    const juce::String expectedHead
        = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "\r\n"
                        "<PARAMETERS uiWidth=\"1750\" chosenToneMatchCurve=\"1\" isThemeDark=\"1\" irData2=\"")
        + irData + "\"\r\n"
        + "            externalIRName2=\"Slot Two\" externalIRDirectory2=\"" + folderName + "\"\r\n"
        + "            indexOfChosenStockRevIR=\"1\">\r\n"
        // A fresh tree holds its parameters in ID order, values as the float gives them.
        + "  <PARAM id=\"algorithmRevDamping\" value=\"0.300000011920929\"/>\r\n"
        + "  <PARAM id=\"algorithmRevSize\" value=\"0.5\"/>\r\n";
    EXPECT_EQ (text.substring (0, expectedHead.length()), expectedHead);
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"eq3Gain\" value=\"-5.0\"/>\r\n"));
    EXPECT_TRUE (text.endsWith ("  <PARAM id=\"tuner-pitch\" value=\"440.0\"/>\r\n</PARAMETERS>\r\n"));
    // Once the pairs are removed, a remaining line feed would be one written without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (xml->getNumChildElements(), tessaro::numParameters);
    // Empty slots and unused features leave no attribute at all, not even an empty one.
    for (auto* absent : { "irData1", "irData3", "irData4", "revIrData", "toneMatchDone", "toneMatchSignalData" })
        EXPECT_FALSE (xml->hasAttribute (absent)) << absent;

    juce::MemoryBlock image;
    ASSERT_TRUE (image.fromBase64Encoding (irData));
    // The four letters open a WAV file, so the attribute holds a whole audio file in Base64 and
    // not bare samples.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) image.getData(), 4), "RIFF");
}

TEST_F (Presets, SaveListLoadAndRemoveUserPresets)
{
    // Listed by creation time, presets of one time by name.
    for (auto name : { "C", "A", "B", "My.Lead" })
        ASSERT_TRUE (presets.savePreset (name).has_value()) << name;
    // None of the files from here on may show up in the list: the standalone program's own state,
    // a preset in a sub-folder, another file type and a name that cannot be loaded.
    folder.getChildFile ("StandaloneState.xml").replaceWithText ("<PARAMETERS/>");
    folder.getChildFile ("Sub").createDirectory();
    folder.getChildFile ("Sub/Deep.xml").replaceWithText ("<PARAMETERS/>");
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("Star*.xml").replaceWithText ("<PARAMETERS/>");   // no name the box could load

    presets.scanUserPresets();
    juce::Array<juce::File> files { folderFile ("C.xml"), folderFile ("A.xml"), folderFile ("B.xml"), folderFile ("My.Lead.xml") };
    // The expected order comes from the same sorting function, because files written this quickly
    // may share a creation time and then fall back to their names.
    nimbral::sortPresetFilesByCreation (files);
    juce::StringArray expected;
    for (const auto& f : files)
        expected.add (f.getFileNameWithoutExtension());
    EXPECT_EQ (presets.getUserPresetNames(), expected);
    EXPECT_TRUE (presets.getUserPresetNames().contains ("My.Lead"));
    // The fixed order is demanded only when the first three times really differ. The fourth needs
    // no test: if "B" and "My.Lead" share a time, sorting by name gives the same result.
    if (nimbral::presetCreationStamp (files[0]) < nimbral::presetCreationStamp (files[1])
        && nimbral::presetCreationStamp (files[1]) < nimbral::presetCreationStamp (files[2]))
        EXPECT_EQ (presets.getUserPresetNames().joinIntoString (","), "C,A,B,My.Lead");

    // Rescanning never reorders.
    for (int i = 0; i < 3; ++i)
    {
        presets.scanUserPresets();
        EXPECT_EQ (presets.getUserPresetNames(), expected);
    }

    // The saved name is found through its file, whatever comes before it.
    set (processor, "preampGain", 7.3f);
    set (processor, "eq1Gain", -6.0f);
    const auto id = presets.savePreset ("Second Lead");
    ASSERT_TRUE (id.has_value());
    // The returned ID has to lead back to the saved name, wherever the sorting placed it.
    EXPECT_EQ (presets.getUserPresetNames()[*id - 37], "Second Lead");
    EXPECT_EQ (processor.selectedPresetId.load(), *id);
    EXPECT_EQ (presets.currentPresetId, *id);

    // Moves both values away from what was saved, so that only loading can bring 7.3 and -6 back.
    set (processor, "preampGain", 1.0f);
    set (processor, "eq1Gain", 0.0f);
    EXPECT_TRUE (presets.applyPresetById (*id, "Second Lead"));
    EXPECT_FLOAT_EQ (get (processor, "preampGain"), 7.3f);
    EXPECT_FLOAT_EQ (get (processor, "eq1Gain"), -6.0f);
    EXPECT_FALSE (presets.loadUserPreset ("Nobody"));

    // Removing selects the preset before, or nothing after the first one.
    presets.applyPresetById (38, presets.getUserPresetNames()[1]);
    const auto second = presets.getUserPresetNames()[1];
    // The "*" of an edited preset is accepted in the name to remove. ID 38 was current, so 37
    // becomes the selection.
    EXPECT_EQ (presets.removeCurrentPreset (second + "*"), std::optional<int> (37));
    EXPECT_FALSE (folderFile (second + ".xml").exists());
    EXPECT_FALSE (presets.getUserPresetNames().contains (second));
    EXPECT_EQ (processor.selectedPresetId.load(), 37);

    // Set directly, without loading. Removing the first user preset does not fall back to factory
    // preset 36 but selects nothing, ID 0.
    presets.currentPresetId = 37;
    EXPECT_EQ (presets.removeCurrentPreset (presets.getUserPresetNames()[0]), std::optional<int> (0));
    EXPECT_EQ (processor.selectedPresetId.load(), 0);
    EXPECT_EQ (presets.removeCurrentPreset ("Nobody"), std::nullopt);
    // Five were saved and two removed; the call with an unknown name took nothing away.
    EXPECT_EQ (presets.getUserPresetNames().size(), 3);
}

// Saves with a response in the second slot only, then fills the first two slots with others before
// loading. The lengths 500, 800 and 900 tell the three responses apart.
TEST_F (Presets, SoundAttributesTravelWithAUserPresetAndOnlyTheSlotsItHolds)
{
    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 44100.0, 256, 2, 2));
    const auto cab = tessaro::test::writeResponseFile ("Two.wav", 500, 44100.0, 7);
    ASSERT_TRUE (processor.loadCabinetImpulseResponseFile (1, cab.getFullPathName()));
    processor.selectStockReverbImpulseResponse (9);
    processor.setChosenToneMatchCurve (2);
    ASSERT_TRUE (presets.savePreset ("Slot two").has_value());

    // Another sound: a response in slot 1, another in slot 2, other choices.
    const auto one = tessaro::test::writeResponseFile ("One.wav", 800, 44100.0, 8);
    const auto other = tessaro::test::writeResponseFile ("Other.wav", 900, 44100.0, 9);
    ASSERT_TRUE (processor.loadCabinetImpulseResponseFile (0, one.getFullPathName()));
    ASSERT_TRUE (processor.loadCabinetImpulseResponseFile (1, other.getFullPathName()));
    processor.selectStockReverbImpulseResponse (3);
    processor.setChosenToneMatchCurve (0);

    ASSERT_TRUE (presets.loadUserPreset ("Slot two"));
    const auto& users = processor.impulseResponses.userCabinetImpulseResponses;
    // The second slot must hold the saved response again; without the load it would still be
    // "Other" with 900 samples.
    EXPECT_EQ (users[1].name, "Two");
    EXPECT_EQ (users[1].buffer.getNumSamples(), 500);
    EXPECT_EQ (users[0].name, "One");   // not in the preset: kept
    EXPECT_EQ (users[0].buffer.getNumSamples(), 800);
    EXPECT_EQ (processor.indexOfChosenStockRevIR.load(), 9);
    EXPECT_EQ (processor.toneMatch.chosenToneMatchCurve.load(), 2);
    EXPECT_FALSE (processor.ignoreParameterChanges.load());
}

//==============================================================================
TEST_F (Presets, IndicesReadFromAFileAreRangeChecked)
{
    // An unusable or missing curve falls back to 0 and an unusable or missing reverb index to 1.
    // The slot entry is limited to its range of 0..4 instead, so 9 becomes 4 and -3 becomes 0.
    struct Case { const char* curve; const char* reverb; const char* slotEntry; int expectedCurve, expectedReverb; float expectedEntry; };
    for (const auto& c : { Case { "7", "99", "9", 0, 1, 4.0f }, Case { "-1", "0", "-3", 0, 1, 0.0f },
                           Case { "two", "x", "2", 0, 1, 2.0f }, Case { nullptr, nullptr, "1", 0, 1, 1.0f },
                           Case { "2", "16", "3", 2, 16, 3.0f } })
    {
        // 1 and 5 differ from the fallbacks and from the valid values in the table, so a value the
        // load left alone would fail the test.
        processor.setChosenToneMatchCurve (1);
        processor.indexOfChosenStockRevIR = 5;
        juce::XmlElement root ("PARAMETERS");
        if (c.curve != nullptr)
            root.setAttribute ("chosenToneMatchCurve", c.curve);
        if (c.reverb != nullptr)
            root.setAttribute ("indexOfChosenStockRevIR", c.reverb);
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "ir1ActiveNo");
        param->setAttribute ("value", c.slotEntry);
        // The fixture deleted the folder and no preset has been saved here, so it must be made
        // before the file is written.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folderFile ("Indices.xml").replaceWithText (root.toString()));

        ASSERT_TRUE (presets.loadUserPreset ("Indices"));
        EXPECT_EQ (processor.toneMatch.chosenToneMatchCurve.load(), c.expectedCurve) << c.curve;
        EXPECT_EQ (processor.indexOfChosenStockRevIR.load(), c.expectedReverb) << c.reverb;
        EXPECT_EQ (get (processor, "ir1ActiveNo"), c.expectedEntry) << c.slotEntry;
    }
}

TEST_F (Presets, TypedNamesThatLeaveTheFolderOrCannotBeListedAreRefused)
{
    ASSERT_TRUE (presets.savePreset ("Kept").has_value());
    processor.isPresetModified = true;
    // Counts over the whole test home, one level and more above the preset folder, so a file that
    // "../Escaped" wrote beside the folder would be noticed.
    const auto filesBefore = nimbral::test::testHome().findChildFiles (juce::File::findFiles, true, "*.xml").size();

    // These names climb out of the folder, hold separators, control characters or a wildcard, are
    // empty, or would collide with the standalone program's state file. Loading must refuse them
    // as well as saving.
    for (auto name : { "../Escaped", "..", "a/b", "/abs", "a\\b", "", "Tab\there", "Line\nbreak", "StandaloneState", "x..y",
                       "Star*" })
    {
        EXPECT_EQ (presets.savePreset (name), std::nullopt) << name;
        EXPECT_FALSE (presets.loadUserPreset (name)) << name;
    }
    EXPECT_EQ (nimbral::test::testHome().findChildFiles (juce::File::findFiles, true, "*.xml").size(), filesBefore);
    // 37 is still "Kept": a refused name changes neither the selection nor the modified flag.
    EXPECT_EQ (processor.selectedPresetId.load(), 37);
    EXPECT_TRUE (processor.isPresetModified.load());
    // The rule is not too strict: dots, spaces, brackets and accented letters are allowed.
    EXPECT_TRUE (TessaroPresets::isAcceptablePresetName ("My.Lead (v2) é"));
}

TEST_F (Presets, AFailedWriteKeepsThePreviousFileAndSaysSo)
{
    set (processor, "preampGain", 2.0f);
    ASSERT_EQ (presets.savePreset ("Keep"), std::optional<int> (37));
    const auto before = folderFile ("Keep.xml").loadFileAsString();

    // The file is written beside the preset first; block that place.
    set (processor, "preampGain", 9.0f);
    // A different selection and a set flag make it visible if the failed save behaves like a
    // successful one, which would select 37.
    processor.selectedPresetId = 5;
    processor.isPresetModified = true;
    // A folder takes the name of the temporary file. The file inside it matters, since an empty
    // folder could simply be deleted or replaced.
    const auto blocker = folderFile (".Keep.xml.part");
    ASSERT_TRUE (blocker.createDirectory().wasOk());
    ASSERT_TRUE (blocker.getChildFile ("inside").replaceWithText ("x"));

    EXPECT_EQ (presets.savePreset ("Keep"), std::nullopt);
    EXPECT_EQ (folderFile ("Keep.xml").loadFileAsString(), before);
    EXPECT_EQ (processor.selectedPresetId.load(), 5);
    EXPECT_TRUE (processor.isPresetModified.load());

    // A folder that cannot be made.
    const auto notAFolder = folder.getChildFile ("file");
    // An ordinary file stands where the parent folder would have to be, so creating the preset
    // folder below it must fail.
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    TessaroPresets elsewhere (processor, notAFolder.getChildFile ("Presets"));
    EXPECT_EQ (elsewhere.savePreset ("Any"), std::nullopt);
}

TEST_F (Presets, MalformedTruncatedAndHugeFilesChangeNothing)
{
    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 44100.0, 256, 2, 2));
    set (processor, "preampGain", 3.3f);
    ASSERT_TRUE (presets.savePreset ("Good").has_value());
    const auto good = folderFile ("Good.xml").loadFileAsString();
    // The good file holds 3.3, so a damaged copy that was loaded even in part could show up as a
    // change from 8.0.
    set (processor, "preampGain", 8.0f);
    const auto cab = tessaro::test::writeResponseFile ("Mine.wav", 400, 44100.0, 3);
    ASSERT_TRUE (processor.loadCabinetImpulseResponseFile (0, cab.getFullPathName()));

    folderFile ("Truncated.xml").replaceWithText (good.substring (0, good.length() / 2));
    folderFile ("Empty.xml").replaceWithText ({});
    // The length of 8 is the seven characters plus the terminating zero of the literal.
    folderFile ("Binary.xml").replaceWithData ("\0\1\2\3<<<", 8);
    // Replaces the default of -4 as it is written in the saved text. If that form ever changes,
    // nothing is replaced, which is why the result is checked for "nan" further down.
    folderFile ("NotANumber.xml").replaceWithText (good.replace ("id=\"eq2Gain\" value=\"-4.0\"", "id=\"eq2Gain\" value=\"nan\""));
    {
        std::filesystem::path huge (folderFile ("Huge.xml").getFullPathName().toStdString());
        { std::ofstream create (huge); create << "<PARAMETERS>"; }
        // Extends the file to one byte over the limit without writing that much data from the
        // test; the added part reads as zeros.
        std::filesystem::resize_file (huge, (std::uintmax_t) TessaroPresets::maximumPresetFileBytes + 1);
    }
    ASSERT_TRUE (folderFile ("NotANumber.xml").loadFileAsString().contains ("nan"));

    // The state and the loaded response must stay the same after every one of the files, so a
    // refusal has to come before anything is applied.
    const auto before = treeText();
    for (auto name : { "Truncated", "Empty", "Binary", "NotANumber", "Huge" })
    {
        EXPECT_FALSE (presets.loadUserPreset (name)) << name;
        EXPECT_EQ (treeText(), before) << name;
        EXPECT_EQ (processor.impulseResponses.userCabinetImpulseResponses[0].name, "Mine") << name;
    }

    // Broken responses count as absent; another root keeps the parameters.
    juce::XmlElement foreign ("PRESET");
    foreign.setAttribute ("irData1", "12.notbase64!!");
    foreign.setAttribute ("revIrData", "5.AAAAAAA");
    // A valid attribute next to the broken ones: it must be taken over although the root has
    // another name, so the load as a whole counts as done.
    foreign.setAttribute ("indexOfChosenStockRevIR", 4);
    // The PARAM has an ID but no value. The parameter is expected to stay at 8.0.
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "preampGain");
    folderFile ("Foreign.xml").replaceWithText (foreign.toString());
    EXPECT_TRUE (presets.loadUserPreset ("Foreign"));
    EXPECT_FLOAT_EQ (get (processor, "preampGain"), 8.0f);
    EXPECT_EQ (processor.indexOfChosenStockRevIR.load(), 4);
    EXPECT_EQ (processor.impulseResponses.userCabinetImpulseResponses[0].name, "Mine");
    EXPECT_EQ (processor.impulseResponses.userCabinetImpulseResponses[0].buffer.getNumSamples(), 400);
}

TEST_F (Presets, SnapshotIsTheSelectedPresetsStoredValues)
{
    // Only the ID is set and the preset is not loaded, so the live parameters still have their
    // defaults. The 100.0 found below, where the default is 30, must come from the preset itself.
    processor.selectedPresetId = 8;
    const auto factory = presets.takePresetValuesSnapshot ("Tight Chug");
    ASSERT_TRUE (factory.isValid());
    EXPECT_EQ (factory.getType().toString(), "PARAMETERS");
    EXPECT_EQ (factory.getChildWithProperty ("id", "inputFilter").getProperty ("value").toString(), "100.0");

    // With no preset selected there is nothing to compare against, whatever text the box shows.
    for (int none : { 0, -1 })
    {
        processor.selectedPresetId = none;
        EXPECT_FALSE (presets.takePresetValuesSnapshot ("PRESETS").isValid()) << none;
    }

    set (processor, "eq4Gain", 3.5f);
    ASSERT_EQ (presets.savePreset ("Mine"), std::optional<int> (37));
    // The mark of an edited preset is ignored when the file is looked up.
    const auto user = presets.takePresetValuesSnapshot ("Mine*");
    ASSERT_TRUE (user.isValid());
    EXPECT_FLOAT_EQ ((float) user.getChildWithProperty ("id", "eq4Gain").getProperty ("value"), 3.5f);

    // Once the file is gone the snapshot is invalid, even though the name is still the selected
    // preset: the values come from the file and not from a kept copy.
    ASSERT_TRUE (folderFile ("Mine.xml").deleteFile());
    EXPECT_FALSE (presets.takePresetValuesSnapshot ("Mine").isValid());
}
