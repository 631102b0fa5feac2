/*
 * Builds the plugin window and ties its six panels to the processor. The constructor sets colours,
 * proportions and size before it starts the base's setup; the section hooks then add, place and
 * wire the panels. Parameter values travel through the sections' own attachments, while this class
 * handles the three band switches itself: the solo toggles write them and refreshFromState reads
 * them back. Impulse-response names are copied out of the processor's store under its lock.
 */
#include "products/brontak/editor/BrontakEditor.h"

#include "BrontakImageData.h"

namespace brontak
{
namespace
{
NimbralEditorForm brontakForm()
{
    // The framework widgets' table of this product, chosen before the base builds the first
    // widget that holds the palette.
    nimbral::ui::ColourPalette::selectTable (nimbral::ui::ColourPalette::Table::brontak);

    auto form = NimbralEditorForm::newerProduct();
    form.about.version = BRONTAK_VERSION_STRING;
    form.about.productImages = { NIMBRAL_EMBEDDED_FILES (BrontakImageData) };
    return form;
}
}

// The overrides below and the sections they use exist only once the base and the members are
// built, so initialiseEditor is called from this body. irFileManager is handed outputSection's
// buttons and must stay declared after it, since members are built in declaration order.
BrontakEditor::BrontakEditor (BrontakProcessor& p, std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.getParameterTree(), brontakForm(), facts),
      brontakProcessor (p),
      inputSection (p.getParameterTree()),
      trebleSection (p.getParameterTree()),
      middleSection (p.getParameterTree()),
      bassSection (p.getParameterTree()),
      outputSection (p.getParameterTree()),
      centerSection (p.getParameterTree(), getBrontakImage ("Brontak")),
      irFileManager (outputSection.cab.irButtons, p.externalIRStore)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    monoButton.onColour = (*brontakPalette)[114];
    midiMapButton.onColour = (*brontakPalette)[114];

    setTopBarFraction (topBarFractionOfHeight);
    setInitialSize (heightToWidth);
    // VST3 hosts ask the constrainer before they resize the window and are never told of a
    // size the editor corrects afterwards. A hair wider than the ratio, so that the wrapper's
    // rounding up of heights does not add a pixel.
    getConstrainer()->setFixedAspectRatio (1.00001 / (double) heightToWidth);
    initialiseEditor();
    startTimer (timerIntervalMs);
}

BrontakEditor::~BrontakEditor()
{
    // Every band is heard while no editor is open.
    brontakProcessor.trebleBandEnabled = true;
    brontakProcessor.midBandEnabled = true;
    brontakProcessor.bassBandEnabled = true;

    // JUCE does not own the default look-and-feel, so it is reset here, while the lookAndFeel
    // member still exists.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    stopTimer();
}

void BrontakEditor::paint (juce::Graphics& g)
{
    g.fillAll ((*brontakPalette)[6]);
}

void BrontakEditor::addSections()
{
    sections.clear();
    // Later children lie in front, so the centre plate comes last: it overlaps the middle and bass
    // rows.
    for (auto* section : std::initializer_list<NimbralEditorSection*> { &inputSection, &trebleSection, &middleSection,
                                                                        &bassSection, &outputSection, &centerSection })
    {
        sections.add (section);
        addAndMakeVisible (*section);
    }
}

// The three rows and the gaps between them fill the height below the top bar down to one margin
// from the bottom. At 1000 x 480, m is 9.6, t 15.36, s 140 and r 145.28, so the bass row ends at
// 470.4. The centre plate is 361.92 x 100.8 at (319.04, 269.92), centred across the window and on
// the gap above the bass row.
BrontakEditor::Layout BrontakEditor::layoutFor (float W, float H)
{
    const auto m = 0.02f * H, t = 0.032f * H, s = 0.14f * W;
    const auto r = (H - 3.0f * m - t) / 3.0f, k = 0.17f * H;
    const auto bandWidth = W - 2.0f * s - 4.0f * m;

    Layout layout;
    layout.margin = m;
    layout.input = { m, t, s, H - m - t };
    layout.treble = { 2.0f * m + s, t, bandWidth, r };
    layout.middle = { 2.0f * m + s, t + r + m, bandWidth, r };
    layout.bass = { 2.0f * m + s, t + 2.0f * r + 2.0f * m, bandWidth, r };
    layout.output = { W - m - s, t, s, H - m - t };
    layout.centre = { (W - 4.2f * k) / 2.0f - m, (t + 2.0f * r + 2.0f * m) - 1.5f * m - 0.5f * k, 2.0f * m + 4.2f * k,
                      2.0f * m + k };
    return layout;
}

void BrontakEditor::layoutSections()
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto place = [] (nimbral::ui::FloatPrecisionComponent& section, juce::Rectangle<float> area)
    {
        section.setFloatBounds (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    };

    place (inputSection, layout.input);
    place (trebleSection, layout.treble);
    place (middleSection, layout.middle);
    place (bassSection, layout.bass);
    place (outputSection, layout.output);
    // The same margin by which layoutFor widened the centre rectangle on each side, so a framed
    // plate keeps an inner area of 4.2 k x k.
    centerSection.margin = layout.margin;
    place (centerSection, layout.centre);
}

void BrontakEditor::setCallbacks()
{
    for (auto* band : std::initializer_list<BandSectionBase*> { &trebleSection, &middleSection, &bassSection })
        band->onSoloClicked = [this] { updateBandSolo(); };
}

void BrontakEditor::updateBandSolo()
{
    const auto treble = trebleSection.soloToggle.getToggleState();
    const auto middle = middleSection.soloToggle.getToggleState();
    const auto bass = bassSection.soloToggle.getToggleState();
    // With treble alone on, this is false and only treble is heard; with all three off it is true
    // and every band is heard.
    const auto all = treble == middle && middle == bass;

    brontakProcessor.trebleBandEnabled = all || treble;
    brontakProcessor.midBandEnabled = all || middle;
    brontakProcessor.bassBandEnabled = all || bass;
}

void BrontakEditor::refreshFromState()
{
    auto& p = brontakProcessor;
    // When every band is enabled the toggles may be all on or all off, and the switches cannot
    // tell which, so they are left alone. Otherwise the switches equal the toggles.
    if (! p.trebleBandEnabled.load() || ! p.midBandEnabled.load() || ! p.bassBandEnabled.load())
    {
        trebleSection.soloToggle.setToggleState (p.trebleBandEnabled.load(), juce::dontSendNotification);
        middleSection.soloToggle.setToggleState (p.midBandEnabled.load(), juce::dontSendNotification);
        bassSection.soloToggle.setToggleState (p.bassBandEnabled.load(), juce::dontSendNotification);
    }

    inputSection.updateControlStates();
    trebleSection.updateControlStates();
    outputSection.updateControlStates();

    auto& buttons = outputSection.cab.irButtons;
    for (int slot = 0; slot < irFileManager.slotCount; ++slot)
    {
        juce::String name;
        {
            // The lock covers just the copy of the name; the button and folder updates run after
            // it is released.
            const juce::ScopedLock sl (p.externalIRStore.lock);
            name = p.externalIRStore.names[slot];
        }
        buttons.setCustomIRButtonName (slot, name);
        irFileManager.refreshFolderFiles (slot);
    }

    // Runs the state handler with the state each toggle already has, since no click will do it;
    // slots without a toggle are skipped.
    for (int slot = 0; slot < buttons.slotCount; ++slot)
        if (auto* toggle = buttons.irToggles[slot])
            buttons.onIRButtonStateChanged (slot, toggle->getToggleState());
}

void BrontakEditor::timerCallback()
{
    updateTunerDisplay();
    nudgeVst3Layout();
}
}
