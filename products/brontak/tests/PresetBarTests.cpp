// Brontak's preset bar and about window as a player reaches them in the editor: SAVE, DELETE,
// UNDO and REDO drawn as the product's captioned boxes beside the arrows without touching
// anything in the top bar and faded while they cannot be used, saving and deleting a user
// preset with clicks through the popups, and ABOUT showing the version and the logo.

#include "EditorFixture.h"

#include "tests/support/PresetBrowserChecks.h"
#include "tests/support/Snapshots.h"

using namespace brontak;
using namespace brontak::test;
using nimbral::test::MouseDriver;

namespace
{
void click (juce::Component& c)
{
    MouseDriver (c).click();
}

PresetManagerComponent& browserOf (BrontakEditor& e)
{
    EXPECT_NE (e.presetComponent, nullptr);
    return *e.presetComponent;
}

/** The visible captioned buttons of the bar, in the order they stand. */
std::vector<nimbral::ui::FloatPrecisionTextButton*> boxButtons (PresetManagerComponent& b)
{
    return { &b.saveButton, &b.deleteButton, &b.undoButton, &b.redoButton };
}

/** A float-placed component's exact rectangle in the editor's coordinates. */
juce::Rectangle<float> placeInEditor (juce::Component& c, const juce::Component& editor)
{
    const auto* block = dynamic_cast<const nimbral::ui::FloatBlock*> (&c);
    EXPECT_NE (block, nullptr) << c.getName();
    if (block == nullptr)
        return c.getBounds().toFloat();

    const auto origin = editor.getLocalPoint (c.getParentComponent(), c.getPosition()).toFloat();
    return { origin.x + block->floatX, origin.y + block->floatY, block->floatWidth, block->floatHeight };
}

/** Pixels of the image inside the area that differ from the area's top-left one. */
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ground = image.getPixelAt (area.getX(), area.getY());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! nimbral::test::nearlySameColour (image.getPixelAt (x, y), ground, 24))
                ++count;
    return count;
}
}

//==============================================================================
TEST (BrontakPresetBar, EveryButtonIsDrawnAndFitsBesideTheArrowsAtTheDefaultAndSmallestWidth)
{
    const SharedBrontakFonts fonts;

    for (const auto width : { 1800, 1000 })
    {
        SCOPED_TRACE ("width " + juce::String (width));
        EditorRig rig (displayOf (1920, 1080), width);
        auto& e = *rig.editor;
        ASSERT_EQ (e.getWidth(), width);
        auto& b = browserOf (e);

        // Everything the bar shows, with the editor's own top-bar buttons: no two touch, and
        // all lie inside the bar.
        std::vector<std::pair<juce::String, juce::Rectangle<float>>> shown;
        juce::StringArray names;
        for (auto* c : b.getChildren())
            if (c->isVisible())
                shown.emplace_back (c->getName(), placeInEditor (*c, e));
        for (auto* c : std::initializer_list<juce::Component*> { &e.aboutButton, &e.manualButton, &e.tunerButton,
                                                                 &e.midiMapButton, &e.monoButton, &e.settingsButton })
            if (c->isVisible() && c->getParentComponent() == &e)
                shown.emplace_back (c->getName(), placeInEditor (*c, e));
        for (const auto& [name, place] : shown)
            names.add (name);
        for (const auto* expected : { "presets", "PREVIOUS", "NEXT", "SAVE", "DELETE", "UNDO", "REDO", "ABOUT", "MANUAL",
                                      "MIDI MAP", "TUNER" })
            EXPECT_TRUE (names.contains (expected)) << expected;
        const auto bar = juce::Rectangle<float> (0.0f, 0.0f, (float) e.getWidth(), BrontakEditor::topBarFractionOfHeight * (float) e.getHeight());
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_TRUE (bar.contains (shown[i].second)) << shown[i].first;
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].second.intersects (shown[j].second)) << shown[i].first << " / " << shown[j].first;
        }

        // SAVE and DELETE left of PREVIOUS, UNDO and REDO right of NEXT.
        EXPECT_LT (placeInEditor (b.deleteButton, e).getRight(), placeInEditor (b.previousButton, e).getX());
        EXPECT_GT (placeInEditor (b.undoButton, e).getX(), placeInEditor (b.nextButton, e).getRight());

        // At first all four are off (nothing modified, no user preset): faded but there. A
        // change lights SAVE, UNDO and REDO.
        const auto before = nimbral::test::renderComponent (e);
        rig.set (ParameterIDs::preampGain, 6.0f);
        ASSERT_TRUE (nimbral::test::pumpMessagesUntil ([&] { rig.processor.getPluginStateManager().deliverPendingBrowserUpdates();
                                                             return b.saveButton.isEnabled(); }));
        const auto picture = nimbral::test::renderComponent (e);

        for (auto* button : boxButtons (b))
        {
            const auto caption = button->getName();
            const auto w = button->floatWidth, h = button->floatHeight;

            // The caption fits the box's caption area in the product's caption face, and the
            // button in the face JUCE's look would give it.
            EXPECT_LE (fonts->withHeight (BrontakFontSet::blackOpsOne, 0.5f * h).getStringWidthFloat (caption), w - 0.35f * h) << caption;
            auto& look = dynamic_cast<juce::TextButton&> (*button);
            EXPECT_LE (e.getLookAndFeel().getTextButtonFont (look, button->getHeight()).getStringWidthFloat (caption), w - 0.35f * h)
                << caption;

            // The player sees a box with its caption, brighter once it can be used.
            const auto place = placeInEditor (*button, e).toNearestInt();
            EXPECT_GT (inkedPixels (before, place), place.getWidth() * place.getHeight() / 50) << caption;
            if (button->isEnabled())
            {
                EXPECT_GT (inkedPixels (picture, place), place.getWidth() * place.getHeight() / 20) << caption;
                EXPECT_GT (nimbral::test::brightestPixel (picture, place).getPerceivedBrightness(),
                           nimbral::test::brightestPixel (before, place).getPerceivedBrightness() + 0.15f) << caption;
            }

            auto& pictures = dynamic_cast<nimbral::ui::NimbralPresetManagerPngButton&> (*button);
            ASSERT_TRUE (pictures.normalImage.isValid()) << caption;
            EXPECT_NEAR ((float) pictures.normalImage.getWidth() / (float) pictures.normalImage.getHeight(), w / h, 0.04f * w / h)
                << caption;
            EXPECT_FALSE (nimbral::test::samePixels (pictures.normalImage, pictures.disabledImage)) << caption;
            EXPECT_FALSE (nimbral::test::samePixels (pictures.normalImage, pictures.pressedImage)) << caption;
        }

        // The caption drawn into the picture is the button's.
        EXPECT_EQ (nimbral::test::drawnText (120, 40, [] (juce::Graphics& g)
                   {
                       const SharedBrontakPalette palette;
                       const SharedBrontakFonts captionFonts;
                       drawCaptionBox (g, *palette, *captionFonts, 0.0f, 0.0f, 120.0f, 40.0f, "DELETE", {});
                   }),
                   "DELETE");
    }
}

TEST (BrontakPresetBar, ButtonsThatCannotBeUsedFadeAsAPlayerMeetsThem)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& manager = rig.processor.getPluginStateManager();
    const nimbral::test::PresetBrowserInEditor in {
        e, browserOf (e), manager,
        [&] { manager.deliverPendingBrowserUpdates(); },
        e.inputSection.gainKnob
    };

    // Item 1 is the maker's first factory preset.
    nimbral::test::expectUnusableButtonsFade (in, 1, "brontak_browser");
}

TEST (BrontakPresetBar, SaveWritesAUserPresetTheMenuListsAndDeleteRemovesIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& b = browserOf (e);
    auto& manager = rig.processor.getPluginStateManager();
    const auto file = manager.getPresetsFolder().getChildFile ("Slap Test.xml");
    file.deleteFile();

    EXPECT_FALSE (b.saveButton.isEnabled()) << "nothing to save yet";

    // Turning a knob marks the preset; SAVE lights up.
    rig.set (ParameterIDs::preampGain, 7.5f);
    ASSERT_TRUE (nimbral::test::pumpMessagesUntil ([&] { manager.deliverPendingBrowserUpdates(); return b.saveButton.isEnabled(); }));
    EXPECT_EQ (b.presetList.getText(), "Default*");

    click (b.saveButton);
    ASSERT_NE (b.savePopup, nullptr);
    auto& popup = *b.savePopup;
    EXPECT_EQ (popup.getParentComponent(), &e);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_EQ (popup.nameField.getText(), "Default");
    EXPECT_FALSE (popup.categoryList.isVisible());

    popup.nameField.setText ("Slap Test", true);
    click (popup.saveButton);
    rig.pump (40);

    EXPECT_EQ (b.savePopup, nullptr);
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager.getCurrentPresetName(), "Slap Test");
    EXPECT_EQ (b.presetList.getText(), "Slap Test");
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_TRUE (b.deleteButton.isEnabled());

    // The menu lists it under the user's group, after the eighteen factory presets.
    const auto userItems = [&b]
    {
        juce::StringArray names;
        for (juce::PopupMenu::MenuItemIterator it (*b.presetList.getRootMenu()); it.next();)
            if (it.getItem().text.startsWith ("User") && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator user (*it.getItem().subMenu); user.next();)
                    names.add (user.getItem().text);
        return names;
    };
    EXPECT_TRUE (userItems().contains ("Slap Test"));
    EXPECT_EQ (b.presetList.getItemText (b.presetList.indexOfItemId (b.presetList.getSelectedId())), "Slap Test");
    EXPECT_GT (b.presetList.getSelectedId(), 18);

    // DELETE asks, REMOVE deletes the file and the entry.
    click (b.deleteButton);
    ASSERT_NE (b.deletePopup, nullptr);
    EXPECT_EQ (b.deletePopup->getParentComponent(), &e);
    click (b.deletePopup->removeButton);
    rig.pump (40);

    EXPECT_EQ (b.deletePopup, nullptr);
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (userItems().contains ("Slap Test"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    EXPECT_FALSE (b.deleteButton.isEnabled());
}

TEST (BrontakAbout, ShowsTheVersionAndTheProductsLogo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& about = e.aboutWindow;

    click (e.aboutButton);
    ASSERT_TRUE (about.isVisible());

    EXPECT_EQ (about.nameLabel.getText(), "Brontak");
    EXPECT_EQ (about.versionLabel.getText(), "v 1.0.0");

    ASSERT_TRUE (about.productLogo.isValid());
    EXPECT_EQ (about.productLogo.getWidth(), 400);
    const auto logo = about.productLogo.getBounds();
    EXPECT_GT (inkedPixels (about.productLogo, logo), logo.getWidth() * logo.getHeight() / 3) << "a filled picture";

    // Drawn in its square above the name: the product's green shows there.
    const auto picture = nimbral::test::renderComponent (about);
    nimbral::test::keepSnapshot (picture, "brontak_about");
    const auto square = juce::Rectangle<float> (about.productLogoSize, about.productLogoSize)
                            .withCentre ({ about.floatCentreX, about.productLogoCentreY })
                            .toNearestInt();
    int green = 0;
    for (int y = square.getY(); y < square.getBottom(); ++y)
        for (int x = square.getX(); x < square.getRight(); ++x)
            if (const auto c = picture.getPixelAt (x, y); c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60)
                ++green;
    EXPECT_GT (green, square.getWidth() * square.getHeight() / 20);
    EXPECT_GT (inkedPixels (picture, square), square.getWidth() * square.getHeight() / 5);
}
