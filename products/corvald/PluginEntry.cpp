/*
 * Hands the host a new processor, which it then owns.
 */
#include "products/corvald/processor/PelmarkAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new pelmark::PelmarkAudioProcessor();
}
