// Velmar's editor, headless: its pictures, the frame laws of its knobs, faders and meters,
// its size and layout, the timer that carries the processor's peaks to the meters, and
// snapshots of the whole editor at two sizes in which every control must show its frame.
//
// Set NIMBRAL_SNAPSHOT_DIR to a folder to keep the snapshots as PNG files.

#include <gtest/gtest.h>

#include "framework/ui/tests/UiTestHelpers.h"
#include "framework/ui/state/StateBlob.h"
#include "products/velmar/VelmarAudioProcessorEditor.h"
#include "products/velmar/VelmarImages.h"
#include "tests/support/Signals.h"
#include "tests/support/EditorHostFacts.h"
#include "tests/support/CaptionChecks.h"
#include "tests/support/Snapshots.h"

#include <functional>

using nimbral::test::displayOf;
using nimbral::test::keepSnapshot;
using nimbral::test::samePixels;
using nimbral::test::MouseDriver;
using velmar::KnobStripSlider;
using velmar::VelmarLevelMeter;

namespace
{
/** A prepared processor (stereo, 48 kHz) whose next editor opens at the stored width. */
struct EditorRig
{
    // The defaults give a 1000 pixel wide editor on a full HD display. The facts stand in for the
    // host's, so the opening size does not depend on the machine that runs the test.
    explicit EditorRig (int storedWidth = 1000, NimbralEditorHostFacts facts = displayOf (1920, 1080))
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        // Stored before the editor is made, because the editor takes its opening width from here.
        processor.editorWidth = storedWidth;
        editor = std::make_unique<VelmarAudioProcessorEditor> (processor, facts);
    }

    // Takes a plain value such as 12 dB and converts it to the 0 to 1 range that hosts use. On the
    // message thread the attachments pass the change on at once, so a test can read the slider
    // right after. An unknown ID fails here and leaves only this helper, not the calling test.
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Hands the editor a peak as the audio thread does, then runs one timer tick. */
    void tickWithPeaks (float input, float output)
    {
        // Each peak is written before its flag, so the flag never announces a value that is not
        // there yet. Calling timerCallback directly makes the tick happen now instead of whenever
        // the timer fires.
        processor.inputPeak = input;
        processor.inputNewPeak = true;
        processor.outputPeak = output;
        processor.outputNewPeak = true;
        editor->timerCallback();
    }

    // Declared before the editor so that it is destroyed after it: the editor holds a reference to
    // the processor and its attachments point into the parameter tree.
    VelmarAudioProcessor processor;
    std::unique_ptr<VelmarAudioProcessorEditor> editor;
};

// Frames are stacked from top to bottom, so frame 4 of a strip with 212 pixel frames begins at y =
// 848.
juce::Image frameOf (const juce::Image& strip, int index, int width, int height)
{
    return strip.getClippedImage ({ 0, index * height, width, height });
}

/** The meter's frame in the strip the lamp chooses. */
juce::Image meterFrame (int frame, bool lit)
{
    // The strip borders are written out here instead of being read from stripFirstFrames, so a
    // wrong entry in that table shows up as a picture mismatch. Frame 74 is in strip 3, which
    // begins at 70, and so is local frame 4.
    const auto strip = frame < 35 ? 1 : (frame < 70 ? 2 : 3);
    const auto first = strip == 1 ? 0 : (strip == 2 ? 35 : 70);
    const auto image = velmar::getMeterImage (juce::String (lit ? "meter_on_" : "meter_off_") + juce::String (strip));
    return frameOf (image, frame - first, VelmarLevelMeter::frameWidth, VelmarLevelMeter::frameHeight);
}

// Steps until a step leaves the level unchanged, and counts that last idle step too: a meter
// already at rest returns 1. The start value -1 lies below any displayed level, so the loop runs
// at least once, and the limit of 1000 ends it if the needle never settles.
int ticksToSettle (VelmarLevelMeter& meter)
{
    int ticks = 0;
    for (float previous = -1.0f; meter.displayedLevel != previous && ticks < 1000; ++ticks)
    {
        previous = meter.displayedLevel;
        meter.step();
    }
    return ticks;
}
}

//==============================================================================
TEST (VelmarImages, EachGetterGivesItsPicturesAtTheirSizesAndNothingElse)
{
    struct Case { std::function<juce::Image (const juce::String&)> getter; const char* name; int width, height; };
    // The strip heights are frames times frame height: 101 · 220 = 22220 for the knobs, 101 · 290
    // = 29290 for the faders and 31 · 212 = 6572 for the third meter strips.
    const Case cases[] = {
        { velmar::getBackgroundImage, "background", 1920, 762 },
        { velmar::getStandbyImage, "standby_on", 68, 118 },
        { velmar::getStandbyImage, "standby_off", 68, 118 },
        { velmar::getStandbyImage, "standby_on_down", 68, 118 },
        { velmar::getStandbyImage, "standby_off_down", 68, 118 },
        { velmar::getStripImage, "knob_red", 220, 22220 },
        { velmar::getStripImage, "knob_blue", 220, 22220 },
        { velmar::getStripImage, "fader_red", 30, 29290 },
        { velmar::getStripImage, "fader_white", 30, 29290 },
        { velmar::getMeterImage, "meter_off_1", 478, 35 * 212 },
        { velmar::getMeterImage, "meter_on_1", 478, 35 * 212 },
        { velmar::getMeterImage, "meter_off_2", 478, 35 * 212 },
        { velmar::getMeterImage, "meter_on_2", 478, 35 * 212 },
        { velmar::getMeterImage, "meter_off_3", 478, 6572 },
        { velmar::getMeterImage, "meter_on_3", 478, 6572 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Requested before the cache is searched: the lookup below only finds what is already
        // there and decodes nothing itself.
        const auto image = c.getter (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        // Decoded once: the cache holds it under the product's key and gives the same pixels.
        const auto cached = juce::ImageCache::getFromHashCode ((juce::String (c.name) + "@velmar_assets").hashCode64());
        // Compares the pixel data objects, not their contents, so a second decoded copy with equal
        // pixels would fail.
        EXPECT_EQ (cached.getPixelData(), image.getPixelData());
    }

    // A getter knows only its own names.
    EXPECT_FALSE (velmar::getBackgroundImage ("knob_red").isValid());
    // Apart from the last name, these are real pictures that belong to another getter. They show
    // that the name lists do the refusing, not a missing picture.
    EXPECT_FALSE (velmar::getStripImage ("background").isValid());
    EXPECT_FALSE (velmar::getStripImage ("meter_on_1").isValid());
    EXPECT_FALSE (velmar::getMeterImage ("standby_on").isValid());
    EXPECT_FALSE (velmar::getStandbyImage ("fader_red").isValid());
    EXPECT_FALSE (velmar::getStripImage ("knob_green").isValid());
}

//==============================================================================
TEST (VelmarWidgets, FrameIndexCutsTheRangeInto101PartsAndKeepsTheMaximumOnTheLast)
{
    struct Case { double value, minimum, maximum; int frame; };
    // The position is (value - minimum) · 101 / range, rounded down: 0 dB on a band gives 50.5 and
    // frame 50, drive 2 gives 10.1 and frame 10, and 0 dB on the output, with its range of 54 dB,
    // gives 89.8 and frame 89.
    const Case cases[] = {
        { 12.0, -12.0, 12.0, 100 }, { -12.0, -12.0, 12.0, 0 }, { 0.0, -12.0, 12.0, 50 },   // 24 / 101 dB a frame
        { 6.0, -12.0, 12.0, 75 }, { -11.9, -12.0, 12.0, 0 }, { 11.9, -12.0, 12.0, 100 },
        { 0.0, 0.0, 20.0, 0 }, { 2.0, 0.0, 20.0, 10 }, { 20.0, 0.0, 20.0, 100 },
        { -48.0, -48.0, 6.0, 0 }, { 0.0, -48.0, 6.0, 89 }, { 6.0, -48.0, 6.0, 100 },
        // Outside the range, and nonsense, stay on the strip.
        { -20.0, -12.0, 12.0, 0 }, { 40.0, -12.0, 12.0, 100 }, { std::nan (""), -12.0, 12.0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KnobStripSlider::frameIndexFor (c.value, c.minimum, c.maximum, 101), c.frame)
            << c.value << " in " << c.minimum << " .. " << c.maximum;
}

// Follows a parameter to its picture: the attachment moves the slider, valueChanged picks the
// index, and the cut frame must hold the same pixels as that place in the strip.
TEST (VelmarWidgets, KnobsAndFadersShowTheFrameOfTheirParameterFromTheFirstPaintOn)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // The attachments' first update: defaults (bands 0 dB, drive 2, out 0 dB).
    for (auto* fader : e.bandFaders)
        EXPECT_EQ (fader->frameIndex, 50) << fader->getName();
    // No value has been set yet. An index still at -1 would mean that the attachment gave the
    // slider no first update, and the control would paint nothing.
    EXPECT_EQ (e.driveKnob.frameIndex, 10);
    EXPECT_EQ (e.outputKnob.frameIndex, 89);

    struct Case { const char* id; KnobStripSlider* slider; float value; int frame; };
    // Each case changes the value its slider has at that moment, the 1 kHz fader going 12, -12, 0.
    // A case that repeated the current value would pass on the frame left by the one before.
    const Case cases[] = {
        { "eq-1k", &e.fader1k, 12.0f, 100 }, { "eq-1k", &e.fader1k, -12.0f, 0 }, { "eq-1k", &e.fader1k, 0.0f, 50 },
        { "eq-31", &e.fader31, 12.0f, 100 }, { "eq-16k", &e.fader16k, -12.0f, 0 }, { "eq-250", &e.fader250, 6.0f, 75 },
        { "drive", &e.driveKnob, 20.0f, 100 }, { "drive", &e.driveKnob, 0.0f, 0 },
        { "out-level", &e.outputKnob, -48.0f, 0 }, { "out-level", &e.outputKnob, 6.0f, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value));
        rig.set (c.id, c.value);
        EXPECT_EQ (c.slider->frameIndex, c.frame);
        // The index alone would not notice a wrong frame size or offset, so the cut picture is
        // compared as well.
        EXPECT_TRUE (samePixels (c.slider->frameImage, frameOf (c.slider->stripImage, c.frame, c.slider->frameWidth, c.slider->frameHeight)));
    }

    // The faders move vertically, the knobs by vertical drags; the 1 kHz band is the red fader.
    EXPECT_EQ (e.fader31.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (e.driveKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    // The array holds base class pointers, so the cast is what proves the type. Index 5 is the
    // sixth band, 1 kHz, and the next check ties it to the named member.
    EXPECT_NE (dynamic_cast<velmar::RedFader*> (e.bandFaders[5]), nullptr);
    EXPECT_EQ (e.bandFaders[5], &e.fader1k);
    EXPECT_EQ (e.fader1k.frameWidth, 30);
    EXPECT_EQ (e.fader1k.frameHeight, 290);
    EXPECT_EQ (e.driveKnob.frameHeight, 220);

    // A double click goes back to the parameter's default (JUCE's attachment).
    EXPECT_TRUE (e.fader1k.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (e.fader1k.getDoubleClickReturnValue(), 0.0);
    EXPECT_DOUBLE_EQ (e.driveKnob.getDoubleClickReturnValue(), 2.0);
}

// The pictures are checked first, on a separate button without an attachment, and then a real
// click is followed through to the parameter.
TEST (VelmarWidgets, StandbyButtonDrawsItsFourPicturesAndSwitchesTheParameter)
{
    EditorRig rig;
    auto& button = rig.editor->standbyButton;
    EXPECT_EQ (button.getName(), juce::String ("On/Off"));

    // Paints a probe that copies the button's on state, at the picture's own 68 x 118, so nothing
    // is scaled and the pixels can be compared one to one. The held state goes straight into
    // paintButton, without a mouse.
    const auto paint = [&button] (bool pressed)
    {
        velmar::StandbyButton probe ("probe");
        probe.setToggleState (button.getToggleState(), juce::dontSendNotification);
        probe.setFloatBounds (0.0f, 0.0f, 68.0f, 118.0f);
        return nimbral::test::renderWith (68, 118, [&] (juce::Graphics& g) { probe.paintButton (g, false, pressed); });
    };

    struct Case { bool on, pressed; const char* picture; };
    for (const auto& c : { Case { false, false, "standby_off" }, Case { false, true, "standby_off_down" },
                           Case { true, false, "standby_on" }, Case { true, true, "standby_on_down" } })
    {
        // No notification: just the look is under test here, so the attachment is not told and the
        // parameter keeps its value.
        button.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_TRUE (samePixels (paint (c.pressed), velmar::getStandbyImage (c.picture))) << c.picture;
    }

    // A click through the attachment switches "on".
    button.setToggleState (false, juce::sendNotificationSync);
    // The last case left the button on without telling the parameter. Both must be off before the
    // click, or it could switch the wrong way and the check after it would prove nothing.
    ASSERT_LT (rig.processor.parameters.getRawParameterValue ("on")->load(), 0.5f);
    MouseDriver (button).click();
    EXPECT_GE (rig.processor.parameters.getRawParameterValue ("on")->load(), 0.5f);
}

//==============================================================================
TEST (VelmarLevelMeter, PeakOfZeroDecibelsSettlesOnFrame74InTheThirdStrip)
{
    VelmarLevelMeter meter;
    // A new meter already has a picture before any level arrives: the resting frame, lit, because
    // the lamp starts on.
    EXPECT_EQ (meter.frame, 0);
    EXPECT_TRUE (samePixels (meter.frameImage, meterFrame (0, true)));

    meter.setLevel (1.0f);
    // n = 0.6906, bent to c = 0.7363 of the range.
    EXPECT_NEAR ((meter.targetLevel - VelmarLevelMeter::minimumLevel) / (VelmarLevelMeter::maximumLevel - VelmarLevelMeter::minimumLevel),
                 0.7363f, 2.0e-4f);
    EXPECT_NEAR (meter.targetLevel, 1.0609f, 2.0e-4f);

    // setLevel has taken the first step. The whole way is 0.9815, which at 0.075 a step takes 14
    // steps, so the limit in the helper is far off.
    ticksToSettle (meter);
    EXPECT_FLOAT_EQ (meter.displayedLevel, meter.targetLevel);
    // 0.7363 · 101 = 74.4, rounded down.
    EXPECT_EQ (meter.frame, 74);
    EXPECT_TRUE (samePixels (meter.frameImage, meterFrame (74, true)));   // strip 3, local frame 4

    // The lamp switches to the unlit strips, same frame.
    meter.setLampOn (false);
    EXPECT_TRUE (samePixels (meter.frameImage, meterFrame (74, false)));

    // Below the bend: -10 dB reads at 0.131 of the scale.
    EXPECT_NEAR ((VelmarLevelMeter::targetFor (0.3162f) - VelmarLevelMeter::minimumLevel)
                     / (VelmarLevelMeter::maximumLevel - VelmarLevelMeter::minimumLevel), 0.131f, 1.0e-3f);
    // A NaN peak counts as silence: it becomes 0, is raised to the minimum level and passes the
    // lower curve as 0, which leaves the needle at rest.
    EXPECT_FLOAT_EQ (VelmarLevelMeter::targetFor (std::nanf ("")), VelmarLevelMeter::minimumLevel);
}

// Pins the speed of the needle in steps. The range is 1.3331 wide, so 1.3331 / 0.075 = 17.8 makes
// 18 steps up and 1.3331 / 0.035 = 38.1 makes 39 down.
TEST (VelmarLevelMeter, RisesAcrossTheScaleIn18TicksAndFallsBackIn39)
{
    VelmarLevelMeter meter;

    int rise = 0;
    meter.setLevel (10.0f);   // clamped to the maximum; setLevel takes the first step
    // Counting starts at 1 for the step inside setLevel. The limit of 100 turns a needle that
    // stops short into a failed count instead of an endless loop.
    for (rise = 1; meter.displayedLevel < VelmarLevelMeter::maximumLevel && rise < 100; ++rise)
        meter.step();
    EXPECT_EQ (rise, 18);
    EXPECT_EQ (meter.frame, 100);
    EXPECT_TRUE (samePixels (meter.frameImage, meterFrame (100, true)));

    int fall = 0;
    // A peak of 0 lies below the scale and is raised to the minimum, so the target is the rest
    // position.
    meter.setLevel (0.0f);
    for (fall = 1; meter.displayedLevel > VelmarLevelMeter::minimumLevel && fall < 100; ++fall)
        meter.step();
    EXPECT_EQ (fall, 39);
    EXPECT_EQ (meter.frame, 0);
}

//==============================================================================
TEST (VelmarEditor, OpensAtTheStoredWidthWithinTheDisplayAndTheLimits)
{
    struct Case { int stored; NimbralEditorHostFacts facts; int width, height; };
    // Heights are width · 0.397 with the fraction dropped: 1216 gives 482.75 and so 482. In the
    // last case the height limit decides: 1100 / 0.397 = 2770.8 gives a width of 2770, and from
    // that a height of 1099.
    const Case cases[] = {
        { 1000, displayOf (1920, 1080), 1000, 397 },
        { 1600, displayOf (1280, 1024), 1216, 482 },   // 95 % of the display
        { 700, displayOf (1920, 1080), 700, 277 },     // the width of a state without "uiWidth"
        { 1400, NimbralEditorHostFacts {}, 1400, 555 },  // the desktop's display, or none
        // Widths from damaged states stay within the limits (500 x 110 to 5000 x 1100).
        { 0, displayOf (1920, 1080), 500, 198 },
        { -3000, displayOf (1920, 1080), 500, 198 },
        { 1000000, displayOf (8000, 4000), 2770, 1099 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stored " + juce::String (c.stored));
        // A new rig for each case, since opening an editor overwrites the stored width that the
        // case is about.
        EditorRig rig (c.stored, c.facts);
        auto& e = *rig.editor;

        if (! c.facts.displayUserArea.has_value() && ! e.mainDisplayUserArea().isEmpty())
            continue;   // a desktop display would limit the width: not this case

        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        // Opening already writes the size back, so a damaged stored width is replaced by the one
        // in use.
        EXPECT_EQ (rig.processor.editorWidth.load(), c.width);
        EXPECT_EQ (rig.processor.editorHeight.load(), c.height);
    }

    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (e.isResizable());

    // createEditor passes ownership to the caller, hence the unique_ptr. The cast shows that a
    // host gets this editor and not a generic one.
    std::unique_ptr<juce::AudioProcessorEditor> created (rig.processor.createEditor());
    EXPECT_NE (dynamic_cast<VelmarAudioProcessorEditor*> (created.get()), nullptr);
    created.reset();

    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 500);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 110);
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 5000);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 1100);
    // JUCE's ratio is width over height, the inverse of heightToWidth: 1 / 0.397 = 2.519.
    EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), 1.0 / 0.397, 1.0e-3);
}

// Follows the width through its whole round: from a resize into the processor, from there into the
// saved state, and out of a second processor into a new editor.
TEST (VelmarEditor, ResizingKeepsTheAspectAndTheStateCarriesTheWidthToTheNextEditor)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // The height asked for does not count: it is worked out again from the width, 1500 · 0.397 =
    // 595.5, and so 595.
    e.setSize (1500, 300);
    EXPECT_EQ (e.getWidth(), 1500);
    EXPECT_EQ (e.getHeight(), 595);
    EXPECT_EQ (rig.processor.editorWidth.load(), 1500);
    EXPECT_EQ (rig.processor.editorHeight.load(), 595);

    // The corner resizer goes through the constrainer: the aspect holds there too.
    e.setBoundsConstrained ({ 0, 0, 1200, 1000 });
    // Whole pixels cannot meet the ratio exactly, and the constrainer chooses the size, so only
    // the ratio is checked, with room for a pixel or two.
    EXPECT_NEAR ((float) e.getHeight() / (float) e.getWidth(), 0.397f, 2.0e-3f);

    e.setSize (1300, 516);
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    // The first editor is gone and the state goes into a fresh processor, so the width below can
    // come from nowhere but the state.
    rig.editor.reset();

    VelmarAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.editorWidth.load(), 1300);
    VelmarAudioProcessorEditor next (restored, displayOf (1920, 1080));
    EXPECT_EQ (next.getWidth(), 1300);
    EXPECT_EQ (next.getHeight(), 516);

    // A state restored while an editor is open changes the next editor only.
    const auto xml = nimbral::StateBlob::readWithRoot (state.getData(), state.getSize(), "PARAMETERS");
    ASSERT_NE (xml, nullptr);
    // 900 differs from the open editor's 1300, which makes it plain which of the two each later
    // check sees.
    xml->setAttribute ("uiWidth", 900);
    // The edited XML has to be wrapped again, because setStateInformation is given the same kind
    // of block that getStateInformation writes.
    const auto narrower = nimbral::StateBlob::write (*xml);
    restored.setStateInformation (narrower.getData(), (int) narrower.getSize());
    EXPECT_EQ (next.getWidth(), 1300);
    EXPECT_EQ (restored.editorWidth.load(), 900);
}

TEST (VelmarEditor, LaysOutEveryControlAtItsProportionsUnderAHeaderWithOnlyAbout)
{
    EditorRig rig (1000);
    auto& e = *rig.editor;
    const auto w = 1000.0f, h = 397.0f;

    // A component sits on whole pixels and keeps its exact rectangle in its own coordinates.
    // Adding its position gives the exact place in the editor, free of the rounding in getBounds.
    const auto exact = [] (const juce::Component& c, juce::Rectangle<float> inside)
    {
        return inside.translated ((float) c.getX(), (float) c.getY());
    };
    const auto expectNear = [] (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << what;
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << what;
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << what;
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << what;
    };

    // The meter's width follows from its height: 2.254 is close to the frame's 478 / 212. At this
    // size that makes 110.4 high and 248.8 wide.
    const auto meterWidth = 2.254f * 0.278f * h;
    expectNear (exact (e.inputMeter, e.inputMeter.floatBounds), { 0.172f * w, 0.069f * h, meterWidth, 0.278f * h }, "input meter");
    // Mirrors the input meter: the same margin, measured from the right edge. The Out knob mirrors
    // the Drive knob in the same way.
    expectNear (exact (e.outputMeter, e.outputMeter.floatBounds), { w - 0.172f * w - meterWidth, 0.069f * h, meterWidth, 0.278f * h }, "output meter");
    expectNear (exact (e.driveKnob, e.driveKnob.floatBounds), { 0.039f * w, 0.509f * h, 0.29f * h, 0.29f * h }, "drive");
    expectNear (exact (e.outputKnob, e.outputKnob.floatBounds), { w - 0.039f * w - 0.29f * h, 0.509f * h, 0.29f * h, 0.29f * h }, "out");
    // 0.576 is the picture's 68 / 118, so the switch keeps its shape at any size.
    expectNear (exact (e.standbyButton, e.standbyButton.floatBounds), { 0.0785f * w, 0.0945f * h, 0.576f * 0.155f * h, 0.155f * h }, "standby");

    const char* names[] = { "EQ_31", "EQ_63", "EQ_125", "EQ_250", "EQ_500", "EQ_1k", "EQ_2k", "EQ_4k", "EQ_8k", "EQ_16k" };
    for (size_t i = 0; i < e.bandFaders.size(); ++i)
    {
        auto& fader = *e.bandFaders[i];
        EXPECT_EQ (fader.getName(), juce::String (names[i]));
        // Faders stand 65.2 pixels apart at this width, so the sixth begins at x = 525. Their
        // height comes from their width, not from the editor's height: 9.667 is the frame's 290 /
        // 30.
        expectNear (exact (fader, fader.floatBounds), { 0.199f * w + (float) i * 0.0652f * w, 0.475f * h, 0.0155f * w, 9.667f * 0.0155f * w }, names[i]);
    }

    // a is the header's height and b the button's: 17.9 and 15.2 here. The button is centred in
    // the header, and the same gap of 1.3 is used on its left.
    const auto a = 0.045f * h, b = 0.85f * a;
    expectNear (exact (e.aboutButton, e.aboutButton.floatBounds), { (a - b) / 2.0f, (a - b) / 2.0f, 2.5f * b, b }, "ABOUT");

    // Velmar has no standalone program, tuner or manual: ABOUT is the whole header.
    EXPECT_TRUE (e.aboutButton.isVisible() && e.aboutButton.getParentComponent() == &e);
    // The base class still owns these buttons; having no parent means that they were never added,
    // which is stronger than being hidden.
    for (auto* absent : { &e.tunerButton, &e.manualButton, &e.settingsButton })
        EXPECT_EQ (absent->getParentComponent(), nullptr) << absent->getName();

    // ABOUT opens the about window over the veil, with the product's name, version and logo.
    MouseDriver (e.aboutButton).click();
    EXPECT_TRUE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_EQ (e.aboutWindow.nameLabel.getText(), juce::String ("Velmar"));
    EXPECT_EQ (e.aboutWindow.versionLabel.getText(), juce::String ("v " VELMAR_VERSION_STRING));
    EXPECT_TRUE (e.aboutWindow.productLogo.isValid());
    EXPECT_FALSE (e.aboutWindow.showCreditLine);
    // Closes the window the way the editor itself can, so the check after it covers closing as
    // well as opening.
    e.closeAllPopups();
    EXPECT_FALSE (e.aboutWindow.isVisible());
}

//==============================================================================
TEST (VelmarEditor, TimerCarriesThePeaksToTheMetersAndTheLampsFollowStandby)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;

    // A new instance is in standby: the lamps are out from the start.
    EXPECT_FALSE (e.inputMeter.lampOn);
    EXPECT_FALSE (e.outputMeter.lampOn);
    EXPECT_FLOAT_EQ (e.inputMeter.displayedLevel, VelmarLevelMeter::minimumLevel);

    // Audio in standby raises both peaks; one tick takes them and resets the hand-over.
    auto block = nimbral::test::makeSine (2, 256, 48000.0, 1000.0, 0.5f);
    // At 48 kHz a 1 kHz period is 48 samples long, so the block holds five whole periods and does
    // reach its amplitude of 0.5.
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    // Without a raised flag the tick would have nothing to take, and the cleared flags below would
    // prove nothing.
    ASSERT_TRUE (p.inputNewPeak.load());
    e.timerCallback();
    EXPECT_FALSE (p.inputNewPeak.load());
    EXPECT_FALSE (p.outputNewPeak.load());
    // The peak goes back to 0 along with the flag, so that a loud moment already shown is not
    // counted again with the next block.
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.outputPeak.load(), 0.0f);
    EXPECT_NEAR (e.inputMeter.targetLevel, VelmarLevelMeter::targetFor (0.5f), 1.0e-3f);
    EXPECT_NEAR (e.outputMeter.targetLevel, VelmarLevelMeter::targetFor (0.5f), 1.0e-3f);

    // Without a new peak the meters step on towards their targets.
    const auto before = e.inputMeter.displayedLevel;
    // The first step covered 0.075 of a way of about 0.358, so the needle still has room to climb.
    e.timerCallback();
    EXPECT_GT (e.inputMeter.displayedLevel, before);

    // Switching on lights the lamps at the next tick.
    MouseDriver (e.standbyButton).click();
    e.timerCallback();
    EXPECT_TRUE (e.inputMeter.lampOn);
    EXPECT_TRUE (e.outputMeter.lampOn);
    EXPECT_TRUE (samePixels (e.inputMeter.frameImage, meterFrame (e.inputMeter.frame, true)));

    // A flag whose peak was already taken (the audio thread raised it between the two
    // exchanges of the last tick) is no news: the meters keep their targets.
    rig.tickWithPeaks (1.0f, 1.0f);
    const auto target = e.inputMeter.targetLevel;
    // Only the flag is raised; the peak is still the 0 left by the last tick. Read as a level,
    // that 0 would pull the needle down for a moment in the middle of a steady sound.
    p.inputNewPeak = true;
    e.timerCallback();
    EXPECT_FLOAT_EQ (e.inputMeter.targetLevel, target);

    // A suspended processor sends the meters down and leaves the hand-over alone.
    p.suspendProcessing (true);
    rig.tickWithPeaks (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (e.inputMeter.targetLevel, VelmarLevelMeter::minimumLevel);
    EXPECT_FLOAT_EQ (e.outputMeter.targetLevel, VelmarLevelMeter::minimumLevel);
    // The flag set just before the tick is still up, which shows that the tick did not touch the
    // shared values while processing was suspended.
    EXPECT_TRUE (p.inputNewPeak.load());
    p.suspendProcessing (false);
}

TEST (VelmarEditor, MetersFallBackToRestAfterAQuarterSecondOfSilence)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The two channels get different peaks, so feeds that were swapped or shared would show in the
    // targets.
    rig.tickWithPeaks (1.0f, 0.5f);
    const auto input = e.inputMeter.targetLevel, output = e.outputMeter.targetLevel;

    // Blocks can be longer than a tick: a few ticks without a peak hold the needle.
    for (int tick = 1; tick < VelmarAudioProcessorEditor::silentTicksBeforeRest; ++tick)
        e.timerCallback();
    // Fifteen silent ticks have passed, one short of the limit. The next one is the sixteenth, at
    // 16 ms each about 256 ms, and drops the targets.
    EXPECT_FLOAT_EQ (e.inputMeter.targetLevel, input);
    EXPECT_FLOAT_EQ (e.outputMeter.targetLevel, output);

    e.timerCallback();
    EXPECT_FLOAT_EQ (e.inputMeter.targetLevel, VelmarLevelMeter::minimumLevel);
    EXPECT_FLOAT_EQ (e.outputMeter.targetLevel, VelmarLevelMeter::minimumLevel);

    // Sound again: the needles follow at once.
    rig.tickWithPeaks (1.0f, 0.5f);
    // One tick with a peak is enough to bring the target back; the displayed level then climbs at
    // its usual rate.
    EXPECT_FLOAT_EQ (e.inputMeter.targetLevel, input);
}

//==============================================================================
namespace
{
/** Which of `count` candidate pictures a control shows in the editor's snapshot: each is
    drawn as the control draws it (stretched into its exact rectangle, over the background
    stretched over the editor) and compared with the snapshot at the control's place. */
struct ShownPicture
{
    // Start values that the first candidate replaces. An index still at -1 means that there was
    // nothing to compare. The error is the mean difference per colour channel, on a scale of 0 to
    // 255.
    int index = -1;
    double error = 1.0e9;
};

ShownPicture findShownPicture (const juce::Image& snapshot, const juce::Image& background, const juce::Component& control,
                               juce::Rectangle<float> exact, int count, const std::function<juce::Image (int)>& candidate)
{
    // Relative to the editor and in whole pixels, which suits cutting the snapshot. The exact
    // rectangle is relative to the control and is used for drawing the candidates.
    const auto place = control.getBoundsInParent();
    const auto editor = control.getParentComponent()->getLocalBounds().toFloat();
    const auto shown = snapshot.getClippedImage (place);
    ShownPicture best;

    for (int i = 0; i < count; ++i)
    {
        const auto expected = nimbral::test::renderWith (place.getWidth(), place.getHeight(), [&] (juce::Graphics& g)
        {
            // Shifted back by the control's position, so the part of the background behind the
            // control lands where it lies in the editor and shows through where the candidate is
            // transparent.
            g.drawImage (background, editor.translated ((float) -place.getX(), (float) -place.getY()));
            g.drawImage (candidate (i), exact);
        });

        double sum = 0.0;
        const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly), b (expected, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < place.getHeight(); ++y)
            for (int x = 0; x < place.getWidth(); ++x)
            {
                const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }

        // Divided by three channels and by the area, so that small and large controls can be held
        // to the same limit.
        const auto error = sum / (3.0 * place.getWidth() * place.getHeight());
        // A strict comparison: of two equally good candidates the earlier one stays.
        if (error < best.error)
            best = { i, error };
    }

    return best;
}
}

TEST (VelmarEditor, SnapshotsAtTwoSizesShowEveryControlsFrameInItsPlace)
{
    struct Band { const char* id; float value; int frame; };
    // In the order of bandFaders, since the check below pairs the two by index. The settings
    // spread over the strip so that two swapped faders would show; 3 dB, for example, gives 15 ·
    // 101 / 24 = 63.1 and so frame 63.
    const Band bands[] = { { "eq-31", 12.0f, 100 }, { "eq-63", 6.0f, 75 }, { "eq-125", 0.0f, 50 }, { "eq-250", -6.0f, 25 },
                           { "eq-500", -12.0f, 0 }, { "eq-1k", 3.0f, 63 }, { "eq-2k", -3.0f, 37 }, { "eq-4k", 9.0f, 88 },
                           { "eq-8k", -9.0f, 12 }, { "eq-16k", 1.5f, 56 } };

    struct Size { int width; bool on; };
    // One size close to the background's own pixels and one scaled down, the first switched on and
    // the second in standby, so that both sets of meter strips and both resting switch pictures
    // appear.
    for (const auto size : { Size { 1920, true }, Size { 1000, false } })
    {
        SCOPED_TRACE ("width " + juce::String (size.width));
        EditorRig rig (size.width, displayOf (2560, 1440));
        auto& e = *rig.editor;
        ASSERT_EQ (e.getWidth(), size.width);

        for (const auto& band : bands)
            rig.set (band.id, band.value);
        rig.set ("drive", 7.0f);        // frame 35
        rig.set ("out-level", -12.0f);  // frame 67
        // Set before the ticks below, because the lamps take up the switch at a timer tick.
        rig.set ("on", size.on ? 1.0f : 0.0f);

        // Peaks of 0 dB in, -6 dB out, held until the needles settle.
        for (int tick = 0; tick < 60; ++tick)
            rig.tickWithPeaks (1.0f, 0.5f);
        // 60 ticks are plenty, as the longer way takes 14 steps. A peak of 0.5 is bent to 0.269 of
        // the scale, and 0.269 · 101 = 27.1 gives the output's frame 27.
        ASSERT_EQ (e.inputMeter.frame, 74);
        ASSERT_EQ (e.outputMeter.frame, 27);
        ASSERT_EQ (e.inputMeter.lampOn, size.on);

        // Rendered once, after all the values have settled, and used by each of the checks that
        // follow.
        const auto snapshot = nimbral::test::renderComponent (e);
        keepSnapshot (snapshot, "velmar_" + juce::String (size.width) + ".png");
        const auto& background = e.backgroundImage;

        const auto expectShown = [&] (const juce::Component& control, juce::Rectangle<float> exact, int frames, int expected,
                                      const std::function<juce::Image (int)>& candidate)
        {
            const auto shown = findShownPicture (snapshot, background, control, exact, frames, candidate);
            // The best match alone is not enough, since some candidate always wins even if the
            // control draws nothing. The limit on the error demands that the winner really is what
            // the snapshot shows.
            EXPECT_EQ (shown.index, expected) << control.getName();
            EXPECT_LT (shown.error, 0.5) << control.getName();
        };

        for (size_t i = 0; i < e.bandFaders.size(); ++i)
        {
            auto& fader = *e.bandFaders[i];
            // The candidates are all 101 frames, so a fader that is off by a single frame is found
            // and named.
            expectShown (fader, fader.floatBounds, 101, bands[i].frame,
                         [&fader] (int k) { return frameOf (fader.stripImage, k, 30, 290); });
        }

        // knob is copied into the lambda by an explicit capture, because a structured binding
        // cannot be captured by its plain name in C++17.
        for (auto [knob, frame] : { std::pair<KnobStripSlider*, int> { &e.driveKnob, 35 }, { &e.outputKnob, 67 } })
            expectShown (*knob, knob->floatBounds, 101, frame, [knob = knob] (int k) { return frameOf (knob->stripImage, k, 220, 220); });

        for (auto [meter, frame] : { std::pair<VelmarLevelMeter*, int> { &e.inputMeter, 74 }, { &e.outputMeter, 27 } })
            expectShown (*meter, meter->floatBounds, 101, frame, [lit = size.on] (int k) { return meterFrame (k, lit); });

        // The order sets the expected index: 0 for on and 1 for off. The two held pictures take
        // part as well, so a switch drawn as if pressed would be noticed.
        const char* standby[] = { "standby_on", "standby_off", "standby_on_down", "standby_off_down" };
        expectShown (e.standbyButton, e.standbyButton.floatBounds, 4, size.on ? 0 : 1,
                     [&standby] (int k) { return velmar::getStandbyImage (standby[k]); });

        // Everywhere else the unit's picture shows, stretched over the whole editor (the header
        // and the corner resizer aside).
        const auto plain = nimbral::test::renderWith (e.getWidth(), e.getHeight(), [&] (juce::Graphics& g)
        {
            g.drawImage (background, e.getLocalBounds().toFloat());
        });

        // Counts the compared points, because controls that covered the grid would otherwise let
        // the test pass without comparing anything. The grid starts a tenth of the way down to
        // miss the header and ends 20 pixels early to miss the resizer.
        int checked = 0;
        for (int y = e.getHeight() / 10; y < e.getHeight() - 20; y += 7)
            for (int x = 3; x < e.getWidth() - 20; x += 11)
            {
                bool covered = false;
                // Hidden children, such as the closed about window, do not count as covering a
                // point.
                for (int i = 0; i < e.getNumChildComponents(); ++i)
                    covered = covered || (e.getChildComponent (i)->isVisible() && e.getChildComponent (i)->getBoundsInParent().contains (x, y));

                if (covered)
                    continue;

                ++checked;
                // A difference of one colour step is allowed for rounding in the scaling. The
                // alpha check after it is exact: the picture must leave no part of the window
                // see-through.
                ASSERT_TRUE (nimbral::test::nearlySameColour (snapshot.getPixelAt (x, y), plain.getPixelAt (x, y), 1)) << x << ", " << y;
                ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
            }
        EXPECT_GT (checked, 1000);

        // ABOUT is written into the header.
        EXPECT_FALSE (nimbral::test::inkBounds (snapshot, e.aboutButton.getBoundsInParent(),
                                                plain.getPixelAt (e.aboutButton.getRight() + 2, e.aboutButton.getY() + 2)).isEmpty());
    }
}

TEST (VelmarEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    // Opens at the rig's default of 1000 x 397, and the caption check works on this live editor.
    EditorRig rig;
    nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, "plug-in");
}
