/*
 * Lays out the mute row and the device selector, and finds and opens the settings window of a
 * running standalone program. Opening goes from the process's holder to the main window that shows
 * it, then to that window's editor and the settings window among its descendants. There open puts
 * in a new selector, binds the mute switch and shows the window. The search functions report
 * failure by false or nullptr and change nothing.
 */
#include "framework/standalone/settings/NimbralStandaloneSettingsWindow.h"

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "framework/standalone/NimbralStandalonePluginHolder.h"
#include "framework/standalone/settings/DeviceSettingsLayout.h"

NimbralStandaloneSettingsWindow::NimbralStandaloneSettingsWindow()
{
    muteToggle.setClickingTogglesState (true);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (muteToggle);
    addAndMakeVisible (muteLabel);
    muteLabel.setJustificationType (juce::Justification::right);
}

NimbralStandaloneSettingsWindow::~NimbralStandaloneSettingsWindow()
{
    // Every child caches the look-and-feel; let them go back to the default before it dies.
    setLookAndFeel (nullptr);
}

void NimbralStandaloneSettingsWindow::layoutContent()
{
    const auto X = floatX, Y = floatY, W = floatWidth, H = floatHeight;

    // Sizes follow the editor's shorter dimension, so the window reads alike at every size.
    auto B = H;

    // A parent of 1000 by 600 gives B = 0.85 * 600 = 510 and a row height r of about 23; one of
    // 600 by 1000 gives 1.35 * 600 = 810. Without a parent the window's own height serves.
    if (auto* parent = getParentComponent())
        B = parent->getHeight() > parent->getWidth() ? 1.35f * (float) parent->getWidth()
                                                     : 0.85f * (float) parent->getHeight();

    // The gap s follows this window's height, not B, so it changes with the window alone.
    const auto r = 0.045f * B, m = 0.02f * B, t = 0.028f * B, s = 0.025f * H;

    nimbral::devicesettings::placeTruncated (&muteToggle, X + 0.25f * W, Y + m, 0.2f * W, r);

    muteLabel.setFont ((*fonts)[nimbral::devicesettings::captionFont].withHeight (t));
    // Half the row height less half the text height centres the label on the toggle.
    nimbral::devicesettings::placeTruncated (&muteLabel, X + 0.1f * W, Y + m + r / 2.0f - t / 2.0f, 0.14f * W, t);

    if (deviceSelector != nullptr)
    {
        // The metrics come before the bounds, because the selector's layout reads them. Its area
        // starts one gap below the mute row and ends one gap above the bottom edge, hence the 2 *
        // s taken off the height.
        deviceSelector->rowHeight = 0.97f * r;
        deviceSelector->textHeight = t;
        deviceSelector->labelWidth = 0.2f * W;
        deviceSelector->spacing = s;
        deviceSelector->controlX = 0.25f * W;
        deviceSelector->labelX = 0.04f * W;
        deviceSelector->setFloatBounds (X, Y + m + r + s, W, H - m - r - 2.0f * s);
    }
}

void NimbralStandaloneSettingsWindow::showDeviceSelector (std::unique_ptr<NimbralDeviceSelector> selector,
                                                          juce::Value& muteValue)
{
    // The assignment deletes the previous selector, which thereby leaves both the device manager's
    // listeners and this window. The new one is not laid out here and keeps metrics of 1.0 until
    // layoutContent runs.
    deviceSelector = std::move (selector);

    if (deviceSelector != nullptr)
        addAndMakeVisible (*deviceSelector);

    // The toggle now shares the mute value's source: it takes over the current mute state instead
    // of overwriting it, and any earlier binding is dropped.
    muteToggle.getToggleStateValue().referTo (muteValue);
}

void NimbralStandaloneSettingsWindow::showDeviceSelector (NimbralStandalonePluginHolder& holder)
{
    const auto channels = holder.getSettingsChannelCounts();
    showDeviceSelector (std::make_unique<NimbralDeviceSelector> (holder.deviceManager, 0, channels.inputs,
                                                                 0, channels.outputs, true, true, false, false),
                        holder.muteInputValue);
}

void NimbralStandaloneSettingsWindow::open (NimbralStandalonePluginHolder& holder)
{
    // The selector must be in place before onOpen runs, so that a layout done there includes it.
    showDeviceSelector (holder);
    setVisible (true);

    if (onOpen != nullptr)
        onOpen();

    popupShown();
}

//==============================================================================
NimbralStandaloneSettingsWindow* findStandaloneSettingsWindow (juce::Component& parent)
{
    // The search goes depth first and returns the first match in child order. The component passed
    // in is not tested itself.
    for (auto* child : parent.getChildren())
    {
        if (auto* window = dynamic_cast<NimbralStandaloneSettingsWindow*> (child))
            return window;

        if (auto* nested = findStandaloneSettingsWindow (*child))
            return nested;
    }

    return nullptr;
}

bool openStandaloneSettingsWindow (NimbralStandaloneFilterWindow& mainWindow)
{
    auto* holder = mainWindow.getPluginHolder();
    auto* content = mainWindow.getMainContent();

    // The checks run left to right, so the editor is asked for only when there is content.
    if (holder == nullptr || content == nullptr || content->getEditor() == nullptr)
        return false;

    auto* window = findStandaloneSettingsWindow (*content->getEditor());

    if (window == nullptr)
        return false;

    window->open (*holder);
    return true;
}

bool openStandaloneSettingsWindow()
{
    auto* holder = NimbralStandalonePluginHolder::getInstance();

    if (holder == nullptr)
        return false;

    auto& desktop = juce::Desktop::getInstance();

    // Main windows are looked for among the desktop's top-level components. Comparing holders
    // picks the right one if there are several, and its result is final even when it is false.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* mainWindow = dynamic_cast<NimbralStandaloneFilterWindow*> (desktop.getComponent (i)))
            if (mainWindow->getPluginHolder() == holder)
                return openStandaloneSettingsWindow (*mainWindow);

    return false;
}
