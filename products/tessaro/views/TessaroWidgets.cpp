/*
 * Provides the smaller building blocks of the interface: section backgrounds, an overlay, value
 * read-outs, a level trace, preset and impulse response menus and a filter type picker. The
 * drawing components take colours and fonts from a shared palette and font set, some when painting
 * and others when constructed or laid out, so a theme change does not reach them all through a
 * repaint. Several depend on order: a section's name must be known before its layout, a value
 * label's text is refreshed by an explicit call, and the picker's band is set before a click. User
 * choices leave through callbacks or through the item ids of the menus.
 */
#include "products/tessaro/views/TessaroWidgets.h"

namespace tessaro
{
//==============================================================================
const char* const ShadowComponent::hintText =
    "Drag and drop a folder here\n\n\nDrag and drop a file directly to a slot on the right\n\n\n"
    "Load an IR on the right with a '+' button";

// The flag picks one of two uses for good: a text hint with no shade, or a shade with no text. The
// other methods return early for the use that does not concern them.
ShadowComponent::ShadowComponent (bool shouldShowHint)
    : showHint (shouldShowHint)
{
    phoneLayout = isRunningOnIPhone();
    hintLabel.setJustificationType (juce::Justification::centred);
    if (showHint)
        hintLabel.setText (hintText, juce::dontSendNotification);
    addAndMakeVisible (hintLabel);
}

void ShadowComponent::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

void ShadowComponent::paint (juce::Graphics& g)
{
    if (showHint)
        return;

    // 0x80 is 128 of 255, so what lies below shows through at about half strength.
    g.setColour (palette->background.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.05f * (float) getHeight());
}

void ShadowComponent::resized()
{
    if (! showHint)
        return;

    const auto h = (float) getHeight();
    const auto line = 0.05f * h;
    // Colour and font are set during layout, so a new theme reaches the hint at the next resized
    // and not at a repaint.
    hintLabel.setColour (juce::Label::textColourId, palette->foreground);
    hintLabel.setFont (fontOf (fontSet->regularTypeface, line));
    // The hint has seven lines, counting the blank ones, and the box allows nine, centred
    // vertically. With a height of 400 a line is 20, the box is 180 high and starts at about y
    // 110.
    hintLabel.setBounds (0, (int) ((h - 9.0f * line) / 2.0f), getWidth(), (int) (9.0f * line));
}

//==============================================================================
BackgroundGradientComponent::BackgroundGradientComponent() = default;

void BackgroundGradientComponent::paint (juce::Graphics& g)
{
    // One flat colour over the whole area; no gradient is involved.
    g.fillAll (palette->background);
}

//==============================================================================
BackgroundComponent::BackgroundComponent (bool shouldDrawDividers)
    : drawsDividers (shouldDrawDividers)
{
    phoneLayout = isRunningOnIPhone();
    tabletLayout = isRunningOnIPad();
    outline.setUsingNonZeroWinding (true);
}

// Just stores the name. The outline depends on it, so set the name before layout or run resized
// again afterwards. Names are compared exactly, including the three spaces inside some of them.
void BackgroundComponent::setSectionName (const juce::String& name)
{
    sectionName = name;
}

namespace
{
// Must list the same names as the branches of resized. A name accepted here without a branch there
// would leave an empty outline, and paint would clip everything away.
bool hasNotch (const juce::String& name)
{
    return name == "E Q" || name == "M O D   F X" || name == "T I M E   F X";
}
}

// Builds the section's rectangle with a circular bite where it meets the central element. While
// expanded the old outline is kept, which is harmless because paint ignores it then, but resized
// has to run after collapsing. Other section names get an empty outline that is never used for
// clipping.
void BackgroundComponent::resized()
{
    if (expanded)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight(), r = notchRadius;

    // The notch follows the central element, which is sized from the editor (the section's
    // parent).
    auto c = 10.0f;
    // Needs a parent and a grandparent; until both exist the 10 pixel default stands. For an
    // editor of 1000 by 600, c is 15.
    if (auto* parent = getParentComponent())
        if (auto* grandParent = parent->getParentComponent())
            c = 0.025f * (float) juce::jmin (grandParent->getWidth(), grandParent->getHeight());

    outline.clear();

    if (sectionName == "E Q")
    {
        outline.startNewSubPath (w / 2.0f - r, h);
        // Angles run clockwise from twelve o'clock, in radians. From 4.71 to 7.95 the arc goes
        // from the left over the top to just past the right, cutting into the bottom edge from a
        // centre c / 2 below it.
        outline.addCentredArc (w / 2.0f, h + c / 2.0f, r, r, 0.0f, 4.71f, 7.95f);
        outline.lineTo (w, h);
        outline.lineTo (w, 0.0f);
        outline.lineTo (0.0f, 0.0f);
        outline.lineTo (0.0f, h);
        outline.closeSubPath();
    }
    else if (sectionName == "M O D   F X")
    {
        outline.startNewSubPath (w, r);
        // A quarter turn from six to nine o'clock around a point outside the top right corner, so
        // the bite takes that corner.
        outline.addCentredArc (w + c / 2.0f, -c / 2.0f, r, r, 0.0f, 3.14f, 4.71f);
        outline.lineTo (0.0f, 0.0f);
        outline.lineTo (0.0f, h);
        outline.lineTo (w, h);
        outline.closeSubPath();
    }
    else if (sectionName == "T I M E   F X")
    {
        outline.startNewSubPath (r, 0.0f);
        // The mirror case at the top left corner: from three to six o'clock, starting on the top
        // edge and ending on the left one.
        outline.addCentredArc (-c / 2.0f, -c / 2.0f, r, r, 0.0f, 1.57f, 3.14f);
        outline.lineTo (0.0f, h);
        outline.lineTo (w, h);
        outline.lineTo (w, 0.0f);
        outline.closeSubPath();
    }
}

void BackgroundComponent::paint (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto w = (float) getWidth(), h = (float) getHeight();

    // Clipping comes before all drawing, so neither the fill nor the dividers enter the notch.
    if (! expanded && hasNotch (sectionName))
        g.reduceClipRegion (outline);

    if (drawsDividers)
        g.setColour (expanded ? p.raisedSurface : p.surface);
    else
        g.setColour (p.surface.withAlpha ((juce::uint8) 178));

    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 0.05f * h);

    if (! drawsDividers)
        return;

    if (sectionName == "P R E")
    {
        if (! expanded)
            return;

        g.setColour (p.inactive);
        g.fillRect (0.512f * w, 0.23f * h, 1.5f, 0.6f * h);
        // The three rules fall at 0.37, 0.57 and 0.77 of the height.
        for (int k = 1; k <= 3; ++k)
            g.fillRect (0.022f * w, 0.17f * h + (float) k * 0.2f * h, 0.4f * w, 1.0f);
    }
    else if (sectionName == "M O D   F X" || sectionName == "T I M E   F X")
    {
        const auto y = expanded ? 0.2f * h : 0.35f * h;
        const auto d = expanded ? 0.6f * h : 0.5f * h;

        if (sectionName == "M O D   F X")
        {
            // Two dividers split the section into thirds; the return keeps the halving line below
            // for the other section.
            g.setColour (p.track);
            g.fillRect (0.33f * w, y, 1.0f, d);
            g.fillRect (0.66f * w, y, 1.0f, d);
            return;
        }

        g.setColour (expanded ? p.inactive : p.track);
        g.fillRect (0.5f * w, y, 1.0f, d);

        if (expanded)
        {
            // Shorter lines at the quarter points split each half again, when there is room for
            // them.
            g.setColour (p.track);
            g.fillRect (0.25f * w, 0.26f * h, 1.0f, 0.4f * h);
            g.fillRect (0.75f * w, 0.26f * h, 1.0f, 0.4f * h);
        }
    }
}

//==============================================================================
MinimalSlider::MinimalSlider()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

//==============================================================================
ValueLabel::ValueLabel()
{
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (unitLabel);
    valueLabel.setJustificationType (juce::Justification::centred);
    // Colours are copied from the palette here, so a later palette change needs them set again.
    valueLabel.setColour (juce::Label::textColourId, palette->foreground);
    unitLabel.setJustificationType (juce::Justification::centredLeft);
    unitLabel.setColour (juce::Label::textColourId, palette->labelText);
    updateText();
}

// The number is not reformatted here. Call updateText afterwards, because decimals depend on the
// unit and "Hz" may have to be shown as "kHz".
void ValueLabel::setUnit (const juce::String& newUnit)
{
    unit = newUnit;
    unitLabel.setText (unit, juce::dontSendNotification);
}

// Cuts digits off instead of rounding. 1999 Hz is printed as 1.999000 and becomes "1.9" with
// "kHz", while exactly 1000 stays "1000" with "Hz". Decibels and values without a unit keep one
// decimal, so -3.27 gives "-3.2"; other units keep the whole part, so 12.9 gives "12".
std::pair<juce::String, juce::String> ValueLabel::formatted (float number, const juce::String& unitText)
{
    const bool kilohertz = unitText == "Hz" && number > 1000.0f;
    const juce::String printed ((double) (kilohertz ? number / 1000.0f : number), 6);
    const auto point = printed.indexOfChar ('.');
    const bool oneDecimal = kilohertz || unitText == "dB" || unitText.isEmpty();

    auto text = printed;
    if (point >= 0)
        text = oneDecimal ? printed.substring (0, point + 2) : printed.substring (0, point);

    auto shownUnit = unitText;
    if (unitText == "Hz")
        shownUnit = kilohertz ? "kHz" : "Hz";

    return { text, shownUnit };
}

void ValueLabel::updateText()
{
    const auto [text, shownUnit] = formatted (value, unit);
    valueLabel.setText (text, juce::dontSendNotification);
    // Only "Hz" can change its shown unit; for the rest the text from setUnit stands. The stored
    // unit stays "Hz", so the label can switch back when the value drops.
    if (unit == "Hz")
        unitLabel.setText (shownUnit, juce::dontSendNotification);
}

void ValueLabel::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto u = unit == "kHz" ? 0.4f * w : 0.34f * w;

    // Both boxes end at the bottom edge, so the smaller unit text sits low beside the number. The
    // value is centred across the full width, and the unit box overlaps its right part.
    valueLabel.setFont (fontOf (fontSet->lightTypeface, 0.9f * h));
    valueLabel.setBounds (0, (int) (h - 0.9f * h), getWidth(), (int) (0.9f * h));
    unitLabel.setFont (fontOf (fontSet->lightTypeface, 0.65f * h));
    unitLabel.setBounds ((int) (w - u), (int) (h - 0.65f * h), (int) u, (int) (0.65f * h));
}

//==============================================================================
SliderLevelIndicator::SliderLevelIndicator (bool linear)
    : linearSecondTrace (linear)
{
    firstTrace.fill (floorDb);
    // The resting value depends on the scale: the decibel trace starts at its floor, at the
    // bottom, and the linear one at 0, which drawTrace puts at the top.
    secondTrace.fill (linearSecondTrace ? 0.0f : floorDb);
    firstTracePath.preallocateSpace (3 * numPoints + 8);
    secondTracePath.preallocateSpace (3 * numPoints + 8);
    // Mouse events pass through to whatever lies behind, so the trace can cover a control without
    // blocking it.
    setInterceptsMouseClicks (false, false);
}

// Both pointers must give numPoints readable values. They are copied, so the caller may reuse its
// buffers at once.
void SliderLevelIndicator::setLevels (const float* first, const float* second)
{
    std::copy (first, first + numPoints, firstTrace.begin());
    std::copy (second, second + numPoints, secondTrace.begin());
    repaint();
}

void SliderLevelIndicator::drawTrace (juce::Graphics& g, const Trace& values, juce::Colour colour, juce::Path& path,
                                      bool linear, float w, float h)
{
    // Two scales share this: linear values grow downwards, with 0 at the top and 27 at the height
    // h, while decibels grow upwards, with floorDb at h and 0 dB at the top.
    const auto y = [&] (float v) { return linear ? v * h / 27.0f : h - (v - floorDb) * h / (0.0f - floorDb); };

    path.clear();
    path.startNewSubPath (4.0f, y (values[0]));
    for (int i = 1; i < numPoints; ++i)
        path.lineTo (4.0f + (float) i * w / (float) (numPoints - 1), y (values[(size_t) i]));

    const auto x = w / 2.0f + 4.0f;
    // The linear trace is solid from 0.3 of the height down and fades towards the top; the decibel
    // trace fades from the middle towards the bottom, so levels near the floor vanish.
    if (linear)
        g.setGradientFill (juce::ColourGradient (colour, x, 0.3f * h, colour.withAlpha (0.0f), x, 0.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.7f), x, h / 2.0f, colour.withAlpha (0.0f), x, h, false));

    const juce::PathStrokeType stroke (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (linear)
        g.strokePath (path.createPathWithRoundedCorners (4.0f), stroke);
    else
        g.strokePath (path, stroke);
}

void SliderLevelIndicator::paint (juce::Graphics& g)
{
    // Four pixels are kept free on each side. A component of 16 pixels or less in either direction
    // draws nothing.
    const auto w = (float) getWidth() - 8.0f, h = (float) getHeight() - 8.0f;
    if (w <= 8.0f || h <= 8.0f)
        return;

    g.reduceClipRegion (4, 4, (int) w, (int) h);
    drawTrace (g, firstTrace, palette->grid, firstTracePath, false, w, h);
    if (linearSecondTrace)
        drawTrace (g, secondTrace, palette->accent2, secondTracePath, true, w, h);
    else
        drawTrace (g, secondTrace, palette->accent1, secondTracePath, false, w, h);
}

//==============================================================================
TessaroComboBox::TessaroComboBox()
    : juce::ComboBox (juce::String())
{
    // The second argument extends listening to nested child components, so presses on them arrive
    // here as well.
    addMouseListener (this, true);
}

TessaroComboBox::~TessaroComboBox()
{
    removeMouseListener (this);
}

const std::array<const char*, 6> factoryPresetBankNames { "NIMBRAL DSP", "Alden Marsh", "Kira Solvang", "Teo Varga",
                                                          "Maren Ostby", "Jonas Reyes" };

TessaroPresetList::TessaroPresetList()
{
    setTextWhenNothingSelected ("Presets");
}

// A bank's place in factoryPresetBankNames also selects its submenu, so both arrays must keep the
// same order and length. A name that is not in the list adds nothing.
void TessaroPresetList::addCategory (const juce::String& bankName, const juce::StringArray& items, int firstItemId)
{
    for (size_t bank = 0; bank < factoryPresetBankNames.size(); ++bank)
        if (bankName == factoryPresetBankNames[bank])
        {
            fillCategorySubMenu (bankSubMenus[bank], bankName, items, firstItemId);
            return;
        }
}

// Item i gets firstItemId + i, so three items from 20 use 20, 21 and 22. Ranges of different banks
// must not overlap, and 0 is not usable because a combo box takes it as no selection.
void TessaroPresetList::fillCategorySubMenu (juce::PopupMenu& subMenu, const juce::String& name,
                                             const juce::StringArray& items, int firstItemId)
{
    subMenu.clear();
    for (int i = 0; i < items.size(); ++i)
        subMenu.addItem (firstItemId + i, items[i], true, false);

    // The submenu is filled before it is attached, because the root menu takes its own copy. Each
    // call appends an entry, so the caller clears the root menu before building the list again.
    getRootMenu()->addSubMenu (name + "_category", subMenu);
}

void TessaroPresetList::mouseDown (const juce::MouseEvent& event)
{
    // The base class handles the press first, so the callback runs after the box has reacted.
    juce::ComboBox::mouseDown (event);
    onMouseDown (true);
}

//==============================================================================
const std::array<RevIRList::Entry, 16> RevIRList::stockResponses {{
    { "Chamber", 1, "All Around" }, { "Chamber", 2, "Excite" }, { "Chamber", 3, "Mega Wide" }, { "Chamber", 4, "Wide" },
    { "Dense", 5, "1.5 sec" },      { "Dense", 6, "3 sec" },    { "Dense", 7, "5 sec" },
    { "Hall", 8, "All Around" },    { "Hall", 9, "Deep" },      { "Hall", 10, "Stereo" },
    { "Plate", 11, "Bright" },      { "Plate", 12, "Long" },    { "Plate", 13, "Thin" },
    { "Room", 14, "1 sec" },        { "Room", 15, "2 sec" },    { "Room", 16, "3 sec" },
}};

// Walks the table once and starts a section whenever the heading changes, for instance at id 5,
// where "Chamber" gives way to "Dense". Entries of one heading must stay together or it would
// appear twice. Item texts repeat between sections ("3 sec" has ids 6 and 16), so identify a
// choice by its id.
RevIRList::RevIRList()
{
    setTextWhenNothingSelected ("REVERB IR");

    const char* heading = nullptr;
    for (const auto& entry : stockResponses)
    {
        // Wrapping one side in a String compares the characters; two plain pointers would be
        // compared by address.
        if (heading == nullptr || juce::String (heading) != entry.heading)
        {
            heading = entry.heading;
            addSectionHeading (heading);
        }

        addItem (entry.text, entry.id);
    }
}

//==============================================================================
const std::array<const char*, 5> FilterTypePicker::buttonNames { "eqButtonLowCut_picker", "eqButtonLowShelf_picker",
                                                                  "eqButtonBell_picker", "eqButtonHighShelf_picker",
                                                                  "eqButtonHighCut_picker" };

// A button's index is the type number passed on, so the order of buttonNames fixes what each
// number means: 0 is the low cut and 4 the high cut.
FilterTypePicker::FilterTypePicker()
{
    for (int type = 0; type < (int) buttonStorage.size(); ++type)
    {
        auto& button = buttonStorage[(size_t) type];
        button.setName (buttonNames[(size_t) type]);
        button.setButtonText (buttonNames[(size_t) type]);
        // The type is captured by value for each button, but bandIndex is read at the click, so
        // the owner sets it before showing the picker. The picker hides itself after the callback,
        // which therefore must not delete it.
        button.onClick = [this, type]
        {
            if (onTypeChosen != nullptr)
                onTypeChosen (bandIndex, type);
            setVisible (false);
        };
        addAndMakeVisible (button);
        // Stores the address of an element of buttonStorage, which has to stay in place as long as
        // this list is used.
        buttons.add (&button);
    }
}

void FilterTypePicker::paint (juce::Graphics& g)
{
    g.setColour (palette->raisedSurface);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 0.25f * (float) getHeight());
}

void FilterTypePicker::resized()
{
    // Square buttons, 0.6 of the inner height, with six equal gaps around the five of them. At 304
    // by 54, b is 50, s is 30 and the gap 25, so left edges fall near 26, 81 and 136. A picker too
    // narrow for five buttons gets negative gaps, and they overlap.
    const auto b = (float) getHeight() - 4.0f;
    const auto s = 0.6f * b;

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((int) (((float) getWidth() - 4.0f - 5.0f * s) / 6.0f * (float) (i + 1) + 1.0f + (float) i * s),
                               (int) (0.2f * b + 1.0f), (int) s, (int) s);
}
}
