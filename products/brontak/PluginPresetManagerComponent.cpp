/*
 * Fills the preset list with the factory groups, arranges the bar's controls and paints the
 * buttons' pictures. A layout pass places the controls first, because the pictures take their
 * sizes from the bounds just set. Each picture is a caption box drawn into an image and handed to
 * the base component, and it is drawn again only when SAVE's size in pixels changes.
 */
#include "products/brontak/PluginPresetManagerComponent.h"

#include <cmath>

namespace brontak
{
namespace
{
PresetManagerComponent::Options browserOptions()
{
    PresetManagerComponent::Options options;
    options.categorised = false;
    options.triangleArrowButtons = true;
    return options;
}

constexpr float pictureScale = 2.0f;
constexpr float disabledOpacity = 0.4f;
}

PluginPresetManagerComponent::PluginPresetManagerComponent (juce::Component* popupParent, StateAndPresetManager& manager,
                                                            bool withUndoRedo)
    : PresetManagerComponent (popupParent, manager, withUndoRedo, browserOptions())
{
}

void PluginPresetManagerComponent::addFactoryCategory()
{
    const auto& list = *factoryPresets;
    addCategoryMenu ({}, list.makerCategoryName, list.makerPresetNames);
    // Category name i belongs to the list numbered i + 1, so the index and the list must change
    // together.
    addCategoryMenu ({}, list.artistCategoryNames[0], list.artist1PresetNames);
    addCategoryMenu ({}, list.artistCategoryNames[1], list.artist2PresetNames);
    addCategoryMenu ({}, list.artistCategoryNames[2], list.artist3PresetNames);
}

void PluginPresetManagerComponent::layoutControls()
{
    // The product's bar is 27 control heights long: the base gap of a fiftieth of it would
    // push DELETE into PREVIOUS.
    placeControls ({ 0.3f * 0.95f * floatHeight, 3.0f, 3.4f, 3.0f });
    updateButtonPictures();
}

void PluginPresetManagerComponent::updateButtonPictures()
{
    // Every button but DELETE shares one size.
    const juce::Point<int> size ((int) std::ceil (pictureScale * saveButton.floatWidth),
                                 (int) std::ceil (pictureScale * saveButton.floatHeight));
    // SAVE stands for all four: the widths are fixed multiples of one height, so the others change
    // with it. A bar without a size yet is skipped and not remembered, so the first real layout
    // still draws.
    if (size == pictureSize || size.x <= 0 || size.y <= 0)
        return;

    pictureSize = size;

    for (auto which : { ButtonId::save, ButtonId::remove, ButtonId::undo, ButtonId::redo })
    {
        // DELETE is wider (3.4 to 3.0), so each picture is measured from its own button; a shared
        // size would stretch its caption.
        auto& button = getButton (which);
        const auto w = (int) std::ceil (pictureScale * button.floatWidth);
        const auto h = (int) std::ceil (pictureScale * button.floatHeight);
        const auto caption = button.getName();

        // The braces give over, down, on and enabled in that order: pressed is the second flag,
        // and the last picture is the disabled one.
        setButtonImages (which, buttonPicture (caption, w, h, {}), buttonPicture (caption, w, h, { false, true, false, true }),
                         buttonPicture (caption, w, h, { false, false, false, false }));
    }
}

juce::Image PluginPresetManagerComponent::buttonPicture (const juce::String& caption, int width, int height,
                                                         CaptionBoxState state)
{
    // The boxes' own disabled colour is the editor's ground, on which the bar's buttons sit:
    // a disabled one shows as the idle box, faded.
    const auto disabled = ! state.enabled;
    if (disabled)
        state = {};

    juce::Image picture (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        // The graphics context has to end with this block, so that drawing is finished before the
        // alphas are changed below.
        juce::Graphics g (picture);
        const SharedBrontakPalette palette;
        const SharedBrontakFonts fonts;
        drawCaptionBox (g, *palette, *fonts, 0.0f, 0.0f, (float) picture.getWidth(), (float) picture.getHeight(), caption, state);
    }

    if (disabled)
        picture.multiplyAllAlphas (disabledOpacity);

    return picture;
}
}
