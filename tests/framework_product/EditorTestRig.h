#pragma once

#include "FrameworkTestEditor.h"
#include "ProductTestHelpers.h"

#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/RectangleChecks.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace frameworkproduct
{
/** A display of 1920 x 1080 and no particular wrapper or host. */
inline NimbralEditorHostFacts desktopFacts()
{
    NimbralEditorHostFacts facts;
    facts.displayUserArea = juce::Rectangle<int> (0, 0, 1920, 1080);
    return facts;
}

/** A prepared test product (stereo, 48 kHz, 256 samples) and its editor. Each rig names its
    own product, so that MIDI maps and presets stay apart. */
template <typename Editor = FrameworkTestEditor>
struct EditorRig
{
    template <typename... EditorArgs>
    explicit EditorRig (const juce::String& product, EditorArgs&&... editorArgs)
        : processor (product)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<Editor> (processor, std::forward<EditorArgs> (editorArgs)...);
    }

    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent (m, position++);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    /** Hands what the audio thread queued to the message thread now. */
    void deliver() { processor.deliverPendingEditorEvents(); }

    static void click (juce::Component& c) { nimbral::test::MouseDriver (c).click(); }

    MidiManager& map() { return *processor.getMidiManager(); }
    juce::String mapFileText() { return map().getMapFile().loadFileAsString(); }

    FrameworkTestProcessor processor;
    std::unique_ptr<Editor> editor;
    juce::AudioBuffer<float> buffer { 2, 256 };
};

/** A component's exact rectangle in its parent's coordinates. */
inline juce::Rectangle<float> exactBounds (const nimbral::ui::FloatBlock& block, const juce::Component& c)
{
    return { (float) c.getX() + block.floatX, (float) c.getY() + block.floatY, block.floatWidth, block.floatHeight };
}
}
