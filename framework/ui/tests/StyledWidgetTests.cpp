/*
 * These tests paint single widgets into off-screen images and compare chosen pixels with colours
 * worked out from the shared palette or a custom colour. A test puts a widget into a state,
 * directly, through its parent or with synthetic mouse events, then renders it again, since an
 * image shows only the moment it was painted. Popup tests also read the geometry left by layout,
 * which depends on the parent, so the parent gets its size and its child before the popup gets
 * bounds. A button keeps the state it was last given, so the order of steps within a test matters.
 */
#include "framework/ui/BaseLookAndFeel.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralWidgets.h"
#include "framework/ui/tests/UiTestHelpers.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;
using namespace nimbral::test;

namespace
{
// Gives the fill expected from a button with a custom colour: hue and saturation stay, brightness
// is scaled and capped at 1, and alpha is 0xB2. For 0xFF3070C0 the brightness is 192/255 = 0.753,
// so a factor of 0.8 gives 0.602 and a blue channel near 154.
juce::Colour withBrightnessFactor (juce::Colour c, float factor)
{
    // The cast on the alpha picks the byte overload of withAlpha(); the other one takes a float
    // from 0 to 1.
    return juce::Colour::fromHSV (c.getHue(), c.getSaturation(), juce::jmin (1.0f, c.getBrightness() * factor), 1.0f)
        .withAlpha ((juce::uint8) 0xB2);
}

// A pixel inside the button's fill, left of any centred caption.
juce::Colour fillPixel (const juce::Image& image)
{
    // An eighth of the width at mid-height: (20, 20) in a 160 x 40 button, (25, 15) in a 200 x 30
    // one.
    return image.getPixelAt (image.getWidth() / 8, image.getHeight() / 2);
}

template <typename Button>
juce::Image renderInState (Button& button, juce::Button::ButtonState state)
{
    // The state is set without any mouse event and stays on the button after the call, so a later
    // plain renderComponent() starts from it.
    button.setState (state);
    return renderComponent (button);
}
}

TEST (NimbralLabel, NamedAfterItsTextAndDeafToClicks)
{
    NimbralLabel label ("Input Gain", juce::Justification::centredRight);
    // The default name is the text in lower case plus "_label"; the space inside it is kept.
    EXPECT_EQ (label.getName(), "input gain_label");
    EXPECT_EQ (label.getText(), "Input Gain");
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.getWantsKeyboardFocus());

    // A click over the label reaches the component below.
    juce::Component parent;
    // getComponentAt() returns null for an invisible parent, so the parent needs both a size and
    // visibility before the hit test means anything.
    parent.setBounds (0, 0, 200, 100);
    parent.setVisible (true);
    parent.addAndMakeVisible (label);
    label.setFloatBounds (10.0f, 10.0f, 100.0f, 30.0f);
    // The point lies inside the label's area, x 10 to 110 and y 10 to 40, so getting the parent
    // back shows that the label lets the click through.
    EXPECT_EQ (parent.getComponentAt (50, 20), &parent);

    NimbralCentredLabel named ("customName", "Mix");
    // A name passed explicitly is used as it stands, with neither the lower-casing nor the suffix.
    EXPECT_EQ (named.getName(), "customName");
    EXPECT_EQ (named.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (NimbralCentredLabel ("Mix").getName(), "mix_label");
}

TEST (NimbralBaseButton, CustomColourBrightnessFollowsTheState)
{
    const juce::Colour custom (0xFF3070C0);
    NimbralBaseButton button ("SAVE", custom);
    button.setFloatBounds (0.0f, 0.0f, 160.0f, 40.0f);
    button.setVisible (true);

    // Each state has its own brightness factor; the tolerance in nearlySameColour absorbs the
    // rounding of the HSV conversion and of the stored pixels.
    struct Case { juce::Button::ButtonState state; float factor; };
    for (const auto& c : { Case { juce::Button::buttonNormal, 0.8f }, Case { juce::Button::buttonOver, 0.9f },
                           Case { juce::Button::buttonDown, 1.2f } })
    {
        const auto pixel = fillPixel (renderInState (button, c.state));
        EXPECT_TRUE (nearlySameColour (pixel, withBrightnessFactor (custom, c.factor)))
            << "state " << (int) c.state << ": " << describe (pixel);
    }

    // A bright colour pressed is limited to full brightness.
    NimbralBaseButton bright ("OK", juce::Colour (0xFFE0E0E0));
    // 0xE0 is a brightness of 0.878, and 0.878 * 1.2 = 1.054 goes over the limit. Grey has no
    // saturation, so full brightness is pure white.
    bright.setFloatBounds (0.0f, 0.0f, 160.0f, 40.0f);
    bright.setVisible (true);
    const auto pressed = fillPixel (renderInState (bright, juce::Button::buttonDown));
    EXPECT_TRUE (nearlySameColour (pressed, juce::Colour (0xB2FFFFFF))) << describe (pressed);

    // Disabled through its parent: 0.3 of the brightness, caption in dimText.
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    parent.addAndMakeVisible (button);
    // The button's own enabled flag is untouched: isEnabled() also asks the parents, and the fill
    // has to follow that answer.
    parent.setEnabled (false);
    // Set explicitly, so that the expected colour does not rest on the pressed state in which the
    // loop ended.
    button.setState (juce::Button::buttonNormal);
    const auto image = renderComponent (button);
    EXPECT_TRUE (nearlySameColour (fillPixel (image), withBrightnessFactor (custom, 0.3f))) << describe (fillPixel (image));
}

TEST (NimbralBaseButton, PaletteFillsAndCaption)
{
    SharedColourPalette palette;
    NimbralBaseButton button ("CANCEL");
    button.setFloatBounds (0.0f, 0.0f, 200.0f, 30.0f);
    button.setVisible (true);

    // Without a custom colour each state has a palette entry of its own instead of a brightness
    // factor, and the fill's alpha is 0x66 instead of 0xB2.
    const std::pair<juce::Button::ButtonState, juce::Colour> cases[] = {
        { juce::Button::buttonNormal, palette->buttonFill },
        { juce::Button::buttonOver, palette->buttonFillOver },
        { juce::Button::buttonDown, palette->buttonFillDown },
    };

    for (const auto& [state, colour] : cases)
    {
        const auto image = renderInState (button, state);
        EXPECT_TRUE (nearlySameColour (fillPixel (image), colour.withAlpha ((juce::uint8) 0x66)))
            << describe (fillPixel (image));

        // The caption sits in the middle, in the palette's text colour, at the full height.
        const auto ink = inkBounds (image, { 20, 0, 160, 30 }, colour.withAlpha ((juce::uint8) 0x66));
        // The search area leaves out 20 pixels at each end, so edge pixels there do not count as
        // ink. A missing caption would give an empty rectangle of height 0 and fail here.
        EXPECT_GT (ink.getHeight(), 12);
        // Half of the 200 pixel width; the margin of 6 allows for glyphs that do not fill their
        // advance evenly.
        EXPECT_NEAR (ink.getCentreX(), 100, 6);
        // Thin strokes are blended with the fill, so even the brightest pixel may miss the exact
        // text colour, hence the wide tolerance.
        EXPECT_TRUE (nearlySameColour (brightestPixel (image, ink), palette->text, 40));
    }

    button.setEnabled (false);
    const auto disabled = renderComponent (button);
    EXPECT_TRUE (nearlySameColour (fillPixel (disabled), palette->buttonFillDisabled.withAlpha ((juce::uint8) 0x66)));
    // Perceived brightness ignores alpha, so this bounds the colour of the whole image: no pixel
    // may be clearly brighter than dimText, which rules out a caption in the normal text colour.
    EXPECT_LT (brightestPixel (disabled, disabled.getBounds()).getPerceivedBrightness(),
               palette->dimText.getPerceivedBrightness() + 0.05f);
}

TEST (NimbralPresetStateManagerPopupWindowButton, OwnerSetsItsColour)
{
    SharedColourPalette palette;
    NimbralPresetStateManagerPopupWindowButton remove ("REMOVE");
    remove.setFloatBounds (0.0f, 0.0f, 400.0f, 40.0f);
    remove.setVisible (true);

    // Until its owner sets a colour, this button uses the palette fill at alpha 0x66, as
    // NimbralBaseButton does.
    const auto plain = fillPixel (renderComponent (remove));
    EXPECT_TRUE (nearlySameColour (plain, palette->buttonFill.withAlpha ((juce::uint8) 0x66))) << describe (plain);

    // The flag and the colour are plain fields read while painting, so the next render shows them.
    // The flag makes the button leave the palette fill for the custom rule, with factor 0.8 at
    // rest.
    remove.hasCustomColour = true;
    remove.customColour = palette->destructive;
    const auto custom = fillPixel (renderComponent (remove));
    EXPECT_TRUE (nearlySameColour (custom, withBrightnessFactor (palette->destructive, 0.8f))) << describe (custom);
}

TEST (NimbralMinimalButton, FillsOnlyWhileUnderTheMouseOrPressed)
{
    SharedColourPalette palette;
    NimbralTopBarButton button ("ABOUT");
    button.setFloatBounds (0.0f, 0.0f, 160.0f, 40.0f);
    button.setVisible (true);

    // At rest the sampled pixel stays fully transparent, so whatever lies behind the button shows
    // through.
    EXPECT_EQ (fillPixel (renderInState (button, juce::Button::buttonNormal)).getAlpha(), 0);
    // Hovered and pressed share one palette colour and differ only in alpha, 0x80 against 0xBF, so
    // the alpha comparison is what tells the two apart.
    EXPECT_TRUE (nearlySameColour (fillPixel (renderInState (button, juce::Button::buttonOver)),
                                   palette->buttonFillDown.withAlpha ((juce::uint8) 0x80)));
    EXPECT_TRUE (nearlySameColour (fillPixel (renderInState (button, juce::Button::buttonDown)),
                                   palette->buttonFillDown.withAlpha ((juce::uint8) 0xBF)));

    // The caption at 0.65 of the height, inside the inset area.
    const auto ink = inkBounds (renderInState (button, juce::Button::buttonNormal), { 0, 0, 160, 40 },
                                juce::Colours::transparentBlack);
    // 0.65 of 40 is 26, so ink of 27 rows or more would mean that the caption ignores the reduced
    // height. The lower bound catches a missing or tiny caption.
    EXPECT_GT (ink.getHeight(), 12);
    EXPECT_LT (ink.getHeight(), 27);
}

TEST (QuitButton, CrossDimAtRestAndBrightWhenHovered)
{
    SharedColourPalette palette;
    QuitButton quit ("quit");
    quit.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    quit.setVisible (true);

    // On a diagonal of the cross, and a pixel off it near the top edge.
    const auto atRest = renderInState (quit, juce::Button::buttonNormal);
    // The centre is (20, 20), so (16, 16) lies four pixels up and left of it, on one arm of the
    // cross. The pixel (20, 8) used below is straight above the centre, between the arms.
    const auto onCross = atRest.getPixelAt (16, 16);
    EXPECT_GT (onCross.getAlpha(), 100);
    // Alpha is set to full before comparing, because anti-aliasing changes the coverage of a
    // stroke pixel but not its colour.
    EXPECT_TRUE (nearlySameColour (onCross.withAlpha (1.0f), palette->dimText, 4)) << describe (onCross);
    EXPECT_EQ (atRest.getPixelAt (20, 8).getAlpha(), 0);

    const auto hovered = renderInState (quit, juce::Button::buttonOver);
    // The same pixel that was empty at rest now shows the hover fill, so the background appears
    // only with the mouse over.
    EXPECT_TRUE (nearlySameColour (hovered.getPixelAt (20, 8), palette->buttonFillOver.withAlpha ((juce::uint8) 0xCC)));
    EXPECT_GT (hovered.getPixelAt (16, 16).getPerceivedBrightness(), 0.6f);
}

TEST (NimbralPresetManagerPngButton, ShowsItsImagesCentredAndNeverEnlarged)
{
    NimbralPresetManagerPngButton button ("NEXT");
    button.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    button.setVisible (true);

    // No images: nothing drawn.
    EXPECT_TRUE (inkBounds (renderComponent (button), { 0, 0, 40, 40 }, juce::Colours::transparentBlack).isEmpty());

    // Smaller than the button, so it keeps its size and is centred: (40 - 10) / 2 = 15 on both
    // axes.
    button.normalImage = juce::Image (juce::Image::ARGB, 10, 10, true);
    button.normalImage.clear (button.normalImage.getBounds(), juce::Colours::red);
    // Larger than the button, so it is scaled by the smaller of 40/100 and 40/50, which is 0.4.
    // That gives 40 x 20, placed (40 - 20) / 2 = 10 down.
    button.pressedImage = juce::Image (juce::Image::ARGB, 100, 50, true);
    button.pressedImage.clear (button.pressedImage.getBounds(), juce::Colours::blue);

    const auto normal = renderInState (button, juce::Button::buttonNormal);
    EXPECT_EQ (inkBounds (normal, { 0, 0, 40, 40 }, juce::Colours::transparentBlack), juce::Rectangle<int> (15, 15, 10, 10));
    EXPECT_EQ (normal.getPixelAt (20, 20), juce::Colours::red);

    // The wide pressed image is reduced to fit, centred.
    const auto pressed = renderInState (button, juce::Button::buttonDown);
    EXPECT_EQ (inkBounds (pressed, { 0, 0, 40, 40 }, juce::Colours::transparentBlack), juce::Rectangle<int> (0, 10, 40, 20));
    EXPECT_EQ (pressed.getPixelAt (20, 20), juce::Colours::blue);

    // Disabled: the normal image, or the disabled one once there is one.
    button.setState (juce::Button::buttonNormal);
    button.setEnabled (false);
    // With no disabled image set yet, the button falls back to the normal one instead of drawing
    // nothing.
    EXPECT_EQ (renderComponent (button).getPixelAt (20, 20), juce::Colours::red);
    button.disabledImage = juce::Image (juce::Image::ARGB, 10, 10, true);
    button.disabledImage.clear (button.disabledImage.getBounds(), juce::Colours::green);
    EXPECT_EQ (renderComponent (button).getPixelAt (20, 20), juce::Colours::green);
    button.setEnabled (true);
    // The disabled image stays assigned, so this shows that it is chosen by the enabled state and
    // not merely by being present.
    EXPECT_EQ (renderComponent (button).getPixelAt (20, 20), juce::Colours::red);
}

TEST (NimbralTextEditor, CentredFieldOfThirtyFiveCharacters)
{
    SharedColourPalette palette;
    NimbralTextEditor editor;

    EXPECT_EQ (editor.getName(), juce::String());
    EXPECT_EQ (editor.getPasswordCharacter(), 0);
    // Centred text together with zero indents on both axes keeps the text from being pushed off
    // centre.
    EXPECT_EQ (editor.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (editor.getLeftIndent(), 0);
    EXPECT_EQ (editor.getTopIndent(), 0);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), palette->textFieldBackground);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), palette->textFieldHighlight);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), palette->text);

    // 36 characters go in at once. The insertion is cut and not refused: "!" is the 35th and
    // stays, "?" is the 36th and is dropped.
    editor.insertTextAtCaret (juce::String::repeatedString ("a", 34) + "!?");
    EXPECT_EQ (editor.getText().length(), NimbralTextEditor::maxLength);
    // The field is now full, so a further character changes nothing, not even by replacing the
    // last one.
    editor.insertTextAtCaret ("z");
    EXPECT_EQ (editor.getText(), juce::String::repeatedString ("a", 34) + "!");
}

//==============================================================================
namespace
{
// Records which layout hooks the popup calls, and in which order, by appending a word in each one.
struct ProbePopup : NimbralPopupWindow
{
    void layoutContent() override  { order += "content "; }
    void afterLayout() override    { order += "after "; }
    juce::String order;
};
}

TEST (NimbralPopupWindow, QuitButtonSizeFollowsTheParent)
{
    struct Case { int parentWidth, parentHeight; float side; };
    // The side is 24 = 0.04 * 600 from the height of the wide parent, but 30 = 0.05 * 600 from the
    // width of the tall one.
    for (const auto& c : { Case { 1000, 600, 24.0f }, Case { 600, 1000, 30.0f } })
    {
        juce::Component parent;
        parent.setBounds (0, 0, c.parentWidth, c.parentHeight);
        ProbePopup popup;
        // The popup joins its parent before it gets bounds, because setting the bounds lays it out
        // and the quit button's side is taken from the parent's size.
        parent.addAndMakeVisible (popup);
        popup.setFloatBounds (100.25f, 50.0f, 400.0f, 300.0f);

        EXPECT_FLOAT_EQ (popup.quitButton.floatWidth, c.side);
        EXPECT_FLOAT_EQ (popup.quitButton.floatHeight, c.side);
        // The gap to the right and top edges is 0.3 of the side. With a side of 24 the left edge
        // is 0.25 + 400 - 31.2 = 369.05. The 0.25 is the popup's own fractional position, which
        // its child has to carry.
        const auto left = 0.25f + 400.0f - 1.3f * c.side;
        // A component's bounds are whole pixels, with the remainder kept in floatX and floatY;
        // only their sum is the exact position.
        EXPECT_NEAR ((float) popup.quitButton.getX() + popup.quitButton.floatX, left, 1e-4f);
        EXPECT_NEAR ((float) popup.quitButton.getY() + popup.quitButton.floatY, 0.3f * c.side, 1e-4f);
        // For a height of 300 this is 300 / 40; the 400 x 400 popup in the painting test gets 10
        // in the same way.
        EXPECT_FLOAT_EQ (popup.cornerRadius, 7.5f);
        // Only the start is compared, since further layout passes may append more words.
        EXPECT_TRUE (popup.order.startsWith ("content after "));
    }

    ProbePopup alone;
    alone.setFloatBounds (0.0f, 0.0f, 200.0f, 100.0f);
    // Without a parent there is still a usable size, so a popup can be laid out before it is added
    // anywhere.
    EXPECT_FLOAT_EQ (alone.quitButton.floatWidth, 6.0f);

    // The older generation sizes the cross from the parent's height whatever its shape.
    struct OlderPopup : NimbralPopupWindow
    {
        // Set in the constructor, so that the flag is in place before the first layout reads it.
        OlderPopup() { quitButtonFollowsTallParentWidth = false; }
    };

    juce::Component tall;
    tall.setBounds (0, 0, 600, 1000);
    OlderPopup older;
    tall.addAndMakeVisible (older);
    older.setFloatBounds (0.0f, 0.0f, 400.0f, 300.0f);
    // 0.04 of the height of 1000, where the default rule gives 30 for a parent of this same shape.
    EXPECT_FLOAT_EQ (older.quitButton.floatWidth, 40.0f);
}

TEST (NimbralPopupWindow, PaintsItsRoundedBackground)
{
    SharedColourPalette palette;
    NimbralPopupWindow popup;
    popup.setFloatBounds (0.0f, 0.0f, 400.0f, 400.0f);

    auto image = renderComponent (popup);
    EXPECT_EQ (image.getPixelAt (100, 50), palette->popupBackground);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);   // corner radius 10
    // Halfway down the left edge the fill reaches the very first column, so only the corners are
    // cut away.
    EXPECT_EQ (image.getPixelAt (0, 200), palette->popupBackground);

    // The custom colour takes effect through this flag, as on the buttons; the fields are read at
    // the next paint.
    popup.hasCustomBackground = true;
    popup.customBackground = juce::Colour (0xFF224466);
    image = renderComponent (popup);
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colour (0xFF224466));
}

TEST (NimbralPopupWindow, QuitHidesThenRunsOnQuit)
{
    juce::Component parent;
    parent.setBounds (0, 0, 1000, 600);
    NimbralPopupWindow popup;
    parent.addAndMakeVisible (popup);
    popup.setFloatBounds (100.0f, 100.0f, 400.0f, 300.0f);

    int quits = 0;
    // The visibility check sits inside the callback because only there can it prove the order;
    // after the click, hiding first and hiding last would look alike.
    popup.onQuit = [&]
    {
        ++quits;
        EXPECT_FALSE (popup.isVisible());
    };

    MouseDriver (popup.quitButton).click();
    // Counted straight after the click with no message loop in between, so the callback has to run
    // within the mouse-up itself.
    EXPECT_EQ (quits, 1);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (popup.quitButton.getName(), "quit");
}

TEST (NimbralBackgroundVeil, CoversItsWholeRectangleAndReportsAnyPress)
{
    NimbralBackgroundVeil veil;
    veil.setFloatBounds (0.0f, 0.0f, 300.0f, 200.0f);

    const auto image = renderComponent (veil);
    // Two opposite corners and the centre: a square veil leaves no pixel of its rectangle clear,
    // unlike the rounded one below.
    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (299, 199), juce::Point<int> (150, 100) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), juce::Colours::black.withAlpha ((juce::uint8) 0xB2));

    int clicks = 0;
    veil.onClick = [&] { ++clicks; };
    MouseDriver mouse (veil);
    // Only mouse-down events are sent, never a release, so the count of 3 shows that onClick fires
    // on the press and for each of the three buttons.
    for (auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                         juce::ModifierKeys::middleButtonModifier })
        mouse.press ({ 10.0f, 10.0f }, button);
    EXPECT_EQ (clicks, 3);

    NimbralBackgroundVeil rounded (true, 0.1f);
    rounded.setFloatBounds (0.0f, 0.0f, 300.0f, 200.0f);
    EXPECT_EQ (renderComponent (rounded).getPixelAt (0, 0).getAlpha(), 0);
}

TEST (NimbralBaseToggleButton, HoldsTheSharedLookAndDrawsThroughTheLookAndFeel)
{
    SharedColourPalette palette;
    NimbralBaseToggleButton toggle ("MUTE");
    // Addresses are compared, not colours: the widget must hold the very same palette object as
    // the test, not an equal copy.
    EXPECT_EQ (&toggle.palette.get(), &palette.get());
    EXPECT_EQ (toggle.getName(), "MUTE");

    // Under the older generation's look-and-feel it is JUCE's own toggle: tick box and text.
    BaseLookAndFeel look;
    EXPECT_EQ (&look.palette.get(), &palette.get());
    toggle.setLookAndFeel (&look);
    toggle.setBounds (0, 0, 120, 30);

    juce::ToggleButton plain ("MUTE");
    plain.setLookAndFeel (&look);
    plain.setBounds (0, 0, 120, 30);

    const auto ours = renderComponent (toggle), juces = renderComponent (plain);
    // Two blank images would also be equal, so this makes sure that something was drawn before the
    // pixels are compared.
    EXPECT_FALSE (inkBounds (ours, { 0, 0, 120, 30 }, juce::Colours::transparentBlack).isEmpty());
    // The comparison is exact, with no tolerance, and ASSERT stops at the first difference instead
    // of reporting up to 3600 of them.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (ours.getPixelAt (x, y), juces.getPixelAt (x, y));

    // The toggle is declared before the look-and-feel and so outlives it; JUCE requires a
    // look-and-feel to be detached before it is destroyed.
    toggle.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}
