#pragma once

// The standalone program's settings service without the program: while one lives, editors
// opened in the standalone wrapper show their SETTINGS button (its popup is a plain popup
// window). It records what the editors ask of it. And a check run in both wrappers.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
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

/** Runs the check with the host facts of a plug-in and then with those of the standalone
    program, both on a display of the size given; while the standalone's runs, a settings
    service stands in for the program's, so that editors show their SETTINGS button. The
    check gets the facts and the wrapper's name ("plug-in", "standalone"). */
template <typename Check>
void inPluginAndStandalone (int displayWidth, int displayHeight, Check&& check)
{
    for (const auto standalone : { false, true })
    {
        FakeSettingsService settingsService;
        NimbralEditorHostFacts facts;
        facts.displayUserArea = juce::Rectangle<int> (0, 0, displayWidth, displayHeight);
        facts.isStandalone = standalone;
        check (facts, juce::String (standalone ? "standalone" : "plug-in"));
    }
}
}
