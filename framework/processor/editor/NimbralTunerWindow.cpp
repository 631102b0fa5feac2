/*
 * Turns detected frequencies into the nearest note and its deviation and draws them as a name, a
 * needle, a colour and an arrow. setFrequency converts the pitch through NimbralTunerNote::of,
 * stores the result and asks for a repaint; a pitch that cannot be converted counts as a silent
 * tick, and enough of those in a row make the display idle. layoutContent builds the paths and the
 * gradient from the float bounds, and paint combines them with the stored note state.
 */
#include "framework/processor/editor/NimbralTunerWindow.h"

#include <cmath>

namespace
{
// Framework palette entries and font-set roles of the tuner.
constexpr int toggleOnTextEntry = 0;
constexpr int bodyEntry = 2;
constexpr int titleEntry = 85;
constexpr int dimEntry = 86;
constexpr int switchEntry = 87;
// The first of six consecutive entries, 94 to 99, which refreshColours copies into
// deviationColours.
constexpr int firstDeviationEntry = 94;

constexpr int noteFont = 0;
constexpr int tunerCaptionFont = 2;
constexpr int titleFont = 5;
constexpr int switchFont = 11;

/** The hexagons of the scale and the note box lie almost flat, a corner at either side. */
constexpr float hexagonStartAngle = 0.51836f;

/** A chevron whose tip is at (tipX, y); it opens to the right for pointsLeft, else to the
    left. Arms of `length` at 59.4 degrees above and below the horizontal, `thickness`
    measured horizontally. */
juce::Path makeChevron (float tipX, float y, float length, float thickness, bool pointsLeft)
{
    const auto angle = juce::degreesToRadians (59.4f);
    const auto dx = length * std::cos (angle) * (pointsLeft ? 1.0f : -1.0f);
    const auto dy = length * std::sin (angle);
    // The thickness takes the same sign as the arms, so the inner edge always lies on the open
    // side of the tip.
    const auto t = pointsLeft ? thickness : -thickness;

    juce::Path p;
    p.startNewSubPath (tipX, y);
    p.lineTo (tipX + dx, y - dy);
    p.lineTo (tipX + dx + t, y - dy);
    p.lineTo (tipX + t, y);
    p.lineTo (tipX + dx + t, y + dy);
    p.lineTo (tipX + dx, y + dy);
    p.closeSubPath();
    return p;
}
}

//==============================================================================
NimbralTunerToggleButton::NimbralTunerToggleButton (const juce::String& text)
    : NimbralBaseToggleButton (text)
{
}

NimbralTunerToggleButton::~NimbralTunerToggleButton() = default;

void NimbralTunerToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto h = floatHeight;
    const auto area = floatBounds.reduced (0.025f * h);
    const auto& p = *palette;
    const auto on = getToggleState();

    g.setColour (p[switchEntry]);
    if (on)
        g.fillRect (area);
    else
        g.drawRect (area, 0.05f * h);

    g.setColour (on ? p[toggleOnTextEntry] : p[switchEntry]);
    g.setFont ((*fonts)[switchFont].withHeight (0.65f * h));
    g.drawText (getButtonText().toUpperCase(), area, juce::Justification::centred, false);
}

//==============================================================================
NimbralFineTuneSlider::NimbralFineTuneSlider()
    : FloatPrecisionVerticalSlider ("tunerPitch")
{
    // The drag covers 150 Hz in 500 pixels, 0.3 Hz a pixel, so one 1 Hz step takes between three
    // and four pixels.
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (500);
    setRange (370.0, 520.0, 1.0);
    // Set after the range because setValue clamps to it: JUCE's default range ends at 10.
    setValue (440.0, juce::dontSendNotification);
}

NimbralFineTuneSlider::~NimbralFineTuneSlider() = default;

void NimbralFineTuneSlider::paint (juce::Graphics& g)
{
    const auto h = floatHeight;
    const auto area = floatBounds.reduced (0.025f * h);
    const auto& p = *palette;

    // Filled before the outline and the text are drawn, so the highlight lies beneath them.
    if (isMouseOverOrDragging() || isMouseButtonDown())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (area);
    }

    g.setColour (p[switchEntry]);
    g.drawRect (area, 0.05f * h);

    g.setFont ((*fonts)[tunerCaptionFont].withHeight (0.65f * h));
    g.drawText (juce::String (getValue(), 0) + " Hz", area, juce::Justification::centred, false);
}

//==============================================================================
const std::array<const char*, 12> NimbralTunerWindow::noteNames {
    "E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#"
};

NimbralTunerWindow::NimbralTunerWindow (juce::AudioProcessorValueTreeState& tree, Options optionsToUse)
    : parameters (tree), options (std::move (optionsToUse))
{
    refreshColours();

    if (options.olderSliderForm)
        referenceSlider.setTakesRightClick (false);

    addAndMakeVisible (mute);
    addAndMakeVisible (referenceSlider);
    addAndMakeVisible (tunerLabel);
    addAndMakeVisible (flatLabel);
    addAndMakeVisible (sharpLabel);

    // In place before the attachment is made, so a parameter value that moves the slider during
    // binding already reaches referencePitch.
    referenceSlider.onValueChange = [this] { referencePitch = (int) referenceSlider.getValue(); };

    if (parameters.getParameter (options.tunerPitchParameterId) != nullptr)
        referenceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, options.tunerPitchParameterId, referenceSlider);

    // Covers the cases where no change was announced: no attachment, or a parameter already at the
    // slider's value.
    referencePitch = (int) referenceSlider.getValue();

    // onMuteChanged is looked up at the click, so the owner can assign it after construction.
    mute.onClick = [this] { onMuteChanged (mute.getToggleState()); };
}

NimbralTunerWindow::~NimbralTunerWindow()
{
    // The attachment talks to the slider: it goes first.
    referenceAttachment.reset();
}

void NimbralTunerWindow::refreshColours()
{
    const auto& p = *palette;

    for (size_t i = 0; i < deviationColours.size(); ++i)
        deviationColours[i] = p[firstDeviationEntry + (int) i];

    tunerLabel.setColour (juce::Label::textColourId, p[titleEntry]);
    flatLabel.setColour (juce::Label::textColourId, p[dimEntry]);
    sharpLabel.setColour (juce::Label::textColourId, p[dimEntry]);

    // The gradient holds copies of its colours and has to be rebuilt. The body is empty until the
    // first layout, so the constructor's call skips this step.
    if (! body.isEmpty())
        resized();   // the scale's gradient
    repaint();
}

void NimbralTunerWindow::setMuteState (bool muted)
{
    // Sent without notification, so showing the processor's state does not come back through
    // onMuteChanged as if the user had clicked.
    mute.setToggleState (muted, juce::dontSendNotification);
}

std::optional<NimbralTunerNote> NimbralTunerNote::of (double frequency, double reference)
{
    // The comparisons are written as negations so that NaN, for which every comparison is false,
    // is refused too.
    if (! (frequency > 0.0) || ! std::isfinite (frequency) || ! (reference > 0.0) || ! std::isfinite (reference))
        return std::nullopt;

    // With a reference of 440 Hz, 450 Hz is 0.389 semitones up: nearest is 0, the deviation 0.389,
    // the index 41 % 12 = 5 (A) and tenths 4. At 82.41 Hz nearest is -29, so the index is 12 % 12
    // = 0 (E).
    const auto semitones = 12.0 * std::log2 (frequency / reference);
    // Halves round away from zero, so a pitch 5.5 semitones up counts as note 6 with a deviation
    // of -0.5.
    const auto nearest = std::lround (semitones);

    NimbralTunerNote note;
    note.deviation = (float) (semitones - (double) nearest);
    // The remainder keeps the dividend's sign.
    note.index = (int) ((nearest + 41) % 12);
    note.tenths = (int) std::lround (note.deviation * 10.0f);
    return note;
}

void NimbralTunerWindow::setFrequency (float frequency)
{
    const auto note = NimbralTunerNote::of (frequency, referencePitch);
    if (! note.has_value())
    {
        registerSilentTick();
        return;
    }

    // A usable pitch ends the run of silent ticks and wakes an idle tuner at once.
    silentTicks = 0;
    idle = false;
    deviation = note->deviation;

    // More than 41 semitones under the reference shows nothing new.
    if (note->index < 0)
        return;

    noteName = noteNames[(size_t) note->index];
    needleIndex = note->tenths;
    repaint();
}

void NimbralTunerWindow::registerSilentTick()
{
    // Once idle there is nothing left to change, so further silent ticks neither count nor
    // repaint.
    if (idle)
        return;

    // The first 14 ticks leave the last note on show, which bridges short gaps in the detection;
    // the fifteenth blanks it.
    if (++silentTicks >= ticksUntilIdle)
    {
        silentTicks = 0;
        idle = true;
        // The needle index and the deviation keep their last values; while idle, paint draws
        // neither needle nor arrow and currentColour ignores them.
        noteName = "-";
        repaint();
    }
}

juce::Colour NimbralTunerWindow::currentColour() const
{
    if (idle)
        return (*palette)[dimEntry];

    // The sign is dropped, so 4 tenths flat and 4 tenths sharp share a colour. The limit keeps the
    // index within the six entries.
    return deviationColours[(size_t) juce::jlimit (0, 5, std::abs (needleIndex))];
}

//==============================================================================
void NimbralTunerWindow::layoutContent()
{
    const auto X = floatX, Y = floatY, W = floatWidth, H = floatHeight, CX = floatCentreX;
    const auto& fontSet = *fonts;
    const auto& p = *palette;

    tunerLabel.setFloatCentre (CX, Y + 0.215f * H, 8.0f * 0.115f * H, 0.115f * H, fontSet[titleFont]);
    flatLabel.setFloatCentreTwoLines (X + 0.175f * W, Y + 0.42f * H, 8.0f * 0.055f * H, 0.055f * H, fontSet[tunerCaptionFont]);
    sharpLabel.setFloatCentreTwoLines (X + 0.825f * W, Y + 0.42f * H, 8.0f * 0.055f * H, 0.055f * H, fontSet[tunerCaptionFont]);
    referenceSlider.setFloatCentre (X + 0.29f * W, Y + 0.8f * H, 2.7f * 0.088f * H, 0.088f * H);
    mute.setFloatCentre (X + 0.71f * W, Y + 0.8f * H, 2.7f * 0.088f * H, 0.088f * H);

    // A rectangle with its top left and bottom right corners cut off, each by a tenth of the width
    // and of the height.
    body.clear();
    body.startNewSubPath (X + 0.1f * W, Y);
    body.lineTo (X + W, Y);
    body.lineTo (X + W, Y + H - 0.1f * H);
    body.lineTo (X + W - 0.1f * W, Y + H);
    body.lineTo (X, Y + H);
    body.lineTo (X, Y + 0.1f * H);
    body.closeSubPath();

    scale.clear();
    // The centre sits near the window's bottom, so the almost flat top edge runs at about 0.99 H -
    // 0.75 H x cos 30 = 0.34 H. The marker's tip and the needle are placed around that height.
    scale.addPolygon ({ CX, Y + 0.99f * H }, 6, 0.75f * H, hexagonStartAngle);
    scaleStroke.setStrokeThickness (0.01f * H);
    const auto dim = p[dimEntry];
    // Fades the outline from full colour at 0.6 H to clear at 0.8 H, so the hexagon's lower part
    // does not show.
    scaleGradient = juce::ColourGradient (dim, CX, Y + 0.6f * H, dim.withAlpha (0.0f), CX, Y + 0.8f * H, false);

    centreMarker.clear();
    centreMarker.addTriangle (CX, Y + 0.337f * H,
                              CX + 0.039f * H, Y + 0.415f * H,
                              CX - 0.039f * H, Y + 0.415f * H);

    const auto r = 0.195f * H;
    const auto boxY = Y + 0.64f * H;
    noteBox.clear();
    noteBox.addPolygon ({ CX, boxY }, 6, r, hexagonStartAngle);

    // The sharp arrow stands left of the box and points away from it: a pitch that is too high has
    // to come down. Its inner edge, at 1.18 r - 0.3 r = 0.88 r, overlaps the box's corner at about
    // r, and both are filled in the same colour.
    sharpArrow = makeChevron (CX - 1.18f * r, boxY, 0.55f * r, 0.3f * r, true);
    flatArrow = makeChevron (CX + 1.18f * r, boxY, 0.55f * r, 0.3f * r, false);
}

void NimbralTunerWindow::paint (juce::Graphics& g)
{
    const auto X = floatX, Y = floatY, W = floatWidth, H = floatHeight, CX = floatCentreX;
    const auto& p = *palette;

    g.setColour (p[bodyEntry]);
    g.fillPath (body);

    g.setGradientFill (scaleGradient);
    g.strokePath (scale, scaleStroke);

    g.setColour (p[dimEntry]);
    g.fillPath (centreMarker);

    const auto colour = currentColour();
    g.setColour (colour);
    g.fillPath (noteBox);

    // The 0.05 limit in showsArrow is where the rounding to tenths leaves 0: a deviation of 0.06
    // gives a needleIndex of 1, so its sign can choose the arrow.
    if (showsArrow())
        g.fillPath (needleIndex > 0 ? sharpArrow : flatArrow);

    // The deviation spans 0.4 W in all: -0.5 puts the needle at 0.3 W, 0.5 at 0.7 W, and 0.389 at
    // about 0.656 W.
    if (! idle)
        g.fillRect (juce::Rectangle<float> (0.019f * H, 0.1f * H)
                        .withCentre ({ X + 0.5f * W + 0.4f * W * deviation, Y + 0.332f * H }));

    // The name takes the body's colour, so it looks cut out of the note box.
    g.setColour (p[bodyEntry]);
    g.setFont ((*fonts)[noteFont].withHeight (0.18f * H));
    g.drawText (noteName, juce::Rectangle<float> (0.72f * H, 0.18f * H).withCentre ({ CX, Y + 0.64f * H }),
                juce::Justification::centred, false);
}
