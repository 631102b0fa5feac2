// Murkvane's artwork. The preset browser's four buttons, normal and pressed: square plates
// with an ivory symbol, pressed ones darker with the symbol lit amber. PREVIOUS and NEXT are
// triangles, SAVE a tray with an arrow into it, DELETE a cross.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

using namespace nimbral::imagegen;

namespace
{
enum class Symbol { left, right, save, remove };

void drawPresetButton (juce::Graphics& g, juce::Rectangle<float> area, Symbol symbol, bool pressed)
{
    const auto plate = area.reduced (area.getWidth() * 0.04f);
    drawPlate (g, plate, pressed ? colours::graphite : colours::slate, plate.getWidth() * 0.16f);

    const auto ink = pressed ? colours::amber : colours::ivory;
    const auto s = plate.reduced (plate.getWidth() * 0.3f);
    const auto stroke = plate.getWidth() * 0.075f;
    g.setColour (ink);

    juce::Path p;
    switch (symbol)
    {
        case Symbol::left:
            p.addTriangle (s.getRight(), s.getY(), s.getRight(), s.getBottom(), s.getX(), s.getCentreY());
            g.fillPath (p);
            break;

        case Symbol::right:
            p.addTriangle (s.getX(), s.getY(), s.getX(), s.getBottom(), s.getRight(), s.getCentreY());
            g.fillPath (p);
            break;

        case Symbol::save:
        {
            // A tray, and an arrow coming down into it.
            p.startNewSubPath (s.getX(), s.getY() + 0.6f * s.getHeight());
            p.lineTo (s.getX(), s.getBottom());
            p.lineTo (s.getRight(), s.getBottom());
            p.lineTo (s.getRight(), s.getY() + 0.6f * s.getHeight());
            p.startNewSubPath (s.getCentreX(), s.getY());
            p.lineTo (s.getCentreX(), s.getY() + 0.7f * s.getHeight());
            p.startNewSubPath (s.getCentreX() - 0.25f * s.getWidth(), s.getY() + 0.45f * s.getHeight());
            p.lineTo (s.getCentreX(), s.getY() + 0.7f * s.getHeight());
            p.lineTo (s.getCentreX() + 0.25f * s.getWidth(), s.getY() + 0.45f * s.getHeight());
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }

        case Symbol::remove:
            p.startNewSubPath (s.getTopLeft());
            p.lineTo (s.getBottomRight());
            p.startNewSubPath (s.getTopRight());
            p.lineTo (s.getBottomLeft());
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
    }
}

DrawFunction presetButton (Symbol symbol, bool pressed)
{
    return [symbol, pressed] (juce::Graphics& g, juce::Rectangle<float> area) { drawPresetButton (g, area, symbol, pressed); };
}

constexpr int buttonSize = 96;
}

NIMBRAL_IMAGE_SET (murkvane)
{
    set.png ("preset_left.png", buttonSize, buttonSize, presetButton (Symbol::left, false));
    set.png ("preset_left_down.png", buttonSize, buttonSize, presetButton (Symbol::left, true));
    set.png ("preset_right.png", buttonSize, buttonSize, presetButton (Symbol::right, false));
    set.png ("preset_right_down.png", buttonSize, buttonSize, presetButton (Symbol::right, true));
    set.png ("preset_save.png", buttonSize, buttonSize, presetButton (Symbol::save, false));
    set.png ("preset_save_down.png", buttonSize, buttonSize, presetButton (Symbol::save, true));
    set.png ("preset_delete.png", buttonSize, buttonSize, presetButton (Symbol::remove, false));
    set.png ("preset_delete_down.png", buttonSize, buttonSize, presetButton (Symbol::remove, true));
}
