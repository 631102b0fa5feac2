#pragma once

#include <juce_core/juce_core.h>

namespace nimbral::test
{
/** The temporary HOME the test main set up for this run. */
inline juce::File testHome()                { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

/** The Documents folder under the temporary HOME (JUCE's userDocumentsDirectory). */
inline juce::File testDocuments()           { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

/** Runs the message loop for a while so that async calls and timers fire. */
void pumpMessages (int milliseconds);
}
