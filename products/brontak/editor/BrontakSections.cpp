/*
 * Builds the panels of the editor and ties their controls to the processor's parameters. Each
 * section adds its knobs, faders and switches, places them as fractions of its own floating-point
 * bounds, and gives controls a right-click MIDI menu for the same parameter. Outer sections start
 * this through initialiseSection, while the drive, tone stack and cab sub-sections run the steps
 * in their own constructors and depend on their parent for scale, menu visibility, MIDI learn and
 * state updates. Switch states are cached in fields, which updateControlStates refreshes before it
 * enables or dims what depends on them.
 */
#include "products/brontak/editor/BrontakSections.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
namespace id = ParameterIDs;

void forwardMidiLearn (NimbralEditorSection& subSection, NimbralEditorSection& parent)
{
    // The parent's callback as it is at the click: the editor sets it after construction.
    subSection.onMidiLearnRequested = [&parent] (const juce::String& target, NimbralMidiMenu* menu)
    {
        parent.onMidiLearnRequested (target, menu);
    };
}

namespace
{
/** Runs `react` when the button's toggle state differs from `cached` (JUCE reports hover and
    press changes through the same callback). */
void onToggleChange (juce::Button& button, const bool& cached, std::function<void()> react)
{
    // Both the button and the cached flag are captured by reference, so the flag has to be a field
    // that lives as long as the button. `react` has to bring the flag up to date, otherwise it
    // would run again on the next hover.
    button.onStateChange = [&button, &cached, react = std::move (react)]
    {
        // With the flag false, a hover compares false with false and does nothing. A click makes
        // the state true, `react` runs and stores true, and the callback for the mouse release
        // finds them equal again.
        if (button.getToggleState() != cached)
            react();
    };
}
}

//==============================================================================
InputSection::InputSection (juce::AudioProcessorValueTreeState& tree) : BrontakEditorSection (tree)
{
    initialiseSection();
}

InputSection::~InputSection() = default;

void InputSection::updateControlStates()
{
    // The flags are stored before anything else, since onToggleChange compares against them. The
    // two switches stay enabled themselves, so that a dimmed octave can be turned on again.
    octaveDownOn = octaveDownSwitch.getToggleState();
    octaveUpOn = octaveUpSwitch.getToggleState();
    setKnobGroupEnabled (octaveDownKnob, octaveDownCaption, octaveDownValue, &octaveDownUnit, octaveDownOn);
    setKnobGroupEnabled (octaveUpKnob, octaveUpCaption, octaveUpValue, &octaveUpUnit, octaveUpOn);
}

void InputSection::createComponents()
{
    for (auto* unit : { &gainUnit, &octaveDownUnit, &octaveUpUnit })
        unit->tight = true;

    // The parameter given here appears again in setupMidiMenus for the menu of the same knob. The
    // two have to agree, or the menu would act on a different parameter from the one the knob
    // moves.
    addAndWireKnob (gainKnob, gainCaption, gainValue, &gainUnit, gainAttachment, id::inputGain);
    addAndWireKnob (lowCrossoverKnob, lowCrossoverCaption, lowCrossoverValue, &lowCrossoverUnit, lowCrossoverAttachment,
                    id::bassMidSplitFreq);
    addAndWireKnob (highCrossoverKnob, highCrossoverCaption, highCrossoverValue, &highCrossoverUnit,
                    highCrossoverAttachment, id::midTrebleSplitFreq);
    addAndWireKnob (octaveDownKnob, octaveDownCaption, octaveDownValue, &octaveDownUnit, octaveDownAttachment,
                    id::octaverLowAmount);
    addAndWireKnob (octaveUpKnob, octaveUpCaption, octaveUpValue, &octaveUpUnit, octaveUpAttachment, id::octaverHighAmount);
    addAndAttachButton (octaveDownOnAttachment, octaveDownSwitch, id::octaverLowOn);
    addAndAttachButton (octaveUpOnAttachment, octaveUpSwitch, id::octaverHighOn);
}

void InputSection::layoutComponents()
{
    // Positions are fractions of w and h added to the section's fractional origin. Sizes that
    // should keep their shape use one dimension for both sides, so a change of proportions does
    // not distort a round control.
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX;

    // The 0.235 w is half of the 0.47 w passed earlier in this call, with a small gap added. A new
    // knob size needs the new half here too. The crossover knobs below follow the same pattern,
    // with 0.325 w as half of 0.65 w.
    placeKnobGroup (gainKnob, gainCaption, gainValue, gainUnit, cx, y0 + 0.13f * h, 0.47f * w, 0.9f * w, 0.03f * h,
                    0.0f, -(0.235f * w + 0.0135f * h), 0.088f * w);
    placeKnobGroup (lowCrossoverKnob, lowCrossoverCaption, lowCrossoverValue, lowCrossoverUnit, cx, y0 + 0.67f * h,
                    0.65f * w, 0.9f * w, 0.038f * h, 0.0f, -(0.325f * w + 0.0057f * h), 0.0f);
    // Same numbers as the low crossover but with the offset's sign turned, which mirrors the
    // labels of the two knobs.
    placeKnobGroup (highCrossoverKnob, highCrossoverCaption, highCrossoverValue, highCrossoverUnit, cx, y0 + 0.34f * h,
                    0.65f * w, 0.9f * w, 0.038f * h, 0.0f, 0.325f * w + 0.0057f * h, 0.0f);

    // Bundles references, not copies, so that one loop places both octave columns. The columns sit
    // at 0.275 and 0.725 of the width, each 0.225 away from the middle.
    struct Octave { LogoKnob& knob; GlommetSliderTitleLabel& caption; GlommetValueLabel& value; GlommetUnitLabel& unit;
                    BrontakStandbyButton& button; float x; };
    for (const auto& o : { Octave { octaveDownKnob, octaveDownCaption, octaveDownValue, octaveDownUnit, octaveDownSwitch, x0 + 0.275f * w },
                           Octave { octaveUpKnob, octaveUpCaption, octaveUpValue, octaveUpUnit, octaveUpSwitch, x0 + 0.725f * w } })
    {
        const auto y = y0 + 0.89f * h;
        placeKnobGroup (o.knob, o.caption, o.value, o.unit, o.x, y, 0.4f * w, 0.9f * w, 0.038f * h, -0.0076f * h,
                        0.2f * w + 0.0171f * h, 0.092f * w);
        // Both switches stand to the right of their knob's centre line, so the columns are
        // repeated and not mirrored. At a width of 200 the switch is 17 pixels square and starts
        // 25.6 pixels right of that line.
        o.button.setFloatBounds (o.x + 0.128f * w, y + 0.2f * w, 0.085f * w, 0.085f * w);
    }

    // The menus come last because exactBoundsOf reads the bounds that the calls above have just
    // set; earlier, they would be placed against the previous layout.
    placeMidiMenu (inputMenu, exactBoundsOf (gainKnob), Corner::bottomRight, -2.1f, -0.75f);
    placeMidiMenu (lowCrossoverMenu, exactBoundsOf (lowCrossoverKnob), Corner::bottomRight, -2.1f, -1.75f);
    placeMidiMenu (highCrossoverMenu, exactBoundsOf (highCrossoverKnob), Corner::bottomRight, -2.1f, -1.75f);
    placeMidiMenu (octaveDownMenu, exactBoundsOf (octaveDownKnob), Corner::topRight, -2.1f, -0.75f);
    placeMidiMenu (octaveUpMenu, exactBoundsOf (octaveUpKnob), Corner::topRight, -2.1f, -0.75f);
    placeMidiMenu (octaveDownOnMenu, exactBoundsOf (octaveDownSwitch), Corner::topRight, -3.5f, -0.75f);
    placeMidiMenu (octaveUpOnMenu, exactBoundsOf (octaveUpSwitch), Corner::topRight, -3.5f, -0.75f);
}

void InputSection::setButtonCallbacks()
{
    // Either switch triggers the full update, which refreshes both flags at once, so neither is
    // left stale.
    onToggleChange (octaveDownSwitch, octaveDownOn, [this] { updateControlStates(); });
    onToggleChange (octaveUpSwitch, octaveUpOn, [this] { updateControlStates(); });
}

void InputSection::setMidiMenuCallbacks()
{
    // The first argument is the control's own callback slot, which the helper fills with the code
    // that toggles the menu.
    toggleMenuOnRightClick (gainKnob.onRightClick, inputMenu);
    toggleMenuOnRightClick (lowCrossoverKnob.onRightClick, lowCrossoverMenu);
    toggleMenuOnRightClick (highCrossoverKnob.onRightClick, highCrossoverMenu);
    toggleMenuOnRightClick (octaveDownKnob.onRightClick, octaveDownMenu);
    toggleMenuOnRightClick (octaveUpKnob.onRightClick, octaveUpMenu);
    toggleMenuOnRightClick (octaveDownSwitch.onRightClick, octaveDownOnMenu);
    toggleMenuOnRightClick (octaveUpSwitch.onRightClick, octaveUpOnMenu);
}

void InputSection::setupMidiMenus()
{
    registerMidiMenu (inputMenu, id::inputGain);
    registerMidiMenu (lowCrossoverMenu, id::bassMidSplitFreq);
    registerMidiMenu (highCrossoverMenu, id::midTrebleSplitFreq);
    registerMidiMenu (octaveDownMenu, id::octaverLowAmount);
    registerMidiMenu (octaveUpMenu, id::octaverHighAmount);
    registerMidiMenu (octaveDownOnMenu, id::octaverLowOn);
    registerMidiMenu (octaveUpOnMenu, id::octaverHighOn);
}

//==============================================================================
DriveSubSection::DriveSubSection (juce::AudioProcessorValueTreeState& tree) : BrontakEditorSection (tree)
{
    // TrebleSection paints its "PREAMP" title on itself, beneath this child component, and a
    // background filled here would cover it.
    paintsBackground = false;
    // The controls are added and attached before callbacks and menus are hooked to them. No state
    // update runs here: TrebleSection passes its own updateControlStates on to this sub-section.
    createComponents();
    setButtonCallbacks();
    setupMidiMenus();
    setMidiMenuCallbacks();
}

DriveSubSection::~DriveSubSection() = default;

void DriveSubSection::updateControlStates()
{
    // The power switch is left out of the controls disabled below, since it is the way to turn the
    // preamp on again.
    preampOn = preampSwitch.getToggleState();
    setKnobGroupEnabled (driveKnob, driveCaption, driveValue, nullptr, preampOn);
    setKnobGroupEnabled (mixKnob, mixCaption, mixValue, &mixUnit, preampOn);
    // The list type is spelled out because the switches and the dots are of different classes, and
    // a plain braced list could not settle on one pointer type.
    for (auto* button : std::initializer_list<juce::Component*> { &hotSwitch, &cleanSwitch, &dot1, &dot2, &dot3 })
        button->setEnabled (preampOn);
}

void DriveSubSection::createComponents()
{
    addAndWireKnob (driveKnob, driveCaption, driveValue, nullptr, driveAttachment, id::preampGain);
    // Hidden after the call that adds it. The caption is still placed and enabled with the others,
    // so the shared knob helpers need no special case.
    driveCaption.setVisible (false);
    addAndAttachButton (hotAttachment, hotSwitch, id::preampHotDrive);
    addAndAttachButton (cleanAttachment, cleanSwitch, id::preampClean);
    addAndWireKnob (mixKnob, mixCaption, mixValue, &mixUnit, mixAttachment, id::preampMix);
    // The three dots share one parameter and one attachment, unlike the switches, which have one
    // each.
    addAndAttachRadioButtons (modelAttachment, radioDots, id::preampModel);
    addAndAttachButton (preampOnAttachment, preampSwitch, id::preampOn);
}

void DriveSubSection::layoutComponents()
{
    // knobOffset is set by TrebleSection and moves both knobs right by the same amount; the
    // switches and dots ignore it.
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cy = floatCentreY, k = knobOffset;

    placeKnobWithTitle (driveKnob, driveCaption, driveValue, x0 + k + 0.425f * h, cy, 0.72f * h, 0.8f * h, 0.1f * h,
                        0.4864f * h, -0.288f * h, 0.0f, false);
    // Subtracting half the width centres the switch on 0.6 w. With w 300 and h 100 it runs from
    // 168.5 to 191.5. The clean switch does the same around 0.35 w, with 0.13 h as half of its
    // 0.26 h.
    hotSwitch.setFloatBounds (x0 + 0.6f * w - 0.115f * h, y0 + 0.85f * h, 0.23f * h, 0.1f * h);
    cleanSwitch.setFloatBounds (x0 + 0.35f * w - 0.13f * h, y0 + 0.85f * h, 0.26f * h, 0.1f * h);
    // Measured from the top without the sub-pixel offset, as the original layout does.
    placeKnobGroup (mixKnob, mixCaption, mixValue, mixUnit, x0 + k + 0.895f * h, 0.725f * h, 0.35f * h, 0.154f * h,
                    0.07f * h, 0.0f, -0.2205f * h, 0.0875f * h);

    // n - 2 gives -1, 0 and 1, so the dots stand evenly around 0.51 h. At a height of 100 their
    // centres are at 30.84, 51 and 71.16, with layoutDots ordered from top to bottom.
    for (int n = 1; n <= 3; ++n)
        layoutDots[n - 1]->setFloatCentre (x0 + 0.1f * w, y0 + 0.51f * h + (float) (n - 2) * 0.2016f * h, 0.075f * h, 0.075f * h);

    // TrebleSection::paintContent reads the left edge of this switch to end its title there, so
    // moving the switch also changes the room for the word.
    preampSwitch.setFloatBounds (x0 + 0.355f * w, 0.0595f * h, 0.085f * h, 0.085f * h);

    placeMidiMenu (driveMenu, exactBoundsOf (driveKnob), Corner::topRight, -2.1f, 0.25f);
    placeMidiMenu (hotMenu, exactBoundsOf (hotSwitch), Corner::topRight, -3.5f, -0.75f);
    placeMidiMenu (cleanMenu, exactBoundsOf (cleanSwitch), Corner::topRight, -3.5f, -0.75f);
    placeMidiMenu (mixMenu, exactBoundsOf (mixKnob), Corner::bottomRight, -2.1f, -0.75f);
    placeMidiMenu (preampOnMenu, exactBoundsOf (preampSwitch), Corner::topRight, -2.1f, 0.25f);
}

void DriveSubSection::setButtonCallbacks()
{
    onToggleChange (preampSwitch, preampOn, [this] { updateControlStates(); });
}

void DriveSubSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (driveKnob.onRightClick, driveMenu);
    toggleMenuOnRightClick (hotSwitch.onRightClick, hotMenu);
    toggleMenuOnRightClick (cleanSwitch.onRightClick, cleanMenu);
    toggleMenuOnRightClick (mixKnob.onRightClick, mixMenu);
    toggleMenuOnRightClick (preampSwitch.onRightClick, preampOnMenu);
}

void DriveSubSection::setupMidiMenus()
{
    registerMidiMenu (driveMenu, id::preampGain);
    registerMidiMenu (hotMenu, id::preampHotDrive);
    registerMidiMenu (cleanMenu, id::preampClean);
    registerMidiMenu (mixMenu, id::preampMix);
    registerMidiMenu (preampOnMenu, id::preampOn);
}

//==============================================================================
ToneStackSubSection::ToneStackSubSection (juce::AudioProcessorValueTreeState& tree) : BrontakEditorSection (tree)
{
    // As in the drive sub-section, the background is left to the parent and the first state update
    // comes from TrebleSection.
    paintsBackground = false;
    createComponents();
    setButtonCallbacks();
    setupMidiMenus();
    setMidiMenuCallbacks();
}

ToneStackSubSection::~ToneStackSubSection() = default;

void ToneStackSubSection::updateControlStates()
{
    toneStackOn = toneStackSwitch.getToggleState();
    // One choice serves the heading and the band captions: entry 59 is a light grey, entry 104 a
    // darker one. The heading is recoloured without being disabled, and the gentle and bright
    // switches keep working while the tone stack is off.
    const auto colour = (*palette)[toneStackOn ? 59 : 104];
    heading.setColour (juce::Label::textColourId, colour);

    for (auto* band : bands())
    {
        band->knob.setEnabled (toneStackOn);
        band->caption.setEnabled (toneStackOn);
        band->value.setEnabled (toneStackOn);
        band->caption.setColour (juce::Label::textColourId, colour);
    }
}

void ToneStackSubSection::createComponents()
{
    addAndMakeVisible (heading);

    // bands() gives pointers to the members of each band, so the wiring, menus and layout share
    // one list and one order. The null stands for the unit label, which the bands do not have.
    for (auto* band : bands())
    {
        addKnobControls (band->knob, band->caption, band->value, nullptr, band->attachment, band->parameterID);
        connectKnobLabels (band->knob, band->value, band->caption);
    }

    addAndAttachButton (gentleAttachment, gentleSwitch, id::gentle);
    addAndAttachButton (brightAttachment, brightSwitch, id::bright);
    addAndAttachButton (toneStackOnAttachment, toneStackSwitch, id::toneStackOn);
}

void ToneStackSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX, cy = floatCentreY;
    const auto e = 0.2f * w;

    heading.setFloatCentre (cx, y0 + 0.185f * h, 0.38f * w, 0.038f * w, (*fonts)[BrontakFontSet::blackOpsOne]);
    keepOutlinesWithinLabel (heading);

    // The order of bands() is the order from left to right. There are four offsets, so bands() may
    // not return more than four entries. At a width of 400 the centres lie 96 apart, and knobs of
    // 80 leave 16 between them.
    const float offsets[] = { -0.36f, -0.12f, 0.12f, 0.36f };
    const auto all = bands();
    for (size_t i = 0; i < all.size(); ++i)
        placeKnobWithTitle (all[i]->knob, all[i]->caption, all[i]->value, cx + offsets[i] * w, cy, e, 0.16f * w,
                            0.038f * w, 0.0f, 0.0f, 0.0f, true);

    // Half a switch width plus 0.01 w, so the inner edges end 0.02 w apart. With w 400 and h 100
    // this is 30.25, and the gentle switch ends 4 pixels left of the centre.
    const auto switchX = 0.01f * w + 0.2625f * h;
    gentleSwitch.setFloatCentre (cx - switchX, y0 + 0.82f * h, 0.525f * h, 0.15f * h);
    brightSwitch.setFloatCentre (cx + switchX, y0 + 0.82f * h, 0.525f * h, 0.15f * h);
    toneStackSwitch.setFloatCentre (x0 + 0.74f * w, y0 + 0.185f * h, 0.085f * h, 0.085f * h);

    // Placed after the knobs and switches, whose new bounds are the reference points.
    for (auto* band : all)
        placeMidiMenu (band->menu, exactBoundsOf (band->knob), Corner::topRight, -2.1f, 0.25f);
    placeMidiMenu (gentleMenu, exactBoundsOf (gentleSwitch), Corner::bottomRight, -2.1f, -0.75f);
    placeMidiMenu (brightMenu, exactBoundsOf (brightSwitch), Corner::bottomRight, -2.1f, -0.75f);
    placeMidiMenu (toneStackOnMenu, exactBoundsOf (toneStackSwitch), Corner::bottomLeft, 0.7f, -0.75f);
}

void ToneStackSubSection::setButtonCallbacks()
{
    onToggleChange (toneStackSwitch, toneStackOn, [this] { updateControlStates(); });
}

void ToneStackSubSection::setMidiMenuCallbacks()
{
    for (auto* band : bands())
        toggleMenuOnRightClick (band->knob.onRightClick, band->menu);
    toggleMenuOnRightClick (gentleSwitch.onRightClick, gentleMenu);
    toggleMenuOnRightClick (brightSwitch.onRightClick, brightMenu);
    toggleMenuOnRightClick (toneStackSwitch.onRightClick, toneStackOnMenu);
}

void ToneStackSubSection::setupMidiMenus()
{
    for (auto* band : bands())
        registerMidiMenu (band->menu, band->parameterID);
    registerMidiMenu (gentleMenu, id::gentle);
    registerMidiMenu (brightMenu, id::bright);
    registerMidiMenu (toneStackOnMenu, id::toneStackOn);
}

//==============================================================================
void BandSectionBase::setButtonCallbacks()
{
    // JUCE buttons do not toggle on a click unless told to. The state changes before onClick runs,
    // so onSoloClicked sees the new one.
    soloToggle.setClickingTogglesState (true);
    soloToggle.onClick = [this] { onSoloClicked(); };
}

void BandSectionBase::placeSoloToggle()
{
    const auto w = floatWidth;
    // The size and both margins come from the width alone. At a width of 800 the toggle is 20
    // pixels square and stands 5 pixels from the right and top edges.
    soloToggle.setFloatBounds (floatX + w - 0.03125f * w, floatY + 0.00625f * w, 0.025f * w, 0.025f * w);
}

TrebleSection::TrebleSection (juce::AudioProcessorValueTreeState& tree)
    : BandSectionBase (tree), drive (tree), toneStack (tree)
{
    // The sub-sections are already built at this point, as members. Their requests are routed
    // through this section, so that the editor has to set one callback and not three.
    forwardMidiLearn (drive, *this);
    forwardMidiLearn (toneStack, *this);
    initialiseSection();
    setTitle ("TREBLE");
}

TrebleSection::~TrebleSection() = default;

void TrebleSection::updateControlStates()
{
    // The amount knob and solo toggle depend on no switch, so the sub-sections hold the only state
    // to update here. This also gives them their first update, since their constructors do not run
    // one.
    drive.updateControlStates();
    toneStack.updateControlStates();
}

void TrebleSection::createComponents()
{
    addAndMakeVisible (drive);
    addAndMakeVisible (toneStack);
    addAndWireKnob (amountKnob, amountCaption, amountValue, &amountUnit, amountAttachment, id::trebleAmount);
    addAndMakeVisible (soloToggle);
}

void TrebleSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX, cy = floatCentreY;

    // 0.425 h is half the knob, so its right edge lines up with 0.95 w for any height. With w 800
    // and h 100 the centre is at 717.5 and the edge at 760.
    placeKnobGroup (amountKnob, amountCaption, amountValue, amountUnit, x0 + 0.95f * w - 0.425f * h, cy, 0.85f * h,
                    0.8f * h, 0.1f * h, -0.502f * h, -0.34f * h, 0.0f);
    placeSoloToggle();

    // Set before the bounds, because drive's layout reads it and a change of bounds can run that
    // layout.
    drive.knobOffset = 0.05f * w;
    // The drive ends at 0.3 w, exactly where the tone stack begins, since the centre minus 0.2 w
    // is also 0.3 w. The tone stack ends at 0.7 w and leaves the rest to the amount knob.
    drive.setFloatBounds (x0, y0, 0.3f * w, h);
    toneStack.setFloatBounds (cx - 0.2f * w, y0, 0.4f * w, h);

    placeMidiMenu (amountMenu, exactBoundsOf (amountKnob), Corner::topRight, -3.5f, 0.25f);
}

void TrebleSection::paintContent (juce::Graphics& g)
{
    const auto w = floatWidth;
    juce::Rectangle<float> box (floatX + 0.02f * w, floatY + 0.004f * w, 0.256f * w, 0.032f * w);

    // The preamp's power switch stands inside the box: the title ends a little before it,
    // narrowed when the stencil face is too wide for that room.
    const auto switchLeft = (float) (drive.getX() + drive.preampSwitch.getX());
    // A switch that has not been laid out has no width, and its position would then say nothing.
    // At a section width of 800 the box starts at 16 and the switch near 85, so the box ends near
    // 82 instead of 220.8.
    if (drive.preampSwitch.getWidth() > 0 && switchLeft > box.getX())
        box.setRight (juce::jmin (box.getRight(), switchLeft - 0.004f * w));

    // Fitted to the width that remains after the cut above, so this has to follow it.
    const auto font = nimbral::ui::narrowedToFit (fonts->withHeight (BrontakFontSet::sairaStencil, 0.032f * w), "PREAMP", box.getWidth());

    g.setColour ((*palette)[54]);
    g.setFont (font);
    g.drawText ("PREAMP", box, juce::Justification::centredLeft, true);
}

void TrebleSection::scaleChanged()
{
    BandSectionBase::scaleChanged();
    // The sub-sections keep a scale of their own, so a change that stopped at this section would
    // leave them at the old one.
    drive.setSectionScale (sectionScale);
    toneStack.setSectionScale (sectionScale);
}

void TrebleSection::setMidiMenusVisible (bool shown)
{
    // The drive and tone stack registered their menus with themselves, so each has to be told
    // separately.
    drive.setMidiMenusVisible (shown);
    toneStack.setMidiMenusVisible (shown);
    BandSectionBase::setMidiMenusVisible (shown);
}

void TrebleSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (amountKnob.onRightClick, amountMenu);
}

void TrebleSection::setupMidiMenus()
{
    registerMidiMenu (amountMenu, id::trebleAmount);
}

//==============================================================================
LowerBandSection::LowerBandSection (juce::AudioProcessorValueTreeState& tree, Names sectionNames)
    : BandSectionBase (tree), names (std::move (sectionNames)), growlCaption (names.growlCaption),
      amountMenu (names.amountMenu), maximizerMenu (names.maximizerMenu), growlMenu (names.growlMenu)
{
    // The set-up functions read ids and the bass flag from `names`, so it has to be filled first.
    // The initialisers read `names` and not the moved-from argument, which requires it to be
    // declared ahead of the caption and the menus in the class.
    initialiseSection();
    setTitle (names.title);
}

LowerBandSection::~LowerBandSection() = default;

void LowerBandSection::createComponents()
{
    // The ids come from `names`, which lets one class serve both bands. The maximizer and growl
    // knobs have no unit label, hence the null.
    addAndWireKnob (maximizerKnob, maximizerCaption, maximizerValue, nullptr, maximizerAttachment, names.maximizerID);
    addAndWireKnob (growlKnob, growlCaption, growlValue, nullptr, growlAttachment, names.growlID);
    addAndWireKnob (amountKnob, amountCaption, amountValue, &amountUnit, amountAttachment, names.amountID);
    addAndMakeVisible (soloToggle);

    // In the middle band the bypass switch exists as a member but is never added or attached. The
    // layout and menu functions repeat this test so that they skip it too.
    if (names.isBass)
        addAndAttachButton (bypassAttachment, bypassSwitch, id::bassPreampBypass);
}

void LowerBandSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX, cy = floatCentreY;
    // Mirrors the two bands vertically: at a height of 100 the factor turns an offset of 34 into
    // 34 for bass and -34 for middle. The growl knob follows suit at 0.66 h or 0.34 h, equally far
    // from the middle.
    const auto below = names.isBass ? 1.0f : -1.0f;

    // Half the knob is added to 0.05 w, which puts its left edge there and mirrors the amount
    // knob, whose right edge is at 0.95 w.
    placeKnobWithTitle (maximizerKnob, maximizerCaption, maximizerValue, x0 + 0.05f * w + 0.425f * h, cy, 0.85f * h,
                        1.1f * h, 0.1f * h, 0.652f * h, below * 0.34f * h, 0.0f, false);
    placeKnobWithTitle (growlKnob, growlCaption, growlValue, cx, y0 + (names.isBass ? 0.66f : 0.34f) * h, 0.6885f * h,
                        0.68f * h, 0.085f * h, 0.51425f * h, 0.0f, 0.0f, false);
    placeKnobGroup (amountKnob, amountCaption, amountValue, amountUnit, x0 + 0.95f * w - 0.425f * h, cy, 0.85f * h,
                    0.8f * h, 0.1f * h, -0.502f * h, below * 0.34f * h, 0.0f);
    placeSoloToggle();

    // The switch sits in the lower left corner. Its top is 0.125 h above the bottom and it is
    // 0.085 h high, which leaves 0.04 h below it, the same as on its left.
    if (names.isBass)
    {
        // Its x has no sub-pixel offset, as the original layout places it.
        bypassSwitch.setFloatBounds (0.04f * h, y0 + h - 0.125f * h, 0.51f * h, 0.085f * h);
        placeMidiMenu (bypassMenu, exactBoundsOf (bypassSwitch), Corner::topLeft, -0.7f, -0.75f);
    }

    placeMidiMenu (amountMenu, exactBoundsOf (amountKnob), Corner::topRight, -3.5f, 0.25f);
    placeMidiMenu (maximizerMenu, exactBoundsOf (maximizerKnob), Corner::topLeft, -0.7f, 0.25f);
    placeMidiMenu (growlMenu, exactBoundsOf (growlKnob), Corner::topRight, -2.1f, 0.25f);
}

void LowerBandSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (amountKnob.onRightClick, amountMenu);
    toggleMenuOnRightClick (maximizerKnob.onRightClick, maximizerMenu);
    toggleMenuOnRightClick (growlKnob.onRightClick, growlMenu);
    if (names.isBass)
        toggleMenuOnRightClick (bypassSwitch.onRightClick, bypassMenu);
}

void LowerBandSection::setupMidiMenus()
{
    // The ids match those used in createComponents, so each menu acts on the parameter of its
    // control.
    if (names.isBass)
        registerMidiMenu (bypassMenu, id::bassPreampBypass);
    registerMidiMenu (amountMenu, names.amountID);
    registerMidiMenu (maximizerMenu, names.maximizerID);
    registerMidiMenu (growlMenu, names.growlID);
}

// The values are matched by position. The ids run maximizer, growl, amount, but the menu names run
// amount, maximizer, growl, so a swap would attach a control to the wrong parameter or menu. The
// final false leaves out the bypass switch.
MiddleSection::MiddleSection (juce::AudioProcessorValueTreeState& tree)
    : LowerBandSection (tree, { "MIDDLE", "G R U N T", id::midMaximizer, id::midGrowl, id::midAmount,
                                "midAmountMidiMenu", "midMaximizerMidiMenu", "midGrowlMidiMenu", false })
{
}

// The final true adds the bypass switch and turns the vertical layout over; the order of the
// values is the same as for the middle band.
BassSection::BassSection (juce::AudioProcessorValueTreeState& tree)
    : LowerBandSection (tree, { "BASS", "G R O W L", id::bassMaximizer, id::bassGrowl, id::bassAmount,
                                "bassAmountMidiMenu", "bassMaximizerMidiMenu", "bassGrowlMidiMenu", true })
{
}

//==============================================================================
TessaroIRPad::TessaroIRPad()
{
    // The value passed in is ignored and both parameters are read again, so one callback can serve
    // the X and the Y attachment. It captures `this`, so the pad has to stay at its address.
    valueCallback = [this] (float) { updateFromParameters(); };
    // updateGlows empties and refills these paths on each move of the puck. Reserving room here
    // keeps that from allocating memory again and again during a drag.
    for (auto& arc : arcs)
        arc.preallocateSpace (90);
    cross.preallocateSpace (20);
}

TessaroIRPad::~TessaroIRPad()
{
    // The attachments call back into this pad: they go first.
    xAttachment.reset();
    yAttachment.reset();
}

void TessaroIRPad::mouseDown (const juce::MouseEvent&)
{
    // A disabled pad or a missing parameter starts no gesture, and `dragging` stays false, so
    // mouseUp has nothing to close.
    if (! isEnabled() || xParameter == nullptr || yParameter == nullptr)
        return;

    // A press opens the gestures without moving the puck; values change on the first drag. The
    // flag records that the gestures are open, which mouseUp relies on.
    dragging = true;
    xParameter->beginChangeGesture();
    yParameter->beginChangeGesture();
}

void TessaroIRPad::mouseDrag (const juce::MouseEvent& e)
{
    // The range is zero until the pad has a size, and it is the divisor below.
    if (! isEnabled() || xParameter == nullptr || yParameter == nullptr || range <= 0.0f)
        return;

    // Constrained before the division, which keeps the results between 0 and 1. On a pad 200 high
    // with its origin at 0, the margin is 10 and the range 180, so a mouse at x 145 gives 0.75. Y
    // grows downwards and is not turned over.
    puck = e.position;
    constrainPuck();
    // Both values first: setting X calls the pad back, which moves the puck from the
    // parameters and would put the old Y back.
    const auto x = (puck.x - floatX - margin) / range, y = (puck.y - floatY - margin) / range;
    xParameter->setValueNotifyingHost (x);
    yParameter->setValueNotifyingHost (y);
}

void TessaroIRPad::mouseUp (const juce::MouseEvent&)
{
    // Tests the flag and not isEnabled, so a pad that was disabled in the middle of a drag still
    // ends the gestures it began.
    if (! dragging)
        return;

    // The glows keep the brighter look of the drag until the next parameter change.
    dragging = false;
    if (xParameter != nullptr && yParameter != nullptr)
    {
        xParameter->endChangeGesture();
        yParameter->endChangeGesture();
    }
}

void TessaroIRPad::resized()
{
    // The order matters: radius needs the margin, range needs the radius, and the poles and puck
    // need them all. A height of 200 gives 10, 90 and 180. The puck is stored in pixels, so it has
    // to be worked out again from the parameters after a change of size.
    margin = 0.05f * floatHeight;
    radius = 0.5f * floatHeight - margin;
    range = 2.0f * radius;
    updatePolePoints();
    updateFromParameters();
}

void TessaroIRPad::updatePolePoints()
{
    // The order is right, bottom, left, top. The directions, arc angles and palette entries in
    // updateGlows are indexed in the same order.
    const auto cx = floatCentreX, cy = floatCentreY, d = 0.9f * radius;
    poles[0] = { cx + d, cy };
    poles[1] = { cx, cy + d };
    poles[2] = { cx - d, cy };
    poles[3] = { cx, cy - d };
}

void TessaroIRPad::updateFromParameters()
{
    // A missing parameter counts as 0.5, which leaves the puck in the middle of that axis.
    const auto x = xParameter != nullptr ? xParameter->getValue() : 0.5f;
    const auto y = yParameter != nullptr ? yParameter->getValue() : 0.5f;
    // The inverse of the sum in mouseDrag: with a margin of 10 and a range of 180, the value 0.75
    // gives 145 again.
    puck = { floatX + margin + x * range, floatY + margin + y * range };

    // This also runs before the first layout, from createAttachments, when there is nothing to
    // draw yet; resized calls it again once the size is known.
    if (range > 0.0f)
    {
        updateGlows();
        repaint();
    }
}

void TessaroIRPad::constrainPuck()
{
    const juce::Point<float> centre (floatCentreX, floatCentreY);
    const auto d = puck.getDistanceFrom (centre);

    // Pulls a point outside the circle back along the line to the centre. At 120 from the centre
    // with a radius of 90, the vector is multiplied by 0.75. The test for d above zero prevents a
    // division by zero while the radius is still zero.
    if (d >= radius && d > 0.0f)
    {
        puck = centre + (puck - centre) * (radius / d);
        return;
    }

    // On a square pad a point within the circle already lies in these limits, so this trims no
    // more than rounding errors.
    puck.x = juce::jlimit (floatX + margin, floatX + margin + range, puck.x);
    puck.y = juce::jlimit (floatY + margin, floatY + margin + range, puck.y);
}

float TessaroIRPad::glowStrength (float distance, float padRadius, bool isDragging) noexcept
{
    const auto k = isDragging ? 1.0f : 0.85f;
    // Zero at one radius from the pole or farther, then rising to 1. At 0.8 of the radius the
    // result is 0.6 while dragging and 0.51 otherwise. Full strength is reached at two thirds of
    // the radius during a drag. The radius must be above zero, which updateGlows checks before
    // calling.
    return juce::jlimit (0.0f, 1.0f, 3.0f * k * (1.0f - distance / padRadius));
}

void TessaroIRPad::updateGlows()
{
    if (radius <= 0.0f)
        return;

    const auto& p = *palette;
    const juce::Point<float> centre (floatCentreX, floatCentreY);
    const juce::Point<float> directions[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f } };
    const auto pi = juce::MathConstants<float>::pi;
    const auto enabled = isEnabled();

    for (int i = 0; i < 4; ++i)
    {
        const auto t = glowStrength (puck.getDistanceFrom (poles[i]), radius, dragging);
        // Entries 60 to 63 colour the four glows of an enabled pad and 64 to 67 those of a
        // disabled one. The colour is baked into the gradient, so a change of the enabled state
        // needs another call of updateGlows.
        const auto c = p[enabled ? 60 + i : 64 + i].withAlpha ((juce::uint8) 255);
        // The strongest glow has an alpha of 191, three quarters of 255. The rounding can give 0
        // for a faint glow, which paint then skips.
        const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (0.75f * t * 255.0f));
        glowAlphas[i] = (float) alpha;

        // A radial gradient centred on the pole and fading to nothing at the second point. A
        // stronger glow moves that point towards the middle: at full strength it lies 0.25 of the
        // radius from the centre, so the fade covers 0.65 of the radius.
        gradients[i] = juce::ColourGradient (c.withAlpha (alpha), poles[i],
                                             c.withAlpha ((juce::uint8) 0), centre + directions[i] * (radius - 0.75f * radius * t),
                                             true);

        // JUCE measures arc angles clockwise from the top, so a quarter turn is right, then
        // bottom, left and top, as in `poles`. A full glow spans 0.45 pi, or 81 degrees, which
        // leaves a gap to its neighbours; a weaker one shrinks evenly around its middle.
        const auto middle = (float) (i + 1) * pi / 2.0f;
        arcs[i].clear();
        arcs[i].addCentredArc (centre.x, centre.y, 0.9f * radius, 0.9f * radius, 0.0f, middle - 0.225f * pi * t,
                               middle + 0.225f * pi * t, true);
    }

    // The cross depends on the size alone, with arms of about 4 pixels at a radius of 90. It is
    // rebuilt here along with the glows so that paint has no geometry to work out.
    const auto a = 0.045f * radius;
    cross.clear();
    cross.startNewSubPath (centre.x, centre.y - a);
    cross.lineTo (centre.x, centre.y + a);
    cross.startNewSubPath (centre.x - a, centre.y);
    cross.lineTo (centre.x + a, centre.y);
}

void TessaroIRPad::paint (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto enabled = isEnabled();
    const juce::PathStrokeType round (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Uses what updateGlows prepared, so the puck, the drag state or the enabled state must not
    // change without that call before a repaint if the glows are to follow.
    for (int i = 0; i < 4; ++i)
        if (glowFlags[i] && glowAlphas[i] > 0.0f)
        {
            g.setGradientFill (gradients[i]);
            g.strokePath (arcs[i], round);
        }

    g.setColour (p[enabled ? 68 : 69]);
    g.strokePath (cross, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (p[enabled ? 70 : 71]);
    // The ring and the dot have fixed sizes of 10 and 6 pixels around the puck, so they do not
    // grow with the pad.
    g.drawEllipse (puck.x - 5.0f, puck.y - 5.0f, 10.0f, 10.0f, 1.0f);
    g.fillEllipse (puck.x - 3.0f, puck.y - 3.0f, 6.0f, 6.0f);
}

//==============================================================================
TessaroCabSubSection::TessaroCabSubSection (juce::AudioProcessorValueTreeState& tree) : BrontakEditorSection (tree)
{
    paintsBackground = false;
    // The pad gets its parameters first; at this time it has no size, so it only stores a puck
    // position that resized will replace.
    createAttachments();
    createComponents();
    setButtonCallbacks();
    setupMidiMenus();
    setMidiMenuCallbacks();
}

TessaroCabSubSection::~TessaroCabSubSection() = default;

void TessaroCabSubSection::updateControlStates()
{
    cabOn = cabSwitch.getToggleState();
    customOn = irToggle.getToggleState();

    // The pad works only with the cab on and no custom response chosen. The number labels below
    // use the same condition turned round, so they dim together with it.
    pad.setEnabled (cabOn && ! customOn);
    // The glow colours depend on the enabled state just set and have to be rebuilt, which needs a
    // pad that has been laid out.
    if (pad.range > 0.0f)
    {
        pad.updateGlows();
        pad.repaint();
    }

    const auto numberColour = (*palette)[customOn || ! cabOn ? 104 : 59];
    for (auto* number : { &left, &right, &top, &bottom })
        number->setColour (juce::Label::textColourId, numberColour);

    irButtons.enabled = cabOn;
    loadButton.setEnabled (cabOn);
    // With the cab on, the toggle still needs a named file, and the previous and next buttons need
    // more than one to step through. The cab switch itself is not disabled here, so the section
    // can be turned on again.
    irToggle.setEnabled (cabOn && irButtons.named);
    previousButton.setEnabled (cabOn && irButtons.severalFiles);
    nextButton.setEnabled (cabOn && irButtons.severalFiles);
}

void TessaroCabSubSection::createComponents()
{
    for (auto* label : { &left, &right, &top, &bottom, &heading })
        addAndMakeVisible (*label);
    addAndMakeVisible (pad);
    addAndAttachButton (cabOnAttachment, cabSwitch, id::cabOn);
    addAndAttachButton (customAttachment, irToggle, id::cabCustomIR);
    for (auto* button : std::initializer_list<juce::Component*> { &previousButton, &nextButton, &loadButton })
        addAndMakeVisible (*button);
}

void TessaroCabSubSection::createAttachments()
{
    // getParameter returns null for an unknown id. The checks below then leave out that
    // attachment, and the pad keeps the axis at its middle.
    pad.yParameter = parameters.getParameter (id::cabY);
    pad.xParameter = parameters.getParameter (id::cabX);

    // The attachment takes its own copy of the callback, which the pad's constructor has therefore
    // to set beforehand. The null means that no undo manager is used.
    if (pad.xParameter != nullptr)
        pad.xAttachment = std::make_unique<juce::ParameterAttachment> (*pad.xParameter, pad.valueCallback, nullptr);
    if (pad.yParameter != nullptr)
        pad.yAttachment = std::make_unique<juce::ParameterAttachment> (*pad.yParameter, pad.valueCallback, nullptr);

    // Creating the attachments does not report the present values, so the pad reads them once
    // here.
    pad.updateFromParameters();
}

void TessaroCabSubSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX, cy = floatCentreY;

    heading.setFloatCentre (cx, y0 + 0.085f * h, 0.35f * h, 0.1f * h, (*fonts)[BrontakFontSet::sairaStencil]);
    keepOutlinesWithinLabel (heading);
    // The width is used for both sides, which keeps the pad square; its puck limits and circle are
    // built for that shape.
    pad.setFloatCentre (cx, cy, 0.7f * w, 0.7f * w);

    const auto numberFont = (*fonts)[BrontakFontSet::blackOpsOne];
    // Half the pad, half a label and a gap of 0.01375 h. The labels are wider than high, so the
    // sideways distance f has 0.0495 h for its half label and g has 0.0275 h, which leaves the
    // same gap on the four sides.
    const auto f = 0.35f * w + 0.06325f * h, g = 0.35f * w + 0.04125f * h;
    left.setFloatCentre (cx - f, cy, 0.099f * h, 0.055f * h, numberFont);
    right.setFloatCentre (cx + f, cy, 0.099f * h, 0.055f * h, numberFont);
    top.setFloatCentre (cx, cy - g, 0.099f * h, 0.055f * h, numberFont);
    bottom.setFloatCentre (cx, cy + g, 0.099f * h, 0.055f * h, numberFont);

    // The row is 0.85 w wide and is filled from the left, with half of m left free below it.
    const auto m = 0.092f * h, gap = 0.0425f * w, rowTop = y0 + h - 1.5f * m;
    auto x = cx - 0.425f * w;
    previousButton.setFloatBounds (x, rowTop, 0.85f * m, m);
    x += 0.85f * m + gap;
    // The toggle takes what the two arrows, the load button and the three gaps leave. With w 200
    // and h 300, m is 27.6, the toggle gets about 70, and the row adds up to 170. The 0.1275 w is
    // three times the gap, so the two have to change together.
    const auto toggleWidth = 0.85f * w - m - 1.7f * m - 0.1275f * w;
    irToggle.setFloatBounds (x, rowTop, toggleWidth, m);
    x += toggleWidth + gap;
    nextButton.setFloatBounds (x, rowTop, 0.85f * m, m);
    x += 0.85f * m + gap;
    loadButton.setFloatBounds (x, rowTop, m, m);

    // Its y has no sub-pixel offset, as the original layout places it.
    cabSwitch.setFloatBounds (x0 + w - 0.1008f * h, 0.0288f * h, 0.072f * h, 0.072f * h);

    placeMidiMenu (cabOnMenu, exactBoundsOf (cabSwitch), Corner::topRight, -2.1f, 0.25f);
    placeMidiMenu (customMenu, exactBoundsOf (irToggle), Corner::topRight, -2.1f, -0.75f);
}

void TessaroCabSubSection::setButtonCallbacks()
{
    onToggleChange (cabSwitch, cabOn, [this] { updateControlStates(); });
    // This toggle is watched through the callback of irButtons and not through onToggleChange. The
    // arguments are ignored; the comparison with the cached state does the same job of skipping
    // calls in which the toggle has not changed.
    irButtons.onIRButtonStateChanged = [this] (int, bool)
    {
        if (irToggle.getToggleState() != customOn)
            updateControlStates();
    };
}

void TessaroCabSubSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (cabSwitch.onRightClick, cabOnMenu);
    toggleMenuOnRightClick (irToggle.onRightClick, customMenu);
}

void TessaroCabSubSection::setupMidiMenus()
{
    // Two controls here have menus: the cab switch and the custom toggle. The arrows and the load
    // button are tied to no parameter in this section.
    registerMidiMenu (cabOnMenu, id::cabOn);
    registerMidiMenu (customMenu, id::cabCustomIR);
}

//==============================================================================
OutputSection::OutputSection (juce::AudioProcessorValueTreeState& tree) : BrontakEditorSection (tree), cab (tree)
{
    // The cab is a member and already built, so its requests can be routed through this section
    // before the rest is set up.
    forwardMidiLearn (cab, *this);
    initialiseSection();
}

OutputSection::~OutputSection() = default;

void OutputSection::updateControlStates()
{
    // The faders depend on no switch; the cab's state is the one thing to refresh, and the cab's
    // own constructor does not do it.
    cab.updateControlStates();
}

void OutputSection::createComponents()
{
    addAndMakeVisible (cab);
    addAndWireFader (limiterFader, limiterCaption, limiterValue, limiterUnit, limiterAttachment, id::outputLimiterThreshold);
    addAndWireFader (outputFader, outputCaption, outputValue, outputUnit, outputAttachment, id::outputLevel);
}

void OutputSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight;

    // The cab gets the upper 43.5 percent. The two fader groups below mirror each other at 0.3 w
    // and 0.7 w, with the sign of the sideways offset and the flag turned over.
    cab.setFloatBounds (x0, y0, w, 0.435f * h);
    placeFaderGroup (limiterFader, limiterCaption, limiterValue, limiterUnit, x0 + 0.3f * w, y0 + 0.7f * h, 0.11f * w,
                     0.4f * h, 0.225f * h, 0.045f * h, -0.0825f * w, -0.2315f * h, false, 0.038f * h);
    placeFaderGroup (outputFader, outputCaption, outputValue, outputUnit, x0 + 0.7f * w, y0 + 0.7f * h, 0.11f * w,
                     0.4f * h, 0.225f * h, 0.045f * h, 0.0825f * w, -0.2315f * h, true, 0.038f * h);

    placeMidiMenu (limiterMenu, exactBoundsOf (limiterFader), Corner::topRight, -3.5f, -0.75f);
    placeMidiMenu (outLevelMenu, exactBoundsOf (outputFader), Corner::topRight, -2.1f, -0.75f);
}

void OutputSection::scaleChanged()
{
    BrontakEditorSection::scaleChanged();
    // The cab holds its own scale and would stay at the old one without this call.
    cab.setSectionScale (sectionScale);
}

void OutputSection::setMidiMenusVisible (bool shown)
{
    // The cab's menus are registered with the cab, so it is told separately from the faders'
    // menus.
    cab.setMidiMenusVisible (shown);
    BrontakEditorSection::setMidiMenusVisible (shown);
}

void OutputSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (limiterFader.onRightClick, limiterMenu);
    toggleMenuOnRightClick (outputFader.onRightClick, outLevelMenu);
}

void OutputSection::setupMidiMenus()
{
    registerMidiMenu (limiterMenu, id::outputLimiterThreshold);
    registerMidiMenu (outLevelMenu, id::outputLevel);
}

//==============================================================================
CenterSection::CenterSection (juce::AudioProcessorValueTreeState& tree, juce::Image logoImage)
    : BrontakEditorSection (tree), logo (std::move (logoImage))
{
    initialiseSection();
    framed = true;
}

CenterSection::~CenterSection() = default;

void CenterSection::createComponents()
{
    amountKnob.enabledColour = (*palette)[57];
    addAndMakeVisible (amountKnob);
    // Added after the knob, so it lies in front of it; the layout stretches it over the whole
    // section.
    addAndMakeVisible (artwork);
}

void CenterSection::layoutComponents()
{
    // Sized from the height alone, so the knob stays square in a wide section.
    amountKnob.setFloatCentreSquare (floatCentreX, floatCentreY, 0.85f * floatHeight);
    artwork.setBounds (getLocalBounds());
    // Placed here, with the knob, rather than on every paint.
    placeMidiMenu (amountMenu, exactBoundsOf (amountKnob), Corner::topRight, -2.1f, 0.25f);
}

void CenterSection::createAttachments()
{
    addAndAttachSlider (amountAttachment, amountKnob, id::brontakAmount);
}

void CenterSection::paintArtwork (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto w = floatWidth, h = floatHeight, cx = floatCentreX, cy = floatCentreY;

    g.setColour (p[55].withAlpha ((juce::uint8) 128));
    // The text height equals the height of the rectangle below, so both factors of 0.8 have to
    // change together.
    g.setFont (fonts->withHeight (BrontakFontSet::blackOpsOne, 0.8f * h));
    g.drawText ("BRONTAK", juce::Rectangle<float> (cx - 0.475f * w, cy - 0.4f * h, 0.95f * w, 0.8f * h),
                juce::Justification::centred, true);

    if (logo.isValid())
    {
        // JUCE draws images with the opacity of the current colour. Without this line the
        // half-transparent text colour set above would fade the logo to half as well. A null logo
        // skips the block and leaves the word alone.
        g.setColour (juce::Colours::black);
        g.drawImage (logo, juce::Rectangle<float> (0.95f * h, 0.95f * h).withCentre ({ cx, cy }),
                     juce::RectanglePlacement::stretchToFit);
    }
}

void CenterSection::paintOverChildren (juce::Graphics& g)
{
    BrontakEditorSection::paintOverChildren (g);

    const auto x0 = floatX, y0 = floatY, w = floatWidth, h = floatHeight;
    g.setColour ((*palette)[6]);
    // A stroke lies half on each side of its path, so the rectangle is moved in by half the
    // margin. With a margin of 4 the path runs 2 pixels inside the edge and the frame fills the
    // outer 4 pixels exactly, over the edges of the child components.
    g.drawRoundedRectangle (x0 + margin / 2.0f, y0 + margin / 2.0f, w - margin, h - margin, cornerRadius(), margin);
}

void CenterSection::setMidiMenuCallbacks()
{
    toggleMenuOnRightClick (amountKnob.onRightClick, amountMenu);
}

void CenterSection::setupMidiMenus()
{
    // Uses the same id as createAttachments, so the menu and the knob act on one parameter.
    registerMidiMenu (amountMenu, id::brontakAmount);
}
}
