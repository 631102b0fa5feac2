#pragma once

// A product's standalone main window on the desktop, as its program opens it: the row of the
// program table for the product's name, the standalone wrapper, JUCE's own title bar (where
// the Options button lives) and the editor inside. A fake audio device stands in for the
// sound card and a property set in memory for the settings file. Needs a display server
// (DesktopWindowTest) and a test that links the standalone shell (nimbral_standalone).

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeAudioDevice.h"
#include "tests/support/StandaloneWindowSizes.h"
#include "tests/support/TestHome.h"

#include <memory>

namespace nimbral::test
{
class ProductStandaloneWindow
{
public:
    ProductStandaloneWindow (const juce::String& productName, NimbralStandaloneProgram::ProcessorFactory createProcessor)
        : previousWrapper (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        // What the program's application object sets before it opens the window.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

        auto program = NimbralStandaloneProgram::forProduct (productName, "0.0.0", std::move (createProcessor));
        program.createDeviceTypes = [this]
        {
            std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
            types.push_back (std::make_unique<FakeAudioDeviceType> (control));
            return types;
        };

        window = std::make_unique<NimbralStandaloneFilterWindow> (program, productName,
                                                                  juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                                  &settings, false);
        window->setUsingNativeTitleBar (false);
        window->setVisible (true);
        pumpMessages (30);
    }

    ~ProductStandaloneWindow()
    {
        window = nullptr;
        pumpMessages (10);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousWrapper;
    }

    NimbralStandaloneFilterWindow& getWindow()              { return *window; }

    juce::AudioProcessorEditor* getEditor() const
    {
        auto* content = window->getMainContent();
        return content != nullptr ? content->getEditor() : nullptr;
    }

private:
    const juce::AudioProcessor::WrapperType previousWrapper;
    FakeDeviceControl control;
    juce::PropertySet settings;
    std::unique_ptr<NimbralStandaloneFilterWindow> window;
};

/** Expects every caption of the program's window whole and apart: its title bar with the
    Options button, the editor in the standalone wrapper (SETTINGS in its top bar) at the size
    it opens at and at its smallest, and JUCE's own file chooser for opening and for saving a
    file as the product's look-and-feel draws it. */
inline void expectStandaloneWindowCaptionsWholeAndApart (ProductStandaloneWindow& program)
{
    auto& window = program.getWindow();
    EXPECT_CAPTIONS_WHOLE_AND_APART (window, "window " + juce::String (window.getWidth()) + " wide");

    if (auto* editor = program.getEditor())
    {
        const auto opened = editor->getBounds();
        const auto smallest = showAtSmallestSize (*editor);
        pumpMessages (10);
        EXPECT_CAPTIONS_WHOLE_AND_APART (window, "window with the editor at its smallest, " + juce::String (smallest) + " wide");
        editor->setBounds (opened);
    }

    using Browser = juce::FileBrowserComponent;
    for (const auto flags : { Browser::openMode | Browser::canSelectFiles, Browser::saveMode | Browser::canSelectFiles })
    {
        const auto faults = fileChooserCaptionFaults ("Choose a file to open...", flags);
        EXPECT_TRUE (faults.isEmpty()) << ((flags & Browser::saveMode) != 0 ? "saving" : "opening") << " file chooser:\n"
                                       << faults.joinIntoString ("\n");
    }
}
}

/** The window tests every product's standalone program gets: its captions whole and apart, and
    the banner and editor through the sizes a window manager gives. `processorClass` is the
    product's processor, made with no arguments. */
#define NIMBRAL_PRODUCT_STANDALONE_WINDOW_TESTS(fixture, productName, processorClass)                        \
    using fixture = nimbral::test::DesktopWindowTest;                                                       \
                                                                                                            \
    TEST_F (fixture, TitleBarEditorAndFileChoosersShowWholeAndApart)                                        \
    {                                                                                                       \
        nimbral::test::ProductStandaloneWindow program (productName, [] { return new processorClass(); }); \
        nimbral::test::expectStandaloneWindowCaptionsWholeAndApart (program);                              \
    }                                                                                                       \
                                                                                                            \
    TEST_F (fixture, BannerAndEditorFollowEverySizeTheWindowManagerGives)                                   \
    {                                                                                                       \
        nimbral::test::ProductStandaloneWindow program (productName, [] { return new processorClass(); }); \
        nimbral::test::expectBannerAndEditorFollowWindowSizes (program.getWindow());                       \
    }
