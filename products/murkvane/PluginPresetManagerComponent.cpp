/*
 * Fills in the product's side of the preset browser: its two factory menus, its button pictures
 * and the geometry of its row. The constructor names the categories and sets the pictures before
 * it refreshes the browser. The names it puts in categories are the ones addFactoryCategory
 * compares against, so a renamed or added category has to change in both places.
 */
#include "products/murkvane/PluginPresetManagerComponent.h"

#include "framework/ui/EmbeddedImages.h"

#include "MurkvaneImages.h"

namespace murkvane
{
namespace
{
/** A button that cannot be used shows its normal picture, faded into the bar. */
constexpr float disabledOpacity = 0.4f;

// An invalid picture gives an invalid copy, so a missing image passes through without being
// touched. Otherwise each alpha is scaled by 0.4; a pixel at 200 ends at 80.
juce::Image fadedCopy (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};

    // A copy: the picture itself is shared through the image cache.
    auto faded = picture.createCopy();
    faded.multiplyAllAlphas (disabledOpacity);
    return faded;
}
}

PluginPresetManagerComponent::PluginPresetManagerComponent (juce::Component* parent, StateAndPresetManager& managerToUse,
                                                            bool compact)
    : PresetManagerComponent (parent, managerToUse, compact)
{
    categories = { "Insert", "Send" };
    loadPresetButtonImages();
    // Called from this constructor because the base constructor runs before factoryPresets exists
    // and cannot reach the overrides of this class.
    refreshBrowser();

    saveButton.setEnabled (managerToUse.isPresetModified());
    deleteButton.setEnabled (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
}

PluginPresetManagerComponent::~PluginPresetManagerComponent() = default;

juce::Image PluginPresetManagerComponent::getPresetImage (const juce::String& imageName)
{
    // The browser's own pictures; the product's other artwork is the editor's, keyed apart.
    static const juce::StringArray names { "preset_left", "preset_left_down", "preset_right", "preset_right_down",
                                           "preset_save", "preset_save_down", "preset_delete", "preset_delete_down" };
    // Built once, on the first call, and shared by every browser after that.
    static const nimbral::ui::EmbeddedImageGetter images ("Murkvane", { NIMBRAL_EMBEDDED_FILES (MurkvaneImages) });
    return names.contains (imageName) ? images.getImage (imageName) : juce::Image();
}

void PluginPresetManagerComponent::loadPresetButtonImages()
{
    const std::pair<ButtonId, const char*> buttons[] {
        { ButtonId::previous, "preset_left" }, { ButtonId::next, "preset_right" },
        { ButtonId::save, "preset_save" },     { ButtonId::remove, "preset_delete" },
    };

    for (auto [button, name] : buttons)
    {
        const auto normal = getPresetImage (name);
        // The pressed picture is found by adding "_down", so both names of a button must stand in
        // the list in getPresetImage or that state gets an invalid image.
        setButtonImages (button, normal, getPresetImage (juce::String (name) + "_down"), fadedCopy (normal));
    }
}

void PluginPresetManagerComponent::addFactoryCategory (const juce::String& categoryName)
{
    if (categoryName == "Insert")
        addCategoryMenu (categoryName, factoryPresets->authorLabel, factoryPresets->insertPresetNames);
    else if (categoryName == "Send")
        addCategoryMenu (categoryName, factoryPresets->authorLabel, factoryPresets->sendPresetNames);
}

// Everything derives from the height, and the width of the component is not consulted. With h =
// 50: s = 40, g = 14, the list is 470.25 wide, NEXT starts at x + 552.25, SAVE at x + 613.25 and
// DELETE at x + 670.05. The row thus ends near 14.2 times the height, which the owner's bounds
// must leave room for.
void PluginPresetManagerComponent::layoutControls()
{
    const auto x = floatX, y = floatY, h = floatHeight;
    const auto s = 0.8f * h;
    const auto g = 0.35f * s;
    const auto top = y + (h - s) / 2.0f;
    const auto listHeight = 0.95f * h;
    const auto listWidth = 9.9f * listHeight;

    previousButton.setFloatBounds (x + g, top, s, s);
    presetList.setFloatBounds (x + g + s + g, y + (h - listHeight) / 2.0f, listWidth, listHeight);

    const auto nextX = x + g + s + g + listWidth + g;
    nextButton.setFloatBounds (nextX, top, s, s);

    const auto saveX = nextX + s + 1.5f * g;
    saveButton.setFloatBounds (saveX, top, s, s);
    deleteButton.setFloatBounds (saveX + s + 1.2f * g, top, s, s);
}
}
