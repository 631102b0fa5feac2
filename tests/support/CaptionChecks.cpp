#include "tests/support/CaptionChecks.h"

#include "framework/ui/NimbralPopupWindow.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace nimbral::test
{
namespace
{
// A glyph drawn with less opacity than this reads as nothing.
constexpr float leastVisibleAlpha = 0.1f;
// Anti-aliasing spreads an edge over a pixel: ink this far outside the clip still shows whole.
constexpr float clipTolerance = 0.5f;
// How much wider than the word gaps inside two captions the gap between them must be.
constexpr float innerGapFactor = 1.5f;

//==============================================================================
/** What a glyph number of a typeface stands for: its character (found by asking the
    typeface for the glyphs of the characters captions use), its advance and its outline's
    bounds, both for a font height of 1. */
class GlyphBook
{
public:
    struct Glyph
    {
        juce::juce_wchar character = '?';
        float advance = 0.0f;
        juce::Rectangle<float> outline;
    };

    const Glyph& glyph (const juce::Font& font, int number)
    {
        auto face = font.getTypefacePtr();
        auto& book = faces[face.get()];

        if (book.face == nullptr)
        {
            book.face = face;
            readCharacters (book);
        }

        auto found = book.glyphs.find (number);
        if (found == book.glyphs.end())
        {
            Glyph g;
            if (const auto c = book.characters.find (number); c != book.characters.end())
                g = c->second;

            juce::Path outline;
            if (face != nullptr)
                face->getOutlineForGlyph (number, outline);
            g.outline = outline.getBounds();
            found = book.glyphs.emplace (number, g).first;
        }

        return found->second;
    }

private:
    struct Face
    {
        juce::Typeface::Ptr face;
        std::map<int, Glyph> characters, glyphs;
    };

    static void readCharacters (Face& book)
    {
        if (book.face == nullptr)
            return;

        const auto add = [&book] (juce::juce_wchar c)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            book.face->getGlyphPositions (juce::String::charToString (c), numbers, offsets);
            // The lower character keeps a glyph that several share (a missing one's box).
            if (numbers.size() == 1 && offsets.size() > 1 && book.characters.count (numbers[0]) == 0)
                book.characters[numbers[0]] = { c, offsets[1], {} };
        };

        for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
            add (c);
        for (juce::juce_wchar c = 0xa1; c < 0x180; ++c)
            add (c);
        for (const juce::juce_wchar c : { 0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2026 })
            add (c);
    }

    std::map<const juce::Typeface*, Face> faces;
};

//==============================================================================
struct RecordedGlyph
{
    juce::juce_wchar character;
    juce::Point<float> pen;        // where the glyph's origin lies, root coordinates
    float advance;                 // pixels along the line
    float height;                  // the font's height, pixels
    juce::Rectangle<float> ink;    // empty for a glyph without outline
};

/** A shape or picture drawn besides text: a mark smaller than its component's area is an
    icon, one as large is a plate or a frame. An opaque one hides what was drawn before it
    beneath its shape. */
struct RecordedMark
{
    juce::Rectangle<float> area;   // root coordinates, within the clip
    bool picture;
    int order;                     // when it was drawn among all runs and marks of a walk
    std::optional<juce::Path> opaqueShape;   // root coordinates, within area
};

struct RecordedRun
{
    std::vector<RecordedGlyph> glyphs;
    juce::Rectangle<float> visible;
    float wordSpace = 0.0f;
    int order = 0;
};

float horizontalScaleOf (const juce::AffineTransform& t)
{
    return std::hypot (t.mat00, t.mat10);
}

float verticalScaleOf (const juce::AffineTransform& t)
{
    return std::hypot (t.mat01, t.mat11);
}

juce::Rectangle<float> boundsIn (const juce::Rectangle<float>& r, const juce::AffineTransform& t)
{
    return r.transformedBy (t);
}

/** A graphics context that draws nothing and keeps every visible glyph it is given, grouped
    into runs: a glyph that follows another with no other drawing call in between belongs to
    the same run (JUCE asks about the clip before each text it lays out, and a colour or a
    shape drawn between two texts parts them too). The clip is tracked as its bounding box. */
class CaptionRecorder final : public juce::LowLevelGraphicsContext
{
public:
    CaptionRecorder (const juce::AffineTransform& toRoot, juce::Rectangle<float> visibleArea, GlyphBook& glyphBook,
                     std::vector<RecordedRun>& recordedRuns, std::vector<RecordedMark>& recordedMarks, int& drawingOrder)
        : book (glyphBook), runs (recordedRuns), marks (recordedMarks), order (drawingOrder)
    {
        state.transform = toRoot;
        state.clip = visibleArea;
    }

    bool isVectorDevice() const override                    { return false; }

    void setOrigin (juce::Point<int> origin) override
    {
        endRun();
        state.transform = juce::AffineTransform::translation (origin).followedBy (state.transform);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        endRun();
        state.transform = t.followedBy (state.transform);
    }

    float getPhysicalPixelScaleFactor() override            { return std::sqrt (std::abs (state.transform.getDeterminant())); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override
    {
        return clipTo (boundsIn (r.toFloat(), state.transform));
    }

    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        return clipTo (boundsIn (list.getBounds().toFloat(), state.transform));
    }

    void excludeClipRectangle (const juce::Rectangle<int>&) override    { endRun(); }

    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        clipTo (path.getBoundsTransformed (t.followedBy (state.transform)));
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        clipTo (boundsIn (image.getBounds().toFloat(), t.followedBy (state.transform)));
    }

    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        endRun();
        return state.clip.intersects (boundsIn (r.toFloat(), state.transform));
    }

    juce::Rectangle<int> getClipBounds() const override
    {
        if (state.clip.isEmpty() || state.transform.isSingularity())
            return {};

        return state.clip.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
    }

    bool isClipEmpty() const override                       { return state.clip.isEmpty(); }

    void saveState() override                               { saved.push_back (state); }

    void restoreState() override
    {
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }

    void beginTransparencyLayer (float opacity) override
    {
        endRun();
        saveState();
        state.layerOpacity *= opacity;
    }

    void endTransparencyLayer() override
    {
        endRun();
        restoreState();
    }

    void setFill (const juce::FillType& fill) override      { endRun(); state.fill = fill; }
    void setOpacity (float opacity) override                { endRun(); state.fill.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>& r, bool) override    { fillRect (r.toFloat()); }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        juce::Path shape;
        shape.addRectangle (r);
        fillPath (shape, {});
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        juce::Path shape;
        for (const auto& r : list)
            shape.addRectangle (r);
        fillPath (shape, {});
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        auto shape = path;
        shape.applyTransform (t.followedBy (state.transform));
        mark (shape.getBounds(), false, fillIsOpaque() ? std::optional<juce::Path> (std::move (shape)) : std::nullopt);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        const auto toRoot = t.followedBy (state.transform);
        juce::Path shape;
        shape.addRectangle (image.getBounds().toFloat());
        shape.applyTransform (toRoot);
        const auto opaque = ! image.hasAlphaChannel() && state.fill.getOpacity() * state.layerOpacity >= 1.0f;
        mark (shape.getBounds(), true, opaque ? std::optional<juce::Path> (std::move (shape)) : std::nullopt);
    }

    void drawLine (const juce::Line<float>& line) override
    {
        const auto a = line.getStart().transformedBy (state.transform), b = line.getEnd().transformedBy (state.transform);
        mark (juce::Rectangle<float> (a, b), false, std::nullopt);
    }

    void setFont (const juce::Font& font) override          { state.font = font; }
    const juce::Font& getFont() override                    { return state.font; }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        if (fillAlpha() < leastVisibleAlpha || state.clip.isEmpty())
        {
            // Text set in a clear colour where it would show reads as nothing.
            if (! state.clip.isEmpty())
                ++clearGlyphs;

            endRun();
            return;
        }

        const auto& font = state.font;
        const auto height = font.getHeight();
        const auto& facts = book.glyph (font, glyphNumber);
        const auto glyphToRoot = t.followedBy (state.transform);
        const auto outlineToRoot = juce::AffineTransform::scale (height * font.getHorizontalScale(), height)
                                       .followedBy (glyphToRoot);
        const auto lineScale = horizontalScaleOf (glyphToRoot);

        if (current == nullptr)
        {
            runs.emplace_back();
            current = &runs.back();
            current->visible = state.clip;
            current->wordSpace = font.getStringWidthFloat (" ") * lineScale;
            current->order = ++order;
        }

        RecordedGlyph g;
        g.character = facts.character;
        g.pen = juce::Point<float>().transformedBy (glyphToRoot);
        g.advance = (facts.advance * font.getHorizontalScale() + font.getExtraKerningFactor()) * height * lineScale;
        g.height = height * verticalScaleOf (glyphToRoot);
        g.ink = facts.outline.isEmpty() ? juce::Rectangle<float>() : boundsIn (facts.outline, outlineToRoot);
        current->glyphs.push_back (g);
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip;
        juce::Font font;
        juce::FillType fill;
        float layerOpacity = 1.0f;
    };

    bool clipTo (juce::Rectangle<float> area)
    {
        endRun();
        state.clip = state.clip.getIntersection (area);
        return ! state.clip.isEmpty();
    }

    float fillAlpha() const
    {
        const auto& fill = state.fill;
        auto alpha = fill.getOpacity();

        if (fill.isGradient())
        {
            float strongest = 0.0f;
            for (int i = 0; i < fill.gradient->getNumColours(); ++i)
                strongest = juce::jmax (strongest, fill.gradient->getColour (i).getFloatAlpha());
            alpha *= strongest;
        }

        return alpha * state.layerOpacity;
    }

    void endRun() noexcept                                  { current = nullptr; }

    bool fillIsOpaque() const
    {
        const auto& fill = state.fill;
        if (fill.isTiledImage() || state.layerOpacity < 1.0f || fill.getOpacity() < 1.0f)
            return false;

        if (fill.isGradient())
            for (int i = 0; i < fill.gradient->getNumColours(); ++i)
                if (! fill.gradient->getColour (i).isOpaque())
                    return false;

        return true;
    }

    void mark (juce::Rectangle<float> area, bool picture, std::optional<juce::Path> opaqueShape)
    {
        endRun();
        // A line or a hairline has no area but shows.
        if (fillAlpha() >= leastVisibleAlpha && ! state.clip.isEmpty()
            && (area.isEmpty() ? state.clip.expanded (clipTolerance).contains (area.getCentre()) : state.clip.intersects (area)))
            marks.push_back ({ area.getIntersection (state.clip), picture, ++order, std::move (opaqueShape) });
    }

public:
    int clearGlyphs = 0;

private:
    GlyphBook& book;
    std::vector<RecordedRun>& runs;
    std::vector<RecordedMark>& marks;
    int& order;
    RecordedRun* current = nullptr;
    State state;
    std::vector<State> saved;
};

//==============================================================================
juce::String classNameOf (const juce::Component& c)
{
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status),
                                                       std::free);
    juce::String name (status == 0 && demangled != nullptr ? demangled.get() : typeid (c).name());
    return name.fromLastOccurrenceOf ("::", false, false);
}

juce::String describe (const juce::Component& c)
{
    if (c.getName().isNotEmpty())
        return "\"" + c.getName() + "\"";

    if (c.getComponentID().isNotEmpty())
        return "#" + c.getComponentID();

    return classNameOf (c);
}

/** Content that scrolls or elides by its nature (typed text, lists of files or presets). */
bool holdsListedContent (const juce::Component& c)
{
    return dynamic_cast<const juce::TextEditor*> (&c) != nullptr
        || dynamic_cast<const juce::ListBox*> (&c) != nullptr
        || dynamic_cast<const juce::TreeView*> (&c) != nullptr;
}

/** The texts a component holds as its caption. */
juce::StringArray ownTextsOf (const juce::Component& c)
{
    juce::StringArray texts;

    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        texts.add (label->getText());

    if (auto* button = dynamic_cast<const juce::Button*> (&c))
    {
        texts.add (button->getButtonText());
        texts.add (c.getName());   // the buttons that draw their name as their caption
    }

    if (auto* box = dynamic_cast<const juce::ComboBox*> (&c))
        texts.add (box->getText());

    texts.removeEmptyStrings();
    return texts;
}

/** The caption a label or text button must show, or nothing when it may draw none: a text
    button that draws an icon or a picture shows that in place of its text (many name
    themselves after what they do). */
juce::String textThatMustShow (const juce::Component& c, bool drawsIcon)
{
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        return label->isBeingEdited() ? juce::String() : label->getText().trim();

    if (auto* button = dynamic_cast<const juce::TextButton*> (&c); button != nullptr && ! drawsIcon)
        return button->getButtonText().trim();

    return {};
}

juce::String withoutBlanks (const juce::String& s)
{
    return s.removeCharacters (" \t\r\n").toLowerCase();
}

bool hasEllipsis (const juce::String& s)
{
    return s.contains ("...") || s.containsChar (0x2026);
}

/** The drawn text is the start of the caption broken off inside a word: what follows in the
    caption is a letter or digit (a caption that goes on after "_" or another mark is a name
    the component draws only part of on purpose). */
bool brokenOffFrom (const juce::String& drawn, const juce::String& caption)
{
    const auto d = withoutBlanks (drawn), c = withoutBlanks (caption);
    return d.isNotEmpty() && c.length() > d.length() && c.startsWith (d)
        && juce::CharacterFunctions::isLetterOrDigit (c[d.length()]);
}

bool onOneLine (const RecordedGlyph& a, const RecordedGlyph& b)
{
    return std::abs (a.pen.y - b.pen.y) <= 0.5f * juce::jmax (a.height, b.height);
}

juce::String textOf (const RecordedRun& run)
{
    juce::String text;
    const RecordedGlyph* previous = nullptr;

    for (const auto& g : run.glyphs)
    {
        if (previous != nullptr)
        {
            const auto newLine = ! onOneLine (*previous, g);
            const auto gap = g.pen.x - (previous->pen.x + previous->advance);
            if (newLine || gap > 0.5f * run.wordSpace)
                text << ' ';
        }

        text << juce::String::charToString (g.character);
        previous = &g;
    }

    return text;
}

float widestInnerGapOf (const RecordedRun& run)
{
    float widest = 0.0f;
    const RecordedGlyph* previous = nullptr;

    for (const auto& g : run.glyphs)
    {
        if (g.ink.isEmpty())
            continue;

        if (previous != nullptr && onOneLine (*previous, g))
            widest = juce::jmax (widest, g.ink.getX() - previous->ink.getRight());

        previous = &g;
    }

    return widest;
}

juce::Rectangle<float> inkOf (const RecordedRun& run)
{
    juce::Rectangle<float> ink;
    for (const auto& g : run.glyphs)
        if (! g.ink.isEmpty())
            ink = ink.isEmpty() ? g.ink : ink.getUnion (g.ink);
    return ink;
}

juce::String describe (juce::Rectangle<float> r)
{
    return "(" + juce::String (r.getX(), 1) + ", " + juce::String (r.getY(), 1) + ", "
         + juce::String (r.getWidth(), 1) + " x " + juce::String (r.getHeight(), 1) + ")";
}

//==============================================================================
/** Paints every visible component of a tree into recorders, from the root down, in the
    order JUCE paints them, and credits each run to the component whose paint drew it. A
    caption that something opaque drawn later by another component hides whole (a panel
    opened over others, a popup) is not kept. The text of an overlay (a MIDI-learn menu laid
    over a control) is kept and must not lie under anything opaque drawn later, in part or
    whole; what an overlay's plate hides in part stands apart from the text on that plate. */
class CaptionCollector
{
public:
    struct Visited
    {
        const juce::Component* component;
        juce::String where;
        int numCaptions;
        bool drawsIcon;   // a picture, or a mark smaller than half of what shows of it
        int clearGlyphs;  // glyphs it set in a colour too clear to see
    };

    CaptionCollector (juce::Component& root, const IsOverlay& overlays) : isOverlay (overlays)
    {
        visit (root, {}, root.getLocalBounds().toFloat(), describe (root), nullptr);

        for (const auto& f : found)
        {
            const auto whole = isHidden (f);
            if (f.overlay != nullptr)
            {
                if (const auto* cover = coverOverOverlayText (f))
                    covered.add ("covered: " + f.caption.where + " draws \"" + f.caption.text + "\" "
                                 + (whole ? "wholly" : "partly") + " under " + cover->where);
            }

            if (! whole)
                kept.push_back (f);
        }

        for (const auto& f : kept)
            captions.push_back (f.caption);
    }

    /** Of two captions, the one drawn later stands on an overlay's opaque plate that was laid
        over part of the earlier one: the plate's edge parts them, whatever their distance. */
    bool oneStandsOnAnOverlayOverTheOther (size_t i, size_t j) const
    {
        const auto& upper = kept[i].order > kept[j].order ? kept[i] : kept[j];
        const auto& lower = &upper == &kept[i] ? kept[j] : kept[i];

        return std::any_of (covers.begin(), covers.end(), [&] (const Cover& cover)
        {
            return cover.opaque && cover.overlay != nullptr && cover.overlay != lower.overlay && cover.order < upper.order
                && laidOver (cover, lower) && liesWithin (upper.caption.ink, cover);
        });
    }

    std::vector<DrawnCaption> captions;
    std::vector<Visited> visited;
    juce::StringArray covered;   // overlay text under something drawn later

private:
    struct Found
    {
        DrawnCaption caption;
        int order;
        const juce::Component* overlay;   // the outermost overlay it belongs to, or null
    };

    struct Cover
    {
        const juce::Component* component;
        juce::String where;
        int order;
        juce::Rectangle<float> area;
        juce::Path shape;
        const juce::Component* overlay;
        bool opaque;   // otherwise a picture that may show through in places
    };

    void visit (juce::Component& c, const juce::AffineTransform& toRoot, juce::Rectangle<float> parentVisible,
                const juce::String& where, const juce::Component* parentOverlay)
    {
        // A component that paints unclipped shows whatever its parent lets show.
        const auto visible = c.isPaintingUnclipped() ? parentVisible
                                                     : boundsIn (c.getLocalBounds().toFloat(), toRoot).getIntersection (parentVisible);

        if (visible.isEmpty() || holdsListedContent (c))
            return;

        const auto* overlay = parentOverlay != nullptr ? parentOverlay : (isOverlay && isOverlay (c) ? &c : nullptr);

        if (c.isOpaque())
        {
            juce::Path whole;
            whole.addRectangle (visible);
            covers.push_back ({ &c, where, ++order, visible, whole, overlay, true });
        }

        const auto before = found.size();
        std::vector<RecordedMark> marks;
        auto clearGlyphs = paintInto (c, toRoot, visible, where, false, marks, overlay);

        for (auto* child : c.getChildren())
        {
            if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
                continue;

            const auto childToParent = juce::AffineTransform::translation ((float) child->getX(), (float) child->getY())
                                           .followedBy (child->getTransform());
            visit (*child, childToParent.followedBy (toRoot), visible, where + " / " + describe (*child), overlay);
        }

        clearGlyphs += paintInto (c, toRoot, visible, where, true, marks, overlay);

        const auto own = (int) std::count_if (found.begin() + (long) before, found.end(),
                                              [&c] (const Found& f) { return f.caption.component == &c; });
        const auto half = 0.5f * visible.getWidth() * visible.getHeight();
        const auto drawsIcon = std::any_of (marks.begin(), marks.end(), [half] (const RecordedMark& m)
                                            { return m.picture || m.area.getWidth() * m.area.getHeight() < half; });
        visited.push_back ({ &c, where, own, drawsIcon, clearGlyphs });

        for (auto& m : marks)
        {
            if (m.opaqueShape.has_value())
            {
                covers.push_back ({ &c, where, m.order, m.area, std::move (*m.opaqueShape), overlay, true });
            }
            else if (m.picture)
            {
                // A picture with see-through parts (a knob's image) may hide text where it is
                // solid: it counts only against an overlay's text, which must stay in sight.
                juce::Path area;
                area.addRectangle (m.area);
                covers.push_back ({ &c, where, m.order, m.area, area, overlay, false });
            }
        }
    }

    /** Returns the number of glyphs it set in a clear colour. */
    int paintInto (juce::Component& c, const juce::AffineTransform& toRoot, juce::Rectangle<float> visible,
                   const juce::String& where, bool overChildren, std::vector<RecordedMark>& marks,
                   const juce::Component* overlay)
    {
        std::vector<RecordedRun> runs;
        CaptionRecorder recorder (toRoot, visible, book, runs, marks, order);
        {
            juce::Graphics g (recorder);
            if (overChildren)
                c.paintOverChildren (g);
            else
                c.paint (g);
        }

        for (const auto& run : runs)
        {
            const auto ink = inkOf (run);
            if (! ink.isEmpty())
                found.push_back ({ { &c, where, textOf (run), ink, run.visible, run.wordSpace, widestInnerGapOf (run) },
                                   run.order, overlay });
        }

        return recorder.clearGlyphs;
    }

    static bool liesWithin (juce::Rectangle<float> ink, const Cover& cover)
    {
        const juce::Point<float> corners[] = { ink.getTopLeft(), ink.getTopRight(), ink.getBottomLeft(), ink.getBottomRight() };
        return cover.area.contains (ink)
            && std::all_of (std::begin (corners), std::end (corners), [&cover] (juce::Point<float> p) { return cover.shape.contains (p); });
    }

    /** Drawn later by another component, over some of the caption's ink. */
    static bool laidOver (const Cover& cover, const Found& f)
    {
        const auto overlap = cover.area.getIntersection (f.caption.ink);
        return cover.order > f.order && cover.component != f.caption.component && ! overlap.isEmpty()
            && cover.shape.contains (overlap.getCentre());
    }

    bool isHidden (const Found& f) const
    {
        return std::any_of (covers.begin(), covers.end(), [&] (const Cover& cover)
                            { return cover.opaque && laidOver (cover, f) && liesWithin (f.caption.ink, cover); });
    }

    /** What hides an overlay's text in part or whole, other than the overlay itself. */
    const Cover* coverOverOverlayText (const Found& f) const
    {
        const auto c = std::find_if (covers.begin(), covers.end(), [&] (const Cover& cover)
                                     { return cover.overlay != f.overlay && laidOver (cover, f); });
        return c != covers.end() ? &*c : nullptr;
    }

    IsOverlay isOverlay;
    GlyphBook book;
    int order = 0;
    std::vector<Found> found, kept;
    std::vector<Cover> covers;
};

float gapBetween (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return juce::jmax (a.getX(), b.getX()) - juce::jmin (a.getRight(), b.getRight());
}

float verticalOverlap (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return juce::jmin (a.getBottom(), b.getBottom()) - juce::jmax (a.getY(), b.getY());
}

juce::String quoted (const juce::String& s)     { return "\"" + s + "\""; }
}

//==============================================================================
std::vector<DrawnCaption> drawnCaptions (juce::Component& root)
{
    return CaptionCollector (root, {}).captions;
}

juce::StringArray captionFaults (juce::Component& root, const IsOverlay& overlays)
{
    const CaptionCollector collected (root, overlays);
    const auto& captions = collected.captions;
    auto faults = collected.covered;

    for (const auto& caption : captions)
    {
        const auto own = ownTextsOf (*caption.component);
        // A text that ends in an ellipsis of its own ("Choose a file to open...") is whole.
        const auto drawn = withoutBlanks (caption.text);
        const auto wholeText = [&drawn] (const juce::String& s) { return withoutBlanks (s).contains (drawn); };
        const auto isOwnText = std::any_of (own.begin(), own.end(), wholeText) || wholeText (caption.component->getName());

        if (hasEllipsis (caption.text) && ! isOwnText)
            faults.add ("cut: " + caption.where + " draws " + quoted (caption.text)
                        + (own.isEmpty() ? juce::String() : " of " + quoted (own[0])));

        for (const auto& text : own)
            if (brokenOffFrom (caption.text, text))
                faults.add ("cut: " + caption.where + " draws " + quoted (caption.text) + " of " + quoted (text));

        // A copy of a whole caption drawn again into part of it (a fill bar's knocked-out
        // text in a second colour) is an effect on that caption, not a cut one.
        const auto showsWhole = [] (const DrawnCaption& d) { return d.visible.expanded (clipTolerance).contains (d.ink); };
        const auto isOverlay = std::any_of (captions.begin(), captions.end(), [&] (const DrawnCaption& other)
        {
            return &other != &caption && other.component == caption.component && other.text == caption.text
                && other.ink.getPosition().getDistanceFrom (caption.ink.getPosition()) < clipTolerance && showsWhole (other);
        });

        if (! showsWhole (caption) && ! isOverlay)
            faults.add ("clipped: " + caption.where + " draws " + quoted (caption.text) + " at " + describe (caption.ink)
                        + ", outside what shows of it " + describe (caption.visible));
    }

    for (const auto& v : collected.visited)
    {
        const auto mustShow = textThatMustShow (*v.component, v.drawsIcon);
        if (v.numCaptions == 0 && v.clearGlyphs > 0)
            faults.add ("empty: " + v.where + " sets its text in a colour too clear to see");
        else if (mustShow.isNotEmpty() && v.numCaptions == 0)
            faults.add ("empty: " + v.where + " shows no text of " + quoted (mustShow));
    }

    for (size_t i = 0; i < captions.size(); ++i)
    {
        for (size_t j = i + 1; j < captions.size(); ++j)
        {
            const auto& a = captions[i];
            const auto& b = captions[j];

            // One text drawn twice over itself (a shadow, a glow) is one caption.
            if (a.component == b.component && a.text == b.text)
                continue;

            if (collected.oneStandsOnAnOverlayOverTheOther (i, j))
                continue;

            // Two captions on one line read as one unless they stand a word space apart; where
            // the glyphs inside either stand that far apart already (the letters of a spaced-out
            // caption such as "T U N E R", or its words), half as far again as those.
            const auto wordGapInside = [] (const DrawnCaption& d) { return d.widestInnerGap >= d.wordSpace ? d.widestInnerGap : 0.0f; };
            const auto apart = juce::jmax (juce::jmin (a.wordSpace, b.wordSpace),
                                           innerGapFactor * juce::jmax (wordGapInside (a), wordGapInside (b)));
            const auto gap = gapBetween (a.ink, b.ink);
            if (verticalOverlap (a.ink, b.ink) > 0.0f && gap < apart)
                faults.add ("touching: " + a.where + " " + quoted (a.text) + " and " + b.where + " " + quoted (b.text)
                            + (gap < 0.0f ? juce::String (" overlap") : " are " + juce::String (gap, 1) + " px apart")
                            + " (they need " + juce::String (apart, 1) + " px)");
        }
    }

    return faults;
}

namespace
{
/** A drawing function as the paint of a component of the given size. */
struct Drawing : juce::Component
{
    Drawing (int width, int height, const std::function<void (juce::Graphics&)>& d) : drawing (d)   { setSize (width, height); }
    void paint (juce::Graphics& g) override   { drawing (g); }
    const std::function<void (juce::Graphics&)>& drawing;
};
}

juce::StringArray captionFaultsOfDrawing (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    Drawing drawing (width, height, draw);
    return captionFaults (drawing);
}

juce::String drawnText (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    Drawing drawing (width, height, draw);
    juce::String text;
    for (const auto& caption : drawnCaptions (drawing))
        text << caption.text.removeCharacters (" ");
    return text;
}

int showAtSmallestSize (juce::AudioProcessorEditor& editor)
{
    if (auto* constrainer = editor.getConstrainer())
    {
        auto width = constrainer->getMinimumWidth();
        auto height = constrainer->getMinimumHeight();

        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            width = juce::jmax (width, (int) std::ceil ((double) height * ratio));
            height = (int) std::lround ((double) width / ratio);
        }

        editor.setSize (width, height);
    }

    return editor.getWidth();
}

namespace
{
std::vector<nimbral::ui::NimbralPopupWindow*> popupsOf (juce::Component& parent)
{
    std::vector<nimbral::ui::NimbralPopupWindow*> popups;
    for (auto* child : parent.getChildren())
    {
        if (auto* popup = dynamic_cast<nimbral::ui::NimbralPopupWindow*> (child))
            popups.push_back (popup);
        else
            for (auto* inner : popupsOf (*child))
                popups.push_back (inner);
    }
    return popups;
}

void expectWholeAndApart (juce::Component& root, const juce::String& context, const IsOverlay& overlays)
{
    const auto faults = captionFaults (root, overlays);
    EXPECT_TRUE (faults.isEmpty()) << context << ":\n" << faults.joinIntoString ("\n");
}

void expectWholeAndApartWithEachPopup (juce::AudioProcessorEditor& editor, const juce::String& context,
                                       const IsOverlay& overlays)
{
    expectWholeAndApart (editor, context, overlays);

    // Each popup on its own: over the editor it stands on the veil, apart from what it covers.
    for (auto* popup : popupsOf (editor))
    {
        if (popup->isVisible())
            continue;

        popup->setVisible (true);
        popup->popupShown();
        editor.resized();
        expectWholeAndApart (*popup, context + ", " + describe (*popup) + " shown", overlays);
        popup->setVisible (false);
    }

    editor.resized();
}
}

void expectEditorCaptionsWholeAndApart (juce::AudioProcessorEditor& editor, const juce::String& context,
                                        const IsOverlay& overlays)
{
    const auto opened = editor.getBounds();
    expectWholeAndApartWithEachPopup (editor, context + " at " + juce::String (editor.getWidth()) + " wide", overlays);

    const auto smallest = showAtSmallestSize (editor);
    expectWholeAndApartWithEachPopup (editor, context + " at its smallest, " + juce::String (smallest) + " wide", overlays);

    editor.setBounds (opened);
}

juce::StringArray fileChooserCaptionFaults (const juce::String& title, int browserFlags)
{
    // As JUCE's FileChooser builds its dialog where the desktop offers none of its own.
    juce::FileBrowserComponent browser (browserFlags, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                        nullptr, nullptr);
    juce::FileChooserDialogBox dialog (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
    dialog.centreWithDefaultSize (nullptr);
    return captionFaults (dialog);
}
}
