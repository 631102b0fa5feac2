/*
 * Draws and lays out two popups, a tuner and an about window, from their float blocks. In the
 * tuner, setFrequency turns each measured pitch into a note name, a deviation and a silent flag,
 * and asks for a repaint. resized builds the paths that depend on size alone, so it has to run
 * before paint, which picks the arrow, colour and needle position from the current note state. In
 * the about window one flag, showTrademark, moves the text rows and the maker's logo up to make
 * room for an extra line, and the logos are painted over the labels.
 */
#include "products/corvald/editor/PelmarkPopups.h"

#include "framework/processor/editor/NimbralAboutWindow.h"
#include "framework/processor/editor/NimbralTunerWindow.h"
#include "products/corvald/editor/PelmarkImages.h"

#include <cmath>

namespace pelmark
{
namespace
{
/** A hexagon of the tuner's orientation: the first corner 0.518363 rad clockwise from up. */
juce::Path tunerHexagon (float cx, float cy, float radius)
{
    juce::Path p;
    for (int i = 0; i < 6; ++i)
    {
        // The angle runs clockwise from up, so x takes the sine and y subtracts the cosine, as y
        // grows downwards. Starting near 30 degrees puts corners almost exactly left and right and
        // makes the top edge nearly level; the scale and the arrows rely on both.
        const auto a = 0.518363f + (float) i * juce::MathConstants<float>::twoPi / 6.0f;
        const juce::Point<float> corner (cx + radius * std::sin (a), cy - radius * std::cos (a));
        if (i == 0)
            p.startNewSubPath (corner);
        else
            p.lineTo (corner);
    }
    p.closeSubPath();
    return p;
}
}

//==============================================================================
PelmarkTunerWindow::PelmarkTunerWindow()
{
    quitButton.setVisible (false);

    // The six accent colours of the palette: in tune first, half a semitone off last.
    for (size_t i = 0; i < accentColours.size(); ++i)
        accentColours[i] = (*palette)[33 + (int) i];

    muteButton.setClickingTogglesState (true);

    fineTuneSlider.setRange (370.0, 520.0, 1.0);
    // Set without notification, so that no listener is called during construction.
    fineTuneSlider.setValue (440.0, juce::dontSendNotification);
    // 500 pixels of drag cover the whole range of 150 steps, about 3.3 pixels a step. With
    // snapping off, a press leaves the value where it is and only the drag moves it.
    fineTuneSlider.setMouseDragSensitivity (500);
    fineTuneSlider.setSliderSnapsToMousePosition (false);

    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFDCDCDC));
    for (auto* label : { &flatLabel, &sharpLabel })
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF323232));

    addAllVisible (*this, { &titleLabel, &flatLabel, &sharpLabel, &fineTuneSlider, &muteButton });
}

PelmarkTunerWindow::~PelmarkTunerWindow() = default;

// A frequency without a note counts as a silent tick. One with a note ends the silence and
// restarts the count, so only an unbroken run of misses brings the display to rest.
void PelmarkTunerWindow::setFrequency (float hz)
{
    const auto note = NimbralTunerNote::of (hz, referenceFrequency);
    if (! note.has_value())
    {
        registerSilentTick();
        return;
    }

    silent = false;
    silentTicks = 0;
    deviation = note->deviation;

    // Notes more than 41 semitones under the reference have no name (but for every E).
    if (note->index < 0)
        return;

    noteName = NimbralTunerWindow::noteNames[(size_t) note->index];
    deviationTenths = note->tenths;
    repaint();
}

void PelmarkTunerWindow::registerSilentTick()
{
    if (silent)
        return;

    // Until the run is long enough the last note stays on display, which keeps short dropouts from
    // making it flicker.
    if (++silentTicks < silentTicksToRest)
        return;

    silentTicks = 0;
    silent = true;
    noteName = "-";
    repaint();
}

juce::Colour PelmarkTunerWindow::hexagonColour() const
{
    // Tested first because deviationTenths keeps the last note's value during silence.
    if (silent)
        return juce::Colour (0xFF323232);
    // The sign is dropped and the index capped: -3 tenths takes entry 3, and 7 would take entry 5.
    return accentColours[(size_t) juce::jlimit (0, 5, std::abs (deviationTenths))];
}

int PelmarkTunerWindow::arrowShown() const
{
    if (silent || std::abs (deviation) <= 0.05f)
        return 0;
    // The arrow points the way the pitch has to move: a sharp note (positive) gives -1, the left
    // arrow, while the needle stands right of centre.
    return deviationTenths > 0 ? -1 : 1;
}

float PelmarkTunerWindow::needleX() const
{
    // A deviation of 0.25 in a window 400 wide puts the needle 0.4 x 400 x 0.25 = 40 pixels right
    // of centre.
    return floatX + floatWidth / 2.0f + 0.4f * floatWidth * deviation;
}

void PelmarkTunerWindow::resized()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto cx = x0 + W / 2.0f;
    const auto& f = *fonts;

    const auto c = 0.115f * H;
    titleLabel.setFloatCentre (cx, y0 + 0.215f * H, 8.0f * c, c, f[blackKerned04]);

    const auto line = 0.055f * H;
    flatLabel.setFloatCentreTwoLines (x0 + 0.225f * W, y0 + 0.38f * H, 8.0f * line, line, f[regularFont]);
    sharpLabel.setFloatCentreTwoLines (x0 + 0.775f * W, y0 + 0.38f * H, 8.0f * line, line, f[regularFont]);

    const auto u = 0.088f * H, v = 2.7f * u, top = y0 + 0.8f * H - u / 2.0f;
    fineTuneSlider.setFloatBounds (x0 + 0.29f * W - v / 2.0f, top, v, u);
    muteButton.setFloatBounds (x0 + 0.71f * W - v / 2.0f, top, v, u);

    frame.clear();
    frame.startNewSubPath (0.1f * W, 0.0f);
    frame.lineTo (W, 0.0f);
    frame.lineTo (W, 0.9f * H);
    frame.lineTo (0.9f * W, H);
    frame.lineTo (0.0f, H);
    frame.lineTo (0.0f, 0.1f * H);
    frame.closeSubPath();

    const auto yc = y0 + 0.64f * H;
    const auto R = 0.195f * H;
    noteHexagon = tunerHexagon (cx, yc, R);

    // Fades the scale's stroke to nothing between 0.6 H and 0.8 H, so the sides of its large
    // hexagon vanish before they reach the bottom edge.
    scaleFade = juce::ColourGradient (juce::Colour (0xFF323232), cx, 0.6f * H, juce::Colour (0x00323232), cx, 0.8f * H, false);
    scaleStroke = juce::PathStrokeType (0.01f * H, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    scaleY = y0 + 0.332f * H;
    // Only the upper part of this hexagon serves as the scale: its nearly level top edge lies at
    // about 0.99 H - 0.65 H = 0.34 H, just under scaleY, where the needle is centred.
    scale = tunerHexagon (cx, y0 + 0.99f * H, 0.75f * H);

    zeroMark.clear();
    zeroMark.addTriangle (cx, scaleY + 0.005f * H, cx - 0.039f * H, scaleY + 0.083f * H, cx + 0.039f * H, scaleY + 0.083f * H);

    // s is the length of an arrow's arm, k its thickness along x and a the arm's slope, about 59
    // degrees, which runs nearly parallel to the note hexagon's sides.
    const auto s = 0.55f * R, k = 0.3f * R, a = 1.0367256f;
    const auto sc = s * std::cos (a), ss = s * std::sin (a);
    const auto arrow = [&] (float xl, float direction)
    {
        // direction 1: the head points left; -1: mirrored, pointing right.
        const auto X = [&] (float dx) { return xl + direction * dx; };
        juce::Path p;
        p.startNewSubPath (X (sc - k), yc - ss);
        p.lineTo (X (sc), yc - ss);
        p.lineTo (X (0.0f), yc);
        p.lineTo (X (sc), yc + ss);
        p.lineTo (X (sc - k), yc + ss);
        p.lineTo (X (-k), yc);
        p.closeSubPath();
        return p;
    };
    // The inner tip stands 1.18 R from the centre and the hexagon's side corner at R, which leaves
    // a gap of 0.18 R.
    arrowLeft = arrow (cx - 1.18f * R, 1.0f);
    arrowRight = arrow (cx + 1.18f * R, -1.0f);
}

void PelmarkTunerWindow::paint (juce::Graphics& g)
{
    const auto W = floatWidth, H = floatHeight;
    const auto cx = floatX + W / 2.0f;

    g.setColour (juce::Colour (0xFF111111));
    g.fillPath (frame);

    g.setGradientFill (scaleFade);
    g.strokePath (scale, scaleStroke);

    g.setColour (juce::Colour (0xFF323232));
    g.fillPath (zeroMark);

    // This colour stays set for the arrow and the needle below, so all three change together;
    // setting another colour in between would break that.
    g.setColour (hexagonColour());
    g.fillPath (noteHexagon);

    if (! silent)
    {
        if (const auto arrow = arrowShown(); arrow != 0)
            g.fillPath (arrow < 0 ? arrowLeft : arrowRight);

        g.fillRect (juce::Rectangle<float> (0.019f * H, 0.1f * H).withCentre ({ needleX(), scaleY }));
    }

    g.setColour (juce::Colour (0xFF111111));
    g.setFont ((*fonts)[blackFont].withHeight (0.18f * H));
    const auto box = juce::Rectangle<float> (0.72f * H, 0.18f * H).withCentre ({ cx, floatY + 0.64f * H });
    // The casts drop the fractions, so a box starting at 120.7 places its text from 120.
    g.drawText (noteName, juce::Rectangle<int> ((int) box.getX(), (int) box.getY(), (int) box.getWidth(), (int) box.getHeight()),
                juce::Justification::centred, false);
}

//==============================================================================
PelmarkAboutWindow::PelmarkAboutWindow()
    : versionLabel ("versionLabel", juce::String ("v ") + version),
      makerLabel ("makerLabel", makerLine (__DATE__)),
      creditLabel ("creditLabel", creditText),
      trademarkLabel ("trademarkLabel", NimbralAboutWindow::vstTrademarkText),
      productLogo (getImage ("corvald_logo")),
      makerLogo (getImage ("nimbral_logo"))
{
    quitButtonFollowsTallParentWidth = false;

    for (auto* label : { &nameLabel, &versionLabel, &makerLabel, &creditLabel, &trademarkLabel })
        label->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));

    addAllVisible (*this, { &nameLabel, &versionLabel, &creditLabel, &makerLabel });
    // Added hidden, unlike the labels above; setTrademarkShown makes it visible.
    addChildComponent (trademarkLabel);
}

PelmarkAboutWindow::~PelmarkAboutWindow() = default;

juce::String PelmarkAboutWindow::makerLine (const juce::String& buildDate)
{
    // __DATE__ ends in the four-digit year, which is all that is kept. It is the year in which
    // this source was last compiled.
    return "Nimbral DSP " + buildDate.getLastCharacters (4);
}

void PelmarkAboutWindow::setTrademarkShown (bool shown)
{
    // The flag must be stored before resized(), since the row positions depend on it. The call is
    // explicit because showing a label changes no bounds of the window, so JUCE would not trigger
    // a layout.
    showTrademark = shown;
    trademarkLabel.setVisible (shown);
    resized();
}

void PelmarkAboutWindow::layoutContent()
{
    const auto x0 = floatX, y0 = floatY, W = floatWidth, H = floatHeight;
    const auto cx = x0 + W / 2.0f;
    const auto t = showTrademark;
    const auto& f = *fonts;

    nameLabel.setFloatCentre (cx, y0 + 0.375f * H, W, 0.115f * H, f[mediumKerned005]);
    // With the trademark line shown the rows close up: at H = 400 the version's centre moves from
    // 194 to 182 and the maker line's from 352 to 302.
    versionLabel.setFloatCentre (cx, y0 + (t ? 0.455f : 0.485f) * H, W, 0.075f * H, f[regularKerned005]);

    creditLabel.setFont (f[regularFont].withHeight (0.05f * H));
    creditLabel.setFloatBounds (x0, y0 + (t ? 0.61f : 0.68f) * H - 0.06f * H, W, 0.12f * H);

    makerLabel.setFloatCentre (cx, y0 + (t ? 0.755f : 0.88f) * H, W, 0.065f * H, f[regularKerned005]);

    if (t)
    {
        trademarkLabel.setFont (f[regularFont].withHeight (0.035f * H));
        // The box is centred 0.052 H above the bottom edge and is 0.096 H high, so it ends just
        // inside the window.
        trademarkLabel.setFloatBounds (x0, y0 + H - 0.052f * H - 0.048f * H, W, 0.096f * H);
    }
}

juce::Rectangle<float> PelmarkAboutWindow::productLogoArea() const
{
    return juce::Rectangle<float> (0.2f * floatHeight, 0.2f * floatHeight)
        .withCentre ({ floatX + floatWidth / 2.0f, floatY + 0.18f * floatHeight });
}

juce::Rectangle<float> PelmarkAboutWindow::makerLogoArea() const
{
    // Has to move with the maker line in layoutContent: the logo's centre stays about 0.06 H below
    // that of the text in both layouts.
    return juce::Rectangle<float> (0.8f * floatWidth, 0.05f * floatHeight)
        .withCentre ({ floatX + floatWidth / 2.0f, floatY + (showTrademark ? 0.82f : 0.94f) * floatHeight });
}

void PelmarkAboutWindow::paintOverChildren (juce::Graphics& g)
{
    // Logos keep their proportions and are shrunk to fit their area but never enlarged, so a small
    // image stays at its own size in the middle. An image that failed to load is skipped.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    if (productLogo.isValid())
        g.drawImage (productLogo, productLogoArea(), placement);
    if (makerLogo.isValid())
        g.drawImage (makerLogo, makerLogoArea(), placement);
}
}
