/*
 * Gives the editor's sections a shared build sequence and parameter binding, then builds the top
 * and bottom bars on them. A derived constructor prepares its data and calls constructSection,
 * which runs the steps for attachments, callbacks, children and initial state. The attach
 * functions tie a widget to a parameter and, for buttons and sliders, also to MIDI learn, whose
 * requests leave through onMidiLearnRequested. Positions are fractions of the section's float
 * bounds, while the control scale follows the parent's height.
 */
#include "products/corvald/editor/PelmarkEditorSection.h"

#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/processor/PelmarkParameters.h"

namespace pelmark
{
PelmarkEditorSection::PelmarkEditorSection (juce::AudioProcessorValueTreeState& tree, const juce::String& name, bool background)
    : NimbralCoordInspectionComponent<NimbralEditorSection> (tree), hasBackground (background)
{
    setName (name);
    paintsBackground = false;
}

PelmarkEditorSection::~PelmarkEditorSection() = default;

void PelmarkEditorSection::paint (juce::Graphics& g)
{
    // Without a valid image the content is still painted. stretchToFit fills the whole area and
    // gives up the image's proportions.
    if (const auto& image = backgroundImage.get(); hasBackground && image.isValid())
        g.drawImage (image, { floatX, floatY, floatWidth, floatHeight }, juce::RectanglePlacement::stretchToFit);

    paintContent (g);
}

// Derived constructors call this from their own bodies: during the base constructor their members
// don't exist yet and virtual calls would not reach their overrides. The refresh comes last, when
// the attachments and child components are in place.
void PelmarkEditorSection::constructSection()
{
    createAttachments();
    setCallbacks();
    addComponents();
    initialiseState();
    refreshFromParameters();
}

float PelmarkEditorSection::controlScale() const
{
    // The scale is 2.2 % of the parent's height, so a parent 500 high gives 11. The fallback of 22
    // for a section not yet added to a parent equals the scale at a height of 1000.
    if (auto* parent = getParentComponent())
        return 0.022f * (float) parent->getHeight();
    return 22.0f;
}

float PelmarkEditorSection::rawValue (const juce::String& parameterID) const
{
    // The parameter's own value, not the tree's copy: controls refresh from inside the
    // parameter's change notification, which reaches them before it reaches the tree.
    if (auto* parameter = parameters.getParameter (parameterID))
        return parameter->convertFrom0to1 (parameter->getValue());
    // An unknown ID reads as 0, which a caller can't tell from a parameter that really stands at
    // 0.
    return 0.0f;
}

void PelmarkEditorSection::registerWrapper (NimbralComponent& wrapper, const juce::String& parameterID)
{
    wrapper.registerWithMidiManager (midiManager, parameterID);
    // The ID is captured by value and the wrapper through a SafePointer, which yields null once
    // the wrapper is deleted. The section itself is captured as a plain pointer, so it has to
    // outlive the callback. onMidiLearnRequested is looked up at the click, so it may be assigned
    // after construction.
    wrapper.onMidiLearnClicked = [this, parameterID, safe = juce::Component::SafePointer<NimbralComponent> (&wrapper)]
    {
        onMidiLearnRequested (parameterID, safe.getComponent());
    };
}

void PelmarkEditorSection::attachButton (std::unique_ptr<juce::ButtonParameterAttachment>& slot,
                                         NimbralToggleButtonComponent& wrapper, const juce::String& parameterID)
{
    // The old attachment goes first; otherwise it would still be listening to the button while its
    // replacement is being constructed. If the wrapper has no button the slot stays empty, yet the
    // wrapper is still registered for MIDI.
    slot.reset();
    if (auto* button = wrapper.getButton())
        attachButtonToParameter (slot, parameters, parameterID, *button);
    registerWrapper (wrapper, parameterID);
}

void PelmarkEditorSection::attachSlider (std::unique_ptr<juce::SliderParameterAttachment>& slot,
                                         NimbralSliderComponent& wrapper, const juce::String& parameterID)
{
    // The slot stays empty if either the slider or the parameter is missing. Passing the tree's
    // undo manager lets slider moves take part in undo.
    slot.reset();
    if (auto* slider = wrapper.getSlider())
        if (auto* parameter = parameters.getParameter (parameterID))
            slot = std::make_unique<juce::SliderParameterAttachment> (*parameter, *slider, parameters.undoManager);
    registerWrapper (wrapper, parameterID);
}

// One parameter drives the whole group. Unlike the other two attach functions, this one registers
// nothing for MIDI learn.
void PelmarkEditorSection::attachRadioGroup (std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment>& slot,
                                             const juce::Array<juce::Button*>& buttons, const juce::String& parameterID,
                                             int radioGroupId)
{
    slot.reset();
    if (auto* parameter = parameters.getParameter (parameterID))
        slot = std::make_unique<nimbral::ui::NimbralRadioButtonAttachment> (*parameter, buttons, parameterID, radioGroupId);
}

//==============================================================================
PelmarkTopSection::PelmarkTopSection (juce::AudioProcessorValueTreeState& tree, bool settings)
    : PelmarkEditorSection (tree, "TOP", false), logo (getImage ("nimbral_logo")), showSettings (settings)
{
    midiMapToggle.onText = "HIDE MIDI MAP";
    midiMapToggle.offText = "SHOW MIDI MAP";
    midiMapToggle.setClickingTogglesState (true);
    constructSection();
}

PelmarkTopSection::~PelmarkTopSection() = default;

void PelmarkTopSection::createAttachments()
{
    attachButton (monoAttachment, monoSwitch, ids::monoOn);
}

void PelmarkTopSection::addComponents()
{
    addAndMakeVisible (presetsLabel);

    for (auto* label : { &inputLabel, &outputLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF969696));
        addAndMakeVisible (*label);
    }

    // Added hidden: these two appear only once setStereo reports a stereo input.
    addChildComponent (inputModeLabel);
    addChildComponent (monoSwitch);
    addAllVisible (*this, { &manualButton, &aboutButton, &midiMapToggle });
    if (showSettings)
        addAndMakeVisible (settingsButton);
    addAllVisible (*this, { &inputMeter, &outputMeter });
}

void PelmarkTopSection::setStereo (bool hasStereoInput)
{
    stereo = hasStereoInput;
    inputModeLabel.setVisible (stereo);
    monoSwitch.setVisible (stereo);
    // layoutComponents skips the mono switch and its label while stereo is false, so they may have
    // no bounds yet. The flag therefore has to be set before this call.
    if (stereo)
        layoutComponents();
}

void PelmarkTopSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto& f = *fonts;

    presetsLabel.setFloatCentre (x0 + 0.125f * W, y0 + 0.34f * H, 0.13f * W, 0.13f * H, f[mediumKerned01]);

    if (stereo)
    {
        inputModeLabel.setFloatCentre (x0 + 0.875f * W, y0 + 0.34f * H, 0.13f * W, 0.13f * H, f[mediumKerned01]);
        monoSwitch.setControlBounds (x0 + 0.875f * W - 0.074f * W, y0 + 0.595f * H - 0.1475f * H, 0.148f * W, 0.295f * H,
                                     controlScale());
    }

    // With H = 100 a button is g = 17 high and l = 64.6 wide, the margin m is 6.46 and the row
    // starts at 2.5. The row is measured leftwards from 0.85 W: about, manual, then the wider MIDI
    // map toggle after a gap of l + 2 m.
    const auto g = 0.17f * H, l = 3.8f * g, m = 0.1f * l, top = 0.11f * H - 0.5f * g;
    aboutButton.setFloatBounds (0.85f * W - m - l, top, l, g);
    manualButton.setFloatBounds (0.85f * W - 2.0f * m - 2.0f * l, top, l, g);
    midiMapToggle.setFloatBounds (0.85f * W - 4.0f * m - 4.55f * l, top, 1.55f * l, g);
    settingsButton.setFloatBounds (m, top, l, g);

    inputMeter.setFloatCentre (x0 + 0.32f * W, y0 + 0.5f * H, 0.18f * W, 0.1f * H);
    outputMeter.setFloatCentre (x0 + 0.68f * W, y0 + 0.5f * H, 0.18f * W, 0.1f * H);

    // The meters must be placed first, because the captions take their outer edges from them. With
    // H = 100 and y0 = 0 the meters end at 55 and the captions, 11 high, start at 58.3.
    const auto G = 0.11f * H;
    const auto labelTop = y0 + 0.55f * H + 0.3f * G;
    const auto font = f[regularKerned04].withHeight (G);
    inputLabel.setFloatBounds ((float) inputMeter.getX() + inputMeter.floatX, labelTop, 10.0f * G, G);
    inputLabel.setFont (font);
    const auto outputRight = (float) outputMeter.getX() + outputMeter.floatX + outputMeter.floatWidth;
    outputLabel.setFloatBounds (outputRight - 10.0f * G, labelTop, 10.0f * G, G);
    outputLabel.setFont (font);
}

juce::Rectangle<float> PelmarkTopSection::logoArea() const
{
    // The area is centred horizontally, as 0.405 + 0.19 / 2 = 0.5. The logo is fitted into it with
    // its proportions kept.
    return { floatX + 0.405f * floatWidth, floatY + 0.352f * floatHeight, 0.19f * floatWidth, 0.28f * floatHeight };
}

void PelmarkTopSection::paint (juce::Graphics& g)
{
    if (logo.isValid())
        g.drawImage (logo, logoArea(), juce::RectanglePlacement::centred);
}

//==============================================================================
PelmarkBottomSection::PelmarkBottomSection (juce::AudioProcessorValueTreeState& tree)
    : PelmarkEditorSection (tree, "BOTTOM", false)
{
    // The button list must be filled before constructSection, because createAttachments hands it
    // to the radio group attachment.
    for (auto& b : sectionButtons)
        sectionButtonList.add (&b.button);
    for (auto& s : standbySwitches)
        standbyButtonList.add (&s.button);

    tunerButton.icon = createDrawing ("tuner_icon");

    constructSection();

    for (auto& b : sectionButtons)
        b.midiMenuDisabled = true;
    inputKnob.menuOnLeft = true;
}

PelmarkBottomSection::~PelmarkBottomSection() = default;

void PelmarkBottomSection::createAttachments()
{
    attachRadioGroup (sectionAttachment, sectionButtonList, ids::sectionSelection, sectionRadioGroup);

    // Paired with the switches by index, so the order must match theirs and that of the centres in
    // layoutComponents. The loop runs over the switches, so each of them needs an ID here.
    const char* standbyIDs[] = { ids::stompOn, ids::ampOn, ids::cabOn, ids::fxOn };
    for (size_t i = 0; i < standbySwitches.size(); ++i)
        attachButton (standbyAttachments[i], standbySwitches[i], standbyIDs[i]);

    attachSlider (knobAttachments[0], inputKnob, ids::inputGain);
    attachSlider (knobAttachments[1], gateKnob, ids::gateThreshold);
    attachSlider (knobAttachments[2], outputKnob, ids::outputGain);

    // JUCE keeps the rendered bar as an image and reuses it until something in it repaints.
    setBufferedToImage (true);
}

void PelmarkBottomSection::addComponents()
{
    addAllVisible (*this, { &tunerLabel, &inputKnob, &gateKnob });
    for (auto& b : sectionButtons)
        addAndMakeVisible (b);
    // The switches are added after the section buttons because they share the buttons' left edge
    // and height. Later children lie in front, so a click on the overlap reaches the switch.
    for (auto& s : standbySwitches)
        addAndMakeVisible (s);
    addAllVisible (*this, { &tunerButton, &outputKnob });
}

// The section buttons are left out, as the constructor disables their MIDI menus.
void PelmarkBottomSection::setMidiMenusPinned (bool pinned)
{
    for (auto* knob : { &inputKnob, &gateKnob, &outputKnob })
        knob->setMidiMenuPinned (pinned);
    for (auto& s : standbySwitches)
        s.setMidiMenuPinned (pinned);
}

void PelmarkBottomSection::layoutComponents()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto s = controlScale();

    // With W = 1000 and x0 = 0 the second button spans 347.5 to 492.5 and the third starts at
    // 507.5. Each standby switch covers the leftmost 35 of its button.
    const float centres[] = { 0.25f, 0.42f, 0.58f, 0.75f };
    for (size_t i = 0; i < sectionButtons.size(); ++i)
    {
        const auto left = x0 + centres[i] * W - 0.0725f * W;
        sectionButtons[i].setControlBounds (left, y0 + 0.347f * H, 0.145f * W, 0.3f * H, s);
        standbySwitches[i].setControlBounds (left, y0 + 0.347f * H, 0.035f * W, 0.3f * H, s);
    }

    // The label's font is as high as the label: at 0.31 C the embedded face's spaced-out
    // caption stays clear of the output knob's "O U T P U T" beside it (0.39 C runs into it).
    const auto C = 0.395f * H;
    tunerLabel.setFloatCentre (x0 + 0.867f * W, y0 + 0.67f * H, 1.5f * C, 0.31f * C, (*fonts)[mediumFont]);
    tunerButton.setFloatBounds (x0 + 0.867f * W - 0.5f * C, y0 + 0.355f * H - 0.5f * C, C, C);

    // The three knobs share this top edge and are C wide and high. With H = 100 and y0 = 0, C is
    // 39.5 and the knobs start at 20.25.
    const auto knobTop = y0 + 0.4f * H - 0.5f * C;
    inputKnob.setControlBounds (x0 + 0.083f * W - 0.5f * C, knobTop, C, C, s);
    gateKnob.setControlBounds (x0 + 0.134f * W - 0.5f * C, knobTop, C, C, s);
    outputKnob.setControlBounds (x0 + 0.918f * W - 0.5f * C, knobTop, C, C, s);
}
}
