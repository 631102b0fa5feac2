/*
 * Builds, binds and lays out two effect sections: three modulation effects in equal columns, and
 * delay/echo beside a reverb that is either algorithmic or driven by an impulse response file.
 * Constructors name the controls and collect those of the expanded view; connectCallbacks then
 * installs the handlers and ends with a refresh. Toggle states are the shared source of truth:
 * enablement, caption colours and the choice between overlapping knobs are derived from them.
 * Changes leave through hooks, and a newly picked impulse response file is offered to its hook
 * before the section records it.
 */
#include "products/tessaro/editor/TessaroEffectSections.h"

namespace tessaro
{
namespace
{
void rotary (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

void captionText (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
}

/** Wraps a list position by one step forward or back. */
int stepped (int position, int count, bool forward)
{
    // Adding count before the second modulo keeps a backward step from going negative, since %
    // keeps the sign in C++. With count 5, stepping back from 0 gives (-1 % 5 + 5) % 5 = 4, and
    // forward from 4 gives 0. count must not be zero.
    return ((position + (forward ? 1 : -1)) % count + count) % count;
}

constexpr int captionAboveMix = 10, captionUnderKnob = 12, captionOnBottom = 11;
}

//==============================================================================
ModFXSection::ModFXSection()
{
    // Both name tables are indexed by column, so their order has to match the rows in
    // createExpandedControls and parameterBindings: flanger, chorus, phaser.
    static constexpr std::array<const char*, numColumns> switchNames { "FLANGER_fx_button_1", "CHORUS_fx_button_2",
                                                                       "PHASER_fx_button_3" };
    static constexpr std::array<const char*, numColumns> mixNames { "fx_flanger_mix", "fx_chorus_mix", "fx_phaser_mix" };

    for (int c = 0; c < numColumns; ++c)
    {
        auto& effectSwitch = effectSwitches[(size_t) c];
        addAndMakeVisible (effectSwitch);
        nameButton (effectSwitch, switchNames[(size_t) c]);
        nameButton (syncButtons[(size_t) c], "SYNC_secondary_color");

        auto& mix = mixSliders[(size_t) c];
        addAndMakeVisible (mix);
        mix.setName (mixNames[(size_t) c]);
        mix.setSliderStyle (juce::Slider::LinearVertical);

        captionText (mixCaptions[(size_t) c], "MIX");
    }

    // createExpandedControls fills expandedOnlyControls, so it comes before addExpandedControls.
    // The call is made from a constructor and therefore runs this class's own version, even if a
    // subclass overrides it.
    createExpandedControls();
    addExpandedControls();
    updateEnablement();
    addBaseControls();
}

// Collects what only the expanded view shows. It appends to expandedOnlyControls without clearing
// it, so a second call would list every control twice.
void ModFXSection::createExpandedControls()
{
    for (int c = 0; c < numColumns; ++c)
        for (int k : { timeKnob, depthKnob, rateKnob, feedbackKnob })
        {
            auto& knob = knobs[(size_t) c][(size_t) k];
            expandedOnlyControls.add (&knob);
            rotary (knob);
            // Five knobs share four captions. The note knob has none because it lies on the rate
            // knob's place, so feedback, which follows it in knob order, takes caption 3 instead
            // of its own index.
            expandedOnlyControls.add (&knobCaptions[(size_t) c][(size_t) (k == feedbackKnob ? 3 : k)]);
        }

    for (int c = 0; c < numColumns; ++c)
    {
        rotary (knobs[(size_t) c][noteKnob]);
        expandedOnlyControls.add (&knobs[(size_t) c][noteKnob]);
    }
    for (auto& sync : syncButtons)
        expandedOnlyControls.add (&sync);
    // Only the expanded layout places the mix captions.
    for (auto& caption : mixCaptions)
        expandedOnlyControls.add (&caption);

    // Each row follows the knob index order, with note before feedback. The loop below assigns by
    // position, so a swapped entry would give a knob its neighbour's name.
    static constexpr const char* names[numColumns][numKnobs] = {
        { "fx_flangerTime_adsr", "fx_flangerDepth_no_unit_long", "fx_flangerRate_lfo_long", "fx_flangerNote_notes_bars",
          "fx_flangerFeedback_no_unit_long" },
        { "fx_chorusTime_adsr", "fx_chorusDepth_no_unit_long", "fx_chorusRate_lfo_long", "fx_chorusNote_notes",
          "fx_chorusFeedback_no_unit_long" },
        { "fx_phaserCenter_lfo", "fx_phaserDepth_no_unit_long", "fx_phaserRate_lfo_superlong", "fx_phaserNote_notes_bars",
          "fx_phaserFeedback_no_unit_long" },
    };
    for (int c = 0; c < numColumns; ++c)
    {
        for (int k = 0; k < numKnobs; ++k)
            knobs[(size_t) c][(size_t) k].setName (names[c][k]);

        // The third column's first knob is bound to "phaserCenter" and not to a time, hence the
        // different caption. These four entries use caption order, which leaves out the note knob.
        const char* captions[4] = { c == 2 ? "CENTER" : "TIME", "DEPTH", "RATE", "FEEDBACK" };
        for (int i = 0; i < 4; ++i)
            captionText (knobCaptions[(size_t) c][(size_t) i], captions[i]);
    }
}

ParameterBindings ModFXSection::parameterBindings()
{
    // Per column: the five knobs in knob order, then the switch, the mix and SYNC.
    static constexpr const char* ids[numColumns][numKnobs + 3] = {
        { "flangerTime", "flangerDepth", "flangerRate", "flangerRateNote", "flangerFeedback", "flangerOn", "flangerMix",
          "flangerRateMode" },
        { "chorusTime", "chorusDepth", "chorusRate", "chorusRateNote", "chorusFeedback", "chorusOn", "chorusMix",
          "chorusRateMode" },
        { "phaserCenter", "phaserDepth", "phaserRate", "phaserRateNote", "phaserFeedback", "phaserOn", "phaserMix",
          "phaserRateMode" },
    };

    // The section's own switch goes first and belongs to no column; each column then adds eight
    // entries, giving 25 in all.
    ParameterBindings bindings { { &standbyButton, "modFXSectionOn" } };
    for (size_t c = 0; c < (size_t) numColumns; ++c)
    {
        for (size_t k = 0; k < (size_t) numKnobs; ++k)
            bindings.push_back ({ &knobs[c][k], ids[c][k] });
        // The three entries after the knobs are found by their offset from numKnobs. For column 1
        // that is ids[1][5] = "chorusOn", then "chorusMix" at 6 and "chorusRateMode" at 7, so
        // adding a knob shifts them along with the table.
        bindings.push_back ({ &effectSwitches[c], ids[c][numKnobs] });
        bindings.push_back ({ &mixSliders[c], ids[c][numKnobs + 1] });
        bindings.push_back ({ &syncButtons[c], ids[c][numKnobs + 2] });
    }
    return bindings;
}

// Maps a column to its hook. Column 0 is the flanger, 1 the chorus, and every other value falls
// through to the phaser, so callers must pass a valid column.
const std::function<void()>& ModFXSection::hookOf (int column) const
{
    return column == 0 ? onFlangerChanged : (column == 1 ? onChorusChanged : onPhaserChanged);
}

// Installs one handler per control; assigning onClick or onValueChange again replaces the handler
// set here. The lambdas look the hook up when they run, so a hook exchanged later takes effect
// without connecting again.
void ModFXSection::connectCallbacks()
{
    for (int c = 0; c < numColumns; ++c)
    {
        // An effect switch only refreshes the view here; unlike SYNC, the knobs and the mix, it
        // runs no hook.
        effectSwitches[(size_t) c].onClick = [this] { refreshControls(); };
        syncButtons[(size_t) c].onClick = [this, c]
        {
            // The rate and note knobs are swapped before the hook runs, so the hook finds the
            // section already showing the new mode.
            updateRateControls (c);
            callHook (hookOf (c));
        };
        for (auto& knob : knobs[(size_t) c])
            knob.onValueChange = [this, c] { callHook (hookOf (c)); };
        mixSliders[(size_t) c].onValueChange = [this, c] { callHook (hookOf (c)); };
    }

    refreshControls();
}

// Everything in a column except its effect switch follows that switch, which stays enabled so the
// effect can be turned on again. Only enablement changes here; whether rate or note is visible is
// left to updateRateControls.
void ModFXSection::updateEnablement()
{
    for (size_t c = 0; c < (size_t) numColumns; ++c)
    {
        const bool on = effectSwitches[c].getToggleState();
        syncButtons[c].setEnabled (on);
        for (auto& knob : knobs[c])
            knob.setEnabled (on);
        for (auto& caption : knobCaptions[c])
            caption.setEnabled (on);
        mixSliders[c].setEnabled (on);
        mixCaptions[c].setEnabled (on);
    }
}

void ModFXSection::refreshControls()
{
    // Enablement is set before the captions are coloured, so colourCaption meets each caption in
    // its new state.
    updateEnablement();
    for (auto& column : knobCaptions)
        for (auto& caption : column)
            colourCaption (caption);
    repaint();
}

void ModFXSection::updateRateControls (int column)
{
    // In the compact view the knobs must stay hidden, and setVisible (true) would bring one of
    // them up there. The range test accepts columns 0 to 2 and ignores anything else.
    if (! expanded || ! juce::isPositiveAndBelow (column, numColumns))
        return;

    // Rate and note occupy the same rectangle, so exactly one of them is visible: note while SYNC
    // is on, rate otherwise.
    const bool sync = syncButtons[(size_t) column].getToggleState();
    knobs[(size_t) column][rateKnob].setVisible (! sync);
    knobs[(size_t) column][noteKnob].setVisible (sync);
}

void ModFXSection::expandedHook()
{
    // Showing the whole expanded set would leave rate and note on top of each other, so each
    // column's pair is settled again here.
    for (int c = 0; c < numColumns; ++c)
        updateRateControls (c);
}

void ModFXSection::layoutMainControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Each column is 0.33 of the width, leaving 1 percent free at the right. At W = 300 the
    // columns start at 0, 99 and 198, and the middle one has its centre at 148.5.
    const auto b = 0.33f * W;

    for (int c = 0; c < numColumns; ++c)
    {
        const auto x0 = (float) c * b;
        // The switch is 2.3 times as wide as high, and subtracting 1.15 heights centres it in the
        // column. At H = 200 it is 24 high with its top at 70 - 24 - 5.6 = 40.4.
        effectSwitches[(size_t) c].setBounds (
            truncatedBounds (x0 + 0.5f * b - 1.15f * 0.12f * H, 0.35f * H - 0.12f * H - 0.028f * H, 2.3f * 0.12f * H, 0.12f * H));
        // The slider's height comes from the width, not the height: 0.3528 W is 1.8 times its own
        // width of 0.196 W. Starting at 0.43 H, it stays inside the section while W is at most
        // about 1.61 H.
        mixSliders[(size_t) c].setBounds (truncatedBounds (x0 + 0.5f * b - 0.098f * W, 0.08f * H + 0.35f * H, 0.196f * W, 0.3528f * W));
    }
}

void ModFXSection::layoutExpandedControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // b is the column width, t the top of the knob area, e the switch height, g the mix slider's
    // height and k the knob's side. All but b scale with the height, so knobs stay square at any
    // width.
    const auto b = 0.33f * W, t = 0.25f * H, e = 0.084f * H, g = 0.209f * H, k = 0.176f * H;
    const auto u = (int) (0.04f * H);
    // Left edges as fractions of the column width, measured from the column's centre. With the
    // tops in knobY they form a zigzag: time and rate on the left, depth and feedback lower on the
    // right. At W = 1200, H = 400 the first time knob lands at x = 198 - 146.52 = 51.48, y = 100 +
    // 11 = 111.
    static constexpr std::array<float, 4> knobX { -0.37f, -0.05f, -0.37f, -0.05f };
    static constexpr std::array<float, 4> knobY { 0.0275f, 0.17875f, 0.31625f, 0.4675f };
    // Translates caption order into knob indices, skipping the note knob; position i therefore
    // serves knobX, knobY and knobCaptions alike.
    static constexpr std::array<int, 4> knobAt { timeKnob, depthKnob, rateKnob, feedbackKnob };

    for (size_t c = 0; c < (size_t) numColumns; ++c)
    {
        const auto x0 = (float) c * b;
        effectSwitches[c].setBounds (truncatedBounds (x0 + 0.5f * b - 1.15f * e, t - e - 0.028f * H, 2.3f * e, e));
        // Centres the slider vertically in a band 0.55 H high that begins at t, and keeps it at
        // the right side of the column, clear of the knobs.
        mixSliders[c].setBounds (truncatedBounds (x0 + b - 0.66f * g, t + 0.5f * (0.55f * H - g), 0.55f * g, g));
        placeCaption (mixCaptions[c], mixSliders[c], captionAboveMix, u);

        for (size_t i = 0; i < knobAt.size(); ++i)
        {
            auto& knob = knobs[c][(size_t) knobAt[i]];
            knob.setBounds (truncatedBounds (x0 + 0.5f * b + knobX[i] * b, t + knobY[i] * H, k, k));
            placeCaption (knobCaptions[c][i], knob, captionUnderKnob, u);
        }

        auto& note = knobs[c][noteKnob];
        // This copies the rate knob's bounds, so it must follow the loop that sets them. SYNC is
        // then placed from the copied bounds, centred on the knob with its bottom edge on the
        // knob's top.
        note.setBounds (knobs[c][rateKnob].getBounds());
        const auto noteBounds = note.getBounds().toFloat();
        syncButtons[c].setBounds (truncatedBounds (noteBounds.getCentreX() - 0.055f * H, noteBounds.getY() - 0.05f * H,
                                                   0.11f * H, 0.05f * H));
    }
}

//==============================================================================
TimeFXSection::TimeFXSection (bool hostIsFlStudio)
    : showsFlStudioNotice (hostIsFlStudio),
      mainControls { &delaySwitch, &reverbSwitch, &echoButton, &delayButton, &classicButton, &convButton },
      rotaryKnobs { &echoTime, &echoNote, &echoFeedback, &echoSpace, &delayTime, &slapbackTime, &delayNote, &delayFeedback,
                    &reverbSize, &reverbWidth, &reverbDamping },
      expandedList { &echoTimeCaption, &echoFeedbackCaption, &echoSpaceCaption, &echoTime, &echoNote, &echoFeedback,
                     &echoSpace, &delayTypeButtons[0], &delayTypeButtons[1], &delayTypeButtons[2], &delayTimeCaption,
                     &delayFeedbackCaption, &slapbackTime, &delayTime, &delayNote, &delayFeedback, &sizeCaption,
                     &widthCaption, &dampingCaption, &reverbSize, &reverbWidth, &reverbDamping, &reverbList, &fileButton,
                     &reverbDropTarget },
      echoGroup { &echoSync, &echoTime, &echoNote, &echoFeedback, &echoSpace, &echoTimeCaption, &echoFeedbackCaption,
                  &echoSpaceCaption },
      delayGroup { &delayTypeButtons[0], &delayTypeButtons[1], &delayTypeButtons[2], &delaySync, &slapbackTime, &delayTime,
                   &delayNote, &delayFeedback, &delayTimeCaption, &delayFeedbackCaption },
      algorithmicGroup { &reverbSize, &reverbWidth, &reverbDamping, &sizeCaption, &widthCaption, &dampingCaption },
      convolutionGroup { &reverbList, &fileButton, &externalButton, &reverbDropTarget, &previousButton, &nextButton },
      knobCaptions { &echoTimeCaption, &echoFeedbackCaption, &echoSpaceCaption, &delayTimeCaption, &delayFeedbackCaption,
                     &sizeCaption, &widthCaption, &dampingCaption }
{
    // Three independent radio groups: echo or delay, classic or convolution, and the delay type.
    // JUCE applies a group among buttons of the same parent, so all members of a group have to
    // stay direct children of one component.
    echoButton.setRadioGroupId (delayModeRadioGroup);
    delayButton.setRadioGroupId (delayModeRadioGroup);
    classicButton.setRadioGroupId (reverbModeRadioGroup);
    convButton.setRadioGroupId (reverbModeRadioGroup);
    for (auto& type : delayTypeButtons)
        type.setRadioGroupId (delayTypeRadioGroup);

    nameControls();
    createCaptions();

    // These six buttons and the two mix sliders belong to both views, so they are made visible
    // directly and stay out of expandedOnlyControls.
    for (auto* control : mainControls)
        addAndMakeVisible (control);
    for (auto* mix : { &delayMix, &reverbMix })
    {
        addAndMakeVisible (mix);
        mix->setSliderStyle (juce::Slider::LinearVertical);
    }

    createExpandedControls();
    addExpandedControls();
    // The constructor settles enablement only. refreshControls also reads the palette for colours
    // and is left to connectCallbacks and later refreshes.
    updateEnablement();
    addBaseControls();
}

TimeFXSection::~TimeFXSection()
{
    // Undoes the addListener of createReverbImpulseResponseControls. The destructor body runs
    // before the members are destroyed, so the list still exists at this point.
    reverbList.removeListener (this);
}

void TimeFXSection::nameControls()
{
    nameButton (delaySwitch, "DELAY_fx_button_2");
    nameButton (reverbSwitch, "REVERB_fx_button_3");
    nameButton (echoButton, "E C H O_secondary_color");
    nameButton (delayButton, "D E L A Y_secondary_color");
    nameButton (classicButton, "C L A S S I C_secondary_color");
    nameButton (convButton, "C O N V_secondary_color");
    delayMix.setName ("fx_delay_mix");
    reverbMix.setName ("fx_reverb_mix");
    nameButton (echoSync, "SYNC_secondary_color");
    echoTime.setName ("fx_echoTime_adsr");
    echoNote.setName ("fx_echoNote_notes");
    echoFeedback.setName ("fx_echoFeedback_no_unit_long");
    echoSpace.setName ("fx_echoSpace_no_unit_long");
    nameButton (delayTypeButtons[0], "CLASSIC_secondary_color");
    nameButton (delayTypeButtons[1], "SLAPBACK_secondary_color");
    nameButton (delayTypeButtons[2], "PING PONG_secondary_color");
    nameButton (delaySync, "SYNC_secondary_color");
    slapbackTime.setName ("fx_delayTime_adsr");
    delayTime.setName ("fx_delayTime_adsr");
    delayNote.setName ("fx_delayNote_notes");
    delayFeedback.setName ("fx_delayFeedback_no_unit_long");
    reverbSize.setName ("fx_algorithmReverbSize_no_unit_long");
    reverbWidth.setName ("fx_algorithmReverbWidth_no_unit_long");
    reverbDamping.setName ("fx_algorithmReverbDamping_no_unit_long");
    // This name holds only until updateExternalButton runs, which replaces it with the loaded
    // file's name or with C U S T O M.
    nameButton (externalButton, "E X T E R N A L");
    nameButton (fileButton, "external_fx");
    nameButton (previousButton, "switch_previous");
    nameButton (nextButton, "switch_next");
}

void TimeFXSection::createCaptions()
{
    captionText (delayMixCaption, "MIX");
    captionText (reverbMixCaption, "MIX");
    captionText (echoTimeCaption, "TIME");
    captionText (echoFeedbackCaption, "FEEDBACK");
    captionText (echoSpaceCaption, "SPACE");
    captionText (delayTimeCaption, "TIME");
    captionText (delayFeedbackCaption, "FEEDBACK");
    captionText (sizeCaption, "SIZE");
    captionText (widthCaption, "WIDTH");
    captionText (dampingCaption, "DAMPING");
    flStudioNotice.setText ("In FL Studio\n the convolution reverb \n needs a large buffer size \n and adds additional latency",
                            juce::dontSendNotification);
    flStudioNotice.setJustificationType (juce::Justification::centred);
}

// Registers the expanded view's controls and must run once, since it also registers audio formats
// and a listener. externalButton is not listed: it is a child of reverbDropTarget and appears and
// disappears with it.
void TimeFXSection::createExpandedControls()
{
    for (auto* control : expandedList)
        expandedOnlyControls.add (control);
    expandedOnlyControls.add (&delaySync);
    expandedOnlyControls.add (&echoSync);
    // Only the expanded layout places the mix captions.
    expandedOnlyControls.add (&delayMixCaption);
    expandedOnlyControls.add (&reverbMixCaption);

    for (auto* knob : rotaryKnobs)
        rotary (*knob);

    // The notice joins the section only when the host is FL Studio. layoutExpandedControls tests
    // the same flag before giving it a font and bounds.
    if (showsFlStudioNotice)
        expandedOnlyControls.add (&flStudioNotice);

    // Shown while the list has no selected entry.
    reverbList.setTextWhenNothingSelected ("Stock IRs");
    reverbList.repaint();

    createReverbImpulseResponseControls();
}

void TimeFXSection::createReverbImpulseResponseControls()
{
    expandedOnlyControls.add (&previousButton);
    expandedOnlyControls.add (&nextButton);
    // canOpenAsAudio is given this manager, so the formats must be registered before a file can be
    // loaded. JUCE asserts in debug builds when the same format is registered twice.
    formatManager.registerBasicFormats();
    reverbList.addListener (this);
    // The button becomes a child of the drop target, which makes its coordinates relative to that
    // target; layoutExpandedControls relies on this.
    reverbDropTarget.addAndMakeVisible (externalButton);
    // A dropped file takes the same route as one picked in the dialog, with the same checks and
    // the same hooks.
    reverbDropTarget.onDrop = [this] { loadReverbImpulseResponse (fileFromPath (reverbDropTarget.droppedPath)); };
}

ParameterBindings TimeFXSection::parameterBindings()
{
    // Each two-way choice has one bound button: DELAY stands for "delayMode" and CONV for
    // "reverbMode", while ECHO and CLASSIC are derived in updateEnablement. The delay type buttons
    // and the list of stock responses are not bound either; they report through onDelayTypeChosen
    // and onStockReverbChosen.
    return { { &standbyButton, "timeFXSectionOn" }, { &delaySwitch, "delayOn" }, { &reverbSwitch, "reverbOn" },
             { &delayButton, "delayMode" }, { &convButton, "reverbMode" }, { &externalButton, "revActiveIR" },
             { &echoSync, "echoTimeMode" }, { &delaySync, "delayTimeMode" }, { &delayMix, "delayMix" },
             { &reverbMix, "reverbMix" }, { &echoTime, "echoTime" }, { &echoNote, "echoNote" },
             { &echoFeedback, "echoFeedback" }, { &echoSpace, "echoSpace" }, { &delayTime, "delayTime" },
             { &slapbackTime, "delaySlapbackTime" }, { &delayNote, "delayNote" }, { &delayFeedback, "delayFeedback" },
             { &reverbSize, "algorithmRevSize" }, { &reverbWidth, "algorithmRevWidth" },
             { &reverbDamping, "algorithmRevDamping" } };
}

void TimeFXSection::connectCallbacks()
{
    for (auto* control : mainControls)
        if (auto* button = dynamic_cast<juce::Button*> (control))
            button->onClick = [this] { refreshControls(); };

    echoSync.onClick = [this]
    {
        // The view switches between time and note before the hook runs, as it does for delaySync
        // below.
        updateEchoTimeControls();
        callHook (onEchoChanged);
    };
    delaySync.onClick = [this]
    {
        updateDelayTimeControls();
        callHook (onDelayChanged);
    };
    // Choosing SLAPBACK while CLASSIC is on produces two reports: type 0, now off, returns early,
    // and type 1 updates the knobs and passes 1 to onDelayTypeChosen. onDelayChanged follows last,
    // so its receiver can rely on the type having been announced.
    for (int type = 0; type < (int) delayTypeButtons.size(); ++type)
        delayTypeButtons[(size_t) type].onClick = [this, type]
        {
            // The radio group also reports the type it switches off.
            if (! delayTypeButtons[(size_t) type].getToggleState())
                return;

            updateDelayTimeControls();
            callHook (onDelayTypeChosen, type);
            callHook (onDelayChanged);
        };

    for (auto* slider : { &echoTime, &echoNote, &echoFeedback, &echoSpace, &delayMix })
        slider->onValueChange = [this] { callHook (onEchoChanged); };
    for (auto* slider : { &delayTime, &slapbackTime, &delayNote, &delayFeedback })
        slider->onValueChange = [this] { callHook (onDelayChanged); };
    for (auto* slider : { &reverbSize, &reverbWidth, &reverbDamping, &reverbMix })
        slider->onValueChange = [this] { callHook (onAlgorithmicReverbChanged); };

    fileButton.onClick = [this] { chooseReverbImpulseResponse(); };
    previousButton.onClick = [this] { stepReverbImpulseResponse (false); };
    nextButton.onClick = [this] { stepReverbImpulseResponse (true); };

    // Brings the view in line with the toggle states as they stand, since no click has reported
    // them yet.
    refreshControls();
}

// Derives the mirrored buttons first, then the enablement of every group, from four toggles: the
// two effect switches and the DELAY and CONV modes. It fires no callbacks and needs no palette, so
// it can run at any time, including in the constructor.
void TimeFXSection::updateEnablement()
{
    // ECHO and CLASSIC have no parameter of their own: each shows the other half of its
    // pair, also when the host switches DELAY or CONV off.
    echoButton.setToggleState (! delayButton.getToggleState(), juce::dontSendNotification);
    // Set silently, because a notification would run onClick, which calls refreshControls and so
    // comes back here.
    classicButton.setToggleState (! convButton.getToggleState(), juce::dontSendNotification);

    const bool delayOn = delaySwitch.getToggleState(), reverbOn = reverbSwitch.getToggleState();
    const bool delayMode = delayButton.getToggleState(), convolution = convButton.getToggleState();

    const auto enable = [] (auto& group, bool on)
    {
        for (auto* control : group)
            control->setEnabled (on);
    };
    // At most one group of each pair is enabled. With the delay switch on and DELAY selected, the
    // echo group is off and the delay group on; with the switch off, both are off whatever the
    // mode.
    enable (echoGroup, delayOn && ! delayMode);
    enable (delayGroup, delayOn && delayMode);
    enable (algorithmicGroup, reverbOn && ! convolution);
    enable (convolutionGroup, reverbOn && convolution);

    // The mix and the mode buttons depend on the effect switch alone, so the mode can be changed
    // while either group is active. The casts give the braced list a single element type.
    for (juce::Component* control : { (juce::Component*) &delayMix, (juce::Component*) &delayMixCaption,
                                      (juce::Component*) &echoButton, (juce::Component*) &delayButton })
        control->setEnabled (delayOn);
    for (juce::Component* control : { (juce::Component*) &reverbMix, (juce::Component*) &reverbMixCaption,
                                      (juce::Component*) &classicButton, (juce::Component*) &convButton })
        control->setEnabled (reverbOn);

    // This has to come last. convolutionGroup contains externalButton, and the loop above enables
    // it even when no file is set; this call adds that condition.
    updateExternalEnabled();
}

void TimeFXSection::refreshControls()
{
    updateEnablement();
    for (auto* caption : knobCaptions)
        colourCaption (*caption);
    // Dereferences the palette, so one must be in place before this method runs. The list's text
    // colour follows CONV alone, not the reverb switch.
    reverbList.setColour (juce::ComboBox::textColourId, convButton.getToggleState() ? palette->primaryText : palette->mutedControl);
    repaint();
}

void TimeFXSection::updateEchoTimeControls()
{
    // In the compact view both knobs must stay hidden, so nothing is touched; expandedHook makes
    // the choice for the expanded view.
    if (! expanded)
        return;

    echoTime.setVisible (! echoSync.getToggleState());
    echoNote.setVisible (echoSync.getToggleState());
}

void TimeFXSection::updateDelayTimeControls()
{
    if (! expanded)
        return;

    // Slapback has a time knob of its own and no synced mode, so SYNC disappears along with the
    // other two knobs. The state of delaySync is kept and decides again once another type is
    // chosen.
    if (delayTypeButtons[1].getToggleState())
    {
        delayTime.setVisible (false);
        delayNote.setVisible (false);
        delaySync.setVisible (false);
        slapbackTime.setVisible (true);
        return;
    }

    // For the other two types exactly one of time and note is visible, chosen by SYNC. All three
    // knobs share one rectangle, so slapbackTime has to be hidden here.
    slapbackTime.setVisible (false);
    delaySync.setVisible (true);
    delayTime.setVisible (! delaySync.getToggleState());
    delayNote.setVisible (delaySync.getToggleState());
}

void TimeFXSection::expandedHook()
{
    updateEchoTimeControls();
    updateDelayTimeControls();
}

void TimeFXSection::comboBoxChanged (juce::ComboBox*)
{
    // A set flag swallows a single change and is cleared below either way. It should therefore be
    // set only before a change that really reports, or the user's next choice would be swallowed
    // instead.
    if (! suppressListChange)
    {
        // A stock choice ends the use of an external file: the hook gets the chosen id first, then
        // the external button goes off silently and the second hook announces it.
        callHook (onStockReverbChosen, reverbList.getSelectedId());
        externalButton.setToggleState (false, juce::dontSendNotification);
        callHook (onExternalReverbSwitched, false);
    }
    suppressListChange = false;
}

//==============================================================================
juce::File TimeFXSection::chooserStartFolder() const
{
    const auto folder = fileFromPath (reverbFolder);
    // With no known folder the dialog opens in the user's documents; otherwise it opens where the
    // last impulse response came from.
    return folder != juce::File() ? folder : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void TimeFXSection::chooseReverbImpulseResponse()
{
    // The chooser is held in a member because launchAsync returns at once and the dialog needs the
    // object to live on. Opening another dialog replaces the previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a file to open...", chooserStartFolder(), "*.wav", true, false, this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<TimeFXSection> (this)] (const juce::FileChooser& chooser)
                              {
                                  // The section can be deleted while the dialog is open;
                                  // SafePointer then reads as null and the result is dropped.
                                  if (safe != nullptr)
                                      safe->takeChosenFile (chooser.getResult());
                              });
}

void TimeFXSection::takeChosenFile (const juce::File& file)
{
    // A cancelled dialog yields an empty File, which leaves the current impulse response in place.
    if (file != juce::File())
        loadReverbImpulseResponse (file);
}

void TimeFXSection::loadReverbImpulseResponse (const juce::File& file)
{
    // Both checks come before any member changes, so an unreadable or refused file leaves the
    // name, folder and button as they were.
    if (! canOpenAsAudio (formatManager, file))
        return;
    // The hook can refuse the file by returning false. Without a hook the file counts as accepted.
    if (onReverbFileLoaded != nullptr && ! onReverbFileLoaded (file))
        return;

    // The name and folder are set before collectSiblingFiles, which lists that folder and looks
    // for that name.
    reverbFileName = userFileDisplayName (file);
    reverbFolder = file.getParentDirectory().getFullPathName();
    collectSiblingFiles();
    updateExternalButton();
    // The button is switched on silently, so onExternalReverbSwitched is what carries the change
    // out of the section.
    externalButton.setToggleState (true, juce::dontSendNotification);
    callHook (onExternalReverbSwitched, true);
}

// Rebuilds the list that the previous and next buttons walk through. Needs reverbFolder and
// reverbFileName to be current.
void TimeFXSection::collectSiblingFiles()
{
    const bool showSteps = expanded && reverbFolder.isNotEmpty();
    previousButton.setVisible (showSteps);
    nextButton.setVisible (showSteps);
    // Emptied before the scan is requested, so entries from the former folder are gone; until
    // names are delivered, stepReverbImpulseResponse finds an empty list and does nothing.
    siblingFiles.clear();
    siblingPosition = 0;

    scanner.list (0, fileFromPath (reverbFolder), WavFolderScanner::Length::any, [this] (const juce::StringArray& names)
    {
        siblingFiles = names;
        // Sorting comes before the search because siblingPosition is an index into the sorted
        // list. If the sorted base names are a, b and c and reverbFileName is b, the position
        // becomes 1 and the next step leads to c.
        sortFileNames (siblingFiles);
        // Stays 0 when no name matches, so stepping then starts from the first file.
        siblingPosition = 0;
        for (int i = 0; i < siblingFiles.size(); ++i)
            if (nameBeforeWavExtension (siblingFiles[i]) == reverbFileName)
                siblingPosition = i;
    });
}

void TimeFXSection::stepReverbImpulseResponse (bool forward)
{
    // Also protects stepped, which divides by the list's size.
    if (siblingFiles.isEmpty())
        return;

    // The new position stays local until the hook has accepted the file. With four files, a
    // forward step from 3 tries 0; if that is refused, siblingPosition remains 3 and the next
    // press tries 0 again.
    const auto position = stepped (siblingPosition, siblingFiles.size(), forward);
    const auto file = fileFromPath (reverbFolder).getChildFile (siblingFiles[position]);
    if (onReverbFileLoaded != nullptr && ! onReverbFileLoaded (file))
        return;

    siblingPosition = position;
    reverbFileName = siblingFiles[position];
    updateExternalButton();
    externalButton.setToggleState (true, juce::dontSendNotification);
    callHook (onExternalReverbSwitched, true);
}

// Takes over a name and folder for display and stepping only: it loads nothing, calls no hook and
// leaves the external button's toggle state alone.
void TimeFXSection::setReverbImpulseResponseFile (const juce::String& name, const juce::String& folder)
{
    reverbFileName = name;
    reverbFolder = folder;
    collectSiblingFiles();
    updateExternalButton();
}

void TimeFXSection::updateExternalButton()
{
    // With no file the button reads C U S T O M, and updateExternalEnabled, called at the end
    // because it depends on the name, keeps it disabled.
    nameButton (externalButton, (reverbFileName.isEmpty() ? juce::String ("C U S T O M") : reverbFileName) + "_ir_button");
    externalButton.repaint();
    updateExternalEnabled();
}

void TimeFXSection::updateExternalEnabled()
{
    // Three conditions at once: convolution selected, reverb on, and a file name present.
    // updateEnablement and updateExternalButton both end here, so a change to any of the three
    // should pass through one of them.
    externalButton.setEnabled (convButton.getToggleState() && reverbSwitch.getToggleState() && reverbFileName.isNotEmpty());
}

//==============================================================================
void TimeFXSection::layoutMainControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The terms reduce to 0.274 H for the mode buttons and 0.14 H for the switches above them. At
    // H = 200 that is 54.8 and 28; a switch is 24 high, which leaves a gap of 2.8.
    const auto yM = 0.014f * H + 0.35f * H - 0.09f * H;
    const auto yS = yM - 0.014f * H - 0.12f * H;

    delaySwitch.setBounds (truncatedBounds (0.25f * W - 0.12f * H, yS, 0.24f * H, 0.12f * H));
    reverbSwitch.setBounds (truncatedBounds (0.75f * W - 0.12f * H, yS, 0.24f * H, 0.12f * H));
    // Each pair meets around its half's centre line with 0.02 H on either side. CLASSIC is wider
    // than ECHO, so its extra width extends to the left only.
    echoButton.setBounds (truncatedBounds (0.25f * W - 0.02f * H - 0.18f * H, yM, 0.18f * H, 0.09f * H));
    delayButton.setBounds (truncatedBounds (0.25f * W + 0.02f * H, yM, 0.18f * H, 0.09f * H));
    classicButton.setBounds (truncatedBounds (0.75f * W - 0.02f * H - 0.234f * H, yM, 0.234f * H, 0.09f * H));
    convButton.setBounds (truncatedBounds (0.75f * W + 0.02f * H, yM, 0.18f * H, 0.09f * H));
    delayMix.setBounds (truncatedBounds (0.25f * W - 0.098f * W, 0.08f * H + 0.35f * H, 0.196f * W, 0.3528f * W));
    reverbMix.setBounds (truncatedBounds (0.75f * W - 0.098f * W, 0.08f * H + 0.35f * H, 0.196f * W, 0.3528f * W));
}

void TimeFXSection::layoutExpandedControls()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // U is one of four equal columns: echo, delay, algorithmic reverb and convolution, centred at
    // 0.5, 1.5, 2.5 and 3.5 U. t and c are the top and height of the area below the buttons, d and
    // f the switch and button heights, k the knob's side.
    const auto U = W / 4.0f, t = 0.25f * H, c = 0.65f * H, d = 0.084f * H, f = 0.85f * d, k = 0.32f * c;
    const auto S = (int) (0.04f * H);
    const auto E = 1.1f * f;
    // Tops of three knob rows whose centres lie at 0.2, 0.52 and 0.84 of the area. At H = 500,
    // with t = 125, c = 325 and k = 104, they are 138, 242 and 346, which is a step equal to the
    // knob's side, so the rows touch without overlapping.
    const auto r1 = t + 0.2f * c - k / 2.0f, r2 = t + 0.52f * c - k / 2.0f, r3 = t + 0.84f * c - k / 2.0f;
    const auto y0 = t - f + 0.0112f * H;

    const auto switchY = y0 - 0.028f * H - d + 0.0112f * H;
    delaySwitch.setBounds (truncatedBounds (U - 1.15f * d, switchY, 2.3f * d, d));
    reverbSwitch.setBounds (truncatedBounds (3.0f * U - 1.15f * d, switchY, 2.3f * d, d));
    echoButton.setBounds (truncatedBounds (U - 0.02f * W - 2.5f * f, y0, 2.5f * f, f));
    delayButton.setBounds (truncatedBounds (U + 0.02f * W, y0, 2.5f * f, f));
    classicButton.setBounds (truncatedBounds (3.0f * U - 0.02f * W - 3.25f * f, y0, 3.25f * f, f));
    convButton.setBounds (truncatedBounds (3.0f * U + 0.02f * W, y0, 2.5f * f, f));

    // Time and note get the same rectangle, as updateEchoTimeControls shows only one of them.
    const auto echoKnob = truncatedBounds (0.5f * U - k / 2.0f, r1, k, k);
    echoTime.setBounds (echoKnob);
    echoNote.setBounds (echoKnob);
    echoFeedback.setBounds (truncatedBounds (0.5f * U - k / 2.0f, r2, k, k));
    echoSpace.setBounds (truncatedBounds (0.5f * U - k / 2.0f, r3, k, k));
    echoSync.setBounds (truncatedBounds (0.5f * U + k / 2.0f, r1 + k / 2.0f - 0.6f * f, 1.7f * f, f));

    // The delay column's first row is taken by the type buttons, so its time knobs start in the
    // second row. All three lie on one spot and updateDelayTimeControls picks the visible one.
    const auto delayKnob = truncatedBounds (1.5f * U - k / 2.0f, r2, k, k);
    delayTime.setBounds (delayKnob);
    slapbackTime.setBounds (delayKnob);
    delayNote.setBounds (delayKnob);
    delayFeedback.setBounds (truncatedBounds (1.5f * U - k / 2.0f, r3, k, k));
    // The three types are stacked without gaps around the centre of the first row: their tops lie
    // 1.5 f and 0.5 f above it and 0.5 f below. Widths differ, so each is centred by half its own
    // width.
    delayTypeButtons[0].setBounds (truncatedBounds (1.5f * U - 1.4875f * f, r1 + k / 2.0f - 1.5f * f, 2.975f * f, f));
    delayTypeButtons[1].setBounds (truncatedBounds (1.5f * U - 1.75f * f, r1 + k / 2.0f - 0.5f * f, 3.5f * f, f));
    delayTypeButtons[2].setBounds (truncatedBounds (1.5f * U - 1.925f * f, r1 + k / 2.0f + 0.5f * f, 3.85f * f, f));
    delaySync.setBounds (truncatedBounds (1.5f * U + k / 2.0f, r2 + k / 2.0f - 0.6f * f, 1.7f * f, f));

    reverbSize.setBounds (truncatedBounds (2.5f * U - 1.08f * k, t + 0.5f * k, k, k));
    reverbWidth.setBounds (truncatedBounds (2.5f * U + 0.08f * k, t + 0.5f * k, k, k));
    reverbDamping.setBounds (truncatedBounds (2.5f * U - k / 2.0f, t + 0.67f * c - k / 2.0f, k, k));

    reverbList.setBounds (truncatedBounds (3.5f * U - 0.4f * U, t + 0.37f * c - 0.025f * H, 0.8f * U, 0.05f * H));
    const auto yT = t + 0.62f * c - E / 2.0f;
    reverbDropTarget.setBounds (truncatedBounds (3.5f * U - 2.1f * E, yT, 4.2f * E, E));
    // Relative to reverbDropTarget, its parent, which it fills completely; section coordinates
    // here would push it out of view.
    externalButton.setBounds (truncatedBounds (0.0f, 0.0f, 4.2f * E, E));
    fileButton.setBounds (truncatedBounds (3.5f * U - 0.4f * E, yT + 1.12f * E, 0.8f * E, 0.8f * E));
    previousButton.setBounds (truncatedBounds (3.5f * U - 3.0f * E, yT + 0.1f * E, 0.8f * E, 0.8f * E));
    nextButton.setBounds (truncatedBounds (3.5f * U + 2.2f * E, yT + 0.1f * E, 0.8f * E, 0.8f * E));
    // A folder that was set while the section was compact left both buttons hidden in
    // collectSiblingFiles, so their visibility is decided again here.
    previousButton.setVisible (reverbFolder.isNotEmpty());
    nextButton.setVisible (reverbFolder.isNotEmpty());

    // The mix sliders are centred on the borders at U and 3 U, between the two columns whose modes
    // share them.
    delayMix.setBounds (truncatedBounds (U - 0.1045f * c, c + t - 0.323f * c, 0.209f * c, 0.38f * c));
    reverbMix.setBounds (truncatedBounds (3.0f * U - 0.1045f * c, c + t - 0.323f * c, 0.209f * c, 0.38f * c));

    if (showsFlStudioNotice)
    {
        flStudioNotice.setFont (fontOf (fontSet->lightTypeface, 0.028f * H));
        flStudioNotice.setBounds (truncatedBounds (3.5f * U - 0.45f * U, 0.27f * H, 0.9f * U, 0.14f * H));
    }

    // Captions are placed from the bounds of their controls, so this block stays after all the
    // setBounds calls. The time captions also serve the note and slapback knobs, which share the
    // bounds of echoTime and delayTime.
    placeCaption (delayMixCaption, delayMix, captionOnBottom, S);
    placeCaption (reverbMixCaption, reverbMix, captionOnBottom, S);
    placeCaption (widthCaption, reverbWidth, captionOnBottom, S);
    placeCaption (dampingCaption, reverbDamping, captionOnBottom, S);
    placeCaption (echoTimeCaption, echoTime, captionUnderKnob, S);
    placeCaption (echoFeedbackCaption, echoFeedback, captionUnderKnob, S);
    placeCaption (echoSpaceCaption, echoSpace, captionUnderKnob, S);
    placeCaption (delayTimeCaption, delayTime, captionUnderKnob, S);
    placeCaption (delayFeedbackCaption, delayFeedback, captionUnderKnob, S);
    placeCaption (sizeCaption, reverbSize, captionUnderKnob, S);
}
}
