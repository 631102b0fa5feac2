#pragma once

// A prepared Tessaro processor with its editor, headless: the editor of a host whose main
// display is given, so that sizes do not depend on the machine.

#include "products/tessaro/editor/NimbralGuitarAudioProcessorEditor.h"
#include "products/tessaro/tests/TessaroLookTestSupport.h"
#include "products/tessaro/tests/TessaroTestSupport.h"
#include "tests/support/EditorHostFacts.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

namespace tessaro::test
{
/** A click as the player makes it, delivered. */
inline void pressButton (juce::Button& button)
{
    button.triggerClick();
    nimbral::test::pumpMessages (5);
}

struct EditorRig
{
    explicit EditorRig (bool prepare = true, int storedWidth = 1750,
                        NimbralEditorHostFacts facts = nimbral::test::displayOf (2560, 1400))
    {
        if (prepare)
        {
            EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 256, 2, 2));
            tessaro::test::settle (processor, 256, 4);
        }
        processor.uiWidth = storedWidth;
        open (facts);
    }

    ~EditorRig()
    {
        close();
    }

    void open (NimbralEditorHostFacts facts = nimbral::test::displayOf (2560, 1400))
    {
        editor = std::make_unique<NimbralGuitarAudioProcessorEditor> (processor, facts);
        refusedNames.clear();
        editor->onPresetNameRefused = [this] (const juce::String& name) { refusedNames.add (name); };
    }

    void close()
    {
        if (editor == nullptr)
            return;
        finishAnimations();
        editor.reset();
        nimbral::test::pumpMessages (5);
    }

    void set (const juce::String& id, float plain) { tessaro::test::set (processor, id, plain); }
    float get (const juce::String& id) { return tessaro::test::get (processor, id); }

    /** Lets the message loop deliver what the editor and the processor posted. */
    void settle (int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i)
        {
            nimbral::test::pumpMessages (10);
            processor.deliverPendingEditorNotifications();
        }
        nimbral::test::pumpMessages (10);
    }

    /** Processes blocks of a signal and lets the message thread run. */
    void play (const std::function<float (int)>& signal, int blocks, int blockSize = 256)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, signal (b * blockSize + i)), buffer.setSample (1, i, buffer.getSample (0, i));
            processor.processBlock (buffer, midi);
            if (b % 4 == 3)
                nimbral::test::pumpMessages (2);
        }
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    /** Ends every running component animation at its target. */
    void finishAnimations()
    {
        if (editor == nullptr)
            return;
        auto& animator = juce::Desktop::getInstance().getAnimator();
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                animator.cancelAnimation (child, true);
                visit (*child);
            }
        };
        visit (*editor);
    }

    juce::Image snapshot() { return nimbral::test::renderComponent (*editor); }

    NimbralGuitarAudioProcessor processor;
    std::unique_ptr<NimbralGuitarAudioProcessorEditor> editor;
    juce::StringArray refusedNames;
};
}
