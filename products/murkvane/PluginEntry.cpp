/*
 * Hands the plug-in wrapper a new processor, which the wrapper then owns.
 */
#include "products/murkvane/BrackwellProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new murkvane::BrackwellProcessor();
}
