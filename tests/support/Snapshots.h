#pragma once

// Editor snapshots a person can look at: when NIMBRAL_SNAPSHOT_DIR names a folder, the tests
// that render an editor or a widget gallery keep their pictures there as PNG files.

#include <juce_graphics/juce_graphics.h>

namespace nimbral::test
{
/** Writes the image as <NIMBRAL_SNAPSHOT_DIR>/<name> (".png" is added when missing); does
    nothing when the variable is unset or empty. */
void keepSnapshot (const juce::Image& image, const juce::String& name);

/** The share of the image (0..1) covered by its most common exact colour: a picture that is
    mostly one flat colour has an unpainted or blank area. */
double largestFlatColourShare (const juce::Image& image);
}
