#pragma once

// The application object of a standalone program: it owns the settings file and the main
// window. A product's program gets one through the framework's entry file
// (entry/NimbralStandaloneEntry.cpp), compiled into every product built with
// CUSTOM_STANDALONE.

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "framework/standalone/NimbralStandalonePlatform.h"
#include "framework/standalone/NimbralStandaloneProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NimbralStandaloneFilterApp : public juce::JUCEApplication
{
public:
    /** Marks the process as JUCE's standalone wrapper and sets up the settings file. */
    explicit NimbralStandaloneFilterApp (NimbralStandaloneProgram programToRun);
    ~NimbralStandaloneFilterApp() override;

    const juce::String getApplicationName() override     { return program.applicationName; }
    const juce::String getApplicationVersion() override  { return program.applicationVersion; }

    /** One copy runs per user. The rule is kept by the per-user lock that initialise takes,
        not by JUCE's machine-wide one, so this answers true. */
    bool moreThanOneInstanceAllowed() override            { return true; }

    /** Ends at once, without a window, while another copy holds the lock; otherwise creates
        the main window under the operating system's title bar and shows it. */
    void initialise (const juce::String& commandLine) override;
    /** Deletes the window (which saves its position and the holder's device setup), then
        writes the settings file if it has unsaved changes. */
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** Saves the processor state, dismisses any modal component (asking again 100 ms later)
        and quits. SIGTERM and SIGINT come here too. */
    void systemRequestedQuit() override;

    virtual NimbralStandaloneFilterWindow* createWindow();

protected:
    juce::ApplicationProperties applicationSettings;
    std::unique_ptr<NimbralStandaloneFilterWindow> mainWindow;

private:
    const NimbralStandaloneProgram program;
    NimbralSingleInstanceLock instanceLock;
    std::unique_ptr<NimbralQuitSignalBridge> quitSignals;
};
