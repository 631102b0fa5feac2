#pragma once

// What one standalone program is: its name and version, the shell generation it runs in and
// the product's processor factory. The table of the four programs lives in the .cpp; the
// program entry (entry/NimbralStandaloneEntry.cpp) picks its row by the product's name.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

/** The older shell (Tessaro, Glommet) passes device blocks through unchanged and shows its own
    "Audio Settings" dialog; it has no state-file dialogs. The newer one (Mr Corvald, Brontak)
    splits device blocks longer than the announced buffer size, has the state-file dialogs and
    leaves "Audio Settings..." to a callback. */
enum class NimbralStandaloneGeneration
{
    older,
    newer
};

struct NimbralStandaloneProgram
{
    /** createPluginFilter's signature: a new processor that the caller owns. */
    using ProcessorFactory = std::function<juce::AudioProcessor*()>;
    using DeviceTypeFactory = std::function<std::vector<std::unique_ptr<juce::AudioIODeviceType>>()>;

    juce::String applicationName;
    juce::String applicationVersion;
    NimbralStandaloneGeneration generation = NimbralStandaloneGeneration::newer;
    ProcessorFactory createPluginFilter;

    /** The device types offered instead of the platform's (ALSA and JACK on Linux); empty in
        every program. Tests put a fake device here. */
    DeviceTypeFactory createDeviceTypes;

    /** The row of the program table for a product name ("Tessaro", "Mr Corvald", "Brontak",
        "Glommet"). A name that is not in the table gets the newer shell with the given
        version, so a new product runs before it has a row. */
    static NimbralStandaloneProgram forProduct (const juce::String& productName,
                                                const juce::String& buildVersion,
                                                ProcessorFactory factory);

    /** The settings folder below the user's application-data folder: "Nimbral DSP/<name>"
        for the newer shell, "<name>" for the older. */
    juce::String settingsFolderName() const;

    /** The settings-file options: "<name>.settings", XML, saved 3000 ms after the last
        change, in settingsFolderName() below the application-data folder (~/.config on
        Linux, which JUCE would otherwise replace by a hidden folder in the home folder). */
    juce::PropertiesFile::Options settingsOptions() const;
};
