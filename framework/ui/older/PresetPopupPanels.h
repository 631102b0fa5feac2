#pragma once

// The older editors' two preset popups: SavePresetPanel asks for a preset name,
// RemovePresetPanel for a confirmation. They know nothing of files; they hand the user's
// decision to their owner (the older form of the editor base), which shows them over its
// veil, sizes them and turns onSave and onRemove into its savePreset and
// removeCurrentPreset hooks. Message thread only.

#include "framework/ui/NimbralPopupWindow.h"

#include <functional>

namespace nimbral::ui
{
/** A title and a row of CANCEL and an action button inside a popup. */
class PresetPopupPanel : public NimbralPopupWindow
{
public:
    explicit PresetPopupPanel (bool hasNameField);
    ~PresetPopupPanel() override;

    /** Title and buttons, then layoutExtraContent. */
    void layoutContent() override;
    virtual void layoutExtraContent() {}

    /** The reference size of the layout: the parent's height alone (Tessaro and Glommet)
        rather than the smaller of its width and height (Velmar). */
    void setReferenceSizeFromParentHeight (bool fromHeight) noexcept  { referenceFromParentHeight = fromHeight; }

    /** The size the title and buttons scale with, in pixels. */
    float referenceSize() const;

    /** Takes the palette's colours again (after a theme change). */
    virtual void refreshColours();

    const bool hasNameField;
    NimbralCentredLabel titleLabel { "title_label", {} };
    NimbralBaseButton cancelButton { "CANCEL" };
    NimbralBaseButton actionButton { {} };

protected:
    /** Hides the panel, then runs onQuit. */
    void close();

private:
    bool referenceFromParentHeight = false;
};

class SavePresetPanel : public PresetPopupPanel
{
public:
    SavePresetPanel();
    ~SavePresetPanel() override;

    /** Hands the name field's text on unchanged (it may be empty: the save hook decides),
        then closes. SAVE and the return key run it. */
    void submit();

    /** Selects the whole name, so that typing replaces the previous one, and takes the
        keyboard focus. */
    void popupShown() override;
    void layoutExtraContent() override;
    void refreshColours() override;

    std::function<void (const juce::String& presetName)> onSave = [] (const juce::String&) {};
    NimbralTextEditor nameEditor;
};

class RemovePresetPanel : public PresetPopupPanel
{
public:
    RemovePresetPanel();
    ~RemovePresetPanel() override;

    void refreshColours() override;

    std::function<void()> onRemove = [] {};
};
}
