/*
 * Builds and runs the main window: the constructor makes the plug-in holder first, then the
 * content that takes the editor from the holder's processor, then places the window. Sizes flow
 * both ways. A window resize reaches the content's resized, which fits the editor through its
 * constrainer; a size change by the editor itself comes back through componentMovedOrResized,
 * which sizes the content around it. The followingEditor flag keeps the second path from starting
 * the first again. When the processor is replaced or the window closes, processing stops first,
 * then the editor goes, and the processor last.
 */
#include "framework/standalone/NimbralStandaloneFilterWindow.h"

#include "framework/standalone/settings/NimbralStandaloneSettingsWindow.h"

namespace
{
// Stands for a coordinate that is not stored. A real coordinate of exactly -100 counts as not
// stored too, and the window is then centred.
constexpr int missingPosition = -100;
}

//==============================================================================
NimbralStandaloneFilterWindow::NimbralStandaloneFilterWindow (const NimbralStandaloneProgram& program,
                                                              const juce::String& title,
                                                              juce::Colour backgroundColour,
                                                              juce::PropertySet* settingsToUse,
                                                              bool takeOwnershipOfSettings,
                                                              const juce::String& preferredDefaultDeviceName,
                                                              const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                              const juce::Array<PluginInOuts>& constrainToConfiguration,
                                                              bool autoOpenMidiDevices)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // The false puts the buttons at the right end of the title bar, clear of the Options button
    // that resized places at the left.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // The qualified call adds the button to the window itself, beside the content. ResizableWindow
    // replaces this method in debug builds to warn about children added directly.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    // MainContentComponent dereferences the processor and reads the mute value and the feedback
    // flag in its constructor, so the holder has to be complete before the content is made.
    pluginHolder = std::make_unique<NimbralStandalonePluginHolder> (program, settingsToUse, takeOwnershipOfSettings,
                                                                    preferredDefaultDeviceName, preferredSetupOptions,
                                                                    constrainToConfiguration, autoOpenMidiDevices);

    // "Audio Settings..." opens the same settings window as the editor's SETTINGS button.
    pluginHolder->audioSettingsCallback = [this] { openStandaloneSettingsWindow (*this); };

    // The true makes the window follow the content's size, now and later, so getWidth and
    // getHeight below already cover the editor and its strip.
    setContentOwned (new MainContentComponent (*this), true);

    int x = missingPosition, y = missingPosition;

    if (auto* store = pluginHolder->settings.get())
    {
        x = store->getIntValue ("windowX", missingPosition);
        y = store->getIntValue ("windowY", missingPosition);
    }

    // One missing coordinate is enough to centre: with windowX stored as 300 and no windowY, y
    // stays -100 and the 300 is ignored.
    if (x == missingPosition || y == missingPosition)
    {
        centreWithSize (getWidth(), getHeight());
    }
    else
    {
        // Only the position is stored; the size is the one the content has just given the window.
        const juce::Rectangle<int> stored { x, y, getWidth(), getHeight() };

        if (getConstrainer() != nullptr)
            setBoundsConstrained (stored);
        else
            setBounds (stored);
    }

    // This is the editor that createEditorIfNeeded registered with the processor. With none
    // registered the window keeps a fixed size.
    auto* editor = getAudioProcessor() != nullptr ? getAudioProcessor()->getActiveEditor() : nullptr;
    setResizable (editor != nullptr && editor->isResizable(), false);
}

NimbralStandaloneFilterWindow::~NimbralStandaloneFilterWindow()
{
    // The settings are reached through the holder, so the position is written before the holder
    // goes.
    if (auto* store = pluginHolder->settings.get())
    {
        store->setValue ("windowX", getX());
        store->setValue ("windowY", getY());
    }

    // The content's destructor reaches through pluginHolder to remove its mute listener and to
    // tell the processor that its editor is going. It must therefore run while the holder and the
    // processor still exist.
    pluginHolder->stopProcessing();
    clearContentComponent();
    pluginHolder = nullptr;
}

void NimbralStandaloneFilterWindow::resized()
{
    // The base class lays out the title bar and the content; the button then goes on top of the
    // title bar. A bar 26 pixels high gives a button 18 high, from y 6 to 24.
    juce::DocumentWindow::resized();
    // Under the operating system's title bar the height is 0 and the button shows nothing.
    optionsButton.setBounds (8, 6, 60, juce::jmax (0, getTitleBarHeight() - 8));
}

void NimbralStandaloneFilterWindow::closeButtonPressed()
{
    // The holder's destructor stores the device setup and the mute switch but not the processor
    // state, so that has to go into the settings here.
    pluginHolder->saveProcessorState();
    juce::JUCEApplicationBase::quit();
}

void NimbralStandaloneFilterWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    // The item numbers must match the cases in handleMenuResult. 0 cannot be used, as JUCE returns
    // it for a dismissed menu.
    menu.addItem (1, "Audio Settings...");
    menu.addSeparator();
    menu.addItem (2, "Save current state...");
    menu.addItem (3, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (4, "Reset to default state");

    // The menu does not block. forComponent watches the window and passes menuCallback a null
    // pointer if the window was deleted while the menu was open.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (menuCallback, this));
}

void NimbralStandaloneFilterWindow::menuCallback (int result, NimbralStandaloneFilterWindow* window)
{
    if (window != nullptr && result != 0)
        window->handleMenuResult (result);
}

void NimbralStandaloneFilterWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case 1: pluginHolder->showAudioSettings(); break;
        case 2: pluginHolder->chooseFileAndSaveState ({}); break;
        case 3: pluginHolder->chooseFileAndLoadState ({}); break;
        case 4: resetToDefaultState(); break;
        default: break;
    }
}

void NimbralStandaloneFilterWindow::resetToDefaultState()
{
    // The devices keep running during the reset, so the player has to let go of the processor
    // first. The editor refers to the processor and goes before it.
    pluginHolder->stopProcessing();
    clearContentComponent();
    pluginHolder->deleteProcessor();

    // createProcessor restores nothing, so the new processor starts at its defaults anyway.
    // Removing the value keeps the old state from returning at the next start.
    if (auto* store = pluginHolder->settings.get())
        store->removeValue ("filterState");

    // This also works out hasPotentialFeedbackLoop again, which the new content reads to decide
    // whether it follows the mute switch.
    pluginHolder->createProcessor();
    setContentOwned (new MainContentComponent (*this), true);
    pluginHolder->startProcessing();
}

// Null while the window has no content, as in the middle of resetToDefaultState.
NimbralStandaloneFilterWindow::MainContentComponent* NimbralStandaloneFilterWindow::getMainContent() const
{
    return dynamic_cast<MainContentComponent*> (getContentComponent());
}

//==============================================================================
NimbralStandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea()
{
    // paint fills the area only while the strip is showing, so the component must not claim to
    // cover what lies behind it.
    setOpaque (false);
    notificationLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (notificationLabel);
}

void NimbralStandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    if (showing)
        g.fillAll (juce::Colour (128, 0, 0));
}

void NimbralStandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    // A strip 30 pixels high gets a margin of 3, a label 24 high and a font of 16.8. The font is
    // set here because it depends on the label's height.
    const auto margin = (int) (getHeight() * 0.1);
    notificationLabel.setBounds (margin, margin,
                                 juce::jmax (0, getWidth() - 2 * margin),
                                 juce::jmax (0, getHeight() - 2 * margin));
    notificationLabel.setFont (juce::Font (0.7f * (float) notificationLabel.getHeight(), juce::Font::plain));
}

//==============================================================================
NimbralStandaloneFilterWindow::MainContentComponent::MainContentComponent (NimbralStandaloneFilterWindow& filterWindow)
    : owner (filterWindow)
{
    auto& processor = *owner.getAudioProcessor();

    // createEditorIfNeeded may still return null, hence the null checks on the editor throughout
    // this class.
    if (processor.hasEditor())
        editor.reset (processor.createEditorIfNeeded());
    else
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);

    if (editor != nullptr)
    {
        editor->addComponentListener (this);

        {
            // setSize runs resized, which would otherwise push this first size back into the
            // editor it was taken from.
            const juce::ScopedValueSetter<bool> following (followingEditor, true);
            const auto area = editorArea();
            setSize (area.getWidth(), area.getHeight() + getNotificationHeight());
        }

        addAndMakeVisible (*editor);
    }

    addChildComponent (notification);

    // Only a processor with both inputs and outputs can feed itself. For others the strip stays
    // hidden, even while the mute value is true.
    if (owner.pluginHolder->hasPotentialFeedbackLoop)
    {
        owner.pluginHolder->muteInputValue.addListener (this);
        // The destructor goes by this flag and not by the holder's, so it removes the listener
        // exactly when one was added.
        listeningToMute = true;
        shouldShowNotification = (bool) owner.pluginHolder->muteInputValue.getValue();
    }

    updateNotification (shouldShowNotification);
}

NimbralStandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    if (listeningToMute)
        owner.pluginHolder->muteInputValue.removeListener (this);

    if (editor != nullptr)
    {
        // Taken off before the editor is deleted, so that its teardown cannot call back into
        // componentMovedOrResized.
        editor->removeComponentListener (this);

        // The processor keeps a pointer to its active editor and has to drop it before the editor
        // is deleted.
        if (auto* processor = owner.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }
}

juce::Rectangle<int> NimbralStandaloneFilterWindow::MainContentComponent::editorArea() const
{
    if (editor == nullptr)
        return {};

    // Includes the editor's transform: an editor of 400 by 300 scaled by 1.5 takes up 600 by 450
    // here.
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

int NimbralStandaloneFilterWindow::MainContentComponent::getNotificationHeight() const
{
    if (editor == nullptr)
        return 30;

    // Rounded down, and taken from the height before the editor's transform: 620 gives 24.
    return (int) (editor->getHeight() * 0.04);
}

void NimbralStandaloneFilterWindow::MainContentComponent::updateNotification (bool show)
{
    // Both flags are set before any layout below, because resized makes room for the strip only
    // when both are true.
    shouldShowNotification = show;
    notification.setVisible (show);
    notification.showing = show;

    notification.notificationLabel.setText (show ? "Input muted to avoid feedback" : "", juce::dontSendNotification);
    notification.notificationLabel.setColour (juce::Label::textColourId,
                                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId));

    if (editor == nullptr)
        return;

    const auto stripHeight = show ? getNotificationHeight() : 0;
    const auto area = editorArea();

    // The window's limits are the editor's plus what surrounds it, so they have to be set again
    // when the strip appears or goes.
    if (auto* constrainer = editor->getConstrainer())
    {
        const auto border = owner.getContentComponentBorder();
        const auto extraWidth = border.getLeftAndRight();
        const auto extraHeight = border.getTopAndBottom() + getLookAndFeel().getDefaultMenuBarHeight() + 4 + stripHeight;

        owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMinimumHeight() + extraHeight),
                               constrainer->getMaximumWidth() + extraWidth,
                               constrainer->getMaximumHeight() + extraHeight);
    }

    setSize (area.getWidth(), area.getHeight() + stripHeight);
    // setSize calls resized only when the size changes. The direct calls lay out the strip and its
    // label when it stays the same.
    resized();
    notification.resized();
}

void NimbralStandaloneFilterWindow::MainContentComponent::resized()
{
    const auto stripShown = shouldShowNotification && notification.showing;
    // Worked out afresh at each call, since fitting changes the editor's height. It is capped so
    // that the strip never exceeds a very low content.
    const auto stripHeight = [this, stripShown] { return stripShown ? juce::jmin (getHeight(), getNotificationHeight()) : 0; };

    if (editor != nullptr && ! followingEditor)
    {
        // The strip is a share of the editor's height, and the editor's constrainer settles that
        // height only once the editor is given the area below the strip: fit it again until the
        // two agree (a pass or two). Each fit may resize this component, and the window with it,
        // to the editor and its strip.
        constexpr int maxFittingPasses = 4;

        for (int pass = 0; pass < maxFittingPasses; ++pass)
        {
            // Example without a transform: the editor is 500 high and the content is dragged to
            // 624. The first pass trims 20 and the editor takes 604, on which
            // componentMovedOrResized makes the content 628. The second pass trims 24, gives the
            // same 604 and ends the loop.
            const auto strip = stripHeight();
            fitEditorInto (getLocalBounds().withTrimmedTop (strip));

            if (stripHeight() == strip)
                break;
        }
    }

    // Read again because the passes above may have resized this component.
    auto area = getLocalBounds();

    if (stripShown)
        notification.setBounds (area.removeFromTop (stripHeight()));

    // A component's position is set before its transform applies, so the target is converted back:
    // y 24 under a scale of 2 becomes 12.
    if (editor != nullptr)
        editor->setTopLeftPosition (area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted()).roundToInt());
}

void NimbralStandaloneFilterWindow::MainContentComponent::fitEditorInto (juce::Rectangle<int> area)
{
    const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
    editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());
}

void NimbralStandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (editor == nullptr)
        return;

    // Also reached when resized merely moves the editor; the size then comes out the same and
    // setSize does nothing.
    const juce::ScopedValueSetter<bool> following (followingEditor, true);
    const auto area = editorArea();
    setSize (area.getWidth(), area.getHeight() + (notification.showing ? getNotificationHeight() : 0));
}

void NimbralStandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    updateNotification ((bool) value.getValue());
}
