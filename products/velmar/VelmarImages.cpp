/*
 * Hands out the embedded pictures by name through one shared getter. Each picture function passes
 * its own list of names to imageIfAmong, which asks the getter for a listed name and answers any
 * other with an invalid image.
 */
#include "products/velmar/VelmarImages.h"

#include "VelmarImageData.h"

#include <initializer_list>

namespace velmar
{
namespace
{
const nimbral::ui::EmbeddedImageGetter& imageGetter()
{
    // Built at the first request and kept for the process, so later requests share it.
    static const nimbral::ui::EmbeddedImageGetter getter ("velmar", { embeddedImages() });
    return getter;
}

juce::Image imageIfAmong (const juce::String& name, std::initializer_list<const char*> names)
{
    // juce::String compares the text here, not the pointers, and case counts.
    for (const auto* known : names)
        if (name == known)
            return imageGetter().getImage (name);

    return {};
}
}

nimbral::ui::EmbeddedFiles embeddedImages()
{
    return NIMBRAL_EMBEDDED_FILES (VelmarImageData);
}

juce::Image getBackgroundImage (const juce::String& name)
{
    return imageIfAmong (name, { "background" });
}

juce::Image getStandbyImage (const juce::String& name)
{
    return imageIfAmong (name, { "standby_on", "standby_off", "standby_on_down", "standby_off_down" });
}

juce::Image getStripImage (const juce::String& name)
{
    return imageIfAmong (name, { "knob_red", "knob_blue", "fader_red", "fader_white" });
}

juce::Image getMeterImage (const juce::String& name)
{
    return imageIfAmong (name, { "meter_off_1", "meter_on_1", "meter_off_2", "meter_on_2", "meter_off_3", "meter_on_3" });
}
}
