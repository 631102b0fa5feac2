#pragma once

// The standalone program's main window: it owns the plug-in holder and shows the product
// editor, with the "Input muted to avoid feedback" strip above it while the input is muted.
// Message thread only.

#include "framework/standalone/NimbralStandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NimbralStandaloneFilterWindow : public juce::DocumentWindow,
                                      public juce::Button::Listener
{
public:
    using PluginInOuts = NimbralStandalonePluginHolder::PluginInOuts;

    /** Creates the holder (processor, devices, stored state) before the content, places the
        window at the stored "windowX"/"windowY" or centred when either is missing, and makes
        it resizable exactly when the processor's editor is. */
    NimbralStandaloneFilterWindow (const NimbralStandaloneProgram& program,
                                   const juce::String& title,
                                   juce::Colour backgroundColour,
                                   juce::PropertySet* settingsToUse,
                                   bool takeOwnershipOfSettings,
                                   const juce::String& preferredDefaultDeviceName = {},
                                   const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                   const juce::Array<PluginInOuts>& constrainToConfiguration = {},
                                   bool autoOpenMidiDevices = false);

    /** Saves the position, stops processing, deletes the editor, then the holder. */
    ~NimbralStandaloneFilterWindow() override;

    void resized() override;
    /** Saves the processor state and quits. */
    void closeButtonPressed() override;

    /** The Options button shows the menu. */
    void buttonClicked (juce::Button*) override;
    /** A menu choice (1 to 4; 0 is a dismissed menu and does nothing). */
    void handleMenuResult (int result);

    /** Deletes and re-creates the processor and the editor; the devices and the mute switch
        stay as they are, "filterState" is removed. */
    void resetToDefaultState();

    virtual NimbralStandalonePluginHolder* getPluginHolder()    { return pluginHolder.get(); }

    juce::AudioProcessor* getAudioProcessor() const noexcept     { return pluginHolder->processor.get(); }

    /** The content: the editor and, above it, the notification strip. */
    class MainContentComponent : public juce::Component,
                                 private juce::Value::Listener,
                                 private juce::ComponentListener
    {
    public:
        explicit MainContentComponent (NimbralStandaloneFilterWindow& owner);
        ~MainContentComponent() override;

        void resized() override;

        /** Shows or hides the strip and resizes the content (and the window's limits) to the
            editor plus the strip. */
        void updateNotification (bool show);
        /** 4 % of the editor's height (30 pixels without an editor). */
        int getNotificationHeight() const;

        juce::AudioProcessorEditor* getEditor() const noexcept  { return editor.get(); }
        bool isNotificationShowing() const noexcept             { return notification.showing; }
        juce::String getNotificationText() const                { return notification.notificationLabel.getText(); }

    private:
        class NotificationArea : public juce::Component
        {
        public:
            NotificationArea();

            void paint (juce::Graphics&) override;
            void resized() override;

            bool showing = true;
            juce::Label notificationLabel { "notification", "Input muted to avoid feedback loop" };
        };

        void valueChanged (juce::Value&) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        juce::Rectangle<int> editorArea() const;
        /** Gives the editor an area of this component through its constrainer, which decides
            the editor's final size. */
        void fitEditorInto (juce::Rectangle<int> area);

        NimbralStandaloneFilterWindow& owner;
        NotificationArea notification;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool shouldShowNotification = false;
        bool listeningToMute = false;
        // Set while the content follows the editor's own size change, so that laying out
        // does not push a size back into the editor.
        bool followingEditor = false;
    };

    MainContentComponent* getMainContent() const;

private:
    static void menuCallback (int result, NimbralStandaloneFilterWindow* window);

    juce::TextButton optionsButton { "Options" };
    std::unique_ptr<NimbralStandalonePluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralStandaloneFilterWindow)
};
