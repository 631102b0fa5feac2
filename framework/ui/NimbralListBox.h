#pragma once

// The framework's list box: a JUCE ListBox placed at fractional coordinates that paints its
// own background (a panel with its top-left and bottom-right corners cut). Subclasses supply
// the list model. Message thread only.

#include "framework/ui/ColourPalette.h"
#include "framework/ui/FloatPrecision.h"

namespace nimbral::ui
{
class NimbralListBox : public FloatPrecisionListBox
{
public:
    explicit NimbralListBox (const juce::String& componentName = {}, juce::ListBoxModel* model = nullptr);
    ~NimbralListBox() override;

    /** Places the list and sets its outline to int (float width x 0.03 x 0.7) pixels. */
    void setFloatBounds (float x, float y, float width, float height);

    /** The first paint updates the list's content once. */
    void paint (juce::Graphics&) override;

    float cornerCut = 1.0f;
    SharedColourPalette palette;
    bool initialUpdateDone = false;
};
}
