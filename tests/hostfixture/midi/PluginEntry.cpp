/*
 * Makes the gain processor with its MIDI input switched on.
 */
#include "tests/hostfixture/TestGainProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestGainProcessor (true);
}
