// The user's folders and the preset files in them: listing order and the names a preset
// file may have.

#include "framework/ui/state/UserFolders.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <map>

TEST (UserPresetFiles, ListedOldestFirstAndByNameWithinOneStamp)
{
    // Coarse file-system times give several files one stamp: they must still list the same way
    // every time.
    std::map<juce::String, juce::int64> stamps { { "c", 2000 }, { "a", 1000 }, { "b", 1000 }, { "d", 0 }, { "e", 1000 } };
    juce::Array<juce::File> files;
    for (auto name : { "e", "c", "b", "a", "d" })
        files.add (nimbral::test::testHome().getChildFile (juce::String (name) + ".xml"));
    nimbral::sortPresetFilesByCreation (files, [&] (const juce::File& f) { return stamps[f.getFileNameWithoutExtension()]; });
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileNameWithoutExtension());
    EXPECT_EQ (names.joinIntoString (""), "dabec");

    // Only the folder's own "*.xml" files, a later one after an earlier one.
    const auto folder = nimbral::test::testHome().getChildFile ("UserPresetFilesListed");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory().wasOk());
    ASSERT_TRUE (nimbral::writePresetText (folder.getChildFile ("First.xml"), "<A/>"));
    ASSERT_TRUE (nimbral::writePresetText (folder.getChildFile ("Sub/Deep.xml"), "<A/>"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (nimbral::writePresetText (folder.getChildFile ("Second.xml"), "<A/>"));
    const auto listed = nimbral::listUserPresetFiles (folder);
    ASSERT_EQ (listed.size(), 2);
    if (nimbral::presetCreationStamp (listed[0]) != nimbral::presetCreationStamp (listed[1]))
        EXPECT_EQ (listed[0].getFileName(), "First.xml");
    EXPECT_EQ (nimbral::listUserPresetFiles (folder, 1).size(), 1);
    EXPECT_TRUE (nimbral::listUserPresetFiles (folder.getChildFile ("missing")).isEmpty());
    EXPECT_GT (nimbral::presetCreationStamp (listed[0]), 0);
    EXPECT_EQ (nimbral::presetCreationStamp (folder.getChildFile ("missing")), 0);
}

TEST (UserPresetFiles, NamesThatStayInTheFolderAndInTheBox)
{
    for (auto name : { "Lead", "My.Lead", "Ümlaut (v2)", " spaced ", "." "x" })
        EXPECT_TRUE (nimbral::isAcceptablePresetName (juce::String::fromUTF8 (name))) << name;
    for (auto name : { "", "   ", ".", "..", "../up", "a/b", "/abs", "a\\b", "x..y", "Mod*", "Tab\tin", "Line\nin" })
        EXPECT_FALSE (nimbral::isAcceptablePresetName (name)) << name;
}
