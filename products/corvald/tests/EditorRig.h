#pragma once

// A prepared Mr Corvald processor with its editor open headless, and the helpers the editor
// tests share: setting parameters as a host does, finding controls by name, clicking them.

#include "framework/ui/tests/UiTestHelpers.h"
#include "products/corvald/editor/PelmarkAudioProcessorEditor.h"
#include "products/corvald/tests/CorvaldRig.h"
#include "tests/support/EditorHostFacts.h"
#include "tests/support/Signals.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

namespace corvaldtest
{
using nimbral::test::displayOf;

struct EditorRig
{
    explicit EditorRig (int storedWidth = 1350, NimbralEditorHostFacts facts = displayOf (2560, 1440))
    {
        rig.processor.getStore().lastUIWidth = storedWidth;
        editor = std::make_unique<pelmark::PelmarkAudioProcessorEditor> (rig.processor, facts);
    }

    pelmark::PelmarkAudioProcessor& processor() { return rig.processor; }

    void set (const juce::String& id, float plainValue)   { rig.set (id, plainValue); }
    float value (const juce::String& id)                  { return rig.processor.getParameterTree().getRawParameterValue (id)->load(); }

    /** Lets asynchronous parameter attachments and mailboxes deliver. */
    void pump (int milliseconds = 30)
    {
        nimbral::test::pumpMessages (milliseconds);
        rig.processor.deliverPendingEditorEvents();
    }

    /** Shows a section as a click on its bottom-bar button does. */
    void showSection (int index)
    {
        set (pelmark::ids::sectionSelection, (float) index);
        rig.processor.selectedSection = index;
        editor->updateSectionSelection();
    }

    CorvaldRig rig;
    std::unique_ptr<pelmark::PelmarkAudioProcessorEditor> editor;
};

/** A left click in the middle of a component, through its own handlers. */
inline void click (juce::Component& c, int button = juce::ModifierKeys::leftButtonModifier)
{
    nimbral::test::MouseDriver (c).click (button);
}

/** True when the component and all its parents up to `top` are visible. */
inline bool shownWithin (const juce::Component& c, const juce::Component& top)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (! p->isVisible())
            return false;
        if (p == &top)
            return true;
    }
    return false;
}
}
