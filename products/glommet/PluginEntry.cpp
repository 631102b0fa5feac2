/*
 * Gives the plugin wrapper a newly allocated processor, which the caller owns.
 */
#include "products/glommet/NimbralBassAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new glommet::NimbralBassAudioProcessor();
}
