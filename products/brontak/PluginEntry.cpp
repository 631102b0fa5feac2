/*
 * Gives JUCE's plug-in wrapper a new processor, which the wrapper then owns.
 */
#include "products/brontak/BrontakProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new brontak::BrontakProcessor();
}
