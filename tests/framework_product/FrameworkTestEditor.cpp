/*
 * Implements the concrete editors and the section that the framework tests run against. The
 * section and editor overrides do small, predictable work, and many also add their name to a hook
 * log from which the order of calls can be read. Construction drives the set-up: each constructor
 * passes its configuration to the base class, then starts the initialisation itself, once its own
 * overrides can be reached. After that, layout derives positions from the current size, and a
 * timer keeps the newer editor's tuner display and layout up to date.
 */
#include "FrameworkTestEditor.h"

namespace frameworkproduct
{
ControlsSection::ControlsSection (juce::AudioProcessorValueTreeState& tree, juce::StringArray& hookLog)
    : NimbralEditorSection (tree), hooks (hookLog)
{
    // Called from this constructor because virtual calls made while the base is being constructed
    // would not reach the overrides below.
    initialiseSection();
}

void ControlsSection::createComponents()
{
    hooks.add ("createComponents");
    addAndMakeVisible (gainKnob);
    addAndMakeVisible (boostSwitch);
}

void ControlsSection::setupMidiMenus()
{
    hooks.add ("setupMidiMenus");
    // Runs after createComponents(), so the menus are added later than the controls they overlap
    // and JUCE places them in front.
    registerMidiMenu (gainMenu, gainId);
    registerMidiMenu (boostMenu, boostId);
}

void ControlsSection::setMidiMenuCallbacks()
{
    hooks.add ("setMidiMenuCallbacks");
    gainKnob.onRightClick = [this] { gainMenu.setVisible (true); };
    boostSwitch.onRightClick = [this] { boostMenu.setVisible (true); };
}

void ControlsSection::setButtonCallbacks()  { hooks.add ("setButtonCallbacks"); }

void ControlsSection::createAttachments()
{
    hooks.add ("createAttachments");
    addAndAttachSlider (gainAttachment, gainKnob, gainId);
    addAndAttachButton (boostAttachment, boostSwitch, boostId);
}

void ControlsSection::layoutComponents()
{
    // Controls scale with the section: at 400 x 300 the knob sits at (40, 60) and measures 120 x
    // 180.
    const auto w = floatWidth, h = floatHeight;
    gainKnob.setFloatBounds (0.1f * w, 0.2f * h, 0.3f * w, 0.6f * h);
    boostSwitch.setFloatBounds (0.6f * w, 0.4f * h, 0.3f * w, 0.2f * h);
    // A menu shares its control's top left corner but takes its size from sectionScale: a scale of
    // 10 gives 28 x 10.
    gainMenu.setFloatBounds (0.1f * w, 0.2f * h, 2.8f * sectionScale, sectionScale);
    boostMenu.setFloatBounds (0.6f * w, 0.4f * h, 2.8f * sectionScale, sectionScale);
}

void ControlsSection::refreshFromState()    { ++refreshes; }

void ControlsSection::paintBackground (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF204060));
    g.fillRect (floatBounds);
}

void ControlsSection::paintContent (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawRect (floatBounds.reduced (2.0f));
}

//==============================================================================
FrameworkTestEditor::FrameworkTestEditor (FrameworkTestProcessor& p, std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.getParameterTree(), Form::newerProduct(), facts),
      controls (p.getParameterTree(), hookLog),
      moreControls (p.getParameterTree(), hookLog)
{
    setInitialSize (ratio);
    initialiseEditor();
    // Started last, so that the first tick finds a fully initialised editor; 33 ms is about 30
    // ticks a second.
    startTimer (33);
}

FrameworkTestEditor::~FrameworkTestEditor()
{
    stopTimer();
}

void FrameworkTestEditor::addSections()
{
    hookLog.add ("addSections");
    // The list receives addresses of members. refreshFromState() reaches sections through it, so a
    // section left out would not be refreshed.
    sections.add (&controls);
    sections.add (&moreControls);
    addAndMakeVisible (controls);
    addAndMakeVisible (moreControls);
}

void FrameworkTestEditor::layoutSections()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto top = h * topBarFraction;
    controls.setFloatBounds (0.0f, top, 0.5f * w, h - top);
    moreControls.setFloatBounds (0.5f * w, top, 0.5f * w, h - top);
}

void FrameworkTestEditor::setCallbacks()     { hookLog.add ("setCallbacks"); }
void FrameworkTestEditor::onPopupsClosed()   { hookLog.add ("onPopupsClosed"); }

void FrameworkTestEditor::refreshFromState()
{
    hookLog.add ("refreshFromState");
    for (auto* section : sections)
        section->refreshFromState();
}

void FrameworkTestEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF101010));
}

void FrameworkTestEditor::timerCallback()
{
    updateTunerDisplay();
    nudgeVst3Layout();
}

//==============================================================================
NimbralEditorForm olderTestForm()
{
    auto form = NimbralEditorForm::olderProduct();
    form.tuner.tunerPitchParameterId = tunerPitchId;
    return form;
}

OlderFormTestEditor::OlderFormTestEditor (FrameworkTestProcessor& p, Form form, std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.getParameterTree(), std::move (form), facts)
{
    // The ratio is height over width, which the size below matches: 600 / 1200 = 0.5.
    setAspectRatio (0.5f);
    setSize (1200, 600);
    connectCallbacks();
    initialise();
}

void OlderFormTestEditor::layoutHeaderButtons()
{
    hookLog.add ("layoutHeaderButtons");
    // At a height of 600, h is 30: the buttons are 90 x 30 and start at x = 10, 115, 220 and 325,
    // leaving gaps of 15.
    const auto h = 0.05f * (float) getHeight();
    aboutButton.setFloatBounds (10.0f, 0.0f, 3.0f * h, h);
    tunerButton.setFloatBounds (10.0f + 3.5f * h, 0.0f, 3.0f * h, h);
    manualButton.setFloatBounds (10.0f + 7.0f * h, 0.0f, 3.0f * h, h);
    settingsButton.setFloatBounds (10.0f + 10.5f * h, 0.0f, 3.0f * h, h);
}
}
