#pragma once

// Tessaro's signal displays: the equaliser view (the summed equaliser curve over the live
// spectra before and after the equaliser, and while tone matching is shown the captured
// source, the target and the matching curve with a legend) and the output waveform.
//
// The views compute nothing about audio. Their owner (the editor's 50 ms timer) writes the
// data and calls the update operations:
//  - EQView: curveLevels (300 points at 20 x 2^(i/30) Hz), then updateEqCurvePath; the
//    analysers build preSpectrumPath and postSpectrumPath (and the capture analyser
//    sourceSpectrumPath) directly, in the rectangle (0, 0, width, height), then the owner
//    repaints; matchX/matchLevels then updateMatchCurvePath; targetX/targetLevels then
//    updateSignalPath; the four tone-matching flags, then repaint. onResized must re-render
//    the analyser paths at the new size (buildSpectrumPathFromHeldLevels).
//  - WaveView: copy a published snapshot into targetValues, then smoothTowardsTargets.
// Levels are fractions of the height, 0 at the top: a gain g dB is 1 - (g + 24) / 48.
//
// Message thread only. The views take no lock that an audio or analyser thread holds (the
// analysers' own lock is taken by their path builders, called by the owner), and rebuilding
// their curves reuses storage reserved at construction.

#include "products/tessaro/views/TessaroLook.h"

#include <array>
#include <functional>

namespace tessaro
{
/** The base of the two views: its background (raisedSurface while the owning section is
    expanded, else surface) and the fades of its outer tenths into it. */
class AudioVisualView : public TessaroComponent
{
public:
    AudioVisualView();

    /** The last step of every view's paint: the left and right tenth fade into the
        background. */
    void paintEdgeFades (juce::Graphics&);

    juce::Colour backgroundColour() const;

    bool viewPhoneLayout = false, viewTabletLayout = false;
    bool expanded = false;
};

class EQView : public AudioVisualView
{
public:
    static constexpr int analyserPointCount = 200;
    static constexpr int curvePointCount = 300;

    EQView();

    void resized() override;
    void paint (juce::Graphics&) override;

    /** Rebuild the ten gradients for the size, theme and expanded state. */
    void updateGradients();
    /** Rebuild one curve from its arrays, then repaint. The matching curve only while
        matchShown. */
    void updateEqCurvePath();
    void updateMatchCurvePath();
    void updateSignalPath();

    /** A curve with its soft shadow below it. */
    void strokeWithShadow (juce::Graphics&, juce::Path&, const juce::ColourGradient&);
    void paintGrid (juce::Graphics&);
    void paintToneMatchHeader (juce::Graphics&);

    /** The x of a frequency: ten octaves from 20 Hz across the width. */
    static float frequencyToX (float frequencyHz, float width);

    std::function<void()> onResized;
    bool capturing = false, captured = false, toneMatchingShown = false, matchShown = false;
    juce::Path preSpectrumPath, postSpectrumPath, sourceSpectrumPath;
    juce::CriticalSection pathLock;

    std::array<float, curvePointCount> curveX {};
    std::array<double, curvePointCount> curveLevels {};
    std::array<float, analyserPointCount> matchLevels {}, matchX {}, targetX {}, targetLevels {};

    juce::Path eqCurvePath, matchCurvePath, targetCurvePath;
    juce::ColourGradient gridFill, preStroke, postFill, postStroke, sourceFill, sourceStroke, targetStroke,
        matchCurveFill, eqCurveFill, bottomFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQView)
};

/** A 128-point snapshot of the output, filled and outlined in the accent colours, gliding
    half way to each new snapshot and fading out when the signal is quiet. */
class WaveView : public AudioVisualView
{
public:
    static constexpr int numValues = 128;
    using Values = std::array<float, numValues>;

    WaveView();

    /** Values 1 to 127 of both waveforms move half way to their targets; then repaint. */
    void smoothTowardsTargets();
    void paint (juce::Graphics&) override;

    /** Draws one waveform (from a copy of the values) into the path, shifted right by shift
        pixels. */
    void drawWaveform (juce::Graphics&, juce::Colour fill, juce::Colour end, const Values&, juce::Path&, int shift);

    juce::Path path, secondPath;
    Values shownValues {}, secondShownValues {}, targetValues {}, secondTargetValues {};
    bool alwaysVisible = false;
    bool showSecondWaveform = false;
    int horizontalSpread = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
};
}
