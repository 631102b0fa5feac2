#pragma once

#include "framework/ui/presets/PresetManagerComponent.h"
#include "products/murkvane/MurkvaneFactoryPresets.h"

namespace murkvane
{
/** Murkvane's preset browser: the categorised framework browser with the factory categories
    "Insert" and "Send", the product's pictures on PREVIOUS, NEXT, SAVE and DELETE (faded while
    the button cannot be used), and a row that grows from the left edge with the height (UNDO
    and REDO are not shown).

    Threads: message thread only. */
class PluginPresetManagerComponent : public PresetManagerComponent
{
public:
    PluginPresetManagerComponent (juce::Component* parent, StateAndPresetManager& manager, bool compact);
    ~PluginPresetManagerComponent() override;

    /** With s = 0.8 h and g = 0.35 s: PREVIOUS at x + g, the list after it (9.9 x 0.95 h
        wide), NEXT, then SAVE 1.5 g and DELETE 1.2 g further on; buttons s by s. */
    void layoutControls() override;

    /** "Insert" and "Send" add their factory presets under the author's name. */
    void addFactoryCategory (const juce::String& categoryName) override;

    /** A browser picture by name ("preset_left" ...), cached under "<name>@Murkvane_assets";
        an invalid image for another name. */
    static juce::Image getPresetImage (const juce::String& imageName);

private:
    void loadPresetButtonImages();

    juce::SharedResourcePointer<FactoryPresetList> factoryPresets;
};
}
