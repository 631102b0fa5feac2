/*
 * Walks one preset browser through a factory preset, a turned knob, a saved user preset and its
 * deletion, comparing how strongly SAVE and DELETE stand out in each state. Measurements taken
 * early serve as yardsticks for later states, so the steps depend on their order. A failed ASSERT
 * returns at once, which also skips the deletion at the end.
 */
#include "tests/support/PresetBrowserChecks.h"

#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/ButtonFaces.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace nimbral::test
{
void expectUnusableButtonsFade (const PresetBrowserInEditor& in, int factoryItemId, const juce::String& userPresetName)
{
    auto& e = in.editor;
    auto& b = in.browser;
    auto& manager = in.manager;
    // Pending work is delivered before each look at the condition, because results handed over for
    // later would otherwise not show up while the loop waits.
    const auto settled = [&in] (const std::function<bool()>& condition)
    {
        return pumpMessagesUntil ([&] { in.deliverPending(); return condition(); });
    };

    // A factory preset chosen in the list.
    const auto factoryName = b.presetList.getItemText (b.presetList.indexOfItemId (factoryItemId));
    b.presetList.setSelectedId (factoryItemId, juce::sendNotificationSync);
    // The name alone would not do: the load must also have finished before the buttons are judged.
    ASSERT_TRUE (settled ([&] { return manager.getCurrentPresetName() == factoryName && ! manager.loadingPreset; }))
        << factoryName;
    EXPECT_FALSE (b.deleteButton.isEnabled());
    EXPECT_FALSE (b.saveButton.isEnabled());
    const auto factoryDelete = standOut (e, b.deleteButton);
    const auto unchangedSave = standOut (e, b.saveButton);
    // The image covers the whole editor, so the browser's bounds are converted to editor
    // coordinates before clipping.
    keepSnapshot (renderComponent (e).getClippedImage (e.getLocalArea (&b, b.getLocalBounds())),
                  userPresetName + "_factory_preset");

    // The knob turned with the mouse.
    const auto value = in.knob.getValue();
    const auto centre = in.knob.getLocalBounds().toFloat().getCentre();
    MouseDriver turn (in.knob);
    turn.press (centre);
    // Y grows downwards, so -40 drags the knob up.
    turn.drag (centre.translated (0.0f, -40.0f));
    turn.release (centre.translated (0.0f, -40.0f));
    // A knob that did not move would leave SAVE disabled, so this stops here and names the knob.
    ASSERT_NE (in.knob.getValue(), value) << in.knob.getName();
    ASSERT_TRUE (settled ([&] { return b.saveButton.isEnabled(); })) << "a turned knob enables SAVE";
    const auto modifiedSave = standOut (e, b.saveButton);
    EXPECT_TRUE (fainter (unchangedSave, modifiedSave)) << "SAVE on an unchanged factory preset";
    keepSnapshot (renderComponent (e).getClippedImage (e.getLocalArea (&b, b.getLocalBounds())),
                  userPresetName + "_modified");

    // Saved as the player's own preset.
    MouseDriver (b.saveButton).click();
    ASSERT_NE (b.savePopup, nullptr);
    b.savePopup->nameField.setText (userPresetName, true);
    MouseDriver (b.savePopup->saveButton).click();
    // Waits for both effects of saving, the popup gone and DELETE usable, before the faces are
    // measured again.
    ASSERT_TRUE (settled ([&] { return b.savePopup == nullptr && b.deleteButton.isEnabled(); })) << "saved as a user preset";
    EXPECT_EQ (manager.getCurrentPresetName(), userPresetName);
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_TRUE (fainter (factoryDelete, standOut (e, b.deleteButton))) << "DELETE on a factory preset";
    EXPECT_TRUE (fainter (standOut (e, b.saveButton), modifiedSave)) << "SAVE on an unchanged user preset";

    // Buttons that are hidden or not direct children of the browser are passed over without a
    // failure.
    for (auto* button : std::initializer_list<juce::Button*> { &b.previousButton, &b.nextButton, &b.undoButton, &b.redoButton })
        if (button->getParentComponent() == &b && button->isVisible())
            EXPECT_TRUE (fadesWhenDisabled (e, *button));

    MouseDriver (b.deleteButton).click();
    ASSERT_NE (b.deletePopup, nullptr);
    MouseDriver (b.deletePopup->removeButton).click();
    EXPECT_TRUE (settled ([&] { return b.deletePopup == nullptr && manager.getCurrentPresetName() != userPresetName; }));
}
}
