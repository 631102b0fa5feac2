// The tuner window fed as the editor's timer feeds it: tones through the test product's
// processor, its tuner block through the pitch detector, the frequency into the window.
// Checks the note, the needle, the colours and arrows (on the rendered window), the idle
// state, MUTE and the reference slider bound to the product's tuner pitch parameter.

#include <gtest/gtest.h>

#include "FrameworkTestProduct.h"
#include "framework/processor/editor/NimbralTunerWindow.h"
#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/ParameterTreeHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

using namespace frameworkproduct;
using nimbral::test::MouseDriver;
using nimbral::test::nearlySameColour;
using nimbral::test::describe;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct TunerFixture : public testing::Test
{
    TunerFixture()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.tunerVisible = true;

        editor.setBounds (0, 0, 1600, 800);
        editor.addAndMakeVisible (window);
        window.setFloatBounds (448.0f, 180.0f, 704.0f, 440.0f);
        window.onMuteChanged = [this] (bool muted) { processor.tunerMuted = muted; };
    }

    /** Plays a tone (or silence, at amplitude 0) for about a tenth of a second: enough to
        fill the tuner's FIFO. Returns the last block after the processor. */
    juce::AudioBuffer<float> play (double frequency, float amplitude = 0.5f, int blocks = 10)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int s = 0; s < blockSize; ++s)
            {
                const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                 * (double) (played + s) / rate);
                buffer.setSample (0, s, value);
                buffer.setSample (1, s, value);
            }
            played += blockSize;
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
        return buffer;
    }

    /** One tick of the editor's display step. */
    void tick()
    {
        float frequency = 0.0f;
        if (processor.tunerInputSilent)
            window.registerSilentTick();
        else if (processor.takeTunerPitch (frequency))
            window.setFrequency (frequency);
    }

    /** Plays the tone and shows what the detector made of it. The first block handed over
        may still hold the tone before; the one after holds only this one. */
    float show (double frequency)
    {
        float detected = 0.0f;
        play (frequency);
        processor.takeTunerPitch (detected);
        play (frequency, 0.5f, 8);
        EXPECT_TRUE (processor.takeTunerPitch (detected));
        window.setFrequency (detected);
        return detected;
    }

    static double cents (double hz, double centsAway) { return hz * std::pow (2.0, centsAway / 1200.0); }

    juce::Image render() { return nimbral::test::renderComponent (window); }

    // Window-local points of the picture.
    float X() const { return window.floatX; }
    float Y() const { return window.floatY; }
    float W() const { return window.floatWidth; }
    float H() const { return window.floatHeight; }
    float CX() const { return window.floatCentreX; }
    juce::Colour pixel (const juce::Image& image, float x, float y) const { return image.getPixelAt ((int) x, (int) y); }
    juce::Colour noteBoxPixel (const juce::Image& image) const { return pixel (image, CX(), Y() + 0.5f * H()); }
    juce::Colour sharpArrowPixel (const juce::Image& image) const { return pixel (image, CX() - 1.1f * 0.195f * H(), Y() + 0.64f * H()); }
    juce::Colour flatArrowPixel (const juce::Image& image) const { return pixel (image, CX() + 1.1f * 0.195f * H(), Y() + 0.64f * H()); }

    FrameworkTestProcessor processor { "Tuner Window Product" };
    juce::Component editor;
    NimbralTunerWindow window { processor.getParameterTree() };
    nimbral::ui::SharedColourPalette palette;
    int played = 0;
};
}

//==============================================================================
TEST_F (TunerFixture, StartsIdleAtTheReferenceOf440)
{
    EXPECT_TRUE (window.idle);
    EXPECT_EQ (window.noteName, "-");
    EXPECT_EQ (window.referencePitch, 440);
    EXPECT_EQ (window.referenceSlider.getValue(), 440.0);
    EXPECT_TRUE (window.quitButton.isVisible());
    EXPECT_EQ (window.mute.getButtonText(), "MUTE");
    EXPECT_EQ (window.deviationColours[0], juce::Colour (0xFF4CAF50));
    EXPECT_EQ (window.deviationColours[5], juce::Colour (0xFFD32F2F));

    const auto image = render();
    EXPECT_TRUE (nearlySameColour (noteBoxPixel (image), palette->operator[] (86))) << describe (noteBoxPixel (image));
}

TEST_F (TunerFixture, A110HzToneReadsAInTuneWithoutArrow)
{
    const auto detected = show (110.0);
    EXPECT_NEAR (detected, 220.0f, 0.5f);   // the tuner block holds every second sample
    EXPECT_FALSE (window.idle);
    EXPECT_EQ (window.noteName, "A");
    EXPECT_EQ (window.needleIndex, 0);
    EXPECT_FALSE (window.showsArrow());

    const auto image = render();
    EXPECT_TRUE (nearlySameColour (noteBoxPixel (image), juce::Colour (0xFF4CAF50))) << describe (noteBoxPixel (image));
    EXPECT_FALSE (nearlySameColour (sharpArrowPixel (image), juce::Colour (0xFF4CAF50)));
    EXPECT_FALSE (nearlySameColour (flatArrowPixel (image), juce::Colour (0xFF4CAF50)));
    // The needle stands at the centre, under the marker.
    EXPECT_TRUE (nearlySameColour (pixel (image, CX(), Y() + 0.332f * H()), juce::Colour (0xFF4CAF50)));
}

TEST_F (TunerFixture, NotesCentsColoursAndArrowsFollowThePitch)
{
    struct Case { double frequency; const char* note; int needle; int colour; bool sharpArrow, flatArrow; };
    const Case cases[] = {
        { cents (440.0, 30.0), "A", 3, 3, true, false },
        { cents (440.0, -30.0), "A", -3, 3, false, true },
        { cents (440.0, 4.0), "A", 0, 0, false, false },        // within 5 cents: no arrow
        { cents (329.63, 12.0), "E", 1, 1, true, false },
        { cents (82.41, -48.0), "E", -5, 5, false, true },      // low E string, far flat
        { 261.63, "C", 0, 0, false, false },
        { 311.13, "D#", 0, 0, false, false },
    };

    for (const auto& c : cases)
    {
        show (c.frequency);
        EXPECT_EQ (window.noteName, c.note) << c.frequency;
        EXPECT_EQ (window.needleIndex, c.needle) << c.frequency;

        const auto colour = window.deviationColours[(size_t) c.colour];
        const auto image = render();
        EXPECT_TRUE (nearlySameColour (noteBoxPixel (image), colour)) << c.frequency << " " << describe (noteBoxPixel (image));
        EXPECT_EQ (nearlySameColour (sharpArrowPixel (image), colour), c.sharpArrow) << c.frequency;
        EXPECT_EQ (nearlySameColour (flatArrowPixel (image), colour), c.flatArrow) << c.frequency;

        // The needle is 0.4 W per semitone from the centre.
        const auto needleX = X() + 0.5f * W() + 0.4f * W() * window.deviation;
        EXPECT_TRUE (nearlySameColour (pixel (image, needleX, Y() + 0.332f * H()), colour)) << c.frequency;
    }

    EXPECT_EQ (window.deviationColours[3], juce::Colour (0xFFFFD54F));
}

TEST_F (TunerFixture, FifteenSilentTicksReturnToIdle)
{
    show (110.0);
    ASSERT_EQ (window.noteName, "A");

    play (0.0, 0.0f, 1);
    ASSERT_TRUE (processor.tunerInputSilent.load());
    for (int i = 0; i < 14; ++i)
        tick();
    EXPECT_EQ (window.noteName, "A");
    EXPECT_FALSE (window.idle);

    tick();
    EXPECT_TRUE (window.idle);
    EXPECT_EQ (window.noteName, "-");
    EXPECT_EQ (window.silentTicks, 0);
    const auto image = render();
    EXPECT_TRUE (nearlySameColour (noteBoxPixel (image), palette->operator[] (86)));

    // A pitch ends idle at once; a tick without pitch (-1) counts like silence.
    show (110.0);
    EXPECT_FALSE (window.idle);
    for (int i = 0; i < 15; ++i)
        window.setFrequency (-1.0f);
    EXPECT_TRUE (window.idle);
}

TEST_F (TunerFixture, NoiseGivesNoNoteAndFarBelowTheReferenceShowsNothingNew)
{
    show (110.0);
    window.setFrequency (440.0f / 16.0f);   // 48 semitones down: no note name below 41
    EXPECT_EQ (window.noteName, "A");
    EXPECT_EQ (window.needleIndex, 0);
    window.setFrequency (std::numeric_limits<float>::infinity());
    EXPECT_EQ (window.noteName, "A");
}

TEST_F (TunerFixture, ReferenceSliderFollowsTheProductsTunerPitch)
{
    auto* pitch = processor.getParameterTree().getParameter (tunerPitchId);
    pitch->setValueNotifyingHost (pitch->convertTo0to1 (432.0f));
    // The attachment updates asynchronously.
    nimbral::test::pumpMessagesUntil ([this] { return window.referenceSlider.getValue() == 432.0; });
    EXPECT_EQ (window.referenceSlider.getValue(), 432.0);
    EXPECT_EQ (window.referencePitch, 432);

    show (432.0);
    EXPECT_EQ (window.noteName, "A");
    EXPECT_EQ (window.needleIndex, 0);

    // 500 pixels for the whole range of 150 Hz: 100 pixels up is 30 Hz, wherever it is pressed.
    MouseDriver mouse (window.referenceSlider);
    const auto centre = window.referenceSlider.getLocalBounds().toFloat().getCentre();
    mouse.press (centre);
    EXPECT_EQ (window.referenceSlider.getValue(), 432.0);
    mouse.drag (centre.translated (0.0f, -100.0f));
    mouse.release (centre.translated (0.0f, -100.0f));
    EXPECT_EQ (window.referenceSlider.getValue(), 462.0);
    EXPECT_FLOAT_EQ (processor.getParameterTree().getRawParameterValue (tunerPitchId)->load(), 462.0f);
    EXPECT_EQ (window.referencePitch, 462);

    const auto image = nimbral::test::renderComponent (window.referenceSlider);
    EXPECT_FALSE (nimbral::test::inkBounds (image, image.getBounds().reduced (4), juce::Colours::transparentBlack).isEmpty());
}

TEST_F (TunerFixture, MuteSilencesTheOutputWhileTuning)
{
    MouseDriver (window.mute).click();
    EXPECT_TRUE (window.mute.getToggleState());
    EXPECT_TRUE (processor.tunerMuted.load());
    EXPECT_EQ (nimbral::test::peak (play (220.0, 0.5f, 1)), 0.0f);

    MouseDriver (window.mute).click();
    EXPECT_FALSE (processor.tunerMuted.load());
    EXPECT_GT (nimbral::test::peak (play (220.0, 0.5f, 1)), 0.1f);

    // The editor shows the processor's state when the window opens, without a callback.
    window.onMuteChanged = [] (bool) { FAIL() << "no notification expected"; };
    window.setMuteState (true);
    EXPECT_TRUE (window.mute.getToggleState());

    // On: filled with entry 87, caption in entry 0; off: outlined only.
    const auto fillPoint = [&] (const juce::Image& image) { return image.getPixelAt (6, image.getHeight() / 2 - 1); };
    const auto on = nimbral::test::renderComponent (window.mute);
    EXPECT_TRUE (nearlySameColour (fillPoint (on), juce::Colour (0xFFB4B4B4))) << describe (fillPoint (on));
    window.setMuteState (false);
    const auto off = nimbral::test::renderComponent (window.mute);
    EXPECT_EQ (fillPoint (off).getAlpha(), 0);
}

TEST_F (TunerFixture, LaysOutFromItsFloatBlock)
{
    const auto centreOf = [] (const nimbral::ui::FloatBlock& b, const juce::Component& c)
    {
        return juce::Point<float> ((float) c.getX() + b.floatCentreX, (float) c.getY() + b.floatCentreY);
    };

    const auto near = [] (juce::Point<float> a, juce::Point<float> b) { return a.getDistanceFrom (b) < 0.01f; };

    EXPECT_TRUE (near (centreOf (window.tunerLabel, window.tunerLabel), { CX(), Y() + 0.215f * H() }));
    EXPECT_FLOAT_EQ (window.tunerLabel.floatHeight, 0.115f * H());
    EXPECT_TRUE (near (centreOf (window.flatLabel, window.flatLabel), { X() + 0.175f * W(), Y() + 0.42f * H() }));
    EXPECT_FLOAT_EQ (window.flatLabel.floatHeight, 2.2f * 0.055f * H());
    EXPECT_TRUE (near (centreOf (window.sharpLabel, window.sharpLabel), { X() + 0.825f * W(), Y() + 0.42f * H() }));
    EXPECT_TRUE (near (centreOf (window.referenceSlider, window.referenceSlider), { X() + 0.29f * W(), Y() + 0.8f * H() }));
    EXPECT_TRUE (near (centreOf (window.mute, window.mute), { X() + 0.71f * W(), Y() + 0.8f * H() }));
    EXPECT_FLOAT_EQ (window.mute.floatWidth, 2.7f * 0.088f * H());

    // The body's top-left and bottom-right corners are cut.
    EXPECT_FALSE (window.body.contains (X() + 2.0f, Y() + 2.0f));
    EXPECT_FALSE (window.body.contains (X() + W() - 2.0f, Y() + H() - 2.0f));
    EXPECT_TRUE (window.body.contains (X() + W() - 2.0f, Y() + 2.0f));
    EXPECT_TRUE (window.body.contains (X() + 2.0f, Y() + H() - 2.0f));
}

TEST (TunerWindowForms, OlderProductsBindTheirOwnParameterAndKeepNoRightClick)
{
    nimbral::ParameterList list;
    nimbral::addFloatParameter (list, "tuner-pitch", "Tuner-Pitch", { 370.0f, 520.0f, 1.0f }, 445.0f);
    nimbral::test::ParameterTreeHost older ({ list.begin(), list.end() });

    NimbralTunerWindow window (older.tree, { "tuner-pitch", true });
    EXPECT_EQ (window.referencePitch, 445);
    EXPECT_FALSE (window.referenceSlider.takesRightClickEvents());

    // A product without the parameter gets an unbound slider at 440 Hz.
    NimbralTunerWindow unbound (older.tree);
    EXPECT_EQ (unbound.referenceAttachment, nullptr);
    EXPECT_EQ (unbound.referencePitch, 440);
    EXPECT_TRUE (unbound.referenceSlider.takesRightClickEvents());
}
