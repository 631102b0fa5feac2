// The standalone settings window: its layout over an editor, the opening that builds a new
// selector and binds MUTE to the holder, a snapshot of the whole window, and (on the virtual
// display) the path from the main window's "Audio Settings..." to the editor's window.

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "framework/standalone/settings/NimbralStandaloneSettingsWindow.h"
#include "framework/standalone/tests/StandaloneFixtures.h"
#include "framework/standalone/tests/settings/DeviceSettingsFixtures.h"
#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
/** What the editor base does around its settings window: the window lies on the editor,
    centred, 0.95 x the editor's height wide and 0.85 x its height high; opening it shows the
    veil. */
struct EditorStandIn : juce::Component
{
    // The veil is added before the window, so it lies beneath it. Both start hidden, since
    // addChildComponent() does not show a child.
    EditorStandIn (int width, int height)
    {
        setSize (width, height);
        addChildComponent (veil);
        addChildComponent (window);
        // The window gets its bounds only here, so without this callback it would open with no
        // size and nothing could be laid out.
        window.onOpen = [this]
        {
            veil.setVisible (true);
            ++opens;
            placeWindow();
        };
        window.onQuit = [this] { veil.setVisible (false); };
    }

    // For an 1800 x 1000 editor the window is 950 x 850 around (900, 500), which puts its top left
    // corner at (425, 75).
    void placeWindow()
    {
        const auto H = (float) getHeight(), W = (float) getWidth();
        window.setFloatCentre (W / 2.0f, H / 2.0f, 0.95f * H, 0.85f * H);
        veil.setFloatBounds (0.0f, 0.0f, W, H);
    }

    nimbral::ui::NimbralBackgroundVeil veil;
    NimbralStandaloneSettingsWindow window;
    int opens = 0;
};

/** A holder over scripted devices running the probe processor (stereo in and out). */
NimbralStandaloneProgram scriptedProgram (ScriptedDeviceScript& script, ProbeEditorShape shape = {})
{
    // Replacing the device types keeps the holder on the scripted devices, so the results do not
    // depend on the machine's audio hardware.
    auto program = probeProgram (script.control, NimbralStandaloneGeneration::newer, shape);
    program.createDeviceTypes = scriptedDeviceTypes (script);
    return program;
}

class SettingsWindow : public ::testing::Test
{
protected:
    // The holder works on the fixture's script and settings, which outlive it because each case
    // keeps the holder in a local variable. Pumping lets messages posted during start-up run
    // before the case looks at any state.
    std::unique_ptr<NimbralStandalonePluginHolder> makeHolder()
    {
        auto holder = std::make_unique<NimbralStandalonePluginHolder> (scriptedProgram (script), &settings, false);
        pumpMessages (20);
        return holder;
    }

    ScriptedDeviceScript script;
    juce::PropertySet settings;
};

// Adds the block's fractional offset to the component's whole-pixel position, giving the rectangle
// before rounding. The selector at y = 76 with an offset of 0.5 gives 76.5.
juce::Rectangle<float> floatRectangleOf (const nimbral::ui::FloatBlock& block, const juce::Component& c)
{
    return { (float) c.getX() + block.floatX, (float) c.getY() + block.floatY, block.floatWidth, block.floatHeight };
}
}

TEST_F (SettingsWindow, LaysOutTheMuteRowAndTheSelectorFromTheEditorsSize)
{
    auto holder = makeHolder();
    EditorStandIn editor (1800, 1000);
    editor.window.open (*holder);

    auto& window = editor.window;
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (425, 75, 950, 850));
    // Heights scale with 850 and widths with the window's 950. The toggle's top is 0.02 x 850 = 17
    // and its height 0.045 x 850 = 38.25, kept as 38; its left edge is 0.25 x 950 = 237.5, kept as
    // 237.
    EXPECT_EQ (window.muteToggle.getBounds(), juce::Rectangle<int> (237, 17, 190, 38));
    EXPECT_EQ (window.muteLabel.getBounds(), juce::Rectangle<int> (95, 24, 133, 23));
    EXPECT_FLOAT_EQ (window.muteLabel.getFont().getHeight(), 23.8f);
    EXPECT_EQ (window.muteLabel.getText(), "Mute:");
    EXPECT_EQ (window.muteLabel.getName(), "muteLabel");
    EXPECT_EQ (window.muteLabel.getJustificationType(), juce::Justification (juce::Justification::right));

    auto* selector = window.deviceSelector.get();
    ASSERT_NE (selector, nullptr);
    // The selector receives unrounded measures, so its rows do not gather rounding errors: text is
    // 0.028 x 850 = 23.8, spacing 0.025 x 850 = 21.25 and the label width 0.2 x 950 = 190.
    EXPECT_FLOAT_EQ (selector->rowHeight, 37.1025f);
    EXPECT_FLOAT_EQ (selector->textHeight, 23.8f);
    EXPECT_FLOAT_EQ (selector->labelWidth, 190.0f);
    EXPECT_FLOAT_EQ (selector->spacing, 21.25f);
    EXPECT_FLOAT_EQ (selector->controlX, 237.5f);
    EXPECT_FLOAT_EQ (selector->labelX, 38.0f);
    EXPECT_EQ (floatRectangleOf (*selector, *selector), juce::Rectangle<float> (0.0f, 76.5f, 950.0f, 752.25f));

    // An editor taller than wide sizes the rows from 1.35 x its width.
    EditorStandIn tall (600, 1000);
    tall.window.open (*holder);
    // B is 810 here, below the 850 that 0.85 x the height would give. The toggle is then 36 high
    // (36.45 cut) at y = 16 (16.2 cut), and the text is 22.68 high.
    const auto B = 1.35f * 600.0f;
    EXPECT_EQ (tall.window.muteToggle.getHeight(), (int) (0.045f * B));
    EXPECT_EQ (tall.window.muteToggle.getY(), (int) (0.02f * B));
    EXPECT_FLOAT_EQ (tall.window.deviceSelector->textHeight, 0.028f * B);
}

TEST_F (SettingsWindow, OpeningBuildsANewSelectorOnTheHoldersDevicesAndBindsMute)
{
    auto holder = makeHolder();
    EditorStandIn editor (1800, 1000);

    EXPECT_EQ (editor.window.deviceSelector, nullptr);
    editor.window.open (*holder);
    EXPECT_TRUE (editor.window.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    EXPECT_EQ (editor.opens, 1);

    // A SafePointer turns null when its component is deleted. Comparing raw addresses later could
    // mislead, because a new selector may be allocated where the old one was.
    juce::Component::SafePointer<NimbralDeviceSelector> first (editor.window.deviceSelector.get());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getParentComponent(), &editor.window);
    EXPECT_TRUE (first->isVisible());

    // Built on the holder's device manager with the processor's two inputs and outputs.
    auto* panel = first->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getInputChannelList(), nullptr);
    // The mask 0b110 means that channels 1 and 2 are on and channel 0 is off: two active channels,
    // as many as the processor has inputs.
    panel->getInputChannelList()->toggleChannel (2);
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().inputChannels, juce::BigInteger (0b110));
    EXPECT_NE (first->getMidiInputList(), nullptr);
    EXPECT_NE (first->getMidiOutputBox(), nullptr);

    // MUTE and the holder's switch follow each other; the device thread's flag follows too.
    ASSERT_TRUE (holder->muteInput.load());
    EXPECT_TRUE (editor.window.muteToggle.getToggleState());
    // juce::Value informs its listeners through the message queue, so messages have to run before
    // the flag read by the device thread can be expected to follow.
    editor.window.muteToggle.setToggleState (false, juce::sendNotificationSync);
    pumpMessages (20);
    EXPECT_FALSE ((bool) holder->muteInputValue.getValue());
    EXPECT_FALSE (holder->muteInput.load());
    // There is no pump after this assignment: the toggle must show the holder's new value at once,
    // without waiting for a message.
    holder->muteInputValue = true;
    EXPECT_TRUE (editor.window.muteToggle.getToggleState());

    // Closing hides the window and the veil; the next opening replaces the selector.
    editor.window.quitButton.triggerClick();
    pumpMessages (20);
    EXPECT_FALSE (editor.window.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());

    editor.window.open (*holder);
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_NE (editor.window.deviceSelector, nullptr);
    EXPECT_EQ (editor.opens, 2);
}

TEST_F (SettingsWindow, SnapshotOfTheOpenWindow)
{
    // The names go into the script before the holder is made, so that the device it opens already
    // has them. Two names each way give the two channel lists their "2 rows" below.
    script.outputChannelNames = { "Out L", "Out R" };
    script.inputChannelNames = { "Front In L", "Front In R" };
    auto holder = makeHolder();
    EditorStandIn editor (1800, 1000);
    editor.window.open (*holder);

    auto& selector = *editor.window.deviceSelector;
    // Fixed MIDI lists keep the snapshot independent of what is plugged into the machine. They
    // must be in place before refreshAll(), which reads the lists again.
    selector.getMidiInputList()->listDevices = [] { return juce::Array<juce::MidiDeviceInfo> { midiDevice ("USB Keyboard", "kbd") }; };
    selector.listMidiOutputs = [] { return juce::Array<juce::MidiDeviceInfo> { midiDevice ("Synth", "synth") }; };
    selector.refreshAll();

    // Every visible control with its text and bounds (in its parent's coordinates).
    juce::StringArray lines;
    // A std::function rather than a plain lambda, because the walk calls itself through the
    // captured name. Each level of depth indents its line by two spaces.
    std::function<void (juce::Component&, int)> listChildren = [&] (juce::Component& c, int depth)
    {
        for (auto* child : c.getChildren())
        {
            // Scroll bars and viewports are the inner parts of scrolling controls. Skipping a
            // viewport also skips everything inside it, so list rows appear only as the count
            // taken from the list's model.
            if (! child->isVisible() || dynamic_cast<juce::ScrollBar*> (child) != nullptr
                || dynamic_cast<juce::Viewport*> (child) != nullptr || child->getParentComponent() != &c)
                continue;

            juce::String text;
            if (auto* label = dynamic_cast<juce::Label*> (child))
                text = label->getText();
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                text = box->getText();
            else if (auto* button = dynamic_cast<juce::Button*> (child))
                text = button->getButtonText();
            else if (auto* list = dynamic_cast<juce::ListBox*> (child))
                text = juce::String (list->getModel() != nullptr ? list->getModel()->getNumRows() : 0) + " rows";

            if (dynamic_cast<juce::Label*> (child) != nullptr && dynamic_cast<juce::ComboBox*> (&c) != nullptr)
                continue; // a combo box's own text label

            lines.add (juce::String::repeatedString ("  ", depth) + "\"" + text + "\" " + child->getBounds().toString());

            // Combo boxes and list boxes stand as one line each; their inner components are not
            // walked.
            if (dynamic_cast<juce::ComboBox*> (child) == nullptr && dynamic_cast<juce::ListBox*> (child) == nullptr)
                listChildren (*child, depth + 1);
        }
    };
    listChildren (editor.window, 0);

    // Lines follow the order of the children, and a control with no text, or of a type not read
    // above, shows as "". Bounds are the smallest whole-pixel rectangle around the float ones: the
    // selector runs from 76.5 to 828.75, which gives y = 76 and height 829 - 76 = 753. The
    // buffer's 5.8 ms is 256 / 44100 s.
    const juce::StringArray expected {
        "\"\" 898 12 40 40",
        "\"MUTE\" 237 17 190 38",
        "\"Mute:\" 95 24 133 23",
        "\"\" 0 76 950 753",
        "  \"1 rows\" 237 561 490 113",
        "  \"Active MIDI inputs:\" 38 568 190 23",
        "  \"\" 237 694 489 37",
        "  \"MIDI Output:\" 38 701 190 23",
        "  \"\" 0 0 950 541",
        "    \"Main Speakers\" 237 71 489 37",
        "    \"Output:\" 38 78 190 23",
        "    \"Test\" 741 71 140 37",
        "    \"Line In\" 237 0 489 37",
        "    \"Input:\" 38 7 190 23",
        "    \"\" 741 1 159 36",
        "    \"2 rows\" 237 287 490 112",
        "    \"Output channels:\" 38 294 190 23",
        "    \"2 rows\" 237 142 490 112",
        "    \"Input channels:\" 38 148 190 23",
        "    \"44100 Hz\" 237 432 489 37",
        "    \"Sample rate:\" 38 439 190 23",
        "    \"256 samples (5.8 ms)\" 237 503 489 37",
        "    \"Audio buffer size:\" 38 510 190 23",
    };
    // Joined into one string, so that a mismatch prints the whole layout rather than a single
    // differing line.
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Drawn: the popup's own background, MUTE as "MUTED" while on, the empty meter bar.
    const auto image = renderComponent (editor.window);
    const auto& palette = *editor.window.palette;
    // Column 20 lies left of the labels, which start at x = 38, so only the background is drawn
    // there.
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (20, 400), palette.popupBackground));
    // Shrinking the bounds by 8 leaves the button's edge out, so any pixel that differs from the
    // fill has to come from its text.
    EXPECT_FALSE (inkBounds (image, editor.window.muteToggle.getBounds().reduced (8), palette.buttonFill).isEmpty());

    auto& meter = *selector.getSettingsPanel()->getInputLevelMeter();
    // The meter's bounds are relative to the panel, the panel's to the selector and the selector's
    // to the window, so the positions are added up to reach image coordinates. With the snapshot's
    // numbers that is x = 741 + 79 = 820 and y = 1 + 18 + 76 = 95.
    const auto meterCentre = meter.getBounds().getCentre() + selector.getSettingsPanel()->getPosition() + selector.getPosition();
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (meterCentre.x, meterCentre.y), palette[77], 4))
        << describe (image.getPixelAt (meterCentre.x, meterCentre.y));
}

//==============================================================================
namespace
{
/** A probe whose editor holds a settings window, as the framework's editor base does. */
class SettingsProbeProcessor : public ProbeProcessor
{
public:
    using ProbeProcessor::ProbeProcessor;
    // Defined after SettingsProbeEditor, because creating the editor needs its complete type.
    juce::AudioProcessorEditor* createEditor() override;
};

class SettingsProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit SettingsProbeEditor (SettingsProbeProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setSize (900, 500);
        addChildComponent (window);
        window.onOpen = [this] { window.setFloatCentre (450.0f, 250.0f, 475.0f, 425.0f); };
    }

    NimbralStandaloneSettingsWindow window;
};

juce::AudioProcessorEditor* SettingsProbeProcessor::createEditor()
{
    return new SettingsProbeEditor (*this);
}

class StandaloneWindowSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }

    // The flag chooses the processor: with it the editor carries a settings window, without it the
    // program keeps the probe's own editor.
    std::unique_ptr<NimbralStandaloneFilterWindow> makeWindow (bool withSettingsWindow)
    {
        auto program = scriptedProgram (script, { 900, 500 });
        if (withSettingsWindow)
            program.createPluginFilter = [] { return new SettingsProbeProcessor (ProbeEditorShape { 900, 500 }); };

        auto window = std::make_unique<NimbralStandaloneFilterWindow> (program, "Probe", juce::Colours::black, &settings, false);
        pumpMessages (30);
        return window;
    }

    // Gives null when the editor is of another type, so callers check the result before using it.
    static SettingsProbeEditor* editorOf (NimbralStandaloneFilterWindow& window)
    {
        return dynamic_cast<SettingsProbeEditor*> (window.getMainContent()->getEditor());
    }

    ScriptedDeviceScript script;
    juce::PropertySet settings;
};
}

TEST_F (StandaloneWindowSettings, AudioSettingsMenuItemOpensTheEditorsSettingsWindow)
{
    auto window = makeWindow (true);
    window->setVisible (true);
    auto* editor = editorOf (*window);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->window.isVisible());

    window->handleMenuResult (1);
    EXPECT_TRUE (editor->window.isVisible());
    ASSERT_NE (editor->window.deviceSelector, nullptr);
    // The float bounds run from (212.5, 37.5) to (687.5, 462.5). The whole pixels around them run
    // from (212, 37) to (688, 463), hence 476 x 426 rather than 475 x 425.
    EXPECT_EQ (editor->window.getBounds(), juce::Rectangle<int> (212, 37, 476, 426));
    EXPECT_TRUE (editor->window.deviceSelector->isShowing());

    // The same through the program-wide call, once the process is a standalone program.
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    EXPECT_FALSE (openStandaloneSettingsWindow());
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::Component::SafePointer<NimbralDeviceSelector> first (editor->window.deviceSelector.get());
    EXPECT_TRUE (openStandaloneSettingsWindow());
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    // The first selector is gone, which shows that the call really opened the window again; its
    // visibility alone would prove nothing, as it was already open.
    EXPECT_EQ (first.getComponent(), nullptr);

    // The selector was rebuilt by the second opening, and the toggle must still be bound to the
    // holder's value.
    window->getPluginHolder()->muteInputValue = false;
    EXPECT_FALSE (editor->window.muteToggle.getToggleState());
}

// With no settings window in the editor there is nothing to open: the menu result must be
// harmless, and the call that takes a window reports false.
TEST_F (StandaloneWindowSettings, EditorWithoutSettingsWindowMakesTheMenuItemDoNothing)
{
    auto window = makeWindow (false);
    window->handleMenuResult (1);
    EXPECT_FALSE (openStandaloneSettingsWindow (*window));
}
