/*
 * Draws an equaliser display and an output waveform from data their owner writes into public
 * members. In EQView the curve arrays become paths in the update methods, resized and
 * updateGradients turn the size and palette into coordinates and fills, and paint only strokes and
 * fills what is already built. Its flags decide which layers are painted, and one of them also
 * gates the rebuilding of the matching curve. WaveView instead builds its path anew at each paint,
 * from values that smoothTowardsTargets has moved towards their targets. Both finish by fading
 * their side edges into the background.
 */
#include "products/tessaro/views/TessaroViews.h"

#include <algorithm>
#include <cmath>

namespace tessaro
{
namespace
{
// Truncates rather than rounds: 0.32 gives 81.6, hence alpha 81. The clamp comes before the cast
// to eight bits, since a value above 255 would otherwise wrap round to a faint colour. The result
// replaces any alpha the colour had.
juce::Colour withAlphaFraction (juce::Colour c, float alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) (alpha * 255.0f)));
}

// The last argument makes the gradient linear instead of radial. Beyond its two points the end
// colours simply continue, which the callers rely on when they fill more than the span.
juce::ColourGradient linear (juce::Colour c1, float x1, float y1, juce::Colour c2, float x2, float y2)
{
    return juce::ColourGradient (c1, x1, y1, c2, x2, y2, false);
}
}

//==============================================================================
AudioVisualView::AudioVisualView()
    : viewPhoneLayout (isRunningOnIPhone()), viewTabletLayout (isRunningOnIPad())
{
}

juce::Colour AudioVisualView::backgroundColour() const
{
    return expanded ? palette->raisedSurface : palette->surface;
}

// Each gradient ends in the background colour at zero alpha, so filling the whole bounds leaves
// everything inside the outer tenths untouched. This must come after the other drawing, as it
// works by covering it.
void AudioVisualView::paintEdgeFades (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bg = backgroundColour();

    g.setGradientFill (linear (bg, 1.0f, h / 2.0f, bg.withAlpha (0.0f), 0.1f * w, h / 2.0f));
    g.fillRect (getLocalBounds());
    g.setGradientFill (linear (bg.withAlpha (0.0f), w - 0.1f * w - 1.0f, h / 2.0f, bg, w - 1.0f, h / 2.0f));
    g.fillRect (getLocalBounds());
}

//==============================================================================
EQView::EQView()
{
    // Opaque means nothing behind is drawn, so paint has to cover every pixel; its fillAll does
    // that.
    setOpaque (true);
    // The painted image is cached, so changing a member shows nothing until repaint is called.
    setBufferedToImage (true);

    // Level 1 is the bottom edge, so curves lie flat there until the owner writes real levels.
    curveLevels.fill (1.0);
    matchLevels.fill (1.0f);
    targetLevels.fill (1.0f);

    const juce::ScopedLock lock (pathLock);
    // A path stores three floats for each point, a marker and two coordinates, so 300 points need
    // 900; the 8 is spare room.
    eqCurvePath.preallocateSpace (3 * curvePointCount + 8);
    matchCurvePath.preallocateSpace (3 * curvePointCount + 8);
    targetCurvePath.preallocateSpace (3 * analyserPointCount + 8);
}

// Each octave takes a tenth of the width: 20 Hz gives 0, 640 Hz is five octaves up and gives half
// the width, 20480 Hz gives the full width. Lower frequencies give a negative x, and zero has no
// finite position.
float EQView::frequencyToX (float frequencyHz, float width)
{
    return std::log2 (frequencyHz / 20.0f) / 10.0f * width;
}

void EQView::resized()
{
    // The owner re-renders the analyser paths at the new size; a view laid out before its
    // owner has wired this simply skips it.
    if (onResized != nullptr)
        onResized();

    const auto w = (float) getWidth();
    // Point i lands at i / 300 of the width, so the last one, 299, stops just short of the right
    // edge. These positions must be ready before updateEqCurvePath reads them below.
    for (int i = 0; i < curvePointCount; ++i)
        curveX[(size_t) i] = frequencyToX (20.0f * std::pow (2.0f, (float) i / 30.0f), w);

    updateGradients();
    updateEqCurvePath();
    updateMatchCurvePath();
    updateSignalPath();
}

// The gradients hold pixel positions and copies of colours, so they go stale when the size, the
// palette or expanded changes. Call this after any of those, then repaint.
void EQView::updateGradients()
{
    const auto& p = *palette;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bg = backgroundColour();
    const auto cx = w / 2.0f;

    gridFill = linear (p.grid, cx, h / 2.0f, bg, cx, 0.9f * h);
    preStroke = linear (p.inactive.withAlpha ((juce::uint8) 204), cx, 0.7f * h, p.inactive.withAlpha ((juce::uint8) 0), cx, h);
    postFill = linear (p.accent7.withAlpha ((juce::uint8) 128), cx, 0.0f, p.accent7.withAlpha ((juce::uint8) 0), cx, h);
    postStroke = linear (p.accent3, cx, 0.7f * h, p.accent1.withAlpha ((juce::uint8) 0), cx, h);

    // Transparent at both ends and solid from 0.1 to 0.9 of the height, so the curve melts away
    // near the top and bottom edges. In a view 200 high it is solid from y 20 to y 180.
    eqCurveFill = linear (p.accent2.withAlpha ((juce::uint8) 0), cx, 0.0f, p.accent2.withAlpha ((juce::uint8) 0), cx, h);
    eqCurveFill.addColour (0.1, p.accent2);
    eqCurveFill.addColour (0.9, p.accent2);

    sourceFill = linear (p.alert.withAlpha ((juce::uint8) 128), cx, 0.0f, p.alert.withAlpha ((juce::uint8) 0), cx, h);
    sourceStroke = linear (p.alert.withAlpha ((juce::uint8) 204), cx, h / 2.0f, p.alert.withAlpha ((juce::uint8) 0), cx, 0.9f * h);
    targetStroke = linear (p.positive.withAlpha ((juce::uint8) 204), cx, 0.0f, p.positive.withAlpha ((juce::uint8) 0), cx, 0.7f * h);

    // Runs sideways, unlike the others. It ends at 0.898 of the width because updateMatchCurvePath
    // shifts its curve left by 0.102, which puts a matchX of 1 exactly there.
    matchCurveFill = linear (p.positiveLight.withAlpha ((juce::uint8) 0), 0.0f, h / 2.0f,
                             p.positiveLight.withAlpha ((juce::uint8) 0), 0.898f * w, h / 2.0f);
    matchCurveFill.addColour (0.1, p.positiveLight);
    matchCurveFill.addColour (0.9, p.positiveLight);

    bottomFade = linear (bg.withAlpha ((juce::uint8) 0), cx, 0.9f * h, bg, cx, h);
}

// Levels are scaled to the height here: 0 dB is level 0.5 and falls on the middle line. The x
// positions come from the last resized.
void EQView::updateEqCurvePath()
{
    const auto h = (double) getHeight();
    eqCurvePath.clear();
    eqCurvePath.startNewSubPath (curveX[0], (float) (h * curveLevels[0]));
    for (size_t i = 1; i < (size_t) curvePointCount; ++i)
        eqCurvePath.lineTo (curveX[i], (float) (h * curveLevels[i]));
    repaint();
}

// While matchShown is false the old path is kept, even across a resize. Set matchShown first and
// then call this, or the curve appears with stale points.
void EQView::updateMatchCurvePath()
{
    if (! matchShown)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto shift = 0.102f * w;
    matchCurvePath.clear();
    matchCurvePath.startNewSubPath (w * matchX[0] - shift, h * matchLevels[0]);
    for (size_t i = 1; i < (size_t) analyserPointCount; ++i)
        matchCurvePath.lineTo (w * matchX[i] - shift, h * matchLevels[i]);
    repaint();
}

// Built whether or not matchShown is set, so the target already fits the view when that flag turns
// on.
void EQView::updateSignalPath()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    targetCurvePath.clear();
    targetCurvePath.startNewSubPath (w * targetX[0], h * targetLevels[0]);
    for (size_t i = 1; i < (size_t) analyserPointCount; ++i)
        targetCurvePath.lineTo (w * targetX[i], h * targetLevels[i]);
    repaint();
}

// The path itself is moved for the shadow and then moved back, which saves a copy but means it
// must not be read by others meanwhile. Two faint strokes of different widths overlap, so the
// shadow is darkest along its centre.
void EQView::strokeWithShadow (juce::Graphics& g, juce::Path& curve, const juce::ColourGradient& gradient)
{
    curve.applyTransform (juce::AffineTransform::translation (1.0f, 3.0f));
    g.setColour (palette->surface.withAlpha ((juce::uint8) 31));
    g.strokePath (curve, roundStroke (3.6f));
    g.strokePath (curve, roundStroke (1.8f));
    curve.applyTransform (juce::AffineTransform::translation (-1.0f, -3.0f));

    g.setGradientFill (gradient);
    g.strokePath (curve, roundStroke (1.2f));
}

// Positions use the same ten-octave scale as frequencyToX, and half of each line's thickness is
// subtracted to centre it. The minor lines all reach the bottom: n = 7 starts at 0.67 of the
// height and is 0.33 long.
void EQView::paintGrid (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (gridFill);

    // Minor lines within each decade, longer towards its top.
    for (int n = 7; n >= 1; --n)
    {
        const auto k = (float) (7 - n);
        for (auto f : { 20.0f + 10.0f * k, 200.0f + 100.0f * k, 2000.0f + 1000.0f * k })
            g.fillRect (juce::Rectangle<float> (std::log2 (f / 20.0f) * 0.1f * w - 0.5f, 0.6f * h + (float) n * 0.01f * h,
                                                1.0f, 0.4f * h - (float) n * 0.01f * h));
    }

    for (auto f : { 100.0f, 1000.0f, 10000.0f })
        g.fillRect (juce::Rectangle<float> (std::log2 (f / 20.0f) * 0.1f * w - 1.0f, 0.45f * h, 2.0f, 0.45f * h));

    // This is the 20 kHz line: 20000 / 20 is 1000, whose log2 of about 9.97 puts it just inside
    // the right edge.
    g.fillRect (juce::Rectangle<float> (std::log2 (1000.0f) * 0.1f * w - 0.5f, 0.6f * h, 1.0f, 0.4f * h));

    g.setColour (palette->grid);
    g.setFont (fontOf (fontSet->lightTypeface, 0.05f * h));
    const std::pair<float, const char*> labels[] = { { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } };
    for (const auto& [f, text] : labels)
        g.drawText (text, juce::Rectangle<int> ((int) (std::log2 (f / 20.0f) * 0.1f * w + 0.025f * h), (int) (0.75f * h),
                                                (int) (0.2f * h), (int) (0.05f * h)),
                    juce::Justification::left, true);
}

void EQView::paintToneMatchHeader (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto w = (float) getWidth(), h = (float) getHeight();

    // u is the label width, C the label height, G the centre line of the items and v sets the gap
    // between dot and label. The phone branch is tested first and then looks at the tablet flag
    // too, so both may be set.
    float u = 0.1f * w, C = 0.045f * h, G = 0.07f * h + C, v = 0.1f * h;
    if (viewPhoneLayout)
    {
        u = 0.15f * w;
        C = viewTabletLayout ? 0.04f * h : 0.045f * h;
        G = 1.8f * C;
        v = 0.03f * h;
    }
    else if (viewTabletLayout)
    {
        u = 0.15f * w;
        C = 0.04f * h;
        G = 2.5f * C;
        v = 0.03f * h;
    }

    // Items are 0.14 of the width apart. A rule 0.28 wide centred on item 1 therefore runs from
    // item 0 to item 2.
    const auto x = [w] (int k) { return 0.075f * w + (float) k * 0.7f * w / 5.0f; };
    const auto yT = G - 1.15f * C, L = 0.6f * C, K = 0.5f * C;

    // Two group titles over rules.
    g.setColour (p.mutedText.withAlpha ((juce::uint8) 191));
    g.drawRect (juce::Rectangle<float> (0.28f * w, 0.003f * h).withCentre ({ x (1), yT }), 1.0f);
    g.drawRect (juce::Rectangle<float> (0.28f * w, 0.003f * h).withCentre ({ x (4) + 0.2f * u, yT }), 1.0f);

    g.setFont (fontOf (fontSet->lightTypeface, L));
    g.setColour (p.mutedText.withAlpha ((juce::uint8) 242));
    g.drawText ("E Q", juce::Rectangle<float> (x (1) - 3.5f * L, yT - C, 7.0f * L, L), juce::Justification::centred, true);
    g.drawText ("Tone Matching", juce::Rectangle<float> (x (4) + 0.2f * u - 3.5f * L, yT - C, 7.0f * L, L),
                juce::Justification::centred, true);

    // The six items: a dot and a label each, dimmed while they show nothing.
    const auto spectra = capturing ? 0.4f : 1.0f;
    // These alphas mirror the conditions in paint, so a change to when a layer is drawn needs the
    // same change here.
    const auto source = capturing || captured ? 1.0f : 0.4f;
    const auto match = matchShown ? 1.0f : 0.4f;

    struct Item
    {
        const char* label;
        juce::Colour dot;
        float dotAlpha, textAlpha;
    };
    const Item items[] = { { "P R E", p.inactive, spectra, spectra },      { "P O S T", p.accent3, spectra, spectra },
                           { "E Q", p.accent2, 1.0f, 1.0f },               { "S O U R C E", p.alert, source, source },
                           { "T A R G E T", p.positive, match, match },    { "M A T C H", p.positiveLight, 0.8f * match, match } };

    g.setFont (fontOf (fontSet->lightTypeface, C));
    for (int k = 0; k < 6; ++k)
    {
        const auto& item = items[k];
        g.setColour (withAlphaFraction (item.dot, item.dotAlpha));
        // K is half of C, so the dot and the label box, which starts K above G and is C high,
        // share G as their centre.
        g.fillEllipse (x (k) - 0.3f * v - K, G - K / 2.0f, K, K);
        g.setColour (withAlphaFraction (p.labelText, item.textAlpha));
        g.drawText (item.label, juce::Rectangle<float> (x (k), G - K, u, C), juce::Justification::left, true);
    }
}

// Later layers cover earlier ones: grid, tone-matching curves, live spectra, equaliser curve, edge
// fades. The lock is held throughout, which also covers the moment when strokeWithShadow has a
// path displaced.
void EQView::paint (juce::Graphics& g)
{
    const juce::ScopedLock lock (pathLock);
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (backgroundColour());
    paintGrid (g);

    if (expanded && toneMatchingShown)
    {
        paintToneMatchHeader (g);

        if (capturing)
        {
            g.setGradientFill (sourceFill);
            g.fillPath (sourceSpectrumPath);
        }

        if (capturing || captured)
        {
            g.setGradientFill (sourceStroke);
            g.strokePath (sourceSpectrumPath, roundStroke (1.2f));
        }

        if (matchShown)
        {
            g.setGradientFill (targetStroke);
            g.strokePath (targetCurvePath, roundStroke (1.2f));
            strokeWithShadow (g, matchCurvePath, matchCurveFill);
            // Hides the foot of what has been drawn so far; the live spectra and equaliser curve
            // come later and are not dimmed by it.
            g.setGradientFill (bottomFade);
            g.fillRect (juce::Rectangle<float> (0.0f, 0.9f * h, w, 0.1f * h));
        }
    }

    // The live spectra give way to the source during a capture. Collapsed, the view shows just the
    // spectrum after the equaliser.
    if (! capturing)
    {
        if (expanded)
        {
            g.setGradientFill (preStroke);
            g.strokePath (preSpectrumPath, roundStroke (1.2f));
        }

        g.setGradientFill (postFill);
        g.fillPath (postSpectrumPath);
        g.setGradientFill (postStroke);
        g.strokePath (postSpectrumPath, roundStroke (1.2f));
    }

    strokeWithShadow (g, eqCurvePath, eqCurveFill);
    paintEdgeFades (g);
}

//==============================================================================
WaveView::WaveView()
{
    path.preallocateSpace (3 * numValues + 8);
    secondPath.preallocateSpace (3 * numValues + 8);
}

// The remaining distance halves at each call: from 0 towards 0.8 the value goes 0.4, 0.6, 0.7.
// Index 0 is skipped because drawWaveform multiplies it by zero anyway.
void WaveView::smoothTowardsTargets()
{
    for (size_t i = 1; i < (size_t) numValues; ++i)
    {
        shownValues[i] += (targetValues[i] - shownValues[i]) * 0.5f;
        secondShownValues[i] += (secondTargetValues[i] - secondShownValues[i]) * 0.5f;
    }

    repaint();
}

void WaveView::paint (juce::Graphics& g)
{
    const auto& p = *palette;

    // The second waveform is drawn first so that it lies behind. Halving is in whole pixels, so a
    // spread of 5 shifts them 2 each way.
    if (showSecondWaveform)
        drawWaveform (g, p.accent1, p.accent5, secondShownValues, secondPath, -horizontalSpread / 2);

    drawWaveform (g, p.accent2, p.accent6, shownValues, path, horizontalSpread / 2);
    paintEdgeFades (g);
}

void WaveView::drawWaveform (juce::Graphics& g, juce::Colour fill, juce::Colour end, const Values& source, juce::Path& outline,
                             int shift)
{
    // Works on a copy, since scaling or tapering the shown values themselves would build up from
    // one paint to the next and disturb the smoothing.
    auto values = source;
    const int w = getWidth(), h = getHeight();

    // Loud snapshots are normalised so that their range [-m, m] spans [-0.4, 0.4].
    const auto m = *std::max_element (values.begin(), values.end());
    // Zero stays at zero, so silence keeps to the middle line. With m = 0.8, a value of 0.8
    // becomes 0.4 and one of -0.4 becomes -0.2.
    if (m > 0.4f)
        for (auto& v : values)
            v = (v + m) * 0.8f / (2.0f * m) - 0.4f;

    // Both ends taper to mid-height.
    for (int k = 0; k < 25; ++k)
    {
        values[(size_t) k] *= (float) k / 25.0f;
        values[(size_t) (numValues - 1 - k)] *= (float) k / 25.0f;
    }

    const auto mid = (float) ((h - 8) / 2 + 4);
    outline.clear();
    // The path starts and ends at mid-height and is left open, so the fill closes along the middle
    // line and the stroke draws no line there.
    outline.startNewSubPath (0.0f, mid);
    for (int i = 1; i < numValues; ++i)
        outline.lineTo ((float) i * (float) w / 127.0f + (float) shift + 8.0f, mid - (float) h * values[(size_t) i] * 0.5f);
    outline.lineTo ((float) w, mid);

    // A near-silent signal fades its outline away; the fill keeps its own alphas.
    auto strokeStart = fill, strokeEnd = end;
    if (! alwaysVisible && m < 0.05f)
    {
        // m was measured before scaling and tapering, so it is the real level: 0.02 gives about
        // 0.4 opacity, and zero or less gives none.
        const auto alpha = m / 0.05f;
        strokeStart = withAlphaFraction (fill, alpha);
        strokeEnd = withAlphaFraction (end, alpha);
    }

    const auto x = (float) (w - 16) / 2.0f;
    // Dense near the top and bottom and thin in the middle, so loud peaks look more solid than
    // quiet stretches.
    juce::ColourGradient fillGradient (fill.withAlpha ((juce::uint8) 191), x, 4.0f, fill.withAlpha ((juce::uint8) 191), x,
                                       (float) h - 4.0f, false);
    fillGradient.addColour (0.5, fill.withAlpha ((juce::uint8) 38));
    g.setGradientFill (fillGradient);
    g.fillPath (outline);

    g.setGradientFill (linear (strokeStart, 0.0f, mid, strokeEnd, (float) w, mid));
    g.strokePath (outline, roundStroke (1.2f));
}
}
