#pragma once

// Brontak's window: six sections over a dark ground (input column, the treble, middle and bass
// rows, the output column and the centre plate over the gap of the lower rows), under the
// editor base's top bar (ABOUT, MANUAL, preset browser, MIDI MAP, MONO, TUNER) and popups.
// It keeps a height of 0.48 x its width, opens at the stored width (at most 95 % of the
// display), applies the band-solo rule, and feeds the tuner popup from a 33 ms timer.
//
// Message thread only. The processor is reached through the parameter tree (the sections'
// attachments), its three band switches and its user impulse-response store.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/editor/BrontakLook.h"
#include "products/brontak/editor/BrontakSections.h"
#include "products/brontak/editor/ExternalIRManagers.h"

#include <optional>

namespace brontak
{
class BrontakEditor : public NimbralLegacyUpdatedEditor,
                      public juce::Timer
{
public:
    static constexpr float heightToWidth = 0.48f;
    static constexpr float topBarFractionOfHeight = 0.032f;
    static constexpr int timerIntervalMs = 33;

    explicit BrontakEditor (BrontakProcessor&, std::optional<HostFacts> hostFacts = {});
    ~BrontakEditor() override;

    void paint (juce::Graphics&) override;
    void addSections() override;
    void layoutSections() override;
    void setCallbacks() override;
    void refreshFromState() override;
    void timerCallback() override;

    /** All solo toggles alike (all on or all off): every band is heard; otherwise only the
        soloed ones. */
    void updateBandSolo();

    /** Where each section goes in an editor of width x height. */
    struct Layout
    {
        juce::Rectangle<float> input, treble, middle, bass, output, centre;
        float margin = 0.0f;
    };
    static Layout layoutFor (float width, float height);

    BrontakProcessor& brontakProcessor;
    GlommetBaseLookAndFeel lookAndFeel;
    InputSection inputSection;
    TrebleSection trebleSection;
    MiddleSection middleSection;
    BassSection bassSection;
    OutputSection outputSection;
    CenterSection centerSection;
    ExternalIREditorManager irFileManager;
    SharedBrontakPalette brontakPalette;
    SharedBrontakFonts brontakFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrontakEditor)
};
}
