/*
 * Exercises the map from MIDI keys to named targets, in memory and in its XML file. Key texts such
 * as "C7" and "P3" are looked up as controller 7 and program 3 in the dispatch table. A manager
 * lives as long as a Holder of its product does, so tests close a scope to release it and open
 * another Holder to read the file again. Each test uses product names of its own, which keeps
 * their files and shared managers apart.
 */
#include <gtest/gtest.h>

#include "framework/processor/MidiManager.h"
#include "tests/support/TestHome.h"

#include <atomic>
#include <thread>

namespace
{
juce::File productFolder (const juce::String& product)
{
    return nimbral::test::testDocuments().getChildFile ("Nimbral DSP").getChildFile (product);
}

// Keeps the last text it was shown. It starts empty, so a "---" in it proves that the manager
// called it.
struct RecordingDisplay : MidiKeyDisplay
{
    void showMidiKeyText (const juce::String& keyText) override { shown = keyText; }
    juce::String shown;
};

// Gives null when the file is missing or does not parse, so callers assert on the result before
// they use it.
std::unique_ptr<juce::XmlElement> readMapFile (const juce::String& product)
{
    return juce::parseXML (productFolder (product).getChildFile ("MidiMap.xml"));
}
}

TEST (MidiMap, FirstStartCreatesAnEmptyMapInTheProductFolder)
{
    // With no root name given, the root element is made from the product's name: "Map Product"
    // becomes Map_Product_MidiMap. A name that is given, as in the second case below, is used as
    // it stands.
    MidiManager::Holder manager (MidiMapSetup { "Map Product", {} });

    const auto file = productFolder ("Map Product").getChildFile ("MidiMap.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<Map_Product_MidiMap/>"));
    EXPECT_FALSE (manager->isUnusable());
    EXPECT_EQ (manager->getMidiKeyText ("Gain"), "---");
    // The dispatch table answers an unmapped controller with an empty string; "---" is only the
    // text for display.
    EXPECT_TRUE (manager->readDispatchTable().controllerTarget (7).isEmpty());

    MidiManager::Holder corvald (MidiMapSetup { "Older Product", "Mr_Corvald_Midi_Map" });
    EXPECT_TRUE (productFolder ("Older Product").getChildFile ("MidiMap.xml").loadFileAsString().contains ("<Mr_Corvald_Midi_Map/>"));
}

TEST (MidiMap, OneHolderCountSharesOneManagerPerProduct)
{
    MidiManager* first = nullptr;
    {
        MidiManager::Holder a (MidiMapSetup { "Holder Product", {} });
        MidiManager::Holder b (MidiMapSetup { "Holder Product", {} });
        // A copied holder counts as one more owner of the same manager.
        MidiManager::Holder c (a);
        MidiManager::Holder other (MidiMapSetup { "Other Holder Product", {} });
        EXPECT_EQ (a.get(), b.get());
        EXPECT_EQ (a.get(), c.get());
        EXPECT_NE (a.get(), other.get());
        first = a.get();
        // Nothing saves the map explicitly, so the learned key must have reached the file by the
        // time the last holder is gone.
        a->learnKey ("Gain", "C3");
    }

    // The last release deleted it; the next holder reads the file again.
    MidiManager::Holder again (MidiMapSetup { "Holder Product", {} });
    EXPECT_EQ (again->getMidiKeyText ("Gain"), "C3");
    (void) first;
}

TEST (MidiMap, LearningMovesAKeyToOneTargetAndTheFileFollows)
{
    MidiManager::Holder manager (MidiMapSetup { "Learn Map Product", {} });
    // The displays are declared after the manager and so are destroyed before it. They have to be
    // unregistered by the end of the test, or the manager would keep pointers to dead objects.
    RecordingDisplay displayA, displayB;
    manager->registerMenu ("A", &displayA);
    manager->registerMenu ("B", &displayB);

    manager->learnKey ("A", "C7");
    manager->learnKey ("B", "C7");   // B takes C7 from A
    EXPECT_EQ (manager->getMidiKeyText ("A"), "---");
    EXPECT_EQ (displayA.shown, "---");
    EXPECT_EQ (manager->getMidiKeyText ("B"), "C7");
    EXPECT_EQ (manager->readDispatchTable().controllerTarget (7), "B");

    manager->learnKey ("B", "C5");   // re-learning: C7 no longer drives B
    EXPECT_TRUE (manager->readDispatchTable().controllerTarget (7).isEmpty());
    EXPECT_EQ (manager->readDispatchTable().controllerTarget (5), "B");

    // Programs and controllers are separate lookups: clearing B empties controller 5 and leaves
    // program 3 with its target.
    manager->learnKey ("next", "P3");
    manager->clearMapping ("B");
    EXPECT_EQ (manager->getMidiKeyText ("B"), "---");
    EXPECT_EQ (displayB.shown, "---");
    EXPECT_TRUE (manager->readDispatchTable().controllerTarget (5).isEmpty());
    EXPECT_EQ (manager->readDispatchTable().programTarget (3), "next");

    // Attributes in the order of first assignment; a cleared target keeps an empty one.
    auto xml = readMapFile ("Learn Map Product");
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "A");
    EXPECT_EQ (xml->getAttributeValue (0), "");
    EXPECT_EQ (xml->getAttributeName (1), "B");
    EXPECT_EQ (xml->getAttributeValue (1), "");
    EXPECT_EQ (xml->getAttributeName (2), "next");
    EXPECT_EQ (xml->getAttributeValue (2), "P3");

    manager->unregisterMenu (&displayA);
    manager->unregisterMenu (&displayB);
    manager->learnKey ("C", "P3");   // updates no display that is gone
    EXPECT_EQ (manager->getMidiKeyText ("next"), "---");
}

TEST (MidiMap, ReadsHandWrittenFilesWithAnyRootAndTheLaterAttributeDrives)
{
    // The file has to exist before the Holder is made, because the manager reads it when it
    // starts.
    const auto folder = productFolder ("Hand Map Product");
    folder.createDirectory();
    folder.getChildFile ("MidiMap.xml").replaceWithText (
        "<?xml version=\"1.0\"?>\n<SomethingElse First=\"C7\" Second=\"C7\" Prog=\"P12\" Odd=\"C07\" Far=\"C200\" Empty=\"\"/>");

    MidiManager::Holder manager (MidiMapSetup { "Hand Map Product", {} });
    EXPECT_FALSE (manager->isUnusable());
    EXPECT_EQ (manager->getTargetList(), juce::StringArray ({ "First", "Second", "Prog", "Odd", "Far", "Empty" }));

    const auto view = manager->readDispatchTable();
    // Two targets claim C7 in this file, which learning would not allow. The later attribute gets
    // the dispatch entry, while the earlier one keeps its text.
    EXPECT_EQ (view.controllerTarget (7), "Second");
    EXPECT_EQ (manager->getMidiKeyText ("First"), "C7");   // both show it
    EXPECT_EQ (view.programTarget (12), "Prog");
    EXPECT_EQ (manager->getMidiKeyText ("Odd"), "C07");    // kept, but no message makes that key
    EXPECT_EQ (manager->getMidiKeyText ("Empty"), "---");

    // Releasing the key takes it from both holders.
    manager->releaseKey ("C7");
    EXPECT_EQ (manager->getMidiKeyText ("First"), "---");
    EXPECT_EQ (manager->getMidiKeyText ("Second"), "---");
}

TEST (MidiMap, AnUnreadableFileIsLeftAloneAndNothingIsWritten)
{
    const auto folder = productFolder ("Broken Map Product");
    folder.createDirectory();
    const auto file = folder.getChildFile ("MidiMap.xml");
    // The inner element is never closed, so parsing fails although the Gain attribute before it is
    // readable. Controller 7 must stay empty: nothing is taken from a file that parses only in
    // part.
    const juce::String broken ("<Broken_MidiMap Gain=\"C7\"><Unclosed></Broken_MidiMap>");
    file.replaceWithText (broken);

    {
        // The inner scope releases the manager before the file is compared, so a write on release
        // would be caught as well as one while learning.
        MidiManager::Holder manager (MidiMapSetup { "Broken Map Product", {} });
        EXPECT_TRUE (manager->isUnusable());
        EXPECT_TRUE (manager->readDispatchTable().controllerTarget (7).isEmpty());

        manager->learnKey ("Gain", "C9");   // learning still works while the program runs
        EXPECT_EQ (manager->readDispatchTable().controllerTarget (9), "Gain");
    }
    EXPECT_EQ (file.loadFileAsString(), broken);

    // A folder where the file should be: unusable too, and nothing breaks.
    productFolder ("Folder Map Product").getChildFile ("MidiMap.xml").createDirectory();
    MidiManager::Holder folderCase (MidiMapSetup { "Folder Map Product", {} });
    EXPECT_TRUE (folderCase->isUnusable());
}

TEST (MidiMap, TargetsThatAreNoXmlNamesSurviveTheFile)
{
    // From the fifth on, the targets hold characters that XML names do not allow or start with a
    // digit. "_hex_41" is a valid name but already looks like an encoded one, so it must also come
    // back unchanged.
    const juce::StringArray targets {
        "Gain", "BassAmount", "switch_preset_next", "set_preset_Heavy-_-Tube",   // plain: written as they are
        "diode-|-tube", "set_preset_Rock-_-&-_-Roll", "set_preset_A,B", "set_preset_1/2",
        "9lives", "_hex_41", "set_preset_<x>\"'"
    };
    // The two bytes c3 a4 are one non-ASCII letter in UTF-8, so the string is built with fromUTF8
    // rather than from a plain literal.
    const auto dangle = juce::String::fromUTF8 ("set_preset_D\xc3\xa4ngle");

    {
        MidiManager::Holder manager (MidiMapSetup { "Encoding Product", {} });
        // The index becomes the controller number, so the 11 targets get C0 to C10 and a mix-up of
        // two names would show in the key.
        for (int i = 0; i < targets.size(); ++i)
            manager->learnKey (targets[i], "C" + juce::String (i));
        manager->learnKey (dangle, "P1");
    }

    auto xml = readMapFile ("Encoding Product");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Gain"), "C0");
    EXPECT_EQ (xml->getStringAttribute ("set_preset_Heavy-_-Tube"), "C3");
    // Eleven targets and the one on P1 make 12 attributes, so no two encoded names collided.
    EXPECT_EQ (xml->getNumAttributes(), targets.size() + 1);

    MidiManager::Holder reread (MidiMapSetup { "Encoding Product", {} });
    EXPECT_FALSE (reread->isUnusable());
    for (int i = 0; i < targets.size(); ++i)
        EXPECT_EQ (reread->getMidiKeyText (targets[i]), "C" + juce::String (i)) << targets[i];
    EXPECT_EQ (reread->getMidiKeyText (dangle), "P1");
    EXPECT_EQ (reread->readDispatchTable().programTarget (1), dangle);

    for (const auto& t : targets)
        EXPECT_EQ (MidiManager::attributeNameToTarget (MidiManager::targetToAttributeName (t)), t);
    // A name with the prefix but no hex digits after it is not decoded and comes back as it is.
    EXPECT_EQ (MidiManager::attributeNameToTarget ("_hex_zz"), "_hex_zz");
}

TEST (MidiMap, DispatchReadersNeverSeeAHalfBuiltTable)
{
    MidiManager::Holder manager (MidiMapSetup { "Concurrent Map Product", {} });
    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // The view stays in a local for as long as the text from it is used. An empty text is
            // accepted because the reader may look before the first key is learned.
            const auto view = manager->readDispatchTable();
            const auto& t = view.controllerTarget (1);
            if (t.isNotEmpty() && ! t.startsWith ("Target"))
                ++badReads;
        }
    });

    // C1 moves round Target0 to Target6 while the reader runs. The last step is i = 99, and 99 % 7
    // = 1, so Target1 holds the key at the end.
    for (int i = 0; i < 100; ++i)
        manager->learnKey ("Target" + juce::String (i % 7), "C1");

    stop = true;
    // Joining comes before the count is checked, so no read is still under way. A std::thread
    // destroyed while joinable would end the program.
    reader.join();
    EXPECT_EQ (badReads.load(), 0);
    EXPECT_EQ (manager->readDispatchTable().controllerTarget (1), "Target" + juce::String (99 % 7));
}
