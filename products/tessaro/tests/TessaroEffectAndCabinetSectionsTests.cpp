// Tessaro's modulation, time-effects and cabinet sections, headless: enablement by simulated
// clicks and host changes, the hooks each control runs, the packs and slot choices, the
// user's impulse-response files (names, folder listings in the background, stepping,
// refusal of unreadable files) and snapshots of each section collapsed and expanded.

#include "products/tessaro/tests/TessaroSectionTestHost.h"
#include "products/tessaro/tests/TessaroTestSupport.h"

using namespace tessaro;
using namespace tessaro::test;

namespace
{
/** A mono 16-bit WAV file of the given length in a folder of the test home. */
juce::File writeWav (const juce::String& folder, const juce::String& name, double seconds, double rate = 44100.0)
{
    const auto dir = nimbral::test::testHome().getChildFile (folder);
    dir.createDirectory();
    auto file = dir.getChildFile (name);
    // A JUCE file output stream opens an existing file at its end, so without this a file left by
    // an earlier run or test would keep its old bytes in front of the new header.
    file.deleteFile();

    // At least one sample, so that the write to sample 0 below stays inside the buffer even for a
    // length of zero. At 44100 Hz, 0.1 s gives 4410 samples.
    const auto samples = juce::jmax (1, (int) (seconds * rate));
    juce::AudioBuffer<float> buffer (1, samples);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. It is destroyed when this function returns, which
    // completes the WAV header and closes the file before the caller can open it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}

/** A file named like a WAV file that holds no audio. */
juce::File writeNonAudio (const juce::String& folder, const juce::String& name)
{
    const auto dir = nimbral::test::testHome().getChildFile (folder);
    dir.createDirectory();
    auto file = dir.getChildFile (name);
    // The text has no RIFF header, so a WAV reader refuses the file although its name may end in
    // ".wav".
    file.replaceWithText ("not a sound");
    return file;
}

juce::StringArray sorted (juce::StringArray names)
{
    // The list is passed by value, so the caller's own order stays as it was. Passing false
    // ignores case: "A.wav" comes before "b.wav" and "b.wav" before "c.wav".
    names.sort (false);
    return names;
}
}

//==============================================================================
TEST (TessaroModulationSection, EachColumnIsEnabledByItsOwnSwitch)
{
    SectionRig<ModFXSection> rig (modulationPlace);
    auto& s = rig.section;
    // All three columns start on, so that switching one off leaves two others to prove that the
    // change stayed in its own column.
    for (const auto* id : { "flangerOn", "chorusOn", "phaserOn" })
        rig.set (id, 1.0f);
    s.connectCallbacks();

    // True only if every listed control of column c agrees with "on". The captions must also carry
    // the matching palette colour. The column's own on switch is left out, because it has to stay
    // clickable while the rest is disabled, and the test checks it separately.
    const auto columnEnabled = [&s] (int c, bool on)
    {
        const auto column = (size_t) c;
        bool same = s.syncButtons[column].isEnabled() == on && s.mixSliders[column].isEnabled() == on
                 && s.mixCaptions[column].isEnabled() == on;
        for (auto& knob : s.knobs[column])
            same = same && knob.isEnabled() == on;
        for (auto& caption : s.knobCaptions[column])
            same = same && caption.isEnabled() == on
                && caption.findColour (juce::Label::textColourId) == (on ? s.palette->labelText : s.palette->disabledText);
        return same;
    };

    rig.editor.expand (s);
    click (s.effectSwitches[1]);
    EXPECT_EQ (rig.raw ("chorusOn"), 0.0f);
    EXPECT_TRUE (columnEnabled (1, false));
    EXPECT_TRUE (columnEnabled (0, true) && columnEnabled (2, true));
    EXPECT_TRUE (s.effectSwitches[1].isEnabled());

    // A preset switches the phaser off: the attachment's click refreshes the column.
    rig.set ("phaserOn", 0.0f);
    EXPECT_TRUE (columnEnabled (2, false));
    // The second click brings the chorus back while the phaser is still off, so the column follows
    // its current parameter and not just the first change.
    click (s.effectSwitches[1]);
    EXPECT_TRUE (columnEnabled (1, true));
}

TEST (TessaroModulationSection, SyncSwapsRateAndNoteWhileExpandedAndEveryControlRunsItsColumnsHook)
{
    SectionRig<ModFXSection> rig (modulationPlace);
    auto& s = rig.section;
    s.onFlangerChanged = rig.log.hook ("flanger");
    s.onChorusChanged = rig.log.hook ("chorus");
    s.onPhaserChanged = rig.log.hook ("phaser");
    for (const auto* id : { "flangerOn", "chorusOn", "phaserOn" })
        rig.set (id, 1.0f);
    s.connectCallbacks();

    // Collapsed, SYNC from the host changes nothing visible but still reaches the hook.
    rig.set ("flangerRateMode", 1.0f);
    // take() hands back the recorded calls joined with ", " and empties the log, so each
    // expectation covers what has happened since the take before it.
    EXPECT_EQ (rig.log.take(), "flanger");
    EXPECT_FALSE (s.knobs[0][ModFXSection::rateKnob].isVisible() || s.knobs[0][ModFXSection::noteKnob].isVisible());

    rig.editor.expand (s);
    // The SYNC change made while collapsed must be honoured when the section expands: the flanger
    // shows its note knob at once. The chorus, whose rate mode was not touched, still shows its
    // rate knob.
    EXPECT_TRUE (s.knobs[0][ModFXSection::noteKnob].isVisible());
    EXPECT_FALSE (s.knobs[0][ModFXSection::rateKnob].isVisible());
    EXPECT_TRUE (s.knobs[1][ModFXSection::rateKnob].isVisible());
    EXPECT_FALSE (s.knobs[1][ModFXSection::noteKnob].isVisible());
    // Both knobs take the same place, so one of them has to be hidden whenever the other shows.
    EXPECT_EQ (s.knobs[0][ModFXSection::noteKnob].getBounds(), s.knobs[0][ModFXSection::rateKnob].getBounds());

    click (s.syncButtons[2]);
    EXPECT_EQ (rig.raw ("phaserRateMode"), 1.0f);
    EXPECT_TRUE (s.knobs[2][ModFXSection::noteKnob].isVisible());
    EXPECT_EQ (rig.log.take(), "phaser");

    static constexpr std::array<const char*, 3> hooks { "flanger", "chorus", "phaser" };
    for (int c = 0; c < ModFXSection::numColumns; ++c)
    {
        for (auto& knob : s.knobs[(size_t) c])
        {
            // The loop moves the rate and the note knob alike, whichever is visible. The calls are
            // copied before take() empties the log. One move may run its hook several times, but a
            // call to another column's hook fails the check.
            SCOPED_TRACE (knob.getName());
            moveToTheOtherEnd (knob);
            const auto calls = rig.log.calls;
            rig.log.take();
            ASSERT_FALSE (calls.isEmpty());
            for (const auto& call : calls)
                EXPECT_EQ (call, hooks[(size_t) c]);
        }
        // Stricter than for the knobs: two calls would come back as "flanger, flanger", so the
        // fader has to run its hook exactly once.
        moveToTheOtherEnd (s.mixSliders[(size_t) c]);
        EXPECT_EQ (rig.log.take(), hooks[(size_t) c]);
    }
}

TEST (TessaroModulationSection, CollapsedAndExpandedLayouts)
{
    SectionRig<ModFXSection> rig (modulationPlace);
    auto& s = rig.section;

    // 415 x 321, columns 136.95 wide.
    EXPECT_EQ (s.effectSwitches[0].getBounds(), rect (24, 64, 88, 38));
    // Two columns to the right of the first switch: 2 x 136.95 = 273.9, which takes x from 24 to
    // 298 in whole pixels.
    EXPECT_EQ (s.effectSwitches[2].getBounds(), rect (298, 64, 88, 38));
    EXPECT_EQ (s.mixSliders[1].getBounds(), rect (164, 138, 81, 146));
    EXPECT_FALSE (s.mixCaptions[0].isVisible());
    EXPECT_EQ (s.knobs[0][0].getName(), "fx_flangerTime_adsr");
    // The first knob is a time in the flanger column but the centre in the phaser's, so the name
    // and the caption of column 2 are both checked.
    EXPECT_EQ (s.knobs[2][0].getName(), "fx_phaserCenter_lfo");
    EXPECT_EQ (s.knobs[2][ModFXSection::rateKnob].getName(), "fx_phaserRate_lfo_superlong");
    EXPECT_EQ (s.knobCaptions[2][0].getText(), "CENTER");

    rig.editor.expand (s);
    // 1245 x 595: b = 410.85, t = 148.75, k = 104.72.
    EXPECT_EQ (s.effectSwitches[0].getBounds(), rect (147, 82, 114, 49));
    // The numbers follow from the size: 0.33 x 1245 = 410.85, 0.25 x 595 = 148.75 and 0.176 x 595
    // = 104.72. The knobs come out 104 pixels wide, with the fraction dropped.
    EXPECT_EQ (s.mixSliders[0].getBounds(), rect (328, 250, 68, 124));
    EXPECT_EQ (s.knobs[1][ModFXSection::timeKnob].getBounds(), rect (464, 165, 104, 104));
    EXPECT_EQ (s.knobs[1][ModFXSection::feedbackKnob].getBounds(), rect (595, 426, 104, 104));
    EXPECT_EQ (s.mixCaptions[0].getBounds(), rect (324, 378, 75, 25));   // 4 px below the fader
    EXPECT_TRUE (s.mixCaptions[0].isVisible());
    EXPECT_EQ (s.syncButtons[0].getBounds(), rect (72, 306, 65, 29));
}

//==============================================================================
TEST (TessaroTimeSection, TheFourSwitchesEnableTheirGroups)
{
    SectionRig<TimeFXSection> rig (timePlace);
    auto& s = rig.section;
    s.connectCallbacks();

    // Sums up a group in one number: 1 if all its controls are enabled, 0 if none is, and -1 for a
    // mixture. The mixture is a result of its own because the convolution group is expected to be
    // partly enabled when there is no user file.
    const auto enabled = [] (const auto& group)
    {
        int count = 0;
        for (auto* control : group)
            count += control->isEnabled() ? 1 : 0;
        return count == (int) group.size() ? 1 : (count == 0 ? 0 : -1);
    };

    // The four flags are the parameters to set. The four numbers after them are the results that
    // enabled() should give for the echo, delay, algorithmic and convolution groups.
    struct Case
    {
        bool delayOn, reverbOn, delayMode, convolution;
        int echo, delay, algorithmic, convolutionGroup;
    };
    // In the first case both effects are on with their modes at 0, so the echo and algorithmic
    // groups are enabled and the other two are not. In the third both effects are off, and the
    // modes at 1 must not enable anything.
    for (const auto& c : { Case { true, true, false, false, 1, 0, 1, 0 }, Case { true, true, true, true, 0, 1, 0, -1 },
                           Case { false, false, true, true, 0, 0, 0, 0 }, Case { true, false, true, false, 0, 1, 0, 0 },
                           Case { false, true, false, true, 0, 0, 0, -1 } })
    {
        SCOPED_TRACE (juce::String ((int) c.delayOn) + juce::String ((int) c.reverbOn) + juce::String ((int) c.delayMode)
                      + juce::String ((int) c.convolution));
        rig.set ("delayOn", c.delayOn ? 1.0f : 0.0f);
        rig.set ("reverbOn", c.reverbOn ? 1.0f : 0.0f);
        rig.set ("delayMode", c.delayMode ? 1.0f : 0.0f);
        rig.set ("reverbMode", c.convolution ? 1.0f : 0.0f);
        EXPECT_EQ (enabled (s.echoGroup), c.echo);
        EXPECT_EQ (enabled (s.delayGroup), c.delay);
        EXPECT_EQ (enabled (s.algorithmicGroup), c.algorithmic);
        // With convolution on and no user file, only EXTERNAL stays off.
        EXPECT_EQ (enabled (s.convolutionGroup), c.convolutionGroup);
        // A result of -1 does not tell which control is off, so this names the list and the file
        // button as enabled and EXTERNAL as the disabled one.
        if (c.convolutionGroup != 0)
            EXPECT_TRUE (s.reverbList.isEnabled() && s.fileButton.isEnabled() && ! s.externalButton.isEnabled());
        // The two mix controls follow the main switch of their effect and not its mode: the delay
        // mix stays enabled under ECHO (first case) as well as under DELAY (second case).
        EXPECT_EQ (s.delayMix.isEnabled(), c.delayOn);
        EXPECT_EQ (s.reverbMix.isEnabled(), c.reverbOn);
        EXPECT_EQ (s.echoButton.getToggleState(), ! c.delayMode);   // the pair stays lit from the host
        EXPECT_EQ (s.classicButton.getToggleState(), ! c.convolution);
        EXPECT_EQ (s.reverbList.findColour (juce::ComboBox::textColourId),
                   c.convolution ? s.palette->primaryText : s.palette->mutedControl);
        EXPECT_TRUE (hasLabelText (s.sizeCaption, c.algorithmic == 1 ? s.palette->labelText : s.palette->disabledText));
    }

    // Clicking ECHO switches DELAY (and "delayMode") off.
    rig.set ("delayOn", 1.0f);
    // The last case left the delay off with its mode at 0, so both are set again. Otherwise the
    // click on ECHO would have nothing to change.
    rig.set ("delayMode", 1.0f);
    click (s.echoButton);
    EXPECT_EQ (rig.raw ("delayMode"), 0.0f);
    EXPECT_TRUE (s.echoButton.getToggleState() && ! s.delayButton.getToggleState());
    EXPECT_EQ (enabled (s.echoGroup), 1);
}

TEST (TessaroTimeSection, DelayTypesShowTheirTimeControlsAndRunTheirHooks)
{
    SectionRig<TimeFXSection> rig (timePlace);
    auto& s = rig.section;
    // The hook stores the chosen type itself, in the place of the editor. It logs before it sets
    // the parameter, so whatever the parameter change triggers is recorded after "type n".
    s.onDelayTypeChosen = [&rig] (int type)
    {
        rig.log.calls.add ("type " + juce::String (type));
        rig.set ("delayType", (float) type);
    };
    s.onDelayChanged = rig.log.hook ("delay");
    s.onEchoChanged = rig.log.hook ("echo");
    s.onAlgorithmicReverbChanged = rig.log.hook ("reverb");
    rig.set ("delayOn", 1.0f);
    rig.set ("delayMode", 1.0f);
    // With both time modes at 0 the time knobs show first, which gives the later SYNC changes
    // something to swap.
    rig.set ("delayTimeMode", 0.0f);
    rig.set ("echoTimeMode", 0.0f);
    s.connectCallbacks();
    s.delayTypeButtons[0].setToggleState (true, juce::dontSendNotification);   // the editor's refresh
    rig.editor.expand (s);

    EXPECT_TRUE (s.delayTime.isVisible() && s.delaySync.isVisible());
    EXPECT_FALSE (s.slapbackTime.isVisible() || s.delayNote.isVisible());
    EXPECT_TRUE (s.echoTime.isVisible() && ! s.echoNote.isVisible());

    click (s.delayTypeButtons[1]);
    EXPECT_EQ (rig.log.take(), "type 1, delay");   // nothing for CLASSIC, which the radio group switched off
    EXPECT_EQ (rig.raw ("delayType"), 1.0f);
    // The slapback type has a time knob of its own and no tempo sync, so the ordinary time knob,
    // the note knob and SYNC all give way to it. Feedback stays.
    EXPECT_TRUE (s.slapbackTime.isVisible() && s.delayFeedback.isVisible());
    EXPECT_FALSE (s.delayTime.isVisible() || s.delayNote.isVisible() || s.delaySync.isVisible());

    click (s.delayTypeButtons[2]);
    EXPECT_EQ (rig.log.take(), "type 2, delay");
    rig.set ("delayTimeMode", 1.0f);   // host: SYNC on
    EXPECT_EQ (rig.log.take(), "delay");
    EXPECT_TRUE (s.delayNote.isVisible() && s.delaySync.isVisible());
    EXPECT_FALSE (s.delayTime.isVisible() || s.slapbackTime.isVisible());

    click (s.echoSync);   // disabled while DELAY is chosen
    EXPECT_EQ (rig.log.take(), "");
    click (s.echoButton);
    // Drops whatever the click on ECHO recorded, so that the next expectation sees the SYNC click
    // alone.
    rig.log.take();
    click (s.echoSync);
    EXPECT_EQ (rig.log.take(), "echo");
    EXPECT_TRUE (s.echoNote.isVisible() && ! s.echoTime.isVisible());

    struct Case
    {
        MinimalSlider* slider;
        const char* hook;
    };
    // ECHO is chosen by now, and the delay mix is expected to run the echo hook in that state. The
    // delay sliders must still reach their own hook although DELAY is no longer chosen.
    for (const auto& c : { Case { &s.echoTime, "echo" }, Case { &s.echoFeedback, "echo" }, Case { &s.echoSpace, "echo" },
                           Case { &s.delayMix, "echo" }, Case { &s.delayTime, "delay" }, Case { &s.slapbackTime, "delay" },
                           Case { &s.delayFeedback, "delay" }, Case { &s.reverbSize, "reverb" }, Case { &s.reverbMix, "reverb" } })
    {
        SCOPED_TRACE (c.slider->getName());
        moveToTheOtherEnd (*c.slider);
        const auto calls = rig.log.calls;
        rig.log.take();
        ASSERT_FALSE (calls.isEmpty());
        for (const auto& call : calls)
            EXPECT_EQ (call, c.hook);
    }
}

TEST (TessaroTimeSection, StockListAndTheUserReverbFile)
{
    SectionRig<TimeFXSection> rig (timePlace);
    auto& s = rig.section;
    s.onStockReverbChosen = rig.log.hookWith<int> ("stock");
    // As with the delay type, the hook writes the parameter itself, and EXTERNAL then follows
    // "revActiveIR". The word it logs shows which way the section wanted to switch.
    s.onExternalReverbSwitched = [&rig] (bool on)
    {
        rig.log.calls.add (on ? "external on" : "external off");
        rig.set ("revActiveIR", on ? 1.0f : 0.0f);
    };
    // The processor's answer to a file. The hook logs the name before it returns this, so a
    // refused file still appears in the log but no "external on" follows it.
    bool accept = true;
    s.onReverbFileLoaded = [&] (const juce::File& file)
    {
        rig.log.calls.add ("file " + file.getFileName());
        return accept;
    };
    rig.set ("reverbOn", 1.0f);
    rig.set ("reverbMode", 1.0f);
    s.connectCallbacks();
    rig.editor.expand (s);
    EXPECT_EQ (s.reverbList.getTextWhenNothingSelected(), "Stock IRs");
    EXPECT_FALSE (s.previousButton.isVisible() || s.nextButton.isVisible());   // no folder yet

    // Unreadable files change nothing and reach no hook.
    s.loadReverbImpulseResponse (writeNonAudio ("reverbs", "noise.wav"));
    // A dropped path without a file and, next, an empty File take the same refusal as the file
    // without audio: all three are stopped before the load hook.
    s.reverbDropTarget.filesDropped ({ nimbral::test::testHome().getChildFile ("missing.wav").getFullPathName() }, 0, 0);
    s.loadReverbImpulseResponse ({});
    EXPECT_EQ (rig.log.take(), "");
    EXPECT_TRUE (s.reverbFileName.isEmpty());
    EXPECT_FALSE (s.externalButton.isEnabled());

    // A drop of a readable file: the processor takes it, EXTERNAL shows its name and goes on.
    writeWav ("reverbs", "A hall.wav", 1.5);
    // The lower-case name tells the two ways of sorting apart: by character code "b.wav" would
    // come after "Plate.Long.wav", without regard to case it comes before it.
    writeWav ("reverbs", "b.wav", 0.2);
    const auto plate = writeWav ("reverbs", "Plate.Long.wav", 2.0);
    s.reverbDropTarget.filesDropped ({ plate.getFullPathName() }, 0, 0);
    EXPECT_EQ (rig.log.take(), "file Plate.Long.wav, external on");
    // Only the last extension goes: "Plate.Long.wav" keeps its inner dot and becomes "Plate.Long".
    EXPECT_EQ (s.reverbFileName, "Plate.Long");
    EXPECT_EQ (s.reverbFolder, plate.getParentDirectory().getFullPathName());
    EXPECT_EQ (s.externalButton.getName(), "Plate.Long_ir_button");
    EXPECT_TRUE (s.externalButton.getToggleState() && s.externalButton.isEnabled());
    EXPECT_EQ (rig.raw ("revActiveIR"), 1.0f);
    EXPECT_TRUE (s.previousButton.isVisible() && s.nextButton.isVisible());

    // Its siblings: every readable WAV file whatever its length, sorted without regard to case.
    waitForListings (s);
    EXPECT_EQ (s.siblingFiles.joinIntoString ("|"), "A hall.wav|b.wav|Plate.Long.wav");
    // Positions count from 0, so the dropped file is the last of the three.
    EXPECT_EQ (s.siblingPosition, 2);
    // The step from position 2 wraps round to 0. A file reached by stepping goes through the same
    // two hooks as a dropped one, but its button name keeps the extension: "A hall.wav" where the
    // drop gave "Plate.Long".
    click (s.nextButton);
    EXPECT_EQ (rig.log.take(), "file A hall.wav, external on");
    EXPECT_EQ (s.externalButton.getName(), "A hall.wav_ir_button");
    // From position 0 the first step back wraps to 2 and the second goes on to 1, which is
    // "b.wav".
    click (s.previousButton);
    click (s.previousButton);
    EXPECT_EQ (rig.log.take(), "file Plate.Long.wav, external on, file b.wav, external on");

    // A file the processor refuses leaves everything as it was.
    accept = false;
    // The next file after position 1 is offered to the hook and refused. Name and position may
    // move on only after an acceptance, so both still belong to "b.wav".
    click (s.nextButton);
    EXPECT_EQ (rig.log.take(), "file Plate.Long.wav");
    EXPECT_EQ (s.reverbFileName, "b.wav");
    EXPECT_EQ (s.siblingPosition, 1);
    accept = true;

    // A stock choice switches the user file off; a refresh with the user file active does not.
    s.reverbList.setSelectedId (5, juce::sendNotificationSync);
    // The synchronous notification runs the hooks before setSelectedId returns. The list's id
    // reaches the stock hook unchanged, and only then is the user file switched off.
    EXPECT_EQ (rig.log.take(), "stock 5, external off");
    EXPECT_FALSE (s.externalButton.getToggleState());
    rig.set ("revActiveIR", 1.0f);
    // The flag swallows one list change and is cleared by it. It has to be set before the
    // selection: otherwise showing a stored stock entry would count as a choice and switch the
    // user file off. If it stayed set, the user's next real choice would be lost.
    s.suppressListChange = true;
    s.reverbList.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (rig.log.take(), "");
    EXPECT_TRUE (s.externalButton.getToggleState());
    EXPECT_FALSE (s.suppressListChange);

    // The editor's refresh from a state whose folder has gone: no siblings, no crash.
    s.setReverbImpulseResponseFile ("gone", nimbral::test::testHome().getChildFile ("no such folder").getFullPathName());
    waitForListings (s);
    EXPECT_TRUE (s.siblingFiles.isEmpty());
    EXPECT_EQ (s.externalButton.getName(), "gone_ir_button");
    // With an empty list there is no position to step to, so the click must end without offering a
    // file to the hook.
    click (s.nextButton);
    EXPECT_EQ (rig.log.take(), "");

    // The chooser opens in the reverb's folder, or in Documents without one.
    EXPECT_EQ (s.chooserStartFolder().getFileName(), "no such folder");
    // An empty name and folder are the state without a user file: the button goes back to its
    // CUSTOM text and the chooser to the test's Documents folder.
    s.setReverbImpulseResponseFile ({}, {});
    EXPECT_EQ (s.chooserStartFolder(), nimbral::test::testDocuments());
    EXPECT_EQ (s.externalButton.getName(), "C U S T O M_ir_button");
}

TEST (TessaroTimeSection, TheFlStudioNoticeShowsOnlyThereAndOnlyExpanded)
{
    for (bool fl : { false, true })
    {
        // Whether the host is FL Studio is fixed in the constructor, so each round needs a new
        // section and a new editor to hold it.
        EditorStandIn editor;
        TimeFXSection section (fl);
        editor.adopt (section, timePlace);
        EXPECT_FALSE (section.flStudioNotice.isVisible());
        editor.expand (section);
        EXPECT_EQ (section.flStudioNotice.isVisible(), fl);
        if (fl)
            EXPECT_EQ (section.flStudioNotice.getBounds(), rect (949, 160, 280, 83));
        // Collapsing has to hide the notice again, since the checks above only show that expanding
        // can bring it up.
        editor.collapse (section);
        EXPECT_FALSE (section.flStudioNotice.isVisible());
    }
}

//==============================================================================
namespace
{
/** The cabinet section with hooks that record the choices and files, as the editor's do. */
struct CabinetRig : SectionRig<IRSection>
{
    CabinetRig() : SectionRig<IRSection> (impulseResponsePlace)
    {
        // In these logs the slots count from 0 to 3. Entries 0 to 2 are stock choices, 3 is the
        // slot's user file and 4 is the partner's stock entry.
        section.onImpulseResponseChosen = [this] (int slot, int entry)
        {
            log.calls.add ("slot " + juce::String (slot) + " entry " + juce::String (entry));
        };
        // The return value is the verdict on the file. A test sets "accept" to false to see what
        // the section does after a refusal.
        section.onCustomImpulseResponseLoaded = [this] (int slot, const juce::File& file)
        {
            log.calls.add ("slot " + juce::String (slot) + " file " + file.getFileName());
            return accept;
        };
        section.onExport = log.hook ("export");
        section.onPowerAmpChanged = log.hook ("power amp");
        section.connectCallbacks();
    }

    /** Lets the asynchronous clicks of packs and loads run. */
    void settle()
    {
        // The posted clicks run first, and then the background folder listings are awaited.
        // Expectations on the log depend on the first step, those on sibling lists and the browser
        // on the second.
        nimbral::test::pumpMessages (20);
        waitForListings (section);
    }

    int litPack() const
    {
        // Gives the lowest lit pack, or -1 if none is lit.
        for (int pack = 0; pack < IRSection::numPacks; ++pack)
            if (section.packButtons[(size_t) pack].getToggleState())
                return pack;
        return -1;
    }

    bool accept = true;
};
}

TEST (TessaroImpulseResponseSection, SlotChoicesLightTheirCommonPackOrCustom)
{
    CabinetRig rig;
    auto& s = rig.section;
    rig.editor.expand (s);

    const auto choose = [&s] (int slot, int entry) { click (*s.slotGroups[(size_t) slot][(size_t) entry]); };
    for (int slot = 0; slot < 3; ++slot)
        choose (slot, 1);
    // Three slots are on entry 1 and the fourth goes to 2, so no pack covers them all and CUSTOM
    // lights. Moving the fourth to 1 as well makes them agree, and pack 1 lights instead.
    choose (3, 2);
    EXPECT_EQ (rig.log.take(), "slot 0 entry 1, slot 1 entry 1, slot 2 entry 1, slot 3 entry 2");
    EXPECT_EQ (rig.litPack(), IRSection::customEntry);
    choose (3, 1);
    EXPECT_EQ (rig.litPack(), 1);
    EXPECT_EQ (rig.log.take(), "slot 3 entry 1");

    // The fourth stock entry everywhere lights the partner pack.
    for (int slot = 0; slot < 4; ++slot)
        choose (slot, IRSection::partnerPack);
    EXPECT_EQ (rig.litPack(), IRSection::partnerPack);
    rig.log.take();

    // The user file everywhere: on the way the slots differ (CUSTOM); all on their user file
    // leaves the packs as they were.
    for (int slot = 0; slot < 4; ++slot)
        s.loadCustomImpulseResponse (slot, writeWav ("packs", "cab" + juce::String (slot) + ".wav", 0.1));
    rig.settle();
    // The file hooks run inside the load calls, but the clicks that select the user files are
    // posted. All four files are therefore logged before the first "entry 3", even though each
    // load came with its own click.
    EXPECT_EQ (rig.log.take(), "slot 0 file cab0.wav, slot 1 file cab1.wav, slot 2 file cab2.wav, slot 3 file cab3.wav, "
                               "slot 0 entry 3, slot 1 entry 3, slot 2 entry 3, slot 3 entry 3");
    // The slots came from entry 4. As soon as the first one changed to 3 they differed, which lit
    // CUSTOM, and the last change to 3 left it lit.
    EXPECT_EQ (rig.litPack(), IRSection::customEntry);
    // Lights another pack without running its click, so that the next choice can show that four
    // slots on their user files leave even a different pack alone.
    s.packButtons[1].setToggleState (true, juce::dontSendNotification);
    choose (0, IRSection::customEntry);
    EXPECT_EQ (rig.litPack(), 1);

    // The stock names by slot and pack.
    EXPECT_EQ (s.slotGroups[2][IRSection::partnerPack]->getName(), "F A R T_spc_M E   U P_ir4");
    EXPECT_EQ (s.slotGroups[1][0]->getName(), "C O L O S S A L_ir1");
    EXPECT_EQ (s.slotGroups[0][IRSection::customEntry]->getName(), "cab0_ir_button");
    // A slot's toggles share one radio group id. Were the id the same for two slots in one parent,
    // choosing an entry in one of them would switch off the choice in the other.
    EXPECT_EQ (s.slotGroups[3][0]->getRadioGroupId(), 1244);
}

TEST (TessaroImpulseResponseSection, APackClickSendsFourChoicesAgainEachTimeAndThePartnerLogoFades)
{
    CabinetRig rig;
    auto& s = rig.section;
    rig.editor.expand (s);

    click (s.packButtons[0]);
    // The pack click only posts the four slot clicks, so the log has to wait until they have run.
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 0 entry 0, slot 1 entry 0, slot 2 entry 0, slot 3 entry 0");
    EXPECT_EQ (rig.litPack(), 0);
    click (s.packButtons[0]);   // already lit: the same four choices again
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 0 entry 0, slot 1 entry 0, slot 2 entry 0, slot 3 entry 0");

    // CUSTOM reaches only the slots with a user file (the others' custom toggles are disabled).
    EXPECT_FALSE (s.packButtons[IRSection::customEntry].isEnabled());
    // One user file is enough to enable the CUSTOM pack. The load also selects the file in slot 1
    // while the others stay on entry 0, so the slots differ and CUSTOM lights without being
    // clicked.
    s.loadCustomImpulseResponse (1, writeWav ("packs", "one.wav", 0.1));
    rig.settle();
    EXPECT_TRUE (s.packButtons[IRSection::customEntry].isEnabled());
    EXPECT_EQ (rig.log.take(), "slot 1 file one.wav, slot 1 entry 3");
    EXPECT_EQ (rig.litPack(), IRSection::customEntry);
    click (s.packButtons[IRSection::customEntry]);
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 1 entry 3");

    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_FALSE (s.partnerLogo.isVisible());
    // The logo is checked before settle(), because the fade starts inside the click and pumping
    // messages first would let it run on.
    click (s.packButtons[IRSection::partnerPack]);
    EXPECT_TRUE (s.partnerLogo.isVisible());
    // Half of 255 is 127.5, so the stored byte gives either 127 / 255 = 0.498 or 128 / 255 =
    // 0.502. Both lie within the tolerance.
    EXPECT_NEAR (s.partnerLogo.getAlpha(), 0.5f, 0.003f);   // kept as a byte
    EXPECT_TRUE (animator.isAnimating (&s.partnerLogo));
    EXPECT_EQ (s.partnerLogo.getBounds(), s.pad.getBounds());
    // The logo lies exactly over the pad, so it has to let the mouse through or it would block the
    // pad while it fades.
    EXPECT_FALSE (s.partnerLogo.hitTest (10, 10));
    // Passing true jumps to the end of the animation, so the final alpha of 0 can be checked
    // without waiting for the fade.
    animator.cancelAnimation (&s.partnerLogo, true);
    EXPECT_FLOAT_EQ (s.partnerLogo.getAlpha(), 0.0f);
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 0 entry 4, slot 1 entry 4, slot 2 entry 4, slot 3 entry 4");
    EXPECT_EQ (rig.litPack(), IRSection::partnerPack);
}

TEST (TessaroImpulseResponseSection, SlotSwitchesReachThePadInItsCornerOrder)
{
    CabinetRig rig;
    auto& s = rig.section;
    for (const auto* id : { "irOn1", "irOn2", "irOn3", "irOn4" })
        rig.set (id, 1.0f);

    // The pad's corners are not in slot order: the first slot's switch is corner 3, and "irOn3"
    // below is corner 1. Starting with all four on makes each change visible as a single false.
    click (s.slotOnButtons[0]);
    EXPECT_EQ (rig.raw ("irOn1"), 0.0f);
    EXPECT_EQ (s.pad.cornerEnabled, (std::array<bool, 4> { true, true, true, false }));

    // From the host, as from a preset.
    rig.set ("irOn3", 0.0f);
    EXPECT_EQ (s.pad.cornerEnabled, (std::array<bool, 4> { true, false, true, false }));

    // The other controls.
    moveToTheOtherEnd (s.presenceKnob);
    // The third mode button sets the live mode and clears the flat one. The log at the end expects
    // a single "power amp" call for the knob and this click together.
    click (s.powerAmpModeButtons[2]);
    EXPECT_EQ (rig.raw ("powerampLive"), 1.0f);
    EXPECT_EQ (rig.raw ("powerampFlat"), 0.0f);
    rig.editor.expand (s);
    click (s.exportButton);
    EXPECT_EQ (rig.log.take(), "power amp, export");
}

TEST (TessaroImpulseResponseSection, UserFilesAreNamedListedInTheBackgroundAndSteppedThrough)
{
    CabinetRig rig;
    auto& s = rig.section;
    rig.editor.expand (s);

    // Each file tests one rule of the listing: "A" and "b" the order without regard to case, "c"
    // another sample rate, "long" the length limit, "broken" a WAV name without audio, and
    // "notes.txt" the extension.
    const auto b = writeWav ("irs/short", "b.wav", 0.25);
    writeWav ("irs/short", "A.wav", 0.5);
    writeWav ("irs/short", "c.wav", 0.1, 48000.0);
    writeWav ("irs/short", "long.wav", 2.0);
    writeNonAudio ("irs/short", "broken.wav");
    writeNonAudio ("irs/short", "notes.txt");

    EXPECT_FALSE (s.previousButtons[0].isVisible());   // no folder yet, even expanded
    // Name, folder, button and arrows are set inside this call, so they are checked before any
    // message is pumped. The listing has only been started by then, and the click that selects the
    // entry is still waiting.
    s.loadCustomImpulseResponse (0, b);
    EXPECT_EQ (s.userIrNames[0], "b");
    EXPECT_EQ (s.userIrFolders[0], b.getParentDirectory().getFullPathName());
    EXPECT_EQ (s.customIrButtons[0].getName(), "b_ir_button");
    EXPECT_TRUE (s.customIrButtons[0].isEnabled() && ! s.customIrButtons[1].isEnabled());
    EXPECT_TRUE (s.previousButtons[0].isVisible() && s.nextButtons[0].isVisible());
    EXPECT_TRUE (s.isListing());
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 0 file b.wav, slot 0 entry 3");
    EXPECT_TRUE (s.customIrButtons[0].getToggleState());

    // The slot's siblings: short files that open, sorted without regard to case; the browser
    // shows the same files in the folder's own order.
    EXPECT_EQ (s.slotFileLists[0].joinIntoString ("|"), "A.wav|b.wav|c.wav");
    EXPECT_EQ (s.slotFilePositions[0], 1);
    EXPECT_EQ (sorted (s.fileListModel.names).joinIntoString ("|"), "A.wav|b.wav|c.wav");
    EXPECT_EQ (s.fileListModel.folder, s.userIrFolders[0]);
    EXPECT_FALSE (s.dropHint.isVisible());
    EXPECT_EQ (s.fileList.getModel(), &s.fileListModel);

    // The list is A, b, c and the slot stands on b: next gives c, the following next wraps to A,
    // and previous wraps back to c.
    click (s.nextButtons[0]);
    EXPECT_EQ (s.userIrNames[0], "c.wav");
    click (s.nextButtons[0]);
    EXPECT_EQ (s.userIrNames[0], "A.wav");
    click (s.previousButtons[0]);
    // The steps log files only. The slot is already on its user file, and the settle() further
    // down brings no entry choice either.
    EXPECT_EQ (rig.log.take(), "slot 0 file c.wav, slot 0 file A.wav, slot 0 file c.wav");
    EXPECT_EQ (s.customIrButtons[0].getName(), "c.wav_ir_button");

    // A refused file changes nothing.
    rig.accept = false;
    click (s.nextButtons[0]);
    // A refused first load is the second half of this check: slot 2 had no file before and must
    // not keep the name of the refused one.
    s.loadCustomImpulseResponse (2, b);
    EXPECT_EQ (rig.log.take(), "slot 0 file A.wav, slot 2 file b.wav");
    EXPECT_EQ (s.userIrNames[0], "c.wav");
    EXPECT_TRUE (s.userIrNames[2].isEmpty());
    rig.accept = true;

    // Unreadable and missing files reach no hook.
    s.loadCustomImpulseResponse (1, b.getSiblingFile ("broken.wav"));
    s.loadCustomImpulseResponse (1, b.getSiblingFile ("gone.wav"));
    // A folder is turned away like a broken or missing file, before the hook is asked.
    s.loadCustomImpulseResponse (1, b.getParentDirectory());
    rig.settle();
    EXPECT_EQ (rig.log.take(), "");
    EXPECT_TRUE (s.userIrNames[1].isEmpty());

    // A long file chosen directly is taken (only the browser and the siblings skip it).
    s.loadCustomImpulseResponse (1, b.getSiblingFile ("long.wav"));
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 1 file long.wav, slot 1 entry 3");
    // The long file is missing from its own sibling list, so it has no position there and 0 is
    // kept instead.
    EXPECT_EQ (s.slotFilePositions[1], 0);
}

TEST (TessaroImpulseResponseSection, DisplayNamesComeFromTheFileAndTheToggleShowsThemUpToTheFirstDot)
{
    CabinetRig rig;
    auto& s = rig.section;
    rig.editor.expand (s);

    struct Case
    {
        const char *fileName, *displayName;
    };
    // Only a final ".wav" in either case is dropped, so "Big Cab.new.wav" keeps ".new". A file
    // called just ".wav" has nothing in front of the extension and keeps its whole name.
    for (const auto& c : { Case { "Big Cab.new.wav", "Big Cab.new" }, Case { "plain", "plain" }, Case { ".wav", ".wav" },
                           Case { "x.WAV", "x" } })
        EXPECT_EQ (userFileDisplayName (juce::File ("/irs/" + juce::String (c.fileName))), c.displayName) << c.fileName;
    EXPECT_EQ (nameBeforeWavExtension ("Big Cab.new.wav"), "Big Cab.new");
    EXPECT_EQ (nameBeforeWavExtension ("x.WAV"), "x");
    EXPECT_EQ (nameBeforeWavExtension ("no extension"), "no extension");

    s.loadCustomImpulseResponse (2, writeWav ("irs/names", "Big Cab.new.wav", 0.1));
    rig.settle();
    EXPECT_EQ (s.userIrNames[2], "Big Cab.new");

    // Drawn as "Big Cab".
    auto& toggle = s.customIrButtons[2];
    const auto shown = paintComponent (toggle, juce::Colours::black);
    nameButton (toggle, "Big Cab_ir_button");
    // The button was first painted under its full name and is now painted under the shortened one.
    // Equal pixels prove that the drawing stops at the first dot while the stored name keeps the
    // rest.
    EXPECT_TRUE (samePixels (shown, paintComponent (toggle, juce::Colours::black)));
    // Puts back the name that belongs to the loaded file.
    nameButton (toggle, "Big Cab.new_ir_button");
}

TEST (TessaroImpulseResponseSection, TheBrowserTakesFoldersTheSlotsTakeWavFilesAndRows)
{
    CabinetRig rig;
    auto& s = rig.section;
    rig.editor.expand (s);

    const auto shortFile = writeWav ("irs/browse", "short.wav", 0.3);
    const auto longOnly = writeWav ("irs/long", "long.wav", 2.5).getParentDirectory();
    writeWav ("irs/long", "longer.wav", 3.0);

    auto& slotTarget = s.slotTargets[1];
    // The two kinds of target split the drags between them: a slot takes a WAV file and refuses a
    // folder, and the browser does the opposite.
    EXPECT_TRUE (slotTarget.isInterestedInFileDrag ({ shortFile.getFullPathName() }));
    EXPECT_FALSE (slotTarget.isInterestedInFileDrag ({ longOnly.getFullPathName() }));
    EXPECT_TRUE (s.folderTarget.isInterestedInFileDrag ({ longOnly.getFullPathName() }));
    EXPECT_FALSE (s.folderTarget.isInterestedInFileDrag ({ shortFile.getFullPathName() }));

    // A folder of long files only: the hint stays.
    s.folderTarget.filesDropped ({ longOnly.getFullPathName() }, 10, 10);
    rig.settle();
    EXPECT_EQ (s.fileListModel.getNumRows(), 0);
    EXPECT_TRUE (s.dropHint.isVisible());
    EXPECT_TRUE (s.dropHint.showHint);

    // A folder restored from a state that no longer exists lists nothing.
    s.showFolder (nimbral::test::testHome().getChildFile ("vanished"));
    rig.settle();
    EXPECT_EQ (s.fileListModel.getNumRows(), 0);

    // One short file: the hint goes; its row dragged onto slot 2 hands that slot the file.
    s.folderTarget.filesDropped ({ shortFile.getParentDirectory().getFullPathName() }, 10, 10);
    rig.settle();
    // An assertion and not an expectation, because the lines below read row 0.
    ASSERT_EQ (s.fileListModel.getNumRows(), 1);
    EXPECT_FALSE (s.dropHint.isVisible());
    juce::SparseSet<int> rows;
    // A JUCE range leaves out its end, so { 0, 1 } selects row 0 alone.
    rows.addRange ({ 0, 1 });
    // A dragged row is described by the full path of its file, which is all the slot needs to load
    // it. The details built from it stand for a drag that starts in the browser's list.
    const auto description = s.fileListModel.getDragSourceDescription (rows);
    EXPECT_EQ (description.toString(), shortFile.getFullPathName());
    const juce::DragAndDropTarget::SourceDetails details (description, &s.fileList, { 5, 5 });
    EXPECT_TRUE (slotTarget.isInterestedInDragSource (details));
    // The drop takes the same way as any other load, file hook first and then the posted choice.
    // The target has index 1, so the "slot 2" of the comment above is logged as "slot 1".
    slotTarget.itemDropped (details);
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 1 file short.wav, slot 1 entry 3");

    // A file dropped from the desktop onto slot 4.
    s.slotTargets[3].filesDropped ({ shortFile.getFullPathName() }, 5, 5);
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 3 file short.wav, slot 3 entry 3");

    // Rows paint their names; the selected one over a shade.
    juce::Image row (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (row);
        // The image starts out transparent, so whatever the row paints counts as ink. The block
        // ends the Graphics object before the pixels are read.
        s.fileListModel.paintListBoxItem (0, g, 200, 20, true);
    }
    EXPECT_FALSE (nimbral::test::inkBounds (row, { 0, 0, 200, 20 }, juce::Colours::transparentBlack).isEmpty());
}

TEST (TessaroImpulseResponseSection, ChooserStartFolderAndTheEditorsRefreshOfUserFiles)
{
    CabinetRig rig;
    auto& s = rig.section;

    // No slot has a folder yet, so the chooser falls back to Documents.
    EXPECT_EQ (s.chooserStartFolder (2), nimbral::test::testDocuments());
    const auto folderD = writeWav ("D", "d.wav", 0.1).getParentDirectory();
    const auto folderE = writeWav ("E", "e.wav", 0.1).getParentDirectory();
    s.loadCustomImpulseResponse (0, folderD.getChildFile ("d.wav"));
    EXPECT_EQ (s.chooserStartFolder (2), folderD);
    s.loadCustomImpulseResponse (1, folderE.getChildFile ("e.wav"));
    EXPECT_EQ (s.chooserStartFolder (2), folderE);   // the highest other slot with a folder
    EXPECT_EQ (s.chooserStartFolder (0), folderD);   // a slot's own folder first
    rig.settle();
    rig.log.take();

    // A refresh from a state: every slot's toggle follows (also those without a file now),
    // siblings and browser follow the stored folders; a folder that has gone lists nothing.
    s.showUserFiles ({ "", "", "d", "x" },
                     { "", "", folderD.getFullPathName(), nimbral::test::testHome().getChildFile ("gone").getFullPathName() });
    rig.settle();
    // Slot 0 had "d.wav" before the refresh. The empty name must clear its button and disable it,
    // or the old file would still seem to be available.
    EXPECT_EQ (s.customIrButtons[0].getName(), "C U S T O M_ir_button");
    EXPECT_FALSE (s.customIrButtons[0].isEnabled());
    EXPECT_EQ (s.customIrButtons[2].getName(), "d_ir_button");
    EXPECT_EQ (s.slotFileLists[2].joinIntoString ("|"), "d.wav");
    EXPECT_TRUE (s.slotFileLists[3].isEmpty());
    // Slot 3's folder is stored too but no longer exists, so the browser shows the folder of slot
    // 2.
    EXPECT_EQ (s.fileListModel.folder, folderD.getFullPathName());
    EXPECT_EQ (s.fileListModel.names.joinIntoString ("|"), "d.wav");
    EXPECT_TRUE (s.packButtons[IRSection::customEntry].isEnabled());

    // Stored entries out of range are ignored.
    s.selectSlotEntry (0, 7);
    s.selectSlotEntry (5, 0);
    // Of the three calls only this one lies within slots 0 to 3 and entries 0 to 4. Entry 7 and
    // slot 5 must be dropped before they are used as an index.
    s.selectSlotEntry (1, 2);
    rig.settle();
    EXPECT_EQ (rig.log.take(), "slot 1 entry 2");
    EXPECT_EQ (rig.log.take(), "");
}

TEST (TessaroImpulseResponseSection, CollapsedAndExpandedLayouts)
{
    CabinetRig rig;
    auto& s = rig.section;

    // 415 x 321: k = 80.25, c_x = 283.5.
    EXPECT_EQ (s.resonanceKnob.getBounds(), rect (8, 56, 80, 80));
    EXPECT_EQ (s.presenceKnob.getBounds(), rect (94, 56, 80, 80));
    // Centred under the two upper knobs: they reach from 8 to 94 + 80 = 174, whose middle is 91,
    // and 51 + 40 = 91 as well.
    EXPECT_EQ (s.hotKnob.getBounds(), rect (51, 152, 80, 80));
    // The pad is centred on c_x: 174 + 218 / 2 = 283.
    EXPECT_EQ (s.pad.getBounds(), rect (174, 57, 218, 218));
    EXPECT_EQ (s.slotOnButtons[0].getBounds(), rect (167, 51, 70, 35));
    EXPECT_EQ (s.slotOnButtons[2].getBounds(), rect (328, 247, 70, 35));
    EXPECT_EQ (s.irOnButton.getBounds(), rect (336, 283, 60, 28));
    EXPECT_EQ (s.powerAmpModeButtons[1].getBounds(), rect (91, 283, 86, 28));
    EXPECT_FALSE (s.folderTarget.isVisible() || s.packButtons[0].isVisible() || s.externalButtons[0].isVisible());

    rig.editor.expand (s);
    // 1245 x 595: P = 357 (0.6 h), p_x = 678.125, p_y = 83.3, H = 23.8.
    EXPECT_EQ (s.pad.getBounds(), rect (678, 83, 357, 357));
    EXPECT_EQ (s.folderTarget.getBounds(), rect (29, 71, 435, 267));
    // Bounds are relative to the parent, so an origin of 0, 0 with the same size means that the
    // list fills the folder target.
    EXPECT_EQ (s.fileList.getBounds(), rect (0, 0, 435, 267));
    EXPECT_EQ (s.slotTargets[0].getBounds(), rect (560, 80, 92, 126));
    // The lower targets are 12 pixels taller than the upper ones, 138 against 126, which leaves
    // room for the taller toggle checked below (0.5 H = 11.9).
    EXPECT_EQ (s.slotTargets[2].getBounds(), rect (1064, 286, 92, 138));
    // The lower row's fourth stock toggle is taller and its custom toggle lower by 0.5 H.
    EXPECT_EQ (s.slotGroups[0][IRSection::partnerPack]->getHeight(), 23);
    // H = 23.8 gives 23 in the upper row, and 1.5 x 23.8 = 35.7 gives 35 in the lower one.
    EXPECT_EQ (s.slotGroups[2][IRSection::partnerPack]->getHeight(), 35);
    EXPECT_EQ (s.slotGroups[2][IRSection::customEntry]->getY() - s.slotGroups[0][IRSection::customEntry]->getY(), 12);
    EXPECT_EQ (s.packButtons[IRSection::partnerPack].getHeight(), 53);
    EXPECT_LT (s.packButtons[IRSection::partnerPack].getX(), s.packButtons[IRSection::customEntry].getX());
    EXPECT_TRUE (s.folderTarget.isVisible() && s.packButtons[0].isVisible() && s.exportButton.isVisible());
    EXPECT_FALSE (s.previousButtons[0].isVisible());   // no user folder
    EXPECT_EQ (s.partnerLabels[0].findColour (juce::Label::textColourId), s.palette->mutedText);

    // The pad is 0.6 h wide above w / h = 0.6 / 0.35, else 0.35 w.
    s.setBounds (0, 0, 900, 600);
    // The limit 0.6 / 0.35 is about 1.714. 900 / 600 = 1.5 lies below it, so the width decides:
    // 0.35 x 900 = 315.
    EXPECT_EQ (s.pad.getWidth(), 315);
    s.setBounds (0, 0, 1100, 600);
    // 1100 / 600 = 1.83 lies above the limit, so the height decides: 0.6 x 600 = 360.
    EXPECT_EQ (s.pad.getWidth(), 360);
}

//==============================================================================
TEST (TessaroSectionSnapshots, ModulationTimeAndCabinetCollapsedAndExpanded)
{
    snapshotBothStates<ModFXSection> (modulationPlace, "modulation", [] (auto& rig)
    {
        // Two effects are set on and the phaser keeps its default.
        rig.set ("chorusOn", 1.0f);
        rig.set ("flangerOn", 1.0f);
        rig.section.connectCallbacks();
    });
    snapshotBothStates<TimeFXSection> (timePlace, "time", [] (auto& rig)
    {
        rig.set ("delayOn", 1.0f);
        rig.set ("reverbOn", 1.0f);
        rig.set ("reverbMode", 1.0f);
        rig.section.connectCallbacks();
        rig.section.delayTypeButtons[0].setToggleState (true, juce::dontSendNotification);
        // The test home is an existing folder, so the picture has a user file's name and a folder
        // to step through without loading any audio.
        rig.section.setReverbImpulseResponseFile ("Hall", nimbral::test::testHome().getFullPathName());
    });
    snapshotBothStates<IRSection> (impulseResponsePlace, "cabinet", [] (auto& rig)
    {
        rig.section.connectCallbacks();
        rig.section.updatePadSlotSwitches();
        rig.section.showUserFiles ({ "Room", "", "", "" }, { nimbral::test::testHome().getFullPathName(), "", "", "" });
        // Lit without a notification, so the picture shows a choice although no click has run.
        rig.section.stockIrButtons[0].setToggleState (true, juce::dontSendNotification);
        rig.section.packButtons[0].setToggleState (true, juce::dontSendNotification);
        // The folder is listed in the background, so the picture has to wait for it or its content
        // would depend on timing.
        waitForListings (rig.section);
    });
}

//==============================================================================
namespace
{
/** Clicks every button (but the file choosers') and moves every slider of a component tree;
    the clicks arrive with the messages pumped after them. */
void operateEveryControl (juce::Component& parent, bool top = true)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // These buttons would open a file chooser, which a headless run cannot answer.
            if (! button->getName().startsWith ("external"))
            {
                // Two clicks take a toggle to its other state and back. triggerClick() only posts
                // the click, so nothing happens until messages are pumped.
                button->triggerClick();
                button->triggerClick();
            }
            continue;
        }
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            moveToTheOtherEnd (*slider);
            continue;
        }
        operateEveryControl (*child, false);
    }
    // Only the outermost call pumps, after the whole tree has been walked. The posted clicks then
    // run while the section still exists.
    if (top)
        nimbral::test::pumpMessages (10);
}

template <typename SectionType>
void operateWithEmptyHooks (const SectionPlace& place)
{
    SCOPED_TRACE (place.name);
    SectionRig<SectionType> rig (place);
    rig.section.connectCallbacks();
    // The first round runs collapsed and the second expanded, and a third follows after collapsing
    // again. There are no expectations: the test passes if each control copes without a hook,
    // since calling an empty std::function throws.
    for (bool expanded : { false, true })
    {
        if (expanded)
            rig.editor.expand (rig.section);
        operateEveryControl (rig.section);
    }
    rig.editor.collapse (rig.section);
    operateEveryControl (rig.section);
}
}

TEST (TessaroSectionHooks, EveryControlOfEverySectionWorksWhileItsHooksAreEmpty)
{
    operateWithEmptyHooks<InputSection> (inputPlace);
    operateWithEmptyHooks<PreampSection> (preampPlace);
    operateWithEmptyHooks<EQSection> (equaliserPlace);
    operateWithEmptyHooks<ModFXSection> (modulationPlace);
    operateWithEmptyHooks<TimeFXSection> (timePlace);
    operateWithEmptyHooks<IRSection> (impulseResponsePlace);
    operateWithEmptyHooks<OutputSection> (outputPlace);

    // The top bar is given its bounds here directly and gets a single round, as it is not expanded
    // or collapsed.
    EditorStandIn editor;
    TopSection bar;
    editor.addAndMakeVisible (bar);
    bar.setBounds (0, 5, 1750, 28);
    bar.connectCallbacks();
    operateEveryControl (bar);

    EQSection equaliser;
    equaliser.toneMatchPanel.connectCallbacks();
    // The panel is put into its matched state first, and its controls are then operated on their
    // own, outside any editor.
    equaliser.toneMatchPanel.setMatched (true);
    operateEveryControl (equaliser.toneMatchPanel);
}
