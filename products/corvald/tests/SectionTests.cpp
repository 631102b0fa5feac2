// Mr Corvald's sections: the pedals' LEDs, the amplifier's channel rules and tube animation,
// the cabinet slots (mix enable, cabinet size, pads, user responses), the effects (delay sync,
// limiter readouts, MIDI-menu sides) and the tuner window, fed directly and by a tone through
// the processor. Driven by simulated clicks and by host-style parameter changes.

#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/tests/EditorRig.h"

#include <cmath>

using namespace corvaldtest;
using namespace pelmark;

namespace
{
// Builds a left-button event at a point in the component's own coordinates, marked as a drag, with
// the press at the same point. Tests pass it straight to the mouse handlers, which skips JUCE's
// own dispatch, including its check for disabled components.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                             &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, true);
}

// Writes a short mono 24-bit WAV with two spikes, enough to load as a user response. The writer is
// destroyed on return, which completes the file, so the caller can load it at once. The caller
// also deletes it.
juce::File writeResponse (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 1024);
    buffer.clear();
    buffer.setSample (0, 0, 0.8f);
    buffer.setSample (0, 10, -0.3f);
    // FileOutputStream appends to an existing file, so one left by an earlier run has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream and deletes it along with itself.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, 1024);
    return file;
}
}

//==============================================================================
TEST (CorvaldStompSection, TheLedFollowsTheSwitchWhicheverWayItChanges)
{
    EditorRig r;
    r.showSection (0);
    auto& pedal = r.editor->stompSection.overdrive;

    r.set (ids::overdriveOn, 0.0f);
    EXPECT_FALSE (pedal.led.lit);
    // The other direction: the click changes the parameter, and the LED must follow.
    click (pedal.footSwitch.button);
    EXPECT_TRUE (r.value (ids::overdriveOn) > 0.5f);
    EXPECT_TRUE (pedal.led.lit);

    // Automation (or a MIDI mapping) moves the switch, whose click notification refreshes.
    r.set (ids::overdriveOn, 0.0f);
    EXPECT_FALSE (pedal.led.lit);

    r.set (ids::tcOn, 1.0f);
    EXPECT_TRUE (r.editor->stompSection.toneControl.led.lit);

    // MIDI-map mode pins the switches and knobs of all three pedals.
    r.editor->setMidiMapMode (true);
    // The pedals share a base class, so one loop covers them through base pointers.
    for (auto* p : std::initializer_list<PelmarkPedalSubSection*> { &r.editor->stompSection.overdrive, &r.editor->stompSection.toneShaper,
                                                                    &r.editor->stompSection.toneControl })
    {
        EXPECT_TRUE (p->footSwitch.menuPinned) << p->getName();
        for (auto& knob : p->knobs)
            EXPECT_TRUE (knob->menuPinned) << knob->getName();
    }
}

TEST (CorvaldAmpSection, TheChannelSwapsHighGainSwitchesAndDimsTheOtherChannel)
{
    EditorRig r;
    auto& amp = r.editor->ampSection;

    // Clean, lead, clean: both directions of the change are covered whatever channel the editor
    // starts on.
    for (const bool lead : { false, true, false })
    {
        SCOPED_TRACE (lead ? "lead" : "clean");
        // A click flips the switch, so it is sent only when the wanted channel is not already
        // selected.
        if (r.editor->ampSection.channel.button.getToggleState() != lead)
            click (amp.channel.button);
        EXPECT_EQ (r.value (ids::channel) > 0.5f, lead);
        EXPECT_EQ (amp.leadHighGain.isVisible(), lead);
        EXPECT_EQ (amp.cleanHighGain.isVisible(), ! lead);
        EXPECT_EQ (amp.volume.knob.lit, lead);
        EXPECT_EQ (amp.lead.knob.lit, lead);
        EXPECT_EQ (amp.leadBright.button.lit, lead);
        EXPECT_EQ (amp.clean.knob.lit, ! lead);
        EXPECT_EQ (amp.cleanBright.button.lit, ! lead);
        // The master serves both channels and stays lit on either.
        EXPECT_TRUE (amp.master.knob.lit);
    }

    // Automation swaps them too.
    r.set (ids::channel, 1.0f);
    EXPECT_TRUE (amp.leadHighGain.isVisible());
    EXPECT_FALSE (amp.cleanHighGain.isVisible());
}

// First checks the opacity formula by itself, then the animation that feeds it step by step. The
// expected values fit (dB + 60) / 60, held between 0.4 and 1 and multiplied by the glow. A level
// of 0.1 is -20 dB, giving 40 / 60 = 0.666667; 0.001 is -60 dB, giving 0, which is raised to 0.4;
// 4.0 is held at 1.
TEST (CorvaldAmpSection, TubesGlowWithPowerAndFollowTheLevel)
{
    struct Case { float glow, level, alpha; };
    for (const auto& c : { Case { 1.0f, 0.0f, 0.4f }, Case { 1.0f, 1.0f, 1.0f }, Case { 1.0f, 0.001f, 0.4f }, Case { 1.0f, 0.1f, 0.666667f },
                           Case { 0.5f, 1.0f, 0.5f }, Case { 0.0f, 1.0f, 0.0f }, Case { 1.0f, 4.0f, 1.0f } })
        EXPECT_NEAR (PelmarkAnimatedAmp::tubeAlphaFor (c.glow, c.level), c.alpha, 1.0e-5f) << c.glow << " " << c.level;

    EditorRig r;
    auto& amp = r.editor->ampSection;

    // Powered, in silence: about twenty steps to the 40 % glow.
    int steps = 0;
    // The limit of 30 turns a glow that gets stuck into a failed check instead of an endless loop.
    while (amp.animatedAmp.glow < 1.0f && steps < 30)
    {
        amp.stepAnimation (true, 0.0f);
        ++steps;
    }
    // Either count is accepted, since adding up small float steps can land just under 1 after the
    // twentieth and need one more.
    EXPECT_GE (steps, 20);
    EXPECT_LE (steps, 21);
    EXPECT_NEAR (amp.animatedAmp.tubesGlow.getAlpha(), 0.4f, 0.01f);

    // A step to 0 dB shows at once; a fall divides the shown level by 8 per step.
    amp.stepAnimation (true, 1.0f);
    EXPECT_NEAR (amp.animatedAmp.tubesGlow.getAlpha(), 1.0f, 0.01f);
    amp.stepAnimation (true, 0.0f);
    // One step down from 1 is 1 / 8 = 0.125, the next 0.125 / 8 = 0.015625.
    EXPECT_FLOAT_EQ (amp.animatedAmp.level, 0.125f);
    amp.stepAnimation (true, 0.0f);
    EXPECT_FLOAT_EQ (amp.animatedAmp.level, 0.125f * 0.125f);

    // Unpowered, everything fades out.
    for (int i = 0; i < 25; ++i)
        amp.stepAnimation (false, 0.0f);
    // 25 steps leave a margin over the twenty or so that a full rise takes.
    EXPECT_LT (amp.animatedAmp.glow, 0.0001f);
    EXPECT_NEAR (amp.animatedAmp.tubesGlow.getAlpha(), 0.0f, 0.01f);
}

//==============================================================================
TEST (CorvaldCabSection, MixNeedsBothSlotsAndTheCabinetTogglesStayOpposite)
{
    EditorRig r;
    r.showSection (2);
    auto& cab = r.editor->cabSection;

    r.set (ids::cab1On, 1.0f);
    r.set (ids::cab2On, 1.0f);
    // Called directly so that the section is up to date even if a slot was already on and setting
    // it changed nothing.
    cab.refreshFromParameters();
    EXPECT_TRUE (cab.mixFader.isEnabled());

    // Switching either slot off leaves nothing to mix, so the fader is disabled; switching it on
    // again must bring it back.
    click (cab.secondSlotPanel.onOffButton.button);
    EXPECT_FALSE (r.value (ids::cab2On) > 0.5f);
    EXPECT_FALSE (cab.mixFader.isEnabled());
    click (cab.secondSlotPanel.onOffButton.button);
    EXPECT_TRUE (cab.mixFader.isEnabled());

    // Two clicks, so the change is seen in both directions and the cabinet ends as it began.
    // Expectations are taken from the parameter after the click, not from an assumed starting
    // cabinet.
    for (int i = 0; i < 2; ++i)
    {
        const auto before = r.value (ids::cab412) > 0.5f;
        // The click goes to the 2x12 toggle both times: it flips the parameter even when it is
        // already the selected one, and the 4x12 toggle has to follow as its opposite.
        click (cab.twoByTwelveToggle.button);
        const auto after = r.value (ids::cab412) > 0.5f;
        EXPECT_NE (before, after);
        EXPECT_EQ (cab.largeCabToggle.button.getToggleState(), after);
        EXPECT_EQ (cab.twoByTwelveToggle.button.getToggleState(), ! after);
        EXPECT_EQ (cab.cabImage.showB, after);

        // Only the selector of the shown cabinet, and the pad lower over the larger one.
        auto& panel = cab.firstSlotPanel;
        EXPECT_EQ (panel.speakers4x12.isVisible(), after);
        EXPECT_EQ (panel.speakers2x12.isVisible(), ! after);
        // The pad's centre sits at 73 % of the panel height over the 4x12 and at 59 % over the
        // 2x12. The tolerance allows for component bounds being whole pixels.
        EXPECT_NEAR ((float) panel.pad.getBounds().getCentreY(), panel.floatY + panel.floatHeight * (after ? 0.73f : 0.59f), 1.5f);
    }

    // A released button anywhere over the section closes an open list.
    click (cab.firstSlotPanel.mics.openButton);
    ASSERT_TRUE (cab.firstSlotPanel.mics.isOpen);
    nimbral::test::MouseDriver (cab).release ({ 5.0f, 5.0f });
    EXPECT_FALSE (cab.firstSlotPanel.mics.isOpen);

    // Picking an item chooses the parameter's choice.
    click (cab.secondSlotPanel.mics.openButton);
    // Items are in the order of the parameter's choices, so item 2 sets choice 2 and the closed
    // list shows that item's name.
    click (*cab.secondSlotPanel.mics.items[2]);
    EXPECT_EQ ((int) r.value (ids::cab2Mic), 2);
    EXPECT_EQ (cab.secondSlotPanel.mics.openButton.getName(), "Ribbon");

    // Export follows the processor: its prepare built both responses, and each report of
    // the loaded responses sets it.
    EXPECT_TRUE (r.processor().isImpulseResponseExportReady());
    EXPECT_TRUE (cab.exportButton.isEnabled());
    // Calls the processor's callback by hand, as a load report would, to see that the button
    // follows the reported value both ways.
    r.processor().onImpulseResponsesLoaded (false);
    EXPECT_FALSE (cab.exportButton.isEnabled());
    r.processor().onImpulseResponsesLoaded (true);
    EXPECT_TRUE (cab.exportButton.isEnabled());
}

// Checks the mapping from point to values first, then the path from mouse to parameter to cabinet.
// Position runs from 0 to 1 over half the pad's width and stays at 1 beyond it; distance is 0 in
// the upper half and runs from 0 to 1 over the lower half.
TEST (CorvaldCabSection, PadsSetPositionAndDistanceWhichReachTheCabinet)
{
    EditorRig r;
    r.showSection (2);
    auto& first = r.editor->cabSection.firstSlotPanel.pad;
    auto& second = r.editor->cabSection.secondSlotPanel.pad;
    const auto w = (float) first.getWidth(), h = (float) first.getHeight();

    struct Case { juce::Point<float> at; float x, z, mirroredX; };
    // At a quarter of the width, x is 2 * 0.25 = 0.5; at 75 % of the height, z is 2 * 0.75 - 1 =
    // 0.5. Mirrored, the width is measured from the right edge: 0.9 gives 2 * 0.1 = 0.2, while
    // 0.25 gives 1.5, held at 1.
    const Case cases[] = {
        { { w / 4.0f, 0.75f * h }, 0.5f, 0.5f, 1.0f },
        { { 0.9f * w, 0.2f * h }, 1.0f, 0.0f, 0.2f },
        { { 0.0f, h }, 0.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // `valuesAt` needs only a point and a size, so it is checked without touching a parameter.
        // The result's y is the distance.
        const auto v = PelmarkIRPad::valuesAt (c.at, (int) w, (int) h, false);
        EXPECT_NEAR (v.x, c.x, 0.02f);
        EXPECT_NEAR (v.y, c.z, 0.02f);
        EXPECT_NEAR (PelmarkIRPad::valuesAt (c.at, (int) w, (int) h, true).x, c.mirroredX, 0.02f);
    }

    // A drag on slot 1's pad moves its parameters as one gesture; the cabinet takes them.
    first.mouseDown (eventAt (first, { w / 4.0f, 0.75f * h }));
    first.mouseDrag (eventAt (first, { w / 4.0f, 0.75f * h }));
    first.mouseUp (eventAt (first, { w / 4.0f, 0.75f * h }));
    auto* x1 = r.processor().getParameterTree().getParameter (ids::cab1X);
    auto* z1 = r.processor().getParameterTree().getParameter (ids::cab1Z);
    EXPECT_NEAR (x1->getValue(), 0.5f, 0.02f);
    EXPECT_NEAR (z1->getValue(), 0.5f, 0.02f);
    // The cabinet keeps position and distance at 0.99 or below, so the parameter's value is
    // limited the same way before comparing. Index 0 is slot 1.
    EXPECT_NEAR (r.processor().cab.getPosition (0), juce::jmin (0.99f, r.value (ids::cab1X)), 1.0e-4f);
    EXPECT_NEAR (r.processor().cab.getDistance (0), juce::jmin (0.99f, r.value (ids::cab1Z)), 1.0e-4f);

    // Slot 2 measures from its right edge; the marker follows.
    second.mouseDrag (eventAt (second, { 0.9f * w, 0.9f * h }));
    // 0.9 of the width is 0.1 from the right edge, and 2 * 0.1 = 0.2.
    EXPECT_NEAR (r.processor().getParameterTree().getParameter (ids::cab2X)->getValue(), 0.2f, 0.02f);
    // A small position on the mirrored pad lies near its right edge, so the marker belongs in the
    // right half.
    EXPECT_GT (second.marker.getBounds().getCentreX(), second.getWidth() / 2);

    // The wheel up lowers the distance; the distance fader follows the same parameter.
    const auto before = z1->getValue();
    // A wheel movement of 0.1 changes the normalised distance by half as much, here from about 0.5
    // to 0.45.
    first.mouseWheelMove (eventAt (first, {}), juce::MouseWheelDetails { 0.0f, 0.1f, false, false, false });
    EXPECT_NEAR (z1->getValue(), before - 0.05f, 0.01f);
    EXPECT_NEAR ((float) r.editor->cabSection.firstSlotPanel.distanceFader.fader.getValue(), r.value (ids::cab1Z), 1.0e-4f);

    // A disabled pad ignores drags.
    first.setEnabled (false);
    // The event goes straight to the handler, so the pad itself has to check whether it is
    // enabled. Had it taken the drag, the position would now be 0.
    first.mouseDrag (eventAt (first, { 0.0f, 0.0f }));
    EXPECT_NEAR (x1->getValue(), 0.5f, 0.02f);
}

// Follows a user response in slot 1 from no file, through loading and switching off, to a saved
// state. While it is active the stock microphone list and pad are disabled; switching it off frees
// them but keeps the file loaded.
TEST (CorvaldCabSection, AUserResponseReplacesTheStockControlsUntilTheBoxSwitchesItOff)
{
    EditorRig r;
    r.showSection (2);
    auto& panel = r.editor->cabSection.firstSlotPanel;

    // Without a user file the custom button says CUSTOM and cannot be clicked.
    EXPECT_EQ (panel.customButton.button.getName(), "CUSTOM");
    EXPECT_FALSE (panel.customButton.button.isEnabled());
    EXPECT_FALSE (panel.stockOffBox.isVisible());

    const auto file = writeResponse (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Room Mic.wav"));
    // Loading also switches the slot to the user response, which is why the button is already on
    // below without a click.
    ASSERT_TRUE (r.processor().loadExternalImpulseResponse (file.getFullPathName(), 0));
    EXPECT_EQ (panel.customButton.button.getName(), "Room Mic");
    EXPECT_TRUE (panel.customButton.button.isEnabled());
    EXPECT_TRUE (panel.customButton.button.getToggleState());
    EXPECT_TRUE (panel.stockOffBox.isVisible());
    EXPECT_FALSE (panel.mics.isEnabled());
    EXPECT_FALSE (panel.pad.isEnabled());
    // The label colours tell which source is in use: grey for the stock side, white for the custom
    // one.
    EXPECT_EQ (panel.micLabel.findColour (juce::Label::textColourId), juce::Colour (0xFF969696));
    EXPECT_EQ (panel.customLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));

    click (panel.stockOffBox);
    // The box works by clearing the parameter, and the panel's controls follow from that.
    EXPECT_FALSE (r.value (ids::cab1ExternalIR) > 0.5f);
    EXPECT_FALSE (panel.stockOffBox.isVisible());
    EXPECT_TRUE (panel.mics.isEnabled());
    EXPECT_TRUE (panel.pad.isEnabled());

    // A state holding the response brings the name back in a new editor of a new processor.
    juce::MemoryBlock state;
    // The state is taken after the box switched the response off, so the name has to be stored and
    // restored even when the response is not in use.
    r.processor().getStateInformation (state);
    EditorRig other;
    other.processor().setStateInformation (state.getData(), (int) state.getSize());
    other.pump();
    other.showSection (2);
    EXPECT_EQ (other.editor->cabSection.firstSlotPanel.customButton.button.getName(), "Room Mic");
    file.deleteFile();
}

//==============================================================================
TEST (CorvaldFxSection, DelaySyncSwapsTimeForNoteAndLimiterReadoutsFallBack)
{
    EditorRig r;
    r.showSection (3);
    auto& delay = r.editor->fxSection.delayPanel;

    r.set (ids::fxDelaySync, 0.0f);
    EXPECT_TRUE (delay.time.isVisible());
    // The delay's type button is the sync switch; a click moves the parameter, which in turn swaps
    // the controls.
    click (delay.type.button);
    EXPECT_TRUE (r.value (ids::fxDelaySync) > 0.5f);
    EXPECT_FALSE (delay.time.isVisible());
    EXPECT_TRUE (delay.note.isVisible());
    EXPECT_TRUE (delay.syncLabel.isVisible());

    auto& limiter = r.editor->fxSection.limiterPanel;
    // Without new reduction the long readout drops by 4 per step and the short one by 6. The long
    // one passes zero, 10, 6, 2, -2, and only the step after that brings it back to 0; the short
    // one lands on 0 exactly.
    const float longExpected[] = { 10.0f, 6.0f, 2.0f, -2.0f, 0.0f };
    const float shortExpected[] = { 12.0f, 6.0f, 0.0f, 0.0f, 0.0f };
    for (int step = 0; step < 5; ++step)
    {
        // Only step 0 reports any reduction. The zeros after it let the held values fall.
        limiter.showGainReduction (step == 0 ? 10.0f : 0.0f, step == 0 ? 12.0f : 0.0f);
        EXPECT_FLOAT_EQ (limiter.heldLimiter, longExpected[step]) << step;
        EXPECT_FLOAT_EQ (limiter.heldBand, shortExpected[step]) << step;
    }
    // With the held value back at 0, no part of the column is lit.
    EXPECT_EQ (limiter.longColumn.active, 0);

    // The odd faders (63, 250, 1k, 4k, 16k) open their MIDI menus to the left.
    r.editor->setMidiMapMode (true);
    for (size_t i = 0; i < 10; ++i)
    {
        auto& fader = *r.editor->fxSection.eqPanel.faders[i];
        EXPECT_EQ (fader.menuOnLeft, i % 2 == 1) << fader.getName();
        // An x of 0 or 1 means the learn button sits at the fader's left edge, on the same side as
        // the menu.
        EXPECT_EQ (fader.midiLearnButton.getX() <= 1, i % 2 == 1) << fader.getName();
    }
}

// Changes parameters the way a host does and expects the matching control to move without any
// mouse action, with one control from each of several parts of the editor.
TEST (CorvaldSections, HostAutomationMovesTheControls)
{
    EditorRig r;
    auto& e = *r.editor;

    struct Case { const char* id; juce::Slider* slider; float value; };
    const Case cases[] = {
        { ids::master, &e.ampSection.master.knob, 3.0f },
        { ids::fxEq1k, &e.fxSection.eqPanel.faders[5]->fader, -6.0f },
        { ids::inputGain, &e.bottomBar.inputKnob.knob, 4.5f },
        { ids::cabMix, &e.cabSection.mixFader.fader, 0.25f },
    };
    for (const auto& c : cases)
    {
        r.set (c.id, c.value);
        // Compared with the parameter's own value, not the requested one, because a parameter's
        // range may round what it is given.
        EXPECT_NEAR (c.slider->getValue(), r.value (c.id), 1.0e-4f) << c.id;
    }

    // The flat knob shows its value over its centre.
    EXPECT_EQ (e.bottomBar.inputKnob.valueLabel.valueText.getText(), NimbralSliderValueLabel::formatValue (r.value (ids::inputGain)));

    r.set (ids::fxReverbOn, 1.0f);
    EXPECT_TRUE (e.fxSection.reverbPanel.onSwitch.button.getToggleState());
}

//==============================================================================
TEST (CorvaldTunerWindow, NoteDeviationColourArrowAndNeedleFollowTheFrequency)
{
    useCorvaldLook();
    PelmarkTunerWindow tuner;
    // At a width of 400 the needle's rest position is 200.
    tuner.setFloatBounds (0.0f, 0.0f, 400.0f, 200.0f);

    EXPECT_TRUE (tuner.silent);
    EXPECT_EQ (tuner.noteName, "-");

    tuner.setFrequency (440.0f);
    EXPECT_EQ (tuner.noteName, "A");
    EXPECT_NEAR (tuner.deviation, 0.0f, 1.0e-5f);
    EXPECT_EQ (tuner.hexagonColour(), juce::Colour (0xFF4CAF50));
    EXPECT_EQ (tuner.arrowShown(), 0);
    EXPECT_NEAR (tuner.needleX(), 200.0f, 1.0e-3f);

    tuner.setFrequency (445.0f);
    EXPECT_EQ (tuner.noteName, "A");
    // The deviation is in semitones from the nearest note: 12 * log2 (445 / 440) = 0.196, which
    // rounds to 2 tenths.
    EXPECT_NEAR (tuner.deviation, 0.196f, 0.001f);
    EXPECT_EQ (tuner.deviationTenths, 2);
    EXPECT_EQ (tuner.hexagonColour(), juce::Colour (0xFFFFEB3B));
    // Too high, so the arrow points the other way, towards tuning down, while the needle moves
    // right.
    EXPECT_EQ (tuner.arrowShown(), -1);
    // The needle moves by 0.4 of the width per semitone: 0.196 * 0.4 = 0.078 of the 400, about 31
    // to the right.
    EXPECT_NEAR (tuner.needleX() - 200.0f, 0.078f * 400.0f, 0.1f);

    // The reference moves the notes; E sits 41 semitones below it, and further down only an
    // E is named.
    tuner.referenceFrequency = 432.0f;
    // Three semitones above the reference A is C, whatever frequency the reference has.
    tuner.setFrequency (432.0f * std::pow (2.0f, 3.0f / 12.0f));
    EXPECT_EQ (tuner.noteName, "C");
    tuner.setFrequency (440.0f * std::pow (2.0f, -41.0f / 12.0f) * 432.0f / 440.0f);
    EXPECT_EQ (tuner.noteName, "E");
    // 2.1 semitones below that lowest E. The name stays E and the tenths stay 0, although the
    // deviation is still measured from the nearest semitone: -43.1 is 0.1 below -43.
    tuner.setFrequency (432.0f * std::pow (2.0f, -43.1f / 12.0f));
    EXPECT_EQ (tuner.noteName, "E");
    EXPECT_EQ (tuner.deviationTenths, 0);
    EXPECT_NEAR (tuner.deviation, -0.1f, 0.01f);
    EXPECT_FALSE (tuner.silent);

    // Fourteen silent ticks keep the note; the fifteenth shows "-"; a frequency in between
    // starts the count again.
    tuner.setFrequency (440.0f);
    for (int i = 0; i < 14; ++i)
        tuner.registerSilentTick();
    EXPECT_NE (tuner.noteName, "-");
    // A frequency of zero shows "-" at once, without counting ticks.
    tuner.setFrequency (0.0f);
    EXPECT_EQ (tuner.noteName, "-");
    tuner.setFrequency (440.0f);
    for (int i = 0; i < 10; ++i)
        tuner.registerSilentTick();
    // Ten ticks before this and fourteen after make 24, well past fifteen, so the window stays on
    // the note only because the count started again here.
    tuner.setFrequency (440.0f);
    for (int i = 0; i < 14; ++i)
        tuner.registerSilentTick();
    EXPECT_FALSE (tuner.silent);
    tuner.registerSilentTick();
    EXPECT_TRUE (tuner.silent);
    EXPECT_EQ (tuner.arrowShown(), 0);
}

// Runs the whole chain: the processor decimates and collects the tone, the editor's timer callback
// fetches the result, and the window names it. 107 Hz is about 0.48 semitones below A, just close
// enough to keep that name; 84.5 Hz is about 0.43 above E at 82.41 Hz.
TEST (CorvaldTunerWindow, AToneThroughTheProcessorShowsItsNoteAndWhichWayToTune)
{
    struct Case { double hz; const char* note; int needleSide; };
    for (const auto& c : { Case { 110.0, "A", 0 }, Case { 107.0, "A", -1 }, Case { 84.5, "E", 1 } })
    {
        // A new editor for each tone, so that the window starts silent and the loop below cannot
        // stop on the previous note.
        EditorRig r;
        auto& e = *r.editor;
        click (e.bottomBar.tunerButton);
        ASSERT_TRUE (e.tunerWindow.isVisible());

        // The MUTE switch and the reference control reach the processor.
        click (e.tunerWindow.muteButton);
        // Mute stays on for the rest of the case, so the note must be found while the output is
        // silent.
        EXPECT_TRUE (r.value (ids::tunerMute) > 0.5f);
        e.tunerWindow.fineTuneSlider.setValue (442.0, juce::sendNotificationSync);
        EXPECT_EQ (r.processor().getStore().fineTune.load(), 442.0f);
        // Back to 440 before the tone: against 442, the 110 Hz tone would read about 0.08
        // semitones flat.
        e.tunerWindow.fineTuneSlider.setValue (440.0, juce::sendNotificationSync);

        auto tone = nimbral::test::makeSine (2, 48000, 48000.0, c.hz, 0.5f);
        // Feeds the tone block by block and stops as soon as the window shows a note, or after one
        // second of tone.
        for (int start = 0; start + 256 <= tone.getNumSamples() && e.tunerWindow.silent; start += 256)
        {
            juce::AudioBuffer<float> block (2, 256);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, tone, ch, start, 256);
            juce::MidiBuffer midi;
            r.processor().processBlock (block, midi);
            // Called by hand after each block, in place of the running timer, so the result does
            // not depend on timing.
            e.timerCallback();
        }

        SCOPED_TRACE (c.hz);
        EXPECT_EQ (e.tunerWindow.noteName, c.note);
        // Zero tenths counts as in tune, so a tiny detection error on the 110 Hz tone does not
        // pick a side.
        const auto side = e.tunerWindow.deviationTenths == 0 ? 0 : (e.tunerWindow.deviation > 0.0f ? 1 : -1);
        EXPECT_EQ (side, c.needleSide);
        if (c.needleSide != 0)
            EXPECT_EQ (e.tunerWindow.arrowShown(), -c.needleSide);
    }
}
