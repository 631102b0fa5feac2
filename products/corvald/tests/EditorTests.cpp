// Mr Corvald's editor: its size and layout, section switching, the timer's flows from the
// processor, MIDI learn end to end, the file dialogs, the popups, the pictures, the control
// wrappers and the coordinate overlay, and a snapshot of the whole editor. Set
// NIMBRAL_SNAPSHOT_DIR to keep the snapshots as PNG files.

#include "framework/ui/state/UserFolders.h"
#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/presets/FactoryPresets.h"
#include "products/corvald/tests/EditorRig.h"
#include "tests/support/PresetBrowserChecks.h"

#include <cmath>

using namespace corvaldtest;
using namespace pelmark;

namespace
{
// A component's bounds are relative to its parent, so the parent is the source space for the
// conversion. Passing the component itself would count its own position twice. This is what lets a
// button nested in a bar be compared with fractions of the whole editor.
juce::Rectangle<float> boundsInEditor (juce::Component& c, juce::Component& editor)
{
    return editor.getLocalArea (c.getParentComponent(), c.getBounds()).toFloat();
}

// Compares the four numbers one by one and non-fatally, so a single run reports each edge that is
// off, labelled with `what`. The tolerance is in pixels and absorbs the rounding between
// fractional layout sums and whole-pixel bounds.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance, const juce::String& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

// Writes a mono, 24-bit, 44.1 kHz file holding a decaying burst whose sign alternates from sample
// to sample: 0.5, then about -0.495, then about 0.490. The tests use it as an impulse response
// that a user might choose.
juce::File writeTestWav (const juce::File& file, int samples = 2048)
{
    juce::AudioBuffer<float> buffer (1, samples);
    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, std::exp (-0.01f * (float) i) * (i % 2 == 0 ? 0.5f : -0.5f));

    // A JUCE file output stream appends to a file that already exists, so a leftover from an
    // earlier run has to go first, or the new WAV would start behind the old bytes.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes ownership of the stream. Both are destroyed when the function returns,
    // which completes the header and closes the file, so the caller gets a file that can be read
    // at once.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
    return file;
}
}

//==============================================================================
TEST (CorvaldEditorSize, OpensFromTheStoredWidthWithinTheDisplayAndLimits)
{
    struct Case { int stored, displayWidth, width, height; };
    // Heights are the width times 0.53125, cut to a whole number: 1350 gives 717.19 and so 717,
    // and 1882 gives 999.8 and so 999. In the last row 0.8 of 1000 is 800, which is below the
    // usual minimum of 900 and still wins.
    const Case cases[] = {
        { 1350, 1600, 1280, 680 },   // 0.8 of the display
        { 1350, 2560, 1350, 717 },
        { 10, 2560, 900, 478 },      // a damaged state: the minimum
        { 99999, 2560, 1882, 999 },  // and the largest the height limit allows
        { 1350, 1000, 800, 425 },    // a small display wins over the minimum
    };

    for (const auto& c : cases)
    {
        EditorRig r (c.stored, displayOf (c.displayWidth, 1440));
        EXPECT_EQ (r.editor->getWidth(), c.width) << c.stored << " on " << c.displayWidth;
        EXPECT_EQ (r.editor->getHeight(), c.height) << c.stored << " on " << c.displayWidth;
        // The width really used goes back into the store, so a damaged value such as 10 is
        // replaced by 900 as soon as an editor has opened.
        EXPECT_EQ (r.processor().getStore().lastUIWidth.load(), c.width);
    }
}

TEST (CorvaldEditorSize, ResizingKeepsTheRatioWithinTheDisplayAndStoresTheWidth)
{
    EditorRig r (1350, displayOf (1600, 1000));

    // The requested height of 300 is ignored, because the width decides: 1500 x 0.53125 = 796.875,
    // cut to 796. 1500 is also wider than the 1280 this display allows at opening, since resizing
    // has its own, looser limit.
    r.editor->setSize (1500, 300);
    EXPECT_EQ (r.editor->getWidth(), 1500);
    EXPECT_EQ (r.editor->getHeight(), (int) (1500 * 0.53125f));
    EXPECT_EQ (r.processor().getStore().lastUIWidth.load(), 1500);

    // At most 95 % of the display's width.
    r.editor->setSize (1590, 845);
    // 0.95 of 1600 is 1520, and the height follows from the limited width, not from the requested
    // one: 1520 x 0.53125 = 807.5, cut to 807.
    EXPECT_EQ (r.editor->getWidth(), 1520);
    EXPECT_EQ (r.editor->getHeight(), 807);

    // The next editor opens at the stored width (within 0.8 of the display).
    r.editor.reset();
    // The old editor is reset beforehand because a plain assignment would build the new one while
    // the old one still existed. On this display 0.8 of 2560 is 2048, so the stored 1520 passes
    // unchanged.
    r.editor = std::make_unique<PelmarkAudioProcessorEditor> (r.processor(), displayOf (2560, 1440));
    EXPECT_EQ (r.editor->getWidth(), 1520);
}

TEST (CorvaldEditorLayout, BarsBrowserAndPresetMenusFollowTheWidth)
{
    // The smallest width, the default one and one just under the largest that this display's
    // height allows (1882).
    for (const int width : { 900, 1350, 1880 })
    {
        EditorRig r (width);
        auto& e = *r.editor;
        // Read back from the editor instead of computed from `width`, so that the fractions below
        // start from the height that was really cut to whole pixels.
        const auto W = (float) e.getWidth(), H = (float) e.getHeight();
        SCOPED_TRACE (width);

        // The top bar is rounded up and the start of the bottom bar is rounded down, so neither
        // leaves a gap towards the middle. At a height of 717 the top bar is 130 high (129.06
        // rounded up) and the bottom bar starts at 587 (587.94 rounded down).
        expectNear (e.topBar.getBounds().toFloat(), { 0.0f, 0.0f, W, std::ceil (0.18f * H) }, 1.0f, "top bar");
        expectNear (e.bottomBar.getBounds().toFloat(), { 0.0f, std::floor (0.82f * H), W, H - std::floor (0.82f * H) }, 1.0f, "bottom bar");
        expectNear (e.presetBrowser->getBounds().toFloat(), { 0.0325f * W, 0.078f * H, 0.185f * W, 0.085f * H }, 2.0f, "browser");

        // `m` is the height of a menu and `n` its width. `top` centres the menu on a line a
        // quarter of the way down the browser. At a height of 717, `m` is about 42.6, `n` about
        // 106.5 and `top` 55.9 + 15.2 - 21.3, about 49.9.
        const auto m = 2.7f * 0.022f * H, n = 2.5f * m, top = 0.078f * H + 0.25f * 0.085f * H - 0.5f * m;
        // The previous menu begins 0.3 of its own width to the left of the browser's left edge,
        // while the next menu is centred on the browser's right edge.
        expectNear (e.previousPresetMidiMenu.getBounds().toFloat(), { 0.0325f * W - 0.3f * n, top, n, m }, 2.0f, "previous menu");
        expectNear (e.nextPresetMidiMenu.getBounds().toFloat(), { 0.0325f * W + 0.185f * W - 0.5f * n, top, n, m }, 2.0f, "next menu");

        // Each section covers the whole editor, bars included, and starts at its origin. Positions
        // inside a section are therefore editor positions too, which the snapshot test relies on
        // when it compares the children of a section with the editor's bounds.
        for (auto* section : e.sections)
            EXPECT_EQ (section->getBounds(), e.getLocalBounds());

        // Bottom bar: the STOMP selector's control lands on its left edge and top.
        const auto bar = e.bottomBar.getBounds().toFloat();
        const auto stomp = boundsInEditor (e.bottomBar.sectionButtons[0].button, e);
        // The control is centred on a quarter of the width: 0.0725 is half of its own width of
        // 0.145.
        EXPECT_NEAR (stomp.getX(), 0.25f * W - 0.0725f * W, 1.5f);
        // The control sits 0.075 of its height (0.3 of the bar) above the nominal 0.347 line. It
        // is the same lift that the control bounds test below expects of a wrapper.
        EXPECT_NEAR (stomp.getY(), bar.getY() + 0.347f * bar.getHeight() - 0.075f * 0.3f * bar.getHeight(), 1.5f);
        EXPECT_NEAR (stomp.getWidth(), 0.145f * W, 2.0f);

        // Top bar: the meters and the logo box.
        expectNear (boundsInEditor (e.topBar.inputMeter, e), { 0.32f * W - 0.09f * W, 0.09f * H - 0.009f * H, 0.18f * W, 0.018f * H }, 2.0f, "input meter");
        expectNear (e.topBar.logoArea(), { 0.405f * W, 0.352f * 0.18f * H, 0.19f * W, 0.28f * 0.18f * H }, 1.0f, "logo");
    }
}

//==============================================================================
TEST (CorvaldEditorPresets, TheMenuListsTheBanksFromTheFirstOpeningAndDrawsTheirTitlesByName)
{
    EditorRig r;
    auto& list = r.editor->presetBrowser->presetList;

    // The editor has just opened: the factory presets are there before anything was saved.
    const auto names = factoryPresetNameList();
    // Fatal, because the loop below reads 43 entries by index. More entries are allowed, as the
    // list may go on after the factory presets.
    ASSERT_GE (list.getNumItems(), 43);
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ (list.getItemText (i), names[i]);
    EXPECT_EQ (list.getText(), "Default");

    // What the menu window draws for each entry of the root menu, with the list's own look.
    auto& look = list.getLookAndFeel();
    // The list must find the editor's own look through its parents. Otherwise the drawing checks
    // below would examine a look that the real menu does not use.
    EXPECT_EQ (&look, static_cast<juce::LookAndFeel*> (&r.editor->lookAndFeel));
    // Draws one entry into a 300 x 24 area as active, not highlighted and not ticked, and returns
    // the text that reached the graphics context. This can differ from the text stored in the
    // item, which is why the titles are compared as drawn.
    const auto drawn = [&look] (const juce::PopupMenu::Item& item)
    {
        return nimbral::test::drawnText (300, 24, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuItem (g, { 0, 0, 300, 24 }, false, true, false, false, item.subMenu != nullptr, item.text, {},
                                    nullptr, nullptr);
        });
    };

    juce::StringArray titles;
    for (juce::PopupMenu::MenuItemIterator it (*list.getRootMenu()); it.next();)
    {
        // Each root entry has to be a bank with a submenu. The check is fatal because the submenu
        // of the first one is dereferenced below.
        ASSERT_NE (it.getItem().subMenu, nullptr) << it.getItem().text;
        titles.add (drawn (it.getItem()));

        // One bank is enough to show that presets are drawn by their plain names too. The title
        // has just been added, so a size of 1 means the first bank.
        if (titles.size() == 1)
        {
            juce::PopupMenu::MenuItemIterator first (*it.getItem().subMenu);
            ASSERT_TRUE (first.next());
            EXPECT_EQ (drawn (first.getItem()), "AmbientClean");
        }
    }
    EXPECT_EQ (titles.joinIntoString ("|"), "NimbralDSP|Halvorn|Quessly|Tarrowmoor|Bexdal|Yorrit|Fenwile|User");

    // A menu wide enough for its titles, not for their endings.
    int withEnding = 0, plain = 0, height = 0;
    // Both texts must measure equally wide: an ending that is not drawn must not take up room in
    // the menu either.
    look.getIdealPopupMenuItemSize ("Tarrowmoor_category", false, 24, withEnding, height);
    look.getIdealPopupMenuItemSize ("Tarrowmoor", false, 24, plain, height);
    EXPECT_EQ (withEnding, plain);

    // Reopened over a factory preset, the editor shows it selected and changes nothing.
    auto& store = r.processor().getStore();
    store.loadPreset ("Djenty");
    // Taken after the preset has loaded and before the editor closes, so any difference at the end
    // can only come from the reopening.
    const auto gain = r.value (ids::inputGain);
    r.editor.reset();
    r.editor = std::make_unique<PelmarkAudioProcessorEditor> (r.processor(), displayOf (2560, 1440));
    // Selecting an entry while the editor is being built could trigger a load or a parameter
    // change that arrives asynchronously. Running the messages first gives such a change time to
    // show itself before the checks.
    r.pump (60);
    EXPECT_EQ (r.editor->presetBrowser->presetList.getText(), "Djenty");
    // Item ids count from 1, so id 4 is the fourth entry, at index 3 of the name list.
    EXPECT_EQ (r.editor->presetBrowser->presetList.getSelectedId(), 4);
    EXPECT_EQ (store.getCurrentPresetName(), "Djenty");
    EXPECT_FALSE (store.isPresetModified());
    EXPECT_EQ (r.value (ids::inputGain), gain);
}

TEST (CorvaldEditorPresets, ButtonsThatCannotBeUsedFadeAsAPlayerMeetsThem)
{
    EditorRig r;
    auto& e = *r.editor;
    auto& store = r.processor().getStore();
    // Bundles what the shared preset browser check works on. The function in it settles the editor
    // in two steps: it runs pending messages for 5 ms, then has the store hand over the updates it
    // has queued for the browser.
    const nimbral::test::PresetBrowserInEditor in {
        e, *e.presetBrowser, store,
        [&] { r.pump (5); store.deliverPendingBrowserUpdates(); },
        e.bottomBar.inputKnob.knob
    };

    // Item 4 is "Djenty".
    nimbral::test::expectUnusableButtonsFade (in, 4, "corvald_browser");
}

//==============================================================================
TEST (CorvaldEditorSections, AClickShowsItsSectionWhichOutlivesTheEditorWhileAutomationMovesOnlyTheButtons)
{
    EditorRig r;
    auto& e = *r.editor;

    // A new processor shows AMP.
    EXPECT_TRUE (e.ampSection.isVisible());
    // The section indices run STOMP 0, AMP 1, CAB 2 and effects 3, and they are the same for the
    // buttons, `sections`, the parameter and `selectedSection`.
    EXPECT_TRUE (e.bottomBar.sectionButtons[1].button.getToggleState());

    click (e.bottomBar.sectionButtons[2].button);
    // A click writes two separate states: the processor's `selectedSection`, which decides what is
    // shown, and the parameter, which a host can see and automate. The steps below move them
    // apart.
    EXPECT_EQ (r.processor().selectedSection, 2);
    EXPECT_EQ ((int) r.value (ids::sectionSelection), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (e.sections[(size_t) i]->isVisible(), i == 2) << i;

    // Automation moves the buttons, not the section; the next refresh puts them back.
    r.set (ids::sectionSelection, 0.0f);
    // The button follows the parameter through an asynchronous attachment, so without running the
    // messages it would still show the old state.
    r.pump();
    EXPECT_TRUE (e.bottomBar.sectionButtons[0].button.getToggleState());
    EXPECT_TRUE (e.cabSection.isVisible());
    EXPECT_EQ (r.processor().selectedSection, 2);
    // The refresh starts from `selectedSection`, which is still 2, and not from the automated
    // parameter, which is 0.
    e.updateSectionSelection();
    EXPECT_TRUE (e.bottomBar.sectionButtons[2].button.getToggleState());

    // The processor keeps the shown section for the next editor.
    r.editor.reset();
    r.editor = std::make_unique<PelmarkAudioProcessorEditor> (r.processor(), displayOf (2560, 1440));
    EXPECT_TRUE (r.editor->cabSection.isVisible());
}

//==============================================================================
TEST (CorvaldEditorTimer, TakesMetersTubeLevelAndLimiterReadingsAndFeedsTheTuner)
{
    EditorRig r;
    auto& p = r.processor();
    auto& e = *r.editor;

    // Opening the editor clears the peaks; each tick takes them.
    p.inputLevel = 0.5f;
    p.outputLevel = 0.25f;
    e.timerCallback();
    EXPECT_FLOAT_EQ (e.topBar.inputMeter.peak, 0.5f);
    EXPECT_FLOAT_EQ (e.topBar.outputMeter.peak, 0.25f);
    // Taking a peak also resets it to zero, so the next tick reports only what has arrived since
    // this one.
    EXPECT_EQ (p.inputLevel.load(), 0.0f);
    EXPECT_EQ (p.outputLevel.load(), 0.0f);

    // AMP shown and powered: every second tick takes the post-amplifier peak for the tubes.
    r.set (ids::power, 1.0f);
    r.set (ids::ampOn, 1.0f);
    p.ampLevel = 1.0f;
    // This is the second tick since the editor opened, and so the one that takes the amplifier's
    // peak. An extra tick inserted above would shift the rhythm and this check would fail.
    e.timerCallback();
    EXPECT_EQ (p.ampLevel.load(), 0.0f);
    EXPECT_FLOAT_EQ (e.ampSection.animatedAmp.level, 1.0f);

    // The limiter readout stays at zero while the effects are off.
    r.showSection (3);
    r.set (ids::fxLimiterOn, 1.0f);
    r.set (ids::fxOn, 0.0f);
    p.limiter.limiterReduction = 12.0f;
    // Two ticks, so that a reading taken on every second tick would have had its chance whichever
    // tick comes first.
    for (int i = 0; i < 2; ++i)
        e.timerCallback();
    EXPECT_EQ (e.fxSection.limiterPanel.longColumn.active, 0);
    // With the effects off the reading is left in the processor, not taken and thrown away. The
    // same 12 is what the next step picks up once the effects are on.
    EXPECT_EQ (p.limiter.limiterReduction.load(), 12.0f);

    r.set (ids::fxOn, 1.0f);
    for (int i = 0; i < 2; ++i)
        e.timerCallback();
    EXPECT_EQ (e.fxSection.limiterPanel.heldLimiter, 12.0f);
    EXPECT_EQ (p.limiter.limiterReduction.load(), 0.0f);

    // The tuner counts silent ticks while the input is silent, and takes a ready block.
    click (e.bottomBar.tunerButton);
    ASSERT_TRUE (e.tunerWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    e.tunerWindow.setFrequency (440.0f);
    p.tunerInputSilent = true;
    e.timerCallback();
    // One silent tick must add exactly one to the count, with the input flagged silent by the test
    // and not by real audio.
    EXPECT_EQ (e.tunerWindow.silentTicks, 1);

    p.tunerInputSilent = false;
    p.tunerBlockReady = true;
    e.timerCallback();
    // The cleared flag is the sign that the tick has consumed the block. The silent flag is
    // lowered first, so that this tick sees a sounding input.
    EXPECT_FALSE (p.tunerBlockReady.load());

    // The veil lies behind the open popup, and a click on it closes both.
    click (e.veil);
    EXPECT_FALSE (e.tunerWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
}

//==============================================================================
class CorvaldEditorMidiLearn : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the MIDI manager
    // without checking it again.
    void SetUp() override
    {
        ASSERT_NE (r.processor().getMidiManager(), nullptr);
        mapFile = r.processor().getMidiManager()->getMapFile();
    }

    // Sends one controller event on channel 1 through the processor, then pumps. Learning ends in
    // the editor only after messages and the processor's pending editor events are delivered, so
    // checks made without the pump would still see the old labels.
    void sendController (int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        r.rig.send (midi);
        r.pump();
    }

    // The program number counts from 0 and appears unchanged in the label, so program 5 is shown
    // as P5.
    void sendProgram (int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, number), 0);
        r.rig.send (midi);
        r.pump();
    }

    // Reads the saved map from disk instead of the manager's memory, which proves that a change
    // was stored. An empty result means the file was parsed and holds no key for the target; a
    // missing or broken file gives "<no file>", so the two cannot be mistaken for each other.
    juce::String mappedInFile (const juce::String& target)
    {
        const auto xml = juce::parseXML (mapFile);
        return xml != nullptr ? xml->getStringAttribute (MidiManager::targetToAttributeName (target)) : juce::String ("<no file>");
    }

    EditorRig r;
    juce::File mapFile;
};

TEST_F (CorvaldEditorMidiLearn, AKnobLearnsAControllerWhichThenDrivesItAndMovesFromAnotherTarget)
{
    auto& e = *r.editor;
    auto& master = e.ampSection.master;
    auto& volume = e.ampSection.volume;

    // The right press opens the menu; its learn button arms controller learning.
    click (master.knob, juce::ModifierKeys::rightButtonModifier);
    // Fatal, because the next click needs the learn button to be shown.
    ASSERT_TRUE (master.buttonShown);
    click (master.midiLearnButton);
    EXPECT_TRUE (e.isLearningMidi());
    // The kind of control decides what can be learned: a knob arms controllers alone, and a switch
    // or preset menu arms program changes alone.
    EXPECT_TRUE (r.processor().learnController.load());
    EXPECT_FALSE (r.processor().learnProgramChange.load());
    EXPECT_TRUE (e.waitingLabel.isVisible());

    // The first controller that arrives while learning is armed becomes the key, written as C and
    // its number. The next one with that number is then used as a value.
    sendController (21, 64);
    EXPECT_FALSE (e.isLearningMidi());
    EXPECT_FALSE (e.waitingLabel.isVisible());
    EXPECT_EQ (master.midiLabel.getText(), "C21");
    EXPECT_EQ (mappedInFile (ids::master), "C21");

    // The controller now moves the knob's parameter.
    sendController (21, 127);
    // The controller's range of 0 to 127 covers the parameter's whole normalised range, so 127
    // gives 1.0.
    EXPECT_NEAR (r.processor().getParameterTree().getParameter (ids::master)->getValue(), 1.0f, 1.0e-6f);

    // Learning the same controller for another knob takes it away from the first.
    e.startMidiLearnForControl (ids::volume, &volume);
    sendController (21, 10);
    EXPECT_EQ (volume.midiLabel.getText(), "C21");
    // A controller belongs to one target at a time. Learning it elsewhere must clear the old owner
    // both in its label and in the file, or one controller would move two knobs.
    EXPECT_EQ (master.midiLabel.getText(), "---");
    EXPECT_EQ (mappedInFile (ids::master), "");
    EXPECT_EQ (mappedInFile (ids::volume), "C21");

    // CLEAR removes the target's mapping; CANCEL changes nothing.
    e.startMidiLearnForControl (ids::volume, &volume);
    // CLEAR also ends the learning, so no key has to arrive afterwards.
    click (e.clearButton);
    EXPECT_FALSE (e.isLearningMidi());
    EXPECT_EQ (volume.midiLabel.getText(), "---");
    EXPECT_EQ (mappedInFile (ids::volume), "");

    e.startMidiLearnForControl (ids::master, &master);
    click (e.cancelButton);
    EXPECT_FALSE (r.processor().learnController.load());
    EXPECT_EQ (mappedInFile (ids::master), "");
}

TEST_F (CorvaldEditorMidiLearn, SwitchesAndPresetMenusLearnProgramChangesAndClosingWhileArmedLeavesNothingArmed)
{
    auto& e = *r.editor;

    e.startMidiLearnForControl (ids::power, &e.ampSection.power);
    EXPECT_TRUE (r.processor().learnProgramChange.load());
    EXPECT_FALSE (r.processor().learnController.load());
    sendProgram (5);
    EXPECT_EQ (e.ampSection.power.midiLabel.getText(), "P5");

    // The preset menus have no parameter behind them. Their targets are fixed names known to the
    // dispatcher, yet they are stored in the same file and read back in the same way.
    e.startMidiLearnForMenu (MidiLearnDispatch::nextPresetTarget, &e.nextPresetMidiMenu);
    EXPECT_TRUE (r.processor().learnProgramChange.load());
    sendProgram (7);
    EXPECT_EQ (e.nextPresetMidiMenu.getMidiKeyText(), "P7");
    EXPECT_EQ (mappedInFile (MidiLearnDispatch::nextPresetTarget), "P7");

    // An empty target is ignored.
    e.startMidiLearnForControl ({}, nullptr);
    EXPECT_FALSE (e.isLearningMidi());

    // The editor goes while learning: the flags are down and a late key reaches nothing.
    e.startMidiLearnForControl (ids::master, &e.ampSection.master);
    // Closing the editor must disarm the processor, which lives on. Otherwise the next key would
    // be learned for a control that no longer exists.
    r.editor.reset();
    EXPECT_FALSE (r.processor().learnController.load());
    // The helper works without an editor because it talks to the processor alone. The key arrives
    // after the closing, and the file must stay as it was.
    sendController (30, 1);
    EXPECT_EQ (mappedInFile (ids::master), "");
}

TEST_F (CorvaldEditorMidiLearn, MidiMapModePinsEveryMenuButTheSectionButtons)
{
    auto& e = *r.editor;
    click (e.topBar.midiMapToggle);
    ASSERT_TRUE (e.topBar.midiMapToggle.getToggleState());

    EXPECT_TRUE (e.bottomBar.inputKnob.menuPinned);
    EXPECT_TRUE (e.bottomBar.standbySwitches[0].menuPinned);
    EXPECT_FALSE (e.bottomBar.sectionButtons[0].labelShown);
    EXPECT_TRUE (e.ampSection.master.buttonShown);
    EXPECT_TRUE (e.previousPresetMidiMenu.isVisible());
    // While the menus are pinned the knob ignores the mouse, so a click meant for the menu over it
    // cannot turn it. The second click on the toggle has to release this block again.
    EXPECT_TRUE (e.ampSection.master.knob.mouseBlocked);

    click (e.topBar.midiMapToggle);
    EXPECT_FALSE (e.ampSection.master.buttonShown);
    EXPECT_FALSE (e.ampSection.master.knob.mouseBlocked);
    EXPECT_FALSE (e.previousPresetMidiMenu.isVisible());
}

//==============================================================================
TEST (CorvaldEditorFiles, ChosenResponsesLoadAndExportsWriteWavAndALateAnswerAfterClosingReachesNothing)
{
    EditorRig r;
    auto& e = *r.editor;

    std::function<void (const juce::File&)> pending;
    // Replaces the native dialog: nothing opens, and the callback is kept so that the test can
    // answer whenever it likes, even after the editor has gone. Each new request overwrites the
    // callback kept before.
    e.launchFileChooser = [&pending] (juce::FileChooser&, int, std::function<void (const juce::File&)> onResult)
    {
        pending = std::move (onResult);
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvald_editor_files");
    folder.createDirectory();
    const auto wav = writeTestWav (folder.getChildFile ("My Cab.wav"));

    // Slot 2 without a folder of its own opens in slot 1's, once slot 1 has one.
    e.chooseImpulseResponse (1);
    // Fatal, because calling an empty std::function throws.
    ASSERT_TRUE (pending != nullptr);
    pending (wav);
    EXPECT_EQ (r.processor().getExternalImpulseResponseName (0), "My Cab");
    EXPECT_EQ (e.cabSection.firstSlotPanel.customButton.button.getName(), "My Cab");
    EXPECT_EQ (e.impulseResponseStartFolder (2), folder);

    // An unreadable file changes nothing.
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    e.chooseImpulseResponse (2);
    pending (text);
    EXPECT_EQ (r.processor().getExternalImpulseResponseName (1), "");

    // Export: the extension becomes wav, an existing file is replaced.
    const auto target = folder.getChildFile ("exported.txt");
    // The old content is put there first, so that the reader below succeeds only if the export has
    // replaced it.
    folder.getChildFile ("exported.wav").replaceWithText ("old");
    e.exportImpulseResponse();
    pending (target);
    const auto written = folder.getChildFile ("exported.wav");
    juce::WavAudioFormat format;
    // The reader takes over the stream, and the `true` has the stream deleted as well if no reader
    // can be made from it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (written), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 24u);

    // The editor closes while a dialog is open; its answer arrives later.
    e.chooseImpulseResponse (2);
    r.editor.reset();
    // The callback still exists although its editor is destroyed, so it has to notice this and
    // return without touching the editor. Slot 2 is still empty from the rejected file, so a name
    // here would mean the answer got through.
    pending (wav);
    EXPECT_EQ (r.processor().getExternalImpulseResponseName (1), "");

    folder.deleteRecursively();
}

TEST (CorvaldEditorPopups, ManualSettingsAboutAndTheVeil)
{
    EditorRig r;
    auto& e = *r.editor;

    // The manual opens only when it exists.
    int opened = 0;
    // Counts the requests instead of starting a document viewer, and reports success to the
    // caller.
    e.openDocument = [&opened] (const juce::File&) { ++opened; return true; };
    click (e.topBar.manualButton);
    EXPECT_EQ (opened, 0);
    const auto manual = nimbral::productDocumentsFolder ("Mr Corvald").getChildFile ("Mr_Corvald_Manual.pdf");
    EXPECT_EQ (e.getManualFile(), manual);
    // Creates an empty file along with any missing parent folders. Its existence is enough, since
    // the content is never opened here.
    manual.create();
    click (e.topBar.manualButton);
    EXPECT_EQ (opened, 1);

    // Outside the standalone program there is no SETTINGS and opening settings does nothing.
    EXPECT_FALSE (e.topBar.settingsButton.isVisible());
    // The rig's default facts do not describe a standalone program. The veil stays hidden, which
    // shows that the call returned before opening anything.
    e.openSettings();
    EXPECT_FALSE (e.veil.isVisible());

    // ABOUT opens over the veil at 35 % x 60 %; a click on the veil closes it.
    click (e.topBar.aboutButton);
    ASSERT_TRUE (e.aboutWindow.isVisible());
    // At the default size of 1350 x 717 this is about 472 x 430. The tolerance leaves room for
    // rounding to whole pixels.
    EXPECT_NEAR ((float) e.aboutWindow.getWidth(), 0.35f * (float) e.getWidth(), 1.5f);
    EXPECT_NEAR ((float) e.aboutWindow.getHeight(), 0.6f * (float) e.getHeight(), 1.5f);
    EXPECT_FALSE (e.aboutWindow.trademarkLabel.isVisible());
    click (e.veil);
    EXPECT_FALSE (e.aboutWindow.isVisible());

    // In the VST3 plug-in the trademark line shows and the lines above move up.
    auto vst3 = displayOf (2560, 1440);
    vst3.isVst3 = true;
    r.editor.reset();
    // The host facts are handed over when an editor is built, so showing the trademark line takes
    // a new editor and not just a changed flag.
    r.editor = std::make_unique<PelmarkAudioProcessorEditor> (r.processor(), vst3);
    EXPECT_TRUE (r.editor->aboutWindow.trademarkLabel.isVisible());
    // The year is taken from the end of a date in the form that __DATE__ has. A fixed date keeps
    // the expected text independent of the day of the build.
    EXPECT_EQ (PelmarkAboutWindow::makerLine ("Aug 29 2022"), "Nimbral DSP 2022");
}

//==============================================================================
TEST (CorvaldImages, EveryPictureDecodesAtItsSizeOnceAndNamesAreExact)
{
    struct Expected { const char* name; int width, height; };
    const Expected table[] = {
        { "background_gradient", 1920, 1020 }, { "nimbral_logo", 700, 104 }, { "corvald_logo", 512, 512 },
        { "amp_knob_strip", 200, 20200 }, { "overdrive_knob_strip", 200, 25800 }, { "tone_shaper_knob_strip", 200, 20200 },
        { "tc_knob_strip", 200, 20200 }, { "limiter_knob_strip", 200, 20200 }, { "fx_big_knob_strip", 200, 20200 },
        { "fx_small_knob_strip", 200, 20200 }, { "tube_animation_900", 900, 12064 }, { "amp_empty_1800", 1800, 947 },
        { "amp_face", 3632, 1910 }, { "stomp_808", 700, 1298 }, { "stomp_tone_shaper", 700, 1298 }, { "stomp_tc", 700, 1298 },
        { "fx_delay", 650, 1364 }, { "fx_eq", 650, 1364 }, { "fx_limiter", 650, 1364 }, { "fx_reverb", 650, 1364 },
        { "cab_2x12", 1283, 839 }, { "cab_4x12", 1265, 1265 }, { "amp_switch_on", 107, 106 }, { "amp_switch_off", 107, 106 },
        { "amp_red_switch_on", 165, 199 }, { "amp_red_switch_off", 165, 200 }, { "amp_black_switch_on", 165, 199 },
        { "amp_black_switch_off", 165, 200 }, { "silver_switch_on", 178, 236 }, { "silver_switch_off", 178, 236 },
        { "fx_led_on", 120, 120 }, { "fx_led_off", 120, 120 }, { "delay_switch_on", 120, 82 }, { "delay_switch_off", 120, 82 },
        { "stomp_led_on", 117, 109 }, { "stomp_led_off", 117, 109 }, { "diode_on", 58, 58 }, { "diode_off", 58, 58 },
        { "eq_fader_white", 89, 66 }, { "eq_fader_red", 89, 66 },
    };

    // Comparing the counts makes a picture that was added without a row in the table fail here,
    // while the loop catches a row without a picture.
    EXPECT_EQ (imageNames().size(), (int) std::size (table));

    for (const auto& entry : table)
    {
        const auto image = getImage (entry.name);
        ASSERT_TRUE (image.isValid()) << entry.name;
        EXPECT_EQ (image.getWidth(), entry.width) << entry.name;
        EXPECT_EQ (image.getHeight(), entry.height) << entry.name;

        // Cached under "<name>@pelmark_assets": the second call shares the first's pixels.
        EXPECT_EQ (imageCacheHash (entry.name), (juce::String (entry.name) + "@pelmark_assets").hashCode64());
        EXPECT_TRUE (juce::ImageCache::getFromHashCode (imageCacheHash (entry.name)).isValid()) << entry.name;
        // Compares the pointers to the pixel data, not the pixels, so an equal picture decoded a
        // second time would fail.
        EXPECT_EQ (getImage (entry.name).getPixelData(), image.getPixelData()) << entry.name;
    }

    // Names are matched with their case, and an unknown name gives an invalid image that the
    // caller can test for.
    EXPECT_FALSE (getImage ("Amp_Knob_Strip").isValid());
    EXPECT_FALSE (getImage ("no_such_picture").isValid());

    // The two drawings.
    EXPECT_NE (createDrawing ("tuner_icon"), nullptr);
    EXPECT_NE (createDrawing ("folder_icon"), nullptr);
    // Drawings and pictures are separate sets: the name of a picture finds no drawing.
    EXPECT_EQ (createDrawing ("background_gradient"), nullptr);
}

//==============================================================================
TEST (CorvaldComponentKit, ControlBoundsReserveLabelRoomAndPlaceTheMenu)
{
    useCorvaldLook();
    // The height factor is a multiple of the control's height of 40. The base of 1.15 gives 46, a
    // further 0.38 gives 61.2 and a further 0.4 gives 62. Mode 3 for both title and value reserves
    // no extra room.
    struct Case { int titleMode, valueMode; float expectedHeightFactor, expectedAbove; };
    // Control 40 x 40 at (100, 100), menu rows of 10.
    const Case cases[] = {
        { 3, 3, 1.15f, 0.0f },
        { 2, 1, 1.15f + 0.38f, 0.0f },
        { 0, 0, 1.15f + 0.38f, 0.38f },   // only the title gets the room above
        { 3, 2, 1.15f + 0.4f, 0.0f },
    };

    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (400, 400);
        // Declared before the wrapper and so destroyed after it, because the wrapper keeps a plain
        // pointer to the knob.
        PelmarkFlatSlider knob ("k");
        struct Wrapper : NimbralRotarySliderComponent
        {
            // The control has to be set before the initialisation, which works on it.
            Wrapper (PelmarkFlatSlider& s, int t, int v) : NimbralRotarySliderComponent ("T", t, v) { control = &s; initialiseComponent(); }
        } wrapper (knob, c.titleMode, c.valueMode);
        parent.addAndMakeVisible (wrapper);

        // The caller gives the place of the control itself, and the wrapper works out its own
        // larger bounds around it. The last argument is the height of a menu row.
        wrapper.setControlBounds (100.0f, 100.0f, 40.0f, 40.0f, 10.0f);
        SCOPED_TRACE (juce::String (c.titleMode) + "/" + juce::String (c.valueMode));
        EXPECT_NEAR (wrapper.floatHeight, c.expectedHeightFactor * 40.0f, 1.0e-3f);
        // The control's 40 grows to 50, and the larger of 15 and 4 is added, which makes 65. A
        // control wider than 51 would get the fixed 4 instead.
        EXPECT_NEAR (wrapper.floatWidth, 1.25f * 40.0f + juce::jmax (55.0f - 40.0f, 4.0f), 1.0e-3f);

        // Component bounds are whole pixels, so the knob keeps the fractional rest in
        // `floatBounds`. Adding it to the converted position recovers the exact place, which is
        // why the tolerance can be a thousandth of a pixel.
        const auto controlInParent = parent.getLocalArea (&wrapper, knob.getBounds()).toFloat() + knob.floatBounds.getPosition();
        EXPECT_NEAR (controlInParent.getX(), 100.0f, 1.0e-3f);
        // The control is drawn 0.075 of its height above the requested place: 100 - 3 = 97.
        EXPECT_NEAR (controlInParent.getY(), 100.0f - 0.075f * 40.0f, 1.0e-3f);

        // The menu: closed, its hit area is the control; opened, the whole wrapper.
        EXPECT_FALSE (wrapper.hitTest (1, 1));
        wrapper.setMidiMenuShown (true);
        EXPECT_TRUE (wrapper.hitTest (1, 1));
        EXPECT_NEAR (wrapper.midiLearnButton.getRight() - wrapper.getX() * 0, wrapper.getWidth(), 1.0f);
        wrapper.menuOnLeft = true;
        // Changing the side has no effect until the next layout, so the layout is run by hand.
        wrapper.resized();
        EXPECT_LE (wrapper.midiLearnButton.getX(), 1);
    }

    // The value text: six decimals cut after the first.
    for (const auto& [value, text] : std::initializer_list<std::pair<float, const char*>> {
             { 12.38f, "12.3" }, { -3.5f, "-3.5" }, { 1000.57f, "1000.5" }, { 0.0f, "0.0" } })
        EXPECT_EQ (NimbralSliderValueLabel::formatValue (value), text);
}

TEST (CorvaldCoordinateOverlay, InertUnlessSwitchedOnAndReadsFractions)
{
    EditorRig r;
    auto& section = r.editor->ampSection;
    // Round sizes make the fractions easy to follow: 300 of 1000 is 0.300 and 100 of 500 is 0.200.
    section.setBounds (0, 0, 1000, 500);

    nimbral::test::MouseDriver mouse (section);
    mouse.press ({ 300.0f, 100.0f });
    mouse.drag ({ 400.0f, 200.0f });
    EXPECT_TRUE (section.readout.xText.isEmpty());

    section.tracking = section.showing = true;
    // The event is built by hand because the mouse helper still holds its button down from the
    // press above, and a plain move without a button is needed.
    section.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 100.0f }, {}, 1.0f, 0, 0, 0, 0,
                                         &section, &section, juce::Time::getCurrentTime(), { 300.0f, 100.0f },
                                         juce::Time::getCurrentTime(), 0, false));
    EXPECT_EQ (section.readout.xText, "0.300");
    EXPECT_EQ (section.readout.yText, "0.200");
    // The box stands 10 pixels to the right of the pointer at 300, so that the pointer does not
    // cover the text.
    EXPECT_EQ (section.readout.xBox.getX(), 310.0f);
    EXPECT_EQ (section.readout.justification, juce::Justification (juce::Justification::left));

    // Takes the current point, the starting point, whether a drag is going on, and the size of the
    // area. The drag spans 100 pixels each way, which is 0.100 of the width but 0.200 of the
    // height.
    const auto dragged = CoordInspectionReadout::compute ({ 400, 200 }, { 300, 100 }, true, 1000, 500);
    EXPECT_TRUE (dragged.rectangleShown);
    EXPECT_EQ (dragged.wText, "0.100");
    EXPECT_EQ (dragged.hText, "0.200");
    EXPECT_EQ (CoordInspectionReadout::fraction (0.125f), "0.125");

    // Ends the press begun at the top, and with it the tracking that was switched on by hand.
    mouse.release ({ 400.0f, 200.0f });
    EXPECT_FALSE (section.tracking);
}

//==============================================================================
TEST (CorvaldEditorSnapshot, WholeEditorShowsEverySectionAtTwoSizes)
{
    for (const int width : { 1350, 900 })
    {
        EditorRig r (width);
        r.set (ids::power, 1.0f);
        // The tube animation is advanced by hand before rendering, so the picture does not depend
        // on how many timer ticks happened to run.
        for (int i = 0; i < 24; ++i)
            r.editor->ampSection.stepAnimation (true, 0.3f);

        for (int section = 0; section < 4; ++section)
        {
            r.showSection (section);
            const auto image = nimbral::test::renderComponent (*r.editor);
            nimbral::test::keepSnapshot (image, "corvald_editor_" + juce::String (width) + "_section_" + juce::String (section));
            // A blank or mostly unpainted editor would be dominated by one colour. Requiring less
            // than half catches that without tying the test to exact pixels.
            EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.5) << width << " " << section;

            // Every control of the shown section is on screen.
            for (auto* child : r.editor->sections[(size_t) section]->getChildren())
                if (child->isVisible())
                    EXPECT_TRUE (r.editor->getLocalBounds().intersects (child->getBounds())) << child->getName();
        }
    }
}

TEST (CorvaldEditorSnapshot, PopupsAndTheLearnPromptOverTheVeil)
{
    EditorRig r;
    auto& e = *r.editor;

    // The popup's content spreads over most of its face.
    const auto keep = [&e] (const juce::String& name, juce::Component& popup, juce::Colour face)
    {
        const auto image = nimbral::test::renderComponent (e);
        nimbral::test::keepSnapshot (image, "corvald_editor_" + name);
        // Shrinks the area by a twentieth of the popup's height on each side, so that its border
        // and edges are not counted as content.
        const auto area = popup.getBounds().reduced (popup.getHeight() / 20);
        // Ink is whatever stands out from the popup's face colour. Its bounds have to span more
        // than half the area in both directions, which catches content that is missing or squeezed
        // into a corner.
        const auto ink = nimbral::test::inkBounds (image, area, face, 12);
        EXPECT_GT (ink.getWidth(), area.getWidth() / 2) << name;
        EXPECT_GT (ink.getHeight(), area.getHeight() / 2) << name;
    };

    click (e.bottomBar.tunerButton);
    // Gives the tuner a reading to show, as no audio is running.
    e.tunerWindow.setFrequency (445.0f);
    keep ("tuner", e.tunerWindow, juce::Colour (0xFF111111));
    // Closes the popup before the next one opens, so that each picture shows a single popup.
    click (e.veil);

    click (e.topBar.aboutButton);
    keep ("about", e.aboutWindow, juce::Colour (0xFF1E1E1E));
    click (e.veil);

    click (e.topBar.midiMapToggle);
    e.startMidiLearnForControl (ids::master, &e.ampSection.master);
    nimbral::test::keepSnapshot (nimbral::test::renderComponent (e), "corvald_editor_midi_learn");
    // A later child is drawn in front of an earlier one, so a higher index than the veil's keeps
    // the prompt readable and clickable. The indices can be compared only among children of the
    // same parent, hence the check that the editor is the direct parent.
    for (auto* c : std::initializer_list<juce::Component*> { &e.waitingLabel, &e.cancelButton, &e.clearButton })
        EXPECT_TRUE (c->isVisible() && c->getParentComponent() == &e && e.getIndexOfChildComponent (c) > e.getIndexOfChildComponent (&e.veil));
}
