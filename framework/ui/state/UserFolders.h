#pragma once

#include <juce_core/juce_core.h>

namespace nimbral
{
/** The maker's folder under the user's Documents folder: Documents/"Nimbral DSP".
    Resolved at every call, never cached at load time, so that a HOME set by the process
    (tests, sandboxed hosts) is honoured. */
juce::File makerDocumentsFolder();

/** The product's own folder, Documents/"Nimbral DSP"/<productName>: it holds the MIDI map
    file, the manual and the "Presets" folder. */
juce::File productDocumentsFolder (const juce::String& productName);
}
