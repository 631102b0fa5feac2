/*
 * Fills the framework's preset browser with the factory banks and gives its buttons a drawn look
 * and a two-row layout. The constructor hands fixed options to the base class and then renders
 * three pictures per button. When the menu is built, one group is added per bank. The layout works
 * in fractions of the component's float bounds, so it scales with the editor.
 */
#include "products/corvald/presets/PelmarkPresetBrowser.h"

#include "products/corvald/editor/PelmarkWidgets.h"
#include "products/corvald/presets/FactoryPresets.h"

namespace pelmark
{
PelmarkPresetBrowser::PelmarkPresetBrowser (juce::Component* popupParent, StateAndPresetManager& store, bool withUndoRedo)
    : PresetManagerComponent (popupParent, store, withUndoRedo, browserOptions())
{
    const std::pair<ButtonId, const char*> pictured[] = {
        { ButtonId::save, "SAVE" }, { ButtonId::remove, "DELETE" }, { ButtonId::undo, "UNDO" }, { ButtonId::redo, "REDO" }
    };
    // The three pictures are, in this order, normal, pressed and disabled.
    for (const auto& [button, caption] : pictured)
        setButtonImages (button, buttonPicture (caption, false), buttonPicture (caption, true),
                         buttonPicture (caption, false, false));
}

// Static because the constructor calls it for the base class's argument, before this object's own
// part exists.
PresetManagerComponent::Options PelmarkPresetBrowser::browserOptions()
{
    Options options;
    options.categorised = false;
    options.triangleArrowButtons = true;
    // The product's preset-bar arrow: white triangles, no hover plate.
    options.arrowColour = juce::Colours::white;
    return options;
}

void PelmarkPresetBrowser::addFactoryCategory()
{
    const auto& banks = factoryBankNames();
    // Item IDs follow the order in which names are added, so banks must go in by ascending index
    // to keep ID and catalogue position in step.
    for (int bank = 0; bank < banks.size(); ++bank)
        addCategoryMenu ({}, banks[bank], factoryPresetNamesOfBank (bank));
}

void PelmarkPresetBrowser::layoutControls()
{
    const auto x = floatX, y = floatY, W = floatWidth, H = floatHeight;
    // For H = 100 a row is 42 high, the upper one spans 4 to 46 and the lower one 51 to 93.
    const auto row = 0.42f * H;
    const auto upper = y + 0.25f * H - row / 2.0f, lower = y + 0.72f * H - row / 2.0f;
    const auto arrow = row;

    previousButton.setFloatBounds (x, upper, arrow, arrow);
    nextButton.setFloatBounds (x + W - arrow, upper, arrow, arrow);
    presetList.setFloatBounds (x + arrow + 0.02f * W, upper, W - 2.0f * arrow - 0.04f * W, row);

    const auto buttonWidth = 0.3f * W;
    saveButton.setFloatBounds (x + 0.5f * W - 0.02f * W - buttonWidth, lower, buttonWidth, row);
    deleteButton.setFloatBounds (x + 0.5f * W + 0.02f * W, lower, buttonWidth, row);

    if (withUndoRedo)
    {
        // For W = 300, UNDO ends at 45 and SAVE starts at 54, while DELETE ends at 246 and REDO
        // starts at 255, so the four never overlap.
        undoButton.setFloatBounds (x, lower, 0.15f * W, row);
        redoButton.setFloatBounds (x + W - 0.15f * W, lower, 0.15f * W, row);
    }
}

juce::Image PelmarkPresetBrowser::buttonPicture (const juce::String& caption, bool pressed, bool enabled)
{
    constexpr int width = 300, height = 84;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    // Disabled in the colours of the product's other disabled plates (the tap button's): a
    // plate nearer the bar's ground and a grey caption.
    const auto plate = ! enabled ? 0xFF191919 : (pressed ? 0xFF373737 : 0xFF111111);
    // Disabled is tested first, so it wins over pressed.
    const auto text = ! enabled ? 0xFF969696 : (pressed ? 0xFFFF6347 : 0xFFDCDCDC);

    g.setColour (juce::Colour (plate));
    g.fillPath (cyberShape (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, false, false, false, false));

    const nimbral::ui::SharedFontSet fonts;
    g.setColour (juce::Colour (text));
    g.setFont ((*fonts)[3].withHeight (0.42f * (float) height));
    g.drawText (caption, image.getBounds().reduced (height / 3, 0), juce::Justification::centred, true);
    return image;
}
}
