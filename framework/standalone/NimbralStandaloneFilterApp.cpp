#include "framework/standalone/NimbralStandaloneFilterApp.h"

NimbralStandaloneFilterApp::NimbralStandaloneFilterApp (NimbralStandaloneProgram programToRun)
    : program (std::move (programToRun))
{
    // The editor base shows its SETTINGS button, and getInstance answers, only in this wrapper.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    applicationSettings.setStorageParameters (program.settingsOptions());
}

NimbralStandaloneFilterApp::~NimbralStandaloneFilterApp() = default;

void NimbralStandaloneFilterApp::initialise (const juce::String&)
{
    const auto lockFile = program.settingsOptions().getDefaultFile().withFileExtension (".lock");

    if (! instanceLock.acquire (lockFile))
    {
        quit();
        return;
    }

    quitSignals = std::make_unique<NimbralQuitSignalBridge> ([this] { systemRequestedQuit(); });

    mainWindow.reset (createWindow());
    // JUCE's own title bar: the "Options" button lives in it, and under a desktop's native
    // title bar it would have no height and the audio settings could not be reached.
    mainWindow->setUsingNativeTitleBar (false);
    mainWindow->setVisible (true);
}

NimbralStandaloneFilterWindow* NimbralStandaloneFilterApp::createWindow()
{
    return new NimbralStandaloneFilterWindow (program,
                                              getApplicationName(),
                                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                              applicationSettings.getUserSettings(),
                                              false);
}

void NimbralStandaloneFilterApp::shutdown()
{
    mainWindow = nullptr;
    applicationSettings.saveIfNeeded();
    quitSignals = nullptr;
    instanceLock.release();
}

void NimbralStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->saveProcessorState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}
