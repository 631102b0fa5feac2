#pragma once

// The preset bar of the newer products' editors: a preset list flanked by PREVIOUS and NEXT,
// SAVE and DELETE at its left, UNDO and REDO at its right, and the Save and Delete popups.
// Every action goes to the processor's StateAndPresetManager, which owns the presets; the
// browser shows them and passes the user's choices on. Message thread only.

#include "framework/ui/FloatPrecision.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralWidgets.h"
#include "framework/ui/state/PresetBrowser.h"
#include "framework/ui/state/StateAndPresetManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The preset list: a combo box whose menu holds one sub-menu per category, each holding
    groups of presets (the factory groups, then the user presets of that category's folder).
    Menu titles end in "_category", which the look-and-feels draw as headings. The label shows
    "Default" while nothing is selected, "No Presets" while the list holds no preset. */
class PresetListComboBox : public nimbral::ui::FloatPrecisionComboBox
{
public:
    PresetListComboBox();
    ~PresetListComboBox() override;

    /** Empties the items (no notification) and every category's menu. */
    void clearPresets();

    /** A group of presets under `title` in the menu of `category` (the last entry of
        categoryNames equal to it), item IDs from firstId; an unknown category adds nothing. */
    void addCategoryItems (const juce::String& category, const juce::String& title,
                           const juce::StringArray& presetNames, int firstId);

    /** A group straight under the root menu (the form without categories). */
    void addRootItems (const juce::String& title, const juce::StringArray& presetNames, int firstId);

    /** The root menu: every category's menu as a sub-menu titled "<category>_category", in
        the order of categoryNames, after the root groups. */
    void rebuildMenu();

    /** A right press runs onRightClick and never opens the menu. */
    void mouseDown (const juce::MouseEvent&) override;

    /** What a look-and-feel shows for a menu item: a title holding "category" ("Insert_category",
        "User_category") by the part before its first "_", any other text as it is. */
    static juce::String shownMenuText (const juce::String& itemText);

    nimbral::ui::RightClickCallback onRightClick;

    /** The categories, in menu order; set by the product together with the browser's. */
    juce::StringArray categoryNames;

private:
    juce::PopupMenu& menuOfCategory (int index);

    std::vector<juce::PopupMenu> categoryMenus;
    juce::PopupMenu rootGroups;
};

/** The triangle PREVIOUS and NEXT buttons of the browser's form without categories: a dark
    hover fill and a triangle pointing left (direction 0) or right (direction 1). */
class NimbralPresetStateManagerPreviousNextButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    /** Without a colour the triangle takes palette entry 9 over a hover plate of entry 24;
        with one it is drawn in that colour and no plate (the same alphas either way). */
    NimbralPresetStateManagerPreviousNextButton (const juce::String& name, int direction,
                                                 std::optional<juce::Colour> colour = std::nullopt);
    ~NimbralPresetStateManagerPreviousNextButton() override;

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    const int direction;
    const std::optional<juce::Colour> colour;
    juce::Path triangle;
    nimbral::ui::SharedColourPalette palette;
};

/** How a product's browser differs from the categorised form. */
struct PresetManagerComponentOptions
{
    /** false: no categories (Brontak). The factory groups and one user group ("User") sit
        straight under the root menu, the factory hook takes no argument, and the Save popup
        has no category list: presets are saved in the presets folder itself. */
    bool categorised = true;
    /** PREVIOUS and NEXT are drawn triangles instead of the product's pictures. */
    bool triangleArrowButtons = false;
    /** The triangles' own colour, where the product draws them in one (Mr Corvald: white);
        unset, they follow the palette. */
    std::optional<juce::Colour> arrowColour;
};

class PresetManagerComponent : public nimbral::ui::FloatPrecisionComponent,
                               public PresetBrowser
{
public:
    using Options = PresetManagerComponentOptions;

    /** popupParent (the editor) receives the Save and Delete popups. The browser registers
        with the manager for its updates, and unregisters when it is destroyed. */
    PresetManagerComponent (juce::Component* popupParent, StateAndPresetManager& manager,
                            bool withUndoRedo, Options options = {});
    ~PresetManagerComponent() override;

    class SaveComponent;
    class DeleteComponent;

    enum class ButtonId { previous, next, save, remove, undo, redo };

    //==============================================================================
    void resized() override;
    /** Places the list and the six buttons; products may replace it. */
    virtual void layoutControls();

    /** The base arrangement's measures: the gap between neighbours and from the ends in
        pixels (0.02 x the bar's width in the base), the buttons' widths in control heights
        (0.95 x the bar's height). */
    struct BarMeasures
    {
        float gap;
        float save = 3.1f, remove = 3.7f, undoRedo = 2.85f;
    };
    /** The list 10 control heights wide in the middle, the square arrows a gap beside it,
        SAVE and DELETE from the left end, REDO and UNDO from the right one. */
    void placeControls (const BarMeasures&);

    /** Called once per category while the list is refilled, before the category's user
        group: the product adds its factory groups with addCategoryMenu. */
    virtual void addFactoryCategory (const juce::String& categoryName) {}
    /** The form without categories: adds every factory group with addCategoryMenu. */
    virtual void addFactoryCategory() {}

    /** A group `groupName` (shown with "_category") of presets in the category's menu, item
        IDs from nextItemId, which then grows by the number of names. Without categories
        the group sits under the root and the category is not used. */
    void addCategoryMenu (const juce::String& categoryName, const juce::String& groupName,
                          const juce::StringArray& presetNames);
    /** The user presets of the category's folder: "user_category", or an empty "user". */
    void addUserCategory (const juce::String& categoryName);
    static juce::String makeCategoryId (const juce::String& name)   { return name + "_category"; }

    void openSavePopup();
    void openDeletePopup();
    /** Close an open popup without running any callback (the editor's veil does this). */
    void closeSavePopup();
    void closeDeletePopup();

    /** A product's pictures for one button (PREVIOUS and NEXT keep their triangles in the
        triangle form); without a disabled picture a disabled button shows its normal one. */
    void setButtonImages (ButtonId, const juce::Image& normal, const juce::Image& pressed,
                          const juce::Image& disabled = {});
    nimbral::ui::FloatPrecisionTextButton& getButton (ButtonId);

    //==============================================================================
    // What the manager and the editor's MIDI preset actions ask (PresetBrowser).
    void presetWasLoaded (bool deletable) override;
    void stateWasLoaded() override;
    void presetBecameModified (const juce::String& shownName) override;
    void enableUndo() override;
    /** Refills the list from the categories and the manager's presets, shows the current
        preset (selecting it when an item carries its name), enables SAVE while the preset is
        modified and DELETE for a user preset. */
    void refreshBrowser() override;
    void presetWasDeleted() override;
    /** Selects the next or previous item, wrapping at either end, and loads it. */
    void stepPreset (bool forward) override;
    void selectPresetByName (const juce::String& presetName) override;

    //==============================================================================
    juce::StringArray categories;
    int nextItemId = 1;

    std::function<void()> onSavePopupOpened = [] {};
    std::function<void()> onDeletePopupOpened = [] {};
    std::function<void()> onSavePopupClosed = [] {};
    std::function<void()> onDeletePopupClosed = [] {};
    std::function<void()> onPresetStateLoaded = [] {};
    nimbral::ui::RightClickCallback onPreviousRightClick;
    nimbral::ui::RightClickCallback onNextRightClick;
    nimbral::ui::RightClickCallback onListRightClick;

    bool savePopupShown = false;
    bool deletePopupShown = false;
    const bool withUndoRedo;
    const Options options;

    PresetListComboBox presetList;
    juce::Component* const popupParent;
    StateAndPresetManager* const manager;

private:
    // PREVIOUS and NEXT are pictures or triangles, by the options.
    std::unique_ptr<nimbral::ui::FloatPrecisionTextButton> ownedPrevious, ownedNext;

public:
    nimbral::ui::FloatPrecisionTextButton& previousButton;
    nimbral::ui::FloatPrecisionTextButton& nextButton;
    nimbral::ui::NimbralPresetManagerPngButton saveButton { "SAVE" };
    nimbral::ui::NimbralPresetManagerPngButton deleteButton { "DELETE" };
    nimbral::ui::NimbralPresetManagerPngButton undoButton { "UNDO" };
    nimbral::ui::NimbralPresetManagerPngButton redoButton { "REDO" };

    /** The open popups (null while closed); the browser owns them. */
    std::unique_ptr<SaveComponent> savePopup;
    std::unique_ptr<DeleteComponent> deletePopup;

private:
    void savePresetFromPopup();
    void removePresetFromPopup();
    void cancelSavePopup();
    void cancelDeletePopup();
    void placePopups();

    /** Takes the popup out of the editor, clears its flag, runs the callback (when given) and
        disposes of it. */
    template <typename Popup>
    void disposePopup (std::unique_ptr<Popup>& popup, bool& shownFlag, const std::function<void()>* closedCallback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};

/** "Save Preset": a name field, the category list and SAVE / CANCEL. */
class PresetManagerComponent::SaveComponent : public nimbral::ui::NimbralPopupWindow
{
public:
    SaveComponent (PresetManagerComponent& browser, bool withCategoryList);
    ~SaveComponent() override;

    void paint (juce::Graphics&) override;
    void layoutContent() override;

    /** The title turns into this (in the palette's destructive colour) when the preset could
        not be written, until the name is edited. */
    static constexpr const char* saveFailedText = "Could not save this preset";
    void showSaveFailed();

    juce::Component::SafePointer<PresetManagerComponent> browser;
    nimbral::ui::NimbralCentredLabel title { "title", "Save Preset" };
    nimbral::ui::NimbralTextEditor nameField;
    nimbral::ui::FloatPrecisionComboBox categoryList { "categories" };
    nimbral::ui::NimbralPresetStateManagerPopupWindowButton saveButton { "SAVE" };
    nimbral::ui::NimbralPresetStateManagerPopupWindowButton cancelButton { "CANCEL" };
    const bool withCategoryList;
};

/** "Remove Preset?" with REMOVE / CANCEL. */
class PresetManagerComponent::DeleteComponent : public nimbral::ui::NimbralPopupWindow
{
public:
    explicit DeleteComponent (PresetManagerComponent& browser);
    ~DeleteComponent() override;

    void paint (juce::Graphics&) override;
    void layoutContent() override;

    /** The title when the file could not be removed. */
    static constexpr const char* removeFailedText = "Could not remove this preset";
    void showRemoveFailed();

    juce::Component::SafePointer<PresetManagerComponent> browser;
    nimbral::ui::NimbralCentredLabel title { "title", "Remove Preset?" };
    nimbral::ui::NimbralPresetStateManagerPopupWindowButton removeButton { "REMOVE" };
    nimbral::ui::NimbralPresetStateManagerPopupWindowButton cancelButton { "CANCEL" };
};
