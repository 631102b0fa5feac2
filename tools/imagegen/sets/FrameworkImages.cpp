// The maker's artwork shared by every product: its logo for dark backgrounds ("bright") and
// for light backgrounds ("dark"), as the about window shows it.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

using namespace nimbral::imagegen;

NIMBRAL_IMAGE_SET (framework)
{
    set.png ("nimbral_logo_bright.png", 700, 104, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawMakerLogo (g, area, colours::ivory);
    });

    set.png ("nimbral_logo_dark.png", 700, 104, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawMakerLogo (g, area, colours::graphite);
    });
}
