#pragma once

// The tuner popup: the note being played, how far it is from that note (a needle, a colour
// and an arrow telling which way to tune), the reference pitch of A and a MUTE switch for
// tuning in silence. The editor's timer feeds it: setFrequency with each detected pitch (Hz,
// as the processor's tuner block reports it) and registerSilentTick while the input is
// silent. Message thread only.

#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralWidgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

/** The nearest note of a pitch against a reference pitch, as the tuners show it. */
struct NimbralTunerNote
{
    /** Into the twelve note names that begin with E (the reference itself is 5, "A"); negative
        for a note more than 41 semitones under the reference: such a note has no name. */
    int index = 0;
    /** Semitones from the nearest note, -0.5 to 0.5. */
    float deviation = 0.0f;
    /** The deviation in tenths of a semitone, rounded: -5 to 5. */
    int tenths = 0;

    /** None unless both frequencies are positive and finite (Hz). */
    static std::optional<NimbralTunerNote> of (double frequency, double reference);
};

/** The MUTE switch: filled while on, outlined while off. */
class NimbralTunerToggleButton : public nimbral::ui::NimbralBaseToggleButton
{
public:
    explicit NimbralTunerToggleButton (const juce::String& text);
    ~NimbralTunerToggleButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

/** The reference-pitch slider: a box showing "440 Hz" that is dragged up and down, 500
    pixels for the whole range, without jumping to where it is pressed. */
class NimbralFineTuneSlider : public nimbral::ui::FloatPrecisionVerticalSlider
{
public:
    NimbralFineTuneSlider();
    ~NimbralFineTuneSlider() override;

    void paint (juce::Graphics&) override;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

/** How a product's tuner differs. */
struct NimbralTunerWindowOptions
{
    /** The product's reference-pitch parameter: "tunerPitch" (Brontak) or "tuner-pitch"
        (the older products). A tree without it leaves the slider unbound at 440 Hz. */
    juce::String tunerPitchParameterId { "tunerPitch" };
    /** The older widget generation's slider: the right mouse button drags it like the left
        one instead of being kept for a right-click callback. */
    bool olderSliderForm = false;
};

class NimbralTunerWindow : public nimbral::ui::NimbralPopupWindow
{
public:
    using Options = NimbralTunerWindowOptions;

    explicit NimbralTunerWindow (juce::AudioProcessorValueTreeState& parameters, Options options = {});
    ~NimbralTunerWindow() override;

    /** A detected pitch in Hz; 0 or less counts as a tick without pitch. */
    void setFrequency (float frequency);
    /** One timer tick without signal: after 15 in a row the tuner goes idle. */
    void registerSilentTick();

    /** The editor shows the processor's mute state when the window opens. */
    void setMuteState (bool muted);

    /** Re-reads the label and deviation colours from the palette (after a theme change). */
    void refreshColours();

    void paint (juce::Graphics&) override;
    void layoutContent() override;

    /** Run with the MUTE switch's new state when the user clicks it. */
    std::function<void (bool)> onMuteChanged = [] (bool) {};

    juce::AudioProcessorValueTreeState& parameters;
    NimbralTunerToggleButton mute { "MUTE" };
    NimbralFineTuneSlider referenceSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> referenceAttachment;
    nimbral::ui::NimbralCentredLabel tunerLabel { "TUNER" };
    nimbral::ui::NimbralCentredLabel flatLabel { "-50\nCENTS" };
    nimbral::ui::NimbralCentredLabel sharpLabel { "+50\nCENTS" };

    juce::Path body, scale, centreMarker, noteBox, sharpArrow, flatArrow;
    juce::PathStrokeType scaleStroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    juce::ColourGradient scaleGradient;

    juce::String noteName { "-" };
    /** The deviation in tenths of a semitone, rounded: -5 to 5. */
    int needleIndex = 0;
    /** Semitones from the nearest note, -0.5 to 0.5. */
    float deviation = 0.0f;
    int referencePitch = 440;
    bool idle = true;
    int silentTicks = 0;

    static constexpr int ticksUntilIdle = 15;
    static const std::array<const char*, 12> noteNames;
    /** From in tune (index 0) to a quarter tone or more off (index 5). */
    std::array<juce::Colour, 6> deviationColours;

    /** The colour of the note box, the arrow and the needle now. */
    juce::Colour currentColour() const;
    /** True when an arrow shows which way to tune. */
    bool showsArrow() const noexcept { return ! idle && std::abs (deviation) > 0.05f; }

private:
    const Options options;
};
