/*
 * Gives the host a new Tessaro processor, which it then owns.
 */
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessaro::NimbralGuitarAudioProcessor();
}
