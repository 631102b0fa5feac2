/*
 * Each EditorRig readies a processor at 48 kHz with 256-sample blocks and opens an editor on it
 * from made-up host facts, so a test picks the display and wrapper without a real host. Tests then
 * change parameters in plain units, run the message loop with pump() where JUCE delivers a change
 * later, and measure controls in the editor's own coordinates.
 */
#pragma once

// A prepared Brontak processor with its editor open on a display of a chosen size, and the
// small helpers the editor tests share.

#include <gtest/gtest.h>

#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/RectangleChecks.h"
#include "tests/support/TestHome.h"
#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/editor/BrontakEditor.h"

#include <memory>

namespace brontak::test
{
inline NimbralEditorHostFacts displayOf (int width, int height, bool vst3 = false)
{
    NimbralEditorHostFacts facts;
    facts.displayUserArea = juce::Rectangle<int> (0, 0, width, height);
    facts.isVst3 = vst3;
    return facts;
}

struct EditorRig
{
    explicit EditorRig (NimbralEditorHostFacts facts = displayOf (1920, 1080), int storedWidth = 0)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        // Has to come before open(), since the editor takes its opening width from this value; 0
        // leaves the processor's own default in place.
        if (storedWidth > 0)
            processor.getPluginStateManager().lastUIWidth = storedWidth;
        open (facts);
    }

    void open (NimbralEditorHostFacts facts = displayOf (1920, 1080))
    {
        // Destroys the old editor first; assigning alone would build the new one while the old one
        // was still attached to the processor.
        editor.reset();
        editor = std::make_unique<BrontakEditor> (processor, facts);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float plain (const juce::String& id)    { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void set (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    /** Runs what JUCE queued for the message thread (attachments, async clicks). */
    static void pump (int milliseconds = 20)
    {
        nimbral::test::pumpMessages (milliseconds);
    }

    BrontakProcessor processor;
    // Declared after the processor, so it is destroyed before the processor it refers to.
    std::unique_ptr<BrontakEditor> editor;
};

/** A component's exact rectangle in the editor's coordinates. */
template <typename Control>
juce::Rectangle<float> inEditor (const Control& control, const juce::Component& editor)
{
    const auto origin = editor.getLocalPoint (control.getParentComponent(), juce::Point<int>());
    return exactBoundsOf (control).translated ((float) origin.x, (float) origin.y);
}

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, int button, bool dragged = false)
{
    // Position and mouse-down point are the same, so the event reports no distance moved even when
    // dragged is set.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (button), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                             dragged);
}
}
