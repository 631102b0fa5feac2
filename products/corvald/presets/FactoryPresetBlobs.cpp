/*
 * Finds a factory preset's embedded bytes by matching the file name built from its 1-based id; an
 * id outside 1 to numFactoryPresets gives nullptr and size 0.
 */
#include "products/corvald/presets/FactoryPresets.h"

#include "CorvaldFactoryPresets.h"

namespace pelmark
{
const char* factoryPresetBlob (int id, int& sizeInBytes)
{
    sizeInBytes = 0;
    if (id < 1 || id > numFactoryPresets)
        return nullptr;

    const auto fileName = factoryPresetFileName (id);
    for (int i = 0; i < CorvaldFactoryPresets::namedResourceListSize; ++i)
        if (fileName == CorvaldFactoryPresets::originalFilenames[i])
            return CorvaldFactoryPresets::getNamedResource (CorvaldFactoryPresets::namedResourceList[i], sizeInBytes);

    return nullptr;
}
}
