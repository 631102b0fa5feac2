/*
 * Connects the editors' settings service to one plug-in holder. The constructor registers the
 * object process-wide; an editor can then create an empty window and later have it filled with a
 * selector for the holder's device manager. The holder is kept by reference, so it must outlive
 * this object.
 */
#include "framework/standalone/settings/NimbralStandaloneSettingsProvider.h"

#include "framework/standalone/NimbralStandalonePluginHolder.h"
#include "framework/standalone/settings/NimbralStandaloneSettingsWindow.h"

NimbralStandaloneSettingsProvider::NimbralStandaloneSettingsProvider (NimbralStandalonePluginHolder& holderToServe)
    : holder (holderToServe)
{
    install (this);
}

NimbralStandaloneSettingsProvider::~NimbralStandaloneSettingsProvider()
{
    // A later provider may be registered by now, and clearing the slot would take the service away
    // from it.
    if (get() == this)
        install (nullptr);
}

std::unique_ptr<nimbral::ui::NimbralPopupWindow> NimbralStandaloneSettingsProvider::createSettingsWindow()
{
    return std::make_unique<NimbralStandaloneSettingsWindow>();
}

std::optional<std::pair<int, int>> NimbralStandaloneSettingsProvider::getConfiguredChannels() const
{
    // An empty optional tells the caller that no channels were configured, which differs from a
    // configured pair of 0 and 0.
    if (holder.channelConfiguration.isEmpty())
        return {};

    // Only the first entry counts; further ones are ignored.
    const auto& first = holder.channelConfiguration.getReference (0);
    return std::pair<int, int> { first.numIns, first.numOuts };
}

void NimbralStandaloneSettingsProvider::showDeviceSelector (nimbral::ui::NimbralPopupWindow& settingsWindow,
                                                            const NimbralDeviceSelectorRequest& request)
{
    auto* window = dynamic_cast<NimbralStandaloneSettingsWindow*> (&settingsWindow);

    if (window == nullptr)
        return;

    // Four neighbouring arguments are plain channel counts, inputs before outputs, so a swapped
    // pair would still compile. The selector keeps a reference to the holder's device manager and
    // must be deleted before it.
    window->showDeviceSelector (std::make_unique<NimbralDeviceSelector> (holder.deviceManager,
                                                                         request.minInputChannels, request.maxInputChannels,
                                                                         request.minOutputChannels, request.maxOutputChannels,
                                                                         request.showMidiInputs, request.showMidiOutput,
                                                                         request.showChannelsAsStereoPairs,
                                                                         request.hideAdvancedOptions),
                                holder.muteInputValue);
}
