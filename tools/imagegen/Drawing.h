#pragma once

// The house look of our generated artwork: dark graphite plates, soft top light, warm amber
// accents, the framework's typeface family. Sets draw with these pieces so that every
// product's images belong together; a set adds its own shapes where a product needs them.
// Angles are radians clockwise from twelve o'clock, as in JUCE's rotary sliders.

#include <juce_graphics/juce_graphics.h>

namespace nimbral::imagegen
{
namespace colours
{
    const juce::Colour graphite  { 0xFF1B1D20 };
    const juce::Colour slate     { 0xFF2A2D31 };
    const juce::Colour steel     { 0xFF4A4F55 };
    const juce::Colour silver    { 0xFFB8BDC2 };
    const juce::Colour ivory     { 0xFFF0EEE8 };
    const juce::Colour amber     { 0xFFE8A33F };
    const juce::Colour ember     { 0xFFD8432F };
    const juce::Colour moss      { 0xFF57AF27 };
    const juce::Colour glacier   { 0xFF4FA3D9 };
}

enum class Weight { black, medium, regular };

/** The point at radius and angle (radians clockwise from twelve o'clock) around a centre. */
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle);

/** A soft black shadow of a shape: blurred by radius, dropped down by drop pixels. */
void castShadow (juce::Graphics&, const juce::Path& shape, float radius, float drop, float alpha = 0.6f);

/** The framework's typeface family (embedded, so output does not depend on installed fonts). */
juce::Font font (Weight, float height, float extraKerning = 0.0f);

/** One line of text fitted into area: the font shrinks (never grows) until the text fits.
    Returns the width the text took. */
float drawFittedText (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, Weight,
                     juce::Colour, float extraKerning = 0.0f,
                     juce::Justification = juce::Justification::centred);

/** A vertical gradient with a faint grain from a fixed seed. grain is the largest change of
    brightness per pixel (0 for none). */
void fillBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                     juce::uint32 seed = 1, float grain = 0.025f);

/** A raised rounded plate: the face with a soft highlight at the top edge and a shade below. */
void drawPlate (juce::Graphics&, juce::Rectangle<float> area, juce::Colour face, float cornerRadius);

struct KnobStyle
{
    juce::Colour body = colours::slate;
    juce::Colour rim = colours::steel;
    juce::Colour pointer = colours::ivory;
    juce::Colour arc = colours::amber;
    juce::Colour track = juce::Colour (0x30FFFFFF);
    float startAngle = juce::MathConstants<float>::pi * 1.2f;
    float endAngle = juce::MathConstants<float>::pi * 2.8f;
    bool valueArc = true;   // the travelled part of the scale lit in the arc colour
    int ticks = 11;         // scale marks around the knob (0 for none)
};

/** A rotary knob filling a square area, turned to proportion (0..1) of its travel. */
void drawKnob (juce::Graphics&, juce::Rectangle<float> square, float proportion, const KnobStyle& = {});

struct FaderStyle
{
    juce::Colour slot = juce::Colour (0xFF0C0D0F);
    juce::Colour cap = colours::silver;
    juce::Colour line = colours::ivory;
};

/** A vertical fader: the slot down the middle and the cap at proportion (0 bottom, 1 top). */
void drawFader (juce::Graphics&, juce::Rectangle<float> area, float proportion, const FaderStyle& = {});

/** A fader cap alone, filling area. */
void drawFaderCap (juce::Graphics&, juce::Rectangle<float> area, juce::Colour cap, juce::Colour line);

/** A round lamp; lit, it glows in its colour, dark it shows the colour dimmed. */
void drawLed (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, bool lit);

/** A lever toggle in a rounded bezel; the lever up when on. */
void drawToggleSwitch (juce::Graphics&, juce::Rectangle<float> area, bool on, juce::Colour accent = colours::amber);

/** A round metal foot switch seen from above; pressed, it sits lower and darker. */
void drawFootSwitch (juce::Graphics&, juce::Rectangle<float> area, bool pressed);

/** The maker's logo: the mark and the word mark "NIMBRAL DSP" in one colour. */
void drawMakerLogo (juce::Graphics&, juce::Rectangle<float> area, juce::Colour ink);
}
