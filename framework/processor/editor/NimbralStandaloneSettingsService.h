#pragma once

// What an editor's SETTINGS button needs of the standalone program: the settings popup, and
// the plug-in holder's device manager, channel layout and input mute behind it. The
// standalone shell installs one service for the process while its plug-in holder lives; a
// plug-in has none, and its editors show no SETTINGS button. This keeps the editor bases free
// of the shell's classes. Message thread only.

#include "framework/ui/NimbralPopupWindow.h"

#include <memory>
#include <optional>
#include <utility>

namespace juce { class AudioProcessor; }
class NimbralStandaloneSettingsService;

/** The device selector an editor asks for (the shell's NimbralDeviceSelector arguments). */
struct NimbralDeviceSelectorRequest
{
    /** What an editor's SETTINGS asks for: at most the service's first configured channel
        pair (negative counts as 0), where the processor has a main bus its channel count. */
    static NimbralDeviceSelectorRequest forProcessor (const juce::AudioProcessor&, const NimbralStandaloneSettingsService&);

    int minInputChannels = 0, maxInputChannels = 0;
    int minOutputChannels = 0, maxOutputChannels = 0;
    bool showMidiInputs = true;
    bool showMidiOutput = true;
    bool showChannelsAsStereoPairs = false;
    bool hideAdvancedOptions = false;
};

class NimbralStandaloneSettingsService
{
public:
    virtual ~NimbralStandaloneSettingsService() = default;

    /** A new settings popup for an editor to own (the shell's NimbralStandaloneSettingsWindow). */
    virtual std::unique_ptr<nimbral::ui::NimbralPopupWindow> createSettingsWindow() = 0;

    /** The holder's first configured (input, output) channel pair, when it has one. */
    virtual std::optional<std::pair<int, int>> getConfiguredChannels() const = 0;

    /** Puts a new device selector for the holder's device manager into the window (the
        previous one goes) and binds the window's MUTE to the holder's input-mute value. */
    virtual void showDeviceSelector (nimbral::ui::NimbralPopupWindow& settingsWindow,
                                     const NimbralDeviceSelectorRequest& request) = 0;

    /** The installed service, or null outside the standalone program. */
    static NimbralStandaloneSettingsService* get() noexcept;
    /** The shell installs its service (null removes it). */
    static void install (NimbralStandaloneSettingsService* service) noexcept;
};
