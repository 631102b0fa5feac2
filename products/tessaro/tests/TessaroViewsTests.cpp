// Tessaro's views: the equaliser view's axis, curves, gradients and legend, a view fed by a
// running processor, the waveform view's laws, the cabinet pad's geometry, clamping, glows and
// gestures (simulated mouse events on the processor's own parameters), and the drop targets.

#include "products/tessaro/tests/TessaroLookTestSupport.h"
#include "products/tessaro/tests/TessaroTestSupport.h"
#include "products/tessaro/views/CabinetPad.h"
#include "products/tessaro/views/TessaroViews.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestHome.h"

#include <cmath>

using namespace tessaro;
using namespace tessaro::test;

namespace
{
using ViewTest = ThemedTest;

}

//==============================================================================
// Equaliser view.

TEST_F (ViewTest, EqViewAxisIsTenOctavesFromTwentyHertz)
{
    EQView view;
    int resizes = 0;
    view.setSize (600, 200);   // laid out before the owner wires onResized: skipped
    view.onResized = [&resizes] { ++resizes; };
    view.setSize (900, 300);
    EXPECT_EQ (resizes, 1);

    EXPECT_FLOAT_EQ (EQView::frequencyToX (20.0f, 900.0f), 0.0f);
    EXPECT_NEAR (EQView::frequencyToX (20480.0f, 900.0f), 900.0f, 1e-3f);
    EXPECT_NEAR (EQView::frequencyToX (20000.0f, 1.0f), 0.9966f, 1e-4f);
    for (int i : { 0, 1, 150, 299 })
        EXPECT_NEAR (view.curveX[(size_t) i], (float) i / 300.0f * 900.0f, 1e-3f) << i;

    EXPECT_TRUE (view.isOpaque());
    EXPECT_NE (view.getCachedComponentImage(), nullptr);
    EXPECT_EQ (view.curveLevels[17], 1.0);
    EXPECT_EQ (view.matchLevels[17], 1.0f);
    EXPECT_EQ (view.targetLevels[17], 1.0f);
}

TEST_F (ViewTest, EqViewDrawsItsGridCurveAndFades)
{
    EQView view;
    view.setSize (1000, 300);
    const auto bg = palette().surface;

    // A fresh view's curve runs along the bottom edge, where its gradient is transparent.
    const auto fresh = renderComponent (view);
    EXPECT_TRUE (inkBounds (fresh, { 100, 0, 800, 130 }, bg, 4).isEmpty());

    // The grid: major lines at 100 Hz, 1 kHz and 10 kHz from 0.45 h, minor lines reaching the
    // bottom, the 20 kHz line at 0.9966 w, the labels at 0.75 h.
    for (float f : { 100.0f, 1000.0f, 10000.0f })
    {
        const auto x = juce::roundToInt (EQView::frequencyToX (f, 1000.0f) - 0.5f);
        EXPECT_GT (colourDistance (fresh.getPixelAt (x, 150), bg), 20) << f;
        EXPECT_EQ (fresh.getPixelAt (x, 120), bg) << f;   // above 0.45 h
    }
    EXPECT_GT (colourDistance (fresh.getPixelAt ((int) EQView::frequencyToX (500.0f, 1000.0f), 200), bg), 10);
    EXPECT_FALSE (inkBounds (fresh, { 233 + 7, 225, 60, 15 }, bg, 10).isEmpty());   // "100"

    // A flat equaliser: the curve at mid-height in the second accent, faded out at the edges.
    view.curveLevels.fill (150.5 / 300.0);   // on the centre of pixel row 150
    view.updateEqCurvePath();
    const auto flat = renderComponent (view);
    EXPECT_COLOUR_NEAR (flat.getPixelAt (500, 150), palette().accent2, 8);
    EXPECT_EQ (flat.getPixelAt (0, 150), bg);
    EXPECT_EQ (flat.getPixelAt (999, 150), bg);

    // A curve level above the top edge is drawn out of view, not clipped to it.
    view.curveLevels.fill (-0.25);
    view.updateEqCurvePath();
    EXPECT_LT (view.eqCurvePath.getBounds().getY(), 0.0f);

    // Expanded: the raised background, and the gradients follow it.
    view.expanded = true;
    view.resized();
    EXPECT_EQ (renderComponent (view).getPixelAt (500, 20), palette().raisedSurface);
}

TEST_F (ViewTest, ToneMatchingShowsOnlyExpandedAndCapturingHidesTheSpectra)
{
    showTheme (lnf, true, 2);   // blue spectra, so that the red source stands out
    EQView view;
    view.setSize (1000, 300);
    const auto bg = palette().raisedSurface;

    // A post-equaliser spectrum and a captured one: the same block below the legend.
    view.postSpectrumPath.addRectangle (300.0f, 60.0f, 300.0f, 240.0f);
    view.sourceSpectrumPath.addRectangle (300.0f, 60.0f, 300.0f, 240.0f);
    view.matchX.fill (0.5f);
    view.matchLevels.fill (0.5f);

    // While the match is not shown, its path is left as it was.
    view.updateMatchCurvePath();
    EXPECT_TRUE (view.matchCurvePath.isEmpty());
    view.matchShown = true;
    view.toneMatchingShown = true;
    for (int i = 0; i < EQView::analyserPointCount; ++i)
        view.matchX[(size_t) i] = (float) i / 200.0f;
    view.updateMatchCurvePath();
    EXPECT_NEAR (view.matchCurvePath.getBounds().getX(), -102.0f, 0.01f);

    // Collapsed, the legend and every tone-matching curve stay hidden.
    const auto collapsed = renderComponent (view);
    view.toneMatchingShown = false;
    view.matchShown = false;
    EXPECT_TRUE (samePixels (collapsed, renderComponent (view)));

    view.expanded = true;
    view.resized();
    const auto plain = renderComponent (view);
    EXPECT_TRUE (inkBounds (plain, { 100, 0, 800, 40 }, bg, 10).isEmpty());
    EXPECT_GT (colourDistance (plain.getPixelAt (450, 80), bg), 15);   // the post spectrum
    EXPECT_GT (plain.getPixelAt (450, 80).getBlue(), plain.getPixelAt (450, 80).getRed());

    view.toneMatchingShown = true;
    const auto legend = renderComponent (view);
    EXPECT_FALSE (inkBounds (legend, { 60, 0, 880, 40 }, bg, 10).isEmpty());

    // The PRE dot: (x0 - 0.3 v - K, G - K/2) with x0 = 75, v = 30, K = 6.75, G = 34.5.
    // The POST dot (x1 - 0.3 v - K, G - K/2) with x1 = 215, v = 30, K = 6.75, G = 34.5 (the
    // PRE dot lies in the left fade).
    const auto postDot = [&] (const juce::Image& image) { return image.getPixelAt (202, 34); };
    EXPECT_COLOUR_NEAR (postDot (legend), palette().accent3, 2);

    view.capturing = true;
    const auto capturing = renderComponent (view);
    EXPECT_COLOUR_NEAR (postDot (capturing), over (bg, palette().accent3.withAlpha (0.4f)), 3);
    // The source spectrum (alert) replaces the post spectrum (accent7).
    const auto inBlock = capturing.getPixelAt (450, 80);
    EXPECT_GT (inBlock.getRed(), inBlock.getGreen() + 40);
    EXPECT_FALSE (samePixels (capturing, legend));
}

namespace
{
struct OpenEditor : TessaroEditorInterface
{
    void markPresetNameModified() override {}
    void markSectionModified (const juce::String&) override {}
};
}

TEST_F (ViewTest, ViewFedByARunningProcessorShowsTheToneInItsSpectrum)
{
    NimbralGuitarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    OpenEditor editor;
    processor.setEditorInterface (&editor);   // the analysers run while an editor is open

    EQView view;
    view.setSize (1000, 300);
    view.setVisible (true);
    const auto bg = palette().surface;
    const auto silent = renderComponent (view);

    // A 1 kHz tone through the chain until both analysers report a spectrum.
    const auto tone = nimbral::test::makeSine (2, 512, 48000.0, 1000.0, 0.5f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    bool preReady = false, postReady = false;
    for (int i = 0; i <= 20; ++i)
    {
        block.makeCopyOf (tone);
        processor.processBlock (block, midi);
    }
    ASSERT_TRUE (nimbral::test::pumpMessagesUntil ([&]
    {
        block.makeCopyOf (tone);
        processor.processBlock (block, midi);
        preReady = processor.preEqAnalyser.takeSpectrumReady() || preReady;
        postReady = processor.postEqAnalyser.takeSpectrumReady() || postReady;
        return preReady && postReady;
    }));

    processor.buildEqAnalyserPath (view.preSpectrumPath, view.getLocalBounds(), true);
    processor.buildEqAnalyserPath (view.postSpectrumPath, view.getLocalBounds(), false);
    view.repaint();
    const auto image = renderComponent (view);
    nimbral::test::keepSnapshot (image, "tessaro_eq_view_tone");

    // The post spectrum rises around 1 kHz (x = 564) well above its level far from it.
    const auto x1k = (int) EQView::frequencyToX (1000.0f, 1000.0f);
    const auto top = [&] (int x0, int x1) { return inkBounds (image, { x0, 0, x1 - x0, 300 }, bg, 30).getY(); };
    const auto peakTop = top (x1k - 15, x1k + 15);
    EXPECT_LT (peakTop, 200);
    EXPECT_FALSE (samePixels (image, silent));
    EXPECT_GT (view.postSpectrumPath.getBounds().getHeight(), 20.0f) << view.preSpectrumPath.getBounds().toString();

    processor.setEditorInterface (nullptr);
    processor.releaseResources();
}

TEST_F (ViewTest, RebuildingCurvesReusesTheirStorage)
{
    EQView eq;
    WaveView wave;
    for (juce::Component* view : { (juce::Component*) &eq, (juce::Component*) &wave })
    {
        view->setSize (800, 240);
        view->setVisible (true);
    }
    eq.matchShown = true;

    // Once running: repeated updates of the data allocate nothing.
    for (int round = 0; round < 3; ++round)
    {
        nimbral::test::ScopedAllocationCounter counter;
        for (size_t i = 0; i < eq.curveLevels.size(); ++i)
            eq.curveLevels[i] = 0.5 + 0.1 * std::sin ((double) i * 0.05 + round);
        eq.updateEqCurvePath();
        eq.updateMatchCurvePath();
        eq.updateSignalPath();
        wave.targetValues.fill (0.1f * (float) round);
        wave.smoothTowardsTargets();

        if (round > 0)
            EXPECT_EQ (counter.count(), 0u) << round;
    }
}

//==============================================================================
// Waveform view.

TEST_F (ViewTest, WaveViewGlidesHalfWayAndDrawsByItsLaws)
{
    WaveView wave;
    wave.setSize (381, 108);   // mid-height (108 - 8) / 2 + 4 = 54
    wave.targetValues.fill (0.2f);
    wave.smoothTowardsTargets();
    EXPECT_FLOAT_EQ (wave.shownValues[0], 0.0f);   // index 0 is never smoothed
    EXPECT_FLOAT_EQ (wave.shownValues[1], 0.1f);
    wave.smoothTowardsTargets();
    EXPECT_FLOAT_EQ (wave.shownValues[64], 0.15f);

    // At most 0.4: drawn as it is, tapered at both ends.
    wave.shownValues.fill (0.2f);
    renderComponent (wave);
    auto points = nimbral::test::pathPoints (wave.path);
    ASSERT_EQ (points.size(), 129u);
    EXPECT_EQ (points.front(), juce::Point<float> (0.0f, 54.0f));
    EXPECT_EQ (points.back(), juce::Point<float> (381.0f, 54.0f));
    EXPECT_NEAR (points[64].x, 64.0f * 3.0f + 8.0f, 1e-3f);
    EXPECT_NEAR (points[64].y, 54.0f - 108.0f * 0.2f * 0.5f, 1e-3f);
    EXPECT_NEAR (points[1].y, 54.0f - 108.0f * 0.2f * (1.0f / 25.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR (points[127].y, 54.0f, 1e-3f);

    // Louder: the range [-m, m] is mapped onto [-0.4, 0.4].
    for (size_t i = 0; i < WaveView::numValues; ++i)
        wave.shownValues[i] = i % 2 == 0 ? 0.8f : -0.8f;
    renderComponent (wave);
    points = nimbral::test::pathPoints (wave.path);
    EXPECT_NEAR (points[64].y, 54.0f - 108.0f * 0.4f * 0.5f, 1e-3f);
    EXPECT_NEAR (points[65].y, 54.0f + 108.0f * 0.4f * 0.5f, 1e-3f);

    // The second waveform is drawn only when asked for.
    EXPECT_TRUE (wave.secondPath.isEmpty());
    wave.showSecondWaveform = true;
    wave.horizontalSpread = 10;
    renderComponent (wave);
    EXPECT_NEAR (nimbral::test::pathPoints (wave.secondPath)[64].x, 64.0f * 3.0f + 8.0f - 5.0f, 1e-3f);
    EXPECT_NEAR (nimbral::test::pathPoints (wave.path)[64].x, 64.0f * 3.0f + 8.0f + 5.0f, 1e-3f);
}

TEST_F (ViewTest, QuietWaveformsFadeTheirOutlineButKeepTheFill)
{
    WaveView wave;
    wave.setSize (400, 120);
    const auto bg = palette().surface;   // the edge fades' colour; the view paints no ground

    const auto draw = [&] (float value, bool alwaysVisible)
    {
        wave.shownValues.fill (value);
        wave.alwaysVisible = alwaysVisible;
        return paintComponent (wave, bg);
    };

    // An all-negative snapshot: its largest value is below 0.05, so the outline is invisible
    // unless the view is always visible; the fill shows either way.
    const auto faded = draw (-0.3f, false), shown = draw (-0.3f, true);
    EXPECT_FALSE (samePixels (faded, shown));
    EXPECT_FALSE (inkBounds (faded, { 150, 62, 100, 14 }, bg, 4).isEmpty());

    // Mid-height is (120 - 8) / 2 + 4 = 60; the outline of the shape lies at 60 + 18: faded,
    // only the fill shows there.
    const auto outlineRow = (int) (60.0f + 120.0f * 0.3f * 0.5f);
    EXPECT_GT (colourDistance (shown.getPixelAt (200, outlineRow), faded.getPixelAt (200, outlineRow)), 20);

    // A signal at half the fade threshold strokes at half strength: between the two.
    const auto half = draw (0.025f, false), full = draw (0.025f, true);
    const auto row = (int) (60.0f - 120.0f * 0.025f * 0.5f);
    EXPECT_LT (colourDistance (half.getPixelAt (200, row), bg), colourDistance (full.getPixelAt (200, row), bg));
}

//==============================================================================
// Cabinet pad.

namespace
{
struct PadTest : public ViewTest, private juce::AudioProcessorListener
{
    PadTest()
    {
        processor.addListener (this);
        pad.attachParameters (x(), y());
    }

    ~PadTest() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.add ("change " + name (index));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + name (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + name (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String name (int index) const
    {
        return index == x().getParameterIndex() ? "x" : (index == y().getParameterIndex() ? "y" : juce::String (index));
    }

    juce::RangedAudioParameter& x() const { return *processor.parameters.getParameter ("irXValue"); }
    juce::RangedAudioParameter& y() const { return *processor.parameters.getParameter ("irYValue"); }

    NimbralGuitarAudioProcessor processor;
    IRPadView pad;
    juce::StringArray events;
};
}

TEST_F (PadTest, LayoutFollowsTheShorterSideAndTheParameters)
{
    pad.setSize (300, 200);
    EXPECT_FLOAT_EQ (pad.minSide, 200.0f);
    EXPECT_FLOAT_EQ (pad.margin, 10.0f);
    EXPECT_FLOAT_EQ (pad.padRadius, 90.0f);
    EXPECT_FLOAT_EQ (pad.padSize, 180.0f);
    EXPECT_EQ (pad.padBounds, juce::Rectangle<float> (60.0f, 10.0f, 180.0f, 180.0f));

    pad.setSize (200, 200);
    const auto o = 0.7f * 0.45f * 180.0f;
    const juce::Point<float> expected[] = { { 100 + o, 100 - o }, { 100 + o, 100 + o }, { 100 - o, 100 + o }, { 100 - o, 100 - o } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (pad.cornerPoints[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR (pad.cornerPoints[i].y, expected[i].y, 1e-3f) << i;
    }

    // The defaults (0.1, 0.9) lie beyond the disc: the puck sits on its rim, bottom-left.
    // Automation moves it.
    const auto rim = 90.0f / std::sqrt (2.0f);
    EXPECT_NEAR (pad.puckPosition.x, 100.0f - rim, 0.2f);
    EXPECT_NEAR (pad.puckPosition.y, 100.0f + rim, 0.2f);
    x().setValueNotifyingHost (0.5f);
    y().setValueNotifyingHost (0.5f);
    EXPECT_NEAR (pad.puckPosition.x, 100.0f, 1e-3f);
    EXPECT_NEAR (pad.puckPosition.y, 100.0f, 1e-3f);
}

TEST_F (PadTest, DraggingKeepsThePuckOnTheDiscAndNotifiesTheHostInsideOneGesture)
{
    pad.setSize (200, 200);

    struct Case
    {
        juce::Point<float> mouse, puck;
    };
    const auto r = 90.0f / std::sqrt (2.0f);
    for (const auto& c : { Case { { 500, 100 }, { 190, 100 } }, Case { { 1000, 1000 }, { 100 + r, 100 + r } },
                           Case { { -50, 100 }, { 10, 100 } }, Case { { 60, 70 }, { 60, 70 } } })
    {
        pad.mousePosition = c.mouse;
        pad.clampToDisc();
        EXPECT_NEAR (pad.puckPosition.x, c.puck.x, 1e-3f) << c.mouse.x << "," << c.mouse.y;
        EXPECT_NEAR (pad.puckPosition.y, c.puck.y, 1e-3f) << c.mouse.x << "," << c.mouse.y;
        EXPECT_NEAR (pad.normalisedX, (c.puck.x - 10.0f) / 180.0f, 1e-4f);
        EXPECT_NEAR (pad.normalisedY, (c.puck.y - 10.0f) / 180.0f, 1e-4f);
    }

    // A diagonal drag far outside: the parameters stop at about 0.5 + 0.354.
    events.clear();
    processor.cabinetRemixPending = false;
    MouseDriver mouse (pad);
    mouse.press ({ 100.0f, 100.0f });
    mouse.drag ({ 1000.0f, 1000.0f });
    mouse.release ({ 1000.0f, 1000.0f });
    EXPECT_NEAR (x().getValue(), 0.854f, 0.011f);
    EXPECT_NEAR (y().getValue(), 0.854f, 0.011f);
    EXPECT_EQ (events.joinIntoString (", "), "begin x, begin y, change x, change y, end x, end y");

    // The processor's cabinet mix follows the pad.
    EXPECT_TRUE (processor.cabinetRemixPending.load());

    // A click without dragging moves nothing.
    events.clear();
    mouse.press ({ 20.0f, 20.0f });
    mouse.release ({ 20.0f, 20.0f });
    EXPECT_NEAR (x().getValue(), 0.854f, 0.011f);
    EXPECT_EQ (events.joinIntoString (", "), "begin x, begin y, end x, end y");
}

TEST_F (PadTest, CornerGlowsFollowThePuckAndTheEnabledSlots)
{
    pad.setSize (200, 200);
    x().setValueNotifyingHost (0.5f);
    y().setValueNotifyingHost (0.5f);

    // At the centre every glow is 3 t (1 - 0.7 x 0.63 sqrt 2) = 1.13 t: 0.96 idle, 1 held.
    const auto centreGlow = 3.0f * 0.85f * (1.0f - 0.7f * 0.63f * std::sqrt (2.0f));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (pad.glowIntensity (i), centreGlow, 1e-3f) << i;
    MouseDriver (pad).press ({ 100.0f, 100.0f });
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (pad.glowIntensity (i), 1.0f) << i;
    MouseDriver (pad).release ({ 100.0f, 100.0f });

    // Near the top-right corner: that glow full, the opposite one out. Corners 0 and 3 glow in
    // the first accent, 1 and 2 in the second.
    x().setValueNotifyingHost (0.8f);
    y().setValueNotifyingHost (0.2f);
    EXPECT_FLOAT_EQ (pad.glowIntensity (0), 1.0f);
    EXPECT_FLOAT_EQ (pad.glowIntensity (2), 0.0f);
    EXPECT_EQ (pad.glowGradients[0].getColour (0).withAlpha (1.0f), palette().accent1);
    EXPECT_EQ (pad.glowGradients[1].getColour (0).withAlpha (1.0f), palette().accent2);
    EXPECT_EQ (pad.glowGradients[3].getColour (0).withAlpha (1.0f), palette().accent1);

    // A disabled slot's arc disappears; the others keep their intensity.
    const auto bg = palette().background;
    x().setValueNotifyingHost (0.5f);
    y().setValueNotifyingHost (0.5f);
    const auto all = paintComponent (pad, bg);
    const auto arc = [] (int corner)
    {
        return juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (81.0f, (2.0f * (float) corner + 1.0f) * juce::MathConstants<float>::pi / 4.0f);
    };
    EXPECT_TRUE (inkNear (all, arc (1), bg, 1.5f, 30));

    pad.cornerEnabled[1] = false;
    const auto without = paintComponent (pad, bg);
    EXPECT_FALSE (inkNear (without, arc (1), bg, 1.5f, 30));
    EXPECT_TRUE (samePixels (all, without, juce::Rectangle<int> (0, 0, 100, 100)));
    EXPECT_NEAR (pad.glowIntensity (0), centreGlow, 1e-3f);

    // The puck: a ring and a dot in labelText, at the same pixel size at any pad size.
    EXPECT_COLOUR_NEAR (without.getPixelAt (100, 100), palette().labelText, 3);

    // A pad of no size computes no glows: its arcs stay as they were.
    IRPadView empty;
    empty.setSize (0, 0);
    empty.updateCornerGlows();
    EXPECT_TRUE (empty.glowArcs[0].isEmpty());
}

//==============================================================================
// Drop targets.

namespace
{
struct DropFiles
{
    DropFiles()
    {
        folder = nimbral::test::testHome().getChildFile ("drops");
        folder.deleteRecursively();
        folder.createDirectory();
        wav = writeResponseFile ("drop.wav", 2000, 48000.0, 3);
        text = folder.getChildFile ("notes.wav");
        text.replaceWithText ("not audio");
        upper = folder.getChildFile ("LOUD.WAV");
        upper.replaceWithText ("x");
    }

    juce::File folder, wav, text, upper;
};
}

TEST_F (ViewTest, DropTargetsTakeWavNamesOrFoldersAndReportTheFirstPath)
{
    DropFiles files;
    const auto missing = files.folder.getChildFile ("missing.wav").getFullPathName();

    TessaroDragAndDropTarget slot (1, true, true, false), folderTarget (0, false, false, false);
    ConvIRDragAndDropTarget reverb;

    struct Case
    {
        juce::String path;
        bool slot, folder;
    };

    // The targets judge by name (or by being a folder); reading the file is the owner's job.
    for (const auto& c : { Case { files.wav.getFullPathName(), true, false }, Case { files.text.getFullPathName(), true, false },
                           Case { missing, true, false }, Case { files.upper.getFullPathName(), true, false },
                           Case { files.folder.getFullPathName(), false, true },
                           Case { files.folder.getChildFile ("nowhere").getFullPathName(), false, false },
                           Case { "relative/folder", false, false } })
    {
        EXPECT_EQ (slot.isInterestedInFileDrag ({ c.path }), c.slot) << c.path;
        EXPECT_EQ (reverb.isInterestedInFileDrag ({ c.path }), c.slot) << c.path;
        EXPECT_EQ (folderTarget.isInterestedInFileDrag ({ c.path }), c.folder) << c.path;
    }

    for (auto* target : { (juce::FileDragAndDropTarget*) &slot, (juce::FileDragAndDropTarget*) &folderTarget,
                          (juce::FileDragAndDropTarget*) &reverb })
    {
        EXPECT_FALSE (target->isInterestedInFileDrag ({}));
        target->filesDropped ({}, 0, 0);   // nothing to take
    }

    // Only a slot target takes rows dragged from the file list.
    const juce::DragAndDropTarget::SourceDetails row (files.wav.getFullPathName(), &folderTarget, {});
    EXPECT_TRUE (slot.isInterestedInDragSource (row));
    EXPECT_FALSE (folderTarget.isInterestedInDragSource (row));

    // Dropping: the first path, dragOver cleared, onDrop once.
    int drops = 0;
    slot.onDrop = [&drops] { ++drops; };
    slot.fileDragEnter ({ files.wav.getFullPathName() }, 5, 5);
    EXPECT_TRUE (slot.dragOver);
    slot.filesDropped ({ files.wav.getFullPathName(), files.text.getFullPathName() }, 5, 5);
    EXPECT_EQ (slot.droppedPath, files.wav.getFullPathName());
    EXPECT_FALSE (slot.dragOver);
    EXPECT_EQ (drops, 1);

    slot.itemDragEnter (row);
    EXPECT_TRUE (slot.dragOver);
    slot.itemDropped (juce::DragAndDropTarget::SourceDetails (files.text.getFullPathName(), &folderTarget, {}));
    EXPECT_EQ (slot.droppedPath, files.text.getFullPathName());
    EXPECT_EQ (drops, 2);

    reverb.fileDragEnter ({ missing }, 1, 1);
    reverb.fileDragExit ({ missing });
    EXPECT_FALSE (reverb.dragOver);
    reverb.filesDropped ({ missing }, 1, 1);   // no onDrop set
    EXPECT_EQ (reverb.droppedPath, missing);
}

TEST_F (ViewTest, DropTargetsHighlightWhileADragIsOverAndSlotsDrawTheirSideBar)
{
    TessaroDragAndDropTarget upperLeft (1, true, true, false), lowerRight (3, true, false, true), folderTarget (0, false, false, false);
    for (auto* t : { &upperLeft, &lowerRight, &folderTarget })
        t->setSize (400, 300);

    const auto bg = palette().background;
    const auto idle = paintComponent (upperLeft, bg);
    EXPECT_EQ (idle.getPixelAt (200, 150), bg);

    // The bar: 4 px wide at x 2 (left) or 394 (right), from 0.027 h, with a gap.
    EXPECT_COLOUR_NEAR (idle.getPixelAt (2, 50), palette().mutedText, 3);
    EXPECT_COLOUR_NEAR (strongestInk (paintComponent (lowerRight, bg), { 392, 40, 8, 40 }, bg), palette().mutedText, 3);
    EXPECT_TRUE (inkBounds (paintComponent (folderTarget, bg), { 0, 0, 400, 300 }, bg).isEmpty());

    upperLeft.fileDragEnter ({ "/tmp/a.wav" }, 0, 0);
    const auto over = paintComponent (upperLeft, bg);
    EXPECT_COLOUR_NEAR (over.getPixelAt (200, 150), tessaro::test::over (bg, palette().accent1.withAlpha ((juce::uint8) 76)), 2);
    EXPECT_COLOUR_NEAR (over.getPixelAt (200, 0), tessaro::test::over (tessaro::test::over (bg, palette().accent1.withAlpha ((juce::uint8) 76)),
                                                                      palette().accent1.withAlpha ((juce::uint8) 204)), 2);
    upperLeft.fileDragExit ({ "/tmp/a.wav" });
    EXPECT_TRUE (samePixels (paintComponent (upperLeft, bg), idle));
}

//==============================================================================
// The views together, in both themes (kept under NIMBRAL_SNAPSHOT_DIR).

TEST (TessaroViewsGallery, EveryViewShowsInBothThemes)
{
    BaseLookAndFeel lnf;
    juce::Component board;
    board.setSize (1400, 520);

    EQView eq;
    eq.setBounds (20, 20, 900, 300);
    eq.expanded = true;
    eq.toneMatchingShown = true;
    eq.captured = true;
    eq.matchShown = true;
    for (size_t i = 0; i < eq.curveLevels.size(); ++i)
        eq.curveLevels[i] = 0.5 - 0.12 * std::exp (-std::pow (((double) i - 150.0) / 30.0, 2.0)) + 0.08 * (double) i / 300.0;
    for (size_t i = 0; i < eq.matchX.size(); ++i)
    {
        const auto t = (float) i / 199.0f;
        eq.matchX[i] = 0.102f + 0.898f * t;
        eq.matchLevels[i] = 0.5f + 0.1f * std::sin (t * 9.0f);
        eq.targetX[i] = t;
        eq.targetLevels[i] = 0.45f + 0.25f * t * t;
    }
    for (auto* spectrum : { &eq.postSpectrumPath, &eq.preSpectrumPath, &eq.sourceSpectrumPath })
    {
        spectrum->startNewSubPath (0.0f, 300.0f);
        for (int x = 0; x <= 900; x += 10)
            spectrum->lineTo ((float) x, 300.0f - 180.0f * std::exp (-std::pow (((float) x - 450.0f) / 220.0f, 2.0f))
                                             * (0.8f + 0.2f * std::sin ((float) x * 0.05f)));
        spectrum->lineTo (900.0f, 300.0f);
        spectrum->closeSubPath();
    }
    board.addAndMakeVisible (eq);

    WaveView wave;
    wave.setBounds (20, 340, 900, 160);
    for (size_t i = 0; i < WaveView::numValues; ++i)
        wave.targetValues[i] = 0.35f * std::sin ((float) i * 0.3f) * std::sin ((float) i * 0.024f);
    for (int i = 0; i < 6; ++i)
        wave.smoothTowardsTargets();
    board.addAndMakeVisible (wave);

    IRPadView pad;
    pad.setBounds (940, 20, 300, 300);
    pad.mousePosition = { 200.0f, 110.0f };
    pad.clampToDisc();
    pad.updateCornerGlows();
    board.addAndMakeVisible (pad);

    TessaroDragAndDropTarget slot (0, true, false, false), lowerSlot (3, true, true, true);
    slot.setBounds (1260, 20, 120, 240);
    lowerSlot.setBounds (1260, 270, 120, 240);
    lowerSlot.dragOver = true;
    board.addAndMakeVisible (slot);
    board.addAndMakeVisible (lowerSlot);

    for (bool dark : { true, false })
    {
        showTheme (lnf, dark, dark ? 0 : 3);
        eq.resized();
        pad.updateCornerGlows();
        const auto ground = lnf.palette->background;
        const auto image = paintComponent (board, ground);
        nimbral::test::keepSnapshot (image, dark ? "tessaro_views_gallery_dark" : "tessaro_views_gallery_bright");

        for (juce::Component* view : { (juce::Component*) &eq, (juce::Component*) &wave, (juce::Component*) &pad,
                                       (juce::Component*) &slot, (juce::Component*) &lowerSlot })
            EXPECT_FALSE (inkBounds (image, view->getBounds(), ground, 10).isEmpty()) << dark;
        EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.9);
    }

    showTheme (lnf, true);
}
