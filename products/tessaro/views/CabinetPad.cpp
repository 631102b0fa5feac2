/*
 * Turns pointer moves and parameter changes into a puck on a round pad, and file or row drops into
 * a remembered path. On the pad both inputs set mousePosition; clampToDisc derives the puck and
 * the normalised values from it, updateCornerGlows rebuilds gradients and paths from the puck, and
 * paint draws what is stored. These steps work from the pixel sizes that resized sets, so it has
 * to run first. The drop targets share one base: entering and leaving switch the highlight, and a
 * drop ends in takeDrop, which calls the owner.
 */
#include "products/tessaro/views/CabinetPad.h"

#include <cmath>

namespace tessaro
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

/** Direction of each corner from the centre: 0 top-right, 1 bottom-right, 2 bottom-left,
    3 top-left. */
constexpr float cornerSigns[4][2] = { { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f }, { -1.0f, -1.0f } };
}

//==============================================================================
IRPadView::IRPadView()
{
    // The paths are rebuilt on each move of the puck; Path::clear keeps its storage, so room
    // reserved here spares later allocations.
    for (auto& arc : glowArcs)
        arc.preallocateSpace (90);
    crosshair.preallocateSpace (20);

    // Set before attachParameters, which hands this callback to both attachments. The value passed
    // in is ignored, because one parameter alone does not place the puck.
    onParametersChanged = [this] (float) { syncFromParameters(); };
}

IRPadView::~IRPadView() = default;

void IRPadView::attachParameters (juce::RangedAudioParameter& x, juce::RangedAudioParameter& y)
{
    xParameter = &x;
    yParameter = &y;
    // No initial update is sent, so the puck takes up the parameters' values at the next change or
    // resized. The attachments hold references: both parameters must outlive them.
    xAttachment = std::make_unique<juce::ParameterAttachment> (x, onParametersChanged, nullptr);
    yAttachment = std::make_unique<juce::ParameterAttachment> (y, onParametersChanged, nullptr);
}

void IRPadView::syncFromParameters()
{
    if (xParameter == nullptr || yParameter == nullptr)
        return;

    // In a square view of 200 pixels, margin is 10 and padSize 180, so a value of 0.5 lands at
    // 100.
    mousePosition = { xParameter->getValue() * padSize + margin, yParameter->getValue() * padSize + margin };
    clampToDisc();

    if (padSize > 0.0f)
    {
        updateCornerGlows();
        repaint();
    }
}

void IRPadView::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    minSide = juce::jmin (w, h);
    margin = 0.05f * minSide;
    padRadius = 0.45f * minSide;
    padSize = 2.0f * padRadius;
    padBounds = { (w - padSize) / 2.0f, (h - padSize) / 2.0f, padSize, padSize };

    if (xParameter != nullptr && yParameter != nullptr)
        mousePosition = { xParameter->getValue() * padSize + margin, yParameter->getValue() * padSize + margin };
    clampToDisc();

    const auto centre = padBounds.getCentre();
    // Each corner point lies 0.7 x 0.45 x padSize from the centre on both axes, 0.63 of the
    // radius. Along the diagonal that is 0.89 of it, just inside the arcs drawn at 0.9.
    const auto o = 0.45f * padSize;
    for (size_t i = 0; i < 4; ++i)
        cornerPoints[i] = { centre.x + cornerSigns[i][0] * 0.7f * o, centre.y + cornerSigns[i][1] * 0.7f * o };

    updateCornerGlows();
}

void IRPadView::clampToDisc()
{
    const auto R = padSize / 2.0f;
    const auto centre = padBounds.getCentre();
    const auto offset = mousePosition - centre;
    const auto distanceSquared = offset.x * offset.x + offset.y * offset.y;

    juce::Point<float> p;
    // Outside the disc the point slides along its ray to the rim, while mousePosition keeps the
    // raw point. In a 200 pixel square, (190, 190) lies 127 from the centre against a radius of
    // 90; it moves to about (163.6, 163.6), normalised 0.85 on both axes. A pad of no size comes
    // here too, where d > 0 keeps 0 / 0 out.
    if (distanceSquared >= R * R)
    {
        const auto d = std::sqrt (distanceSquared);
        p = d > 0.0f ? centre + offset / d * R : centre;
    }
    else
    {
        p = { juce::jlimit (margin, margin + padSize, mousePosition.x), juce::jlimit (margin, margin + padSize, mousePosition.y) };
    }

    puckPosition = p;
    if (padSize > 0.0f)
    {
        normalisedX = (p.x - margin) / padSize;
        normalisedY = (p.y - margin) / padSize;
    }
}

void IRPadView::updateCornerGlows()
{
    if (padRadius <= 0.0f)
        return;

    const auto& colours = *palette;
    const auto R = padSize / 2.0f;
    const auto centre = padBounds.getCentre();
    const auto t = buttonHeld ? 1.0f : 0.85f;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto d = puckPosition.getDistanceFrom (cornerPoints[i]);
        // Full glow near the corner, none from d = R / 0.7 on. With the puck at the centre, d is
        // 0.89 R and the product 1.13 t: cut to 1 while the button is held, about 0.96 when it is
        // not.
        const auto H = juce::jlimit (0.0f, 1.0f, 3.0f * t * (1.0f - 0.7f * d / R));
        intensities[i] = H;

        const auto glow = (i == 0 || i == 3) ? colours.accent1 : colours.accent2;
        // The gradient's end moves inwards as the glow grows, from 0.7 R off the centre on each
        // axis at H = 0 to 0.21 R at H = 1, so a strong glow spreads well past its corner point.
        const auto reach = R - 0.7f * R * H;
        glowGradients[i] = juce::ColourGradient (glow.withAlpha (H), cornerPoints[i],
                                                 glow.withAlpha (0.0f),
                                                 { centre.x + 0.7f * cornerSigns[i][0] * reach, centre.y + 0.7f * cornerSigns[i][1] * reach },
                                                 true);

        // JUCE measures arc angles clockwise from the top, so i = 0 gives 45 degrees, the
        // top-right corner, and i = 3 gives 315. At H = 1 an arc covers 81 of its 90 degrees,
        // which leaves a gap to the next.
        const auto a = (2.0f * (float) i + 1.0f) * pi / 4.0f;
        glowArcs[i].clear();
        glowArcs[i].addCentredArc (centre.x, centre.y, 0.9f * R, 0.9f * R, 0.0f, a - 0.225f * pi * H, a + 0.225f * pi * H, true);
    }

    const auto D = 0.045f * R;
    crosshair.clear();
    crosshair.startNewSubPath (centre.x, centre.y - D);
    crosshair.lineTo (centre.x, centre.y + D);
    crosshair.startNewSubPath (centre.x - D, centre.y);
    crosshair.lineTo (centre.x + D, centre.y);
}

// Ignores cornerEnabled: a switched-off corner still has an intensity, and paint is what leaves it
// out. An index outside 0..3 gives 0.
float IRPadView::glowIntensity (int corner) const
{
    return juce::isPositiveAndBelow (corner, 4) ? intensities[(size_t) corner] : 0.0f;
}

void IRPadView::mouseDown (const juce::MouseEvent&)
{
    buttonHeld = true;
    if (xParameter != nullptr && yParameter != nullptr)
    {
        xParameter->beginChangeGesture();
        yParameter->beginChangeGesture();
    }

    if (padSize > 0.0f)
    {
        updateCornerGlows();
        repaint();
    }
}

void IRPadView::mouseDrag (const juce::MouseEvent& event)
{
    mousePosition = event.position;
    clampToDisc();

    if (xParameter != nullptr && yParameter != nullptr)
    {
        // Setting x re-syncs the puck from both parameters at once (the attachment answers
        // on this thread), so y is taken before that.
        const auto newX = normalisedX, newY = normalisedY;
        xParameter->setValueNotifyingHost (newX);
        yParameter->setValueNotifyingHost (newY);
    }

    if (padSize > 0.0f)
    {
        updateCornerGlows();
        repaint();
    }
}

void IRPadView::mouseUp (const juce::MouseEvent&)
{
    buttonHeld = false;
    if (xParameter != nullptr && yParameter != nullptr)
    {
        xParameter->endChangeGesture();
        yParameter->endChangeGesture();
    }
}

void IRPadView::paint (juce::Graphics& g)
{
    const auto& colours = *palette;

    for (size_t i = 0; i < 4; ++i)
        if (cornerEnabled[i])
        {
            g.setGradientFill (glowGradients[i]);
            g.strokePath (glowArcs[i], roundStroke (2.5f));
        }

    g.setColour (colours.disabledText);
    g.strokePath (crosshair, roundStroke (1.5f));

    // The puck keeps its pixel size at every scale.
    g.setColour (colours.labelText);
    g.drawEllipse (puckPosition.x - 5.0f, puckPosition.y - 5.0f, 10.0f, 10.0f, 1.0f);
    g.fillEllipse (puckPosition.x - 3.0f, puckPosition.y - 3.0f, 6.0f, 6.0f);
}

//==============================================================================
void ImpulseResponseFileTarget::paint (juce::Graphics& g)
{
    if (! dragOver)
        return;

    const auto accent = palette->accent1;
    g.setColour (accent.withAlpha ((juce::uint8) 76));
    g.fillRect (getLocalBounds());
    g.setColour (accent.withAlpha ((juce::uint8) 204));
    g.drawRect (getLocalBounds(), 1);
}

bool ImpulseResponseFileTarget::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! files.isEmpty() && files[0].endsWithIgnoreCase ("wav");
}

void ImpulseResponseFileTarget::setDragOver (bool isOver)
{
    dragOver = isOver;
    repaint();
}

void ImpulseResponseFileTarget::takeDrop (const juce::String& path)
{
    droppedPath = path;
    setDragOver (false);
    if (onDrop != nullptr)
        onDrop();
}

void ImpulseResponseFileTarget::fileDragEnter (const juce::StringArray&, int, int)   { setDragOver (true); }
void ImpulseResponseFileTarget::fileDragMove (const juce::StringArray&, int, int)    {}
void ImpulseResponseFileTarget::fileDragExit (const juce::StringArray&)              { setDragOver (false); }

void ImpulseResponseFileTarget::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        takeDrop (files[0]);
}

//==============================================================================
TessaroDragAndDropTarget::TessaroDragAndDropTarget (int slot, bool slotDrops, bool barLeft, bool lower)
    : slotIndex (slot), acceptsSlotDrops (slotDrops), barOnLeft (barLeft), lowerRow (lower)
{
}

void TessaroDragAndDropTarget::paint (juce::Graphics& g)
{
    ImpulseResponseFileTarget::paint (g);

    if (! acceptsSlotDrops)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto c = 0.01f * w;
    const auto x = barOnLeft ? 0.5f * c : w - 1.5f * c;
    // In parts of the height, the upper row's two boxes span 0.027 to 0.557 and 0.627 to 0.777,
    // the lower row's 0.027 to 0.507 and 0.577 to 0.817.
    const auto gap = lowerRow ? 0.48f * h : 0.53f * h;
    const auto f = lowerRow ? 0.24f : 0.15f;

    g.setColour (palette->mutedText);
    g.drawRect (juce::Rectangle<float> (x, 0.027f * h, c, gap), 1.0f);
    g.drawRect (juce::Rectangle<float> (x, gap + 0.027f * h + 0.07f * h, c, f * h), 1.0f);
}

bool TessaroDragAndDropTarget::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (acceptsSlotDrops)
        return ImpulseResponseFileTarget::isInterestedInFileDrag (files);

    // isAbsolutePath goes first because juce::File expects a full path. isDirectory asks the disk,
    // so a folder that does not exist is refused.
    return ! files.isEmpty() && juce::File::isAbsolutePath (files[0]) && juce::File (files[0]).isDirectory();
}

bool TessaroDragAndDropTarget::isInterestedInDragSource (const SourceDetails&)
{
    return acceptsSlotDrops;
}

void TessaroDragAndDropTarget::itemDragEnter (const SourceDetails&)   { setDragOver (true); }
void TessaroDragAndDropTarget::itemDragMove (const SourceDetails&)    {}
void TessaroDragAndDropTarget::itemDragExit (const SourceDetails&)    { setDragOver (false); }

void TessaroDragAndDropTarget::itemDropped (const SourceDetails& details)
{
    // The drag source must put the file's path into its description; a slot target accepts every
    // source, and the text is not checked here.
    takeDrop (details.description.toString());
}
}
