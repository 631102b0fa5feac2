#pragma once

// Tessaro's small widgets and choosers. All take their colours and fonts from the shared
// palette and font set (TessaroComponent, or the look-and-feel for the JUCE controls), so a
// theme or accent change shows at their next paint. Message thread only.

#include "products/tessaro/views/TessaroLook.h"

#include <array>
#include <functional>

namespace tessaro
{
/** A dimming veil over the sections while one is expanded (showHint false), or the drop hint
    of the impulse-response file list (showHint true). A click runs onClick. */
class ShadowComponent : public TessaroComponent
{
public:
    explicit ShadowComponent (bool showHint);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static const char* const hintText;

    juce::Label hintLabel;
    std::function<void()> onClick;
    const bool showHint;
};

/** The editor's flat background in the palette's background colour. */
class BackgroundGradientComponent : public TessaroComponent
{
public:
    BackgroundGradientComponent();
    void paint (juce::Graphics&) override;
};

/** The panel behind a section. The sections "E Q", "M O D   F X" and "T I M E   F X" cut a
    round notch (radius notchRadius) out of their panel where the central element sits, while
    collapsed; panels built with drawsDividers draw thin divider lines inside some sections. */
class BackgroundComponent : public TessaroComponent
{
public:
    explicit BackgroundComponent (bool drawsDividers);

    /** The section's title, spaced as the sections write it ("E Q", "P R E", ...); takes
        effect at the next resize and paint. */
    void setSectionName (const juce::String& name);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String sectionName;
    juce::Path outline;
    const bool drawsDividers;
    bool expanded = false;
    float notchRadius = 0.0f;
};

/** A JUCE slider without a text box (the look-and-feel draws the value). */
class MinimalSlider : public juce::Slider
{
public:
    MinimalSlider();
};

/** A number with its unit: "Hz" above 1000 shows kilohertz with one decimal; "dB", "kHz"
    and no unit show one decimal; other units none. Digits are cut, not rounded. */
class ValueLabel : public TessaroComponent
{
public:
    ValueLabel();

    void setUnit (const juce::String& newUnit);
    /** Shows value; the owner sets value and calls this. */
    void updateText();
    void resized() override;

    /** The texts updateText shows for a value and unit: number and unit label. */
    static std::pair<juce::String, juce::String> formatted (float value, const juce::String& unit);

    juce::Label valueLabel, unitLabel;
    float value = 0.0f;
    juce::String unit;
};

/** Two 32-point level traces beside a level slider: the first on a -80..0 dB scale, the
    second on the same scale or (linearSecondTrace) linear from 0 at the top to 27 at the
    bottom (gain reduction). Ignores the mouse. */
class SliderLevelIndicator : public TessaroComponent
{
public:
    static constexpr int numPoints = 32;
    using Trace = std::array<float, numPoints>;

    explicit SliderLevelIndicator (bool linearSecondTrace);

    /** Copies both traces and repaints (the editor's timer). */
    void setLevels (const float* first, const float* second);
    void paint (juce::Graphics&) override;

    const bool linearSecondTrace;
    const float floorDb = -80.0f;
    juce::Path firstTracePath, secondTracePath;
    Trace firstTrace, secondTrace;

private:
    void drawTrace (juce::Graphics&, const Trace&, juce::Colour, juce::Path&, bool linear, float w, float h);
};

//==============================================================================
/** The combo box every Tessaro list derives from. It listens to its own mouse events and
    those of its children, so mouse handlers of subclasses also see clicks on its label. */
class TessaroComboBox : public juce::ComboBox
{
public:
    TessaroComboBox();
    ~TessaroComboBox() override;
};

/** The names of the six factory preset banks, in menu order. */
extern const std::array<const char*, 6> factoryPresetBankNames;

/** The preset chooser of the top bar: one sub-menu per factory bank, one for the user's
    presets. Sub-menus are titled "<name>_category" (the look-and-feel shows the name and a
    chevron). */
class TessaroPresetList : public TessaroComboBox
{
public:
    TessaroPresetList();

    /** Fills the sub-menu of the factory bank of that name (exact match; other names add
        nothing) and adds it to the menu. */
    void addCategory (const juce::String& bankName, const juce::StringArray& items, int firstItemId);

    /** Clears the sub-menu, adds the items with the IDs firstItemId, firstItemId + 1, ...
        and adds it to the root menu titled name + "_category". */
    void fillCategorySubMenu (juce::PopupMenu& subMenu, const juce::String& name, const juce::StringArray& items,
                              int firstItemId);

    /** As JUCE's combo box, then onMouseDown (true). */
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (bool)> onMouseDown = [] (bool) {};
    std::array<juce::PopupMenu, 6> bankSubMenus;
    juce::PopupMenu userSubMenu;
};

/** The sixteen stock reverb impulse responses under five headings, item IDs 1 to 16. */
class RevIRList : public TessaroComboBox
{
public:
    RevIRList();

    struct Entry
    {
        const char* heading;
        int id;
        const char* text;
    };

    static const std::array<Entry, 16> stockResponses;
};

/** A small strip of five buttons giving an equaliser band one of the filter types 0 low cut,
    1 low shelf, 2 bell, 3 high shelf, 4 high cut. A click calls onTypeChosen (bandIndex,
    type) and hides the picker. */
class FilterTypePicker : public TessaroComponent
{
public:
    FilterTypePicker();

    static const std::array<const char*, 5> buttonNames;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::array<juce::TextButton, 5> buttonStorage;
    juce::Array<juce::TextButton*> buttons;
    int bandIndex = 1;
    std::function<void (int band, int type)> onTypeChosen;
};
}
