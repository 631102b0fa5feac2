// Writes Murkvane's 26 factory presets as state blobs, in list order: factory_preset_00.bin
// to factory_preset_25.bin. Each is the framework's blob of the preset's state (root
// PARAMETERS, PresetName, one PARAM per parameter ordered by ID) followed by a line feed.
// The values are the product's table (products/murkvane/MurkvaneFactoryPresets.cpp).
//
// Usage: murkvane_presetgen <output folder>

#include "framework/ui/state/StateBlob.h"
#include "products/murkvane/MurkvaneFactoryPresets.h"
#include "tools/irgen/IrGen.h"

int main (int argc, char** argv)
{
    return nimbral::irgen::runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        const auto& presets = murkvane::factoryPresetTable();
        for (size_t i = 0; i < presets.size(); ++i)
        {
            auto blob = nimbral::StateBlob::write (*murkvane::createFactoryPresetState (presets[i]));
            blob.append ("\n", 1);

            const auto file = outDir.getChildFile (juce::String::formatted ("factory_preset_%02d.bin", (int) i));
            if (! file.replaceWithData (blob.getData(), blob.getSize()))
                return false;
        }
        return true;
    });
}
