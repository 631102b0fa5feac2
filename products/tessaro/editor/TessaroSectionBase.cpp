/*
 * Lays out and animates the editor's sections: a common base that switches between a small and an
 * enlarged view, the logo with its knob, and the top bar. The base keeps one flag, expanded, which
 * expand and collapse set before they start the animation; resized reads it at each step to choose
 * the header's proportions and which layout operation of the derived section to run. Section names
 * are more than titles, since layout and logo fading compare them letter by letter. Clicks leave
 * through hooks that the owner assigns, and parameters are connected through lists of bindings.
 */
#include "products/tessaro/editor/TessaroSectionBase.h"

namespace tessaro
{
void nameButton (juce::Button& button, const juce::String& name)
{
    button.setName (name);
    button.setButtonText (name);
}

// Gives the caption's box for a placement code. For a target at (100, 50) sized 40 x 40, five
// characters and size 10, the text counts as 55 x 11; code 10 centres it 4 below the target, at
// (92.5, 94).
CaptionPlacement placeCaptionAt (juce::Rectangle<float> target, int code, int numCharacters, float size)
{
    // Text is measured crudely: every character 1.1 x the size wide, one line 1.1 x high.
    const auto tw = (float) numCharacters * size * 1.1f, th = size * 1.1f;
    const auto x = target.getX(), y = target.getY(), w = target.getWidth(), h = target.getHeight();
    const auto right = x + w, bottom = y + h, centre = x + w / 2.0f;

    using J = juce::Justification;
    struct Rule
    {
        // 0 stands for "leave the label's justification alone" and is turned into
        // keepsJustification at the end.
        int justification;
        float x, y;
    };

    // Starts as the rule for code 11, so the switch needs no branch of its own for 11 or for an
    // unknown code.
    Rule rule { J::centred, centre - tw / 2.0f, bottom };
    switch (code)
    {
        case 0:  rule = { J::right, x - tw + 4.0f, y + 10.0f }; break;
        case 1:  rule = { J::centred, centre - tw / 2.0f, y - th - 4.0f }; break;
        case 2:  rule = { J::centred, centre - tw / 2.0f, y - th }; break;
        // Straddles the top edge, with two thirds of the line above it and one third inside the
        // target.
        case 3:  rule = { J::centred, centre - tw / 2.0f, y - 2.0f * th / 3.0f }; break;
        case 4:  rule = { J::right, right - tw, y - 4.0f - th }; break;
        case 5:  rule = { J::right, right - tw, y - th }; break;
        case 6:  rule = { J::left, right + 4.0f, y }; break;
        // The 4.8 is fixed, so unlike th it does not follow the caption's size.
        case 7:  rule = { J::right, x - tw, y + h / 2.0f - 4.8f }; break;
        // The one code that keeps the label's own justification.
        case 8:  rule = { 0, right + 4.0f, y + h / 2.0f - 4.8f }; break;
        case 9:  rule = { J::right, x - tw - 4.0f, bottom - th }; break;
        case 10: rule = { J::centred, centre - tw / 2.0f, bottom + 4.0f }; break;
        case 12: rule = { J::centred, centre - tw / 2.0f, bottom - 0.07f * h }; break;
        // Four fifths of the line lie inside the target and one fifth below it.
        case 13: rule = { J::centred, centre - tw / 2.0f, bottom - 0.8f * th }; break;
        case 14: rule = { J::left, right + 4.0f, bottom - th }; break;
        case 15: rule = { J::left, right - tw, bottom }; break;
        default: break;   // 11 and unknown codes: centred on the bottom edge
    }

    CaptionPlacement placement;
    placement.bounds = { rule.x, rule.y, tw, th };
    placement.keepsJustification = rule.justification == 0;
    if (! placement.keepsJustification)
        placement.justification = juce::Justification (rule.justification);
    return placement;
}

namespace
{
const char* const logoTitle = "T E S S A R O";
}

//==============================================================================
Section::Section()
{
    // Skips clipping to the section's bounds, which requires that paint never draws outside them.
    setPaintingIsUnclipped (true);
    setBufferedToImage (true);

    addAndMakeVisible (mainBackground);

    nameButton (standbyButton, "standby");
    nameButton (expandButton, "+");
    nameButton (collapseButton, "-");

    // The veil is the inverse of the toggle: switch on means no veil.
    standbyButton.onClick = [this] { standbyVeil.setVisible (! standbyButton.getToggleState()); };
    expandButton.onClick = [this] { expand(); };
    collapseButton.onClick = [this] { collapse(); };

    // The two value buttons exclude each other: using one disables it and enables the other, and
    // either makes undo available. Undo disables only itself and leaves these two as they are.
    startValuesButton.onClick = [this]
    {
        callHook (onStartValues);
        startValuesButton.setEnabled (false);
        presetValuesButton.setEnabled (true);
        undoButton.setEnabled (true);
    };
    presetValuesButton.onClick = [this]
    {
        callHook (onPresetValues);
        startValuesButton.setEnabled (true);
        presetValuesButton.setEnabled (false);
        undoButton.setEnabled (true);
    };
    undoButton.onClick = [this]
    {
        callHook (onUndo);
        undoButton.setEnabled (false);
    };

    // Set without a notification, so the section starts switched on and no click handler runs
    // during construction.
    standbyButton.setToggleState (true, juce::dontSendNotification);
    startValuesButton.setEnabled (false);
    presetValuesButton.setEnabled (false);
    undoButton.setEnabled (false);
}

Section::~Section()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The animator is shared by the whole desktop and outlives the section. Passing false stops
    // the movement where it is instead of jumping to the final bounds, which would lay out a
    // section under destruction.
    animator.cancelAnimation (this, false);
}

// The order sets the stacking: the veil lies above children added before this call and below the
// title and buttons added after it, so these stay visible in standby.
void Section::addBaseControls()
{
    addChildComponent (standbyVeil);
    addAndMakeVisible (titleLabel);
    addChildComponent (expandButton);
    addChildComponent (collapseButton);
    addAndMakeVisible (standbyButton);

    // Added hidden; expand shows them and collapse hides them again.
    for (auto* button : { &startValuesButton, &presetValuesButton, &undoButton })
        addChildComponent (button);

    nameButton (startValuesButton, "START VALUES");
    nameButton (presetValuesButton, "PRESET VALUES");
    nameButton (undoButton, "UNDO");

    titleLabel.setJustificationType (juce::Justification::left);

    // Captions start in the theme's label colour, as the editor's theme switch leaves them;
    // the sections' refresh operations then colour the ones that follow an enablement.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setColour (juce::Label::textColourId, palette->labelText);
}

void Section::addExpandedControls()
{
    // Entries may be null and are skipped here as in expand and collapse. The controls join
    // hidden, for expand to show.
    for (auto* control : expandedOnlyControls)
        if (control != nullptr)
            addChildComponent (control);
}

void Section::setSectionName (const juce::String& name)
{
    sectionName = name;
    titleLabel.setText (name, juce::dontSendNotification);
    mainBackground.setSectionName (name);
    standbyVeil.setSectionName (name);
    // The "+" is hidden until a name arrives, and a section bearing the logo title does not get
    // one.
    if (name != logoTitle)
        expandButton.setVisible (true);
    // Title width, title position and the place of "+" depend on the name, so a new name needs a
    // new layout.
    resized();
}

bool Section::fadesLogo() const
{
    // Compared exactly, spaces included. A title spelled differently would lose the fade, and
    // resized makes similar comparisons.
    return sectionName == "T I M E   F X" || sectionName == "M O D   F X";
}

void Section::expand()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // The veil goes to the front first and the section after it, which leaves the veil between
    // this section and the rest of the editor.
    if (editorVeil != nullptr)
    {
        editorVeil->toFront (false);
        editorVeil->setVisible (true);
    }
    toFront (true);

    // Set before the animation starts, because each change of bounds calls resized, which must
    // already use the expanded layout.
    expanded = true;
    collapseButton.setVisible (true);
    expandButton.setVisible (false);
    for (auto* button : { &startValuesButton, &presetValuesButton, &undoButton })
        button->setVisible (true);

    // The speeds 3.0 and 0.2 make the movement start fast and settle slowly.
    animator.animateComponent (this, expandedBounds, 1.0f, expandMilliseconds, false, 3.0, 0.2);
    // The logo gets its present bounds as the target, so only its opacity changes.
    if (fadesLogo() && logoSection != nullptr)
        animator.animateComponent (logoSection, logoSection->getBounds(), 0.0f, logoFadeMilliseconds, false, 3.0, 0.2);

    mainBackground.expanded = standbyVeil.expanded = true;
    for (auto* control : expandedOnlyControls)
        if (control != nullptr)
            control->setVisible (true);

    // The animator lays the section out as its bounds change; this covers bounds that do not.
    resized();
    // Runs last, when the flags, the visible controls and a first layout are in place.
    expandedHook();
}

void Section::collapse()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (editorVeil != nullptr)
    {
        editorVeil->toBack();
        editorVeil->setVisible (false);
    }
    // Each call goes behind the one before, so the final order from the back is editor background,
    // section, veil. Without the background's step the background would cover the section.
    toBack();
    if (editorBackground != nullptr)
        editorBackground->toBack();

    // Cleared before the animation, so the section shrinks with the main layout already in use.
    expanded = false;
    collapseButton.setVisible (false);
    expandButton.setVisible (true);
    for (auto* button : { &startValuesButton, &presetValuesButton, &undoButton })
        button->setVisible (false);

    animator.animateComponent (this, collapsedBounds, 1.0f, collapseMilliseconds, false, 3.0, 0.2);
    if (fadesLogo() && logoSection != nullptr)
        animator.animateComponent (logoSection, logoSection->getBounds(), 1.0f, logoFadeMilliseconds, false, 3.0, 0.2);

    mainBackground.expanded = standbyVeil.expanded = false;
    for (auto* control : expandedOnlyControls)
        if (control != nullptr)
            control->setVisible (false);

    resized();
}

// The caption needs its text beforehand, since the width comes from the number of characters:
// "GAIN" at size 12 counts as 52.8 x 13.2.
void Section::placeCaption (juce::Label& caption, const juce::Component& target, int code, int size)
{
    const auto placement = placeCaptionAt (target.getBounds().toFloat(), code, caption.getText().length(), (float) size);
    caption.setFont (fontOf (fontSet->mediumTypeface, (float) size));
    if (! placement.keepsJustification)
        caption.setJustificationType (placement.justification);

    const auto& b = placement.bounds;
    caption.setBounds (truncatedBounds (b.getX(), b.getY(), b.getWidth(), b.getHeight()));
}

// Takes the enablement as it is now and does not follow it, so it has to be called again after a
// change.
void Section::colourCaption (juce::Label& caption)
{
    caption.setColour (juce::Label::textColourId, caption.isEnabled() ? palette->labelText : palette->disabledText);
}

// Everything scales with the section. At 400 x 200, collapsed and with a short title: a = 12, b =
// 2.4, u = 20, v = 18, and the title box is 80 x 14 at (34.4, 10).
void Section::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    mainBackground.setBounds (0, 0, (int) W, (int) H);
    standbyVeil.setBounds (0, 0, (int) W, (int) H);
    // A logo section without a height has not been laid out yet, and the notch then keeps its
    // earlier radius.
    if (logoSection != nullptr && logoSection->getHeight() > 0)
    {
        mainBackground.notchRadius = standbyVeil.notchRadius = 0.3f * (float) logoSection->getHeight();
        // Called directly because the radius changed after setBounds, and setBounds does not call
        // resized when the size stays the same.
        mainBackground.resized();
        standbyVeil.resized();
    }

    const auto a = 0.03f * W, b = 0.2f * a;
    const auto u = expanded ? 0.055f * H : 0.1f * H;   // standby switch
    const auto v = expanded ? 0.05f * H : 0.09f * H;   // "+" and "-"

    const bool timeEffects = sectionName == "T I M E   F X";
    const bool wideTitle = timeEffects || sectionName == "P W R  /  I R" || sectionName == "M O D   F X";

    float tx = u + a + b, ty = 0.05f * H, tw = wideTitle ? 0.35f * W : 0.2f * W, th = 0.07f * H;
    // This title sits at the right, leaving room for "+": at 400 x 200 it starts at 400 - 18 - 140
    // = 242.
    if (timeEffects)
        tx = W - v - 0.35f * W;
    // Overrides the special cases above, so the expanded title has the same place and proportions
    // under every name.
    if (expanded)
    {
        tx = u + 2.0f * a;
        ty = 0.035f * H;
        tw = 0.25f * W;
        th = 0.05f * H;
    }

    titleLabel.setFont (fontOf (fontSet->semiBoldTypeface, th));
    titleLabel.setBounds (truncatedBounds (tx, ty, tw, th));

    // Centres "+" and "-" on the title's line. The same value serves as the distance from the
    // right edge, so the gap above equals the gap beside: (14 - 18) / 2 + 10 = 8.
    const auto j = (th - v) * 0.5f + ty;
    collapseButton.setBounds (truncatedBounds (W - j - v, j, v, v));
    expandButton.setBounds (truncatedBounds (sectionName == "M O D   F X" ? 0.4f * W : W - j - v, j, v, v));

    // Normally at the left margin. For the right-hand title the switch goes just before it, at 242
    // - 2.4 - 20 = 219.6 in the example.
    const auto standbyX = timeEffects ? tx - b - u : a;
    standbyButton.setBounds (truncatedBounds (standbyX, (th - u) * 0.5f + ty, u, u));

    if (expanded)
    {
        // All measures are multiples of the button height: widths 4.5, 4.5 and 3, with gaps of 0.9
        // between them.
        const auto q = resetButtonHeight;
        const auto y = (th - q) * 0.5f + ty;
        startValuesButton.setBounds (truncatedBounds (0.25f * W, y, 4.5f * q, q));
        presetValuesButton.setBounds (truncatedBounds (0.25f * W + 5.4f * q, y, 4.5f * q, q));
        undoButton.setBounds (truncatedBounds (0.25f * W + 10.8f * q, y, 3.0f * q, q));
        layoutExpandedControls();
    }
    else
    {
        layoutMainControls();
    }
}

//==============================================================================
TessaroSection::TessaroSection()
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    addAndMakeVisible (knob);
    knob.setName ("octaver");
    logo = getAssetImage ("Tessaro_800.png");
}

ParameterBindings TessaroSection::parameterBindings()
{
    // The binding goes by the component's address and the parameter ID; the name "octaver" given
    // above plays no part in it.
    return { { &knob, "tessaro" } };
}

// Puts the knob in the lower left corner and keeps its circle for hitTest. With h = 200 the side
// is 150, the margin 2, the radius 75 and the centre (77, 123).
void TessaroSection::resized()
{
    const auto h = (float) getHeight();
    const auto side = 0.75f * h, margin = 0.01f * h;

    knobRadius = side / 2.0f;
    knobCentreX = margin + knobRadius;
    knobCentreY = h - margin - knobRadius;
    knob.setBounds ((int) margin, (int) (h - side - margin), (int) side, (int) side);
    updateKnobGlow();
}

bool TessaroSection::hitTest (int x, int y)
{
    // Only the knob's circle takes the mouse, so clicks elsewhere on the logo reach the components
    // beneath.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom ({ knobCentreX, knobCentreY }) < knobRadius;
}

// Reaches full opacity at a value of 20; 10 gives 0.5, and 0 still leaves 0.05, so the knob does
// not vanish.
float TessaroSection::knobAlphaFor (double value)
{
    return (float) juce::jlimit (0.05, 1.0, value * 0.05);
}

// Rises up to a value of 100 and stops at half opacity: 50 gives 0.25, or 64 of 255, and 0 gives
// 1.
juce::uint8 TessaroSection::crescentAlphaFor (double value)
{
    const auto a = 0.5 * juce::jlimit (0.01, 1.0, value * 0.01);
    if (a <= 0.0)
        return 0;
    if (a >= 1.0)
        return 255;
    return (juce::uint8) juce::roundToInt (a * 255.0);
}

// Both arcs share the centre and the horizontal radius, and their rotations, 3.64 and 0.5, are
// half a turn apart, so they lie along one tilted axis. Only their heights differ. All sizes are
// fractions of w and h, which keeps the shape in place on a scaled logo.
juce::Path TessaroSection::crescentPath (float w, float h)
{
    juce::Path path;
    const auto cx = 0.347f * w, cy = 0.573f * h;
    path.startNewSubPath (cx, cy);
    path.addCentredArc (cx, cy, 0.065f * w, 0.047f * h, 3.64f, 1.57f, 4.71f, false);
    path.addCentredArc (cx, cy, 0.065f * w, 0.04f * h, 0.5f, 4.71f, 1.57f, false);
    path.closeSubPath();
    return path;
}

// The opacity belongs to the knob, while the crescent is painted by this section from the knob's
// value, so a change of value needs both steps.
void TessaroSection::updateKnobGlow()
{
    knob.setAlpha (knobAlphaFor (knob.getValue()));
    repaint();
}

void TessaroSection::paintOverChildren (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    // Drawn after the children, so the logo lies over the knob. The image is centred and may
    // shrink but is not enlarged.
    if (logo.isValid())
        g.drawImage (logo, { 0.0f, 0.0f, w, h },
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    const auto crescent = crescentPath (w, h);
    if (! crescent.isEmpty())
    {
        g.setColour (palette->accent5.withAlpha (crescentAlphaFor (knob.getValue())));
        g.fillPath (crescent);
    }
}

//==============================================================================
TopSection::TopSection()
{
    nameButton (monoButton, "M O N O");
    nameButton (previousButton, "switch_previous");
    nameButton (nextButton, "switch_next");
    nameButton (saveButton, "SAVE");
    nameButton (removeButton, "REMOVE");
    nameButton (themeButton, "theme");
    nameButton (tunerButton, "tuner");
    nameButton (recallButton, "RECALL");
    nameButton (undoButton, "UNDO");

    for (auto* child : std::initializer_list<juce::Component*> { &presetList, &monoButton, &recallButton, &undoButton,
                                                                 &themeButton, &tunerButton, &saveButton, &removeButton,
                                                                 &previousButton, &nextButton })
        addAndMakeVisible (child);
}

// The handlers look the hooks up at the time of the click, so the owner may assign them after this
// call. The mono button has no handler here, as it works through its parameter binding.
void TopSection::connectCallbacks()
{
    previousButton.onClick = [this] { callHook (onPresetStep, false); };
    nextButton.onClick = [this] { callHook (onPresetStep, true); };
    saveButton.onClick = [this] { callHook (onSave); };
    removeButton.onClick = [this] { callHook (onRemove); };
    tunerButton.onClick = [this] { callHook (onTuner); };
    themeButton.onClick = [this] { callHook (onThemeChanged, themeButton.getToggleState()); };
    recallButton.onClick = [this] { callHook (onRecall); };
    undoButton.onClick = [this] { callHook (onUndo); };
}

ParameterBindings TopSection::parameterBindings()
{
    return { { &monoButton, "monoOn" } };
}

void TopSection::paint (juce::Graphics& g)
{
    if (! logoImage.isValid())
        return;

    const auto h = (float) getHeight();
    // With a height of 40 the logo may fill 200 x 20 at (10, 9), kept to the left and not
    // enlarged.
    g.drawImage (logoImage, { 0.25f * h, 0.25f * h - 1.0f, 5.0f * h, 0.5f * h },
                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::onlyReduceInSize);
}

// The list is placed by the width and its neighbours by the height. At 1600 x 40 the list spans
// 608 to 992, "previous" ends at 604.4 and "next" starts at 995.6.
void TopSection::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    presetList.setBounds (truncatedBounds (0.38f * W, 0.05f * H, 0.24f * W, 0.9f * H));
    previousButton.setBounds (truncatedBounds (0.38f * W - 0.99f * H, 0.05f * H, 0.9f * H, 0.9f * H));
    nextButton.setBounds (truncatedBounds (0.62f * W + 0.09f * H, 0.05f * H, 0.9f * H, 0.9f * H));
    saveButton.setBounds (truncatedBounds (0.38f * W - 2.68f * H, 0.1f * H, 1.6f * H, 0.8f * H));
    removeButton.setBounds (truncatedBounds (0.62f * W + 1.08f * H, 0.1f * H, 2.08f * H, 0.8f * H));
    // From here on positions count from the right edge in units of H, so this group moves towards
    // REMOVE as the bar gets narrower.
    recallButton.setBounds (truncatedBounds (W - 10.64f * H, 0.1f * H, 2.08f * H, 0.8f * H));
    undoButton.setBounds (truncatedBounds (W - 8.4f * H, 0.1f * H, 1.6f * H, 0.8f * H));
    monoButton.setBounds (truncatedBounds (W - 6.0f * H, 0.1f * H, 2.0f * H, 0.8f * H));
    themeButton.setBounds (truncatedBounds (W - 3.2f * H, 0.1f * H, 0.8f * H, 0.8f * H));
    tunerButton.setBounds (truncatedBounds (W - 1.6f * H, 0.1f * H, 0.8f * H, 0.8f * H));

    recallButton.setEnabled (true);
    undoButton.setEnabled (true);
}
}
