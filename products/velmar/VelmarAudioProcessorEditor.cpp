#include "products/velmar/VelmarAudioProcessorEditor.h"

#include "products/velmar/VelmarImages.h"

namespace
{
NimbralEditorForm velmarForm()
{
    // The older widget generation's colours: chosen here, before the base builds the first
    // widget that holds the palette.
    nimbral::ui::ColourPalette::selectTable (nimbral::ui::ColourPalette::Table::older);

    auto form = NimbralEditorForm::olderWithoutTuner();
    form.about.version = VELMAR_VERSION_STRING;
    form.about.productImages = { velmar::embeddedImages() };
    return form;
}
}

VelmarAudioProcessorEditor::VelmarAudioProcessorEditor (VelmarAudioProcessor& p, std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.parameters, velmarForm(), facts),
      velmarProcessor (p),
      backgroundImage (velmar::getBackgroundImage ("background")),
      bandFaders { &fader31, &fader63, &fader125, &fader250, &fader500, &fader1k, &fader2k, &fader4k, &fader8k, &fader16k },
      inputFeed { p.inputPeak, p.inputNewPeak, inputMeter },
      outputFeed { p.outputPeak, p.outputNewPeak, outputMeter }
{
    setAspectRatio (heightToWidth);

    // Read before the limits are set: setting them lays out, and layouts store the size.
    const auto width = openingWidth (velmarProcessor.editorWidth.load(), minimumWidth, maximumWidth, maximumHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // VST3 hosts ask the constrainer before they resize the window; JUCE's wrapper never tells
    // them of a size the editor corrects by itself afterwards. The wrapper rounds the height up
    // (in floats): the ratio is a hair wider so that a whole height such as 397 for a width of
    // 1000 does not come back as 398.
    getConstrainer()->setFixedAspectRatio (1.00001 / (double) heightToWidth);
    setSize (width, (int) ((float) width * heightToWidth));

    auto& tree = parameters;
    standbyAttachment = std::make_unique<ButtonAttachment> (tree, velmar::onParameterID, standbyButton);
    driveAttachment = std::make_unique<SliderAttachment> (tree, velmar::driveParameterID, driveKnob);
    outputAttachment = std::make_unique<SliderAttachment> (tree, velmar::outLevelParameterID, outputKnob);

    for (size_t band = 0; band < bandFaders.size(); ++band)
        if (tree.getParameter (velmar::bandParameterIDs[band]) != nullptr)
            bandAttachments[band] = std::make_unique<SliderAttachment> (tree, velmar::bandParameterIDs[band], *bandFaders[band]);

    for (auto* control : std::initializer_list<juce::Component*> { &inputMeter, &outputMeter, &standbyButton, &driveKnob, &outputKnob })
        addAndMakeVisible (*control);
    for (auto* fader : bandFaders)
        addAndMakeVisible (*fader);

    initialise();
    startTimer (timerIntervalMs);

    for (auto* meter : { &inputMeter, &outputMeter })
        meter->setLampOn (standbyButton.getToggleState());
}

VelmarAudioProcessorEditor::~VelmarAudioProcessorEditor()
{
    stopTimer();
}


//==============================================================================
void VelmarAudioProcessorEditor::layoutHeaderButtons()
{
    const auto unit = 0.045f * (float) getHeight();
    const auto buttonHeight = 0.85f * unit;
    const auto margin = (unit - buttonHeight) / 2.0f;

    aboutButton.setFloatBounds (margin, margin, 2.5f * buttonHeight, buttonHeight);

    if (isStandalone)
        settingsButton.setFloatBounds (margin + 3.05f * buttonHeight, margin, 3.0f * buttonHeight, buttonHeight);
}

void VelmarAudioProcessorEditor::layoutContent()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const auto meterHeight = 0.278f * h;
    const auto meterWidth = 2.254f * meterHeight;
    inputMeter.setFloatBounds (0.172f * w, 0.069f * h, meterWidth, meterHeight);
    outputMeter.setFloatBounds (w - 0.172f * w - meterWidth, 0.069f * h, meterWidth, meterHeight);

    const auto knobSize = 0.29f * h;
    driveKnob.setFloatBounds (0.039f * w, 0.509f * h, knobSize, knobSize);
    outputKnob.setFloatBounds (w - 0.039f * w - knobSize, 0.509f * h, knobSize, knobSize);

    const auto standbyHeight = 0.155f * h;
    standbyButton.setFloatBounds (0.0785f * w, 0.0945f * h, 0.576f * standbyHeight, standbyHeight);

    const auto faderWidth = 0.0155f * w;
    for (size_t band = 0; band < bandFaders.size(); ++band)
        bandFaders[band]->setFloatBounds (0.199f * w + (float) band * 0.0652f * w, 0.475f * h, faderWidth, 9.667f * faderWidth);
}

void VelmarAudioProcessorEditor::layoutFinished()
{
    velmarProcessor.editorWidth = getWidth();
    velmarProcessor.editorHeight = getHeight();
}

void VelmarAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

//==============================================================================
void VelmarAudioProcessorEditor::timerCallback()
{
    const auto on = standbyButton.getToggleState();
    for (auto* meter : { &inputMeter, &outputMeter })
        if (meter->lampOn != on)
            meter->setLampOn (on);

    if (velmarProcessor.isSuspended())
    {
        inputMeter.setLevel (0.0f);
        outputMeter.setLevel (0.0f);
        return;
    }

    inputFeed.tick();
    outputFeed.tick();
}

void VelmarAudioProcessorEditor::MeterFeed::tick()
{
    // The flag is cleared before the peak is taken: a peak the audio thread raises between
    // the two is taken now, and the flag it leaves set only brings an empty peak next time.
    // Taken the other way round, such a peak could stay behind without its flag, and the
    // audio thread, which only ever raises the peak, would hide quieter sound behind it.
    if (newPeak.exchange (false))
    {
        if (const auto level = peak.exchange (0.0f); level > 0.0f)
        {
            silentTicks = 0;
            meter.setLevel (level);
            return;
        }
    }

    // The audio thread raises no peak in digital silence (nor when the host stops calling
    // it): after a quarter of a second of that the needle falls back to rest.
    silentTicks = juce::jmin (silentTicks + 1, silentTicksBeforeRest);

    if (silentTicks >= silentTicksBeforeRest)
        meter.setLevel (0.0f);
    else
        meter.step();
}
