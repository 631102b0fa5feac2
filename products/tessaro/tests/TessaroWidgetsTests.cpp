// Tessaro's small widgets and choosers, headless and driven by simulated mouse events, and a
// gallery of every widget kind in both themes (kept as PNG files when NIMBRAL_SNAPSHOT_DIR
// names a folder).

#include "products/tessaro/tests/TessaroLookTestSupport.h"
#include "products/tessaro/views/TessaroWidgets.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestHome.h"

using namespace tessaro;
using namespace tessaro::test;

namespace
{
using WidgetTest = ThemedTest;
}

// The table pins two rules: digits are cut toward zero rather than rounded, so 999.5 Hz reads 999
// and -3.25 dB reads -3.2, and hertz turn into kilohertz with one decimal above 1000, while
// exactly 1000 stays in Hz. A value already given in kHz is treated like other whole-number units,
// so 1.25 reads 1.
TEST (TessaroValueLabel, FormatsByUnitCuttingDigits)
{
    struct Case
    {
        // The unit passed in is kept apart from shownUnit because formatting may replace it, as
        // with 2500 Hz, shown as 2.5 kHz.
        const char* unit;
        float value;
        const char *text, *shownUnit;
    };

    for (const auto& c : { Case { "Hz", 440.0f, "440", "Hz" }, Case { "Hz", 2500.0f, "2.5", "kHz" }, Case { "Hz", 1000.0f, "1000", "Hz" },
                           Case { "Hz", 999.5f, "999", "Hz" }, Case { "dB", -3.25f, "-3.2", "dB" }, Case { "ms", 12.9f, "12", "ms" },
                           Case { "", 0.5f, "0.5", "" }, Case { "kHz", 1.25f, "1", "kHz" }, Case { "%", 99.9f, "99", "%" } })
    {
        // formatted returns the number and its unit as two strings and needs no label, so the
        // rules are checked here without a component.
        const auto [text, unit] = ValueLabel::formatted (c.value, c.unit);
        EXPECT_EQ (text, c.text) << c.unit << " " << c.value;
        EXPECT_EQ (unit, c.shownUnit) << c.unit << " " << c.value;
    }

    ValueLabel label;
    label.setUnit ("Hz");
    // The value is written straight into the field, so updateText has to follow for the two child
    // labels to change.
    label.value = 2500.0f;
    label.updateText();
    EXPECT_EQ (label.valueLabel.getText(), "2.5");
    EXPECT_EQ (label.unitLabel.getText(), "kHz");
    // Going back below the threshold shows that the unit label returns from kHz to Hz instead of
    // keeping the last scaled unit.
    label.value = 440.0f;
    label.updateText();
    EXPECT_EQ (label.unitLabel.getText(), "Hz");

    // Geometry at 100 x 40; the unit label is wider for kilohertz.
    label.setSize (100, 40);
    // The value label starts 4 pixels down and fills the remaining 36, which is also its font
    // height. The unit label sits in the bottom right corner: 66 + 34 = 100 and 14 + 26 = 40.
    EXPECT_EQ (label.valueLabel.getBounds(), juce::Rectangle<int> (0, 4, 100, 36));
    EXPECT_EQ (label.unitLabel.getBounds(), juce::Rectangle<int> (66, 14, 34, 26));
    EXPECT_FLOAT_EQ (label.valueLabel.getFont().getHeight(), 36.0f);
    // The layout is asked for again after the unit changes, since the component's size stays the
    // same. The wider label grows to the left, and its right edge stays at 60 + 40 = 100.
    label.setUnit ("kHz");
    label.resized();
    EXPECT_EQ (label.unitLabel.getBounds(), juce::Rectangle<int> (60, 14, 40, 26));
    // The expected colours come from the label's own palette pointer, because this test runs
    // without the themed fixture.
    EXPECT_EQ (label.valueLabel.findColour (juce::Label::textColourId), label.palette->foreground);
    EXPECT_EQ (label.unitLabel.findColour (juce::Label::textColourId), label.palette->labelText);
}

// The traces are told apart by where their ink falls. The strip from y = 20 to 32 is the middle of
// the area, and a trace is moved out of it whenever the other one is to be measured.
TEST_F (WidgetTest, LevelIndicatorDrawsTwoTracesOnTheirScales)
{
    // A side of 16 pixels is enough to stop the drawing, whichever side it is, even if the other
    // is 100 long.
    for (auto [w, h] : { std::pair { 16, 100 }, { 100, 16 } })
    {
        SliderLevelIndicator tiny (false);
        tiny.setSize (w, h);
        EXPECT_TRUE (inkBounds (renderComponent (tiny), tiny.getLocalBounds(), {}).isEmpty()) << w << " x " << h;
    }

    // 100 x 60: the traces' area is 92 x 52 from (4, 4); the paths are not offset by 4 in y.
    SliderLevelIndicator output (true);
    output.setSize (100, 60);
    // Both flags start as true because getInterceptsMouseClicks writes its answers into them; the
    // false results can then come from that call alone.
    bool clicks = true, childClicks = true;
    output.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    const auto transparent = juce::Colours::transparentBlack;
    // Before any levels arrive the middle strip has to be empty, or ink found there later would
    // prove nothing about the traces.
    EXPECT_TRUE (inkBounds (renderComponent (output), { 4, 20, 92, 12 }, transparent).isEmpty());

    // setLevels takes bare pointers without a length, so both arrays are given the same 32 points.
    // A constant fill makes each trace a flat line whose height can be worked out: 13.5 / 27 x 52
    // = 26.
    std::array<float, 32> dB {}, reduction {};
    dB.fill (-40.0f);         // y = 26: half way down
    reduction.fill (13.5f);   // y = 26 on the 0..27 scale
    output.setLevels (dB.data(), reduction.data());
    const auto both = renderComponent (output);
    EXPECT_TRUE (inkNear (both, { 50.0f, 26.0f }, transparent, 1.0f, 100));

    // Each trace alone: the dB trace in grid, the linear one in the second accent.
    reduction.fill (40.0f);   // below the area: clipped away
    output.setLevels (dB.data(), reduction.data());
    const auto first = renderComponent (output);
    // The image has a transparent ground, so the strongest pixel may be partly transparent. Its
    // alpha is set to 1 to compare the colour alone, with a tolerance of 8 for blending.
    EXPECT_COLOUR_NEAR (strongestInk (first, { 4, 20, 92, 12 }, transparent).withAlpha (1.0f), palette().grid, 8);

    // Now the roles are swapped: at -100 dB the first trace leaves the strip, and the linear one
    // comes back to the middle.
    dB.fill (-100.0f);
    reduction.fill (13.5f);
    output.setLevels (dB.data(), reduction.data());
    const auto second = renderComponent (output);
    EXPECT_COLOUR_NEAR (strongestInk (second, { 4, 20, 92, 12 }, transparent).withAlpha (1.0f), palette().accent2, 8);

    // The input's indicator draws its second trace in the first accent on the dB scale.
    SliderLevelIndicator input (false);
    input.setSize (100, 60);
    dB.fill (-40.0f);
    std::array<float, 32> silent {};
    silent.fill (-100.0f);
    // The levels at -40 go in as the second argument here. They reach the strip on the dB scale
    // but would lie far above it on the linear 0..27 scale, so the ink proves the scale as well as
    // the colour.
    input.setLevels (silent.data(), dB.data());
    EXPECT_COLOUR_NEAR (strongestInk (renderComponent (input), { 4, 20, 92, 12 }, transparent).withAlpha (1.0f), palette().accent1, 8);
}

// A panel's shape depends on its section name, its notch radius, its expanded flag and the
// constructor's flag. The test varies these and reads single pixels chosen well inside or outside
// the expected shapes.
TEST_F (WidgetTest, PanelsNotchAndDivideBySectionName)
{
    // The notch's offset c comes from the editor, the panel's grandparent: 0.025 x 400 = 10.
    juce::Component editor, section;
    editor.setSize (400, 400);
    // Both levels of parents are needed before the panels are drawn, since the notch looks up the
    // width two levels above. They are declared before the panels and so outlive them.
    editor.addAndMakeVisible (section);
    section.setBounds (0, 0, 400, 400);

    BackgroundComponent eq (true);
    section.addAndMakeVisible (eq);
    eq.setSectionName ("E Q");
    eq.notchRadius = 30.0f;
    eq.setSize (200, 100);

    // The notch: a disc of radius 30 around (100, 105) cut from the bottom edge.
    auto image = renderComponent (eq);
    // The first pixel is 15 from the disc's centre and is cut out. The last is about 41 away,
    // beyond the radius of 30, so the panel's fill must still be there.
    EXPECT_EQ (image.getPixelAt (100, 90).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 50), palette().surface);
    EXPECT_EQ (image.getPixelAt (140, 95), palette().surface);

    // Expanding closes the notch: the pixel that was transparent a moment ago is now filled, in
    // the raised colour. The flag is a plain field, so resized is called to let the panel follow
    // it.
    eq.expanded = true;
    eq.resized();
    image = renderComponent (eq);
    EXPECT_EQ (image.getPixelAt (100, 90), palette().raisedSurface);

    // Modulation: notched at the top-right corner, two dividers in track.
    BackgroundComponent mod (true), veil (false);
    // The two panels get the same name, radius and size and differ only in the constructor's flag,
    // so any difference in their pixels comes from that flag.
    for (auto* panel : { &mod, &veil })
    {
        section.addAndMakeVisible (*panel);
        panel->setSectionName ("M O D   F X");
        panel->notchRadius = 30.0f;
        panel->setSize (300, 100);
    }

    image = renderComponent (mod);
    // This pixel lies 5 from both the top and the right edge, inside the corner that is cut away.
    EXPECT_EQ (image.getPixelAt (295, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (99, 60), palette().track);
    EXPECT_EQ (image.getPixelAt (198, 60), palette().track);
    // The same column at y = 30 shows plain surface, so a divider does not run the full height of
    // the panel.
    EXPECT_EQ (image.getPixelAt (99, 30), palette().surface);

    // The veil over a section: surface at alpha 178, no dividers.
    image = renderComponent (veil);
    // Alpha 178 of 255 is about 0.7. The colour is compared separately with a small tolerance,
    // because undoing the stored transparency can shift a channel slightly.
    EXPECT_EQ (image.getPixelAt (99, 60).getAlpha(), 178);
    EXPECT_COLOUR_NEAR (image.getPixelAt (99, 60).withAlpha (1.0f), palette().surface, 2);

    // Preamp: dividers only while expanded; other names are never clipped.
    BackgroundComponent pre (true);
    section.addAndMakeVisible (pre);
    pre.setSectionName ("P R E");
    pre.notchRadius = 30.0f;
    pre.setSize (300, 100);
    // While the panel is collapsed, the place of the later divider is plain surface. The pixel
    // near the middle of the bottom edge is also filled, although a radius is set, so the radius
    // alone does not cut a notch.
    EXPECT_EQ (renderComponent (pre).getPixelAt (154, 50), palette().surface);
    EXPECT_EQ (renderComponent (pre).getPixelAt (150, 95), palette().surface);
    pre.expanded = true;
    EXPECT_EQ (renderComponent (pre).getPixelAt (154, 50), palette().inactive);
    // With a height of 100 the sum is 17 + 40 = 57, the row of a horizontal divider. Expanding
    // therefore brings lines in both directions.
    EXPECT_EQ (renderComponent (pre).getPixelAt (50, 57), palette().inactive);   // 0.17 h + 2 x 0.2 h
}

// The constructor's flag picks one of two appearances: a half transparent veil without text, or a
// text hint without a veil. Clicks go through the same optional callback.
TEST_F (WidgetTest, ShadowVeilsOrHintsAndReportsClicks)
{
    ShadowComponent veil (false), hint (true);
    veil.setSize (300, 400);
    hint.setSize (300, 400);

    const auto image = renderComponent (veil);
    // 0x80 is 128 of 255, so about half of what lies beneath shows through.
    EXPECT_EQ (image.getPixelAt (150, 200).getAlpha(), 0x80);
    EXPECT_COLOUR_NEAR (image.getPixelAt (150, 200).withAlpha (1.0f), palette().background, 2);
    EXPECT_TRUE (veil.hintLabel.getText().isEmpty());

    EXPECT_EQ (hint.hintLabel.getText(), "Drag and drop a folder here\n\n\nDrag and drop a file directly to a slot on the right\n\n\n"
                                         "Load an IR on the right with a '+' button");
    // The text block is 180 high and centred in the 400: (400 - 180) / 2 = 110.
    EXPECT_EQ (hint.hintLabel.getBounds(), juce::Rectangle<int> (0, 110, 300, 180));
    EXPECT_FLOAT_EQ (hint.hintLabel.getFont().getHeight(), 20.0f);
    EXPECT_EQ (hint.hintLabel.findColour (juce::Label::textColourId), palette().foreground);
    // The pixel lies above the text block and has to stay fully transparent, so the hint paints no
    // veil around its text.
    EXPECT_EQ (renderComponent (hint).getPixelAt (150, 20).getAlpha(), 0);

    MouseDriver (hint).click();   // no onClick: nothing happens
    int clicks = 0;
    // The counter is captured by reference, so it has to live as long as the callback may run; a
    // single click must add exactly one.
    veil.onClick = [&clicks] { ++clicks; };
    MouseDriver (veil).click();
    EXPECT_EQ (clicks, 1);

    BackgroundGradientComponent background;
    background.setSize (20, 20);
    EXPECT_EQ (renderComponent (background).getPixelAt (10, 10), palette().background);
    EXPECT_EQ (MinimalSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST_F (WidgetTest, FilterTypePickerSharesItsWidthAndReportsTheChosenType)
{
    FilterTypePicker picker;
    picker.setSize (300, 55);

    // The starts span 218 pixels in four steps, 54.5 on average. On whole pixels the steps
    // therefore alternate between 55 and 54, while the buttons keep their size of 30 x 30.
    const int xs[] = { 24, 79, 133, 188, 242 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (picker.buttons[i]->getBounds(), juce::Rectangle<int> (xs[i], 11, 30, 30)) << i;
        EXPECT_EQ (picker.buttons[i]->getName(), FilterTypePicker::buttonNames[(size_t) i]);
    }
    // The loop compares the buttons with the picker's own name table. This literal pins one entry,
    // so a change to the table itself is noticed too.
    EXPECT_EQ (juce::String (FilterTypePicker::buttonNames[2]), "eqButtonBell_picker");

    std::vector<std::pair<int, int>> chosen;
    // The picker hands bandIndex back with the chosen type, which is the button's position in the
    // row. The owner sets it beforehand so that the callback knows which band to change.
    picker.bandIndex = 2;
    picker.onTypeChosen = [&chosen] (int band, int type) { chosen.emplace_back (band, type); };
    picker.setVisible (true);
    MouseDriver (*picker.buttons[2]).click();
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], std::make_pair (2, 2));
    EXPECT_FALSE (picker.isVisible());

    // Closing must not depend on a listener: with the callback empty, a click still hides the
    // picker and calls nothing.
    picker.onTypeChosen = nullptr;
    picker.setVisible (true);
    MouseDriver (*picker.buttons[4]).click();
    EXPECT_FALSE (picker.isVisible());

    // A raised pill behind the buttons.
    picker.setLookAndFeel (&lnf);
    const auto image = renderComponent (picker);
    EXPECT_EQ (image.getPixelAt (10, 27), palette().raisedSurface);
    picker.setLookAndFeel (nullptr);
}

namespace
{
// A plain copy of what the tests compare in a menu item. Sub-menus are kept one level deep and
// only by their ids.
struct MenuEntry
{
    juce::String text;
    int id;
    bool heading;
    std::vector<int> subMenuIds;
};

// Flattens a menu into entries in display order. It also checks on the way that every top-level
// item is enabled and unticked; these are non-fatal expectations, so a failure names the item and
// the walk goes on.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry { item.text, item.itemID, item.isSectionHeader, {} };
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        // An ordinary item has no sub-menu, so the pointer is tested first and the id list stays
        // empty for such items.
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                entry.subMenuIds.push_back (sub.getItem().itemID);
        entries.push_back (entry);
    }
    return entries;
}
}

TEST (TessaroPresetList, CategoriesAreSubMenusOfTheNamedBanks)
{
    TessaroPresetList list;
    EXPECT_EQ (list.getTextWhenNothingSelected(), "Presets");

    // Neither name is accepted as a bank: one is unknown and the other differs only in case. Both
    // calls leave the menu empty, so the match is case-sensitive.
    list.addCategory ("Someone Else", { "A", "B" }, 1);
    list.addCategory ("nimbral dsp", { "A", "B" }, 1);
    EXPECT_TRUE (entriesOf (*list.getRootMenu()).empty());

    // The last argument is the first id, and the presets count up from it: 1 and 2 here, 32 for
    // the next bank, 37 and 38 for the user's. The caller has to keep these ranges from
    // overlapping.
    list.addCategory ("NIMBRAL DSP", { "Ambient Clean", "Crunchy Djent" }, 1);
    list.addCategory (factoryPresetBankNames[5], { "Epic Solo" }, 32);
    list.fillCategorySubMenu (list.userSubMenu, "USER", { "Mine", "Yours" }, 37);

    auto entries = entriesOf (*list.getRootMenu());
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "NIMBRAL DSP_category");
    EXPECT_EQ (entries[0].subMenuIds, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (entries[1].text, juce::String (factoryPresetBankNames[5]) + "_category");
    EXPECT_EQ (entries[1].subMenuIds, (std::vector<int> { 32 }));
    EXPECT_EQ (entries[2].text, "USER_category");
    EXPECT_EQ (entries[2].subMenuIds, (std::vector<int> { 37, 38 }));
    // The order is 1, 2, 32, 37, 38, so index 4 is the item with id 38. An item's index is not its
    // id.
    EXPECT_EQ (list.getItemText (4), "Yours");   // items in sub-menus count as the box's items, in order

    // The same bank again: its sub-menu is cleared and added again.
    list.addCategory ("NIMBRAL DSP", { "One", "Two", "Three" }, 1);
    // Adding a bank twice appends a second root entry, so the count goes from three to four. The
    // bank's own sub-menu holds 3 items and not 5, because it was emptied before being filled
    // again.
    entries = entriesOf (*list.getRootMenu());
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[3].text, "NIMBRAL DSP_category");
    EXPECT_EQ (entries[3].subMenuIds, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (list.bankSubMenus[0].getNumItems(), 3);
}

TEST (TessaroPresetList, MouseDownReportsAndOpensTheMenuOnlyForAPlainClickOnAnEnabledBox)
{
    TessaroPresetList list;
    list.addItem ("Only", 1);
    list.setSize (200, 30);
    std::vector<bool> reports;
    list.onMouseDown = [&reports] (bool down) { reports.push_back (down); };

    // A press on a disabled box is still reported through onMouseDown, though no menu opens. The
    // list of reports below counts this press and the right-button one.
    list.setEnabled (false);
    MouseDriver (list).press ({ 10.0f, 10.0f });
    EXPECT_FALSE (list.isPopupActive());

    list.setEnabled (true);
    MouseDriver (list).press ({ 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (list.isPopupActive());
    EXPECT_EQ (reports, (std::vector<bool> { true, true }));

    // A plain click on an enabled box asks for the menu (shown asynchronously).
    MouseDriver (list).press ({ 10.0f, 10.0f });
    // The popup already counts as active although it appears later. It is hidden again before the
    // list goes out of scope, so no menu is left waiting for it.
    EXPECT_TRUE (list.isPopupActive());
    list.hidePopup();
}

TEST (TessaroReverbList, SixteenStockResponsesUnderFiveHeadings)
{
    RevIRList list;
    EXPECT_EQ (list.getTextWhenNothingSelected(), "REVERB IR");

    // The id 0 marks a heading in this table. The others run from 1 to 16 without starting over at
    // a heading, which matters because "All Around" and "3 sec" appear twice and only their ids
    // tell them apart.
    const std::vector<std::pair<juce::String, int>> expected {
        { "Chamber", 0 }, { "All Around", 1 }, { "Excite", 2 }, { "Mega Wide", 3 }, { "Wide", 4 },
        { "Dense", 0 }, { "1.5 sec", 5 }, { "3 sec", 6 }, { "5 sec", 7 },
        { "Hall", 0 }, { "All Around", 8 }, { "Deep", 9 }, { "Stereo", 10 },
        { "Plate", 0 }, { "Bright", 11 }, { "Long", 12 }, { "Thin", 13 },
        { "Room", 0 }, { "1 sec", 14 }, { "2 sec", 15 }, { "3 sec", 16 },
    };

    const auto entries = entriesOf (*list.getRootMenu());
    // The sizes have to match before the loop, since it indexes both lists: 5 headings and 16
    // responses make 21 rows. ASSERT stops the test here instead of reading past the end.
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].text, expected[i].first) << i;
        EXPECT_EQ (entries[i].heading, expected[i].second == 0) << i;
        if (expected[i].second != 0)
            EXPECT_EQ (entries[i].id, expected[i].second) << i;
    }
}

//==============================================================================
namespace
{
/** Every widget kind of the look on one board, in whatever theme the palette shows. */
class Gallery : public TessaroComponent
{
public:
    explicit Gallery (BaseLookAndFeel& lookAndFeel) : lnf (lookAndFeel)
    {
        setLookAndFeel (&lnf);

        // Icon buttons are square, as the sections place them.
        const auto isSquare = [] (const juce::String& name)
        {
            // The size follows from the name alone. A suffix can decide it: eqButtonLowCut_picker
            // is square, while eqButtonBell gets the wide 110 x 40.
            return name == "+" || name == "-" || name == "quit" || name == "tuner" || name.startsWith ("switch")
                || name.startsWith ("external") || name.endsWith ("_picker") || name == "standby" || name == "theme"
                || name.startsWith ("preamp");
        };

        for (auto* name : { "SAVE", "+", "-", "quit", "tuner", "switch_previous", "switch_next", "external_fx", "eqButtonBell",
                            "eqButtonLowCut_picker", "M A T C H E D", "UNMUTE" })
            add (std::make_unique<juce::TextButton> (name), isSquare (name) ? 50 : 110, isSquare (name) ? 50 : 40);

        // Standby and theme appear once in each state, so names are not unique on this board. The
        // component id set in add tells such twins apart.
        for (auto [name, on] : std::initializer_list<std::pair<const char*, bool>> {
                 { "standby", true }, { "standby", false }, { "theme", false }, { "theme", true }, { "CHORUS_fx_button_2", true },
                 { "FLANGER_fx_button_1", false }, { "T O N E   1", true }, { "preamp1", false }, { "preamp2", true },
                 { "add_scream", true }, { "add_fuzz", false }, { "add_brute", true }, { "add_expanded_push", false },
                 { "Cab 1.wav_ir_button", true }, { "Cab 2.wav_ir_button", false }, { "C L A S S I C_secondary_color", true },
                 { "E C H O", true }, { "LOW_spc_CUT", false } })
        {
            auto toggle = std::make_unique<juce::ToggleButton> (name);
            toggle->setToggleState (on, juce::dontSendNotification);
            add (std::move (toggle), isSquare (name) ? 50 : (juce::String (name).startsWith ("add") ? 160 : 110), isSquare (name) ? 50 : 40);
        }

        // Linear sliders carry their own size, since the set mixes tall, narrow and horizontal
        // ones. The rotary ones below share one style and a size of 90 x 90.
        struct Linear
        {
            const char* name;
            juce::Slider::SliderStyle style;
            double lo, hi, value;
            int w, h;
        };
        for (const auto& s : { Linear { "fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 35, 60, 160 },
                               Linear { "mix", juce::Slider::LinearVertical, 0, 100, 80, 60, 160 },
                               Linear { "limiter", juce::Slider::LinearVertical, -20, 0, -6, 60, 160 },
                               Linear { "gate", juce::Slider::LinearVertical, -80, 0, -50, 60, 160 },
                               Linear { "preamp_amount", juce::Slider::LinearVertical, 0, 10, 7, 60, 160 },
                               Linear { "band", juce::Slider::LinearVertical, -12, 6, 2, 30, 160 },
                               Linear { "input", juce::Slider::LinearHorizontal, -60, 0, -20, 200, 30 } })
            addSlider (s.name, s.style, s.lo, s.hi, s.value, s.w, s.h);

        struct Rotary
        {
            const char* name;
            double lo, hi, value;
        };
        for (const auto& k : { Rotary { "eqSlider_minimal", -12, 12, 4.5 }, Rotary { "eq1_eq_q", 0.1, 10, 3 },
                               Rotary { "preamp_drive", 0, 10, 6.5 }, Rotary { "tessaro_octaver", 0, 20, 12 },
                               Rotary { "tonestack_low", 0, 10, 5 }, Rotary { "fx_chorusNote_notes", 0, 9, 2 },
                               Rotary { "eq1_freq", 20, 20000, 2500 }, Rotary { "fx_feedback_no_unit", 0, 1, 0.4 },
                               Rotary { "fx_chorusRate_lfo_long", 0.1, 10, 2.5 }, Rotary { "add_amount", 0, 100, 60 },
                               Rotary { "input_gain", -24, 24, 6 }, Rotary { "lowcut_slope", 6, 48, 24 },
                               Rotary { "tone_match_amount", 0, 10, 7 }, Rotary { "reverb_adsr", 0, 5000, 1500 },
                               Rotary { "presence", -12, 12, -4 } })
            addSlider (k.name, juce::Slider::RotaryVerticalDrag, k.lo, k.hi, k.value, 90, 90);

        auto combo = std::make_unique<TessaroComboBox>();
        combo->addItem ("Clean Machine", 1);
        combo->setSelectedId (1, juce::dontSendNotification);
        add (std::move (combo), 200, 36);
        add (std::make_unique<TessaroPresetList>(), 200, 36);
        add (std::make_unique<RevIRList>(), 200, 36);
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setText ("My Preset", false);
        add (std::move (editor), 200, 36);
        add (std::make_unique<FilterTypePicker>(), 300, 55);

        auto value = std::make_unique<ValueLabel>();
        value->setUnit ("Hz");
        value->value = 2500.0f;
        // The text has to be brought up to date by hand after the field is written, or the label
        // would not show 2.5 kHz.
        value->updateText();
        add (std::move (value), 100, 40);

        auto levels = std::make_unique<SliderLevelIndicator> (true);
        std::array<float, 32> dB {}, reduction {};
        for (size_t i = 0; i < dB.size(); ++i)
        {
            // The two waves stay within fixed limits: -100 to -20 for the dB trace and 1 to 11 for
            // the reduction.
            dB[i] = -60.0f + 40.0f * std::sin ((float) i * 0.3f);
            reduction[i] = 6.0f + 5.0f * std::cos ((float) i * 0.4f);
        }
        levels->setLevels (dB.data(), reduction.data());
        add (std::move (levels), 120, 80);

        auto panel = std::make_unique<BackgroundComponent> (true);
        panel->setSectionName ("T I M E   F X");
        panel->notchRadius = 30.0f;
        add (std::move (panel), 220, 90);
        add (std::make_unique<ShadowComponent> (true), 260, 120);

        setSize (1600, 900);
    }

    // The look must not be in use when it is destroyed, so the children let go of it first and
    // then the gallery does. The children themselves are deleted afterwards with the vector.
    ~Gallery() override
    {
        for (auto& child : children)
            child->setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // The ground is filled with the theme's background first, since blankChildren counts
        // whatever differs from that colour as ink.
        g.fillAll (palette->background);

        // Popup items and hover/press states drawn directly.
        const auto items = juce::Rectangle<int> (1300, 20, 260, 40);
        // The three rows show a plain, a highlighted and a ticked item. The flags passed below
        // are, in order, separator, active, highlighted, ticked and sub-menu.
        const char* texts[] = { "NIMBRAL DSP_category", "Tight Lead", "Ambient Clean" };
        for (int i = 0; i < 3; ++i)
            lnf.drawPopupMenuItem (g, items.translated (0, 40 * i), false, true, i == 1, i == 2, false, texts[i], {}, nullptr, nullptr);

        juce::TextButton save ("SAVE");
        save.setSize (110, 40);
        for (int state = 0; state < 2; ++state)
        {
            // setOrigin moves relative to the current origin, so it has to be undone each time
            // round. Otherwise the second button would land at 1300 + 1430 = 2730, outside the
            // board's 1600.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (1300 + 130 * state, 160);
            lnf.drawButtonBackground (g, save, {}, true, state == 1);
        }
    }

    /** Children that show no ink where they stand. */
    juce::StringArray blankChildren (const juce::Image& image) const
    {
        juce::StringArray blank;
        for (auto& child : children)
            if (inkBounds (image, child->getBounds(), palette->background, 10).isEmpty())
                blank.add (child->getName() + " (" + child->getComponentID() + ")");
        return blank;
    }

private:
    void add (std::unique_ptr<juce::Component> child, int w, int h)
    {
        // Rows break before x = 1280, which leaves the strip from 1300 on to paint. In the first
        // row x reaches 1252; a toggle 110 wide would end at 1362, so it starts the next row at x
        // = 20, y = 20 + 50 + 16 = 86.
        if (x + w > 1280)
        {
            x = 20;
            y += rowHeight + 16;
            rowHeight = 0;
        }

        child->setBounds (x, y, w, h);
        // The id is the child's index in the vector, taken before it is appended.
        child->setComponentID (juce::String (children.size()));
        child->setLookAndFeel (&lnf);
        addAndMakeVisible (*child);
        x += w + 12;
        rowHeight = juce::jmax (rowHeight, h);
        // This comes last because the pointer is empty once moved. addAndMakeVisible attaches the
        // child without owning it; the vector does.
        children.push_back (std::move (child));
    }

    void addSlider (const char* name, juce::Slider::SliderStyle style, double lo, double hi, double value, int w, int h)
    {
        auto slider = std::make_unique<MinimalSlider>();
        slider->setName (name);
        slider->setSliderStyle (style);
        // The range goes in before the value, because a slider limits its value to the current
        // range. With the default range of 0 to 10, a value of 2500 would be cut to 10.
        slider->setRange (lo, hi);
        slider->setValue (value, juce::dontSendNotification);
        add (std::move (slider), w, h);
    }

    BaseLookAndFeel& lnf;
    std::vector<std::unique_ptr<juce::Component>> children;
    // The cursor for the next child and the height of the tallest child in the current row. The
    // initial values are in place before the constructor's body calls add.
    int x = 20, y = 20, rowHeight = 0;
};
}

TEST (TessaroLookGallery, EveryWidgetKindShowsInBothThemes)
{
    // Declared before the gallery, so it is destroyed after it.
    BaseLookAndFeel lnf;
    Gallery gallery (lnf);

    for (bool dark : { true, false })
    {
        // One gallery serves both passes, so widgets that kept colours from their construction
        // would show up wrong in the second one.
        showTheme (lnf, dark, dark ? 0 : 2);
        const auto image = renderComponent (gallery);
        nimbral::test::keepSnapshot (image, dark ? "tessaro_look_gallery_dark" : "tessaro_look_gallery_bright");

        EXPECT_TRUE (gallery.blankChildren (image).isEmpty()) << gallery.blankChildren (image).joinIntoString (", ");
        // A second guard beside the per-child check: no single flat colour may cover 90 percent of
        // the board.
        EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.9);
    }

    showTheme (lnf, true);
}

//==============================================================================
// On a display: an open combo box points its arrow up.

TEST (TessaroLookWindow, AnOpenComboBoxPointsItsArrowUp)
{
    // The popup needs a real desktop window, so the test is skipped rather than failed where none
    // can be opened.
    if (! nimbral::test::prepareForDesktopWindows())
        GTEST_SKIP() << "no display";

    BaseLookAndFeel lnf;
    showTheme (lnf, true);
    const auto ground = lnf.palette->background;

    TessaroComboBox box;
    box.setLookAndFeel (&lnf);
    box.addItem ("Clean", 1);
    box.addItem ("Lead", 2);
    box.setBounds (100, 100, 200, 40);
    box.addToDesktop (0);
    box.setVisible (true);

    // Paints the box anew on each call, so it sees the popup's current state. The rendering is 4
    // times enlarged: x = 722 is 180.5 in the box, and y = 24 becomes row 96. The two heights
    // tested, 16 and 24, mirror each other about the middle of the 40 pixel box.
    const auto arrowTipAt = [&] (float y)
    {
        return inkNear (paintComponent (box, ground, 4), { 722.0f, y * 4.0f }, ground, 2.0f, 200);
    };

    EXPECT_TRUE (arrowTipAt (24.0f));
    EXPECT_FALSE (arrowTipAt (16.0f));

    box.showPopup();
    // Without an open popup the checks on the arrow would say nothing, so the test stops here.
    ASSERT_TRUE (box.isPopupActive());
    EXPECT_TRUE (arrowTipAt (16.0f));
    EXPECT_FALSE (arrowTipAt (24.0f));

    box.hidePopup();
    // Lets the messages from closing the menu run while the box still has its look.
    nimbral::test::pumpMessages (20);
    box.setLookAndFeel (nullptr);
}
