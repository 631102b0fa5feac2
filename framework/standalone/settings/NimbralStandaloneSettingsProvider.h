#pragma once

// The shell's side of the editors' SETTINGS button: the service that gives every editor in a
// standalone program its settings window and fills that window for the plug-in holder. Each
// holder installs one for as long as it lives (NimbralStandaloneSettingsService::install).
// Message thread only.

#include "framework/processor/editor/NimbralStandaloneSettingsService.h"

class NimbralStandalonePluginHolder;

class NimbralStandaloneSettingsProvider : public NimbralStandaloneSettingsService
{
public:
    /** Installs itself as the process's service. */
    explicit NimbralStandaloneSettingsProvider (NimbralStandalonePluginHolder&);
    /** Uninstalls itself, unless another holder's service has replaced it meanwhile. */
    ~NimbralStandaloneSettingsProvider() override;

    /** A hidden NimbralStandaloneSettingsWindow without a selector. */
    std::unique_ptr<nimbral::ui::NimbralPopupWindow> createSettingsWindow() override;

    std::optional<std::pair<int, int>> getConfiguredChannels() const override;

    /** A new NimbralDeviceSelector on the holder's device manager with the editor's limits and
        options replaces the window's, and MUTE is bound to the holder's mute value. A window
        that is not the shell's settings window is left alone. */
    void showDeviceSelector (nimbral::ui::NimbralPopupWindow& settingsWindow,
                             const NimbralDeviceSelectorRequest& request) override;

private:
    NimbralStandalonePluginHolder& holder;

    JUCE_DECLARE_NON_COPYABLE (NimbralStandaloneSettingsProvider)
};
