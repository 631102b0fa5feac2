#pragma once

// Velmar's window: the picture of the unit with its standby switch, the Drive and Out knobs,
// ten band faders and the input and output meters, all drawn from film strips, under the
// older editor base's header (ABOUT) and popups. It keeps the picture's aspect ratio when
// resized and leaves its size in the processor for the host's state and the next editor.
//
// Message thread only. It reaches the processor through the parameter tree (attachments)
// and the processor's meter atomics, which its 16 ms timer reads and resets.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/VelmarWidgets.h"

#include <array>
#include <memory>
#include <optional>

class VelmarAudioProcessorEditor : public NimbralLegacyUpdatedEditor,
                                   public juce::Timer
{
public:
    explicit VelmarAudioProcessorEditor (VelmarAudioProcessor&, std::optional<HostFacts> hostFacts = {});
    ~VelmarAudioProcessorEditor() override;

    void layoutHeaderButtons() override;
    void layoutContent() override;
    /** Leaves the size in the processor (its state and the next editor take it). */
    void layoutFinished() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The background picture's height / width (1920 x 762). */
    static constexpr float heightToWidth = 0.397f;
    static constexpr int minimumWidth = 500, minimumHeight = 110, maximumWidth = 5000, maximumHeight = 1100;
    static constexpr int timerIntervalMs = 16;
    /** Ticks without any sound at a meter's tap after which its needle falls back to rest. */
    static constexpr int silentTicksBeforeRest = 16;

    VelmarAudioProcessor& velmarProcessor;
    const juce::Image backgroundImage;

    velmar::StandbyButton standbyButton { "On/Off" };
    velmar::RedKnob driveKnob { "Drive" };
    velmar::BlueKnob outputKnob { "Out" };
    velmar::VelmarLevelMeter inputMeter, outputMeter;

    velmar::WhiteFader fader31 { "EQ_31" }, fader63 { "EQ_63" }, fader125 { "EQ_125" }, fader250 { "EQ_250" },
                       fader500 { "EQ_500" };
    velmar::RedFader fader1k { "EQ_1k" };
    velmar::WhiteFader fader2k { "EQ_2k" }, fader4k { "EQ_4k" }, fader8k { "EQ_8k" }, fader16k { "EQ_16k" };
    /** In band order (31 Hz first), as the processor's band parameters. */
    const std::array<velmar::KnobStripSlider*, velmar::numBands> bandFaders;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** One meter and the processor's peak and flag that feed it. */
    struct MeterFeed
    {
        std::atomic<float>& peak;
        std::atomic<bool>& newPeak;
        velmar::VelmarLevelMeter& meter;
        int silentTicks = 0;

        void tick();
    };


    // Declared after the widgets: they go first.
    std::unique_ptr<ButtonAttachment> standbyAttachment;
    std::unique_ptr<SliderAttachment> driveAttachment, outputAttachment;
    std::array<std::unique_ptr<SliderAttachment>, velmar::numBands> bandAttachments;

    MeterFeed inputFeed, outputFeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarAudioProcessorEditor)
};
