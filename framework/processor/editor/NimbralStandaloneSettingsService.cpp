/*
 * Holds the process-wide pointer to the standalone program's settings service and works out a
 * device selector's channel limits from the service's configured pair, which the processor's main
 * buses override.
 */
#include "framework/processor/editor/NimbralStandaloneSettingsService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace
{
std::atomic<NimbralStandaloneSettingsService*> installedService { nullptr };
}

NimbralStandaloneSettingsService* NimbralStandaloneSettingsService::get() noexcept
{
    return installedService.load();
}

void NimbralStandaloneSettingsService::install (NimbralStandaloneSettingsService* service) noexcept
{
    // Stored without ownership, so null has to be installed before the service is destroyed.
    installedService = service;
}

NimbralDeviceSelectorRequest NimbralDeviceSelectorRequest::forProcessor (const juce::AudioProcessor& processor,
                                                                         const NimbralStandaloneSettingsService& service)
{
    NimbralDeviceSelectorRequest request;

    if (const auto configured = service.getConfiguredChannels())
    {
        request.maxInputChannels = juce::jmax (0, configured->first);
        request.maxOutputChannels = juce::jmax (0, configured->second);
    }

    // Each direction is overridden separately: a configured (2, 2) with a mono input bus and no
    // output bus gives 1 in, 2 out.
    if (processor.getBusCount (true) > 0)
        request.maxInputChannels = juce::jmax (0, processor.getMainBusNumInputChannels());
    if (processor.getBusCount (false) > 0)
        request.maxOutputChannels = juce::jmax (0, processor.getMainBusNumOutputChannels());

    return request;
}
