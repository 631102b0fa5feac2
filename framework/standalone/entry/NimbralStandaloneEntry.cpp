// The program entry of every product built with CUSTOM_STANDALONE. It is compiled into the
// product's standalone target only (never into the framework library or the plug-ins): JUCE's
// custom-standalone switch makes the program provide juce_CreateApplication, and this one
// runs the product's createPluginFilter in the framework's shell, with the program-table row
// picked by the product's name.

#include "framework/standalone/NimbralStandaloneFilterApp.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
class ProductStandaloneApp final : public NimbralStandaloneFilterApp
{
public:
    ProductStandaloneApp()
        : NimbralStandaloneFilterApp (NimbralStandaloneProgram::forProduct (
              juce::CharPointer_UTF8 (JucePlugin_Name), JucePlugin_VersionString,
              [] { return createPluginFilter(); }))
    {
    }
};
}

JUCE_CREATE_APPLICATION_DEFINE (ProductStandaloneApp)
