#pragma once

// Editors size themselves by the main display: headless tests hand them one of their choice.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"

namespace nimbral::test
{
/** Host facts of a plain host (no VST3 nudge, no host quirks) whose main display's user area
    is width x height pixels. */
inline NimbralEditorHostFacts displayOf (int width, int height)
{
    NimbralEditorHostFacts facts;
    facts.displayUserArea = juce::Rectangle<int> (0, 0, width, height);
    return facts;
}
}
