#include "framework/ui/state/UserFolders.h"

namespace nimbral
{
juce::File makerDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Nimbral DSP");
}

juce::File productDocumentsFolder (const juce::String& productName)
{
    return makerDocumentsFolder().getChildFile (productName);
}
}
