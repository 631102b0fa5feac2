/*
 * Keeps a list at fractional bounds, derives its outline from their width and paints a cut-corner
 * panel behind it.
 */
#include "framework/ui/NimbralListBox.h"

namespace nimbral::ui
{
NimbralListBox::NimbralListBox (const juce::String& componentName, juce::ListBoxModel* model)
    : FloatPrecisionListBox (componentName, model)
{
}

NimbralListBox::~NimbralListBox() = default;

void NimbralListBox::setFloatBounds (float x, float y, float width, float height)
{
    FloatPrecisionListBox::setFloatBounds (x, y, width, height);
    // The cast truncates: a float width of 200 gives 4.2, so 4 pixels, and below about 48 the
    // outline is 0.
    setOutlineThickness ((int) (floatWidth * 0.03f * 0.7f));
}

void NimbralListBox::paint (juce::Graphics& g)
{
    if (! initialUpdateDone)
    {
        // Set before the call, so a paint arriving during updateContent does not start another
        // update.
        initialUpdateDone = true;
        updateContent();
    }

    g.fillAll (palette->popupBackground);

    const auto x = floatX, y = floatY, w = floatWidth, h = floatHeight, k = cornerCut;
    juce::Path outline;
    outline.startNewSubPath (x + k, y);
    outline.lineTo (x + w, y);
    outline.lineTo (x + w, y + h - k);
    outline.lineTo (x + w - k, y + h);
    outline.lineTo (x, y + h);
    outline.lineTo (x, y + k);
    outline.closeSubPath();

    g.setColour ((*palette)[51]);
    g.fillPath (outline);
}
}
