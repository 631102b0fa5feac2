// The preset browser driven with simulated clicks against the test product's real store, in
// the temporary HOME: menus, stepping, saving into categories, deleting, undo and redo, the
// modified mark, MIDI preset actions and the form without categories.

#include <gtest/gtest.h>

#include "ProductTestHelpers.h"
#include "framework/ui/presets/PresetManagerComponent.h"
#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/TestHome.h"

using namespace frameworkproduct;
using nimbral::test::MouseDriver;

namespace
{
/** The categorised browser as a product configures it: factory "Factory Clean" under
    "Insert", "Factory Drive" under "Send", each in a group "Nimbral". */
class CategorisedBrowser : public PresetManagerComponent
{
public:
    // The menu is built in this body, not left to the base constructor: while the base is being
    // constructed, a virtual call cannot reach the addFactoryCategory override below.
    CategorisedBrowser (juce::Component& parent, StateAndPresetManager& store, bool undoRedo = true)
        : PresetManagerComponent (&parent, store, undoRedo)
    {
        // The order matters to the tests. Item ids run through the categories in this order, so
        // "Factory Clean" is 1, and the save popup offers "Insert" as id 1 and "Send" as id 2.
        categories = { "Insert", "Send" };
        presetList.categoryNames = categories;
        refreshBrowser();
    }

    // Supplies one group per category name. Any name other than "Insert" gets "Factory Drive",
    // which suffices for the two names set above. No ids are passed; the menu numbers the items
    // itself, continuing from one category to the next.
    void addFactoryCategory (const juce::String& category) override
    {
        addCategoryMenu (category, "Nimbral", { category == "Insert" ? factoryClean : factoryDrive });
    }
};

/** The form without categories (Brontak's). */
class FlatBrowser : public PresetManagerComponent
{
public:
    // Like the categorised form, it calls refreshBrowser from its own body so that its override is
    // in place, but it leaves the category names unset.
    FlatBrowser (juce::Component& parent, StateAndPresetManager& store)
        : PresetManagerComponent (&parent, store, true, { false, true })
    {
        refreshBrowser();
    }

    // Overrides the overload without a parameter. Both factory presets go into one group under an
    // empty category name, so the group sits at the root of the menu and its items take the ids 1
    // and 2.
    void addFactoryCategory() override
    {
        addCategoryMenu ({}, "Nimbral", { factoryClean, factoryDrive });
    }
};

/** The menu as text: a sub-menu is "title[...]", an item "id:name". */
juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // Walks one level only; deeper levels come from the recursive call, whose text lands between
    // the brackets. An empty sub-menu therefore reads "user[]", and an item with id 3 reads
    // "3:Wide Send".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describeMenu (*item.subMenu) + "]");
        else
            parts.add (juce::String (item.itemID) + ":" + item.text);
    }
    return parts.joinIntoString (" ");
}

// Names the product after the running test, for example "Browser
// RemoveDeletesTheCurrentUserPreset". Preset folders and lists go by product name, so presets
// saved in one test do not appear in another. It may only be called while a test runs, because
// current_test_info() is null otherwise.
juce::String uniqueProductName()
{
    return juce::String ("Browser ") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Sends a simulated click to the component itself, so the tests pass through the same button and
// mouse handling as a user would. A right click needs its modifier passed explicitly.
void click (juce::Component& c, int button = juce::ModifierKeys::leftButtonModifier)
{
    MouseDriver (c).click (button);
}

// Holds one processor with its store, a host window with an editor in it, and the browser under
// test. Tests change parameters through setPlain, open a browser with open, click its controls,
// and then compare the browser with the store and the files.
struct BrowserFixture : public testing::Test
{
    BrowserFixture()
    {
        // The popups centre themselves on the editor's holder (the host window).
        holder.setBounds (0, 0, 1600, 800);
        // The editor fills the holder, so positions in the two agree and a popup centred on the
        // holder can be checked in the editor's coordinates.
        holder.addAndMakeVisible (editor);
        editor.setBounds (0, 0, 1600, 800);
    }

    // Creates a browser of the given type on the fixture's store and keeps it in the fixture.
    // Extra arguments follow the parent and the store, so open<CategorisedBrowser> (false) turns
    // undo and redo off. A second call destroys the earlier browser, and references to it must not
    // be used afterwards.
    template <typename Browser = CategorisedBrowser, typename... Args>
    Browser& open (Args&&... args)
    {
        auto b = std::make_unique<Browser> (editor, processor.store(), std::forward<Args> (args)...);
        auto& ref = *b;
        // The new browser is already complete when this assignment destroys the previous one, so
        // for a moment both exist on the same store.
        browser = std::move (b);
        editor.addAndMakeVisible (ref);
        // A bar 640 wide and 40 high at the top middle of the editor: it runs from 480 to 1120,
        // with its centre at 800.
        ref.setFloatBounds (480.0f, 0.0f, 640.0f, 40.0f);
        return ref;
    }

    // Changes a parameter the way a host does, taking a value in the parameter's own range and
    // converting it to 0..1. The store tells the browser of a change asynchronously; delivering
    // the pending updates here lets a test check the browser on the next line.
    void setPlain (const juce::String& id, float plainValue)
    {
        auto* param = processor.getParameterTree().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
        processor.store().deliverPendingBrowserUpdates();
    }

    // Reads the value in the parameter's own range, the counterpart of setPlain, so no conversion
    // from 0..1 is needed.
    float plain (const juce::String& id) { return processor.getParameterTree().getRawParameterValue (id)->load(); }

    /** Writes a user preset file as a save would, with these parameters. */
    void writeUserPreset (const juce::String& category, const juce::String& name, float gain)
    {
        // Setting the parameter marks the current preset as modified, and the store refuses to
        // save while that mark is set. The mark is therefore cleared between the change and the
        // save.
        setPlain (gainId, gain);
        processor.store().setPresetWasModified (false);
        // A failed ASSERT in a helper returns from the helper only; the test that called it goes
        // on with the failure recorded.
        ASSERT_TRUE (processor.store().saveUserPresetInCategory (category, name));
    }

    // Runs the message loop for a short while. Combo boxes and text fields report changes
    // asynchronously, so a test calls this before it checks what such a change led to, or to show
    // that it led to nothing.
    void settle() { nimbral::test::pumpMessages (30); }

    // The order of these members is needed. The name must exist before the processor that takes
    // it, and destruction runs backwards: the browser goes first, while the editor it sits in and
    // the store it refers to are still alive.
    const juce::String product = uniqueProductName();
    FrameworkTestProcessor processor { product };
    juce::Component holder, editor;
    std::unique_ptr<PresetManagerComponent> browser;
};
}

//==============================================================================
TEST_F (BrowserFixture, MenuHoldsCategoriesWithFactoryGroupsAndUserGroups)
{
    // Saved before the browser opens, so the browser has to pick up both the file and the current
    // preset name from the store.
    writeUserPreset ("Send", "Wide Send", -6.0f);
    auto& b = open();

    // Ids count through the whole menu from top to bottom, not per category: 1 in "Insert", then 2
    // and 3 in "Send". A group with items carries the suffix "_category", while the empty user
    // group stays plain "user".
    EXPECT_EQ (describeMenu (*b.presetList.getRootMenu()),
               "Insert_category[Nimbral_category[1:Factory Clean] user[]] "
               "Send_category[Nimbral_category[2:Factory Drive] user_category[3:Wide Send]]");
    EXPECT_EQ (b.presetList.getNumItems(), 3);
    EXPECT_EQ (b.presetList.getName(), "presets");

    // The current preset is the one just saved: shown and selected, deletable, SAVE off.
    EXPECT_EQ (b.presetList.getText(), "Wide Send");
    EXPECT_EQ (b.presetList.getSelectedId(), 3);
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_TRUE (b.deleteButton.isEnabled());
    EXPECT_FALSE (b.undoButton.isEnabled());
    EXPECT_FALSE (b.redoButton.isEnabled());
}

// Separates two texts that look alike: the current preset's name, shown even when no item matches
// it, and the placeholder used when nothing is selected.
TEST_F (BrowserFixture, EmptyListShowsNoPresetsAndDefaultOtherwise)
{
    // No categories and nothing in the folder: nothing to choose.
    PresetManagerComponent bare (&editor, processor.store(), false);
    // The base class is used directly, with neither categories nor factory presets, and the
    // product folder is still empty, so the list has no items at all.
    bare.refreshBrowser();
    EXPECT_EQ (bare.presetList.getNumItems(), 0);
    EXPECT_EQ (bare.presetList.getText(), "Default");
    // Id 0 means no selection. Setting it removes the shown name, after which the placeholder
    // texts apply.
    bare.presetList.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (bare.presetList.getTextWhenNothingSelected(), "No Presets");
    EXPECT_EQ (bare.presetList.getTextWhenNoChoicesAvailable(), "No Presets");
    bare.stepPreset (true);   // nothing to step to: the arrows stay usable
    EXPECT_TRUE (bare.nextButton.isEnabled());

    auto& b = open();
    EXPECT_EQ (b.presetList.getText(), "Default");
    // "Default" is the store's name for its starting state and not an item, so it is shown with id
    // 0 and there is nothing to delete.
    EXPECT_EQ (b.presetList.getSelectedId(), 0);
    EXPECT_EQ (b.presetList.getTextWhenNothingSelected(), "Default");
    EXPECT_FALSE (b.deleteButton.isEnabled());
}

TEST_F (BrowserFixture, NextAndPreviousWrapAndLoadThePreset)
{
    // Stored under "Insert", so the user preset takes id 2, between the two factory presets, and
    // stepping has to cross from one category to the next.
    writeUserPreset ("Insert", "Tight", 3.0f);
    auto& b = open();
    settle();
    ASSERT_EQ (b.presetList.getNumItems(), 3);   // 1 Factory Clean, 2 Tight, 3 Factory Drive

    struct Step { bool forward; int fromId; int toId; };
    // With three items, forward from 3 wraps to 1 and back from 1 wraps to 3. Back from 0, where
    // nothing is selected, also gives the last item. The final case, 1 to 2, is a plain step and
    // leaves "Tight" loaded for the check after the loop.
    for (const auto& step : { Step { true, 3, 1 }, Step { false, 1, 3 }, Step { false, 0, 3 }, Step { true, 1, 2 } })
    {
        // Places the selection without a notification, so the starting point is not loaded and
        // whatever is loaded afterwards comes from the click.
        b.presetList.setSelectedId (step.fromId, juce::dontSendNotification);
        click (step.forward ? b.nextButton : b.previousButton);

        EXPECT_EQ (b.presetList.getSelectedId(), step.toId) << "from " << step.fromId;
        // Ids start at 1 but item indices at 0, so id 3 is read at index 2.
        const auto expected = b.presetList.getItemText (step.toId - 1);
        EXPECT_EQ (processor.store().getCurrentPresetName(), expected);
        // The load ended, so the arrows are back.
        EXPECT_TRUE (b.previousButton.isEnabled());
        EXPECT_TRUE (b.nextButton.isEnabled());
        // Lets notifications left from this step arrive now, so that they cannot load a preset in
        // the middle of the next one.
        settle();
    }

    EXPECT_FLOAT_EQ (plain (gainId), 3.0f);
    b.presetList.setSelectedId (3, juce::dontSendNotification);
    // From the last item the step wraps to id 1. The gain moves from 3 to -3, which shows that the
    // preset was loaded and not only selected.
    click (b.nextButton);
    EXPECT_FLOAT_EQ (plain (gainId), -3.0f);   // Factory Clean
    EXPECT_FALSE (b.deleteButton.isEnabled());
}

TEST_F (BrowserFixture, SteppingToAPresetWhoseFileVanishedLoadsNothingAndKeepsTheArrowsOff)
{
    writeUserPreset ("Insert", "Gone", 5.0f);
    auto& b = open();
    settle();
    // Makes "Factory Clean" current, with a gain of -3, so a load of "Gone" would be visible in
    // both the name and the value.
    processor.store().loadPreset (factoryClean);
    // The file is removed behind the store's back. The list is not refilled, so "Gone" is still
    // offered as id 2.
    ASSERT_TRUE (presetsOf (product).getChildFile ("Insert").getChildFile ("Gone.xml").deleteFile());

    b.presetList.setSelectedId (1, juce::dontSendNotification);
    click (b.nextButton);
    settle();

    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryClean);
    EXPECT_FLOAT_EQ (plain (gainId), -3.0f);
    // The arrows come back when a load ends. Here no load takes place, so the click leaves both
    // disabled.
    EXPECT_FALSE (b.nextButton.isEnabled());
    EXPECT_FALSE (b.previousButton.isEnabled());
}

TEST_F (BrowserFixture, ChangingAParameterMarksThePresetOnceAndEnablesSaveUndoRedo)
{
    auto& b = open();
    processor.store().loadPreset (factoryDrive);
    settle();
    ASSERT_EQ (b.presetList.getText(), factoryDrive);
    EXPECT_FALSE (b.saveButton.isEnabled());

    // Two changes in a row: the first adds the mark, and the second must not turn the name into
    // one with two asterisks.
    setPlain (driveId, 3.0f);
    setPlain (driveId, 4.0f);
    EXPECT_EQ (b.presetList.getText(), factoryDrive + "*");
    // No item is called "Factory Drive*", so the selection falls to id 0 while the text still
    // shows the marked name.
    EXPECT_EQ (b.presetList.getSelectedId(), 0);
    EXPECT_TRUE (b.saveButton.isEnabled());
    EXPECT_TRUE (b.undoButton.isEnabled());
    EXPECT_TRUE (b.redoButton.isEnabled());

    // The marked name matches no item, so the pending notification loads nothing.
    settle();
    EXPECT_FLOAT_EQ (plain (driveId), 4.0f);
}

TEST_F (BrowserFixture, SavingIntoACategoryWritesTheFileAndSelectsThePreset)
{
    auto& b = open();
    int opened = 0, closed = 0;
    b.onSavePopupOpened = [&] { ++opened; };
    b.onSavePopupClosed = [&] { ++closed; };

    // The preset is loaded and then changed, so the current name is "Factory Clean*" and SAVE
    // becomes available.
    processor.store().loadPreset (factoryClean);
    setPlain (gainId, 9.0f);
    ASSERT_TRUE (b.saveButton.isEnabled());

    click (b.saveButton);
    ASSERT_NE (b.savePopup, nullptr);
    // This reference is valid only until a save succeeds, because the browser then destroys the
    // popup. After the final click the test looks at b.savePopup instead.
    auto& popup = *b.savePopup;
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (b.savePopupShown);
    EXPECT_EQ (popup.getParentComponent(), &editor);
    EXPECT_TRUE (popup.isAlwaysOnTop());
    EXPECT_FALSE (popup.quitButton.isVisible());
    EXPECT_EQ (popup.title.getText(), "Save Preset");
    // The field holds the name without its mark.
    EXPECT_EQ (popup.nameField.getText(), factoryClean);
    EXPECT_EQ (popup.categoryList.getNumItems(), 2);
    EXPECT_EQ (popup.categoryList.getText(), "Insert");

    // Centred on the holder: 0.55 x 800 wide, 0.34 x 800 high.
    EXPECT_FLOAT_EQ (popup.floatWidth, 440.0f);
    EXPECT_FLOAT_EQ (popup.floatHeight, 272.0f);
    // The middle of the 1600 x 800 holder, not of the browser, which is only a 40 high bar at the
    // top.
    EXPECT_EQ (popup.getBounds().getCentre(), juce::Point<int> (800, 400));

    // An empty name cannot be saved.
    popup.nameField.setText ({}, true);
    // The text field reports its change asynchronously; without this the button would still show
    // the state for the earlier text.
    settle();
    EXPECT_FALSE (popup.saveButton.isEnabled());

    popup.nameField.setText ("My Tone", true);
    // Category id 2 is "Send", the second name given to the browser. The choice is read when SAVE
    // is clicked, so no notification is needed.
    popup.categoryList.setSelectedId (2, juce::dontSendNotification);
    settle();
    ASSERT_TRUE (popup.saveButton.isEnabled());
    click (popup.saveButton);

    const auto file = presetsOf (product).getChildFile ("Send").getChildFile ("My Tone.xml");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (b.savePopup, nullptr);
    EXPECT_FALSE (b.savePopupShown);
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (editor.getNumChildComponents(), 1);   // only the browser is left

    EXPECT_EQ (processor.store().getCurrentPresetName(), "My Tone");
    EXPECT_EQ (b.presetList.getText(), "My Tone");
    // The selection must be a real item again; while the name carried its mark, it was 0.
    EXPECT_NE (b.presetList.getSelectedId(), 0);
    EXPECT_TRUE (describeMenu (*b.presetList.getRootMenu()).contains ("Send_category[Nimbral_category[2:Factory Drive] user_category[3:My Tone]]"));
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_FALSE (b.undoButton.isEnabled());
    EXPECT_FALSE (b.redoButton.isEnabled());
    EXPECT_TRUE (b.deleteButton.isEnabled());
    // A flag left set would keep every later parameter change from marking the preset.
    EXPECT_FALSE (processor.store().ignoreParameterChanges.load());

    // The file holds the state that was saved.
    setPlain (gainId, 0.0f);
    processor.store().loadPreset ("My Tone");
    EXPECT_FLOAT_EQ (plain (gainId), 9.0f);
}

// Follows one popup through two failures and a success. It must stay open and say what happened
// until a save works, and the preset must keep its mark all the while.
TEST_F (BrowserFixture, AFailedSaveIsShownAndLeavesThePresetModified)
{
    auto& b = open();
    int closed = 0;
    b.onSavePopupClosed = [&] { ++closed; };

    // A file where the category folder should be: the preset cannot be written there.
    presetsOf (product).getChildFile ("Send").replaceWithText ("not a folder");

    processor.store().loadPreset (factoryClean);
    setPlain (gainId, 7.0f);
    click (b.saveButton);
    auto& popup = *b.savePopup;
    popup.nameField.setText ("Blocked", true);
    popup.categoryList.setSelectedId (2, juce::dontSendNotification);
    settle();
    click (popup.saveButton);

    // Still open, so the reference taken above may be used further and the user can try another
    // name or category.
    ASSERT_NE (b.savePopup, nullptr);
    EXPECT_TRUE (b.savePopup->isVisible());
    EXPECT_EQ (popup.title.getText(), PresetManagerComponent::SaveComponent::saveFailedText);
    EXPECT_EQ (closed, 0);
    // The mark has to be cleared before the store accepts a save, so after a failure it must be
    // found in place again, in the flag as well as in the name.
    EXPECT_TRUE (processor.store().isPresetModified());
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryClean + "*");
    EXPECT_FALSE (presetsOf (product).getChildFile ("Send").getChildFile ("Blocked.xml").exists());
    EXPECT_FALSE (processor.store().ignoreParameterChanges.load());

    // A name that is no file name fails the same way; editing the name clears the notice.
    popup.nameField.setText ("a/b", true);
    // The notice goes once the field's change has arrived. The title is checked before the next
    // click so that the second failure is seen to set it anew.
    settle();
    EXPECT_EQ (popup.title.getText(), "Save Preset");
    click (popup.saveButton);
    EXPECT_EQ (popup.title.getText(), PresetManagerComponent::SaveComponent::saveFailedText);

    // Another category works and closes the popup.
    popup.nameField.setText ("Unblocked", true);
    // Id 1 is "Insert", whose path is not blocked by a file.
    popup.categoryList.setSelectedId (1, juce::dontSendNotification);
    settle();
    click (popup.saveButton);
    EXPECT_EQ (b.savePopup, nullptr);
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (presetsOf (product).getChildFile ("Insert").getChildFile ("Unblocked.xml").existsAsFile());
    EXPECT_FALSE (processor.store().isPresetModified());
}

TEST_F (BrowserFixture, CancelClosesTheSavePopupWithoutSaving)
{
    auto& b = open();
    int closed = 0;
    b.onSavePopupClosed = [&] { ++closed; };
    // Without a change SAVE would be disabled and the click would open no popup.
    setPlain (gainId, 2.0f);

    click (b.saveButton);
    b.savePopup->nameField.setText ("Never", true);
    click (b.savePopup->cancelButton);

    EXPECT_EQ (b.savePopup, nullptr);
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (processor.store().getUserPresets().isEmpty());
    EXPECT_TRUE (processor.store().isPresetModified());

    // The editor's veil closes a popup without callbacks.
    click (b.saveButton);
    // Closing from outside removes the popup but skips onSavePopupClosed, so the counter stays at
    // the 1 from the cancel button.
    b.closeSavePopup();
    EXPECT_EQ (b.savePopup, nullptr);
    EXPECT_EQ (closed, 1);
}

TEST_F (BrowserFixture, RemoveDeletesTheCurrentUserPreset)
{
    // The saved preset is also the current one, which is why deletion is available as soon as the
    // browser opens.
    writeUserPreset ("Insert", "Doomed", 4.0f);
    auto& b = open();
    int opened = 0, closed = 0;
    b.onDeletePopupOpened = [&] { ++opened; };
    b.onDeletePopupClosed = [&] { ++closed; };
    ASSERT_TRUE (b.deleteButton.isEnabled());

    click (b.deleteButton);
    ASSERT_NE (b.deletePopup, nullptr);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (b.deletePopup->title.getText(), "Remove Preset?");
    // 0.27 of the holder's height of 800 gives 216.
    EXPECT_FLOAT_EQ (b.deletePopup->floatHeight, 0.27f * 800.0f);

    // Cancelling counts as closing and calls the callback, but leaves the file alone. The popup
    // object is gone, so the next attempt opens a new one.
    click (b.deletePopup->cancelButton);
    EXPECT_EQ (b.deletePopup, nullptr);
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (presetsOf (product).getChildFile ("Insert").getChildFile ("Doomed.xml").existsAsFile());

    click (b.deleteButton);
    click (b.deletePopup->removeButton);
    settle();

    EXPECT_EQ (b.deletePopup, nullptr);
    // One close from the cancelled attempt and one from the removal.
    EXPECT_EQ (closed, 2);
    EXPECT_FALSE (presetsOf (product).getChildFile ("Insert").getChildFile ("Doomed.xml").exists());
    EXPECT_EQ (processor.store().getCurrentPresetName(), "Default");
    EXPECT_EQ (b.presetList.getText(), "Default");
    EXPECT_EQ (b.presetList.getSelectedId(), 0);
    EXPECT_FALSE (describeMenu (*b.presetList.getRootMenu()).contains ("Doomed"));
    EXPECT_FALSE (b.deleteButton.isEnabled());
    // The parameters stay as they were.
    EXPECT_FLOAT_EQ (plain (gainId), 4.0f);
}

TEST_F (BrowserFixture, AFailedRemovalIsShownAndTheListKeepsThePreset)
{
    // An empty category puts the file straight into the presets folder, even though this browser
    // has categories.
    writeUserPreset ({}, "Stuck", 4.0f);
    auto& b = open();
    int closed = 0;
    b.onDeletePopupClosed = [&] { ++closed; };

    // A folder where the preset's file was: it cannot be deleted as a file.
    const auto file = presetsOf (product).getChildFile ("Stuck.xml");
    // Done after the browser opened, so list and store still regard "Stuck" as an existing user
    // preset.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());

    click (b.deleteButton);
    click (b.deletePopup->removeButton);
    // The failure keeps the popup open with its notice and without the closed callback; only the
    // cancel click below ends it.
    ASSERT_NE (b.deletePopup, nullptr);
    EXPECT_EQ (b.deletePopup->title.getText(), PresetManagerComponent::DeleteComponent::removeFailedText);
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (processor.store().getCurrentPresetName(), "Stuck");

    click (b.deletePopup->cancelButton);
    EXPECT_EQ (b.deletePopup, nullptr);
    EXPECT_EQ (closed, 1);
}

TEST_F (BrowserFixture, UndoAndRedoGoToTheTreesUndoManager)
{
    auto& b = open();
    auto& state = processor.getParameterTree().state;
    // Starts a transaction of its own, so one undo takes back the property set on the next line
    // and nothing else.
    processor.undoManager.beginNewTransaction();
    state.setProperty ("probe", 1, &processor.undoManager);

    // No parameter has changed, so the button is still disabled and would ignore the click.
    b.undoButton.setEnabled (true);
    click (b.undoButton);
    EXPECT_FALSE (state.hasProperty ("probe"));
    EXPECT_TRUE (b.redoButton.isEnabled());

    click (b.redoButton);
    EXPECT_TRUE (state.hasProperty ("probe"));

    // Without the flag the two are laid out but neither shown nor wired.
    auto& plainBrowser = open<CategorisedBrowser> (false);
    EXPECT_FALSE (plainBrowser.undoButton.isVisible());
    EXPECT_FALSE (plainBrowser.redoButton.isVisible());
    EXPECT_GT (plainBrowser.undoButton.floatWidth, 0.0f);
    // Enabled by hand to rule out that the click fails merely because the button is disabled. The
    // property staying in place shows that nothing is attached to it.
    plainBrowser.undoButton.setEnabled (true);
    click (plainBrowser.undoButton);
    EXPECT_TRUE (state.hasProperty ("probe"));
}

TEST_F (BrowserFixture, ControlsArePlacedFromTheFloatBlock)
{
    auto& b = open();
    b.setFloatBounds (480.0f, 0.0f, 640.0f, 40.0f);
    // With these bounds h = 38, m = 12.8, a = 34 and C = 320. The list is 380 wide and starts at
    // 130; the arrows start at 83 (130 - 12.8 - 34, rounded down) and at 522 (510 + 12.8, rounded
    // down). Positions are whole pixels, while floatWidth keeps the exact size.
    const auto h = 0.95f * 40.0f, m = 0.02f * 640.0f, a = 0.85f * 40.0f, C = 320.0f;

    EXPECT_FLOAT_EQ (b.presetList.floatWidth, 10.0f * h);
    EXPECT_EQ (b.presetList.getX(), (int) std::floor (C - 5.0f * h));
    EXPECT_EQ (b.previousButton.getX(), (int) std::floor (C - 5.0f * h - m - a));
    EXPECT_EQ (b.nextButton.getX(), (int) std::floor (C + 5.0f * h + m));
    EXPECT_FLOAT_EQ (b.previousButton.floatWidth, a);
    EXPECT_EQ (b.saveButton.getX(), (int) std::floor (m));
    // SAVE is 3.1 x 38 = 117.8 wide with a margin on either side, so this is 143.4, rounded down
    // to 143.
    EXPECT_EQ (b.deleteButton.getX(), (int) std::floor (m + 3.1f * h + m));
    // Undo and redo are placed from the right edge inwards, each 2.85 x 38 = 108.3 wide: redo
    // starts at 518 and undo at 397.
    EXPECT_EQ (b.redoButton.getX(), (int) std::floor (640.0f - m - 2.85f * h));
    EXPECT_EQ (b.undoButton.getX(), (int) std::floor (640.0f - m - 2.85f * h - m - 2.85f * h));
}

TEST_F (BrowserFixture, RightClicksGoToTheCallbacksAndNeverOpenTheMenu)
{
    auto& b = open();
    juce::StringArray calls;
    b.onPreviousRightClick = [&] (const juce::MouseEvent&) { calls.add ("previous"); };
    b.onNextRightClick = [&] (const juce::MouseEvent&) { calls.add ("next"); };
    b.onListRightClick = [&] (const juce::MouseEvent&) { calls.add ("list"); };

    // A loaded preset gives the right clicks something to disturb: a step or a selection would
    // change the name or the id compared below.
    processor.store().loadPreset (factoryDrive);
    settle();
    const auto selected = b.presetList.getSelectedId();

    // The order of the clicks is the order expected in the joined text, and each component must
    // add exactly one entry.
    for (auto* c : std::initializer_list<juce::Component*> { &b.previousButton, &b.nextButton, &b.presetList })
        click (*c, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (calls.joinIntoString (","), "previous,next,list");
    EXPECT_FALSE (b.presetList.isPopupActive());
    EXPECT_EQ (b.presetList.getSelectedId(), selected);
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryDrive);
}

TEST_F (BrowserFixture, MidiPresetActionsSelectByNameOrStep)
{
    auto& b = open();
    int loads = 0;
    b.onPresetStateLoaded = [&] { ++loads; };

    b.selectPresetByName (factoryDrive);
    // Selecting by name only changes the list; the load follows from its notification once the
    // message loop runs.
    settle();
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryDrive);
    EXPECT_FLOAT_EQ (plain (driveId), 8.0f);
    // At least one call is required; the test leaves the exact number open.
    EXPECT_GE (loads, 1);

    // A name that is no preset only shows the text.
    b.selectPresetByName ("Nowhere");
    settle();
    EXPECT_EQ (b.presetList.getText(), "Nowhere");
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryDrive);

    b.stepPreset (true);   // nothing selected: the first item
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryClean);
}

TEST_F (BrowserFixture, ASecondInstanceSeesPresetsSavedByTheFirst)
{
    auto& first = open();
    // The same product name gives the second processor the same preset list, while its parameters
    // and current preset remain its own.
    FrameworkTestProcessor other (product);
    juce::Component otherEditor;
    CategorisedBrowser second (otherEditor, other.store());

    setPlain (gainId, 1.0f);
    click (first.saveButton);
    first.savePopup->nameField.setText ("Shared", true);
    // The category is left at its default, "Insert", so the new preset follows "Factory Clean" and
    // gets id 2 in both browsers.
    click (first.savePopup->saveButton);

    EXPECT_TRUE (describeMenu (*second.presetList.getRootMenu()).contains ("user_category[2:Shared]"));
    // The other instance's own preset is untouched.
    EXPECT_EQ (other.store().getCurrentPresetName(), "Default");

    // A modified preset stays savable when the list is refilled under it, and a browser
    // opened on a modified preset can save it.
    auto* drive = other.getParameterTree().getParameter (driveId);
    // Set directly because setPlain works on the fixture's processor, and this change belongs to
    // the other one. The pending updates are delivered by hand for the same reason.
    drive->setValueNotifyingHost (drive->convertTo0to1 (6.0f));
    other.store().deliverPendingBrowserUpdates();
    ASSERT_TRUE (second.saveButton.isEnabled());
    // Saved through the first store, this refills the second browser's list while its own preset
    // is modified.
    writeUserPreset ("Send", "Later", 2.0f);
    EXPECT_TRUE (describeMenu (*second.presetList.getRootMenu()).contains ("Later"));
    EXPECT_TRUE (second.saveButton.isEnabled());

    // The change was made before this browser existed, so it must read the modified state from the
    // store when it is built.
    CategorisedBrowser reopened (otherEditor, other.store());
    EXPECT_TRUE (reopened.saveButton.isEnabled());
}

TEST_F (BrowserFixture, StoreCreatesTheFrameworkBrowserAndForgetsItWhenDestroyed)
{
    // The caller owns the returned component. The store only knows of it, and must stop doing so
    // when the component is destroyed.
    std::unique_ptr<PresetManagerComponent> created (processor.store().createPresetManagerComponent (editor, true));
    ASSERT_NE (created, nullptr);
    EXPECT_TRUE (processor.store().hasPresetBrowser());
    EXPECT_TRUE (created->undoButton.isVisible());
    created.reset();
    EXPECT_FALSE (processor.store().hasPresetBrowser());

    // A browser destroyed with a popup open takes the popup with it.
    auto& b = open();
    setPlain (gainId, 1.0f);
    click (b.saveButton);
    // The browser and its popup are both children of the editor; the popup is not a child of the
    // browser.
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    browser.reset();
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    // A change that would normally reach the browser, delivered at once by setPlain. The store
    // must not use the destroyed one.
    setPlain (gainId, 2.0f);   // no browser to update
}

//==============================================================================
TEST_F (BrowserFixture, FlatFormListsGroupsAtTheRootAndSavesInThePresetsFolder)
{
    auto& b = open<FlatBrowser>();
    // The factory group and the user group stand side by side at the root, and ids run on across
    // both, so the first user preset will be 3.
    EXPECT_EQ (describeMenu (*b.presetList.getRootMenu()), "Nimbral_category[1:Factory Clean 2:Factory Drive] User[]");
    EXPECT_NE (dynamic_cast<NimbralPresetStateManagerPreviousNextButton*> (&b.previousButton), nullptr);

    setPlain (gainId, 5.0f);
    click (b.saveButton);
    ASSERT_NE (b.savePopup, nullptr);
    // Without categories there is nothing to choose, and the file goes directly into the presets
    // folder.
    EXPECT_FALSE (b.savePopup->categoryList.isVisible());
    b.savePopup->nameField.setText ("Flat One", true);
    click (b.savePopup->saveButton);

    EXPECT_TRUE (presetsOf (product).getChildFile ("Flat One.xml").existsAsFile());
    EXPECT_EQ (describeMenu (*b.presetList.getRootMenu()),
               "Nimbral_category[1:Factory Clean 2:Factory Drive] User_category[3:Flat One]");
    EXPECT_EQ (b.presetList.getSelectedId(), 3);

    // Starts from the last of the three items, so the step wraps to id 1, as in the categorised
    // form.
    b.presetList.setSelectedId (3, juce::dontSendNotification);
    click (b.nextButton);
    EXPECT_EQ (processor.store().getCurrentPresetName(), factoryClean);
}

TEST (PresetStateManagerPreviousNextButton, TrianglePointsItsWayAndFadesWhenDisabled)
{
    nimbral::ui::SharedColourPalette palette;
    for (int direction : { 0, 1 })
    {
        NimbralPresetStateManagerPreviousNextButton button ("ARROW", direction);
        button.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
        const auto bounds = button.triangle.getBounds();
        // The triangle is 28 high (0.7 x 40) and 24.36 wide (2 x 0.435 x 28).
        EXPECT_NEAR (bounds.getHeight(), 0.7f * 40.0f, 0.01f);
        EXPECT_NEAR (bounds.getWidth(), 2.0f * 0.435f * 0.7f * 40.0f, 0.01f);
        // The tip is the one vertex on the centre line: left for previous, right for next.
        // The flat side is where the corners are: right for previous, left for next.
        EXPECT_EQ (button.triangle.contains (bounds.getX() + 1.0f, bounds.getY() + 1.0f), direction == 1);
        EXPECT_EQ (button.triangle.contains (bounds.getRight() - 1.0f, bounds.getY() + 1.0f), direction == 0);
    }

    NimbralPresetStateManagerPreviousNextButton arrow ("NEXT", 1);
    arrow.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    arrow.setVisible (true);
    // The middle of the 40 x 40 button lies inside the triangle, so this pixel gives the alpha of
    // the arrow itself.
    const auto centreAlpha = [&] { return nimbral::test::renderComponent (arrow).getPixelAt (20, 20).getAlpha(); };
    // 0x8C is 140 of 255, about 55 percent; disabled, it drops to 0x59, about 35 percent. The
    // tolerance of 2 allows for rounding in the drawing.
    EXPECT_NEAR (centreAlpha(), 0x8C, 2);
    arrow.setEnabled (false);
    EXPECT_NEAR (centreAlpha(), 0x59, 2);

    // In a product's own colour: that colour at the same alphas, and no plate under the pointer.
    NimbralPresetStateManagerPreviousNextButton white ("NEXT", 1, juce::Colours::white);
    white.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    white.setVisible (true);
    // Sets the hover state directly, so no simulated pointer is needed.
    white.setState (juce::Button::buttonOver);
    const auto hovered = nimbral::test::renderComponent (white);
    EXPECT_TRUE (nimbral::test::nearlySameColour (hovered.getPixelAt (20, 20), juce::Colours::white.withAlpha ((juce::uint8) 0xB2)));
    // This pixel is beside the triangle, so an alpha of 0 shows that nothing is painted behind the
    // arrow while hovered.
    EXPECT_EQ (hovered.getPixelAt (2, 20).getAlpha(), 0);
    white.setState (juce::Button::buttonNormal);
    white.setEnabled (false);
    EXPECT_NEAR (nimbral::test::renderComponent (white).getPixelAt (20, 20).getAlpha(), 0x59, 2);
}

TEST_F (BrowserFixture, PopupsPaintTheirPanelOverADimmedBox)
{
    auto& b = open();
    // Enables SAVE, which is needed to open the popup.
    setPlain (gainId, 1.0f);
    click (b.saveButton);
    auto& popup = *b.savePopup;
    const auto image = nimbral::test::renderComponent (popup);
    nimbral::ui::SharedColourPalette palette;

    const auto corner = image.getPixelAt (0, 0);   // outside the rounded panel
    // 0xB2 is 178 of 255, a dimming of about 70 percent that reaches into the corner.
    EXPECT_NEAR (corner.getAlpha(), 0xB2, 2);
    // Four pixels above the bottom edge, halfway across: a place inside the panel where its plain
    // background shows.
    EXPECT_TRUE (nimbral::test::nearlySameColour (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 4),
                                                  palette->popupBackground));
}

TEST_F (BrowserFixture, AHostStateRestoreShowsItsPresetInTheList)
{
    auto& b = open();
    processor.store().loadPreset (factoryDrive);
    juce::MemoryBlock hostState;
    // Taken while "Factory Drive" is current. The switch to "Factory Clean" afterwards makes sure
    // that the restore has something to change.
    processor.getStateInformation (hostState);

    processor.store().loadPreset (factoryClean);
    settle();
    ASSERT_EQ (b.presetList.getText(), factoryClean);

    processor.setStateInformation (hostState.getData(), (int) hostState.getSize());
    // The list learns of the restored name through the pending updates, just as it learns of a
    // parameter change.
    processor.store().deliverPendingBrowserUpdates();
    EXPECT_EQ (b.presetList.getText(), factoryDrive);
    EXPECT_EQ (b.presetList.getSelectedId(), 2);
    EXPECT_TRUE (b.nextButton.isEnabled());

    // Shown, not loaded again: a change made meanwhile survives.
    setPlain (gainId, 12.0f);
    // Gives any leftover selection notification time to act. If it loaded "Factory Drive" again,
    // the gain would fall from 12 back to 6.
    settle();
    EXPECT_FLOAT_EQ (plain (gainId), 12.0f);
}
