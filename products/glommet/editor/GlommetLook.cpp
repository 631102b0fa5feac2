/*
 * Draws the Glommet editor's controls from one palette, font set and collection of SVG drawings.
 * The look-and-feel classes receive JUCE's paint callbacks, pick colours from a button's state or
 * name, and pass the geometry to common helpers such as drawOctagonKnob and drawFader.
 * GlommetDrawings parses each SVG once and recolours a working copy in place, so what one draw has
 * to change depends on the draw before it. GlommetSection is the panel base: resized caches the
 * size that paint then uses.
 */
#include "products/glommet/editor/GlommetLook.h"

#include "GlommetFonts.h"
#include "GlommetImages.h"
#include "framework/ui/EmbeddedImages.h"

#include <cmath>

namespace glommet
{
//==============================================================================
GlommetColourPalette::GlommetColourPalette()
{
    // Entries are ARGB and their position is the colour number used throughout, so inserting one
    // shifts the later numbers. Index 2 has zero alpha and hides whatever is drawn in it.
    static constexpr juce::uint32 table[numColours] {
        0xff000000, 0xffffffff, 0x00000000, 0xff373737, 0xff232323, 0xff141414, 0xff0c0c0c, 0xff121212,
        0xff400000, 0xffff0000, 0xffb22222, 0xff800000, 0xff787878, 0xff5a5a5a, 0xff464646, 0xff323232,
        0xff1e1e1e, 0xff111111, 0xff0f0f0f, 0xff373737, 0xff1e1e1e, 0xff0f0f0f, 0xff373737, 0xff1e1e1e,
        0xfff0f0f0, 0xffc8c8c8, 0xffdcdcdc, 0xffffffff, 0xffdcdcdc, 0xffffffff, 0xff000000, 0xffe6e6e6,
        0xffc8c8c8, 0xffc8c8c8, 0xffb4b4b4, 0xff969696, 0xff464646, 0xff323232, 0xff282828, 0xff0a0a0a,
        0xff555555, 0xff646464, 0xffc8c8c8, 0xffdcdcdc, 0xff323232, 0xff282828, 0xff0a0a0a, 0xff757575,
        0xffa4a4a4, 0xffff0000, 0xffb22222, 0xff8b008b, 0xff800080, 0xff1e90ff, 0xff4169e1, 0xff228b22,
        0xff008000,
    };

    for (int i = 0; i < numColours; ++i)
        colours[(size_t) i] = juce::Colour (table[i]);
}

juce::Colour GlommetColourPalette::operator[] (int index) const noexcept
{
    // An index outside the table gives the default colour, which is transparent, so drawing with
    // it leaves no mark.
    return juce::isPositiveAndBelow (index, numColours) ? colours[(size_t) index] : juce::Colour();
}

//==============================================================================
GlommetFontSet::GlommetFontSet()
    : textFace (juce::Typeface::createSystemTypefaceFor (GlommetFonts::OpenSansRegular_ttf,
                                                         (size_t) GlommetFonts::OpenSansRegular_ttfSize)),
      displayFace (juce::Typeface::createSystemTypefaceFor (GlommetFonts::LeagueSpartanRegular_otf,
                                                            (size_t) GlommetFonts::LeagueSpartanRegular_otfSize))
{
    // Extra spacing as a share of the font height: font 9 at height 20 gets 0.1 x 20 = 2 more
    // between letters. Fonts 1 to 10 share the display face and differ in this value alone.
    static constexpr float kerning[numFonts] { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.05f, 0.1f, 0.2f, 0.05f, 0.1f, 0.2f };

    for (int i = 0; i < numFonts; ++i)
    {
        juce::Font font (i == 0 ? textFace : displayFace);
        if (kerning[i] != 0.0f)
            font.setExtraKerningFactor (kerning[i]);
        fonts[(size_t) i] = font;
    }
}

const juce::Font& GlommetFontSet::operator[] (int index) const noexcept
{
    // Out of range falls back to font 0, the text face, because a reference to a real element has
    // to be returned.
    return fonts[juce::isPositiveAndBelow (index, numFonts) ? (size_t) index : 0];
}

juce::Font GlommetFontSet::withHeight (int index, float height) const
{
    return (*this)[index].withHeight (height);
}

//==============================================================================
namespace
{
// A name that is not found among the embedded files leaves its drawing empty. A new Drawing needs
// a case here and a place in allDrawings below, or it is not loaded.
const char* drawingFileName (Drawing d)
{
    switch (d)
    {
        case Drawing::octagonMask:    return "octagon_mask.svg";
        case Drawing::octagonOutline: return "octagon_outline.svg";
        case Drawing::emblem:         return "emblem.svg";
        case Drawing::wordmark:       return "wordmark.svg";
        case Drawing::iconPrevious:   return "icon_previous.svg";
        case Drawing::iconNext:       return "icon_next.svg";
        case Drawing::iconDelete:     return "icon_delete.svg";
        case Drawing::iconSave:       return "icon_save.svg";
    }
    return "";
}

constexpr Drawing allDrawings[] { Drawing::octagonMask, Drawing::octagonOutline, Drawing::emblem, Drawing::wordmark,
                                  Drawing::iconPrevious, Drawing::iconNext, Drawing::iconDelete, Drawing::iconSave };

// Keeps the aspect ratio, centres, and shrinks but does not enlarge. A 100 x 100 drawing in a 50 x
// 80 area becomes 50 x 50 with 15 above and below; in a 200 x 100 area it stays 100 x 100.
const juce::RectanglePlacement fittedPlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

// Each SVG is parsed into master, which keeps the original colours, and copied into working, which
// draw recolours. Data that is missing or does not parse leaves both null for that drawing, and
// loading goes on with the next.
GlommetDrawings::GlommetDrawings()
{
    const auto files = NIMBRAL_EMBEDDED_FILES (GlommetImages);

    for (auto d : allDrawings)
    {
        size_t size = 0;
        const auto* data = files.find (drawingFileName (d), size);
        if (data == nullptr)
            continue;

        if (auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size)))
        {
            auto& entry = entries[(size_t) d];
            entry.master = juce::Drawable::createFromSVG (*xml);
            if (entry.master != nullptr)
                entry.working = entry.master->createCopy();
        }
    }
}

GlommetDrawings::~GlommetDrawings() = default;

bool GlommetDrawings::allParsed() const noexcept
{
    for (const auto& e : entries)
        if (e.master == nullptr)
            return false;
    return true;
}

// Copies master rather than working, so earlier swaps do not show in the result. The caller owns
// it; null means the drawing did not load.
std::unique_ptr<juce::Drawable> GlommetDrawings::createCopy (Drawing d) const
{
    const auto& entry = entries[(size_t) d];
    return entry.master != nullptr ? entry.master->createCopy() : nullptr;
}

juce::Rectangle<float> GlommetDrawings::boundsOf (Drawing d) const
{
    const auto& entry = entries[(size_t) d];
    return entry.master != nullptr ? entry.master->getDrawableBounds() : juce::Rectangle<float>();
}

// Makes working show the given swaps. Each swap names a colour of the original SVG, while
// entry.swapped remembers what that colour looks like now: after black to red, a request for black
// to grey replaces red by grey. An original left out of swaps keeps the colour of an earlier draw
// unless a clash resets the copy. The entry must have loaded; draw checks that first.
void GlommetDrawings::applySwaps (Entry& entry, std::initializer_list<ColourSwap> swaps)
{
    const auto currentOf = [&entry] (juce::Colour original)
    {
        for (const auto& [from, now] : entry.swapped)
            if (from == original)
                return now;
        return original;
    };

    // A colour may only be swapped in place when no other colour of the drawing shows the
    // target already (replaceColour would merge them); otherwise the copy starts afresh.
    bool clash = false;
    // Example: white shows as grey and black is now to become grey too. Once merged, a later
    // change of black would also recolour white. A single swapped original cannot clash, because
    // from equals swap.from.
    for (const auto& swap : swaps)
        for (const auto& [from, now] : entry.swapped)
            if (from != swap.from && (now == swap.to || from == swap.to))
                clash = true;

    if (clash)
    {
        entry.working = entry.master->createCopy();
        entry.swapped.clear();
    }

    for (const auto& swap : swaps)
    {
        const auto now = currentOf (swap.from);
        // A repaint in unchanged colours stops here and does not walk through the drawing's
        // shapes.
        if (now == swap.to)
            continue;

        entry.working->replaceColour (now, swap.to);

        // One pair per original colour: an existing pair is updated, so repeated draws do not
        // lengthen the list.
        bool tracked = false;
        for (auto& pair : entry.swapped)
            if (pair.first == swap.from)
            {
                pair.second = swap.to;
                tracked = true;
            }
        if (! tracked)
            entry.swapped.emplace_back (swap.from, swap.to);
    }
}

void GlommetDrawings::draw (juce::Graphics& g, Drawing d, std::initializer_list<ColourSwap> swaps,
                            juce::Rectangle<float> area, float rotation)
{
    auto& entry = entries[(size_t) d];
    if (entry.working == nullptr)
        return;

    applySwaps (entry, swaps);

    const auto bounds = entry.working->getDrawableBounds();
    const auto centre = bounds.getCentre();
    // The rotation, in radians about the drawing's own centre, comes before the fit. The fit uses
    // the unrotated bounds, so the scale is the same at every angle and rotated corners can reach
    // past area.
    entry.working->draw (g, 1.0f, juce::AffineTransform::rotation (rotation, centre.x, centre.y)
                                      .followedBy (fittedPlacement.getTransformToFit (bounds, area)));
}

void drawFitted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area)
{
    drawable.drawWithin (g, area, fittedPlacement, 1.0f);
}

//==============================================================================
GlommetSection::GlommetSection (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
}

GlommetSection::~GlommetSection() = default;

// Following the parent's height gives sibling sections equal corners whatever their own size: a
// parent 600 high gives 12. Without a parent the section's own height counts at half the rate, so
// 600 gives 6.
float GlommetSection::cornerRadius() const
{
    if (auto* parent = getParentComponent())
        return (float) parent->getHeight() * 0.02f;
    return (float) getHeight() * 0.01f;
}

void GlommetSection::paint (juce::Graphics& g)
{
    // With drawBackground off, paintContent is skipped as well, not just the panel.
    if (! drawBackground)
        return;

    const auto r = cornerRadius();
    if (drawOutline)
    {
        // The outline is a full-size shape in colour 6 that the inner fill covers except for a rim
        // of borderThickness.
        g.setColour (colours[6]);
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, r * 1.5f);
        g.setColour (colours[7]);
        g.fillRoundedRectangle (borderThickness, borderThickness, width - 2.0f * borderThickness,
                                height - 2.0f * borderThickness, r);
    }
    else
    {
        g.setColour (colours[7]);
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, r);
    }

    paintContent (g);
}

void GlommetSection::resized()
{
    // The cached size must be set before layoutComponents so that a derived layout can use it;
    // paint depends on it too.
    width = (float) getWidth();
    height = (float) getHeight();
    centreX = width * 0.5f;
    centreY = height * 0.5f;
    layoutComponents();
}

//==============================================================================
namespace
{
// Every arc end of the knob is offset by 6.28, a hair less than a full turn.
constexpr float arcOffset = 6.28f;

// JUCE measures these angles in radians clockwise from twelve o'clock. Butt ends stop the stroke
// at from and to, adding no length to the arc.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
}

// Works out the knob without drawing it, with p as the value from 0 to 1. The smaller side sets
// the size, so the knob stays round. A 100 x 100 area gives diameter 90, thickness 3.06, arcRadius
// 41.94 and strokeWidth 6.12, which puts the stroke's outer edge at 41.94 + 3.06 = 45, half the
// diameter.
OctagonKnobGeometry OctagonKnobGeometry::of (float x, float y, float width, float height, float verticalOffset,
                                             float p, float start, float end, bool twoTone)
{
    OctagonKnobGeometry k {};
    k.diameter = juce::jmin (width, height) * 0.9f;
    k.thickness = k.diameter * 0.034f;
    k.centreX = x + width * 0.5f;
    k.centreY = y + height * 0.5f + verticalOffset;
    k.arcRadius = k.diameter * 0.5f - k.thickness;
    k.strokeWidth = 2.0f * k.thickness;
    k.track = { start + 0.01f, end, 16 };

    const auto range = end - start;
    // Two tones show a window half the range wide that slides with p and is split at the middle
    // angle. With start 4, end 8 and p 0.25 the arcs run from 4.5 to 6 in colour 11 and from 6 to
    // 6.5 in colour 9, each less arcOffset. One tone would run from 4 to 5.
    if (twoTone)
    {
        k.valueArcs.push_back ({ start + 0.5f * p * range - arcOffset, start + 0.5f * range - arcOffset, 11 });
        k.valueArcs.push_back ({ start + 0.5f * range - arcOffset, start + (0.5f * p + 0.5f) * range - arcOffset, 9 });
    }
    else
    {
        k.valueArcs.push_back ({ start - arcOffset, start + p * range - arcOffset, 9 });
    }
    return k;
}

void drawOctagonKnob (juce::Graphics& g, float x, float y, float width, float height, float verticalOffset,
                      float proportion, float startAngle, float endAngle, bool twoTone)
{
    const SharedColours colours;
    const SharedDrawings drawings;
    const auto k = OctagonKnobGeometry::of (x, y, width, height, verticalOffset, proportion, startAngle, endAngle, twoTone);

    g.setColour (colours[k.track.colour]);
    strokeArc (g, k.centreX, k.centreY, k.arcRadius, k.track.from, k.track.to, k.strokeWidth - 1.0f);

    for (const auto& arc : k.valueArcs)
    {
        // Skips an arc of no length: the single value arc at p 0, or one half of the two-tone pair
        // at p 0 or p 1.
        if (arc.to == arc.from)
            continue;
        g.setColour (colours[arc.colour]);
        strokeArc (g, k.centreX, k.centreY, k.arcRadius, arc.from, arc.to, k.strokeWidth);
    }

    // Drawn last, the mask covers the arcs with colour 7, the fill of GlommetSection, so its solid
    // parts blend into the panel. Its area is 5 percent wider than the ring, 94.5 for a diameter
    // of 90; a smaller SVG is not enlarged to fill it.
    const auto side = 1.05f * k.diameter;
    drawings->draw (g, Drawing::octagonMask, { { juce::Colours::black, colours[7] } },
                    juce::Rectangle<float> (side, side).withCentre ({ k.centreX, k.centreY }));
}

// Turns the knob angle a into five outlines with insets from 6 to 16. Each has its own rate of
// rotation, so they shift against one another as the value moves. With a at 4 the first gets red
// 18 x 4 = 72 and rotation 0.2 x 4 + 70 = 70.8. Red is clamped because it is cast to a byte later,
// where 27 x 10 = 270 would wrap.
std::array<CyberLayer, 5> cyberLayers (float a)
{
    const auto red = [a] (float factor) { return juce::jlimit (0, 255, (int) (a * factor)); };
    return { { { red (18.0f), 0.2f * a + 70.0f, 6.0f },
               { red (25.0f), 0.5f * a + 5.0f, 8.0f },
               { red (27.0f), a / 3.0f + 15.0f, 12.0f },
               { red (20.0f), 0.75f * a + 50.0f, 14.0f },
               { red (15.0f), 0.95f * a + 30.0f, 16.0f } } };
}

// Red rises from 100 at proportion 0 to 255 at 1; halfway, 177.5 is cut to 177. The clamp stops a
// proportion outside 0 to 1 from wrapping in the byte.
juce::Colour emblemEyeColour (float proportion)
{
    return juce::Colour ((juce::uint8) juce::jlimit (0, 255, (int) (100.0f + 155.0f * proportion)), 0, 0, (juce::uint8) 255);
}

// The last character of the name picks a colour pair: 1 to 3 take slots 0 to 2, anything else slot
// 3. On counts before pressed and pressed before over, so a name ending in 2 gives 52 when on, 51
// when pressed while off, and 48 or 47 otherwise. Slot 3 reaches 56, the last colour listed in the
// palette.
int driveDotColour (const juce::String& name, bool on, bool pressed, bool over)
{
    const auto last = name.getLastCharacter();
    const int n = juce::CharacterFunctions::isDigit (last) ? (int) (last - '0') : 0;
    const int slot = n >= 1 && n <= 3 ? n - 1 : 3;

    if (on)
        return 50 + 2 * slot;
    if (pressed)
        return 49 + 2 * slot;
    return over ? 48 : 47;
}

//==============================================================================
NimbralBaseLookAndFeel::NimbralBaseLookAndFeel()
{
    // Colour 2 is transparent, so outlines set to it vanish. A colour set on a component itself
    // still wins, because JUCE asks the component before its look-and-feel.
    const auto c = [this] (int index) { return colours[index]; };

    setColour (juce::ResizableWindow::backgroundColourId, c (18));
    setColour (juce::ListBox::backgroundColourId, c (17));
    setColour (juce::ListBox::outlineColourId, c (17));
    setColour (juce::ListBox::textColourId, c (27));
    setColour (juce::ScrollBar::thumbColourId, c (42));
    setColour (juce::Slider::thumbColourId, c (43));
    setColour (juce::Label::textColourId, c (27));
    setColour (juce::Label::outlineWhenEditingColourId, c (2));
    setColour (juce::AlertWindow::textColourId, c (14));
    setColour (juce::AlertWindow::backgroundColourId, c (6));
    setColour (juce::AlertWindow::outlineColourId, c (10));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TextEditor::highlightColourId, c (14));
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::backgroundColourId, c (4));
    setColour (juce::TextEditor::outlineColourId, c (2));
    setColour (juce::TextEditor::focusedOutlineColourId, c (2));
    setColour (juce::TextButton::buttonOnColourId, c (5));
    setColour (juce::TextButton::buttonColourId, c (5));
    setColour (juce::TextButton::textColourOnId, c (10));
    setColour (juce::TextButton::textColourOffId, c (10));
    setColour (juce::ComboBox::buttonColourId, c (6));
    setColour (juce::ComboBox::backgroundColourId, c (5));
    setColour (juce::ComboBox::textColourId, c (32));
    setColour (juce::ComboBox::outlineColourId, c (9));
    setColour (juce::ComboBox::arrowColourId, c (10));
    setColour (juce::PopupMenu::backgroundColourId, c (6));
    setColour (juce::PopupMenu::headerTextColourId, c (11));
    setColour (juce::PopupMenu::textColourId, c (32));
    setColour (juce::PopupMenu::highlightedTextColourId, c (9));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, c (11));
}

NimbralBaseLookAndFeel::~NimbralBaseLookAndFeel() = default;

// Paints the base fill, a state overlay, then the label in capitals. A disabled button gets no
// overlay even when toggled, and down or toggled goes before over.
void NimbralBaseLookAndFeel::drawFilledButton (juce::Graphics& g, float w, float h, const juce::String& text,
                                               bool enabled, bool over, bool down, bool toggled)
{
    const auto corner = 0.2f * h;
    g.setColour (colours[enabled ? 45 : 46]);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    if (enabled && (down || toggled))
    {
        // 204 of 255 is 80 percent and the 102 below is 40. The cast selects the byte version of
        // withAlpha; the float one expects 0 to 1.
        g.setColour (colours[19].withAlpha ((juce::uint8) 204));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }
    else if (enabled && over)
    {
        g.setColour (colours[19].withAlpha ((juce::uint8) 102));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }

    g.setColour (colours[enabled ? 27 : 35]);
    g.setFont (fonts->withHeight (9, 0.4f * h));
    g.drawText (text.toUpperCase(), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}

void NimbralBaseLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool highlighted, bool down)
{
    // The component name serves as the label, so setButtonText alone does not change what is
    // shown.
    drawFilledButton (g, (float) button.getWidth(), (float) button.getHeight(), button.getName(), button.isEnabled(),
                      highlighted, down, false);
}

juce::Font NimbralBaseLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fonts->withHeight (0, 0.5f * (float) buttonHeight);
}

// drawButtonBackground has put the label down already; the inherited version would print the
// button text over it.
void NimbralBaseLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

void NimbralBaseLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool over, bool down)
{
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto m = 0.1f * h;
    const juce::Rectangle<float> inner (m, m, w - 2.0f * m, h - 2.0f * m);

    // The name chooses the style: solo gives a circle with an s, H Q and H O T a rounded box, and
    // other names the filled face. contains matches part of a name and is case sensitive, so
    // renaming a button can change its look.
    const bool round = name.contains ("solo");
    if (round || name.contains ("H Q") || name.contains ("H O T"))
    {
        juce::Colour outline, letter;
        if (down)
        {
            outline = colours[10];
            letter = colours[27];
        }
        else if (button.getToggleState())
        {
            outline = colours[10].withAlpha ((juce::uint8) (over ? 255 : 204));
            letter = colours[9];
        }
        else
        {
            outline = colours[14].withAlpha ((juce::uint8) (over ? 140 : 89));
            letter = colours[27];
        }

        g.setColour (outline);
        if (round)
            g.drawEllipse (inner, 0.05f * h);
        else
            g.drawRoundedRectangle (inner, 0.2f * h, 0.05f * h);

        g.setColour (letter);
        g.setFont (fonts->withHeight (0, 0.6f * h));
        g.drawText (round ? juce::String ("s") : name, inner, juce::Justification::centred, false);
        return;
    }

    drawFilledButton (g, w, h, name, button.isEnabled(), over, down, button.getToggleState());
}

void NimbralBaseLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId).withAlpha ((juce::uint8) 102));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.15f * (float) height);
}

void NimbralBaseLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::Font NimbralBaseLookAndFeel::getAlertWindowTitleFont()   { return fonts->withHeight (0, 35.0f); }
juce::Font NimbralBaseLookAndFeel::getAlertWindowMessageFont() { return fonts->withHeight (0, 25.0f); }
juce::Font NimbralBaseLookAndFeel::getAlertWindowFont()        { return fonts->withHeight (0, 20.0f); }

// Ticks, icons, shortcuts and submenu arrows are not drawn; a ticked item is marked by its text
// colour instead. A separator stays blank.
void NimbralBaseLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                                const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
        return;

    // Ticked is tested first, so a ticked row under the mouse keeps colour 9 and gets no highlight
    // bar.
    if (isTicked)
    {
        g.setColour (colours[9]);
    }
    else if (isHighlighted)
    {
        g.setColour (colours[11]);
        g.fillRect (area);
        g.setColour (colours[31]);
    }
    else
    {
        g.setColour (colours[32]);
    }

    g.setFont (fonts->withHeight (0, 0.5f * (float) area.getHeight()));
    g.drawText (text, area, juce::Justification::centred, true);
}

juce::Font NimbralBaseLookAndFeel::getPopupMenuFont() { return fonts->withHeight (0, 20.0f); }

juce::Component* NimbralBaseLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    return options.getParentComponent();
}

void NimbralBaseLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                           juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (colours[4]);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * h);

    const bool open = box.isPopupActive();
    if (open)
    {
        g.setColour (colours[3]);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * h);
    }

    // The arrow is sized from the height alone: h 40 makes it 8.8 high and 14.96 wide, ending
    // about 12 before the right edge. As y grows downwards, it points down when open and up when
    // closed.
    const auto f = 0.22f * h;
    const auto a = 1.7f * f;
    const auto x0 = w - a - 0.8f * a;
    const auto y0 = (h - f) * 0.5f;

    juce::Path arrow;
    if (open)
    {
        arrow.startNewSubPath (x0, y0);
        arrow.lineTo (x0 + a * 0.5f, y0 + f);
        arrow.lineTo (x0 + a, y0);
    }
    else
    {
        arrow.startNewSubPath (x0, y0 + f);
        arrow.lineTo (x0 + a * 0.5f, y0);
        arrow.lineTo (x0 + a, y0 + f);
    }

    g.setColour (colours[32]);
    g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font NimbralBaseLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fonts->withHeight (0, 0.5f * (float) box.getHeight());
}

void NimbralBaseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();
    // Equal margins of 0.55 h keep the text centred on the box in spite of the arrow: a 200 x 40
    // box gives the label x 22 and width 156.
    label.setBounds ((int) (0.55f * h), 0, (int) (w - 1.1f * h), (int) h);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
}

// p is the thumb's position in pixels, not a proportion as in the knobs. The value bar lies below
// or left of the thumb, or with valueAboveThumb above or right of it. The thumb is painted last,
// over the bars.
void drawFader (juce::Graphics& g, const GlommetColourPalette& colours, int x, int y, int width, int height, float p,
                juce::Slider::SliderStyle style, bool valueAboveThumb)
{
    // Strokes the outline of a bar instead of filling it. The callers pass the bar's thickness as
    // lineWidth, so the strokes of both sides meet and the bar looks solid and twice as thick: 2.5
    // shows as 5.
    const auto stroke = [&g] (juce::Rectangle<float> r, float corner, float lineWidth)
    {
        juce::Path path;
        path.addRoundedRectangle (r, corner);
        g.strokePath (path, juce::PathStrokeType (lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar;
    // An integer quarter of the size across the fader sets the other measures: 40 gives q 10, t
    // 2.5, c 1.25 and a thumb 20 wide.
    const int q = (horizontal ? height : width) / 4;
    const auto t = (float) q * 0.25f;
    const auto c = t * 0.5f;
    const auto d = 2.0f * (float) q;

    if (! horizontal)
    {
        const auto cx = (float) (x + width / 2);
        g.setColour (colours[16]);
        stroke ({ cx - c, (float) y, t, (float) height }, c, t);

        g.setColour (colours[10]);
        if (valueAboveThumb)
            stroke ({ cx - c, (float) y, t, p - c - (float) y }, c, t);
        else
            stroke ({ cx - c, p - c, t, (float) (y + height) - p }, c, t);

        g.setColour (colours[9]);
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre ({ cx, p }));
        return;
    }

    const auto cy = (float) y + (float) (height / 2);
    g.setColour (colours[16]);
    stroke ({ (float) x, cy - c, (float) width, t }, c, t);

    g.setColour (colours[10]);
    if (valueAboveThumb)
        stroke ({ p - c, cy - c, (float) (x + width) - p, t }, c, t);
    else
        stroke ({ (float) x, cy - c, p - (float) q - c, t }, c, t);

    g.setColour (colours[9]);
    g.fillEllipse (juce::Rectangle<float> (d, d).withCentre ({ p, cy }));
}

void NimbralBaseLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float, float, juce::Slider::SliderStyle style, juce::Slider&)
{
    // The unnamed positions belong to sliders with two or three values, so this draws a single
    // thumb. NimbralLimiterLookAndFeel passes true instead, which puts the bar on the other side.
    drawFader (g, colours.get(), x, y, width, height, sliderPos, style, false);
}

void NimbralBaseLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p,
                                               float start, float end, juce::Slider&)
{
    drawOctagonKnob (g, (float) x, (float) y, (float) width, (float) height, 0.0f, p, start, end, false);
}

//==============================================================================
NimbralCyberLookAndFeel::NimbralCyberLookAndFeel()
{
    setColour (juce::Label::textColourId, colours[27]);
    setColour (juce::Label::outlineWhenEditingColourId, colours[2]);
}

NimbralCyberLookAndFeel::~NimbralCyberLookAndFeel() = default;

void NimbralCyberLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float p,
                                                float start, float end, juce::Slider&)
{
    const auto w = (float) width, h = (float) height;
    // The angle at p feeds all five layers. They are drawn from one working copy, so each draw
    // turns the red of the layer before into its own. Black is the one colour swapped here, so
    // these swaps do not clash with each other. The layers are placed from the component's origin,
    // not from x and y.
    for (const auto& layer : cyberLayers (start + p * (end - start)))
    {
        const auto i = layer.inset;
        drawings->draw (g, Drawing::octagonOutline,
                        { { juce::Colours::black, juce::Colour ((juce::uint8) layer.red, 0, 0, (juce::uint8) 255) } },
                        { i, i, w - 2.0f * i, h - 2.0f * i }, layer.rotation);
    }
}

void NimbralCyberLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    // Line width is a twentieth of the height but at least 3: heights 60 and 79 both give 3, 80
    // gives 4.
    int e = h / 20;
    if (e < 4)
        e = 3;
    const int l = h / 4, m = 2 * l;
    const auto on = button.getToggleState();

    g.setColour (colours[down ? 10 : (on ? 9 : 14)]);
    const auto line = [&g] (int x1, int y1, int x2, int y2, float thickness)
    {
        g.drawLine ((float) x1, (float) y1, (float) x2, (float) y2, thickness);
    };
    const auto fe = (float) e;
    // Runs clockwise from the top left cut, with a second cut at the bottom right; h 80 makes each
    // 40 wide and 20 high. The straight sides are centred on the component's border, so half their
    // thickness is clipped, while the slanted ones lie inside and are drawn at 0.75.
    line (m, 0, w, 0, fe);
    line (w, 0, w, h - l, fe);
    line (w, h - l, w - m, h, 0.75f * fe);
    line (w - m, h, 0, h, fe);
    line (0, h, 0, l, fe);
    line (0, l, m, 0, 0.75f * fe);

    g.setColour (down ? colours[10] : (on ? colours[9] : juce::Colour (0xffd3d3d3)));
    g.setFont (fonts->withHeight (0, (float) juce::jmax (h / 3, 18)));
    g.drawFittedText (button.getName(), 0, 2, w, h - 2, juce::Justification::centred, 1);
}

//==============================================================================
NimbralCyberCustomLookAndFeel::NimbralCyberCustomLookAndFeel() = default;
NimbralCyberCustomLookAndFeel::~NimbralCyberCustomLookAndFeel() = default;

// Names must match exactly, unlike the contains tests in NimbralBaseLookAndFeel, so a renamed
// button falls back to a plain rectangle.
NimbralCyberCustomLookAndFeel::Cut NimbralCyberCustomLookAndFeel::toggleCutFor (const juce::String& name)
{
    if (name == "M E L T" || name == "610")
        return Cut::topLeft;
    if (name == "B R U T E" || name == "+")
        return Cut::bottomRight;
    return Cut::none;
}

NimbralCyberCustomLookAndFeel::Cut NimbralCyberCustomLookAndFeel::textButtonCutFor (const juce::String& name)
{
    return name == "+" ? Cut::bottomRight : Cut::none;
}

void NimbralCyberCustomLookAndFeel::drawOutlinedButton (juce::Graphics& g, juce::Button& button, Cut cut, bool down, bool on)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto c = 0.05f * h;
    // Half the stroke width as margin keeps the straight sides inside the button. A 100 x 40
    // button gives c 2, d 1, r 99 and b 39, with f 9.75 and gg 19.5 for the cut.
    const auto d = c * 0.5f;
    const auto r = w - d, b = h - d;
    const auto f = b * 0.25f, gg = 2.0f * f;

    juce::Path outline;
    switch (cut)
    {
        case Cut::topLeft:
            outline.startNewSubPath (gg, d);
            outline.lineTo (r, d);
            outline.lineTo (r, b);
            outline.lineTo (d, b);
            outline.lineTo (d, f);
            break;
        case Cut::bottomRight:
            outline.startNewSubPath (d, d);
            outline.lineTo (r, d);
            outline.lineTo (r, b - f);
            outline.lineTo (r - gg, b);
            outline.lineTo (d, b);
            break;
        case Cut::none:
            outline.startNewSubPath (d, d);
            outline.lineTo (r, d);
            outline.lineTo (r, b);
            outline.lineTo (d, b);
            break;
    }
    // Supplies the missing last side: the slanted one for topLeft, the left edge for the other
    // two.
    outline.closeSubPath();

    g.setColour (colours[down ? 9 : (on ? 10 : 14)]);
    g.strokePath (outline, juce::PathStrokeType (c));

    g.setColour (colours[down || on ? 9 : 27]);
    g.setFont (fonts->withHeight (0, (float) juce::jmax (button.getHeight() / 3, 15)));
    g.drawText (button.getName(), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}

void NimbralCyberCustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                          bool, bool down)
{
    drawOutlinedButton (g, button, textButtonCutFor (button.getName()), down, button.getToggleState());
}

void NimbralCyberCustomLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

void NimbralCyberCustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawOutlinedButton (g, button, toggleCutFor (button.getName()), down, button.getToggleState());
}

//==============================================================================
NimbralBlenderLookAndFeel::NimbralBlenderLookAndFeel() = default;
NimbralBlenderLookAndFeel::~NimbralBlenderLookAndFeel() = default;

void NimbralBlenderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p,
                                                  float start, float end, juce::Slider&)
{
    // The final true chooses the two-tone window, so p 0 and p 1 each light one half of the ring,
    // and p 0.5 lights the middle half.
    drawOctagonKnob (g, (float) x, (float) y, (float) width, (float) height, 0.0f, p, start, end, true);
}

//==============================================================================
NimbralGlommetIconLookAndFeel::NimbralGlommetIconLookAndFeel() = default;
NimbralGlommetIconLookAndFeel::~NimbralGlommetIconLookAndFeel() = default;

void NimbralGlommetIconLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p,
                                                      float start, float end, juce::Slider&)
{
    const auto w = (float) width, h = (float) height;
    drawOctagonKnob (g, (float) x, (float) y, w, h, 0.012f * h, p, start, end, false);

    // Painted after the knob to lie on top of it. The third swap alone varies with p; applySwaps
    // skips the two fixed ones once they are in place.
    drawings->draw (g, Drawing::emblem,
                    { { juce::Colour (0xff1e1e1c), juce::Colour (0xff373737) },
                      { juce::Colours::white, juce::Colour (0xffe6e6e6) },
                      { juce::Colour (0xff00ff00), emblemEyeColour (p) } },
                    { 4.0f, 0.0f, w - 8.0f, h - 20.0f });
}

//==============================================================================
NimbralDriveDotLookAndFeel::NimbralDriveDotLookAndFeel() = default;
NimbralDriveDotLookAndFeel::~NimbralDriveDotLookAndFeel() = default;

void NimbralDriveDotLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool over, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto side = 0.55f * h;

    g.setColour (colours[driveDotColour (button.getName(), button.getToggleState(), down, over)]);
    g.fillRect ((w - side) * 0.5f, (h - side) * 0.5f, side, side);
}

//==============================================================================
NimbralLimiterLookAndFeel::NimbralLimiterLookAndFeel() = default;
NimbralLimiterLookAndFeel::~NimbralLimiterLookAndFeel() = default;

void NimbralLimiterLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                  float, float, juce::Slider::SliderStyle style, juce::Slider&)
{
    drawFader (g, colours.get(), x, y, width, height, sliderPos, style, true);
}

//==============================================================================
NimbralPresetButtonsLookAndFeel::NimbralPresetButtonsLookAndFeel() = default;
NimbralPresetButtonsLookAndFeel::~NimbralPresetButtonsLookAndFeel() = default;

// A name outside the three tested gets the save icon, so a mistyped name shows as a save button
// instead of failing.
Drawing NimbralPresetButtonsLookAndFeel::iconFor (const juce::String& name)
{
    if (name == "previous")
        return Drawing::iconPrevious;
    if (name == "next")
        return Drawing::iconNext;
    if (name == "delete")
        return Drawing::iconDelete;
    return Drawing::iconSave;
}

// Gives the icon colour and the fill colour, with -1 for no fill. The order matters: a disabled
// button stays at 15 even under the mouse, and down goes before over.
std::pair<int, int> NimbralPresetButtonsLookAndFeel::stateColours (bool enabled, bool down, bool over)
{
    if (! enabled)
        return { 15, -1 };
    if (down)
        return { 12, 36 };
    if (over)
        return { 13, 44 };
    return { 14, -1 };
}

void NimbralPresetButtonsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                            bool highlighted, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto [icon, fill] = stateColours (button.isEnabled(), down, highlighted);

    if (fill >= 0)
    {
        g.setColour (colours[fill]);
        g.fillRect (0.0f, 0.0f, w, h);
    }

    // The icon's area starts 0.15 h in from each side: a 30 x 20 button gives 24 x 14 at 3, 3.
    // jmax stops the width from going negative when the button is narrower than 0.3 h.
    drawings->draw (g, iconFor (button.getName()), { { juce::Colours::black, colours[icon] } },
                    { 0.15f * h, 0.15f * h, juce::jmax (0.0f, w - 0.3f * h), juce::jmax (0.0f, h - 0.3f * h) });
}
}
