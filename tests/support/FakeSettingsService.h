#pragma once

// The standalone program's settings service without the program: while one lives, editors
// opened in the standalone wrapper show their SETTINGS button (its popup is a plain popup
// window). It records what the editors ask of it.

#include "framework/processor/editor/NimbralStandaloneSettingsService.h"

#include <memory>

namespace nimbral::test
{
/** A settings service as the standalone shell gives it, recording what editors ask. */
struct FakeSettingsService : NimbralStandaloneSettingsService
{
    FakeSettingsService()  { install (this); }
    ~FakeSettingsService() override { install (nullptr); }

    std::unique_ptr<nimbral::ui::NimbralPopupWindow> createSettingsWindow() override
    {
        ++windowsCreated;
        return std::make_unique<nimbral::ui::NimbralPopupWindow>();
    }

    std::optional<std::pair<int, int>> getConfiguredChannels() const override { return std::pair<int, int> { 1, 1 }; }

    void showDeviceSelector (nimbral::ui::NimbralPopupWindow& window, const NimbralDeviceSelectorRequest& r) override
    {
        shownIn = &window;
        request = r;
        ++selectorsShown;
    }

    int windowsCreated = 0, selectorsShown = 0;
    nimbral::ui::NimbralPopupWindow* shownIn = nullptr;
    NimbralDeviceSelectorRequest request;
};
}
