#include "framework/processor/editor/NimbralStandaloneSettingsService.h"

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
    installedService = service;
}
