/*
 * Gives the host a new Velmar processor, which the caller owns.
 */
#include "products/velmar/VelmarAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmarAudioProcessor();
}
