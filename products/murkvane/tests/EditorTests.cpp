// Murkvane's editor, headless: its pictures, colours and fonts, the look of the preset list
// and menus, the knobs' frames and value popups, the switches, the layout at given widths,
// the bypass view and the Level-driven animation, the wiring of every control, the preset
// buttons faded while they cannot be used, and snapshots of the whole editor.
//
// Set NIMBRAL_SNAPSHOT_DIR to a folder to keep the snapshots as PNG files.

#include <gtest/gtest.h>

#include "framework/ui/tests/UiTestHelpers.h"
#include "products/murkvane/editor/BrackwellEditor.h"
#include "products/murkvane/tests/MurkvaneFixture.h"
#include "tests/support/CaptionChecks.h"
#include "tests/support/EditorHostFacts.h"
#include "tests/support/PresetBrowserChecks.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestHome.h"

#include <functional>

using namespace murkvane;
using nimbral::test::displayOf;
using nimbral::test::MouseDriver;
using nimbral::test::samePixels;

namespace
{
/** A prepared processor whose next editor opens at the stored width on a 2560 x 2000 display. */
struct EditorRig
{
    // The default display leaves room for the default width: 1885 needs a height of 1645, and 95 %
    // of 2000 is 1900, so the editor is not shrunk and tests can count on exactly 1885 pixels.
    explicit EditorRig (int storedWidth = 1885, NimbralEditorHostFacts facts = displayOf (2560, 2000))
        : hostFacts (facts)
    {
        // Has to come before open(), because the editor takes its width from the processor's state
        // while it is being constructed.
        reverb.processor.getStateAndPresetManager()->lastUIWidth = storedWidth;
        open();
    }

    // The new editor is built before the assignment destroys the one already held, so for a moment
    // two editors share the processor. Tests that need the old one gone first call editor.reset()
    // themselves.
    void open()        { editor = std::make_unique<BrackwellEditor> (reverb.processor, hostFacts); }

    void set (const juce::String& parameterID, float value)   { reverb.set (parameterID, value); }
    // Reads the parameter in its own units, such as dB or seconds, not as the host's 0 to 1. The
    // identifier must exist: the tree returns a null pointer for an unknown one, and it is
    // dereferenced here.
    float value (const juce::String& parameterID)
    {
        return reverb.processor.getParameterTree().getRawParameterValue (parameterID)->load();
    }

    // Calls the timer's callback directly, so the scene moves by an exact number of steps and no
    // test depends on elapsed time.
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    BrackwellMainSection& section()   { return editor->mainSection; }

    // Declared before the editor on purpose: members are destroyed in reverse order, so the editor
    // goes while the processor it refers to still exists.
    murkvane::test::Murkvane reverb { 48000.0, 256 };
    NimbralEditorHostFacts hostFacts;
    std::unique_ptr<BrackwellEditor> editor;
};

/** The exact rectangle of a float-block widget in its parent's coordinates. */
template <typename Widget>
juce::Rectangle<float> exactBounds (const Widget& w)
{
    // A widget keeps its float rectangle relative to its own whole-pixel origin. A widget at x =
    // 10 whose rectangle starts at 0.4 therefore lies at 10.4 in its parent.
    return w.floatBounds.translated ((float) w.getX(), (float) w.getY());
}

// The default tolerance of a hundredth of a pixel absorbs float rounding but still fails when a
// rectangle has been snapped to whole pixels.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what, float tolerance = 1.0e-2f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

/** A widget painted alone at the size of its float rectangle. */
juce::Image paintAlone (juce::Component& widget, float width, float height)
{
    // Calls paint() directly on an empty image, so neither the parent's background nor child
    // components appear. The size is rounded up so that a fractional right or bottom edge is not
    // cut off.
    return nimbral::test::renderWith ((int) std::ceil (width), (int) std::ceil (height), [&] (juce::Graphics& g) { widget.paint (g); });
}
}

//==============================================================================
TEST (MurkvaneLook, PicturesSheetsColoursAndFontsAreTheProducts)
{
    struct Picture { const char* name; int width, height; };
    // The knob strips are 101 frames of 190 pixels, hence the height of 19190. A picture with
    // another height would make the knobs cut their frames in the wrong places.
    const Picture pictures[] = {
        { "knob_black", 190, 19190 }, { "knob_red", 190, 19190 }, { "bg_top", 1885, 822 }, { "bg_btm", 1885, 824 },
        { "logo_normal", 735, 397 }, { "logo_bypassed", 735, 397 }, { "logo", 1747, 843 },
        { "switch_top", 131, 145 }, { "switch_mid", 131, 145 }, { "switch_btm", 131, 145 },
        { "murk_switch_right", 81, 50 }, { "murk_switch_left", 81, 50 },
        { "nimbral_logo_button_off", 360, 72 }, { "nimbral_logo_button_on", 360, 72 },
        { "ostrel_logo_button_off", 360, 72 }, { "ostrel_logo_button_on", 360, 72 },
    };

    // Comparing the counts makes the table complete: a picture added to the editor's list without
    // a row here fails at this line.
    ASSERT_EQ (editorPictureNames().size(), (int) std::size (pictures));
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        const auto image = getImage (picture.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);

        // Decoded once: the cache holds it under the editor's key, and a second request
        // gives the same pixels.
        const auto cached = juce::ImageCache::getFromHashCode ((juce::String (picture.name) + "@brackwell_assets").hashCode64());
        // These compare pointers, not pixels, so they pass only if the very same decoded data is
        // shared. The key has to match the one getImage() uses, name and suffix, character for
        // character.
        EXPECT_EQ (cached.getPixelData(), image.getPixelData());
        EXPECT_EQ (getImage (picture.name).getPixelData(), image.getPixelData());
    }

    // The large pictures carry no alpha channel (a quarter less memory); what lies over them
    // does.
    EXPECT_FALSE (getImage ("bg_top").hasAlphaChannel());
    EXPECT_FALSE (getAnimationSheet (0).hasAlphaChannel());
    EXPECT_TRUE (getImage ("knob_red").hasAlphaChannel());
    EXPECT_TRUE (getImage ("logo_normal").hasAlphaChannel());

    // Eight sheets hold 6 frames of 350 pixels each, 2100 in height, which makes 48 frames. The
    // ninth holds the remaining 2 of the 50, so it is 700 high.
    for (int sheet = 0; sheet < 9; ++sheet)
    {
        const auto image = getAnimationSheet (sheet);
        ASSERT_TRUE (image.isValid()) << sheet;
        EXPECT_EQ (image.getWidth(), 1885) << sheet;
        EXPECT_EQ (image.getHeight(), sheet < 8 ? 2100 : 700) << sheet;
    }

    // The lookup takes exact names without a file extension, and a name it does not know gives an
    // invalid image that the caller can test for.
    for (const auto* unknown : { "preset_left", "knob_green", "sulmere_animation_0", "", "bg_top.png" })
        EXPECT_FALSE (getImage (unknown).isValid()) << unknown;
    EXPECT_FALSE (getAnimationSheet (9).isValid());
    EXPECT_FALSE (getAnimationSheet (-1).isValid());

    // The colour table, and its guard.
    const SharedColourTable colours;
    struct Entry { int index; juce::uint32 argb; };
    for (const auto& e : { Entry { 0, 0xff050505 }, Entry { 5, 0xff4b1e1e }, Entry { 10, 0xff341717 }, Entry { 11, 0xff271212 },
                           Entry { 13, 0xffc8c8c8 }, Entry { 14, 0xffd6bea2 }, Entry { 15, 0xff984c53 }, Entry { 16, 0xff482b2b },
                           Entry { 17, 0xff341717 }, Entry { 19, 0xffc8c3bb } })
        EXPECT_EQ ((*colours)[e.index].getARGB(), e.argb) << e.index;
    // Index 19 still holds a colour; an index just past it or below zero gives a fully transparent
    // one, so a wrong index draws nothing visible and reads no foreign memory.
    EXPECT_EQ ((*colours)[20], juce::Colours::transparentBlack);
    EXPECT_EQ ((*colours)[-1], juce::Colours::transparentBlack);

    // Five distinct embedded faces; the two display weights are one family.
    const SharedFontSet fonts;
    // The style is joined to the family name because the two display weights share one family and
    // would otherwise count as duplicates. Five different entries must be left, so no face may
    // stand in for another.
    juce::StringArray styles;
    for (int face = 0; face < BrackwellFontSet::numFaces; ++face)
    {
        const auto typeface = fonts->typeface (face);
        ASSERT_NE (typeface, nullptr) << face;
        EXPECT_GT (fonts->font (face, 30.0f).getStringWidthFloat ("MURKVANE"), 30.0f) << face;
        styles.add (typeface->getName() + " " + typeface->getStyle());
    }
    styles.removeDuplicates (false);
    EXPECT_EQ (styles.size(), BrackwellFontSet::numFaces) << styles.joinIntoString (", ");
    EXPECT_EQ (fonts->typeface (BrackwellFontSet::display)->getName(), fonts->typeface (BrackwellFontSet::displayBold)->getName());
    // A face number outside the set falls back to face 0 instead of giving a null typeface.
    EXPECT_EQ (fonts->typeface (7), fonts->typeface (0));
}

TEST (MurkvaneLook, MenusListsAndTextFieldsDrawInTheProductsColours)
{
    BrackwellBaseLookAndFeel look;
    const SharedColourTable colours;
    const auto colour = [&colours] (int index) { return (*colours)[index]; };

    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), colour (0));
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), colour (14));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), colour (10));

    // Menu items: the fill by state, a chevron on the right for category entries only, and
    // category entries shown by their name.
    EXPECT_EQ (BrackwellBaseLookAndFeel::shownMenuText ("Insert_category"), juce::String ("Insert"));
    EXPECT_EQ (BrackwellBaseLookAndFeel::shownMenuText ("Murkvane Factory_category"), juce::String ("Murkvane Factory"));
    EXPECT_EQ (BrackwellBaseLookAndFeel::shownMenuText ("Send - Default"), juce::String ("Send - Default"));
    EXPECT_EQ (BrackwellBaseLookAndFeel::shownMenuText ("user_category"), juce::String ("user"));

    const auto item = [&look] (const juce::String& text, bool highlighted, bool ticked)
    {
        // The argument for a submenu stays false throughout, so a chevron in the picture can only
        // come from the "_category" ending of the text, not from the menu's own structure.
        return nimbral::test::renderWith (400, 40, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuItem (g, { 0, 0, 400, 40 }, false, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
        });
    };

    // For an item of 400 x 40 the chevron spans x 366 to 371.5 and y 15.8 to 24.2. The search area
    // is a little larger so that softened edges fall inside it.
    const juce::Rectangle<int> chevronArea (366, 14, 8, 12);   // 0.915 w .. + 0.1365 h, 0.395 h .. 0.605 h
    const auto category = item ("Insert_category", false, false);
    const auto preset = item ("Send - Default", false, false);
    EXPECT_EQ (category.getPixelAt (2, 2), colour (10));
    EXPECT_FALSE (nimbral::test::inkBounds (category, chevronArea, colour (10)).isEmpty());
    EXPECT_TRUE (nimbral::test::inkBounds (preset, chevronArea, colour (10)).isEmpty());
    // "Insert" is narrower than the whole entry would be.
    EXPECT_LT (nimbral::test::inkBounds (category, { 0, 0, 360, 40 }, colour (10)).getWidth(),
               (int) look.fonts->font (0, 26.0f).getStringWidthFloat ("Insert_category") - 20);

    // Pixel (2, 2) lies in the corner, away from the text, so it shows the fill alone. A ticked
    // item keeps the plain background even when highlighted, so the tick wins over the highlight.
    EXPECT_EQ (item ("Send - Default", true, false).getPixelAt (2, 2), colour (16));
    EXPECT_EQ (item ("Send - Default", true, true).getPixelAt (2, 2), colour (10));
    // The brightest pixel stands for the text colour, because the softened edges of the letters
    // are mixes with the darker background. The tolerance allows for strokes too thin to reach the
    // full colour.
    EXPECT_TRUE (nimbral::test::nearlySameColour (nimbral::test::brightestPixel (item ("Send - Default", false, true), { 0, 0, 400, 40 }),
                                                  colour (15), 24));

    // Combo boxes: the save popup's "categories" list gets its dark rounded box, others only
    // the chevron; the text sits between margins of 0.55 h (wider where the chevron would
    // reach into it) in the display face at 0.9 h.
    juce::ComboBox categories ("categories"), presets ("presets");
    // The sizes are set first because the text placement below is worked out from the box's own
    // bounds.
    for (auto* box : { &categories, &presets })
        box->setBounds (0, 0, 300, 40);

    const auto boxImage = [&look] (juce::ComboBox& box)
    {
        return nimbral::test::renderWith (300, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 300, 40, false, 0, 0, 300, 40, box); });
    };
    EXPECT_EQ (boxImage (categories).getPixelAt (150, 20), colour (11));
    EXPECT_EQ (boxImage (presets).getPixelAt (150, 20).getAlpha(), 0);
    EXPECT_FALSE (nimbral::test::inkBounds (boxImage (presets), { 270, 10, 20, 20 }, juce::Colours::transparentBlack).isEmpty());

    juce::Label label;
    // In the box of 300 x 40 the plain margin of 0.55 * 40 = 22 would end the text at 278, past
    // the chevron at 274.5, so both margins grow to 30. In the box of 120 x 40 the chevron starts
    // at 109.8 and the text ends at 98, so 22 is enough. Equal margins keep the text centred in
    // the box.
    look.positionComboBoxText (presets, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (30, 0, 240, 40));   // clear of the chevron at 0.915 w
    juce::ComboBox narrow;
    narrow.setBounds (0, 0, 120, 40);
    look.positionComboBoxText (narrow, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (22, 0, 76, 40));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 36.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), look.fonts->typeface (BrackwellFontSet::display));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (look.getPopupMenuFont().getHeight(), 24.0f);

    // Text fields: a translucent fill and no outline.
    juce::TextEditor field;
    // Fill and outline go into the same image, so an outline that drew into the corner would show
    // up as a corner pixel that is no longer transparent. The fill's alpha of 0x66 is 102 of 255,
    // or 40 %.
    const auto fieldImage = nimbral::test::renderWith (200, 40, [&] (juce::Graphics& g)
    {
        look.fillTextEditorBackground (g, 200, 40, field);
        look.drawTextEditorOutline (g, 200, 40, field);
    });
    EXPECT_EQ (fieldImage.getPixelAt (100, 20).getAlpha(), 0x66);
    EXPECT_EQ (fieldImage.getPixelAt (0, 0).getAlpha(), 0);   // the rounded corner
}

//==============================================================================
TEST (MurkvaneWidgets, KnobsShowTheFrameOfTheirValueAndAPopupWhileHeld)
{
    struct Frame { double value, minimum, maximum; int frame; };
    // Worked for 7.0 in 0.15 to 14: one step is 13.85 / 101 = 0.13713, and 6.85 / 0.13713 = 49.95
    // is cut to 49. The maximum itself gives 101 and is held at 100. Values outside the range stop
    // at the end frames, and a NaN or an empty range gives frame 0 instead of an invalid index.
    for (const auto& c : { Frame { 14.0, 0.15, 14.0, 100 }, Frame { 0.15, 0.15, 14.0, 0 }, Frame { 7.0, 0.15, 14.0, 49 },
                           Frame { 9.6, -24.0, 24.0, 70 }, Frame { 200.0, 0.0, 200.0, 100 }, Frame { 300.0, 0.0, 200.0, 100 },
                           Frame { -5.0, 0.0, 200.0, 0 }, Frame { std::nan (""), 0.0, 1.0, 0 }, Frame { 1.0, 1.0, 1.0, 0 } })
        EXPECT_EQ (BrackwellPngKnob::frameIndexFor (c.value, c.minimum, c.maximum), c.frame) << c.value;

    // Printing six decimals before the cut matters: 7.6 is stored as 7.59999..., which cut
    // directly would read "7.5", while "7.600000" cut after one digit reads "7.6". The long 9.6 is
    // what a float parameter becomes as a double, and 10.89 shows that nothing is rounded up.
    for (const auto& [value, text] : { std::pair<double, const char*> { 7.6, "7.6" }, { 105.0, "105.0" }, { -24.0, "-24.0" },
                                       { 51.0, "51.0" }, { 9.6000003814697266, "9.6" }, { 10.89, "10.8" }, { 0.0, "0.0" } })
        EXPECT_EQ (BrackwellPopupValueLabel::formatValue (value), juce::String (text)) << value;

    EditorRig rig;
    auto& s = rig.section();

    // The parameters' values pick the frames from the first paint on.
    struct Case { const juce::String& id; BrackwellPngKnob& knob; float value; int frame; };
    const Case cases[] = {
        { ParameterIDs::decay, s.decayKnob, 14.0f, 100 }, { ParameterIDs::decay, s.decayKnob, 7.0f, 49 },
        { ParameterIDs::decay, s.decayKnob, 0.15f, 0 }, { ParameterIDs::out, s.outKnob, 24.0f, 100 },
        { ParameterIDs::murk, s.murkKnob, 12.0f, 50 }, { ParameterIDs::meat, s.meatKnob, 10.0f, 100 },
    };
    // Checked before any parameter is set, so the frame must come from the value the knob received
    // while the editor was built: 7.6 / (10 / 101) = 76.76, frame 76.
    EXPECT_EQ (s.levelKnob.frameIndex, BrackwellPngKnob::frameIndexFor (7.6, 0.0, 10.0));
    for (const auto& c : cases)
    {
        // Setting the parameter as a host would has to update the knob's value, its frame number
        // and the cut-out picture before the call returns, since no message loop runs here. Frame
        // 49, for example, is the square of the strip that starts at y = 190 * 49 = 9310.
        rig.set (c.id, c.value);
        EXPECT_EQ (c.knob.frameIndex, c.frame) << c.id << " " << c.value;
        EXPECT_TRUE (samePixels (c.knob.framePicture, c.knob.filmstrip.getClippedImage ({ 0, 190 * c.frame, 190, 190 }))) << c.id;
    }
    // The same pixel data, not just equal pixels: the knobs share the cached strip, so another
    // knob costs no further copy of a 19190 pixel high picture.
    EXPECT_EQ (s.meatKnob.filmstrip.getPixelData(), getImage ("knob_red").getPixelData());
    EXPECT_EQ (s.mixKnob.filmstrip.getPixelData(), getImage ("knob_black").getPixelData());
    EXPECT_EQ (s.mixKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    // Pressing the Out knob at 9.6 dB shows "9.6" just above it, overlapping it by 0.1 p.
    rig.set (ParameterIDs::out, 9.6f);
    // The popups lie in an array of their own, and the link from knob to popup is made by the
    // section. The assertion after this pins the pairing that the rest of the test relies on.
    auto& popup = s.valuePopups[6];
    ASSERT_EQ (s.outKnob.valuePopup, &popup);
    ASSERT_FALSE (popup.isVisible());
    MouseDriver knob (s.outKnob);
    const auto centre = s.outKnob.getLocalBounds().toFloat().getCentre();

    // A right click is tried first, while the popup is hidden, so a popup that appeared through
    // the wrong button could not be mistaken for one left over from a left press.
    knob.press (centre, juce::ModifierKeys::rightButtonModifier);
    knob.release (centre, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_NEAR (rig.value (ParameterIDs::out), 9.6f, 1.0e-4f);

    knob.press (centre);
    ASSERT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.text, juce::String ("9.6"));
    // The popup is p high and 1.9 p wide, with p = 0.069 of the section's height. Its bottom edge
    // lies 0.1 p below the top of the knob's component, and it is centred on the knob's exact
    // float centre, not on its rounded bounds.
    const auto p = 0.069f * s.floatHeight;
    expectNear (exactBounds (popup), { (float) s.outKnob.getX() + s.outKnob.floatCentreX - 0.95f * p,
                                       (float) s.outKnob.getY() + 0.1f * p - p, 1.9f * p, p }, "popup");

    // Dragging up turns the knob and the popup follows; host automation moves a shown popup.
    knob.drag (centre.translated (0.0f, -60.0f));
    // The move must exceed 0.1 dB, because a smaller one could leave the one-decimal text
    // unchanged and the popup check would prove nothing.
    EXPECT_GT (rig.value (ParameterIDs::out), 9.7f);
    EXPECT_EQ (popup.text, BrackwellPopupValueLabel::formatValue (s.outKnob.getValue()));
    // The button is still held here, so the popup is visible when the host's value arrives. The
    // text has to follow from the change of value alone, without another mouse event.
    rig.set (ParameterIDs::out, -24.0f);
    EXPECT_EQ (popup.text, juce::String ("-24.0"));

    const auto shown = nimbral::test::renderComponent (popup);
    // The first pixel is taken near the left edge, where only the box is drawn. The second check
    // leaves out a border of 4 pixels, so the differing pixels it finds are those of the text and
    // not of the box's edge.
    EXPECT_TRUE (nimbral::test::nearlySameColour (shown.getPixelAt (3, shown.getHeight() / 2), juce::Colour (0xff4b1e1e), 3));
    EXPECT_FALSE (nimbral::test::inkBounds (shown, shown.getBounds().reduced (4), juce::Colour (0xff4b1e1e)).isEmpty());

    knob.release (centre.translated (0.0f, -60.0f));
    EXPECT_FALSE (popup.isVisible());
}

TEST (MurkvaneWidgets, SwitchesShowTheirPositionsAndAClickAlongThemPicksOne)
{
    EditorRig rig;
    auto& s = rig.section();

    // What each switch draws for each value: the picture centred, never enlarged.
    const auto drawn = [] (juce::Slider& control)
    {
        // The table holds plain sliders, which know nothing of float rectangles, so the cast
        // reaches the other base class. Cast to a reference, it throws for a control that is no
        // float block, which fails the test at once.
        auto& block = dynamic_cast<nimbral::ui::FloatBlock&> (control);
        // The image reaches to the right and bottom of the float rectangle, not just its width and
        // height, because the rectangle may start a fraction of a pixel inside the component.
        return paintAlone (control, block.floatBounds.getRight(), block.floatBounds.getBottom());
    };
    const auto expected = [] (juce::Slider& control, const juce::String& picture)
    {
        auto& block = dynamic_cast<nimbral::ui::FloatBlock&> (control);
        // Draws through the same function as the switches, so this comparison proves which picture
        // is chosen for a value, not how the function places it.
        return nimbral::test::renderWith ((int) std::ceil (block.floatBounds.getRight()), (int) std::ceil (block.floatBounds.getBottom()),
                                          [&] (juce::Graphics& g) { drawSwitchPicture (g, getImage (picture), block.floatBounds); });
    };

    struct Case { const juce::String& id; juce::Slider& control; float value; const char* picture; };
    const Case cases[] = {
        { ParameterIDs::farClose, s.farSwitch, 1.0f, "switch_top" }, { ParameterIDs::farClose, s.farSwitch, 0.0f, "switch_btm" },
        { ParameterIDs::darkBright, s.darkSwitch, 0.0f, "switch_btm" }, { ParameterIDs::darkBright, s.darkSwitch, 1.0f, "switch_mid" },
        { ParameterIDs::darkBright, s.darkSwitch, 2.0f, "switch_top" }, { ParameterIDs::rawSmoked, s.rawSwitch, 1.0f, "switch_top" },
        { ParameterIDs::preamp, s.murkSwitch, 1.0f, "murk_switch_right" }, { ParameterIDs::preamp, s.murkSwitch, 0.0f, "murk_switch_left" },
        { ParameterIDs::prePostFilter, s.prePostFilterSwitch, 1.0f, "murk_switch_right" },
    };
    for (const auto& c : cases)
    {
        // The value goes in through the parameter and not the slider, so each row also shows that
        // the switch is attached to the right parameter and covers its whole range.
        rig.set (c.id, c.value);
        EXPECT_DOUBLE_EQ (c.control.getValue(), c.value) << c.id;
        EXPECT_TRUE (samePixels (drawn (c.control), expected (c.control, c.picture))) << c.id << " " << c.value;
    }

    // At the default size the pictures are drawn at their own size, centred.
    EXPECT_TRUE (nimbral::test::inkBounds (drawn (s.farSwitch), { 0, 0, 3, 3 }, juce::Colours::transparentBlack).isEmpty());

    // Out of range draws nothing for the three-position switch.
    ThreePositionsRedSwitchKnob probe ("probe");
    probe.setFloatBounds (0.0f, 0.0f, 131.0f, 187.0f);
    // The range is widened to 3 because a slider limits its value to its range, and with 0 to 2
    // the 3 would never arrive. The later value of 1 draws something in the same place, which
    // shows that the empty picture came from the value and not from the rectangle.
    probe.setRange (0.0, 3.0, 1.0);
    probe.setValue (3.0, juce::dontSendNotification);
    EXPECT_TRUE (nimbral::test::inkBounds (drawn (probe), { 0, 0, 131, 187 }, juce::Colours::transparentBlack).isEmpty());
    probe.setValue (1.0, juce::dontSendNotification);
    EXPECT_FALSE (nimbral::test::inkBounds (drawn (probe), { 0, 0, 131, 187 }, juce::Colours::transparentBlack).isEmpty());

    // Clicks: the top of a lever switch is its upper position, the right of a slide switch on.
    const auto clickAt = [] (juce::Component& control, float fx, float fy)
    {
        MouseDriver mouse (control);
        // Points are fractions of the control's size, so the clicks stay on the intended position
        // if the layout changes.
        const juce::Point<float> at (fx * (float) control.getWidth(), fy * (float) control.getHeight());
        mouse.press (at);
        mouse.release (at);
    };
    // Each click must change something to prove anything. The far switch is put at 0 here; the
    // table above has left the dark switch at 2, the murk switch at 0 and the filter switch at 1,
    // so all five clicks move a parameter away from its current value.
    rig.set (ParameterIDs::farClose, 0.0f);
    clickAt (s.farSwitch, 0.5f, 0.15f);
    EXPECT_EQ (rig.value (ParameterIDs::farClose), 1.0f);
    clickAt (s.darkSwitch, 0.5f, 0.85f);
    EXPECT_EQ (rig.value (ParameterIDs::darkBright), 0.0f);
    clickAt (s.darkSwitch, 0.5f, 0.5f);
    EXPECT_EQ (rig.value (ParameterIDs::darkBright), 1.0f);
    clickAt (s.murkSwitch, 0.9f, 0.5f);
    EXPECT_EQ (rig.value (ParameterIDs::preamp), 1.0f);
    clickAt (s.prePostFilterSwitch, 0.1f, 0.5f);
    EXPECT_EQ (rig.value (ParameterIDs::prePostFilter), 0.0f);
}

//==============================================================================
TEST (MurkvaneEditor, OpensAtTheStoredWidthWithinTheDisplayAtTheFixedAspect)
{
    struct Case { int stored; NimbralEditorHostFacts facts; int width, height; };
    // The height is the width times 0.8732, cut to whole pixels: 1800 gives 1571.76, so 1571. If
    // that does not fit, the height decides: 95 % of 1600 is 1520, and 1520 / 0.8732 = 1740.7
    // gives a width of 1740 and a height of 1519. A display height of 1800 allows 1710, so 1885 x
    // 1645 opens unchanged.
    const Case cases[] = {
        { 1800, displayOf (1920, 1080 * 2), 1800, 1571 },   // a fresh processor's width
        { 1800, displayOf (1200, 1200), 1140, 995 },         // 95 % of the display
        { 1885, displayOf (2560, 1800), 1885, 1645 },
        { 1885, displayOf (2560, 1600), 1740, 1519 },        // 95 % of the display's height
        { 1200, displayOf (2560, 1600), 1200, 1047 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stored " + juce::String (c.stored));
        EditorRig rig (c.stored, c.facts);
        EXPECT_EQ (rig.editor->getWidth(), c.width);
        EXPECT_EQ (rig.editor->getHeight(), c.height);
        // The width actually used is written back to the processor: after a request for 1800 on
        // the small display, 1140 is what the state holds.
        EXPECT_EQ (rig.reverb.processor.getStateAndPresetManager()->lastUIWidth.load(), c.width);
    }

    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (e.isResizable());
    EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), 1.0 / 0.8732, 1.0e-4);

    // Host resizing keeps the aspect; the next editor opens at the new width.
    e.setSize (1500, 300);
    EXPECT_EQ (e.getWidth(), 1500);
    EXPECT_EQ (e.getHeight(), 1309);
    // The first editor is destroyed before the next is built, so 1500 can only have survived in
    // the processor's state.
    rig.editor.reset();
    rig.open();
    EXPECT_EQ (rig.editor->getWidth(), 1500);

    // A factory preset leaves the size alone.
    rig.reverb.processor.getStateAndPresetManager()->loadFactoryPreset ("Send - Vocal Thickness");
    EXPECT_EQ (rig.editor->getWidth(), 1500);

    // This is the way a host gets its editor. The caller owns the returned object, so the smart
    // pointer takes it over and deletes it at the end of the test.
    std::unique_ptr<juce::AudioProcessorEditor> created (rig.reverb.processor.createEditor());
    EXPECT_NE (dynamic_cast<BrackwellEditor*> (created.get()), nullptr);
}

TEST (MurkvaneEditor, LaysOutTheLogoSceneBrowserAndPanelAtTheirProportions)
{
    EditorRig rig (1885);
    auto& e = *rig.editor;
    // The height is the editor's real one in whole pixels, not 1885 * 0.8732 = 1645.98, because
    // the proportions apply to the window as it is. The panel starts at 0.499 * 1645 = 820.855 and
    // is 0.501 of the height, so it ends exactly at the bottom edge.
    const auto w = 1885.0f, h = 1645.0f;
    ASSERT_EQ (e.getHeight(), 1645);

    // The logo is c = 733.3 wide and f = 396 high, with d = 575.9 left free on either side, so it
    // is centred and nearly as large as its 735 x 397 picture.
    const auto c = 0.389f * w, d = (w - c) / 2.0f, f = 0.54f * c;
    expectNear (exactBounds (e.logoImage), { d, 0.0f, c, f }, "logo");
    // The clickable part leaves out the top 23.4 % of the logo and reaches down to its lower edge,
    // as 0.234 + 0.766 = 1.
    expectNear (exactBounds (e.bypassSwitch), { d, 0.234f * f, c, 0.766f * f }, "bypass switch");
    // The factor 0.1856764 is 350 / 1885, the shape of one frame, so the scene is scaled without
    // distortion at every width.
    expectNear (exactBounds (e.animation), { 0.0f, 0.287f * h, w, 0.1856764f * w }, "animation");
    // The top picture covers the first 820.9 px, where the panel begins.
    expectNear (exactBounds (e.mainSection), { 0.0f, 820.855f, w, 0.501f * h }, "panel");
    ASSERT_NE (e.presetComponent, nullptr);
    // The browser is placed by its centre, at 0.535 of the width and 0.549 of the height; half its
    // width and half its height are taken off to get the corner.
    expectNear (exactBounds (*e.presetComponent), { 0.535f * w - 0.215f * w, 0.549f * h - 0.017f * h, 0.43f * w, 0.034f * h }, "browser");
    // The browser component has undo and redo buttons as members, but in this editor they belong
    // to no parent and so are neither drawn nor clickable.
    EXPECT_EQ (e.presetComponent->undoButton.getParentComponent(), nullptr);
    EXPECT_EQ (e.presetComponent->redoButton.getParentComponent(), nullptr);
    EXPECT_TRUE (e.presetComponent->saveButton.isVisible());
    EXPECT_NEAR (e.aboutButton.floatHeight, 0.95f * 0.032f * h, 1.0e-2f);

    // ABOUT opens the about window with the product's name, version and logo.
    MouseDriver (e.aboutButton).click();
    EXPECT_TRUE (e.aboutWindow.isVisible());
    EXPECT_EQ (e.aboutWindow.nameLabel.getText(), juce::String ("Murkvane"));
    EXPECT_EQ (e.aboutWindow.versionLabel.getText(), juce::String ("v " MURKVANE_VERSION_STRING));
    EXPECT_EQ (e.aboutWindow.productLogo.getWidth(), 1747);
    e.closeAllPopups();
    EXPECT_FALSE (e.aboutWindow.isVisible());

    // The panel's controls by their centres, in section coordinates.
    auto& s = e.mainSection;
    const auto sw = s.floatWidth, sh = s.floatHeight;
    // Both sides of a control are fractions of the section's height, so its shape stays the same
    // however wide the section is. Only the centre is measured along the width and the height
    // separately. The walk covers the same table that the wiring test uses.
    for (const auto& placement : s.placements)
    {
        auto& block = dynamic_cast<nimbral::ui::FloatBlock&> (*placement.control);
        const auto exact = block.floatBounds.translated ((float) placement.control->getX(), (float) placement.control->getY());
        expectNear (exact, juce::Rectangle<float> (placement.width * sh, placement.height * sh)
                               .withCentre ({ s.floatX + placement.centreX * sw, s.floatY + placement.centreY * sh }),
                    placement.control->getName());
        // The control has to be a direct child, since its position was read above as a position
        // within the section.
        EXPECT_EQ (placement.control->getParentComponent(), &s);
    }
    // Pins both ends of the table, so a row inserted or moved between them without care is
    // noticed.
    EXPECT_EQ (s.placements[0].control->getName(), juce::String ("far switch"));
    EXPECT_EQ (*s.placements[13].parameterID, ParameterIDs::highCutFreq);
    // The level knob is checked with its numbers written out, independent of the table. Its side
    // of 0.23 * 824.1 = 189.6 is almost exactly the 190 pixels of a film-strip frame.
    expectNear (exactBounds (s.levelKnob), juce::Rectangle<float> (0.23f * sh, 0.23f * sh).withCentre ({ s.floatX + 0.342f * sw, s.floatY + 0.735f * sh }),
                "level");

    // Both logo buttons are 0.385 by 0.077 of the section's height, a ratio of 5 to 1 like their
    // 360 x 72 pictures. The left one is placed by its left edge, the other by its right edge at
    // 0.987 of the width.
    expectNear (exactBounds (s.partnerLogoButton), { s.floatX + 0.023f * sw, s.floatY + 0.062f * sh, 0.385f * sh, 0.077f * sh }, "partner logo");
    expectNear (exactBounds (s.makerLogoButton), { s.floatX + 0.987f * sw - 0.385f * sh, s.floatY + 0.062f * sh, 0.385f * sh, 0.077f * sh },
                "maker logo");

    // At the smallest size everything still lies inside the editor.
    e.setSize (1000, 873);
    ASSERT_EQ (e.getWidth(), 1000);
    for (auto* child : e.getChildren())
        if (child->isVisible())
            EXPECT_TRUE (e.getLocalBounds().contains (child->getBoundsInParent())) << child->getName();
    for (auto* child : s.getChildren())
        if (child->isVisible())
            EXPECT_TRUE (s.getLocalBounds().contains (child->getBoundsInParent())) << child->getName();
}

//==============================================================================
TEST (MurkvaneEditor, BypassFromTheLogoOrTheHostDarkensTheWindowAndRunsTheSceneDown)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.set (ParameterIDs::level, 2.0f);   // frame 9
    // More ticks than the 9 needed, so the scene has also shown that it stops at its target before
    // bypass is tried.
    rig.tick (20);
    ASSERT_EQ (e.animationFrame, 9);
    EXPECT_FALSE (e.bypassGradientView.isVisible());

    // A click on the logo switches Bypass on: the gradient covers the window and takes the
    // clicks meant for the panel, the logo is unlit and stays clickable.
    MouseDriver (e.bypassSwitch).click();
    EXPECT_EQ (rig.value (ParameterIDs::bypass), 1.0f);
    EXPECT_TRUE (e.isBypassed);
    EXPECT_TRUE (e.bypassGradientView.isVisible());
    // The gradient has to match the editor's whole area; a strip left uncovered would stay bright
    // and let clicks through to the controls.
    EXPECT_EQ (e.bypassGradientView.getBoundsInParent(), e.getLocalBounds());
    EXPECT_TRUE (e.logoImage.showBypassed);
    // getComponentAt() finds nothing in a component that is not visible, so the editor is made
    // visible before it is asked what lies under a point.
    e.setVisible (true);
    // The knob's bounds are relative to the section, so the section's position is added to get a
    // point in the editor. The answers depend on the order of the children: the gradient lies
    // above the panel, and the bypass switch above the gradient, or bypass could not be switched
    // off again with the mouse.
    const auto knobCentre = e.mainSection.levelKnob.getBounds().getCentre() + e.mainSection.getPosition();
    EXPECT_EQ (e.getComponentAt (knobCentre), &e.bypassGradientView);
    EXPECT_EQ (e.getComponentAt (e.bypassSwitch.getBounds().getCentre()), &e.bypassSwitch);

    const auto gradient = nimbral::test::renderComponent (e.bypassGradientView);
    // Read one row in from the top and on the very last row: the alpha has to start below 20 and
    // end above 208 of 255.
    EXPECT_LT (gradient.getPixelAt (10, 1).getAlpha(), 0x14);
    EXPECT_GT (gradient.getPixelAt (10, gradient.getHeight() - 1).getAlpha(), 0xd0);

    // The scene runs down to its first frame, one frame a tick.
    rig.tick();
    // A single tick first, to show that the scene moves by one frame and does not jump. The 20
    // after it are more than enough and show that the count stops at 0 instead of going negative.
    EXPECT_EQ (e.animationFrame, 8);
    rig.tick (20);
    EXPECT_EQ (e.animationFrame, 0);
    EXPECT_EQ (e.animation.frame, 0);

    // The host's bypass button drives the same "Bypass": the logo switch and the view follow
    // through the attachment; the scene climbs.
    auto* hostBypass = rig.reverb.processor.getBypassParameter();
    ASSERT_EQ (hostBypass, rig.reverb.processor.getParameterTree().getParameter (ParameterIDs::bypass));
    // The host's values run from 0 to 1, so 0 is off. The checks follow without any message loop,
    // so the attachment has to update the switch and the view within this call.
    hostBypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (e.bypassSwitch.getToggleState());
    EXPECT_FALSE (e.isBypassed);
    EXPECT_FALSE (e.bypassGradientView.isVisible());
    EXPECT_FALSE (e.logoImage.showBypassed);
    rig.tick (3);
    // Leaving bypass does not bring the old frame back at once. The scene climbs from 0 towards
    // frame 9 again, one frame a tick.
    EXPECT_EQ (e.animationFrame, 3);

    // And on again from the host; then a click on the logo takes the gradient away.
    hostBypass->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (e.bypassSwitch.getToggleState());
    EXPECT_TRUE (e.bypassGradientView.isVisible());
    EXPECT_TRUE (e.logoImage.showBypassed);
    MouseDriver (e.bypassSwitch).click();
    EXPECT_EQ (rig.value (ParameterIDs::bypass), 0.0f);
    EXPECT_FALSE (e.bypassGradientView.isVisible());

    // A state loaded while bypassed shows as bypassed, in this editor and in the next.
    rig.set (ParameterIDs::bypass, 1.0f);
    // The state is saved with bypass on, and bypass is then switched off, so that loading the
    // state really has to change something. The second editor sees no change at all and must read
    // the parameter while it is built.
    juce::MemoryBlock state;
    rig.reverb.processor.getStateInformation (state);
    rig.set (ParameterIDs::bypass, 0.0f);
    rig.reverb.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (e.isBypassed);
    rig.editor.reset();
    rig.open();
    EXPECT_TRUE (rig.editor->isBypassed);
    EXPECT_TRUE (rig.editor->bypassGradientView.isVisible());
    EXPECT_TRUE (rig.editor->logoImage.showBypassed);
}

TEST (MurkvaneEditor, TheSceneFollowsLevelOneFrameATickFromTheFirstEditorsFirstFrame)
{
    struct Target { float level; int frame; };
    // The target is level * 49 / 10, cut to a whole number: 7.6 gives 37.24, so 37, and 0.2 gives
    // 0.98, so 0. Levels above 10 stay at the last frame, and a NaN gives the first, so the result
    // can always be used as a frame number.
    for (const auto& t : { Target { 7.6f, 37 }, Target { 10.0f, 49 }, Target { 0.0f, 0 }, Target { 5.0f, 24 }, Target { 0.2f, 0 },
                           Target { 11.0f, 49 }, Target { std::nanf (""), 0 } })
        EXPECT_EQ (BrackwellEditor::animationTargetFor (t.level), t.frame) << t.level;

    EditorRig rig;
    // The Level is already 7.6 here, so frame 0 is a real run-up from the start. The processor
    // remembers that an editor has been open, because the editor itself is gone by the time the
    // next one needs to know.
    EXPECT_EQ (rig.editor->animationFrame, 0);
    EXPECT_TRUE (rig.reverb.processor.editorWasOpened);

    // Level 7.6: frame 37 after 37 ticks, no further.
    rig.tick (36);
    EXPECT_EQ (rig.editor->animationFrame, 36);
    // Only one of these five ticks may move the scene; the other four must leave it at its target.
    rig.tick (5);
    EXPECT_EQ (rig.editor->animationFrame, 37);
    EXPECT_EQ (rig.editor->animation.frame, 37);
    // Frame 37 is on sheet 37 / 6 = 6, in region 37 mod 6 = 1, so it starts 350 pixels down. Frame
    // 49 further below works out as sheet 8, region 1.
    EXPECT_TRUE (samePixels (rig.editor->animation.framePicture, getAnimationSheet (6).getClippedImage ({ 0, 350, 1885, 350 })));

    // A second editor on the same processor starts at the Level's frame at once.
    rig.editor.reset();
    // No tick is made before the checks, so the frame must be set by the editor's constructor.
    rig.open();
    EXPECT_EQ (rig.editor->animationFrame, 37);
    EXPECT_EQ (rig.editor->animation.frame, 37);

    // A Level change while open moves the scene one frame per tick.
    rig.set (ParameterIDs::level, 10.0f);
    rig.tick();
    EXPECT_EQ (rig.editor->animationFrame, 38);
    rig.tick (20);
    EXPECT_EQ (rig.editor->animationFrame, 49);
    EXPECT_TRUE (samePixels (rig.editor->animation.framePicture, getAnimationSheet (8).getClippedImage ({ 0, 350, 1885, 350 })));
    rig.set (ParameterIDs::level, 0.0f);
    // 48 ticks from frame 49 stop one short of the end, which would catch a step of more than one
    // frame on the way down.
    rig.tick (48);
    EXPECT_EQ (rig.editor->animationFrame, 1);
    rig.tick (10);
    EXPECT_EQ (rig.editor->animationFrame, 0);

    // A fresh processor's first editor starts from the first frame again.
    EditorRig fresh;
    fresh.set (ParameterIDs::level, 10.0f);
    // The rig has already opened an editor, so the processor's flag is cleared by hand to put it
    // back in the state of one that never showed any. With Level at 10, starting at the target
    // would give frame 49 and not 0.
    fresh.editor.reset();
    fresh.reverb.processor.editorWasOpened = false;
    fresh.open();
    EXPECT_EQ (fresh.editor->animationFrame, 0);
}

//==============================================================================
TEST (MurkvaneEditor, EveryControlMovesItsParameterAndFollowsTheHostAndLoads)
{
    EditorRig rig;
    auto& s = rig.section();
    auto& tree = rig.reverb.processor.getParameterTree();

    for (const auto& placement : s.placements)
    {
        const auto& id = *placement.parameterID;
        SCOPED_TRACE (id);
        auto* parameter = tree.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        const auto range = parameter->getNormalisableRange();
        // The control has to span exactly the parameter's range. A narrower one would limit a
        // value coming from the host, and a wider one could ask for values the parameter does not
        // have.
        EXPECT_DOUBLE_EQ (placement.control->getMinimum(), range.start);
        EXPECT_DOUBLE_EQ (placement.control->getMaximum(), range.end);

        // The host moves the control...
        const auto hostValue = range.snapToLegalValue (range.start + 0.8f * (range.end - range.start));
        rig.set (id, hostValue);
        EXPECT_NEAR (placement.control->getValue(), hostValue, 1.0e-3);

        // ...and the control, as a gesture of the player's, moves the parameter.
        const auto playerValue = range.snapToLegalValue (range.start + 0.2f * (range.end - range.start));
        // The synchronous notification runs the slider's listeners before the call returns, so the
        // attachment has written the parameter by the next line.
        placement.control->setValue (playerValue, juce::sendNotificationSync);
        EXPECT_NEAR (rig.value (id), playerValue, 1.0e-3f);
    }

    // A factory preset, then a host state, refresh every control.
    rig.reverb.processor.getStateAndPresetManager()->loadFactoryPreset ("Send - Vocal Thickness");
    EXPECT_NEAR (s.meatKnob.getValue(), 10.0, 1.0e-3);
    EXPECT_NEAR (s.predelayKnob.getValue(), 26.0, 1.0e-3);
    EXPECT_NEAR (s.decayKnob.getValue(), 0.15, 1.0e-3);
    // The picture must follow as well as the value: Meat at its maximum shows the last frame.
    EXPECT_EQ (s.meatKnob.frameIndex, 100);
    EXPECT_DOUBLE_EQ (s.murkSwitch.getValue(), 1.0);
    EXPECT_DOUBLE_EQ (s.prePostFilterSwitch.getValue(), 1.0);

    juce::MemoryBlock state;
    rig.reverb.processor.getStateInformation (state);
    // Another preset is loaded in between and checked to have moved Meat to 2.6, so the 10
    // afterwards can only come from the restored state.
    rig.reverb.processor.getStateAndPresetManager()->loadFactoryPreset ("Insert - Default");
    EXPECT_NEAR (s.meatKnob.getValue(), 2.6, 1.0e-3);
    rig.reverb.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (s.meatKnob.getValue(), 10.0, 1.0e-3);
    EXPECT_NEAR (s.outKnob.getValue(), 6.9, 1.0e-3);

    // A knob dragged with the mouse moves its parameter; double click returns to the default.
    MouseDriver mouse (s.mixKnob);
    const auto centre = s.mixKnob.getLocalBounds().toFloat().getCentre();
    const auto before = rig.value (ParameterIDs::mix);
    mouse.press (centre);
    // The knob turns with vertical movement, so 40 pixels downwards must lower the value. The drag
    // starts from the parameter's present value, whatever the state above left in it, which is why
    // only the direction is checked.
    mouse.drag (centre.translated (0.0f, 40.0f));
    mouse.release (centre.translated (0.0f, 40.0f));
    EXPECT_LT (rig.value (ParameterIDs::mix), before);
    EXPECT_DOUBLE_EQ (s.mixKnob.getDoubleClickReturnValue(), 51.0);
}

TEST (MurkvaneEditor, LogoButtonsOpenTheFirmsPagesAndMoveNoParameter)
{
    EditorRig rig;
    auto& s = rig.section();
    juce::StringArray opened;
    // The section opens pages through this replaceable function. Swapping it for a recorder keeps
    // the test from starting a browser and shows the order of the calls. The list is captured by
    // reference, so it must live as long as a click can happen.
    s.openWebPage = [&opened] (const juce::URL& url) { opened.add (url.toString (false)); };

    juce::MemoryBlock before;
    rig.reverb.processor.getStateInformation (before);

    MouseDriver (s.partnerLogoButton).click();
    MouseDriver (s.makerLogoButton).click();
    EXPECT_EQ (opened, juce::StringArray (partnerWebPage, makerWebPage));
    EXPECT_TRUE (juce::URL (makerWebPage).isWellFormed());

    juce::MemoryBlock after;
    rig.reverb.processor.getStateInformation (after);
    // Comparing the whole saved state covers every stored value at once, not only the parameters
    // shown on the panel.
    EXPECT_EQ (before, after);

    // Off at rest, on under the mouse or pressed.
    const auto& b = s.partnerLogoButton;
    const auto paint = [&b] (bool highlighted, bool down)
    {
        // The painting method is not const, so the cast lets the const reference be used; the
        // state is passed in as arguments, and no mouse has to hover or press.
        auto& button = const_cast<OstrelLogoButton&> (b);
        return nimbral::test::renderWith (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); });
    };
    const auto expected = [&b] (const char* picture)
    {
        return nimbral::test::renderWith (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { drawSwitchPicture (g, getImage (picture), b.floatBounds); });
    };
    EXPECT_TRUE (samePixels (paint (false, false), expected ("ostrel_logo_button_off")));
    EXPECT_TRUE (samePixels (paint (true, false), expected ("ostrel_logo_button_on")));
    EXPECT_TRUE (samePixels (paint (false, true), expected ("ostrel_logo_button_on")));
    // Without this the three comparisons above would also pass if both names led to the same
    // picture.
    EXPECT_FALSE (samePixels (expected ("ostrel_logo_button_off"), expected ("ostrel_logo_button_on")));
}

TEST (MurkvaneEditor, ClosingWhileAKnobIsHeldAndThePresetPopupIsOpenLeavesNothingBehind)
{
    EditorRig rig;
    // Repeated so that each new editor is built on what the last one left behind after being
    // closed in the middle of a gesture.
    for (int round = 0; round < 3; ++round)
    {
        auto& e = *rig.editor;
        MouseDriver knob (e.mainSection.decayKnob);
        // Pressed and never released: the knob is still held and its popup still showing when the
        // editor is destroyed below.
        knob.press (e.mainSection.decayKnob.getLocalBounds().toFloat().getCentre());
        ASSERT_NE (e.presetComponent, nullptr);
        e.presetComponent->openSavePopup();
        MouseDriver (e.bypassSwitch).click();
        rig.tick (2);

        // The editor goes first and the processor runs a block afterwards, which must work with no
        // editor present. The messages are pumped last, so that anything the closed editor had
        // posted is delivered while the editor no longer exists.
        rig.editor.reset();
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        juce::MidiBuffer midi;
        rig.reverb.processor.processBlock (block, midi);
        nimbral::test::pumpMessages (10);
        rig.open();
    }

    // Two instances side by side: each editor keeps its own look when the other closes.
    EditorRig other;
    // Addresses are compared, so each editor must use its own look object and not one shared
    // between instances. Closing the first editor must not take away the look the second still
    // draws with.
    EXPECT_EQ (&other.editor->mainSection.mixKnob.getLookAndFeel(), &other.editor->lookAndFeel);
    EXPECT_EQ (&rig.editor->mainSection.mixKnob.getLookAndFeel(), &rig.editor->lookAndFeel);
    rig.editor.reset();
    EXPECT_EQ (&other.editor->presetComponent->presetList.getLookAndFeel(), &other.editor->lookAndFeel);
    // The editor's look must not be installed as the process-wide default, which would change the
    // windows of other plug-ins in the same host and leave a dangling default once the editor is
    // closed.
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (&other.editor->lookAndFeel));
}

TEST (MurkvaneEditor, PresetButtonsThatCannotBeUsedFadeAsAPlayerMeetsThem)
{
    EditorRig rig;
    auto& e = *rig.editor;
    ASSERT_NE (e.presetComponent, nullptr);
    auto& store = *rig.reverb.processor.getStateAndPresetManager();
    // The browser's pending updates are passed as a callback, the same call the snapshot test
    // makes between loading a preset and reading the list. The other entries refer to objects of
    // the rig, which outlives the helper's run.
    const nimbral::test::PresetBrowserInEditor in {
        e, *e.presetComponent, store,
        [&] { store.deliverPendingBrowserUpdates(); },
        rig.section().mixKnob
    };

    // Item 1 is the first "Insert" preset.
    nimbral::test::expectUnusableButtonsFade (in, 1, "murkvane_browser");
}

//==============================================================================
TEST (MurkvaneEditor, SnapshotsShowEveryControlOverTheUnbrokenPanel)
{
    for (const auto width : { 1885, 1000 })
    {
        SCOPED_TRACE ("width " + juce::String (width));
        EditorRig rig (width);
        auto& e = *rig.editor;
        ASSERT_EQ (e.getWidth(), width);
        auto& store = *rig.reverb.processor.getStateAndPresetManager();
        store.loadPreset ("Send - Distorted Next Door Land");
        store.deliverPendingBrowserUpdates();
        // The longest way the scene can go is 49 frames, so after 60 ticks it stands still at the
        // preset's Level and the snapshot no longer depends on timing.
        rig.tick (60);

        const auto snapshot = nimbral::test::renderComponent (e);
        nimbral::test::keepSnapshot (snapshot, "murkvane_" + juce::String (width) + ".png");

        // Every pixel painted and opaque; no large flat area.
        EXPECT_LT (nimbral::test::largestFlatColourShare (snapshot), 0.1);
        // A grid of every ninth row and thirteenth column samples the whole area at a small
        // fraction of the cost of reading each pixel.
        for (int y = 0; y < snapshot.getHeight(); y += 9)
            for (int x = 0; x < snapshot.getWidth(); x += 13)
                ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

        // Each knob shows its frame in its place: the frame drawn over the panel at the knob's
        // exact rectangle matches the snapshot there better than the neighbouring frames.
        auto& s = e.mainSection;
        for (auto* knob : s.knobs)
        {
            // The knob's bounds are relative to the section, so the section's position turns them
            // into editor coordinates for the cut-out.
            const auto place = knob->getBounds() + s.getPosition();
            const auto shown = snapshot.getClippedImage (place);
            const auto error = [&] (int frame)
            {
                const auto expected = nimbral::test::renderWith (place.getWidth(), place.getHeight(), [&] (juce::Graphics& g)
                {
                    // The reference picture has its origin at the knob's corner, so the panel's
                    // background is shifted back by the knob's position within the section. The
                    // knob itself needs no shift, as its float rectangle is already relative to
                    // that corner.
                    g.drawImage (s.background, s.floatBounds.translated ((float) (s.getX() - place.getX()), (float) (s.getY() - place.getY())));
                    g.drawImage (knob->filmstrip.getClippedImage ({ 0, 190 * frame, 190, 190 }), knob->floatBounds);
                });
                double sum = 0.0;
                for (int y = 0; y < place.getHeight(); ++y)
                    for (int x = 0; x < place.getWidth(); ++x)
                    {
                        const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                        sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
                    }
                // The mean difference per colour channel on the scale of 0 to 255, so the limit
                // below does not depend on the size of the knob or the window.
                return sum / (3.0 * place.getWidth() * place.getHeight());
            };

            const auto frame = knob->frameIndex;
            EXPECT_LT (error (frame), 1.0) << knob->getName();
            // The comparison frame lies about half the strip away, and the remainder keeps it
            // within 0 to 100: from frame 76 it is 126 mod 101 = 25. This shows that the measure
            // can tell frames apart, which a small error alone would not.
            EXPECT_LT (error (frame), error ((frame + 50) % 101)) << knob->getName();
        }

        // The scene and the logo are lit, the preset list shows the preset's name.
        EXPECT_GT (nimbral::test::brightestPixel (snapshot, e.animation.getBoundsInParent()).getPerceivedBrightness(), 0.3f);
        EXPECT_GT (nimbral::test::brightestPixel (snapshot, e.logoImage.getBoundsInParent()).getPerceivedBrightness(), 0.7f);
        ASSERT_NE (e.presetComponent, nullptr);
        EXPECT_EQ (e.presetComponent->presetList.getText(), juce::String ("Send - Distorted Next Door Land"));
        // The list is a child of the browser, so the browser's position is added to find it in the
        // snapshot.
        const auto list = e.presetComponent->presetList.getBounds() + e.presetComponent->getPosition();
        EXPECT_GT (nimbral::test::brightestPixel (snapshot, list).getPerceivedBrightness(), 0.5f);
    }
}

TEST (MurkvaneEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    EditorRig rig;
    auto& store = *rig.reverb.processor.getStateAndPresetManager();
    // The rig's constructor has already opened an editor at 1885, and an editor stores the width
    // it opens at, so the default width is written immediately before the second one is built.
    store.lastUIWidth = store.defaultUIWidth;
    rig.open();
    nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, "plug-in");
}
