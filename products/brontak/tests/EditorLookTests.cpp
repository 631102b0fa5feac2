// Brontak's editor and its look, headless: the colour table, fonts and pictures, the
// editor's size and section layout, the band-solo rule, and the controls' colour rules,
// geometry and mouse handling. A gallery of every widget kind is kept with the snapshots.
// Only the VST3 size nudge needs a window (BrontakEditorWindow, on the virtual display).

#include "EditorFixture.h"

#include "tests/support/DisplayServer.h"
#include "tests/support/Snapshots.h"

using namespace brontak;
using namespace brontak::test;
using nimbral::test::MouseDriver;
using nimbral::test::nearlySameColour;

//==============================================================================
TEST (BrontakLook, PaletteFontsAndPicturesAreTheProductsAndShared)
{
    const SharedBrontakPalette palette;
    struct Entry { int index; juce::uint32 argb; };
    for (const auto& e : { Entry { 0, 0xff000000 }, Entry { 2, 0x00000000 }, Entry { 6, 0xff202020 }, Entry { 7, 0xff2d302b },
                           Entry { 56, 0x405c783c }, Entry { 59, 0xff9b9b9b }, Entry { 104, 0xff555555 }, Entry { 114, 0xff57af27 },
                           Entry { 123, 0xff20221f }, Entry { 127, 0xff709649 }, Entry { 131, 0xff809d5a } })
        EXPECT_EQ ((*palette)[e.index].getARGB(), e.argb) << e.index;
    // Index 132 is one past the last entry and -1 is below the first; both must give the default
    // transparent colour instead of reading outside the array.
    EXPECT_EQ ((*palette)[132], juce::Colour()) << "outside the table";
    EXPECT_EQ ((*palette)[-1], juce::Colour());

    // One object per process while anyone holds it.
    const SharedBrontakPalette another;
    // Compares addresses, not contents: two holders alive at the same time must share one palette
    // object.
    EXPECT_EQ (&*palette, &*another);

    const SharedBrontakFonts fonts;
    EXPECT_FLOAT_EQ ((*fonts)[5].getExtraKerningFactor(), 0.05f);
    EXPECT_FLOAT_EQ ((*fonts)[10].getExtraKerningFactor(), 0.2f);
    EXPECT_FLOAT_EQ ((*fonts)[14].getExtraKerningFactor(), 0.2f);
    EXPECT_FLOAT_EQ ((*fonts)[15].getHeight(), 14.0f);
    EXPECT_EQ ((*fonts)[16].getTypefaceName(), (*fonts)[17].getTypefaceName()) << "both stencil slots";
    EXPECT_NE ((*fonts)[15].getTypefaceName(), (*fonts)[16].getTypefaceName());
    EXPECT_GT ((*fonts)[15].getStringWidthFloat ("dB 12.5"), 0.0f) << "the embedded face draws";

    // The logo at its size, decoded once; names are exact.
    const auto logo = getBrontakImage ("Brontak");
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1000);
    EXPECT_EQ (logo.getHeight(), 1000);
    EXPECT_EQ (logo.getFormat(), juce::Image::ARGB);
    // Equal pixel data pointers prove that the second call returned the stored picture instead of
    // decoding it again.
    EXPECT_EQ (getBrontakImage ("Brontak").getPixelData(), logo.getPixelData());
    // The cache key is the hash of the picture's name followed by "@brontak_assets". Anything else
    // that looks the logo up in JUCE's cache has to build the key in the same way.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (juce::String ("Brontak@brontak_assets").hashCode64()).getPixelData(),
               logo.getPixelData());
    for (const auto* unknown : { "brontak", "BRONTAK", "octagon_mask", "" })
    {
        EXPECT_FALSE (getBrontakImage (unknown).isValid()) << unknown;
        // A failed lookup must leave no entry behind in the cache under the unknown name either.
        EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::String (unknown) + "@brontak_assets").hashCode64()).isValid());
    }

    // The octagon mask: a new drawing each call, the square of 1280 with its hole.
    auto mask = createOctagonMaskDrawable();
    auto second = createOctagonMaskDrawable();
    ASSERT_NE (mask, nullptr);
    EXPECT_NE (mask.get(), second.get());
    EXPECT_NEAR (mask->getDrawableBounds().getWidth(), 1280.0f, 0.5f);
    // The 1280-unit drawing is shrunk ten times, so pixel (64, 4) samples it near (645, 45) and
    // pixel (2, 2) near (25, 25).
    const auto image = nimbral::test::renderWith (128, 128, [&] (juce::Graphics& g)
        { mask->drawWithin (g, { 0.0f, 0.0f, 128.0f, 128.0f }, juce::RectanglePlacement::centred, 1.0f); });
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255) << "corner outside the octagon";
    EXPECT_EQ (image.getPixelAt (64, 64).getAlpha(), 0) << "the hole";
    EXPECT_EQ (image.getPixelAt (64, 4).getAlpha(), 0) << "just inside the top corner";
}

// Checks both the colours registered with JUCE and the pixels that drawing a menu item really
// leaves, because an item's state picks its colours at paint time.
TEST (BrontakLook, LookAndFeelDrawsMenusAndComboBoxInTheProductsColours)
{
    GlommetBaseLookAndFeel lnf;
    const SharedBrontakPalette p;
    EXPECT_EQ (lnf.findColour (juce::ComboBox::outlineColourId), (*p)[127]);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), (*p)[11]);
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId), (*p)[124]);
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), (*p)[17]);
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 24.0f);

    // Only a trailing "_category" is cut. "Bass_Drive" keeps its underscore, and a bare "category"
    // stays whole because it lacks the underscore in front.
    struct Text { const char* shown; const char* expected; };
    for (const auto& t : { Text { "User_category", "User" }, Text { "Artists_category", "Artists" },
                           Text { "Bass_Drive", "Bass_Drive" }, Text { "category", "category" }, Text { "Plain", "Plain" } })
        EXPECT_EQ (GlommetBaseLookAndFeel::menuItemText (t.shown), juce::String (t.expected)) << t.shown;

    // Ticked and highlighted: the ticked colour, no highlight bar; highlighted alone: the bar.
    const auto item = [&lnf] (bool highlighted, bool ticked)
    {
        // Draws one active item that is not a separator on black. Pixel (2, 2) lies in the corner,
        // clear of the text, so it shows whether a highlight bar was painted; the wide letters
        // give the colour check plenty of solid strokes.
        return nimbral::test::renderWith (200, 30, [&] (juce::Graphics& g)
            {
                g.fillAll (juce::Colours::black);
                lnf.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, highlighted, ticked, false, "WWWW", {}, nullptr, nullptr);
            });
    };
    const auto tickedItem = item (true, true);
    EXPECT_EQ (tickedItem.getPixelAt (2, 2), juce::Colours::black);
    // Smoothed text edges mix with the black behind them, so the brightest pixel stands for the
    // text colour, and the wide tolerance allows for strokes that never reach it fully.
    EXPECT_TRUE (nearlySameColour (nimbral::test::brightestPixel (tickedItem, { 0, 0, 200, 30 }), (*p)[127], 40))
        << nimbral::test::describe (nimbral::test::brightestPixel (tickedItem, { 0, 0, 200, 30 }));
    EXPECT_EQ (item (true, false).getPixelAt (2, 2), (*p)[11]);
}

//==============================================================================
TEST (BrontakEditor, OpensAtTheStoredWidthWithinTheDisplayAndKeepsItsAspect)
{
    // Height is 0.48 of the width: 1800 gives 864 and 1200 gives 576. On the 1600-wide display the
    // stored 1800 is cut to 0.95 * 1600 = 1520, whose height of 729.6 is truncated to 729. On 1920
    // the cap is 1824, so 1800 passes.
    struct Case { int displayWidth, displayHeight, storedWidth, width, height; };
    for (const auto& c : { Case { 1920, 1080, 0, 1800, 864 },       // never saved: 1800
                           Case { 1600, 900, 1800, 1520, 729 },     // 95 % of the display
                           Case { 2560, 1440, 1200, 1200, 576 } })
    {
        EditorRig rig (displayOf (c.displayWidth, c.displayHeight), c.storedWidth);
        EXPECT_EQ (rig.editor->getWidth(), c.width) << c.displayWidth << " / " << c.storedWidth;
        EXPECT_EQ (rig.editor->getHeight(), c.height);
    }

    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (e.isResizable());
    auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1000);
    EXPECT_EQ (limits->getMaximumWidth(), 4000);
    // The height limits leave room for the aspect: widths of 1000 and 4000 need heights of 480 and
    // 1920, both between 100 and 2000, so the width limits are the ones that decide.
    EXPECT_EQ (limits->getMinimumHeight(), 100);
    EXPECT_EQ (limits->getMaximumHeight(), 2000);

    // The height asked for is ignored: 1250 * 0.48 = 600. The resize also stores the new width in
    // the processor's state, which is where the next editor finds it.
    e.setSize (1250, 300);
    EXPECT_EQ (e.getHeight(), 600) << "the height follows the width";
    EXPECT_EQ (rig.processor.getPluginStateManager().lastUIWidth.load(), 1250);
    // While the editor is open its look and feel is the process-wide default, so components
    // outside its own tree draw with it too. The cast makes both sides base-class pointers for the
    // comparison.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (&e.lookAndFeel));
    EXPECT_EQ (e.monoButton.onColour, juce::Colour (0xff57af27));
    EXPECT_EQ (e.midiMapButton.onColour, juce::Colour (0xff57af27));
}

TEST (BrontakEditor, SectionsCoverTheWindowByTheLayoutTable)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Every number below holds only for a window of 1800 by 864, so a different opening width
    // stops the test here instead of failing each rectangle.
    ASSERT_EQ (e.getWidth(), 1800);

    // m = 17.28, t = 27.648, s = 252, r = 261.504, k = 146.88.
    EXPECT_RECT_NEAR (inEditor (e.inputSection, e), juce::Rectangle<float> (17.28f, 27.648f, 252.0f, 819.072f));
    EXPECT_RECT_NEAR (inEditor (e.trebleSection, e), juce::Rectangle<float> (286.56f, 27.648f, 1226.88f, 261.504f));
    // Each row starts r + m = 278.784 below the one before: 27.648, 306.432, 585.216. The last
    // ends at 846.72, level with the bottom of the side columns.
    EXPECT_RECT_NEAR (inEditor (e.middleSection, e), juce::Rectangle<float> (286.56f, 306.432f, 1226.88f, 261.504f));
    EXPECT_RECT_NEAR (inEditor (e.bassSection, e), juce::Rectangle<float> (286.56f, 585.216f, 1226.88f, 261.504f));
    EXPECT_RECT_NEAR (inEditor (e.outputSection, e), juce::Rectangle<float> (1530.72f, 27.648f, 252.0f, 819.072f));
    // The plate is k + 2m = 181.44 high and centred on x = 900 and y = 576.576, the middle of the
    // gap between the MIDDLE and BASS rows, so it covers part of both.
    EXPECT_RECT_NEAR (inEditor (e.centerSection, e), juce::Rectangle<float> (574.272f, 485.856f, 651.456f, 181.44f));
    EXPECT_FLOAT_EQ (e.centerSection.margin, 17.28f);
    EXPECT_TRUE (e.centerSection.framed);
    // What whole-pixel bounds cannot hold is kept as a remainder: the section's component starts
    // at pixel (17, 27), and 0.28 and 0.648 carry the exact position (17.28, 27.648).
    EXPECT_NEAR (e.inputSection.floatX, 0.28f, 1.0e-3f);
    EXPECT_NEAR (e.inputSection.floatY, 0.648f, 1.0e-3f);
    EXPECT_NEAR (e.inputSection.sectionScale, 38.88f, 1.0e-3f);

    // The centre plate lies on top of the band rows.
    EXPECT_EQ (e.getIndexOfChildComponent (&e.centerSection), e.getIndexOfChildComponent (&e.bassSection) + 2);
    EXPECT_EQ (e.sections.size(), 6);
    EXPECT_FLOAT_EQ (e.centerSection.cornerRadius(), 0.02f * 864.0f);
    EXPECT_EQ (e.trebleSection.title, "TREBLE");
    EXPECT_EQ (e.middleSection.title, "MIDDLE");
    EXPECT_EQ (e.bassSection.title, "BASS");
}

// Goes both ways: from the toggles to the processor's band flags, then from the flags back to the
// toggles of a newly opened editor.
TEST (BrontakEditor, BandSoloRuleTellsTheProcessorWhichBandsToHear)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;

    // With no solo on, or with all three on, every band is heard; otherwise just the soloed ones
    // are. Treble and bass soloed, for example, silence the middle alone.
    struct Case { bool treble, middle, bass; bool heardTreble, heardMiddle, heardBass; };
    for (const auto& c : { Case { false, false, false, true, true, true }, Case { true, true, true, true, true, true },
                           Case { true, false, true, true, false, true }, Case { false, true, false, false, true, false },
                           Case { false, false, true, false, false, true } })
    {
        e.trebleSection.soloToggle.setToggleState (c.treble, juce::dontSendNotification);
        e.middleSection.soloToggle.setToggleState (c.middle, juce::dontSendNotification);
        e.bassSection.soloToggle.setToggleState (c.bass, juce::dontSendNotification);
        // The toggles were set without notification, so nothing has run the rule yet; calling it
        // by hand tests it apart from the click wiring, which is checked further down.
        e.updateBandSolo();
        EXPECT_EQ (p.trebleBandEnabled.load(), c.heardTreble);
        EXPECT_EQ (p.midBandEnabled.load(), c.heardMiddle);
        EXPECT_EQ (p.bassBandEnabled.load(), c.heardBass);
    }

    // A click on "s" runs the rule.
    e.trebleSection.soloToggle.setToggleState (false, juce::dontSendNotification);
    e.middleSection.soloToggle.setToggleState (false, juce::dontSendNotification);
    e.bassSection.soloToggle.setToggleState (false, juce::dontSendNotification);
    e.updateBandSolo();
    // Starts from no solo at all, so this one click has to take treble from heard to silent while
    // bass stays heard.
    MouseDriver (e.bassSection.soloToggle).click();
    EXPECT_TRUE (e.bassSection.soloToggle.getToggleState());
    EXPECT_FALSE (p.trebleBandEnabled.load());
    EXPECT_TRUE (p.bassBandEnabled.load());

    // The next editor shows the flags again; while all are heard the toggles keep their states.
    rig.editor.reset();
    // Without this reset, a band silenced by a solo would stay silent after its toggle had gone
    // from the screen.
    EXPECT_TRUE (p.trebleBandEnabled.load() && p.midBandEnabled.load() && p.bassBandEnabled.load())
        << "closing the editor lets every band be heard";

    rig.open();
    // Writes the flags directly, with no toggle involved, so the states checked below can only
    // come from refreshFromState().
    p.trebleBandEnabled = true;
    p.midBandEnabled = false;
    p.bassBandEnabled = true;
    rig.editor->refreshFromState();
    EXPECT_TRUE (rig.editor->trebleSection.soloToggle.getToggleState());
    EXPECT_FALSE (rig.editor->middleSection.soloToggle.getToggleState());
    EXPECT_TRUE (rig.editor->bassSection.soloToggle.getToggleState());

    // Flags that are all true fit both no solo and three solos, so the refresh cannot tell which
    // was meant and leaves the toggles alone. Copying the flags would have switched the middle
    // toggle on here.
    p.midBandEnabled = true;
    rig.editor->refreshFromState();
    EXPECT_FALSE (rig.editor->middleSection.soloToggle.getToggleState());
}

// An editor on the desktop stands for a view the host has attached; the build runs these
// under xvfb-run, and without a display they skip.
class BrontakEditorWindow : public nimbral::test::DesktopWindowTest {};

// The timer callback is called by hand, so the number of ticks before and after the window exists
// is exact.
TEST_F (BrontakEditorWindow, Vst3HostsGetOneSizeNudgeOnTheFirstTickInTheirWindow)
{
    for (const auto vst3 : { false, true })
    {
        SCOPED_TRACE (vst3 ? "VST3" : "other wrapper");
        EditorRig rig (displayOf (1920, 1080, vst3));
        auto& e = *rig.editor;
        // Declared after the rig, so it is destroyed before the editor it watches.
        nimbral::test::ResizeCounter resizes (e);

        // A tick without a window must not use up the nudge, or the host would never get it once
        // the view is attached.
        e.timerCallback();
        EXPECT_EQ (resizes.count, 0) << "before the host's window";

        e.addToDesktop (0);
        e.timerCallback();
        // The second tick in the window must add nothing: the nudge happens once per editor.
        e.timerCallback();
        e.removeFromDesktop();

        // The other wrapper's count of zero also shows that opening the window resizes nothing by
        // itself, so all three changes under VST3 belong to the nudge, which ends on the original
        // width.
        EXPECT_EQ (resizes.count, vst3 ? 3 : 0);
        EXPECT_EQ (e.vst3NudgeDone, vst3);
        EXPECT_EQ (e.getWidth(), 1800);
    }
}

//==============================================================================
TEST (BrontakControls, ButtonColoursFollowTheirStates)
{
    // The four flags are hovered, pressed, on and enabled, in that order; the expected numbers are
    // palette indices. Pressed outranks on and hovered, and disabled outranks them all.
    struct Box { CaptionBoxState state; int frame, caption; };
    for (const auto& b : { Box { { true, false, true, true }, 127, 127 },    // on and hovered
                           Box { { true, true, true, true }, 129, 129 },     // pressed
                           Box { { true, true, true, false }, 123, 123 },    // disabled wins
                           Box { { true, false, false, true }, 126, 24 },    // hover changes only the frame
                           Box { { false, false, false, true }, 124, 24 } })
    {
        EXPECT_EQ (b.state.frameColour(), b.frame);
        EXPECT_EQ (b.state.captionColour(), b.caption);
    }

    // The first argument picks the column of colours. The first two lines differ only in the
    // second argument and move by one index, from 47 to 46; column 7 matches none of the three
    // dots and must still give a usable index.
    EXPECT_EQ (GlommetPreampDotButton::dotColour (2, true, true, false, false), 47);
    EXPECT_EQ (GlommetPreampDotButton::dotColour (2, false, true, false, false), 46);
    EXPECT_EQ (GlommetPreampDotButton::dotColour (3, true, false, false, true), 48);
    EXPECT_EQ (GlommetPreampDotButton::dotColour (1, true, false, true, false), 41);
    EXPECT_EQ (GlommetPreampDotButton::dotColour (7, true, true, false, false), 53) << "fallback column";
    EXPECT_EQ (GlommetPreampDotButton::dotColour (1, false, false, false, false), 40);

    EXPECT_EQ (BrontakStandbyButton::symbolColour (true, true, false), 128);
    EXPECT_EQ (BrontakStandbyButton::symbolColour (false, true, false), 125);
    EXPECT_EQ (BrontakStandbyButton::symbolColour (true, false, true), 129);
    EXPECT_EQ (BrontakStandbyButton::symbolColour (false, false, false), 124);

    // GENTLE and BRIGHT cut a corner; the word without blanks keeps the rectangle.
    const auto cornerCovered = [] (const juce::String& caption, float x, float y)
    {
        return captionBoxOutline (0.0f, 0.0f, 100.0f, 20.0f, caption).getBounds().contains (x, y)
            && captionBoxOutline (0.0f, 0.0f, 100.0f, 20.0f, caption).contains (x + 0.5f, y + 0.5f, 0.1f);
    };
    // The cut is on opposite corners: top left for GENTLE, bottom right for BRIGHT. It hangs on
    // the spaced-out caption text, so respelling a caption changes the button's shape.
    EXPECT_FALSE (cornerCovered ("G E N T L E", 1.0f, 1.0f));
    EXPECT_TRUE (cornerCovered ("G E N T L E", 98.0f, 18.0f));
    EXPECT_FALSE (cornerCovered ("B R I G H T", 98.0f, 18.0f));
    EXPECT_TRUE (cornerCovered ("GENTLE", 1.0f, 1.0f));

    // Previous points left, next right.
    BrontakIRPreviousNextButton previous (0), next (1);
    previous.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    next.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    EXPECT_LT (previous.chevron.getBounds().getX(), 20.0f);
    // Half-way along the path is the chevron's tip, so its side of the centre line at x = 20 tells
    // which way the arrow points.
    EXPECT_LT (previous.chevron.getPointAlongPath (previous.chevron.getLength() / 2.0f).x, 20.0f);
    EXPECT_GT (next.chevron.getPointAlongPath (next.chevron.getLength() / 2.0f).x, 20.0f);
}

TEST (BrontakControls, ValueTextTruncatesToWholeNumbersOrOneDecimal)
{
    // Digits are cut, not rounded: 2.99 gives "2" and "2.9". The sign survives even when the
    // number left is zero, as -0.5 gives "-0", which a plain conversion to an integer would lose.
    struct Case { double value; const char* whole; const char* decimal; };
    for (const auto& c : { Case { 2.99, "2", "2.9" }, Case { -0.5, "-0", "-0.5" }, Case { 100.0, "100", "100.0" },
                           Case { -12.34, "-12", "-12.3" }, Case { 0.0, "0", "0.0" } })
    {
        EXPECT_EQ (GlommetValueLabel::textFor (c.value, false), juce::String (c.whole)) << c.value;
        EXPECT_EQ (GlommetValueLabel::textFor (c.value, true), juce::String (c.decimal)) << c.value;
    }
}

TEST (BrontakControls, RingKnobArcsByModeAndState)
{
    constexpr auto start = BrontakKnob::startAngle, end = BrontakKnob::endAngle, span = end - start;
    // The value arcs are moved back by 6.28 instead of a full turn of 2 pi, so twelve o'clock
    // lands at about 0.0032 rather than at 0. Angles compared with them need the same shift.
    const auto top = 2.0f * juce::MathConstants<float>::pi - 6.28f;   // twelve o'clock, as the arcs are shifted

    // At 0.5 two arcs of equal length meet at twelve o'clock, one ending there and the other
    // beginning there. Each takes half of its own half of the span, hence a quarter.
    auto blend = RingKnobGeometry::compute (0.0f, 0.0f, 100.0f, 100.0f, 0.5f, RingKnobMode::blend, true);
    ASSERT_EQ (blend.numValues, 2);
    EXPECT_NEAR (blend.values[0].to, top, 1.0e-4f);
    EXPECT_NEAR (blend.values[1].from, top, 1.0e-4f);
    EXPECT_NEAR (blend.values[0].to - blend.values[0].from, span / 4.0f, 1.0e-4f) << "two quarter arcs";
    EXPECT_NEAR (blend.values[1].to - blend.values[1].from, span / 4.0f, 1.0e-4f);
    EXPECT_EQ (blend.values[0].colour, 118);
    EXPECT_EQ (blend.values[1].colour, 114);
    EXPECT_NEAR (blend.diameter, 90.0f, 1.0e-4f);
    EXPECT_NEAR (blend.radius, 45.0f - 3.06f, 1.0e-4f);

    // Even at value 0 the marker has a fixed length of 0.4 radians, so it stays visible at the
    // start of the track. Adding 6.28 undoes the shift before comparing with the start angle.
    const auto marker = RingKnobGeometry::compute (0.0f, 0.0f, 100.0f, 100.0f, 0.0f, RingKnobMode::marker, true);
    EXPECT_NEAR (marker.values[0].from + 6.28f, start, 1.0e-4f);
    EXPECT_NEAR (marker.values[0].to + 6.28f, start + 0.4f, 1.0e-4f);

    const auto gain = RingKnobGeometry::compute (0.0f, 0.0f, 100.0f, 100.0f, 0.5f, RingKnobMode::fromTop, false);
    // The last flag is false here, and both the track and the value arc take other colours than
    // the blend knob's value arcs above.
    EXPECT_EQ (gain.track.colour, 117);
    EXPECT_EQ (gain.values[0].colour, 115);
    // The arc runs from 0 to the shifted twelve o'clock, so the leftover 0.0032 radians are all
    // that is drawn at the middle value.
    EXPECT_NEAR (gain.values[0].to - gain.values[0].from, top, 1.0e-4f) << "nearly empty at the middle";
    // The track keeps its unshifted angle, unlike the value arcs, so 6.28 plays no part in this
    // comparison.
    EXPECT_FLOAT_EQ (gain.track.from, start + 0.01f);

    // The logo knob's octagons grow by 7 % and thicken as the value rises.
    LogoKnob logo;
    logo.setFloatBounds (0.0f, 0.0f, 200.0f, 200.0f);
    // In a box of 200 the second octagon reaches a radius of 90 at full value and starts at 0.93 *
    // 90 = 83.7 at zero; the first one reaches 80. The line width goes from 3.0 to 3.8 over the
    // same range.
    EXPECT_NEAR (logo.octagon (1, 0.0f).radius, 0.93f * 90.0f, 1.0e-3f);
    EXPECT_NEAR (logo.octagon (1, 1.0f).radius, 90.0f, 1.0e-3f);
    EXPECT_NEAR (logo.octagon (0, 1.0f).radius, 80.0f, 1.0e-3f);
    // The first corner sits at 0.056 pi + 0.825 pi = 0.881 pi, about 158.6 degrees.
    EXPECT_NEAR (logo.octagon (2, 1.0f).firstCornerAngle, 0.056f * juce::MathConstants<float>::pi + 1.65f * juce::MathConstants<float>::pi / 2.0f, 1.0e-4f);
    EXPECT_NEAR (logo.lineWidth (0.0f), 3.0f, 1.0e-4f);
    EXPECT_NEAR (logo.lineWidth (1.0f), 3.8f, 1.0e-4f);
    EXPECT_EQ (logo.enabledColour, juce::Colour (0xff57af27));
}

TEST (BrontakControls, FaderFillsFromTheTopOrFromTheThumb)
{
    // The flag picks which side of the thumb is filled: true fills from the top down to the thumb,
    // false from the thumb down to the bottom. At full value the first is therefore empty and the
    // second full.
    GlommetFader fromTop (true), fromBottom (false);
    for (auto* f : { &fromTop, &fromBottom })
        f->setFloatBounds (0.0f, 0.0f, 40.0f, 400.0f);

    const auto top = fromTop.geometry (1.0f);
    EXPECT_FLOAT_EQ (top.fill.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (top.thumbCentre.y, 9.0f);
    const auto full = fromBottom.geometry (1.0f);
    EXPECT_FLOAT_EQ (full.fill.getHeight(), full.track.getHeight());
    // The track is shortened by one thumb radius of 9 at each end, which keeps the whole thumb
    // inside the control: 400 - 18 = 382. Its centre travels from y = 9 at full value to y = 391
    // at zero.
    EXPECT_FLOAT_EQ (full.track.getHeight(), 400.0f - 18.0f);
    const auto low = fromTop.geometry (0.0f);
    EXPECT_FLOAT_EQ (low.fill.getHeight(), low.track.getHeight());
    EXPECT_FLOAT_EQ (low.thumbCentre.y, 9.0f + 382.0f);
    EXPECT_FLOAT_EQ (low.thumbRadius, 9.0f);
}

TEST (BrontakControls, KnobMouseRightButtonNeverMovesAndLeftDoubleClickOnlyReports)
{
    GlommetGainKnob knob;
    knob.setRange (-20.0, 20.0, 0.1);
    knob.setValue (0.0);
    // Arms JUCE's own return to 5.0 on a double click, so the last check can show that the knob
    // suppresses it.
    knob.setDoubleClickReturnValue (true, 5.0);
    knob.setSize (100, 100);
    knob.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);

    int rightClicks = 0, downs = 0, ups = 0, doubles = 0;
    knob.onRightClick = [&] { ++rightClicks; };
    knob.onMouseDown = [&] { ++downs; };
    knob.onMouseUp = [&] { ++ups; };
    knob.onDoubleClick = [&] { ++doubles; };

    MouseDriver mouse (knob);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    mouse.press ({ 50.0f, 50.0f }, right);
    // With the left button, an upward drag like this raises the value; with the right one the knob
    // must stay exactly at 0.
    mouse.drag ({ 50.0f, 0.0f }, right);
    mouse.release ({ 50.0f, 0.0f }, right);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (rightClicks, 1);
    // A right click reports itself once and skips the down and up callbacks, so whatever is
    // attached to those does not react to it.
    EXPECT_EQ (downs + ups, 0);

    mouse.press ({ 50.0f, 50.0f });
    mouse.drag ({ 50.0f, 20.0f });
    mouse.release ({ 50.0f, 20.0f });
    EXPECT_GT (knob.getValue(), 0.0);
    EXPECT_EQ (downs, 1);
    EXPECT_EQ (ups, 1);

    const auto before = knob.getValue();
    // Sent straight to the handler with the left button set. The callback has to fire while the
    // value keeps what the drag left, since the double click is there for typing a value.
    knob.mouseDoubleClick (mouseEvent (knob, { 50.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (doubles, 1);
    EXPECT_DOUBLE_EQ (knob.getValue(), before) << "no return to the default";
}

// Calls the knob's callbacks directly, so what is tested is the wiring made by
// connectKnobLabels(), without any mouse handling.
TEST (BrontakControls, KnobLabelsShowTheValueWhileUsedAndTypingSetsTheKnob)
{
    juce::Component parent;
    GlommetToneStackKnob knob;
    GlommetValueLabel value (true);
    GlommetSliderTitleLabel title ("L O W");
    for (auto* c : std::initializer_list<juce::Component*> { &knob, &value, &title })
        parent.addAndMakeVisible (c);
    knob.setRange (-12.0, 12.0, 0.1);
    // Set before the labels are connected, so the text "3.0" checked below shows that connecting
    // fills the label at once and does not wait for a change.
    knob.setValue (3.0);
    connectKnobLabels (knob, value, title);

    EXPECT_TRUE (title.isVisible());
    EXPECT_FALSE (value.isVisible());
    EXPECT_EQ (value.getText(), "3.0");

    knob.onMouseDown();
    EXPECT_TRUE (value.isVisible());
    EXPECT_FALSE (title.isVisible());
    knob.onMouseUp();
    EXPECT_TRUE (title.isVisible());

    knob.onDoubleClick();
    ASSERT_NE (value.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (value.getCurrentTextEditor()->getJustificationType(), juce::Justification::centred);
    // Stands for the user's typing; the knob keeps its value until the editor closes.
    value.getCurrentTextEditor()->setText ("7.5");
    // The argument false keeps the typed text, as Return would; true would throw it away and leave
    // the knob at 3.0.
    value.hideEditor (false);
    EditorRig::pump();
    EXPECT_DOUBLE_EQ (knob.getValue(), 7.5);
    EXPECT_TRUE (title.isVisible());
    EXPECT_FALSE (value.isVisible());

    // A slider tells its listeners about setValue() asynchronously by default, so the label shows
    // the new value only after the message loop has run.
    knob.setValue (-2.25);
    EditorRig::pump();
    EXPECT_EQ (value.getText(), "-2.2");
}

TEST (BrontakControls, GalleryOfEveryWidgetKind)
{
    juce::Component gallery;
    gallery.setSize (760, 170);
    GlommetCabButton cab ("CUSTOM");
    GlommetMeltBruteButton gentle ("G E N T L E"), bright ("B R I G H T");
    GlommetCleanDriveButton clean ("CLEAN");
    GlommetRoundedBorderToggleButton solo ("s");
    GlommetPreampDotButton dot1 ("drive1"), dot2 ("drive2"), dot3 ("drive3");
    BrontakStandbyButton standby ("on");
    GlommetIRLoaderButton load ("+");
    BrontakIRPreviousNextButton previous (0), next (1);
    GlommetGainKnob gain;
    GlommetBlenderKnob blend;
    GlommetCrossoverKnob crossover;
    LogoKnob logo;
    GlommetFader faderTop (true), faderBottom (false);
    GlommetSliderTitleLabel caption ("A M O U N T");
    GlommetValueLabel value (true);
    GlommetUnitLabel unit ("dB");

    struct Placed { juce::Component* c; juce::Rectangle<float> at; };
    // The rectangles must not overlap: the ink check further down looks at one rectangle at a time
    // and would take a neighbour's ink for the widget's own.
    const Placed placed[] = {
        { &cab, { 10, 10, 110, 30 } }, { &gentle, { 130, 10, 90, 26 } }, { &bright, { 230, 10, 90, 26 } },
        { &clean, { 330, 10, 70, 26 } }, { &solo, { 410, 10, 24, 24 } }, { &dot1, { 440, 10, 20, 20 } },
        { &dot2, { 465, 10, 20, 20 } }, { &dot3, { 490, 10, 20, 20 } }, { &standby, { 700, 10, 50, 50 } },
        { &load, { 560, 10, 30, 30 } }, { &previous, { 600, 10, 26, 30 } }, { &next, { 630, 10, 26, 30 } },
        { &gain, { 10, 50, 110, 110 } }, { &blend, { 130, 50, 110, 110 } }, { &crossover, { 250, 50, 110, 110 } },
        { &logo, { 370, 50, 110, 110 } }, { &faderTop, { 500, 50, 26, 110 } }, { &faderBottom, { 540, 50, 26, 110 } },
        { &caption, { 590, 60, 150, 24 } }, { &value, { 590, 100, 80, 30 } }, { &unit, { 680, 108, 40, 16 } },
    };
    for (const auto& p : placed)
    {
        gallery.addAndMakeVisible (p.c);
        // Widgets that draw from a fractional rectangle get it before their pixel bounds are set,
        // so a resize set off by the placement already finds it. The others only have the whole
        // pixels around it.
        if (auto* block = dynamic_cast<nimbral::ui::FloatBlock*> (p.c))
            block->storeFloatRectangle (p.at.getX(), p.at.getY(), p.at.getWidth(), p.at.getHeight());
        nimbral::ui::placeOnEnclosingPixels (*p.c, p.at.getX(), p.at.getY(), p.at.getWidth(), p.at.getHeight());
    }
    for (auto* k : std::initializer_list<juce::Slider*> { &gain, &blend, &crossover, &logo, &faderTop, &faderBottom })
    {
        k->setRange (0.0, 1.0);
        // A value that is neither an end nor the middle makes each knob and both faders show a
        // partly filled track.
        k->setValue (0.7);
    }
    // The remaining buttons stay off, so the picture shows on and off states side by side, among
    // them both kinds of corner-cut button and all three dots.
    for (auto* b : std::initializer_list<juce::Button*> { &cab, &bright, &clean, &dot2, &standby })
        b->setToggleState (true, juce::dontSendNotification);
    value.setValueText (12.5);
    value.setFont ((*value.fonts).withHeight (BrontakFontSet::blackOpsOne, 30.0f));
    // Puts one knob in its disabled colours beside the enabled ones.
    crossover.setEnabled (false);

    // On the plate colour, as the sections show them.
    const auto image = nimbral::test::renderWith (gallery.getWidth(), gallery.getHeight(), [&] (juce::Graphics& g)
    {
        // Has to be the same colour that the ink check treats as empty; with another one, bare
        // background would count as ink and the check could not fail.
        g.fillAll (juce::Colour (0xff2d302b));
        gallery.paintEntireComponent (g, true);
    });
    nimbral::test::keepSnapshot (image, "brontak_widget_gallery");

    // Every widget put ink on its own area.
    for (const auto& p : placed)
        EXPECT_FALSE (nimbral::test::inkBounds (image, p.at.toNearestInt(), juce::Colour (0xff2d302b), 8).isEmpty())
            << p.c->getName();

    // An on standby switch draws its symbol in palette 127.
    EXPECT_TRUE (nearlySameColour (nimbral::test::brightestPixel (image, juce::Rectangle<int> (700, 10, 50, 50)),
                                   juce::Colour (0xff709649), 12))
        << nimbral::test::describe (nimbral::test::brightestPixel (image, juce::Rectangle<int> (700, 10, 50, 50)));
}
