/*
 * Builds the input, preamp and output sections of the editor: their controls, callbacks, parameter
 * bindings and two layouts each. A constructor fills the list of expanded-only controls before the
 * call that adds them, then sets up the controls of the compact view. connectCallbacks makes
 * controls report changes through hooks or update their neighbours, and ends by bringing value
 * labels and enabled states in line with the controls. parameterBindings pairs controls with
 * parameter IDs. The layouts place the controls as fractions of the section's current width and
 * height, so they hold no state of their own beyond a few names and flags they switch with the
 * view.
 */
#include "products/tessaro/editor/TessaroChannelSections.h"

namespace tessaro
{
namespace
{
void setCaption (juce::Label& label, const juce::String& text, juce::Justification justification = juce::Justification::centred)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
}

// The name is a kind, not an identity: both faders in the output section are called "limiter" and
// the four pedal amounts "preamp_amount". It is also not the parameter ID, which parameterBindings
// supplies.
void rotary (juce::Slider& slider, const juce::String& name)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setName (name);
}

void fader (juce::Slider& slider, const juce::String& name)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setName (name);
}

/** A square of a side centred on a point. */
juce::Rectangle<int> squareAround (float centreX, float centreY, float side)
{
    // Half the side is taken off both coordinates: a centre of (100, 50) with side 20 gives a left
    // edge of 90 and a top of 40.
    return truncatedBounds (centreX - side / 2.0f, centreY - side / 2.0f, side, side);
}
}

//==============================================================================
InputSection::InputSection()
{
    // The list has to be filled first, because addExpandedControls takes no argument and gets the
    // controls from what createExpandedControls has collected.
    createExpandedControls();
    addExpandedControls();

    rotary (gainKnob, "gain");
    addAndMakeVisible (gainKnob);

    fader (gateSlider, "gate");
    addAndMakeVisible (gateSlider);
    // Added after gateSlider and later given the same bounds, so the meter lies in front of the
    // slider. Swapping the two calls would put the slider over the meter.
    addAndMakeVisible (gateMeter);

    filterSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    addAndMakeVisible (filterSlider);
    addAndMakeVisible (filterValueLabel);
    filterValueLabel.setUnit ("Hz");

    setCaption (gainCaption, "INPUT");
    setCaption (gateCaption, "GATE");
    setCaption (filterCaption, "HP FILTER");
    for (auto* label : { &gainCaption, &gateCaption, &filterCaption })
        addAndMakeVisible (label);

    addAndMakeVisible (gateOnButton);
    nameButton (gateOnButton, "O N");

    addBaseControls();
}

void InputSection::createExpandedControls()
{
    // The list type is spelled out because the pointers have different types, and a bare braced
    // list could not deduce a common one for the loop.
    for (auto* control : std::initializer_list<juce::Component*> { &characterHeader, &smoothButton, &normalButton, &hotButton,
                                                                   &slopeKnob, &attackKnob, &releaseKnob, &attackCaption,
                                                                   &releaseCaption, &slopeCaption })
        expandedOnlyControls.add (control);

    setCaption (characterHeader, "C H A R A C T E R");
    setCaption (attackCaption, "ATTACK");
    setCaption (releaseCaption, "RELEASE");
    setCaption (slopeCaption, "SLOPE");

    nameButton (smoothButton, "S M O O T H_long");
    nameButton (normalButton, "N O R M A L_long");
    nameButton (hotButton, "H O T_long");
    smoothButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    normalButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    hotButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Sharing one group makes the three exclusive: turning one on turns the others off. They are
    // bound to three separate parameters, so one click can change two of them.
    for (auto* button : { &smoothButton, &normalButton, &hotButton })
        button->setRadioGroupId (characterRadioGroup);

    rotary (attackKnob, "adsr_attack");
    rotary (releaseKnob, "adsr_release");
    rotary (slopeKnob, "slope");
}

// The handlers run on later changes only, so the label and the enabled states are set once by hand
// at the end. showFilterValue is called directly there, not through onValueChange, so that this
// first display does not fire onFilterChanged.
void InputSection::connectCallbacks()
{
    filterSlider.onValueChange = [this]
    {
        showFilterValue();
        callHook (onFilterChanged);
    };
    // One hook without an argument serves threshold, attack and release, so whoever receives it
    // has to look up the values itself.
    for (auto* slider : { &gateSlider, &attackKnob, &releaseKnob })
        slider->onValueChange = [this] { callHook (onGateChanged); };
    // The switch calls no hook: a click here just enables or disables the sliders, and its value
    // travels through its entry in parameterBindings.
    gateOnButton.onClick = [this] { updateGateControls(); };

    showFilterValue();
    updateGateControls();
}

// The strings are parameter IDs and have to match them exactly. They differ from the component
// names: gateSlider is named "gate" but bound to "inputGateThreshold". gateMeter has no entry, as
// it displays levels and sets nothing.
ParameterBindings InputSection::parameterBindings()
{
    return { { &standbyButton, "inputSectionOn" }, { &gainKnob, "inputGain" }, { &filterSlider, "inputFilter" },
             { &slopeKnob, "inputFilterSlope" }, { &gateSlider, "inputGateThreshold" }, { &attackKnob, "inputGateAttack" },
             { &releaseKnob, "inputGateRelease" }, { &smoothButton, "inputSmooth" }, { &normalButton, "inputNormal" },
             { &hotButton, "inputHot" }, { &gateOnButton, "inputGateOn" } };
}

// Works from the button's present state alone, which lets it serve three callers: a click,
// connectCallbacks and the editor's refreshFromState. Calling it repeatedly changes nothing
// further.
void InputSection::updateGateControls()
{
    const bool on = gateOnButton.getToggleState();
    for (auto* slider : { &gateSlider, &attackKnob, &releaseKnob })
        slider->setEnabled (on);
}

void InputSection::showFilterValue()
{
    filterValueLabel.value = (float) filterSlider.getValue();
    filterValueLabel.updateText();
}

// Compact view. The gain knob uses the height for both its sides and so stays square at any
// proportion of the section. The gate takes its height from the width, 1.8 times its own width: at
// W = 300 it is 72 by 129.6 before truncation, whatever H is.
void InputSection::layoutMainControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    gainKnob.setBounds (truncatedBounds (0.12f * W, 0.22f * H, 0.42f * H, 0.42f * H));
    const auto gate = truncatedBounds (0.6f * W, 0.18f * H, 0.24f * W, 0.432f * W);
    gateSlider.setBounds (gate);
    gateMeter.setBounds (gate);
    // The button touches the gate's right edge (0.6 W + 0.24 W = 0.84 W) and ends 4 pixels above
    // its bottom. At W = 300 and H = 400 the gate ends at 201.6, and the button, 19.5 high, runs
    // from 178.1 to 197.6. Moving or resizing the gate means changing these numbers too.
    gateOnButton.setBounds (truncatedBounds (0.84f * W, 0.18f * H + 0.432f * W - 4.0f - 0.065f * W, 0.1f * W, 0.065f * W));
    filterSlider.setBounds (truncatedBounds (0.3f * W, 0.85f * H, 0.65f * W, 0.084f * H));
    filterValueLabel.setBounds (truncatedBounds (0.0f, 0.85f * H, 0.27f * W, 0.08f * H));

    // Captions come after all bounds are set, since a caption is placed relative to the control
    // passed with it.
    placeCaption (gainCaption, gainKnob, 3, (int) (0.06f * H));
    placeCaption (gateCaption, gateSlider, 1, (int) (0.06f * H));
    placeCaption (filterCaption, filterSlider, 5, (int) (0.044f * H));
}

void InputSection::layoutExpandedControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Sizes of the character buttons, all derived from the width: c is a button's width, q its
    // height, n the gap between rows and r the header's text height. At W = 800 they are 104,
    // 36.4, 10.4 and 10.92, so changing c scales the whole block.
    const auto c = 0.13f * W, q = 0.35f * c, n = 0.1f * c, r = 0.3f * q;

    gainKnob.setBounds (truncatedBounds (0.04f * W, 0.26f * H, 0.36f * H, 0.36f * H));
    const auto gate = truncatedBounds (0.77f * W, 0.22f * H, 0.12f * W, 0.24f * W);
    gateSlider.setBounds (gate);
    gateMeter.setBounds (gate);
    const auto k = 0.05f * W * 0.65f;
    // The same rule as in the compact view: flush with the gate's right edge (0.77 W + 0.12 W) and
    // 4 pixels above its bottom, with k as the button's height.
    gateOnButton.setBounds (truncatedBounds (0.89f * W, 0.22f * H + 0.24f * W - 4.0f - k, 0.05f * W, k));
    filterSlider.setBounds (truncatedBounds (0.3f * W, 0.85f * H, 0.65f * W, 0.073f * H));
    filterValueLabel.setBounds (truncatedBounds (0.3f * W, 0.8f * H, 0.12f * W, 0.06f * H));

    smoothButton.setBounds (truncatedBounds (0.37f * W - c / 2.0f, 0.25f * H, c, q));
    normalButton.setBounds (truncatedBounds (0.37f * W - c / 2.0f, 0.25f * H + q + n, c, q));
    // Narrower than the two above, so it starts 0.275 c, half its own width, left of the shared
    // axis at 0.37 W. At W = 800 that is 267.4 to 324.6, centred on 296. Its top is two button
    // heights and two gaps below the first.
    hotButton.setBounds (truncatedBounds (0.37f * W - 0.275f * c, 0.25f * H + 2.0f * q + 2.0f * n, 0.55f * c, q));

    attackKnob.setBounds (truncatedBounds (0.62f * W, 0.18f * H, 0.15f * W, 0.15f * W));
    releaseKnob.setBounds (truncatedBounds (0.62f * W, 0.5f * H, 0.15f * W, 0.15f * W));
    slopeKnob.setBounds (truncatedBounds (0.08f * W, 0.68f * H, 0.165f * W, 0.165f * W));

    characterHeader.setFont (fontOf (fontSet->lightTypeface, r));
    // Centred on the buttons' axis, with its bottom edge 1.5 gaps above the first button. It
    // follows the buttons when their size changes, but the 0.37 and 0.25 have to be kept equal to
    // theirs.
    characterHeader.setBounds (truncatedBounds (0.37f * W - 5.0f * r, 0.25f * H - 1.5f * n - r, 10.0f * r, r));

    const auto size = (int) (0.05f * H);
    placeCaption (gainCaption, gainKnob, 3, size);
    placeCaption (gateCaption, gateSlider, 1, size);
    placeCaption (attackCaption, attackKnob, 7, size);
    placeCaption (releaseCaption, releaseKnob, 7, size);
    placeCaption (slopeCaption, slopeKnob, 3, size);
    placeCaption (filterCaption, filterSlider, 4, (int) (0.04f * H));
}

//==============================================================================
PreampSection::PreampSection()
    : screamGroup { &screamToneKnob, &screamGainKnob, &screamLevelKnob, &toneCaption, &screamGainCaption,
                    &screamLevelCaption, &screamAmountFader },
      bruteGroup { &bruteBassKnob, &bruteTrebleKnob, &bruteLevelKnob, &bassCaption, &trebleCaption, &bruteLevelCaption,
                   &bruteAmountFader },
      fuzzGroup { &fuzzGainKnob, &fuzzGainCaption, &fuzzBrightButton, &fuzzAmountFader },
      pushGroup { &pushCompKnob, &compCaption, &pushAmountFader },
      pedalCaptions { &toneCaption, &screamGainCaption, &screamLevelCaption, &bassCaption, &trebleCaption,
                      &bruteLevelCaption, &fuzzGainCaption, &compCaption },
      filterRow { &highPassKnob, &lowKnob, &midKnob, &trebleKnob, &lowPassKnob }
{
    // Makes the five models exclusive. As a consequence, choosing one also makes the button that
    // goes off report a click, which the handler in connectCallbacks has to filter out.
    for (auto& button : modelButtons)
        button.setRadioGroupId (modelRadioGroup);

    for (auto* knob : { &driveKnob, &lowKnob, &midKnob, &trebleKnob })
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);

    // The main controls.
    addAndMakeVisible (modelCaption);
    addAndMakeVisible (driveKnob);
    addAndMakeVisible (driveCaption);
    for (auto& button : modelButtons)
        addAndMakeVisible (button);
    for (auto* button : { &screamOnButton, &bruteOnButton, &fuzzOnButton, &pushOnButton })
        addAndMakeVisible (button);
    for (auto* knob : { &lowKnob, &midKnob, &trebleKnob })
        addAndMakeVisible (knob);

    createExpandedControls();
    addExpandedControls();

    setCaption (modelCaption, "M O D E L");
    setCaption (driveCaption, "D R I V E");

    for (int model = 0; model < numModels; ++model)
        nameButton (modelButtons[(size_t) model], "preampButton" + juce::String (model + 1));
    namePedalSwitches (false);
    driveKnob.setName ("drive");
    lowKnob.setName ("tonestack_low");
    midKnob.setName ("tonestack_mid");
    trebleKnob.setName ("tonestack_trb");

    addBaseControls();
}

void PreampSection::createExpandedControls()
{
    // Both groups hold seven entries, which is what lets one loop walk them through raw pointers.
    // The 7 is not tied to the arrays: removing an entry without changing it would read past the
    // end, and an added entry would be left out of the expanded-only list.
    for (auto* group : { screamGroup.data(), bruteGroup.data() })
        for (int i = 0; i < 7; ++i)
            expandedOnlyControls.add (group[i]);
    for (auto* control : fuzzGroup)
        expandedOnlyControls.add (control);
    for (auto* control : pushGroup)
        expandedOnlyControls.add (control);

    // Indexed by model, not by position on screen. Models 0 and 4 carry the same text, so the name
    // does not tell the switches apart; the index does.
    static constexpr std::array<const char*, numModels> secondSwitchNames { "BRIGHT", "BOOST", "HEADROOM", "FIRE", "BRIGHT" };
    for (int model = 0; model < numModels; ++model)
    {
        auto& second = secondSwitches[(size_t) model];
        nameButton (second, secondSwitchNames[(size_t) model]);
        // All five start hidden because they share one place beside the drive knob. expandedHook
        // and showSecondSwitchFor later reveal the one that belongs to the chosen model.
        second.setVisible (false);
        expandedOnlyControls.add (&second);
    }

    for (auto* control : std::initializer_list<juce::Component*> { &mixFader, &mixCaption, &outputFader, &outputValueLabel,
                                                                   &outCaption, &highPassKnob, &lowPassKnob, &highPassCaption,
                                                                   &lowPassCaption, &amountCaption, &toneStackCaption })
        expandedOnlyControls.add (control);

    rotary (screamToneKnob, "add_scream_tone_eq");
    rotary (screamGainKnob, "add_scream_gain");
    rotary (screamLevelKnob, "add_scream_level");
    rotary (bruteBassKnob, "add_tc_bass_eq");
    rotary (bruteTrebleKnob, "add_tc_treble_eq");
    rotary (bruteLevelKnob, "add_tc_level");
    rotary (fuzzGainKnob, "add_fuzz_gain");
    rotary (pushCompKnob, "add_comp_cmp");
    rotary (highPassKnob, "highpass_freq");
    rotary (lowPassKnob, "lowpass_freq");
    for (auto* amount : { &screamAmountFader, &bruteAmountFader, &fuzzAmountFader, &pushAmountFader })
        fader (*amount, "preamp_amount");
    fader (mixFader, "preamp_mix");
    fader (outputFader, "output");
    nameButton (fuzzBrightButton, "B R I G H T");
    outputValueLabel.setUnit ("dB");

    setCaption (toneStackCaption, "T O N E   S T A C K");
    setCaption (amountCaption, "A M O U N T");
    setCaption (outCaption, "OUT");
    setCaption (highPassCaption, "HI PASS");
    setCaption (lowPassCaption, "LO PASS");
    setCaption (mixCaption, "M I X");
    setCaption (compCaption, "COMP");
    setCaption (fuzzGainCaption, "GAIN");
    setCaption (bassCaption, "BASS");
    setCaption (trebleCaption, "TREBLE");
    setCaption (bruteLevelCaption, "LEVEL");
    setCaption (toneCaption, "TONE");
    setCaption (screamGainCaption, "GAIN");
    setCaption (screamLevelCaption, "LEVEL");
}

// Gives the four switches names that depend on the view, such as "add_scream" when compact and
// "add_expanded_scream" when expanded. Both layouts end with this call, so the names follow the
// view on each layout pass; the call in the constructor covers the time before the first one.
void PreampSection::namePedalSwitches (bool expandedNames)
{
    const auto prefix = juce::String (expandedNames ? "add_expanded_" : "add_");
    nameButton (screamOnButton, prefix + "scream");
    nameButton (bruteOnButton, prefix + "brute");
    nameButton (fuzzOnButton, prefix + "fuzz");
    nameButton (pushOnButton, prefix + "push");
}

void PreampSection::connectCallbacks()
{
    // The index is captured by value, since the handler outlives the loop variable. The editor's
    // syncAccentToPreamp sets these buttons without a notification, so this handler does not run
    // then, and that method updates the second switch and the accent itself.
    for (int model = 0; model < numModels; ++model)
        modelButtons[(size_t) model].onClick = [this, model]
        {
            // The radio group also reports the button it switches off.
            if (! modelButtons[(size_t) model].getToggleState())
                return;

            callHook (onModelSelected, model);
            showSecondSwitchFor (model);
            callHook (onAccentChange, model);
        };

    for (auto* pedal : { &screamOnButton, &bruteOnButton, &fuzzOnButton, &pushOnButton })
        pedal->onClick = [this] { refreshPedalStates(); };

    // The hooks below cover just some of the controls. Others, such as screamGainKnob, mixFader or
    // the amount faders apart from push, have no handler here and rely on their entry in
    // parameterBindings.
    screamToneKnob.onValueChange = [this] { callHook (onScreamToneChanged); };
    fuzzBrightButton.onClick = [this] { callHook (onFuzzBrightChanged); };
    for (auto* knob : { &bruteBassKnob, &bruteTrebleKnob })
        knob->onValueChange = [this] { callHook (onBruteToneChanged); };
    // The high-pass, tone stack and low-pass knobs share one hook, which does not say which knob
    // moved.
    for (auto* knob : filterRow)
        knob->onValueChange = [this] { callHook (onPreampFiltersChanged); };
    for (auto* control : { &pushCompKnob, &pushAmountFader })
        control->onValueChange = [this] { callHook (onPushChanged); };
    driveKnob.onValueChange = [this] { callHook (onDriveChanged); };
    outputFader.onValueChange = [this]
    {
        outputValueLabel.value = (float) outputFader.getValue();
        outputValueLabel.updateText();
    };

    // Calls the handler just assigned, so that the label shows the fader's starting value before
    // anyone moves it. It has to stay below the assignment: calling an empty std::function throws.
    outputFader.onValueChange();
    refreshPedalStates();
}

// Returns 31 pairs: the standby button, five second switches and 25 further controls. The model
// buttons are absent because the five stand for one choice, which leaves through onModelSelected;
// the editor reads it back from the single "preamp" parameter.
ParameterBindings PreampSection::parameterBindings()
{
    ParameterBindings bindings { { &standbyButton, "preampSectionOn" } };
    static constexpr std::array<const char*, numModels> secondIDs { "preamp1G2", "preamp2G2", "preamp3G2", "preamp4G2",
                                                                    "preamp5G2" };
    for (int model = 0; model < numModels; ++model)
        bindings.push_back ({ &secondSwitches[(size_t) model], secondIDs[(size_t) model] });

    const ParameterBindings controls {
        { &screamOnButton, "screamOn" }, { &bruteOnButton, "bruteOn" }, { &fuzzOnButton, "fuzzOn" },
        { &pushOnButton, "pushOn" }, { &screamToneKnob, "screamTone" }, { &screamGainKnob, "screamGain" },
        { &screamLevelKnob, "screamLevel" }, { &screamAmountFader, "screamAmount" }, { &bruteBassKnob, "bruteBass" },
        { &bruteTrebleKnob, "bruteTreble" }, { &bruteLevelKnob, "bruteLevel" }, { &bruteAmountFader, "bruteAmount" },
        { &fuzzGainKnob, "fuzzGain" }, { &fuzzAmountFader, "fuzzAmount" }, { &fuzzBrightButton, "fuzzBrightOn" },
        { &pushCompKnob, "pushComp" }, { &pushAmountFader, "pushAmount" }, { &driveKnob, "preampGain" },
        { &mixFader, "preampMix" }, { &outputFader, "preampOutputGain" }, { &highPassKnob, "preampHighPassFilter" },
        { &lowKnob, "formLow" }, { &midKnob, "formMid" }, { &trebleKnob, "formHigh" },
        { &lowPassKnob, "preampLowPassFilter" },
    };
    bindings.insert (bindings.end(), controls.begin(), controls.end());
    return bindings;
}

// Returns the index of the first model button that is on, or -1 when none is. A caller has to
// check for -1 before using the result as an index.
int PreampSection::selectedModel() const
{
    for (int model = 0; model < numModels; ++model)
        if (modelButtons[(size_t) model].getToggleState())
            return model;
    return -1;
}

void PreampSection::showSecondSwitchFor (int model)
{
    // In the compact view the switches stay as they are. Nothing is lost by returning, since
    // expandedHook works out the right one from the model buttons when the section opens.
    if (! expanded)
        return;

    // An index that matches no model, such as -1, hides all five.
    for (int m = 0; m < numModels; ++m)
        secondSwitches[(size_t) m].setVisible (m == model);
}

// Catches up with changes made while the section was compact: a model picked then has not touched
// the second switches, and their visibility is taken from the buttons here. With no model on, none
// is shown.
void PreampSection::expandedHook()
{
    for (int m = 0; m < numModels; ++m)
        secondSwitches[(size_t) m].setVisible (modelButtons[(size_t) m].getToggleState());
    refreshPedalStates();
}

void PreampSection::refreshPedalStates()
{
    // A generic lambda because the groups are arrays of different lengths. The pedals' own
    // switches are not in the groups; otherwise a pedal turned off could not be turned on again.
    const auto enable = [] (auto& group, bool on)
    {
        for (auto* control : group)
            control->setEnabled (on);
    };

    enable (screamGroup, screamOnButton.getToggleState());
    enable (bruteGroup, bruteOnButton.getToggleState());
    enable (fuzzGroup, fuzzOnButton.getToggleState());
    enable (pushGroup, pushOnButton.getToggleState());

    // The captions belong to the groups as well, so they are recoloured after the enabling above,
    // when their new state is in place.
    for (auto* caption : pedalCaptions)
        colourCaption (*caption);
}

void PreampSection::layoutMainControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    modelCaption.setFont (fontOf (fontSet->lightTypeface, 0.04f * H));
    modelCaption.setBounds (truncatedBounds ((W - 0.4f * H) / 2.0f, 0.09f * H, 0.4f * H, 0.04f * H));

    static constexpr std::array<float, numModels> columns { 0.2f, 0.35f, 0.5f, 0.65f, 0.8f };
    // The columns run from left to right, and displayOrder says which model stands in each. If
    // displayOrder[1] were 3, modelButtons[3] would get the column at 0.35 W. It has to name each
    // model once, or a button would be left without bounds. Subtracting 0.04 H, half the side,
    // centres the button on its column.
    for (size_t position = 0; position < columns.size(); ++position)
        modelButtons[(size_t) displayOrder[position]].setBounds (
            truncatedBounds (columns[position] * W - 0.04f * H, 0.14f * H, 0.08f * H, 0.08f * H));

    driveKnob.setBounds (truncatedBounds ((W - 0.46f * H) / 2.0f, 0.42f * H, 0.46f * H, 0.46f * H));
    placeCaption (driveCaption, driveKnob, 11, (int) (0.07f * H));

    // Two switches stand in each lower corner, with 0.05 W as side margin, bottom margin and gap
    // between the rows. At W = 600 and H = 400 the upper row spans 260 to 300 and the lower 330 to
    // 370. The right-hand pair subtract their own widths, so their right edges line up at 0.95 W.
    fuzzOnButton.setBounds (truncatedBounds (0.05f * W, H - 0.1f * W - 0.2f * H, 0.292f * H, 0.1f * H));
    screamOnButton.setBounds (truncatedBounds (0.05f * W, H - 0.05f * W - 0.1f * H, 0.368f * H, 0.1f * H));
    pushOnButton.setBounds (truncatedBounds (0.95f * W - 0.3f * H, H - 0.1f * W - 0.2f * H, 0.3f * H, 0.1f * H));
    bruteOnButton.setBounds (truncatedBounds (0.95f * W - 0.32f * H, H - 0.05f * W - 0.1f * H, 0.32f * H, 0.1f * H));

    // s is a knob's side and m the left edge of the centred one. The outer two lie 1.6 s to either
    // side of it: (s + W) / 2 equals m + s, so adding 0.6 s mirrors the low knob. At W = 600 and H
    // = 400 the left edges are 128.6, 259.2 and 389.8. The middle knob sits 0.3 s higher, forming
    // an arc.
    const auto s = 0.204f * H, m = (W - s) / 2.0f;
    lowKnob.setBounds (truncatedBounds (m - 1.6f * s, 0.216f * H + 0.35f * s, s, s));
    midKnob.setBounds (truncatedBounds (m, 0.216f * H + 0.05f * s, s, s));
    trebleKnob.setBounds (truncatedBounds ((s + W) / 2.0f + 0.6f * s, 0.216f * H + 0.35f * s, s, s));

    namePedalSwitches (false);
}

void PreampSection::layoutExpandedControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto f = 0.03f * H;
    const auto l = W - 0.022f * W - 0.225f * W;   // centre of the right column
    // Height of one pedal row: what remains below 0.17 H after keeping 1.7 f free at the bottom
    // for the amount caption, split in four. At H = 600, f is 18 and A is 116.85, so row (0) is
    // centred at 160.4 and row (3) at 511.
    const auto A = (H - 0.17f * H - 1.7f * f) / 4.0f;
    const auto row = [&] (int index) { return 0.17f * H + ((float) index + 0.5f) * A; };
    const auto k = 0.65f * A, c = k / 2.0f;
    const auto captionSize = (int) f;

    static constexpr std::array<float, numModels> columns { 0.2f, 0.35f, 0.5f, 0.65f, 0.8f };
    // The right column starts at 0.528 W and is 0.45 W wide. The middle button, at 0.5 of it, is
    // therefore centred on 0.753 W, which is l, and stays in line with the model caption and the
    // drive knob.
    for (size_t position = 0; position < columns.size(); ++position)
        modelButtons[(size_t) displayOrder[position]].setBounds (
            truncatedBounds (0.528f * W + 0.45f * W * columns[position] - 0.03f * H, 0.15f * H, 0.06f * H, 0.06f * H));

    modelCaption.setFont (fontOf (fontSet->lightTypeface, f));
    modelCaption.setBounds (truncatedBounds (l - 0.15f * H, 0.115f * H, 0.3f * H, f));

    // Pedal rows: scream, brute, fuzz, push; knobs in three columns.
    const auto knobAt = [&] (MinimalSlider& knob, juce::Label& caption, int column, int rowIndex)
    {
        const auto x = (0.062f + 0.1f * (float) column) * W - c;
        // The knob is 0.65 A high but starts 0.3575 A above the row's centre, so its middle lies
        // 0.0325 A higher than the row's. This leaves a little more room below it for the caption.
        knob.setBounds (truncatedBounds (x, row (rowIndex) - 0.3575f * A, k, k));
        placeCaption (caption, knob, 12, captionSize);
    };
    knobAt (screamToneKnob, toneCaption, 0, 0);
    knobAt (screamGainKnob, screamGainCaption, 1, 0);
    knobAt (screamLevelKnob, screamLevelCaption, 2, 0);
    knobAt (bruteBassKnob, bassCaption, 0, 1);
    knobAt (bruteTrebleKnob, trebleCaption, 1, 1);
    knobAt (bruteLevelKnob, bruteLevelCaption, 2, 1);
    knobAt (fuzzGainKnob, fuzzGainCaption, 2, 2);
    knobAt (pushCompKnob, compCaption, 2, 3);

    // Takes the free middle column of the fuzz row: 0.162 W is the centre knobAt would compute for
    // column 1.
    fuzzBrightButton.setBounds (truncatedBounds (0.162f * W - 1.5f * c, row (2) - c / 2.0f, 3.0f * c, c));

    // The three arrays are read with the same index, which is also the row: scream, brute, fuzz,
    // push. Reordering one without the others, or without the knobAt calls above, would mix up the
    // pedals.
    const std::array<juce::ToggleButton*, 4> pedals { &screamOnButton, &bruteOnButton, &fuzzOnButton, &pushOnButton };
    static constexpr std::array<float, 4> pedalWidths { 1.05f, 0.9f, 0.78f, 0.82f };
    const std::array<MinimalSlider*, 4> amounts { &screamAmountFader, &bruteAmountFader, &fuzzAmountFader, &pushAmountFader };
    for (int i = 0; i < 4; ++i)
    {
        // Widths vary, but subtracting them from 0.422 W aligns the right edges next to the
        // faders. At H = 600 the scream switch is about 143.6 wide and the fuzz switch 106.6.
        const auto width = 3.6f * c * pedalWidths[(size_t) i];
        pedals[(size_t) i]->setBounds (truncatedBounds (0.422f * W - width, row (i) - c / 2.0f, width, c));
        amounts[(size_t) i]->setBounds (truncatedBounds (0.444f * W, row (i) - 0.04f * W, 0.05f * W, 0.08f * W));
    }

    amountCaption.setFont (fontOf (fontSet->lightTypeface, f));
    // Centred under the faders: they start at 0.444 W and are 0.05 W wide, which puts their axis
    // at 0.469 W.
    amountCaption.setBounds (truncatedBounds (0.469f * W - 0.105f * H, 0.955f * H, 0.21f * H, f));

    driveKnob.setBounds (truncatedBounds (l - 0.175f * H, 0.325f * H, 0.35f * H, 0.35f * H));
    placeCaption (driveCaption, driveKnob, 1, (int) (2.2f * f));

    const auto mixHeight = 0.23275f * H;
    // Starts one text height f to the right of the drive knob, whose right edge is l + 0.175 H,
    // and is centred on the same horizontal line.
    mixFader.setBounds (truncatedBounds (l + 0.175f * H + f, (H - mixHeight) / 2.0f, 0.1225f * H, mixHeight));
    placeCaption (mixCaption, mixFader, 11, captionSize);

    const auto outHeight = mixHeight * 1.3f;
    const auto outX = W - 2.0f * f - 0.03f * W, outY = (H - outHeight) / 2.0f;
    outputFader.setBounds (truncatedBounds (outX, outY, 0.03f * W, outHeight));
    placeCaption (outCaption, outputFader, 10, captionSize);
    const auto labelWidth = 5.5f * 1.3f * f;
    // Centred over the output fader, hence the 0.015 W, half the fader's width. Its bottom edge
    // stays 0.2 f above the fader.
    outputValueLabel.setBounds (truncatedBounds (outX + 0.015f * W - labelWidth / 2.0f, outY - 0.2f * f - 1.3f * f,
                                                 labelWidth, 1.3f * f));

    static constexpr std::array<float, numModels> secondWidths { 0.1875f, 0.1875f, 0.2475f, 0.135f, 0.1875f };
    for (int model = 0; model < numModels; ++model)
    {
        const auto width = secondWidths[(size_t) model] * H;
        // All five end at the drive knob's left edge, l - 0.175 H, and grow leftwards with their
        // width. They overlap, which works because one at most is visible.
        secondSwitches[(size_t) model].setBounds (truncatedBounds (l - 0.175f * H - width, 0.395f * H, width, 0.075f * H));
    }

    static constexpr std::array<float, 5> filterColumns { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f };
    // This is a centre, not a top edge. The inner knobs have a side of 0.715 A, so half of it puts
    // their bottom at 0.88 H.
    const auto filterY = 0.88f * H - 0.3575f * A;
    for (size_t i = 0; i < filterRow.size(); ++i)
    {
        // The first and last knobs, high-pass and low-pass, are 1.3 times larger. squareAround
        // keeps all five centres on one line: at H = 600 the sides are about 83.5 and 108.6, both
        // centred at 486.2.
        const bool outer = i == 0 || i == filterRow.size() - 1;
        filterRow[i]->setBounds (squareAround (0.528f * W + 0.45f * W * filterColumns[i], filterY,
                                               0.715f * A * (outer ? 1.3f : 1.0f)));
    }
    placeCaption (highPassCaption, highPassKnob, 12, captionSize);
    placeCaption (lowPassCaption, lowPassKnob, 12, captionSize);

    toneStackCaption.setFont (fontOf (fontSet->lightTypeface, f));
    toneStackCaption.setBounds (truncatedBounds (l - 0.225f * H, 0.92f * H, 0.45f * H, f));

    namePedalSwitches (true);
}

//==============================================================================
OutputSection::OutputSection()
{
    createExpandedControls();
    addExpandedControls();

    fader (tightLevelSlider, "limiter");
    addAndMakeVisible (tightSwitch);
    addAndMakeVisible (tightLevelSlider);
    tightLabel.setText ("TIGHT", juce::dontSendNotification);
    addAndMakeVisible (tightLabel);
    nameButton (tightSwitch, "O N_secondary_color");

    fader (limiterThresholdSlider, "limiter");
    addAndMakeVisible (limiterSwitch);
    addAndMakeVisible (limiterThresholdSlider);
    // In front of limiterThresholdSlider, because it is added later and both layouts give the two
    // the same rectangle.
    addAndMakeVisible (levelIndicator);
    nameButton (limiterSwitch, "O N_secondary_color");

    addAndMakeVisible (outputValueLabel);
    outputValueLabel.setUnit ("dB");
    limiterLabel.setText ("LIMITER", juce::dontSendNotification);
    outLabel.setText ("OUT", juce::dontSendNotification);
    addAndMakeVisible (limiterLabel);
    addAndMakeVisible (outLabel);

    fader (outputLevelSlider, "output");
    addAndMakeVisible (outputLevelSlider);
    // Assigned here already, since connectCallbacks calls this handler directly to show the
    // starting level.
    outputLevelSlider.onValueChange = [this]
    {
        outputValueLabel.value = (float) outputLevelSlider.getValue();
        outputValueLabel.updateText();
    };

    addBaseControls();
}

void OutputSection::createExpandedControls()
{
    expandedOnlyControls.add (&waveView);
    expandedOnlyControls.add (&releaseKnob);
    expandedOnlyControls.add (&releaseLabel);
    waveView.alwaysVisible = false;
    waveView.showSecondWaveform = false;
    releaseLabel.setText ("RELEASE", juce::dontSendNotification);
    rotary (releaseKnob, "adsr_release_out");
}

// The switches do no more than update the enabled states, while the sliders report through hooks.
// Threshold and release share the limiter hook, so its receiver has to take both values into
// account. The constructor must have run first, as the outputLevelSlider handler called below is
// set there.
void OutputSection::connectCallbacks()
{
    tightSwitch.onClick = [this] { updateDynamicsControls(); };
    limiterSwitch.onClick = [this] { updateDynamicsControls(); };
    tightLevelSlider.onValueChange = [this] { callHook (onTightChanged); };
    limiterThresholdSlider.onValueChange = [this] { callHook (onLimiterChanged); };
    releaseKnob.onValueChange = [this] { callHook (onLimiterChanged); };

    outputLevelSlider.onValueChange();
    updateDynamicsControls();
}

// The tight controls go by a different name among the parameters: "outputBassCompLevel" and
// "outputBassCompOn". A search for "tight" does not find the IDs.
ParameterBindings OutputSection::parameterBindings()
{
    return { { &standbyButton, "outputSectionOn" }, { &limiterThresholdSlider, "outputLimiterThreshold" },
             { &outputLevelSlider, "outputLevel" }, { &tightLevelSlider, "outputBassCompLevel" },
             { &releaseKnob, "outputLimiterRelease" }, { &tightSwitch, "outputBassCompOn" },
             { &limiterSwitch, "outputLimiterOn" } };
}

// Depends on the two switches alone, so the editor's refreshFromState can call it after a state
// has been restored, just as a click does.
void OutputSection::updateDynamicsControls()
{
    tightLevelSlider.setEnabled (tightSwitch.getToggleState());
    limiterThresholdSlider.setEnabled (limiterSwitch.getToggleState());
}

void OutputSection::layoutMainControls()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // The flag tells waveView which view is in use. It gets no bounds here, being one of the
    // expanded-only controls.
    waveView.expanded = false;
    // The switch shares the slider's axis at 0.24 w and ends 0.0065 w above its top. At w = 300
    // and h = 400 the slider starts at 132 and the switch spans 110.55 to 130.05.
    tightSwitch.setBounds (truncatedBounds (0.24f * w - 0.05f * w, 0.33f * h - 0.0065f * w - 0.065f * w, 0.1f * w, 0.065f * w));
    tightLevelSlider.setBounds (truncatedBounds (0.24f * w - 0.105f * w, 0.33f * h, 0.21f * w, 0.57f * h));
    limiterSwitch.setBounds (truncatedBounds (0.58f * w - 0.05f * w, 0.3f * h - 0.0065f * w - 0.065f * w, 0.1f * w, 0.065f * w));
    const auto threshold = truncatedBounds (0.58f * w - 0.12f * w, 0.3f * h, 0.24f * w, 0.6f * h);
    limiterThresholdSlider.setBounds (threshold);
    levelIndicator.setBounds (threshold);
    outputValueLabel.setBounds (truncatedBounds (0.73f * w, 0.2f * h, 0.27f * w, 0.08f * h));
    // All three sliders start at different heights but end at 0.9 h (here 0.3 + 0.6, for the tight
    // slider 0.33 + 0.57), which keeps the captions below them on one line.
    outputLevelSlider.setBounds (truncatedBounds (0.83f * w, 0.3f * h, 0.1f * w, 0.6f * h));

    const auto g = (int) (0.055f * h);
    placeCaption (tightLabel, tightLevelSlider, 10, g);
    placeCaption (limiterLabel, limiterThresholdSlider, 10, g);
    placeCaption (outLabel, outputLevelSlider, 10, g);
}

// The expanded view keeps the scheme of the compact one with smaller fractions of the width: the
// switches are 0.05 w wide instead of 0.1 w. The common bottom line of the three sliders is now
// 0.85 h, so a slider whose top is moved needs its height adjusted to match.
void OutputSection::layoutExpandedControls()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    waveView.expanded = true;
    tightSwitch.setBounds (truncatedBounds (0.2f * w - 0.025f * w, 0.37f * h - 0.00325f * w - 0.0325f * w, 0.05f * w, 0.0325f * w));
    tightLevelSlider.setBounds (truncatedBounds (0.2f * w - 0.055f * w, 0.37f * h, 0.11f * w, 0.48f * h));
    limiterSwitch.setBounds (truncatedBounds (0.43f * w - 0.025f * w, 0.35f * h - 0.00325f * w - 0.0325f * w, 0.05f * w, 0.0325f * w));
    const auto threshold = truncatedBounds (0.43f * w - 0.065f * w, 0.35f * h, 0.13f * w, 0.5f * h);
    limiterThresholdSlider.setBounds (threshold);
    levelIndicator.setBounds (threshold);
    releaseKnob.setBounds (truncatedBounds (0.51f * w, 0.6f * h, 0.15f * w, 0.15f * w));
    waveView.setBounds (truncatedBounds (0.3f * w, 0.06f * h, 0.4f * w, 0.25f * h));
    // Centred on the output slider's axis at 0.88 w, with its bottom 0.00325 w above the slider's
    // top, the same gap the switches keep.
    outputValueLabel.setBounds (truncatedBounds (0.88f * w - 0.09f * w, 0.3f * h - 0.00325f * w - 0.07f * h, 0.18f * w, 0.07f * h));
    outputLevelSlider.setBounds (truncatedBounds (0.88f * w - 0.02f * w, 0.3f * h, 0.04f * w, 0.55f * h));

    const auto g = (int) (0.05f * h);
    placeCaption (releaseLabel, releaseKnob, 8, g);
    placeCaption (tightLabel, tightLevelSlider, 10, g);
    placeCaption (limiterLabel, limiterThresholdSlider, 10, g);
    placeCaption (outLabel, outputLevelSlider, 10, g);
}
}
