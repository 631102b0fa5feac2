#pragma once

// The base of every popup panel (preset save and delete, about, tuner, MIDI learn, settings,
// the older preset panels) and the dimming veil an editor lays over its content while a popup
// is open. The owner adds a popup on top of the editor's other children; the quit cross hides
// it and runs onQuit, and whoever shows it runs onOpen. Message thread only.

#include "framework/ui/NimbralWidgets.h"

namespace nimbral::ui
{
class NimbralPopupWindow : public FloatPrecisionComponent
{
public:
    NimbralPopupWindow();
    ~NimbralPopupWindow() override;

    void paint (juce::Graphics&) override;

    /** Runs layoutContent and afterLayout, then rounds the corners and places the quit
        cross at the top right. */
    void resized() override;

    /** Subclasses place their content here, from the float block. */
    virtual void layoutContent() {}
    virtual void afterLayout() {}
    virtual void popupShown() {}

    std::function<void()> onQuit = [] {};
    std::function<void()> onOpen = [] {};

    QuitButton quitButton { "quit" };
    float cornerRadius = 1.0f;

    SharedFontSet fonts;
    SharedColourPalette palette;
    bool hasCustomBackground = false;
    juce::Colour customBackground { 0u };

protected:
    /** The quit cross's side: 0.05 x the parent's width when the parent is taller than wide
        (0.04 x its height otherwise). The older widget generation always sizes it from the
        parent's height and clears this. */
    bool quitButtonFollowsTallParentWidth = true;
};

/** Covers its parent in translucent black; a press of any mouse button runs onClick. */
class NimbralBackgroundVeil : public FloatPrecisionComponent
{
public:
    NimbralBackgroundVeil (bool roundedCorners = false, float cornerFactor = 0.0f);
    ~NimbralBackgroundVeil() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick = [] {};
    bool roundedCorners;
    float cornerFactor;
};
}
