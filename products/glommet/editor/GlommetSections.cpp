/*
 * Builds the editor's panels. Constructors add the controls, bind them to parameters where there
 * are any, and set up labels and clicks; layoutComponents later turns the size stored by the base
 * into pixel bounds. The drive-model and response groups share one pattern: four buttons write 1
 * to 4 into an invisible knob, its attachment passes that to the parameter, and a change of the
 * parameter comes back through the knob to light the right button. Destructors release attachments
 * and looks while the controls are still alive.
 */
#include "products/glommet/editor/GlommetSections.h"

#include "products/glommet/GlommetParameters.h"

namespace glommet
{
namespace
{
template <typename Attachment, typename Control>
void attach (std::unique_ptr<Attachment>& slot, juce::AudioProcessorValueTreeState& tree, const char* id, Control& control)
{
    // The old attachment goes before the new one is built; plain assignment would build first and
    // leave both listening to the control for a moment.
    slot.reset();
    // An ID the tree does not know leaves the slot null: the control still moves but drives no
    // parameter.
    if (tree.getParameter (id) != nullptr)
        slot = std::make_unique<Attachment> (tree, id, control);
}

/** A square knob of side k centred on ([x], [y]). */
void placeKnob (juce::Component& knob, float x, float y, int k)
{
    // The centre loses its fraction before half the side is taken off, which can shift the result
    // by a pixel: x 100.7 with k 51 gives 100 - 25.5 = 74.5, so 74, where the full centre would
    // give 75.
    knob.setBounds ((int) ((float) (int) x - (float) k * 0.5f), (int) ((float) (int) y - (float) k * 0.5f), k, k);
}

// List order is stacking order: a later child is drawn over an earlier one and gets the mouse
// first where they overlap.
void addAndShow (juce::Component& parent, std::initializer_list<juce::Component*> children)
{
    for (auto* child : children)
        parent.addAndMakeVisible (*child);
}
}

//==============================================================================
InputSection::InputSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree)
{
    // Virtual calls made here reach this class's own overrides, not those of a class derived from
    // it. The attachments come first, so the knobs already have their parameters' ranges and
    // values when the labels are linked.
    createAttachments();
    addAndStyleComponents();
    linkValueLabels();
}

InputSection::~InputSection()
{
    // Member destructors run after this body, so resetting here ends the attachments while the
    // knobs they listen to still exist, whatever the order of declaration.
    inputAttachment.reset();
    xoverAttachment.reset();
}

void InputSection::createAttachments()
{
    attach (inputAttachment, parameters, ParameterIDs::inputGain, inputKnob);
    attach (xoverAttachment, parameters, ParameterIDs::splitFrequency, xoverKnob);
}

void InputSection::addAndStyleComponents()
{
    // Each knob after its labels: it lies above them and receives the mouse.
    addAndShow (*this, { &inputCaption, &inputValue, &inputUnit, &inputKnob, &xoverCaption, &xoverValue, &xoverUnit, &xoverKnob });
}

void InputSection::linkValueLabels()
{
    connectValueLabels (inputKnob, inputValue, inputUnit);
    connectValueLabels (xoverKnob, xoverValue, xoverUnit);
}

void InputSection::layoutComponents()
{
    const auto W = width, H = height, CX = centreX;
    const auto c = 0.045f * H;
    const auto k = (int) (0.92f * W);
    // From a knob's centre up to its caption's: the knob's radius, half of 0.92 W, plus 0.7 of a
    // caption height. With W 100 and H 500, c is 22.5 and d is 46 + 15.75 = 61.75, so the input
    // caption is centred at y 63 and the knob's top edge is at 79.
    const auto d = 0.46f * W + 0.7f * c;

    inputCaption.placeCentred ((int) CX, (int) (0.25f * H - d), (int) (0.9f * W), (int) c);
    placeKnob (inputKnob, CX, (float) (int) (0.25f * H), k);
    xoverCaption.placeCentred ((int) CX, (int) (0.8f * H - d), (int) (0.9f * W), (int) c);
    placeKnob (xoverKnob, CX, (float) (int) (0.8f * H), k);

    // Each label is placed relative to the component passed in, so the order has to be knob,
    // value, unit.
    inputValue.placeOnKnob (inputKnob, false);
    inputUnit.placeBesideValueLabel (inputValue);
    xoverValue.placeOnKnob (xoverKnob, false);
    xoverUnit.placeBesideValueLabel (xoverValue);
}

//==============================================================================
TrebleSection::TrebleSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree),
      driveDots { &drive1, &drive2, &drive3, &drive4 },
      impulseResponseButtons { &ir610, &ir412, &ir810, &irCustom }
{
    // The callbacks come last, so the values that the attachments give the two invisible knobs
    // here light no dot or response button. refreshButtons brings both groups into line with the
    // knobs.
    createAttachments();
    addAndStyleComponents();
    linkValueLabels();
    setCallbacks();
}

TrebleSection::~TrebleSection()
{
    // Two loops, because a braced list needs a single pointer type and the knobs' attachments
    // differ in type from the buttons'. Together they cover the eleven slots that
    // createAttachments fills.
    for (auto* slot : { &driveAttachment, &mixAttachment, &driveModelAttachment, &lowAttachment, &midAttachment,
                        &highAttachment, &impulseResponseAttachment })
        slot->reset();
    for (auto* slot : { &hotAttachment, &meltAttachment, &bruteAttachment, &hqAttachment })
        slot->reset();

    // Mirrors the setLookAndFeel calls in addAndStyleComponents: a control given a look there must
    // be listed here too, since JUCE asserts when a look-and-feel is destroyed while a component
    // still refers to it.
    for (auto* c : std::initializer_list<juce::Component*> { &driveKnob, &mixKnob, &meltButton, &bruteButton, &ir610,
                                                             &ir412, &ir810, &irCustom, &loadButton, &drive1, &drive2,
                                                             &drive3, &drive4 })
        c->setLookAndFeel (nullptr);
}

void TrebleSection::createAttachments()
{
    namespace id = ParameterIDs;
    attach (driveAttachment, parameters, id::trebleGain, driveKnob);
    attach (hotAttachment, parameters, id::hotDrive, hotButton);
    attach (mixAttachment, parameters, id::trebleMix, mixKnob);
    // The dots have no attachments of their own. This knob carries the parameter for them, as
    // impulseResponseKnob does for the response buttons.
    attach (driveModelAttachment, parameters, id::driveModel, driveModelKnob);
    attach (lowAttachment, parameters, id::toneLow, lowKnob);
    attach (midAttachment, parameters, id::toneMid, midKnob);
    attach (highAttachment, parameters, id::toneHigh, highKnob);
    attach (meltAttachment, parameters, id::meltDrive, meltButton);
    attach (bruteAttachment, parameters, id::bruteDrive, bruteButton);
    attach (hqAttachment, parameters, id::hQValue, hqButton);
    attach (impulseResponseAttachment, parameters, id::iRValue, impulseResponseKnob);
}

void TrebleSection::addAndStyleComponents()
{
    driveKnob.setLookAndFeel (&cyberLook);
    mixKnob.setLookAndFeel (&blenderLook);
    for (auto* b : std::initializer_list<juce::Component*> { &meltButton, &bruteButton, &ir610, &ir412, &ir810, &irCustom, &loadButton })
        b->setLookAndFeel (&cyberCustomLook);
    for (auto* dot : driveDots)
        dot->setLookAndFeel (&driveDotLook);

    addAndShow (*this, { &driveCaption, &driveValue, &driveKnob, &hotButton, &mixCaption, &mixValue, &mixUnit });
    mixUnit.tight = true;
    addAndShow (*this, { &mixKnob, &drive1, &drive2, &drive3, &drive4 });
    // Added without being made visible: it is there to hold a value and tie the dots to the
    // parameter, not to be turned with the mouse.
    addChildComponent (driveModelKnob);
    addAndShow (*this, { &lowCaption, &lowValue, &lowKnob, &midCaption, &midValue, &midKnob, &highCaption, &highValue, &highKnob });
    addAndShow (*this, { &meltButton, &bruteButton, &hqButton, &ir610, &ir412, &ir810, &irCustom, &loadButton });
    addChildComponent (impulseResponseKnob);
    addAndShow (*this, { &soloButton });
}

void TrebleSection::linkValueLabels()
{
    connectValueLabel (driveKnob, driveValue);
    connectValueLabels (mixKnob, mixValue, mixUnit);
    // The tone knobs pass their captions as well, because caption and value lie on the same spot
    // of the knob. The drive caption sits above its knob and is not involved.
    connectKnobLabels (lowKnob, lowValue, lowCaption);
    connectKnobLabels (midKnob, midValue, midCaption);
    connectKnobLabels (highKnob, highValue, highCaption);
}

void TrebleSection::setCallbacks()
{
    soloButton.onClick = [this] { onSoloClicked(); };

    for (int n = 1; n <= 4; ++n)
    {
        // n is captured by value, as the lambda outlives the loop variable. Models and responses
        // count from 1, the arrays from 0.
        driveDots[(size_t) n - 1]->onClick = [this, n]
        {
            // The knob's value changes at once (its attachment follows on the message loop),
            // so the group shows the clicked dot on even when it already was.
            driveModelKnob.setValue ((double) n, juce::sendNotificationAsync);
            updateDriveModelButtons();
        };

        impulseResponseButtons[(size_t) n - 1]->onClick = [this, n]
        {
            // A click calls onImpulseResponseSelected at once, while onImpulseResponseChanged
            // follows later through the knob's onValueChange, and only if the value really
            // changed. Clicking the response that is already chosen therefore reports a selection
            // but no change.
            impulseResponseKnob.setValue ((double) n, juce::sendNotificationAsync);
            updateImpulseResponseButtons();
            onImpulseResponseSelected (n);
        };
    }

    // Covers the changes that do not start with a click, such as a new parameter value arriving
    // through the attachment.
    driveModelKnob.onValueChange = [this] { updateDriveModelButtons(); };
    impulseResponseKnob.onValueChange = [this]
    {
        updateImpulseResponseButtons();
        onImpulseResponseChanged();
    };
    loadButton.onClick = [this] { onLoadCustomImpulseResponse(); };
}

namespace
{
// Lights the button whose 1-based position equals the value and turns the other three off. A value
// of 3 lights index 2; one that truncates to a number outside 1 to 4 leaves the whole group dark.
// No notification is sent, because it would run the buttons' onClick handlers, which write to the
// knob again.
void turnOnOnly (const std::array<GlommetToggleButton*, 4>& group, double value)
{
    const auto n = (int) value;
    for (int i = 0; i < 4; ++i)
        group[(size_t) i]->setToggleState (i + 1 == n, juce::dontSendNotification);
}
}

void TrebleSection::updateDriveModelButtons()
{
    turnOnOnly (driveDots, driveModelKnob.getValue());
}

void TrebleSection::updateImpulseResponseButtons()
{
    turnOnOnly (impulseResponseButtons, impulseResponseKnob.getValue());
}

void TrebleSection::setCustomImpulseResponseName (const juce::String& fileName)
{
    // The match is case-sensitive and cuts at the first ".wav": "Cab.wav" becomes "Cab", while
    // "Cab.WAV" keeps its ending.
    irCustom.setName (fileName.isEmpty() ? juce::String ("CUSTOM") : fileName.upToFirstOccurrenceOf (".wav", false, false));
    // Needed because setName alone does not redraw a component.
    irCustom.repaint();
}

void TrebleSection::setCustomButtonName (const juce::String& text)
{
    // Takes the text as it is: no ending is cut off, and empty text does not fall back to
    // "CUSTOM".
    irCustom.setName (text);
    irCustom.repaint();
}

void TrebleSection::refreshButtons (const juce::String& fileName)
{
    setCustomImpulseResponseName (fileName);
    updateDriveModelButtons();
    updateImpulseResponseButtons();
}

void TrebleSection::layoutComponents()
{
    const auto W = width, H = height, CX = centreX;

    // Drive.
    const auto k = (int) (0.78f * H);
    // Left margin plus the knob's radius. With W 700 and H 200, fx is 14 + 78 = 92 and the knob
    // covers x 14 to 170 and y 36 to 192.
    const auto fx = 0.02f * W + 0.39f * H;
    placeKnob (driveKnob, fx, 0.57f * H, k);
    driveCaption.placeCentred ((int) fx, (int) (0.09f * H), (int) (0.8f * H), (int) (0.1f * H));
    driveValue.placeOnKnob (driveKnob, false);
    hotButton.setBounds ((int) (0.04f * H), (int) (0.04f * H), (int) (0.16f * H), (int) (0.08f * H));

    // Mix.
    const auto mx = (float) (int) (0.39f * H + fx + 0.025f * H);
    // The mix knob's square overlaps the lower right corner of the drive knob's: with W 700 and H
    // 200 it starts at x 155, while the drive knob ends at 170. It must therefore be added after
    // the drive knob to receive the mouse there.
    placeKnob (mixKnob, mx, (float) (int) (H - 0.125f * H), (int) (0.2f * H));
    mixCaption.placeCentred ((int) mx, (int) (H - 0.225f * H - 0.65f * 0.055f * H), (int) (2.2f * 0.055f * H),
                             (int) (0.055f * H));
    mixValue.placeOnKnob (mixKnob, true);
    mixUnit.placeBesideValueLabel (mixValue);

    // Drive-model dots over the drive knob, model 4 leftmost.
    const auto s = (int) (0.065f * H);
    // Distance between dot centres. Starting 1.5 steps left of fx spreads the four evenly about
    // the knob: with fx 92 and H 200, q is 39 and the centres fall at 33, 72, 111 and 150.
    const auto q = 0.195f * H;
    // The dots' centre line works out at 0.1675 H, just above the knob's top edge at 0.18 H. Their
    // lower halves reach into the knob's square, so they too have to lie above it in the child
    // order.
    const auto top = (int) (0.57f * H - 0.39f * H + 0.5f * 0.065f * H - 0.045f * H) - s / 2;
    GlommetToggleButton* const row[] { &drive4, &drive1, &drive2, &drive3 };
    for (int j = 0; j < 4; ++j)
        row[j]->setBounds ((int) (fx - 1.5f * q + (float) j * q) - s / 2, top, s, s);

    // Tone: caption and value share each knob's centre.
    const auto t = (int) (0.4f * H);
    const auto toneY = (float) (int) (0.25f * H);
    // Neighbouring centres are one knob side plus 0.04 W apart, which leaves 0.04 W between the
    // knobs: with W 700 and H 200 the centres are 242, 350 and 458.
    const float toneX[] { (float) (int) (CX - 0.4f * H - 0.04f * W), (float) (int) CX, (float) (int) (CX + 0.4f * H + 0.04f * W) };
    NimbralKnob* const toneKnobs[] { &lowKnob, &midKnob, &highKnob };
    GlommetLabel* const toneCaptions[] { &lowCaption, &midCaption, &highCaption };
    GlommetValueLabel* const toneValues[] { &lowValue, &midValue, &highValue };
    for (int i = 0; i < 3; ++i)
    {
        placeKnob (*toneKnobs[i], toneX[i], toneY, t);
        // Read back from the knob's bounds and not from toneX, so that the caption follows the
        // knob's whole-pixel position.
        const auto centre = toneKnobs[i]->getBounds().getCentre();
        placeCentredWithFont (*toneCaptions[i], centre.x, centre.y, (int) (0.32f * H), (int) (0.06f * H), fonts->withHeight (1, 1.0f));
        toneValues[i]->placeOnKnob (*toneKnobs[i], false);
    }

    // MELT and BRUTE.
    const auto o = (int) (0.525f * H);
    const auto bh = (int) (0.15f * H);
    const auto by = (int) (0.62f * H) - bh / 2;
    // Half the distance between the two button centres: half a button width plus 0.01 W, so the
    // buttons stand 0.02 W apart, evenly about the middle.
    const auto p = (0.02f * W + 0.525f * H) * 0.5f;
    meltButton.setBounds ((int) (CX - p - (float) o * 0.5f), by, o, bh);
    bruteButton.setBounds ((int) (CX + p - (float) o * 0.5f), by, o, bh);

    // HQ, centred on the middle, its vertical centre at the drive knob's size.
    const auto hw = (int) (0.12f * H), hh = (int) (0.08f * H);
    hqButton.setBounds ((int) (CX - (float) hw * 0.5f), (int) ((float) k - (float) hh * 0.5f), hw, hh);

    // The response column; "610" stops short of the solo toggle.
    const auto m = 0.07f * H;
    const auto bw = 0.22f * W;
    const auto left = (int) (W - m - bw);
    const auto rh = (int) (0.155f * H);
    // The step from one row to the next: a third, nearly, of the height left over by margins and
    // rows, plus one row. With H 200 that is 48 x 0.33 + 31 = 46.84, giving tops at 14, 60, 107
    // and 154; the last row ends at 185, just inside the margin at 186.
    const auto a = (H - 2.0f * m - 4.0f * 0.155f * H) * 0.33f + 0.155f * H;
    const auto rowTop = [m, a] (int i) { return (int) (m + (float) i * a); };
    // The right edge falls at W - 0.16 H and the solo toggle starts at W - 0.135 H, which keeps
    // 0.025 H free between them.
    ir610.setBounds (left, rowTop (0), (int) (bw - 0.09f * H), rh);
    ir412.setBounds (left, rowTop (1), (int) bw, rh);
    ir810.setBounds (left, rowTop (2), (int) bw, rh);
    irCustom.setBounds (left, rowTop (3), (int) (0.14f * W), rh);
    // What remains of the column beside the custom button after a gap of 0.08 of the column width.
    // The load button is then set from the right margin, so its right edge lines up with the rows
    // above.
    const auto pw = bw - 0.14f * W - 0.08f * bw;
    loadButton.setBounds ((int) (W - m - pw), rowTop (3), (int) pw, rh);

    const auto side = (int) (0.11f * H);
    soloButton.setBounds ((int) (W - 0.025f * H - 0.11f * H), (int) (0.025f * H), side, side);
}

//==============================================================================
BassSection::BassSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree)
{
    createAttachments();
    addAndStyleComponents();
    linkValueLabels();
    setCallbacks();
}

BassSection::~BassSection()
{
    // The attachments end before the looks are removed, and both happen while the knobs exist.
    bassAttachment.reset();
    growlAttachment.reset();
    bassKnob.setLookAndFeel (nullptr);
    growlKnob.setLookAndFeel (nullptr);
}

void BassSection::createAttachments()
{
    attach (bassAttachment, parameters, ParameterIDs::bassGain, bassKnob);
    attach (growlAttachment, parameters, ParameterIDs::bassGrowl, growlKnob);
}

void BassSection::addAndStyleComponents()
{
    bassKnob.setLookAndFeel (&cyberLook);
    growlKnob.setLookAndFeel (&cyberLook);
    addAndShow (*this, { &bassCaption, &bassValue, &bassKnob, &growlCaption, &growlValue, &growlKnob, &soloButton });
}

void BassSection::linkValueLabels()
{
    connectValueLabel (bassKnob, bassValue);
    connectKnobLabels (growlKnob, growlValue, growlCaption);
}

void BassSection::setCallbacks()
{
    soloButton.onClick = [this] { onSoloClicked(); };
}

void BassSection::layoutComponents()
{
    const auto W = width, H = height;
    const auto k = (int) (0.78f * H);
    const auto r = 0.39f * H, e = 0.02f * W, f = 0.1f * H;

    // The caption stands on the knob's top edge: the offset is the radius, half the caption height
    // and a sliver of 0.01 f. With H 200 that is 110 - (0.2 + 78 + 10), so the centre is at 21 and
    // the knob starts at 32.
    bassCaption.placeCentred ((int) (r + e), (int) (0.55f * H - (0.01f * f + r + 0.5f * f)), (int) (8.0f * f), (int) f);
    placeKnob (bassKnob, (float) (int) (r + e), (float) (int) (0.55f * H), k);
    // Mirrors the bass knob: the same margin and radius, measured from the right edge.
    placeKnob (growlKnob, (float) (int) (W - e - r), (float) (int) (0.55f * H), k);
    bassValue.placeOnKnob (bassKnob, false);

    // Unlike the bass caption, the growl caption shares its knob's centre with the value, which is
    // why linkValueLabels hands both labels to connectKnobLabels.
    const auto centre = growlKnob.getBounds().getCentre();
    placeCentredWithFont (growlCaption, centre.x, centre.y, (int) (0.8f * 0.78f * H), (int) (0.12f * 0.78f * H),
                          fonts->withHeight (1, 1.0f));
    growlValue.placeOnKnob (growlKnob, false);

    const auto side = (int) (0.11f * H);
    soloButton.setBounds ((int) (W - 0.025f * H - 0.11f * H), (int) (0.025f * H), side, side);
}

//==============================================================================
OutputSection::OutputSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree)
{
    createAttachments();
    addAndStyleComponents();
    linkValueLabels();
}

OutputSection::~OutputSection()
{
    blendAttachment.reset();
    slamAttachment.reset();
    outAttachment.reset();
    // Needed for all three controls, as each was given a look in addAndStyleComponents.
    blendKnob.setLookAndFeel (nullptr);
    slamFader.setLookAndFeel (nullptr);
    outFader.setLookAndFeel (nullptr);
}

void OutputSection::createAttachments()
{
    attach (blendAttachment, parameters, ParameterIDs::blend, blendKnob);
    attach (slamAttachment, parameters, ParameterIDs::slam, slamFader);
    attach (outAttachment, parameters, ParameterIDs::outputLevel, outFader);
}

void OutputSection::addAndStyleComponents()
{
    blendKnob.setLookAndFeel (&blenderLook);
    slamFader.setLookAndFeel (&limiterLook);
    // Set explicitly; without it the fader would take the look of its parents or JUCE's default.
    outFader.setLookAndFeel (&baseLook);
    addAndShow (*this, { &blendCaption, &blendValue, &blendUnit, &blendKnob, &slamCaption, &slamValue, &slamUnit, &slamFader,
                         &outCaption, &outValue, &outUnit, &outFader });
}

void OutputSection::linkValueLabels()
{
    connectValueLabels (blendKnob, blendValue, blendUnit);
    connectValueLabels (slamFader, slamValue, slamUnit);
    connectValueLabels (outFader, outValue, outUnit);
}

void OutputSection::layoutComponents()
{
    const auto W = width, H = height, CX = centreX;
    const auto c = 0.045f * H;
    const auto captionWidth = (int) (0.9f * W), captionHeight = (int) c;
    const auto g = 0.11f * W * 0.75f;

    blendCaption.placeCentred ((int) CX, (int) (0.25f * H - (0.46f * W + 0.7f * c)), captionWidth, captionHeight);
    placeKnob (blendKnob, CX, (float) (int) (0.25f * H), (int) (0.92f * W));
    blendValue.placeOnKnob (blendKnob, false);
    blendUnit.placeBesideValueLabel (blendValue);

    const auto fw = (int) (0.11f * W), fh = (int) (0.45f * H);
    const auto top = (int) (0.75f * H) - fh / 2;
    // The faders are centred on 0.75 H and 0.45 H tall, so their top edge is 0.225 H higher; the
    // captions' centre lies another 0.7 of a caption height above that.
    const auto captionY = (int) (0.75f * H - (0.225f * H + 0.7f * c));

    // The fader captions are pushed outwards by three quarters of a fader width.
    slamCaption.placeCentred ((int) (0.37f * W - g), captionY, captionWidth, captionHeight);
    slamFader.setBounds ((int) (0.37f * W) - fw / 2, top, fw, fh);
    slamValue.placeBesideFader (slamFader, false, 0.7f * c);
    slamUnit.placeBesideValueLabel (slamValue);

    outCaption.placeCentred ((int) (g + 0.64f * W), captionY, captionWidth, captionHeight);
    outFader.setBounds ((int) (0.64f * W) - fw / 2, top, fw, fh);
    outValue.placeBesideFader (outFader, true, 0.7f * c);
    outUnit.placeBesideValueLabel (outValue);
}

//==============================================================================
CenterSection::CenterSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree),
      wordmark (SharedDrawings()->createCopy (Drawing::wordmark))
{
    createAttachments();
    // The wordmark is this section's own copy, so replacing its colours in place leaves the shared
    // drawings as they are.
    recolourWordmark();
    knob.setLookAndFeel (&iconLook);
    addAndMakeVisible (knob);
    drawOutline = true;
}

CenterSection::~CenterSection()
{
    attachment.reset();
    knob.setLookAndFeel (nullptr);
}

void CenterSection::recolourWordmark()
{
    // Without a drawing the section still works: paintContent makes the same test and paints
    // nothing.
    if (wordmark == nullptr)
        return;
    // The swaps run one after the other on the same drawable, so entry 8 must not be pure white,
    // or the second swap would recolour the letters as well.
    wordmark->replaceColour (juce::Colours::black, colours[8]);
    wordmark->replaceColour (juce::Colours::white, colours[2]);
}

void CenterSection::createAttachments()
{
    attach (attachment, parameters, ParameterIDs::glommetGain, knob);
}

void CenterSection::addAndStyleComponents()
{
    recolourWordmark();
    knob.setLookAndFeel (&iconLook);
    addAndMakeVisible (knob);
}

void CenterSection::layoutComponents()
{
    // Sized from the height alone, so a wider section gives the knob more room at its sides but
    // does not enlarge it.
    placeKnob (knob, centreX, centreY, (int) (0.78f * height));
}

juce::Rectangle<float> CenterSection::wordmarkArea() const
{
    // A box of 0.85 W by 0.95 H about the section's centre. It is a limit, not the drawn size, as
    // drawFitted keeps the aspect ratio.
    return { centreX - 0.425f * width, centreY - 0.475f * height, 0.85f * width, 0.95f * height };
}

void CenterSection::paintContent (juce::Graphics& g)
{
    if (wordmark != nullptr)
        drawFitted (g, *wordmark, wordmarkArea());
}

//==============================================================================
PresetsSection::PresetsSection (juce::AudioProcessorValueTreeState& tree)
    : GlommetSection (tree)
{
    addAndStyleComponents();
    drawOutline = true;
    setCallbacks();
    // Starts disabled, so a mouse click on it does not reach onDeleteClicked until it has been
    // enabled.
    deleteButton.setEnabled (false);
}

PresetsSection::~PresetsSection()
{
    // The same four buttons that addAndStyleComponents gives buttonsLook; a fifth would have to
    // join both lists.
    for (auto* b : { &previousButton, &nextButton, &saveButton, &deleteButton })
        b->setLookAndFeel (nullptr);
}

void PresetsSection::addAndStyleComponents()
{
    for (auto* b : { &previousButton, &nextButton, &saveButton, &deleteButton })
        b->setLookAndFeel (&buttonsLook);
    addAndShow (*this, { &presetList, &previousButton, &nextButton, &saveButton, &deleteButton });
}

void PresetsSection::setCallbacks()
{
    saveButton.onClick = [this] { onSaveClicked(); };
    deleteButton.onClick = [this] { onDeleteClicked(); };
    previousButton.onClick = [this] { onPreviousClicked(); };
    nextButton.onClick = [this] { onNextClicked(); };
}

void PresetsSection::layoutComponents()
{
    const auto W = width, H = height, CX = centreX, CY = centreY, B = borderThickness;
    // The height inside the outline; button size, gap and list height derive from it, so the bar
    // scales as one.
    const auto ih = H - 2.0f * B;
    const auto bs = 0.75f * ih;
    const auto gap = (ih - bs) * 0.5f;
    // Two buttons on each side, with three gaps a side, take their share and the list gets the
    // rest. With W 600, H 42 and B 1: ih 40, bs 30, gap 5 and cw = 600 - 2 - 120 - 30 = 448. The
    // list covers x 76 to 524; the buttons start at 6, 41, 529 and 564, which leaves 5 pixels
    // between neighbours and at the ends.
    const auto cw = W - 2.0f * B - 4.0f * bs - 6.0f * gap;

    presetList.setBounds ((int) (CX - cw * 0.5f), (int) (CY - 0.85f * ih * 0.5f), (int) cw, (int) (0.85f * ih));

    const auto s = (int) bs;
    const auto top = (int) CY - s / 2;
    const auto step = gap + bs;
    deleteButton.setBounds ((int) (B + gap), top, s, s);
    previousButton.setBounds ((int) (B + gap + step), top, s, s);
    const auto nextLeft = W - B - 2.0f * step;
    nextButton.setBounds ((int) nextLeft, top, s, s);
    saveButton.setBounds ((int) (nextLeft + step), top, s, s);
}
}
