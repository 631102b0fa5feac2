#pragma once

// A prepared Glommet processor with its editor, headless: the editor of a host whose main
// display is given, so that sizes do not depend on the machine.

#include "framework/ui/tests/UiTestHelpers.h"
#include "products/glommet/editor/GlommetPresets.h"
#include "products/glommet/editor/NimbralBassAudioProcessorEditor.h"
#include "products/glommet/tests/GlommetFixture.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace glommet::test
{
inline NimbralEditorHostFacts displayOf (int width, int height)
{
    NimbralEditorHostFacts facts;
    facts.displayUserArea = juce::Rectangle<int> (0, 0, width, height);
    return facts;
}

/** The presets folder emptied. */
inline juce::File freshPresetsFolder()
{
    auto folder = getPresetsFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

struct EditorRig
{
    explicit EditorRig (int storedWidth = 1200, NimbralEditorHostFacts facts = displayOf (1920, 1080))
    {
        EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 256, 2, 2));
        processor.uiWidth = storedWidth;
        open (facts);
    }

    void open (NimbralEditorHostFacts facts = displayOf (1920, 1080))
    {
        editor = std::make_unique<NimbralBassAudioProcessorEditor> (processor, facts);
        refusedNames.clear();
        editor->onPresetNameRefused = [this] (const juce::String& name) { refusedNames.add (name); };
    }

    void set (const juce::String& id, float value) { setParameter (processor, id, value); }

    float get (const juce::String& id) const
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    /** The preset box's user selection, as picking it from the menu does (the box tells its
        listener on the message loop). */
    void choose (int id)
    {
        box().setSelectedId (id, juce::sendNotificationAsync);
        settle();
    }

    /** Lets the message loop deliver what the editor and the processor posted, and waits for
        the cabinet to follow "iRValue": the processor reloads it from a timer of its own on
        the message thread, which a loaded machine may hold back for long. */
    void settle()
    {
        nimbral::test::pumpMessages (30);
        processor.deliverPendingEditorEvents();
        EXPECT_TRUE (nimbral::test::pumpMessagesUntil ([this] { return processor.chosenIR.load() == (int) get ("iRValue"); }))
            << "the cabinet did not follow iRValue = " << get ("iRValue") << " within "
            << nimbral::test::eventDeadlineMs / 1000 << " s (chosenIR is " << processor.chosenIR.load() << ")";
        nimbral::test::pumpMessages (10);
    }

    juce::ComboBox& box() { return editor->presetsSection.presetList; }

    NimbralBassAudioProcessor processor;
    std::unique_ptr<NimbralBassAudioProcessorEditor> editor;
    juce::StringArray refusedNames;
};
}
