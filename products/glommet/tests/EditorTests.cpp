// Glommet's editor, headless: its size and layout, the solo rule, the cabinet file choice,
// the factory and user presets with the modified marker, the preset bar under simulated
// clicks, and what a restored state shows.

#include "products/glommet/tests/EditorFixture.h"
#include "tests/support/ButtonFaces.h"

#include <thread>

using namespace glommet;
using namespace glommet::test;
using nimbral::test::MouseDriver;

namespace
{
juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

const FactoryPreset& factory (int id) { return factoryPresets()[(size_t) id - 1]; }

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
}

//==============================================================================
TEST (GlommetEditor, OpensAtTheStoredWidthWithinTheDisplayAndTheLimitsAndKeepsItsSize)
{
    struct Case { int stored, displayWidth, displayHeight, width, height; };
    const Case cases[] = {
        { 1200, 1920, 1080, 1200, 516 },
        { 3000, 1920, 1080, 1824, 784 },    // 95 % of the display's width
        { 500, 1920, 1080, 1000, 430 },     // the minimum width
        { 100000, 4000, 3000, 3488, 1499 }, // the largest height the limits allow
        { -7, 1920, 1080, 1000, 430 },      // a damaged state
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored) + " on " + juce::String (c.displayWidth));
        EditorRig rig (c.stored, displayOf (c.displayWidth, c.displayHeight));
        EXPECT_EQ (rig.editor->getWidth(), c.width);
        EXPECT_EQ (rig.editor->getHeight(), c.height);
        EXPECT_EQ (rig.processor.uiWidth, c.width);
        EXPECT_TRUE (rig.editor->isResizable());
    }

    // A host's resize keeps the aspect; the size is left for the state and the next editor.
    EditorRig rig;
    rig.editor->setSize (1600, 300);
    EXPECT_EQ (rig.editor->getWidth(), 1600);
    EXPECT_EQ (rig.editor->getHeight(), 688);
    EXPECT_EQ (rig.processor.uiWidth, 1600);
    EXPECT_EQ (rig.processor.uiHeight, 688);
    rig.editor.reset();
    rig.open();
    EXPECT_EQ (rig.editor->getWidth(), 1600);
}

TEST (GlommetEditor, SectionsAndHeaderButtonsSitWhereTheLayoutPutsThemAtGivenWidths)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> input, treble, bass, output, centre, presets;
    };
    const Case cases[] = {
        { 1200, rect (15, 20, 168, 479), rect (198, 20, 802, 232), rect (198, 268, 802, 232), rect (1016, 20, 168, 479),
          rect (434, 213, 330, 128), rect (434, 458, 330, 55) },
        { 1000, rect (12, 17, 140, 399), rect (165, 17, 668, 193), rect (165, 223, 668, 193), rect (847, 17, 140, 399),
          rect (362, 177, 275, 106), rect (362, 382, 275, 46) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        EditorRig rig (c.width);
        auto& e = *rig.editor;
        EXPECT_EQ (e.inputSection.getBounds(), c.input);
        EXPECT_EQ (e.trebleSection.getBounds(), c.treble);
        EXPECT_EQ (e.bassSection.getBounds(), c.bass);
        EXPECT_EQ (e.outputSection.getBounds(), c.output);
        EXPECT_EQ (e.centerSection.getBounds(), c.centre);
        EXPECT_EQ (e.presetsSection.getBounds(), c.presets);

        // The plates' rims are 0.03 of the editor's height.
        const auto h = (float) e.getHeight();
        EXPECT_FLOAT_EQ (e.centerSection.borderThickness, 0.03f * h);
        EXPECT_FLOAT_EQ (e.presetsSection.borderThickness, 0.03f * h);

        // Header: ABOUT and MANUAL from the left, TUNER at the right, all 0.038 H high in the
        // 0.04 H band; no SETTINGS outside the standalone program.
        const auto button = 0.038f * h;
        EXPECT_NEAR (e.aboutButton.floatWidth, 2.5f * button, 1.0e-3f);
        EXPECT_EQ (e.aboutButton.getX(), (int) (0.03f * h));
        EXPECT_NEAR ((float) e.manualButton.getX() + e.manualButton.floatX, 0.03f * h + 3.05f * button, 1.0e-2f);
        EXPECT_NEAR ((float) e.tunerButton.getX() + e.tunerButton.floatX + e.tunerButton.floatWidth,
                     (float) c.width - 0.55f * button, 1.0e-2f);
        EXPECT_TRUE (e.aboutButton.isVisible() && e.tunerButton.isVisible() && e.manualButton.isVisible());
        EXPECT_FALSE (e.settingsButton.isVisible());
    }
}

TEST (GlommetEditor, SoloButtonsPlayOneBandOrBoth)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& treble = e.trebleSection.soloButton;
    auto& bass = e.bassSection.soloButton;

    struct Case { bool treblePressed, bassPressed, trebleHeard, bassHeard; };
    const Case cases[] = { { false, false, true, true }, { true, false, true, false }, { false, true, false, true },
                           { true, true, true, true } };
    for (const auto& c : cases)
    {
        treble.setToggleState (c.treblePressed, juce::dontSendNotification);
        bass.setToggleState (! c.bassPressed, juce::dontSendNotification);
        MouseDriver (bass).click();   // toggles it to the wanted state and tells the editor
        EXPECT_EQ (bass.getToggleState(), c.bassPressed);
        EXPECT_EQ (rig.processor.trebleBandEnabled.load(), c.trebleHeard);
        EXPECT_EQ (rig.processor.bassBandEnabled.load(), c.bassHeard);
    }

    // A processor playing only its bass band opens an editor with the bass solo pressed.
    rig.editor.reset();
    rig.processor.trebleBandEnabled = false;
    rig.processor.bassBandEnabled = true;
    rig.open();
    EXPECT_TRUE (rig.editor->bassSection.soloButton.getToggleState());
    EXPECT_FALSE (rig.editor->trebleSection.soloButton.getToggleState());
}

TEST (GlommetEditor, AChosenCabinetFileIsNamedByItsFileNameAndLoadedAsResponseFour)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;

    // Before any choice the chooser opens in Documents, as the other products' do.
    EXPECT_EQ (e.impulseResponseStartFolder(), nimbral::test::testDocuments());

    // Not a WAV file: nothing changes.
    const auto junk = nimbral::test::testHome().getChildFile ("not a response.wav");
    junk.replaceWithText ("hello");
    e.customImpulseResponseChosen (junk);
    EXPECT_EQ (p.customIRFile, juce::File());
    EXPECT_FALSE (p.isUsingCustomIR);
    EXPECT_EQ (e.trebleSection.irCustom.getName(), "CUSTOM");

    // A folder of that name is no file either.
    const auto folder = nimbral::test::testHome().getChildFile ("folder.wav");
    folder.createDirectory();
    e.customImpulseResponseChosen (folder);
    EXPECT_EQ (p.customIRFile, juce::File());

    // The name is the file's name without its extension, whatever the path holds.
    const auto file = writeWavFile ("My.Bass Cab.wav", testResponse (1, 400), 48000.0);
    e.customImpulseResponseChosen (file);
    EXPECT_EQ (p.customIRFile, file);
    EXPECT_EQ (p.pickedIRName, "My.Bass Cab");
    EXPECT_TRUE (p.isUsingCustomIR);
    EXPECT_EQ (e.trebleSection.irCustom.getName(), "My.Bass Cab");
    EXPECT_EQ (e.impulseResponseStartFolder(), file.getParentDirectory());

    // The CUSTOM button is clicked on the message loop: response 4, the user's file.
    rig.settle();
    EXPECT_EQ (p.chosenIR.load(), 4);
    EXPECT_EQ (rig.get ("iRValue"), 4.0f);
    EXPECT_TRUE (e.trebleSection.irCustom.getToggleState());
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::user);
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 400);

    // A response whose folder has gone opens the chooser in Documents again.
    p.customIRFile = nimbral::test::testHome().getChildFile ("gone").getChildFile ("cab.wav");
    EXPECT_EQ (e.impulseResponseStartFolder(), nimbral::test::testDocuments());
}

//==============================================================================
TEST (GlommetPresets, EveryFactoryPresetLoadsItsValuesResetsTheRestAndPlaysFinite)
{
    freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;

    // The box: twelve factory presets under their headings, "Base" while none is chosen.
    EXPECT_EQ (rig.box().getSelectedId(), 0);
    EXPECT_EQ (rig.box().getTextWhenNothingSelected(), "Base");
    EXPECT_EQ (rig.box().getNumItems(), 12);
    EXPECT_EQ (rig.box().getItemText (10), utf8 ("D\xc3\xa4ngle"));

    for (int id = 1; id <= 12; ++id)
    {
        const auto& preset = factory (id);
        SCOPED_TRACE (utf8 (preset.name));

        // Values every preset must replace, listed or not.
        for (const auto& [pid, value] : { std::pair<const char*, float> { "splitFrequency", 555.0f }, { "trebleMix", 20.0f },
                                          { "hotDrive", 1.0f }, { "tuner-pitch", 450.0f }, { "bassGrowl", 9.0f } })
            rig.set (pid, value);

        rig.choose (id);
        EXPECT_EQ (rig.processor.selectedPresetId, id);
        EXPECT_EQ (rig.box().getText(), utf8 (preset.name));
        EXPECT_FALSE (rig.processor.isPresetChanged.load());

        for (int i = 0; i < numPresetParameters; ++i)
        {
            const auto& row = parameterTable[i];
            const auto expected = std::isnan (preset.values[(size_t) i]) ? row.defaultValue : preset.values[(size_t) i];
            EXPECT_NEAR (rig.get (row.id), expected, 1.0e-4f) << row.id;
        }
        EXPECT_EQ (rig.get ("tuner-pitch"), 440.0f);

        // Its own cabinet response, named on the CUSTOM button.
        const auto own = utf8 (preset.responseName);
        EXPECT_EQ (rig.processor.pickedIRName, own);
        EXPECT_EQ (e.trebleSection.irCustom.getName(),
                   own.isEmpty() ? juce::String ("CUSTOM") : (id == 11 ? utf8 ("D\xc3\xa4ngle") : utf8 (preset.name)));
        EXPECT_EQ (e.trebleSection.impulseResponseButtons[(size_t) (int) preset.values[7] - 1]->getToggleState(), true);
        EXPECT_EQ (e.trebleSection.driveDots[(size_t) (int) preset.values[6] - 1]->getToggleState(), true);
        if (own.isNotEmpty())
            EXPECT_EQ (rig.processor.chosenIR.load(), 4);

        // Factory presets cannot be deleted.
        EXPECT_FALSE (e.presetsSection.deleteButton.isEnabled());

        auto signal = nimbral::test::makeNoise (2, 4096, 0.5f, id);
        render (rig.processor, signal, 256);
        EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal));
    }

    // "Dängle" plays the response named without its diaeresis.
    rig.choose (11);
    EXPECT_EQ (rig.processor.getCabinetSource(), CabinetSource::dangle);
}

TEST (GlommetPresets, UserPresetsAreSavedListedInOrderOfCreationLoadedAndDeleted)
{
    const auto folder = freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;

    rig.set ("inputGain", 5.0f);
    e.savePreset ("Zeta");
    nimbral::test::pumpMessages (20);   // a creation time of its own for each file
    rig.set ("inputGain", -3.0f);
    rig.set ("blend", 70.0f);
    e.savePreset ("Alpha");

    // Newest last, not alphabetical; the saved one is chosen without being loaded again.
    EXPECT_EQ (rig.processor.userPresetNames, juce::StringArray ({ "Zeta", "Alpha" }));
    EXPECT_EQ (rig.box().getItemText (12), "Zeta");
    EXPECT_EQ (rig.box().getItemText (13), "Alpha");
    EXPECT_EQ (rig.processor.selectedPresetId, 14);
    EXPECT_EQ (rig.box().getText(), "Alpha");
    EXPECT_TRUE (e.presetsSection.deleteButton.isEnabled());

    // The file: XML text with the default header and CR LF line ends, the parameters and the
    // picked response name.
    const auto text = folder.getChildFile ("Alpha.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("pickedIRName"), "CUSTOM");
    EXPECT_FALSE (xml->hasAttribute ("AudioFile"));

    rig.choose (13);
    EXPECT_EQ (rig.get ("inputGain"), 5.0f);
    EXPECT_EQ (rig.get ("blend"), 50.0f);   // not changed when Zeta was saved
    rig.choose (14);
    EXPECT_EQ (rig.get ("inputGain"), -3.0f);
    EXPECT_EQ (rig.get ("blend"), 70.0f);

    // A file the user put there among them (a later creation) and a file that is no preset.
    folder.getChildFile ("Broken.xml").replaceWithText ("<not a preset");
    folder.getChildFile ("notes.txt").replaceWithText ("ignored");
    folder.getChildFile ("sub.xml").createDirectory();
    e.refreshPresetList (juce::dontSendNotification);
    EXPECT_EQ (rig.processor.userPresetNames, juce::StringArray ({ "Zeta", "Alpha", "Broken" }));
    rig.set ("inputGain", 1.0f);
    rig.choose (15);   // loads nothing
    EXPECT_EQ (rig.get ("inputGain"), 1.0f);

    // Replacing a preset keeps one entry and chooses it where it now stands.
    rig.set ("inputGain", 2.0f);
    e.savePreset ("Zeta");
    EXPECT_EQ (rig.processor.userPresetNames, juce::StringArray ({ "Alpha", "Broken", "Zeta" }));
    EXPECT_EQ (rig.processor.selectedPresetId, 15);
    EXPECT_EQ (rig.box().getText(), "Zeta");

    // Deleting the chosen preset removes its file and moves to the one before it.
    e.removeCurrentPreset();
    rig.settle();
    EXPECT_FALSE (folder.getChildFile ("Zeta.xml").exists());
    EXPECT_EQ (rig.processor.userPresetNames, juce::StringArray ({ "Alpha", "Broken" }));
    EXPECT_EQ (rig.processor.selectedPresetId, 14);
    EXPECT_EQ (rig.box().getText(), "Broken");

    // Saved presets are there for the next editor too.
    rig.editor.reset();
    rig.open();
    EXPECT_EQ (rig.editor->presetsSection.presetList.getNumItems(), 14);
}

TEST (GlommetPresets, NamesThatCouldNeverBeLoadedAgainAreRefusedAtSave)
{
    const auto folder = freshPresetsFolder();
    EditorRig rig;

    for (const auto* name : { "Best*", "*", "", "   ", "../outside", "a/b", "back\\slash", "..", "." })
    {
        SCOPED_TRACE (name);
        rig.refusedNames.clear();
        rig.editor->savePreset (name);
        EXPECT_EQ (rig.refusedNames, juce::StringArray (name));
    }

    EXPECT_EQ (juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories), juce::RangedDirectoryIterator());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("outside.xml").exists());
    EXPECT_TRUE (rig.processor.userPresetNames.isEmpty());

    // A file with "*" in its name (legal here) is never listed: choosing it could not load it.
    folder.getChildFile ("Star*.xml").replaceWithText ("<PARAMETERS/>");
    rig.editor->refreshPresetList (juce::dontSendNotification);
    EXPECT_TRUE (rig.processor.userPresetNames.isEmpty());
}

TEST (GlommetPresets, ChangesAfterALoadMarkThePresetOnceFromAnyThread)
{
    freshPresetsFolder();
    EditorRig rig;
    rig.choose (8);
    EXPECT_EQ (rig.box().getText(), "Lemur");

    // Host automation on another thread: the marker follows on the message thread.
    std::thread automation ([&rig] { setParameter (rig.processor, "blend", 20.0f); });
    automation.join();
    EXPECT_TRUE (nimbral::test::pumpMessagesUntil ([&rig] { return rig.box().getText() == "Lemur*"; }))
        << "no marker within " << nimbral::test::eventDeadlineMs / 1000 << " s: " << rig.box().getText();
    rig.settle();
    EXPECT_TRUE (rig.processor.isPresetChanged.load());
    // The marker's own notification loads nothing.
    EXPECT_EQ (rig.get ("blend"), 20.0f);

    // Stepping goes from the preset the marker belongs to.
    MouseDriver (rig.editor->presetsSection.nextButton).click();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 9);
    EXPECT_EQ (rig.box().getText(), "Red Zeppelin");
    EXPECT_EQ (rig.get ("blend"), 35.0f);

    // A change posted from the audio side while the editor closes reaches nothing of it.
    std::thread late ([&rig] { setParameter (rig.processor, "blend", 60.0f); });
    late.join();
    rig.editor.reset();
    rig.settle();
    EXPECT_TRUE (rig.processor.isPresetChanged.load());

    // The next editor shows the marker without loading anything.
    rig.open();
    rig.settle();
    EXPECT_EQ (rig.box().getText(), "Red Zeppelin*");
    EXPECT_EQ (rig.get ("blend"), 60.0f);
}

TEST (GlommetPresets, PreviousAndNextWrapAroundTheFactoryAndUserPresets)
{
    freshPresetsFolder();
    EditorRig rig;
    auto& section = rig.editor->presetsSection;

    rig.choose (12);
    MouseDriver (section.nextButton).click();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 1);
    EXPECT_EQ (rig.box().getText(), "Primal");

    MouseDriver (section.previousButton).click();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 12);

    // With a user preset the list is one longer; from no preset the steps start at the ends.
    rig.editor->savePreset ("Mine");
    EXPECT_EQ (rig.processor.selectedPresetId, 13);
    MouseDriver (section.nextButton).click();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 1);
    MouseDriver (section.previousButton).click();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 13);
    EXPECT_EQ (rig.box().getText(), "Mine");

    rig.processor.selectedPresetId = 0;
    rig.editor->selectAdjacentPreset (false);
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId, 13);
}

TEST (GlommetPresets, ARestoredModifiedStateIsShownWithItsMarkerAndTheNextChoiceLoads)
{
    freshPresetsFolder();
    EditorRig rig;
    rig.editor.reset();

    // A state saved with "Lemur" modified.
    rig.processor.selectedPresetId = 8;
    rig.processor.isPresetChanged = true;
    rig.set ("blend", 12.0f);
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    NimbralBassAudioProcessor restored;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (restored, 48000.0, 256, 2, 2));
    restored.setStateInformation (state.getData(), (int) state.getSize());
    NimbralBassAudioProcessorEditor editor (restored, displayOf (1920, 1080));
    rig.settle();

    auto& box = editor.presetsSection.presetList;
    EXPECT_EQ (box.getText(), "Lemur*");
    EXPECT_EQ (restored.parameters.getRawParameterValue ("blend")->load(), 12.0f);
    EXPECT_FALSE (restored.stateRestored.load());

    box.setSelectedId (8, juce::sendNotificationAsync);
    rig.settle();
    EXPECT_EQ (box.getText(), "Lemur");
    EXPECT_EQ (restored.parameters.getRawParameterValue ("blend")->load(), 50.0f);

    // A state restored while the editor is open is shown at the next tick.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    editor.timerCallback();
    rig.settle();
    EXPECT_EQ (box.getText(), "Lemur*");
    EXPECT_EQ (restored.parameters.getRawParameterValue ("blend")->load(), 12.0f);
}

TEST (GlommetPresets, DeleteFadesWhileAFactoryPresetIsChosen)
{
    freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;
    auto& remove = e.presetsSection.deleteButton;

    rig.choose (3);
    ASSERT_FALSE (remove.isEnabled());
    const auto onFactory = nimbral::test::standOut (e, remove);

    // Saved through the SAVE panel as the player's own preset.
    MouseDriver (e.presetsSection.saveButton).click();
    ASSERT_NE (e.savePanel, nullptr);
    ASSERT_TRUE (e.savePanel->isVisible());
    e.savePanel->nameEditor.setText ("Faded");
    MouseDriver (e.savePanel->actionButton).click();
    rig.settle();
    ASSERT_EQ (rig.box().getText(), "Faded");
    ASSERT_TRUE (remove.isEnabled());
    EXPECT_TRUE (nimbral::test::fainter (onFactory, nimbral::test::standOut (e, remove)));
}

//==============================================================================
TEST (GlommetPresetsSection, EachButtonCallsOnlyItsOwnCallbackAndDeleteWaitsToBeEnabled)
{
    NimbralBassAudioProcessor processor;
    PresetsSection section (processor.parameters);
    section.setSize (330, 56);

    EXPECT_FALSE (section.deleteButton.isEnabled());
    for (auto* b : { &section.previousButton, &section.nextButton, &section.saveButton })
        EXPECT_TRUE (b->isEnabled());

    // Nothing assigned: clicks do nothing.
    for (auto* b : { &section.previousButton, &section.nextButton, &section.saveButton })
        MouseDriver (*b).click();

    juce::StringArray calls;
    section.onSaveClicked = [&] { calls.add ("save"); };
    section.onDeleteClicked = [&] { calls.add ("delete"); };
    section.onPreviousClicked = [&] { calls.add ("previous"); };
    section.onNextClicked = [&] { calls.add ("next"); };

    MouseDriver (section.deleteButton).click();
    EXPECT_TRUE (calls.isEmpty());

    section.deleteButton.setEnabled (true);
    for (auto* b : { &section.previousButton, &section.nextButton, &section.saveButton, &section.deleteButton })
    {
        calls.clear();
        MouseDriver (*b).click();
        EXPECT_EQ (calls, juce::StringArray (b->getName()));
    }
}

TEST (GlommetPresetsSection, ControlsShrinkWithAThickerRim)
{
    NimbralBassAudioProcessor processor;
    PresetsSection section (processor.parameters);

    struct Case { int width, height; float border; };
    for (const auto& c : { Case { 330, 56, 1.0f }, Case { 330, 56, 15.48f }, Case { 600, 80, 20.0f } })
    {
        section.borderThickness = c.border;
        section.setSize (c.width, c.height);
        section.resized();

        const auto inner = (float) c.height - 2.0f * c.border;
        const auto bs = 0.75f * inner;
        const auto gap = (inner - bs) * 0.5f;
        for (auto* b : { &section.previousButton, &section.nextButton, &section.saveButton, &section.deleteButton })
        {
            EXPECT_EQ (b->getWidth(), (int) bs);
            EXPECT_EQ (b->getHeight(), (int) bs);
        }
        EXPECT_EQ (section.presetList.getHeight(), (int) (0.85f * inner));
        EXPECT_NEAR (section.presetList.getBounds().getCentreX(), c.width / 2, 1);

        // delete, previous | box | next, save.
        EXPECT_EQ (section.deleteButton.getX(), (int) (c.border + gap));
        EXPECT_LT (section.previousButton.getRight(), section.presetList.getX());
        EXPECT_GT (section.nextButton.getX(), section.presetList.getRight());
        EXPECT_EQ (section.saveButton.getX(), (int) ((float) c.width - c.border - 2.0f * (gap + bs) + (gap + bs)));
    }
}
