#pragma once

// The popup that ABOUT opens: the product's logo and name, its version, up to three notice
// lines (the pitch-detection credit, the VST trademark line in VST3 builds, one line of the
// product's own) and the maker's logo with the maker line. The editor sizes it by the number
// of notice lines shown. Message thread only.

#include "framework/ui/EmbeddedImages.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralWidgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** What a product shows in its about window. */
struct NimbralAboutDetails
{
    /** The name line ("Brontak"); also the word of the logo images' cache key. */
    juce::String productName;
    /** The version line is "v " followed by this ("1.0.0"). */
    juce::String version;
    /** A date whose last four characters are the year of the maker line ("Mar  4 2024", as
        __DATE__ writes it). Empty: the date the framework was compiled. */
    juce::String buildDate;
    /** The product's embedded pictures, holding the product logo. */
    std::vector<nimbral::ui::EmbeddedFiles> productImages;
    /** The product logo's picture name in productImages (the file is the name + ".png"). */
    juce::String productLogoName { "plugin_logo" };
    /** The pitch-detection credit: on in the products with a tuner. */
    bool showCreditLine = true;
};

class NimbralAboutWindow : public nimbral::ui::NimbralPopupWindow
{
public:
    explicit NimbralAboutWindow (NimbralAboutDetails details);
    ~NimbralAboutWindow() override;

    /** The VST trademark line, shown in VST3 builds only. */
    void setVstLineShown (bool shown);
    void showVstLineFor (juce::AudioProcessor::WrapperType wrapper)   { setVstLineShown (wrapper == juce::AudioProcessor::wrapperType_VST3); }

    /** Switches the product's own notice line on with this text. */
    void setExtraLine (const juce::String& text);

    /** "nimbral_logo_bright" (dark backgrounds) or "nimbral_logo_dark" (bright ones). */
    void setMakerLogo (const juce::String& imageName);

    /** Re-reads the label colours from the palette (after a theme change). */
    void refreshColours();

    /** The notice lines switched on: the editor makes the window 0.075 editor-heights higher
        for each. */
    int getNumberOfShownLines() const noexcept;

    /** From the image cache under "<name>@<product name>_assets", decoded on first use: the
        maker logos by their names, the product logo for any other name. */
    juce::Image loadLogoImage (const juce::String& name) const;

    void layoutContent() override;
    void paintOverChildren (juce::Graphics&) override;

    float productLogoCentreY = 1.0f, makerLogoCentreY = 1.0f;
    float productLogoSize = 10.0f, makerLogoHeight = 10.0f;

    const NimbralAboutDetails details;
    const nimbral::ui::EmbeddedImageGetter images;
    juce::Image productLogo, makerLogo;

    nimbral::ui::NimbralCentredLabel nameLabel;
    nimbral::ui::NimbralCentredLabel versionLabel;
    nimbral::ui::NimbralCentredLabel makerLabel;
    nimbral::ui::NimbralCentredLabel creditLabel;
    nimbral::ui::NimbralCentredLabel vstLabel;
    nimbral::ui::NimbralCentredLabel extraLabel;

    bool showVstLine = false;
    bool showCreditLine;
    bool showExtraLine = false;

    static const char* const vstTrademarkText;
    static const char* const creditText;
};
