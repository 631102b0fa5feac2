/*
 * Builds, wires and lays out the equaliser section and the tone-matching panel inside it. The
 * constructors put the controls in their starting state, connectCallbacks gives them behaviour,
 * and the layout methods place them as fractions of width and height. User actions leave through
 * hooks, while parameterBindings pairs knobs and switches with parameter ids. The panel's state
 * lives in two flags, in which buttons are enabled and in the MATCH button's name; setMatched
 * brings the result back in. Bands count from 1 in hooks and the picker, but from 0 in the arrays.
 */
#include "products/tessaro/editor/TessaroEqualiserSection.h"

namespace tessaro
{
ToneMatchSection::ToneMatchSection()
{
    titleLabel.setText ("T O N E   M A T C H I N G", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (onButton);
    addAndMakeVisible (amountKnob);
    addAndMakeVisible (getToneButton);
    // Added hidden: it shares its bounds with GET TONE, and the two swap places while capturing.
    addChildComponent (doneButton);
    addAndMakeVisible (resetButton);
    addAndMakeVisible (matchButton);
    for (auto& tone : toneButtons)
    {
        addAndMakeVisible (tone);
        tone.setEnabled (false);
        tone.setRadioGroupId (toneRadioGroup);
    }
    addAndMakeVisible (amountLabel);

    nameButton (onButton, "O N");
    nameButton (getToneButton, "G E T   T O N E");
    nameButton (doneButton, "D O N E");
    nameButton (resetButton, "R E S E T");
    nameButton (matchButton, matchName);
    for (int k = 0; k < (int) toneButtons.size(); ++k)
        nameButton (toneButtons[(size_t) k], "T O N E   " + juce::String (k + 1));
    amountKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    amountKnob.setName ("tone_match_amount");
    amountLabel.setText ("A M O U N T", juce::dontSendNotification);
    amountLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, palette->labelText);

    // The casts give the braced list one element type, which it could not deduce from different
    // control classes. The ON switch is left out so that it stays usable, and the tone buttons
    // were already disabled in their own loop.
    for (juce::Component* control : { (juce::Component*) &getToneButton, (juce::Component*) &doneButton,
                                      (juce::Component*) &resetButton, (juce::Component*) &matchButton,
                                      (juce::Component*) &amountKnob })
        control->setEnabled (false);
    colourAmountCaption (false);
}

// The caption is a label apart from the knob, so disabling the knob does not grey it; its colour
// has to be set by hand.
void ToneMatchSection::colourAmountCaption (bool enabledColour)
{
    amountLabel.setColour (juce::Label::textColourId, enabledColour ? palette->labelText : palette->disabledText);
}

void ToneMatchSection::setMatched (bool isMatched)
{
    // Kept for the ON switch, whose click passes this flag to setControlsEnabled.
    matched = isMatched;
    if (! isMatched)
        return;

    nameButton (matchButton, matchedName);
    getToneButton.setEnabled (false);
    resetButton.setEnabled (true);
    for (auto& tone : toneButtons)
        tone.setEnabled (true);
    amountKnob.setEnabled (true);
    colourAmountCaption (true);
    repaint();
}

// Leaves GET TONE and the tone buttons untouched, so a caller that changes state handles those
// itself.
void ToneMatchSection::setControlsEnabled (bool on)
{
    for (juce::Component* control : { (juce::Component*) &doneButton, (juce::Component*) &resetButton,
                                      (juce::Component*) &matchButton, (juce::Component*) &amountKnob })
        control->setEnabled (on);
    colourAmountCaption (on);
}

void ToneMatchSection::connectCallbacks()
{
    onButton.onClick = [this]
    {
        // The hook runs first, so a setMatched made inside it already counts when the flag is read
        // on the next line.
        callHook (onToneMatchToggled);
        setControlsEnabled (matched);
        repaint();
    };

    getToneButton.onClick = [this]
    {
        callHook (onGetTone);
        // This disables DONE as well, so it has to come before DONE is enabled below; the other
        // way round the capture could not be ended.
        setControlsEnabled (false);
        capturing = true;
        getToneButton.setVisible (false);
        doneButton.setVisible (true);
        doneButton.setEnabled (true);
        repaint();
    };

    doneButton.onClick = [this]
    {
        callHook (onDone);
        capturing = false;
        resetButton.setEnabled (true);
        // The button's name serves as state here. After a finished match it still reads "M A T C H
        // E D" and MATCH stays disabled; once RESET has put "M A T C H" back, a new capture can be
        // matched.
        matchButton.setEnabled (matchButton.getName() != matchedName);
        getToneButton.setVisible (true);
        getToneButton.setEnabled (false);
        doneButton.setVisible (false);
        amountKnob.setEnabled (false);
        colourAmountCaption (true);
        repaint();
    };

    resetButton.onClick = [this]
    {
        callHook (onReset);
        setControlsEnabled (false);
        nameButton (matchButton, matchName);
        getToneButton.setEnabled (true);
        repaint();
    };

    matchButton.onClick = [this]
    {
        callHook (onMatch);
        matchButton.setEnabled (false);
        // The name is set after the hook, so it would overwrite the one from a setMatched (true)
        // made inside the hook. The result has to be reported later.
        nameButton (matchButton, matchingName);
        repaint();
    };

    for (int k = 0; k < (int) toneButtons.size(); ++k)
        toneButtons[(size_t) k].onClick = [this, k]
        {
            // Selecting one radio button can also fire the click of the one it switches off, so
            // only the button that is now on reports. The target counts from 0: TONE 1 sends 0.
            if (toneButtons[(size_t) k].getToggleState())
                callHook (onTargetChosen, k);
            repaint();
        };

    amountKnob.onValueChange = [this] { callHook (onAmountChanged); };
}

void ToneMatchSection::resized()
{
    layoutControls();
}

void ToneMatchSection::layoutControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // d is the side margin and half the gap between GET TONE and RESET; f is the height of the
    // small buttons. With W = 400, d is 20: GET TONE ends at 180 and RESET starts at 220.
    const auto d = 0.05f * W, f = 0.07f * H;

    titleLabel.setFont (fontOf (fontSet->semiBoldTypeface, 0.06f * H));
    titleLabel.setBounds (truncatedBounds (0.0f, 0.0005f * W, W, 0.06f * H));
    onButton.setBounds (truncatedBounds (W - d - 2.0f * f, 2.0f * d, 2.0f * f, f));
    const auto getTone = truncatedBounds (0.5f * W - 4.3f * f - d, 0.2f * H, 4.3f * f, f);
    getToneButton.setBounds (getTone);
    doneButton.setBounds (getTone);
    resetButton.setBounds (truncatedBounds (0.5f * W + d, 0.2f * H, 4.3f * f, f));
    matchButton.setBounds (truncatedBounds ((W - 0.255f * H) / 2.0f, 0.35f * H, 0.255f * H, 0.085f * H));

    static constexpr std::array<float, 3> toneColumns { 0.0f, 0.4f, 0.75f };
    // The first button starts at the margin rather than at its table entry. With W = 400 the
    // buttons start at 20, 160 and 300 and are 80 wide, so the last ends at 380, one margin from
    // the right edge.
    for (size_t k = 0; k < toneButtons.size(); ++k)
        toneButtons[k].setBounds (truncatedBounds (k == 0 ? d : toneColumns[k] * W, 0.55f * H, 0.2f * W, 0.1f * W));

    amountKnob.setBounds (truncatedBounds (0.325f * W, 0.65f * H, 0.35f * W, 0.35f * W));
    amountLabel.setFont (fontOf (fontSet->regularTypeface, 0.05f * H));
    amountLabel.setBounds (truncatedBounds (0.325f * W, 0.65f * H + 0.35f * W + 0.005f * H, 0.35f * W, 0.05f * H));
}

void ToneMatchSection::paint (juce::Graphics& g)
{
    const auto H = (float) getHeight();
    g.setColour (palette->grid);
    g.fillRect (1.0f, 0.05f * H, 1.2f, 0.9f * H);

    // A hidden component keeps its bounds, so GET TONE's still place the dot while DONE is shown
    // over the same area.
    const auto button = getToneButton.getBounds().toFloat();
    const auto s = button.getHeight() / 4.0f;
    const juce::Rectangle<float> dot (button.getRight() - 1.5f * s, button.getY() + 0.5f * s, s, s);

    if (capturing)
    {
        const auto accent = palette->accent1;
        const auto disc = [&g] (juce::Rectangle<float> r, float grow, juce::Colour c)
        {
            const auto side = juce::jmax (0.0f, r.getWidth() + 2.0f * grow);
            g.setColour (c);
            g.fillEllipse (juce::Rectangle<float> (side, side).withCentre (r.getCentre()));
        };
        // Largest and faintest first, so that the smaller discs stay visible on top. A dot 7
        // pixels wide gets a halo of 13, then one of 9, then the solid dot.
        disc (dot, 3.0f, accent.withAlpha ((juce::uint8) 0x1A));
        disc (dot, 1.0f, accent.withAlpha ((juce::uint8) 0x4C));
        disc (dot, 0.0f, accent);
        return;
    }

    g.setColour (palette->grid);
    g.fillEllipse (dot);
}

//==============================================================================
const std::array<const char*, 5> EQSection::typeNames { "eqButtonLowCut", "eqButtonLowShelf", "eqButtonBell",
                                                        "eqButtonHighShelf", "eqButtonHighCut" };

// Children added later lie above earlier ones, so the picker's cover and then the picker come
// last. The type buttons are named here because the compact layout reads those names to choose
// between gain and frequency.
EQSection::EQSection()
{
    addAndMakeVisible (eqView);
    // The view repaints continuously: a buffered panel would be redrawn each time anyway.
    setBufferedToImage (false);

    createExpandedControls();
    addExpandedControls();

    // Indices into typeNames: low shelf, bell, bell, high shelf.
    static constexpr std::array<int, numBands> initialTypes { 1, 2, 2, 3 };
    for (int band = 0; band < numBands; ++band)
    {
        setTypeButtonName (typeButtons[(size_t) band], initialTypes[(size_t) band]);

        auto& gain = gainKnobs[(size_t) band];
        addAndMakeVisible (gain);
        gain.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        gain.setName ("eqSlider_minimal");

        auto& frequency = frequencyKnobs[(size_t) band];
        addAndMakeVisible (frequency);
        frequency.setName ("eq_freq");
        frequency.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    }

    addBaseControls();

    // Above everything else.
    addChildComponent (pickerCover);
    addChildComponent (typePicker);
}

// Collects the controls that belong to the expanded view alone. The gain and frequency knobs are
// not among them, because the compact view uses them too.
void EQSection::createExpandedControls()
{
    for (int band = 0; band < numBands; ++band)
    {
        auto& q = qKnobs[(size_t) band];
        expandedOnlyControls.add (&q);
        expandedOnlyControls.add (&typeButtons[(size_t) band]);
        q.setName ("eq_q");
        q.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    }

    outputGainKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    outputGainKnob.setName ("eqSlider_minimal");
    expandedOnlyControls.add (&outputGainKnob);
    outputGainLabel.setText ("G A I N", juce::dontSendNotification);
    outputGainLabel.setJustificationType (juce::Justification::centred);
    expandedOnlyControls.add (&outputGainLabel);
    expandedOnlyControls.add (&toneMatchPanel);
}

void EQSection::setViewFlag (bool flag)
{
    eqView.viewPhoneLayout = flag;
}

// The name is more than a look: layoutMainControls searches it for "Cut", so the cut entries in
// typeNames must keep that word.
void EQSection::setTypeButtonName (juce::TextButton& button, int type)
{
    if (juce::isPositiveAndBelow (type, (int) typeNames.size()))
        nameButton (button, typeNames[(size_t) type]);
    button.repaint();
}

void EQSection::connectCallbacks()
{
    const auto closePicker = [this]
    {
        typePicker.setVisible (false);
        pickerCover.setVisible (false);
    };

    pickerCover.onClick = closePicker;
    typePicker.onTypeChosen = [this, closePicker] (int band, int type)
    {
        // The picker reports bands from 1, so 1 is subtracted before the range check and the array
        // access.
        if (! juce::isPositiveAndBelow (band - 1, numBands))
            return;

        setTypeButtonName (typeButtons[(size_t) (band - 1)], type);
        callHook (onBandTypeChosen, band, type);
        closePicker();
    };

    for (int band = 1; band <= numBands; ++band)
    {
        const auto b = (size_t) (band - 1);
        typeButtons[b].onClick = [this, band] { openPicker (band); };
        // The three knobs of a band share one hook that carries only the band number, so the
        // receiver has to read the knobs to learn what changed.
        for (auto* knob : { &qKnobs[b], &gainKnobs[b], &frequencyKnobs[b] })
            knob->onValueChange = [this, band] { callHook (onBandChanged, band); };
    }
}

// The bindings hold pointers to this section's own controls, so they must not be used after it is
// destroyed.
ParameterBindings EQSection::parameterBindings()
{
    ParameterBindings bindings { { &standbyButton, "eqSectionOn" } };
    static constexpr std::array<const char*, numBands> qIDs { "eq1Q", "eq2Q", "eq3Q", "eq4Q" };
    static constexpr std::array<const char*, numBands> frequencyIDs { "eq1Frequency", "eq2Frequency", "eq3Frequency",
                                                                      "eq4Frequency" };
    static constexpr std::array<const char*, numBands> gainIDs { "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain" };
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        bindings.push_back ({ &qKnobs[band], qIDs[band] });
        bindings.push_back ({ &frequencyKnobs[band], frequencyIDs[band] });
        bindings.push_back ({ &gainKnobs[band], gainIDs[band] });
    }
    bindings.push_back ({ &outputGainKnob, "eqOutGain" });
    bindings.push_back ({ &toneMatchPanel.onButton, "toneMatchingOn" });
    bindings.push_back ({ &toneMatchPanel.amountKnob, "toneMatchingAmount" });
    return bindings;
}

void EQSection::openPicker (int band)
{
    if (! juce::isPositiveAndBelow (band - 1, numBands))
        return;

    const auto W = (float) getWidth();
    const auto button = typeButtons[(size_t) (band - 1)].getBounds().toFloat();
    // The picker gets its size in layoutExpandedControls, which therefore has to run before the
    // first opening. With W = 1000 the picker is 170 wide; centred on band 1's button, near x =
    // 92, it would start at about 7, so it is moved to 10.
    const auto pickerWidth = (float) typePicker.getWidth();

    // Centred on the button, but kept 0.01 W inside the section's edges.
    const auto left = juce::jmax (0.01f * W, juce::jmin (button.getCentreX() - pickerWidth / 2.0f, W - pickerWidth - 0.01f * W));

    typePicker.bandIndex = band;
    typePicker.setCentrePosition ((int) (left + pickerWidth / 2.0f), (int) (button.getY() + 0.3f * button.getHeight()));
    // Cover first, picker second: in the other order the cover would lie over the picker and take
    // its clicks. Passing false leaves the keyboard focus alone.
    pickerCover.setVisible (true);
    pickerCover.toFront (false);
    typePicker.setVisible (true);
    typePicker.toFront (false);
}

void EQSection::layoutMainControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    eqView.expanded = false;
    pickerCover.setBounds (0, 0, (int) W, (int) H);
    eqView.setBounds (truncatedBounds (0.035f * W, 0.05f * H, 0.93f * W, 0.68f * H));

    static constexpr std::array<float, numBands> centres { 0.1f, 0.3f, 0.7f, 0.9f };
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        // Gain and frequency get the same square, centred on the band's column at 0.8 H, so in the
        // compact view just one of them may be visible.
        const auto bounds = truncatedBounds (centres[band] * W - 0.115f * H, 0.8f * H - 0.115f * H, 0.23f * H, 0.23f * H);
        gainKnobs[band].setBounds (bounds);
        frequencyKnobs[band].setBounds (bounds);

        if (! expanded)
        {
            // A cut filter has no gain: its frequency takes the knob's place.
            const bool cut = typeButtons[band].getName().contains ("Cut");
            frequencyKnobs[band].setVisible (cut);
            gainKnobs[band].setVisible (! cut);
        }
    }
}

void EQSection::layoutExpandedControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    eqView.expanded = true;
    // The compact layout hides one knob of each band, so both are shown again here.
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        gainKnobs[band].setVisible (true);
        frequencyKnobs[band].setVisible (true);
    }

    pickerCover.setBounds (0, 0, (int) W, (int) H);
    eqView.setBounds (truncatedBounds (0.02f * W, 0.03f * W, 0.72f * W, 0.68f * H));

    static constexpr std::array<float, numBands> centres { 0.1f, 0.37f, 0.64f, 0.9f };
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        // Column centres are fractions of the view's width, shifted by its left edge. With W =
        // 1000 they fall at 92, 286.4, 480.8 and 668. Q and frequency sit at equal distances left
        // and right of each centre, with the gain knob between them.
        const auto x = 0.02f * W + 0.72f * W * centres[band];
        typeButtons[band].setBounds (truncatedBounds (x - 0.0405f * H, 0.742f * H, 0.081f * H, 0.045f * H));
        gainKnobs[band].setBounds (truncatedBounds (x - 0.09f * H, 0.805f * H, 0.18f * H, 0.18f * H));
        qKnobs[band].setBounds (truncatedBounds (x - 0.186f * H - 0.012f * W, 0.7675f * H, 0.15f * H, 0.15f * H));
        frequencyKnobs[band].setBounds (truncatedBounds (x + 0.036f * H + 0.012f * W, 0.7675f * H, 0.15f * H, 0.15f * H));
    }

    const auto side = 0.162f * H, k = 0.15f * side;
    outputGainKnob.setBounds (truncatedBounds (0.74f * W - 0.18f * H - 0.3f * k, 0.018f * H, side, side));
    placeCaption (outputGainLabel, outputGainKnob, 12, (int) k);

    toneMatchPanel.setBounds (truncatedBounds (0.756f * W, 0.1f * H, 0.24f * W, 0.8f * H));
    // Sized here but placed by openPicker: W = 1000 gives 170 by 37 pixels.
    typePicker.setSize ((int) (0.17f * W), (int) (0.17f * W * 0.22f));
}
}
