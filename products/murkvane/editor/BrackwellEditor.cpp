/*
 * Builds the plug-in window: a control panel in the lower half, a picture and an animated scene
 * above it, the preset row, and a veil shown while bypassed. The main section ties controls,
 * parameter IDs and positions together in one table, which creation, layout and attachments all
 * walk. The editor has a single layout routine, finishInitialisation, which the constructor,
 * bypass changes and onPopupsClosed all run. A timer moves the scene one frame at a time towards a
 * target taken from the Level parameter, or towards frame 0 while bypassed.
 */
#include "products/murkvane/editor/BrackwellEditor.h"

#include "MurkvaneImages.h"

#include <cmath>

namespace murkvane
{
namespace id = ParameterIDs;

//==============================================================================
BrackwellMainSection::BrackwellMainSection (juce::AudioProcessorValueTreeState& tree)
    : NimbralEditorSection (tree),
      background (getImage ("bg_btm")),
      placements { {
          { &farSwitch, &id::farClose, 0.0645f, 0.356f, 0.1589f, 0.227f },
          { &darkSwitch, &id::darkBright, 0.0645f, 0.732f, 0.1589f, 0.227f },
          { &rawSwitch, &id::rawSmoked, 0.5407f, 0.356f, 0.1589f, 0.227f },
          { &murkSwitch, &id::preamp, 0.183f, 0.584f, 0.1242f, 0.0621f },
          { &prePostFilterSwitch, &id::prePostFilter, 0.7468f, 0.584f, 0.1242f, 0.0621f },
          { &decayKnob, &id::decay, 0.1855f, 0.34f, 0.23f, 0.23f },
          { &murkKnob, &id::murk, 0.1855f, 0.735f, 0.23f, 0.23f },
          { &predelayKnob, &id::predelay, 0.342f, 0.34f, 0.23f, 0.23f },
          { &levelKnob, &id::level, 0.342f, 0.735f, 0.23f, 0.23f },
          { &meatKnob, &id::meat, 0.5407f, 0.735f, 0.23f, 0.23f },
          { &mixKnob, &id::mix, 0.904f, 0.34f, 0.23f, 0.23f },
          { &outKnob, &id::out, 0.904f, 0.735f, 0.23f, 0.23f },
          { &lowCutFrequencyKnob, &id::lowCutFreq, 0.7468f, 0.34f, 0.23f, 0.23f },
          { &highCutFrequencyKnob, &id::highCutFreq, 0.7468f, 0.735f, 0.23f, 0.23f },
      } },
      knobs { &decayKnob, &murkKnob, &predelayKnob, &levelKnob, &meatKnob, &mixKnob, &outKnob, &lowCutFrequencyKnob,
              &highCutFrequencyKnob }
{
    // Pairs popups with knobs by position, so valuePopups needs an entry for each knob. This comes
    // before initialiseSection because layoutComponents updates the popup of every knob.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->valuePopup = &valuePopups[i];

    initialiseSection();
}

BrackwellMainSection::~BrackwellMainSection()
{
    // The attachments hold the controls: they go first.
    for (auto& attachment : attachments)
        attachment.reset();
}

void BrackwellMainSection::createComponents()
{
    for (auto& placement : placements)
        addAndMakeVisible (*placement.control);

    // After the knobs, so that a popup lies above its neighbours.
    for (auto& popup : valuePopups)
        addChildComponent (popup);

    addAndMakeVisible (partnerLogoButton);
    addAndMakeVisible (makerLogoButton);
}

// Centres are fractions of the section's width and height, but sizes are fractions of the height
// alone, so a control keeps its shape whatever the section's proportions. In a section of 1000 by
// 500 the Decay knob is centred at (185.5, 170) and is 0.23 * 500 = 115 across.
void BrackwellMainSection::layoutComponents()
{
    const auto w = floatWidth, h = floatHeight;

    for (auto& placement : placements)
    {
        const auto cx = floatX + placement.centreX * w, cy = floatY + placement.centreY * h;
        // A rotary knob is square, so its height entry in the table is not used. A control of a
        // type not tested here would get no bounds.
        if (auto* knob = dynamic_cast<nimbral::ui::FloatPrecisionRotarySlider*> (placement.control))
            knob->setFloatCentreSquare (cx, cy, placement.width * h);
        else if (auto* vertical = dynamic_cast<nimbral::ui::FloatPrecisionVerticalSlider*> (placement.control))
            vertical->setFloatCentre (cx, cy, placement.width * h, placement.height * h);
        else if (auto* horizontal = dynamic_cast<nimbral::ui::FloatPrecisionHorizontalSlider*> (placement.control))
            horizontal->setFloatCentre (cx, cy, placement.width * h, placement.height * h);
    }

    const auto logoWidth = 0.385f * h, logoHeight = 0.077f * h, logoTop = floatY + 0.062f * h;
    partnerLogoButton.setFloatBounds (floatX + 0.023f * w, logoTop, logoWidth, logoHeight);
    // Placed by its right edge, which stays at 0.987 of the width whatever the logo's size.
    makerLogoButton.setFloatBounds (floatX + 0.987f * w - logoWidth, logoTop, logoWidth, logoHeight);

    // At a height of 500, p is 34.5: the popup is 65.55 by 34.5 and shifted by -3.45.
    const auto p = 0.069f * h;
    for (auto& popup : valuePopups)
    {
        popup.popupWidth = 1.9f * p;
        popup.popupHeight = p;
        popup.popupOffsetY = -0.1f * p;
    }

    // Comes last, when both the knobs' bounds and the popup sizes are up to date.
    for (auto* knob : knobs)
        knob->updatePopup();
}

void BrackwellMainSection::makeSliderAttachment (std::unique_ptr<SliderAttachment>& slot, juce::AudioProcessorValueTreeState& tree,
                                                 const juce::String& parameterID, juce::Slider& slider)
{
    // The old attachment has to let go before the new one is made; a plain assignment would build
    // the new one first and leave two on the slider for a moment. If the parameter does not exist
    // the slot stays empty and the slider unattached.
    slot.reset();
    if (tree.getParameter (parameterID) != nullptr)
        slot = std::make_unique<SliderAttachment> (tree, parameterID, slider);
}

void BrackwellMainSection::createAttachments()
{
    // attachments runs parallel to placements, so a control added to the table needs a slot there
    // too.
    for (size_t i = 0; i < placements.size(); ++i)
        makeSliderAttachment (attachments[i], parameters, *placements[i].parameterID, *placements[i].control);
}

void BrackwellMainSection::setButtonCallbacks()
{
    partnerLogoButton.onClick = [this] { openPartnerWebPage(); };
    makerLogoButton.onClick = [this] { openMakerWebPage(); };
}

void BrackwellMainSection::openPartnerWebPage()
{
    // Without a handler a click on the logo does nothing.
    if (openWebPage != nullptr)
        openWebPage (juce::URL (partnerWebPage));
}

void BrackwellMainSection::openMakerWebPage()
{
    if (openWebPage != nullptr)
        openWebPage (juce::URL (makerWebPage));
}

void BrackwellMainSection::hideValuePopups()
{
    for (auto& popup : valuePopups)
        popup.setVisible (false);
}

void BrackwellMainSection::paintBackground (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, floatBounds);
}

//==============================================================================
namespace
{
NimbralEditorForm brackwellForm()
{
    auto form = NimbralEditorForm::withoutMidi();
    form.about.version = MURKVANE_VERSION_STRING;
    form.about.productImages = { NIMBRAL_EMBEDDED_FILES (MurkvaneImages) };
    form.about.productLogoName = "logo";
    return form;
}
}

BrackwellEditor::BrackwellEditor (BrackwellProcessor& p, std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.getParameterTree(), brackwellForm(), facts),
      reverbProcessor (p),
      mainSection (p.getParameterTree()),
      backgroundTop (getImage ("bg_top")),
      level (p.getParameterTree().getRawParameterValue (id::level))
{
    // The editor's own look rather than JUCE's process-wide default: two editors open side by
    // side must not take each other's look away when one of them closes.
    setLookAndFeel (&lookAndFeel);

    setTopBarFraction (topBarShare);
    setInitialSize (heightToWidth);
    // Hosts ask the constrainer before they resize the window. The VST3 wrapper rounds the
    // height the ratio gives, where the editor truncates: the ratio is a hair wider so that
    // the host's height is the editor's.
    getConstrainer()->setFixedAspectRatio (1.00001 / (double) heightToWidth);

    // Comes before the steps below, which use presetComponent and the state of the bypass switch.
    initialiseEditor();

    onPopupsClosed();
    if (presetComponent != nullptr)
        for (auto* button : { &presetComponent->undoButton, &presetComponent->redoButton })
            presetComponent->removeChildComponent (button);
    layoutPresetManager();
    showBypassState (bypassSwitch.getToggleState());
    finishInitialisation();
    mainSection.hideValuePopups();

    // Only the first editor opened on a processor plays the scene up from its first frame.
    if (reverbProcessor.editorWasOpened)
        animationFrame = animationTargetFor (level->load());
    else
        reverbProcessor.editorWasOpened = true;
    // Set by hand because the timer passes a frame on only when it changes; a reopened editor that
    // already stands at its target would otherwise never send one.
    animation.setFrame (animationFrame);

    startTimer (timerIntervalMs);
}

BrackwellEditor::~BrackwellEditor()
{
    // No tick may arrive while the members it uses are being torn down.
    stopTimer();
    bypassAttachment.reset();
    // lookAndFeel is a member, and JUCE requires that no component still refers to a look when it
    // is destroyed.
    setLookAndFeel (nullptr);
}

// Level 10 gives the last frame and Level 5 half of that, rounded down; values outside 0 to 10 are
// held at the ends. NaN and infinity are caught first because converting them to int is undefined.
int BrackwellEditor::animationTargetFor (float levelValue) noexcept
{
    if (! std::isfinite (levelValue))
        return 0;

    return juce::jlimit (0, maxAnimationFrame, (int) ((float) maxAnimationFrame * (levelValue * 0.1f)));
}

//==============================================================================
void BrackwellEditor::paint (juce::Graphics& g)
{
    // The picture covers the top 49.9 % of the height, where finishInitialisation lets the main
    // section begin; the two shares have to change together.
    if (backgroundTop.isValid())
        g.drawImage (backgroundTop, { 0.0f, 0.0f, (float) getWidth(), 0.499f * (float) getHeight() });
}

void BrackwellEditor::createAttachments()
{
    // Children added later lie on top, so the scene is drawn over the panel.
    addAndMakeVisible (mainSection);
    addAndMakeVisible (animation);
}

void BrackwellEditor::layoutSections()
{
    // Above the panel, the scene and the preset browser, below the logo: while bypassed it
    // darkens the window and takes the clicks meant for the controls; the logo stays live.
    addChildComponent (bypassGradientView);
    addAndMakeVisible (logoImage);
    addAndMakeVisible (bypassSwitch);
    // Creating the attachment also sets the switch from the parameter, so its toggle state can be
    // read from here on.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, id::bypass, bypassSwitch);
}

// Can run any number of times, as it only sets bounds. For a width of 1000 the logo is c = 389
// wide, starts at d = 305.5 and is f = 210.06 high. The switch begins 49.15 down and ends level
// with the logo's lower edge. The scene's height follows the width, about 185.7 here, which keeps
// its proportions.
void BrackwellEditor::finishInitialisation()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto c = 0.389f * w;
    const auto d = (w - c) / 2.0f;
    const auto f = 0.54f * c;

    bypassSwitch.setFloatBounds (d, 0.234f * f, c, f - 0.234f * f);
    mainSection.setFloatBounds (0.0f, 0.499f * h, w, 0.501f * h);
    if (bypassGradientView.isVisible())
        bypassGradientView.setFloatBounds (0.0f, 0.0f, w, h);
    logoImage.setFloatBounds (d, 0.0f, c, f);
    animation.setFloatBounds (0.0f, 0.287f * h, w, 0.1856764f * w);
}

void BrackwellEditor::refreshFromState()
{
    bypassSwitch.onClick = [this] { updateBypassView(); };
}

// Repeats the whole layout, not only the popups' part, and leaves the value popups hidden.
void BrackwellEditor::onPopupsClosed()
{
    layoutPresetManager();
    showBypassState (bypassSwitch.getToggleState());
    finishInitialisation();
    mainSection.hideValuePopups();
}

void BrackwellEditor::layoutPresetManager()
{
    if (presetComponent == nullptr)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    presetComponent->setFloatCentre (0.535f * w, 0.549f * h, 0.43f * w, 0.034f * h);
}

//==============================================================================
void BrackwellEditor::updateBypassView()
{
    // A click that leaves the state as it is already shown causes no new layout.
    if (bypassSwitch.getToggleState() != isBypassed)
        showBypassState (bypassSwitch.getToggleState());
}

void BrackwellEditor::showBypassState (bool bypassed)
{
    isBypassed = bypassed;
    // Visibility comes before the layout, because finishInitialisation gives the veil its bounds
    // only while it is visible. In the other order it could appear with no size or an old one.
    bypassGradientView.setVisible (bypassed);
    logoImage.setShowBypassed (bypassed);
    finishInitialisation();
}

// Moves at most one frame per tick, so a jump in Level plays as motion: from frame 10 to a target
// of 14 takes four ticks. The target is read afresh each time, so the scene can turn round midway.
// Leaving bypass climbs back from wherever the count down had got to.
void BrackwellEditor::timerCallback()
{
    nudgeVst3Layout();

    const auto previous = animationFrame;

    if (isBypassed)
    {
        if (animationFrame > 0)
            --animationFrame;
    }
    else
    {
        const auto target = animationTargetFor (level->load());
        if (animationFrame < target)
            ++animationFrame;
        else if (animationFrame > target)
            --animationFrame;
    }

    if (animationFrame != previous)
        animation.setFrame (animationFrame);
}
}
