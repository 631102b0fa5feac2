/*
 * Shows the presets in a drop-down list with buttons for stepping, saving, deleting and, if
 * wanted, undo and redo, and passes the user's choices to the preset manager, which reports loads
 * and changes back. A refill numbers the presets upwards from 1, and stepping wraps around on
 * those numbers. Saving and deleting go through popups that are children of the editor but owned
 * by the browser; their buttons call back into it, and one shared routine takes them down. The
 * manager must outlive the browser, whose destructor closes the popups and then signs off from it.
 */
#include "framework/ui/presets/PresetManagerComponent.h"

namespace
{
// Palette indices for the triangle arrows, used where the options give no colour.
constexpr int arrowFillEntry = 24;
constexpr int arrowEntry = 9;

std::unique_ptr<nimbral::ui::FloatPrecisionTextButton> makeArrowButton (const PresetManagerComponentOptions& options,
                                                                         const juce::String& name, int direction)
{
    // The direction and the colour reach just the triangle; a picture arrow gets its look later
    // through setButtonImages.
    if (options.triangleArrowButtons)
        return std::make_unique<NimbralPresetStateManagerPreviousNextButton> (name, direction, options.arrowColour);

    return std::make_unique<nimbral::ui::NimbralPresetManagerPngButton> (name);
}

juce::String cutBeforeFirstMark (const juce::String& text)
{
    // "Lead*" becomes "Lead", and a mark in first place leaves an empty name.
    const auto mark = text.indexOfChar ('*');
    return mark >= 0 ? text.substring (0, mark) : text;
}

/** Both popups dim their whole bounds, then draw their panel. */
void paintPopupPanel (juce::Graphics& g, const nimbral::ui::NimbralPopupWindow& popup)
{
    // 0xB2 of 0xFF dims to about 70 %. It is painted first, so that the panel lies undimmed on
    // top.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));
    g.setColour (popup.palette->popupBackground);
    g.fillRoundedRectangle (popup.floatBounds, popup.cornerRadius);
}

/** The shorter side of a popup's parent, or its own height without one. */
float shorterParentSide (const juce::Component& popup, float ownHeight)
{
    if (auto* parent = popup.getParentComponent())
        return (float) juce::jmin (parent->getWidth(), parent->getHeight());

    return ownHeight;
}

/** Both popups: the title centred at titleY (fractions of the popup's height), the confirming
    and the cancelling button side by side at buttonsY, buttons buttonSize x the parent's
    shorter side high and four times that wide. */
void placeTitleAndButtons (nimbral::ui::NimbralPopupWindow& popup, nimbral::ui::NimbralCentredLabel& title,
                           nimbral::ui::FloatPrecisionTextButton& confirm, nimbral::ui::FloatPrecisionTextButton& cancel,
                           float titleY, float buttonsY, float buttonSize)
{
    const auto l = popup.floatX, t = popup.floatY, w = popup.floatWidth, h = popup.floatHeight;
    const auto S = shorterParentSide (popup, h);

    title.setFloatCentre (popup.floatCentreX, t + titleY * h, 0.8f * w, 0.04f * S, popup.fonts->fontMedium);

    const auto b = buttonSize * S;
    // Both buttons together are 8b wide; a third of what is left goes to each side and the rest
    // between them. With w = 440, S = 800 and buttonSize 0.043, b is 34.4, the gap about 54 and
    // the middle about 56.
    const auto gap = (w - 8.0f * b) * 0.33f;
    confirm.setFloatBounds (l + gap, t + buttonsY * h, 4.0f * b, b);
    cancel.setFloatBounds (l + w - gap - 4.0f * b, t + buttonsY * h, 4.0f * b, b);
}

/** Both popups: no close cross, the title, a confirming button in its own colour and a
    cancelling one. */
void setUpPanel (nimbral::ui::NimbralPopupWindow& popup, nimbral::ui::NimbralCentredLabel& title,
                 nimbral::ui::NimbralPresetStateManagerPopupWindowButton& confirm, juce::Colour confirmColour,
                 std::function<void()> onConfirm,
                 nimbral::ui::NimbralPresetStateManagerPopupWindowButton& cancel, std::function<void()> onCancel)
{
    popup.quitButton.setVisible (false);
    title.setColour (juce::Label::textColourId, popup.palette->text);
    confirm.hasCustomColour = true;
    confirm.customColour = confirmColour;
    confirm.onClick = std::move (onConfirm);
    cancel.onClick = std::move (onCancel);

    // Adding a child takes no ownership: title and buttons are members of the popup and live as
    // long as it does.
    popup.addAndMakeVisible (title);
    popup.addAndMakeVisible (confirm);
    popup.addAndMakeVisible (cancel);
}

/** A popup whose action failed says so in its title, in the destructive colour. */
void showFailure (nimbral::ui::NimbralCentredLabel& title, const char* text, const nimbral::ui::ColourPalette& palette)
{
    // In the save popup the next edit of the name brings the normal title and colour back; the
    // delete popup keeps the message until it closes.
    title.setText (text, juce::dontSendNotification);
    title.setColour (juce::Label::textColourId, palette.destructive);
}

/** Shown over the editor's other children, and laid out with it. */
void showInParent (juce::Component& popup, juce::Component* parent)
{
    popup.setAlwaysOnTop (true);
    popup.setVisible (true);

    if (parent != nullptr)
    {
        parent->addAndMakeVisible (popup);
        // The parent's size has not changed, so JUCE would not lay it out by itself. This runs
        // inside the popup's constructor, before the browser's pointer holds the popup, which is
        // why the opening methods call resized() once more to place it.
        parent->resized();
    }
}
}

//==============================================================================
PresetListComboBox::PresetListComboBox()
    : FloatPrecisionComboBox ("presets")
{
    setJustificationType (juce::Justification::centred);
    setTextWhenNothingSelected ("Default");
    setTextWhenNoChoicesAvailable ("No Presets");
}

PresetListComboBox::~PresetListComboBox() = default;

void PresetListComboBox::clearPresets()
{
    // Without a notification, since emptying is just the first step of a refill. The category
    // menus are kept apart from the root menu and have to be emptied separately.
    clear (juce::dontSendNotification);
    categoryMenus.clear();
}

juce::PopupMenu& PresetListComboBox::menuOfCategory (int index)
{
    // The menus are created on first use, one for each category name. The index is not checked and
    // must lie within categoryNames; a returned reference holds until the vector next grows or is
    // cleared.
    if ((int) categoryMenus.size() < categoryNames.size())
        categoryMenus.resize ((size_t) categoryNames.size());

    return categoryMenus[(size_t) index];
}

void PresetListComboBox::addCategoryItems (const juce::String& category, const juce::String& title,
                                           const juce::StringArray& presetNames, int firstId)
{
    // If a name is listed twice, the last entry gets the items. An unknown category adds nothing.
    int index = -1;
    for (int i = 0; i < categoryNames.size(); ++i)
        if (categoryNames[i] == category)
            index = i;

    if (index < 0)
        return;

    // firstId is a copy, so the caller has to advance its own counter by the same amount: from 4,
    // three names get 4, 5 and 6, and the caller goes on at 7. JUCE reserves ID 0 for no
    // selection.
    juce::PopupMenu group;
    for (const auto& name : presetNames)
        group.addItem (firstId++, name, true, false);

    menuOfCategory (index).addSubMenu (title, group, true);
}

void PresetListComboBox::addRootItems (const juce::String& title, const juce::StringArray& presetNames, int firstId)
{
    juce::PopupMenu group;
    for (const auto& name : presetNames)
        group.addItem (firstId++, name, true, false);

    getRootMenu()->addSubMenu (title, group, true);
}

void PresetListComboBox::rebuildMenu()
{
    // addSubMenu takes the menu by value, so the categories must be filled before this runs; items
    // added to them later would not show. The suffix is cut off again by shownMenuText.
    for (int i = 0; i < categoryNames.size(); ++i)
        getRootMenu()->addSubMenu (categoryNames[i] + "_category", menuOfCategory (i), true);

    // JUCE counts the items that have an ID, also those inside submenus, so categories and groups
    // without presets still give "No Presets".
    setTextWhenNothingSelected (getNumItems() > 0 ? "Default" : "No Presets");
}

void PresetListComboBox::mouseDown (const juce::MouseEvent& e)
{
    // A right click goes to the callback alone; passing it on to the base class as well could open
    // the list.
    if (e.mods.isRightButtonDown())
    {
        onRightClick (e);
        return;
    }

    FloatPrecisionComboBox::mouseDown (e);
}

juce::String PresetListComboBox::shownMenuText (const juce::String& itemText)
{
    // "Bass_category" is shown as "Bass", while "Soft_Pad" stays whole because it does not contain
    // the word.
    return itemText.contains ("category") ? itemText.upToFirstOccurrenceOf ("_", false, false) : itemText;
}

//==============================================================================
NimbralPresetStateManagerPreviousNextButton::NimbralPresetStateManagerPreviousNextButton (const juce::String& name,
                                                                                           int directionToUse,
                                                                                           std::optional<juce::Colour> colourToUse)
    : direction (directionToUse), colour (colourToUse)
{
    setName (name);
}

NimbralPresetStateManagerPreviousNextButton::~NimbralPresetStateManagerPreviousNextButton() = default;

void NimbralPresetStateManagerPreviousNextButton::resized()
{
    // The triangle is centred, a high and 2d = 0.87a wide, which is close to equilateral: a button
    // 20 high gives 14 by about 12.2. Direction 1 points right, any other value left.
    const auto a = 0.7f * floatHeight;
    const auto d = 0.435f * a;
    const auto cx = floatCentreX, cy = floatCentreY;
    const auto next = direction == 1;
    const auto base = next ? cx - d : cx + d;
    const auto tip = next ? cx + d : cx - d;

    triangle.clear();
    triangle.addTriangle (base, cy - a / 2.0f, tip, cy, base, cy + a / 2.0f);
}

void NimbralPresetStateManagerPreviousNextButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto& p = *palette;
    const auto enabled = isEnabled();

    // The rounded background belongs to the palette look; an arrow with its own colour shows
    // hovering and pressing by its opacity alone.
    if (enabled && (isDown || isMouseOver) && ! colour.has_value())
    {
        g.setColour (p[arrowFillEntry].withAlpha ((juce::uint8) (isDown ? 0xBF : 0x80)));
        g.fillRoundedRectangle (floatBounds, 0.15f * floatHeight);
    }

    // Disabled wins over pressed, and pressed over hovering: about 35, 95 and 70 %, and 55 % at
    // rest. withAlpha replaces the alpha of a given colour; the cast picks its 8-bit overload
    // rather than the one that takes a fraction.
    const auto alpha = ! enabled ? 0x59 : (isDown ? 0xF2 : (isMouseOver ? 0xB2 : 0x8C));
    g.setColour (colour.value_or (p[arrowEntry]).withAlpha ((juce::uint8) alpha));
    g.fillPath (triangle);
}

//==============================================================================
PresetManagerComponent::PresetManagerComponent (juce::Component* parent, StateAndPresetManager& managerToUse,
                                                bool undoRedo, Options optionsToUse)
    : FloatPrecisionComponent ("presetManager"),
      withUndoRedo (undoRedo),
      options (optionsToUse),
      popupParent (parent),
      manager (&managerToUse),
      ownedPrevious (makeArrowButton (optionsToUse, "PREVIOUS", 0)),
      ownedNext (makeArrowButton (optionsToUse, "NEXT", 1)),
      previousButton (*ownedPrevious),
      nextButton (*ownedNext)
{
    addAndMakeVisible (presetList);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    // Without undo and redo the two buttons still exist but are neither shown nor wired, so the
    // other methods can place and enable them without asking.
    if (withUndoRedo)
    {
        addAndMakeVisible (undoButton);
        addAndMakeVisible (redoButton);
    }

    // The manager may already hold a modified preset when the browser is created, so this button
    // takes its state from there; the other three start disabled.
    saveButton.setEnabled (manager->isPresetModified());
    deleteButton.setEnabled (false);
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    saveButton.onClick = [this] { openSavePopup(); };
    deleteButton.onClick = [this] { openDeletePopup(); };
    previousButton.onClick = [this] { stepPreset (false); };
    nextButton.onClick = [this] { stepPreset (true); };

    if (withUndoRedo)
    {
        undoButton.onClick = [this]
        {
            if (manager->undoManager != nullptr)
                manager->undoManager->undo();
            redoButton.setEnabled (true);
        };

        redoButton.onClick = [this]
        {
            if (manager->undoManager != nullptr)
                manager->undoManager->redo();
        };
    }

    presetList.onChange = [this]
    {
        // A text that matches no item leaves the selected ID at 0, so a changed name can be shown
        // without loading anything. The two flags keep a selection made during a load from
        // starting another one.
        if (presetList.getSelectedId() != 0 && ! manager->loadingHostState && ! manager->loadingPreset)
            manager->loadPreset (presetList.getText());
    };

    previousButton.onRightClick = [this] (const juce::MouseEvent& e) { onPreviousRightClick (e); };
    nextButton.onRightClick = [this] (const juce::MouseEvent& e) { onNextRightClick (e); };
    presetList.onRightClick = [this] (const juce::MouseEvent& e) { onListRightClick (e); };

    // Comes last, so that a call back from the manager finds the buttons and callbacks ready.
    manager->setPresetBrowser (this);
}

PresetManagerComponent::~PresetManagerComponent()
{
    // The silent form of closing is used, so the owner's closed callbacks do not run during
    // destruction.
    closeSavePopup();
    closeDeletePopup();
    manager->presetBrowserClosing (this);
}

//==============================================================================
void PresetManagerComponent::resized()
{
    layoutControls();
    placePopups();
}

void PresetManagerComponent::layoutControls()
{
    // Just the gap is given here, 2 % of the width; the button widths stay as BarMeasures sets
    // them.
    placeControls ({ 0.02f * floatWidth });
}

void PresetManagerComponent::placeControls (const BarMeasures& measures)
{
    const auto x = floatX, y = floatY, W = floatWidth, H = floatHeight, C = floatCentreX;
    const auto m = measures.gap;
    // The list is sized by the bar's height, not its width: at H = 40, h is 38 and the list 380
    // wide, centred with a margin of 1 above and below. The arrows are squares of 34 just outside
    // it.
    const auto h = 0.95f * H;
    const auto top = y + (H - h) / 2.0f;
    const auto listX = C - 5.0f * h;

    presetList.setFloatBounds (listX, top, 10.0f * h, h);

    const auto a = 0.85f * H;
    const auto arrowTop = y + (H - a) / 2.0f;
    previousButton.setFloatBounds (listX - m - a, arrowTop, a, a);
    nextButton.setFloatBounds (listX + 10.0f * h + m, arrowTop, a, a);

    // The measures are multiples of the control height, except the gap, which is in pixels.
    const auto save = measures.save * h, remove = measures.remove * h, undoRedo = measures.undoRedo * h;
    saveButton.setFloatBounds (x + m, top, save, h);
    deleteButton.setFloatBounds (x + m + save + m, top, remove, h);

    // The right-hand group is placed from the edge inwards, redo outermost.
    const auto redoX = x + W - m - undoRedo;
    redoButton.setFloatBounds (redoX, top, undoRedo, h);
    undoButton.setFloatBounds (redoX - m - undoRedo, top, undoRedo, h);
}

void PresetManagerComponent::placePopups()
{
    if (savePopup == nullptr && deletePopup == nullptr)
        return;

    // Centred on the window that holds the editor; the browser's own size without one.
    auto longer = juce::jmax (floatWidth, floatHeight);
    auto shorter = juce::jmin (floatWidth, floatHeight);

    if (auto* parent = getParentComponent())
        if (auto* holder = parent->getParentComponent())
        {
            longer = (float) juce::jmax (holder->getWidth(), holder->getHeight());
            shorter = (float) juce::jmin (holder->getWidth(), holder->getHeight());
        }

    // The longer side is taken as the window's width. A window of 1200 x 800 gives popups 440
    // wide: the save popup is 272 high at (380, 264), the delete popup 216 high.
    const auto width = 0.55f * shorter;
    const auto place = [&] (nimbral::ui::NimbralPopupWindow& popup, float height)
    {
        popup.setFloatBounds (longer / 2.0f - width / 2.0f, shorter / 2.0f - height / 2.0f, width, height);
    };

    if (savePopup != nullptr)
        place (*savePopup, 0.34f * shorter);

    if (deletePopup != nullptr)
        place (*deletePopup, 0.27f * shorter);
}

//==============================================================================
void PresetManagerComponent::addCategoryMenu (const juce::String& categoryName, const juce::String& groupName,
                                              const juce::StringArray& presetNames)
{
    if (options.categorised)
        presetList.addCategoryItems (categoryName, makeCategoryId (groupName), presetNames, nextItemId);
    else
        presetList.addRootItems (makeCategoryId (groupName), presetNames, nextItemId);

    // The next group continues the numbering, since stepPreset expects the IDs to run from 1 to
    // the number of items.
    nextItemId += presetNames.size();
}

void PresetManagerComponent::addUserCategory (const juce::String& categoryName)
{
    const auto names = manager->getPresetNamesInCategory (categoryName);
    // shownMenuText shows both titles as "user"; the suffix just marks a group that has presets.
    presetList.addCategoryItems (categoryName, names.isEmpty() ? "user" : "user_category", names, nextItemId);
    nextItemId += names.size();
}

void PresetManagerComponent::refreshBrowser()
{
    presetList.clearPresets();
    // Starts at 1 because 0 stands for no selection.
    nextItemId = 1;

    if (options.categorised)
    {
        // Must be set before any group is added, as addCategoryItems looks the category up in this
        // list.
        presetList.categoryNames = categories;

        for (const auto& category : categories)
        {
            addFactoryCategory (category);
            addUserCategory (category);
        }
    }
    else
    {
        addFactoryCategory();

        juce::StringArray names;
        for (const auto& preset : manager->getUserPresets())
            names.add (preset.name);

        presetList.addRootItems (names.isEmpty() ? "User" : "User_category", names, nextItemId);
        nextItemId += names.size();
    }

    presetList.rebuildMenu();

    const auto current = manager->getCurrentPresetName();
    presetList.setText (current, juce::sendNotificationAsync);

    // A refill (another instance saved a preset, say) leaves a modified preset savable.
    saveButton.setEnabled (manager->isPresetModified());
    deleteButton.setEnabled (! manager->isFixedPreset (current));
}

void PresetManagerComponent::stepPreset (bool forward)
{
    const auto count = presetList.getNumItems();
    if (count == 0)
        return;

    auto id = presetList.getSelectedId();
    // With 12 presets, forward from 12 gives 1 and back from 1 gives 12. With nothing selected the
    // ID is 0, so forward starts at the first preset and back at the last.
    id = forward ? (id + 1 > count ? 1 : id + 1)
                 : (id - 1 <= 0 ? count : id - 1);

    presetList.setSelectedId (id, juce::sendNotificationAsync);

    // Enabled again by the manager when the load ends.
    previousButton.setEnabled (false);
    nextButton.setEnabled (false);

    // Just the notification above is delayed; the list's text has already changed, so this names
    // the new preset.
    manager->loadPreset (presetList.getText());
}

void PresetManagerComponent::selectPresetByName (const juce::String& presetName)
{
    // A name found in the list becomes the selection, and if that is a change, the delayed
    // onChange loads it unless a load is under way then.
    presetList.setText (presetName, juce::sendNotificationAsync);
}

void PresetManagerComponent::presetWasLoaded (bool deletable)
{
    // A preset that has just been loaded has no changes to save.
    saveButton.setEnabled (false);
    deleteButton.setEnabled (deletable);
}

void PresetManagerComponent::stateWasLoaded()
{
    // A state loaded by the host (or by a MIDI preset action) names its preset too; shown
    // without a notification, so it is not loaded again.
    presetList.setText (manager->getCurrentPresetName(), juce::dontSendNotification);
    onPresetStateLoaded();
    // Ends the lock that stepPreset puts on both arrows, which keeps further clicks out while a
    // preset loads.
    previousButton.setEnabled (true);
    nextButton.setEnabled (true);
}

void PresetManagerComponent::presetBecameModified (const juce::String& shownName)
{
    presetList.setText (shownName, juce::sendNotificationAsync);
    undoButton.setEnabled (true);
    redoButton.setEnabled (true);
    saveButton.setEnabled (true);
}

void PresetManagerComponent::enableUndo()
{
    undoButton.setEnabled (true);
}

void PresetManagerComponent::presetWasDeleted()
{
    // Shows the text for no selection; onChange ignores ID 0, so nothing is loaded in place of the
    // deleted preset.
    presetList.setSelectedId (0, juce::sendNotificationAsync);
}

//==============================================================================
void PresetManagerComponent::setButtonImages (ButtonId which, const juce::Image& normal, const juce::Image& pressed,
                                               const juce::Image& disabled)
{
    // Buttons of another type, such as the triangle arrows, ignore the pictures.
    if (auto* pictures = dynamic_cast<nimbral::ui::NimbralPresetManagerPngButton*> (&getButton (which)))
    {
        pictures->normalImage = normal;
        pictures->pressedImage = pressed;
        pictures->disabledImage = disabled;
        pictures->repaint();
    }
}

nimbral::ui::FloatPrecisionTextButton& PresetManagerComponent::getButton (ButtonId which)
{
    switch (which)
    {
        case ButtonId::previous: return previousButton;
        case ButtonId::next:     return nextButton;
        case ButtonId::save:     return saveButton;
        case ButtonId::remove:   return deleteButton;
        case ButtonId::undo:     return undoButton;
        // Redo leaves the switch for the return below, so that the function returns a button on
        // every path.
        case ButtonId::redo:     break;
    }

    return redoButton;
}

//==============================================================================
void PresetManagerComponent::openSavePopup()
{
    closeSavePopup();
    savePopup = std::make_unique<SaveComponent> (*this, options.categorised);
    auto& popup = *savePopup;

    // Suggests the current name without its mark, so "Lead*" opens as "Lead".
    popup.nameField.setText (cutBeforeFirstMark (presetList.getText()), true);
    // JUCE posts the text change as a message, so onTextChange runs later; the button's state is
    // set here at once.
    popup.saveButton.setEnabled (popup.nameField.getText().isNotEmpty());
    savePopupShown = true;

    if (popup.withCategoryList)
    {
        // The IDs start at 1, so selecting 1 preselects the first category.
        popup.categoryList.addItemList (categories, 1);
        popup.categoryList.setSelectedId (1, juce::sendNotificationAsync);
    }

    onSavePopupOpened();
    resized();

    popup.nameField.selectAll();
    popup.nameField.grabKeyboardFocus();
}

void PresetManagerComponent::savePresetFromPopup()
{
    if (savePopup == nullptr)
        return;

    auto& popup = *savePopup;
    const auto name = popup.nameField.getText();
    // The return key gets here even while the save button is disabled, so an empty name has to be
    // stopped here too.
    if (name.isEmpty())
        return;

    // Parameter changes are ignored while the preset is saved and loaded again. exchange returns
    // the earlier value, which each way out from here on must put back, or later edits could stay
    // ignored.
    const auto ignoredBefore = manager->ignoreParameterChanges.exchange (true);
    // Read before the flag is cleared below, as a failed save needs the old value.
    const auto modifiedBefore = manager->isPresetModified();
    manager->getCurrentPresetName();   // shows a pending mark, so that a failed save keeps it
    manager->setPresetWasModified (false);

    // Without the category list the manager gets an empty category.
    const auto category = popup.withCategoryList ? popup.categoryList.getText() : juce::String();

    if (! manager->saveUserPresetInCategory (category, name))
    {
        // Nothing was written: the preset stays as it was, modified, and the popup says so.
        manager->setPresetWasModified (modifiedBefore);
        manager->ignoreParameterChanges = ignoredBefore;
        popup.showSaveFailed();
        return;
    }

    // Loaded before the refill, because refreshBrowser selects the name that the manager reports
    // as current.
    manager->loadPreset (name);
    refreshBrowser();

    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
    manager->ignoreParameterChanges = ignoredBefore;
    // Destroys the popup, so the reference to it must not be used after this; name is a copy.
    disposePopup (savePopup, savePopupShown, &onSavePopupClosed);
}

void PresetManagerComponent::cancelSavePopup()
{
    // disposePopup would run the closed callback even without a popup, so the check belongs here.
    if (savePopup != nullptr)
        disposePopup (savePopup, savePopupShown, &onSavePopupClosed);
}

void PresetManagerComponent::closeSavePopup()
{
    // Runs no closed callback: this form serves the destructor and the reopening of a popup, not a
    // decision of the user.
    disposePopup (savePopup, savePopupShown, nullptr);
}

void PresetManagerComponent::openDeletePopup()
{
    closeDeletePopup();
    deletePopup = std::make_unique<DeleteComponent> (*this);
    // Set before the callback, which thus finds the flag already true.
    deletePopupShown = true;
    onDeletePopupOpened();
    resized();
}

void PresetManagerComponent::removePresetFromPopup()
{
    if (deletePopup == nullptr)
        return;

    // No name is passed: which preset goes is the manager's decision, not that of the list's text.
    if (! manager->deletePreset())
    {
        // Nothing was removed: the popup says so and stays until CANCEL.
        deletePopup->showRemoveFailed();
        return;
    }

    refreshBrowser();
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);
    disposePopup (deletePopup, deletePopupShown, &onDeletePopupClosed);
}

void PresetManagerComponent::cancelDeletePopup()
{
    if (deletePopup != nullptr)
        disposePopup (deletePopup, deletePopupShown, &onDeletePopupClosed);
}

void PresetManagerComponent::closeDeletePopup()
{
    disposePopup (deletePopup, deletePopupShown, nullptr);
}

// The common end of both popups. The callback runs once the popup has left its parent and the flag
// is false, but before the popup is deleted. A null closedCallback closes silently, and an empty
// function is skipped. Without a popup the flag is still cleared and a given callback still runs.
template <typename Popup>
void PresetManagerComponent::disposePopup (std::unique_ptr<Popup>& popup, bool& shownFlag,
                                           const std::function<void()>* closedCallback)
{
    if (popup != nullptr && popupParent != nullptr)
        popupParent->removeChildComponent (popup.get());

    shownFlag = false;

    if (closedCallback != nullptr && *closedCallback != nullptr)
        (*closedCallback)();

    // Last: the popup's own button may be running this.
    popup.reset();
}

//==============================================================================
PresetManagerComponent::SaveComponent::SaveComponent (PresetManagerComponent& owner, bool showCategoryList)
    : browser (&owner), withCategoryList (showCategoryList)
{
    // Shared by the button and the return key, so both take the same path through the browser.
    const auto save = [this] { if (browser != nullptr) browser->savePresetFromPopup(); };
    setUpPanel (*this, title, saveButton, palette->confirm, save,
                cancelButton, [this] { if (browser != nullptr) browser->cancelSavePopup(); });

    nameField.setTextToShowWhenEmpty ("Preset Name", palette->dimText);
    nameField.onReturnKey = save;
    nameField.onTextChange = [this]
    {
        saveButton.setEnabled (nameField.getText().isNotEmpty());
        title.setText ("Save Preset", juce::dontSendNotification);
        title.setColour (juce::Label::textColourId, palette->text);
    };

    addAndMakeVisible (nameField);
    // The list is a child in either case and is merely hidden without categories, so layoutContent
    // can place it without asking.
    addChildComponent (categoryList);
    categoryList.setVisible (withCategoryList);

    // Comes last, because it makes the parent lay itself out and the popup should have its
    // children by then.
    showInParent (*this, owner.popupParent);
}

PresetManagerComponent::SaveComponent::~SaveComponent() = default;

void PresetManagerComponent::SaveComponent::showSaveFailed()
{
    showFailure (title, saveFailedText, *palette);
}

void PresetManagerComponent::SaveComponent::paint (juce::Graphics& g)
{
    paintPopupPanel (g, *this);
}

void PresetManagerComponent::SaveComponent::layoutContent()
{
    const auto t = floatY, w = floatWidth, h = floatHeight, C = floatCentreX;
    // From the top: title, category list, name field, buttons. At a height of 272 the first three
    // are centred at about 46, 103 and 163, while the buttons have their upper edge at about 212.
    placeTitleAndButtons (*this, title, saveButton, cancelButton, 0.17f, 0.78f, 0.043f);

    nameField.setFloatCentre (C, t + 0.6f * h, 0.8f * w, 0.15f * h);
    nameField.applyFontToAllText (fonts->fontRegular.withHeight (0.55f * 0.15f * h));

    categoryList.setFloatCentre (C, t + 0.38f * h, 0.42f * w, 0.1f * h);
}

//==============================================================================
PresetManagerComponent::DeleteComponent::DeleteComponent (PresetManagerComponent& owner)
    : browser (&owner)
{
    // Either call may end with this popup deleted, so the lambdas touch nothing of it afterwards.
    // After a failed removal the popup stays open and the button can be pressed again.
    setUpPanel (*this, title, removeButton, palette->destructive,
                [this] { if (browser != nullptr) browser->removePresetFromPopup(); },
                cancelButton, [this] { if (browser != nullptr) browser->cancelDeletePopup(); });

    showInParent (*this, owner.popupParent);
}

PresetManagerComponent::DeleteComponent::~DeleteComponent() = default;

void PresetManagerComponent::DeleteComponent::showRemoveFailed()
{
    showFailure (title, removeFailedText, *palette);
}

void PresetManagerComponent::DeleteComponent::paint (juce::Graphics& g)
{
    paintPopupPanel (g, *this);
}

void PresetManagerComponent::DeleteComponent::layoutContent()
{
    // With no fields between them, title and buttons sit closer together: at a height of 216 the
    // title is centred at about 65 and the buttons start at about 140.
    placeTitleAndButtons (*this, title, removeButton, cancelButton, 0.3f, 0.65f, 0.045f);
}
