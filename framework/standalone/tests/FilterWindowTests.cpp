// The main window and its content on a display server (the build runs these under xvfb-run;
// without a display they skip).

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "framework/standalone/tests/StandaloneFixtures.h"
#include "tests/support/StandaloneWindowSizes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
// Each test gets its own fake device control and an empty settings set, and windows built in one
// test share both, so a second window starts from what the first one stored. The tests change the
// window, its holder or the settings, pump the message loop where the effect arrives
// asynchronously, then read the result back from the content, the settings or the fake device.
class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the tests can take a
        // display for granted.
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }

    std::unique_ptr<NimbralStandaloneFilterWindow> makeWindow (ProbeEditorShape shape = { 700, 735 },
                                                               NimbralStandaloneGeneration generation = NimbralStandaloneGeneration::newer)
    {
        // The settings belong to the fixture and are passed by address, so they outlive the window
        // and can still be read after it is destroyed.
        auto window = std::make_unique<NimbralStandaloneFilterWindow> (probeProgram (control, generation, shape),
                                                                       "Probe", juce::Colours::black, &settings, false);
        pumpMessages (30);
        return window;
    }

    // Looks the processor up on every call. A reference kept across resetToDefaultState would
    // refer to the replaced processor, so ask again after a reset.
    static ProbeProcessor& probeOf (NimbralStandaloneFilterWindow& window)
    {
        return *dynamic_cast<ProbeProcessor*> (window.getAudioProcessor());
    }

    /** The last child of the given type, or the last such window on the desktop. */
    template <typename Type>
    static Type* lastChildOfType (juce::Component* parent)
    {
        // The loop does not stop at a match, so a later one replaces an earlier one. Only direct
        // children are searched, not their descendants.
        Type* found = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        const auto count = parent != nullptr ? parent->getNumChildComponents() : desktop.getNumComponents();

        for (int i = 0; i < count; ++i)
            if (auto* match = dynamic_cast<Type*> (parent != nullptr ? parent->getChildComponent (i) : desktop.getComponent (i)))
                found = match;

        return found;
    }

    static juce::Point<int> centreOfMainDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
    }

    FakeDeviceControl control;
    juce::PropertySet settings;
};
}

TEST_F (StandaloneWindow, FirstStartIsCentredAndShowsTheMutedNotificationAboveTheEditor)
{
    // With empty settings the input starts muted and there is no stored position, which gives both
    // the banner and the centring checked below.
    auto window = makeWindow();
    auto* content = window->getMainContent();
    ASSERT_NE (content, nullptr);
    ASSERT_NE (content->getEditor(), nullptr);

    EXPECT_TRUE (content->isNotificationShowing());
    EXPECT_EQ (content->getNotificationText(), "Input muted to avoid feedback");
    EXPECT_EQ (content->getNotificationHeight(), 29); // 4 % of 735
    EXPECT_EQ (content->getWidth(), 700);
    EXPECT_EQ (content->getHeight(), 735 + 29);
    EXPECT_EQ (content->getEditor()->getY(), 29);

    const auto centre = window->getBounds().getCentre();
    // Halving an odd width or height rounds to whole pixels, hence the tolerance of one.
    EXPECT_NEAR (centre.x, centreOfMainDisplay().x, 1);
    EXPECT_NEAR (centre.y, centreOfMainDisplay().y, 1);
    EXPECT_FALSE (window->isResizable());
}

TEST_F (StandaloneWindow, MuteSwitchHidesAndShowsTheNotificationAndResizesTheWindow)
{
    auto window = makeWindow();
    auto* content = window->getMainContent();
    auto& holder = *window->getPluginHolder();
    // Measured rather than written as a number, because the window's height also includes its
    // frame and title bar.
    const auto mutedHeight = window->getHeight();

    holder.muteInputValue = false;
    // A juce::Value tells its listeners asynchronously, so the banner and the sizes change only
    // once the message loop has run.
    pumpMessages (30);
    EXPECT_FALSE (content->isNotificationShowing());
    EXPECT_EQ (content->getNotificationText(), juce::String());
    EXPECT_EQ (content->getBounds().getWidth(), 700);
    EXPECT_EQ (content->getHeight(), 735);
    // The window gives up exactly the banner's 29 pixels, so the editor keeps its 735.
    EXPECT_EQ (window->getHeight(), mutedHeight - 29);

    holder.muteInputValue = true;
    pumpMessages (30);
    EXPECT_TRUE (content->isNotificationShowing());
    EXPECT_EQ (content->getHeight(), 735 + 29);
    EXPECT_EQ (window->getHeight(), mutedHeight);
}

TEST_F (StandaloneWindow, StoredPositionIsUsedOnlyWhenBothKeysExistAndIsWrittenBack)
{
    // One key alone must be ignored: the window is centred and does not take 120 as its left edge.
    settings.setValue ("windowX", 120);
    {
        auto window = makeWindow();
        EXPECT_NEAR (window->getBounds().getCentre().x, centreOfMainDisplay().x, 1);
    }

    // Set again because the first window has stored its own position by now, as the end of this
    // test shows for the second.
    settings.setValue ("windowX", 120);
    settings.setValue ("windowY", 80);
    auto window = makeWindow();
    EXPECT_EQ (window->getPosition(), juce::Point<int> (120, 80));

    window->setTopLeftPosition (150, 90);
    // The position is checked after destruction, when the window has had its last chance to store
    // it.
    window = nullptr;
    EXPECT_EQ (settings.getIntValue ("windowX"), 150);
    EXPECT_EQ (settings.getIntValue ("windowY"), 90);
    EXPECT_TRUE (settings.containsKey ("shouldMuteInput"));
}

TEST_F (StandaloneWindow, ResizableEditorMakesTheWindowResizableWithinTheEditorsLimits)
{
    ProbeEditorShape shape { 800, 500, true };
    auto window = makeWindow (shape);
    ASSERT_TRUE (window->isResizable());

    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    const auto border = window->getContentComponentBorder();
    const auto menuBar = window->getMainContent()->getLookAndFeel().getDefaultMenuBarHeight();
    // The editor's limits cover the editor alone while the constrainer limits the whole window, so
    // the border is added to them.
    EXPECT_EQ (limits->getMinimumWidth(), shape.minWidth + border.getLeftAndRight());
    EXPECT_EQ (limits->getMinimumHeight(), shape.minHeight + border.getTopAndBottom() + menuBar + 4 + 20);
    EXPECT_EQ (limits->getMaximumWidth(), shape.maxWidth + border.getLeftAndRight());
}

TEST_F (StandaloneWindow, BannerAndEditorFollowEverySizeTheWindowManagerGives)
{
    // An editor that keeps its aspect, as the products' do: it cannot always take the whole
    // area it is given, so the banner must follow the editor's final height.
    ProbeEditorShape shape { 1200, 516, true, 600, 258, 3000, 1290, 1200.0 / 516.0 };
    // 1200 x 516, 600 x 258 and 3000 x 1290 all have the ratio 2.33, so the size limits and the
    // fixed aspect do not contradict each other.
    auto window = makeWindow (shape);
    window->setVisible (true);
    expectBannerAndEditorFollowWindowSizes (*window);
}

TEST_F (StandaloneWindow, ResetToDefaultStateRecreatesProcessorAndEditorWhileDevicesRun)
{
    auto window = makeWindow();
    auto& holder = *window->getPluginHolder();
    *probeOf (*window).gain = 0.8f;
    // Stores the changed gain first, so that the missing key after the reset shows a removal and
    // not a key that was never written.
    holder.saveProcessorState();
    ASSERT_TRUE (settings.containsKey ("filterState"));
    auto* deviceBefore = control.current;

    window->resetToDefaultState();
    pumpMessages (30);

    auto& probe = probeOf (*window);
    EXPECT_FLOAT_EQ (probe.gain->get(), 0.25f);
    EXPECT_FALSE (settings.containsKey ("filterState"));
    EXPECT_TRUE ((bool) holder.muteInputValue.getValue());
    ASSERT_NE (window->getMainContent(), nullptr);
    // The content must have been rebuilt as well: its editor has to be the new processor's, not
    // one left from the old processor.
    EXPECT_EQ (window->getMainContent()->getEditor(), probe.getActiveEditor());

    // The same device keeps running and now plays the new processor.
    ASSERT_EQ (control.current, deviceBefore);
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    control.current->render (in, out);
    // The new processor has counted no block before this one, so a count of 1 shows that the
    // device now feeds it.
    EXPECT_EQ (probe.blocks, 1);
    // The probe adds 0.5 to its input, so the silent input comes back as 0.5.
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f);
}

TEST_F (StandaloneWindow, MenuChoicesReachTheHolderAndTheHolderIsFoundOnlyInTheStandaloneWrapper)
{
    auto window = makeWindow();
    int settingsShown = 0;
    window->getPluginHolder()->audioSettingsCallback = [&settingsShown] { ++settingsShown; };
    // 0 is what a JUCE menu returns when it is dismissed without a choice. It must not reach the
    // callback, so the count ends at 1 after both calls.
    window->handleMenuResult (0);
    window->handleMenuResult (1);
    EXPECT_EQ (settingsShown, 1);

    EXPECT_EQ (NimbralStandalonePluginHolder::getInstance(), nullptr);
    // The wrapper type is global to the process and is put back below. The check in between is an
    // EXPECT because a failing ASSERT would return early and leave later tests with the changed
    // value.
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    EXPECT_EQ (NimbralStandalonePluginHolder::getInstance(), window->getPluginHolder());
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;

    // Under the operating system's title bar the Options button has no height.
    window->setUsingNativeTitleBar (true);
    pumpMessages (30);

    auto* options = lastChildOfType<juce::TextButton> (window.get());
    ASSERT_NE (options, nullptr);
    EXPECT_EQ (options->getButtonText(), "Options");
    EXPECT_EQ (options->getHeight(), 0);
}

TEST_F (StandaloneWindow, ProcessorWithoutEditorGetsTheGenericEditor)
{
    auto window = makeWindow (ProbeEditorShape {});
    auto* editor = window->getMainContent()->getEditor();
    ASSERT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr);
    // Four percent of whatever height the generic editor chose, cut to a whole number as 29.4
    // becomes 29 for a 735 pixel editor.
    EXPECT_EQ (window->getMainContent()->getNotificationHeight(), (int) (editor->getHeight() * 0.04));
}

TEST_F (StandaloneWindow, OlderShellShowsItsOwnAudioSettingsDialogWithTheMuteSwitch)
{
    auto window = makeWindow ({ 700, 735 }, NimbralStandaloneGeneration::older);
    auto& holder = *window->getPluginHolder();
    window->handleMenuResult (1);
    pumpMessages (30);

    // The dialog is a top-level window and no child of the main window, so the search goes over
    // the desktop.
    auto* dialog = lastChildOfType<juce::DialogWindow> (nullptr);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio Settings");
    EXPECT_FALSE (dialog->isResizable());
    auto* content = dialog->getContentComponent();
    ASSERT_NE (content, nullptr);
    // 500 x 550 as launched; a display without window manager may add its frame to it.
    EXPECT_GE (content->getWidth(), 500);
    EXPECT_GE (content->getHeight(), 550);

    auto* mute = lastChildOfType<juce::ToggleButton> (content);
    ASSERT_NE (mute, nullptr);
    EXPECT_EQ (mute->getButtonText(), "Mute audio input");
    EXPECT_TRUE (mute->getToggleState());
    // The synchronous notification carries the click through to the holder's value at once, so no
    // pumping is needed before the check.
    mute->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) holder.muteInputValue.getValue());

    // Leaving the modal state is completed from the message loop, so the pumping below lets the
    // dialog close while the window and its holder still exist.
    dialog->exitModalState (0);
    pumpMessages (30);
}
