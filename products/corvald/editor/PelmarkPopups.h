#pragma once

// The popups of the Mr Corvald editor: the tuner (the nearest note in a hexagon coloured by
// the tuning error, a needle on a +-50 cent scale, arrows telling which way to tune, MUTE and
// the reference frequency) and the about window (logos, name, version, credit, maker line
// and, in the VST3 plug-in, the trademark line). The editor shows them over its veil and
// feeds the tuner from its timer. Message thread only.

#include "framework/ui/NimbralPopupWindow.h"
#include "products/corvald/editor/PelmarkWidgets.h"

#include <array>

namespace pelmark
{
class PelmarkTunerWindow : public nimbral::ui::NimbralPopupWindow
{
public:
    PelmarkTunerWindow();
    ~PelmarkTunerWindow() override;

    /** A detected pitch in Hz; 0 or less counts as a silent tick. */
    void setFrequency (float hz);
    /** Half a second of silence (15 ticks of the editor's timer) shows "-". */
    void registerSilentTick();

    /** Lays everything out itself: the popup base's layout (and its close cross) is not used;
        the editor closes the window. */
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The accent colour of the present tuning error. */
    juce::Colour hexagonColour() const;
    /** Which arrow shows: -1 left (sharp: tune down), 1 right (flat: tune up), 0 none. */
    int arrowShown() const;
    /** The needle's centre x. */
    float needleX() const;

    NimbralSharpToggleButton muteButton { "MUTE" };
    PelmarkFineTuneSlider fineTuneSlider;
    nimbral::ui::NimbralCentredLabel titleLabel { "TUNER" };
    nimbral::ui::NimbralCentredLabel flatLabel { "flatLabel", "-50\nCENTS" };
    nimbral::ui::NimbralCentredLabel sharpLabel { "sharpLabel", "+50\nCENTS" };

    juce::String noteName { "-" };
    float deviation = 0.0f;
    int deviationTenths = 0;
    float referenceFrequency = 440.0f;
    bool silent = true;
    int silentTicks = 0;
    std::array<juce::Colour, 6> accentColours;

    juce::Path frame, scale, zeroMark, noteHexagon, arrowLeft, arrowRight;
    juce::ColourGradient scaleFade;
    juce::PathStrokeType scaleStroke { 1.0f };
    float scaleY = 0.0f;

    static constexpr int silentTicksToRest = 15;
};

class PelmarkAboutWindow : public nimbral::ui::NimbralPopupWindow
{
public:
    PelmarkAboutWindow();
    ~PelmarkAboutWindow() override;

    void layoutContent() override;
    void paintOverChildren (juce::Graphics&) override;

    /** The trademark line on or off (VST3 plug-in only), laid out again. */
    void setTrademarkShown (bool shown);

    juce::Rectangle<float> productLogoArea() const;
    juce::Rectangle<float> makerLogoArea() const;

    /** "Nimbral DSP" and the year: the last four characters of a build date ("Aug 29 2022"). */
    static juce::String makerLine (const juce::String& buildDate);

    nimbral::ui::NimbralCentredLabel nameLabel { "nameLabel", "Mr Corvald" };
    nimbral::ui::NimbralCentredLabel versionLabel;
    nimbral::ui::NimbralCentredLabel makerLabel;
    nimbral::ui::NimbralCentredLabel creditLabel;
    nimbral::ui::NimbralCentredLabel trademarkLabel;
    bool showTrademark = false;
    juce::Image productLogo, makerLogo;

    static constexpr const char* version = "1.1.2";
    /** Two short lines: the window is narrow. */
    static constexpr const char* creditText = "Tuner frequency detection based on code\nby another author, under the MIT licence";
};
}
