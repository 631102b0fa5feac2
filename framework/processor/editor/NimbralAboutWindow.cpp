/*
 * Builds and draws the about popup from the details it is given. The constructor loads both logos
 * and fills the labels; the setters then switch notice lines or the maker's logo and ask for a new
 * layout or repaint. The layout turns the parent's size into one base length and derives every
 * label place and logo size from it. The logos are not components: the layout stores their centres
 * and sizes, and the paint step uses them.
 */
#include "framework/processor/editor/NimbralAboutWindow.h"

#include "NimbralFrameworkImages.h"

namespace
{
constexpr int captionFont = 2;
constexpr int nameFont = 6;
constexpr int versionFont = 10;

const juce::String makerDisplayName ("Nimbral DSP");

std::vector<nimbral::ui::EmbeddedFiles> logoSources (const NimbralAboutDetails& details)
{
    auto sources = details.productImages;
    sources.push_back (NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages));
    return sources;
}

bool isMakerLogo (const juce::String& name)
{
    return name == "nimbral_logo_bright" || name == "nimbral_logo_dark";
}

juce::String buildYear (const juce::String& buildDate)
{
    return (buildDate.isNotEmpty() ? buildDate : juce::String (__DATE__)).getLastCharacters (4);
}
}

const char* const NimbralAboutWindow::vstTrademarkText =
    "VST is a trademark of Steinberg Media Technologies GmbH,\nregistered in Europe and other countries";

const char* const NimbralAboutWindow::creditText =
    "Frequency detection algorithm based on\nthe McLeod pitch method, code by Nimbral DSP under the MIT licence";

// The parameter is moved from, so the initialisers after the first read the member. That works
// because details is declared ahead of images and the labels in the class; keep that order.
NimbralAboutWindow::NimbralAboutWindow (NimbralAboutDetails detailsToUse)
    : details (std::move (detailsToUse)),
      images (details.productName, logoSources (details)),
      nameLabel ("productName", details.productName),
      versionLabel ("version", "v " + details.version),
      makerLabel ("maker", makerDisplayName + " " + buildYear (details.buildDate)),
      creditLabel ("credit", creditText),
      vstLabel ("vstTrademark", vstTrademarkText),
      extraLabel ("extraLine", {}),
      showCreditLine (details.showCreditLine)
{
    productLogo = loadLogoImage (details.productLogoName);
    makerLogo = loadLogoImage ("nimbral_logo_bright");

    refreshColours();

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (makerLabel);
    // The VST and extra labels are coloured above but not added here; their setters add them on
    // first use.
    addChildComponent (creditLabel);
    creditLabel.setVisible (showCreditLine);
}

NimbralAboutWindow::~NimbralAboutWindow() = default;

void NimbralAboutWindow::refreshColours()
{
    for (auto* label : { &nameLabel, &versionLabel, &makerLabel })
        label->setColour (juce::Label::textColourId, palette->text);

    for (auto* label : { &creditLabel, &vstLabel, &extraLabel })
        label->setColour (juce::Label::textColourId, palette->dimText);

    repaint();
}

void NimbralAboutWindow::setVstLineShown (bool shown)
{
    showVstLine = shown;

    if (shown && vstLabel.getParentComponent() != this)
        addChildComponent (vstLabel);

    vstLabel.setVisible (shown);
    // A line switched on or off moves the lines after it, so everything is laid out again.
    resized();
}

void NimbralAboutWindow::setExtraLine (const juce::String& text)
{
    extraLabel.setText (text, juce::dontSendNotification);
    showExtraLine = true;

    if (extraLabel.getParentComponent() != this)
        addAndMakeVisible (extraLabel);

    resized();
}

void NimbralAboutWindow::setMakerLogo (const juce::String& imageName)
{
    makerLogo = loadLogoImage (imageName);
    repaint();
}

// The three switches count independently of the labels' parents. With the credit and VST lines on
// it returns 2.
int NimbralAboutWindow::getNumberOfShownLines() const noexcept
{
    return (showCreditLine ? 1 : 0) + (showVstLine ? 1 : 0) + (showExtraLine ? 1 : 0);
}

juce::Image NimbralAboutWindow::loadLogoImage (const juce::String& name) const
{
    return images.getImage (isMakerLogo (name) ? name : details.productLogoName);
}

void NimbralAboutWindow::layoutContent()
{
    const auto y = floatY, W = floatWidth, H = floatHeight, CX = floatCentreX;
    const auto& fontSet = *fonts;

    // The base length follows the parent, not this window, so the text keeps its size when a
    // notice line makes the window taller. In a parent of 1000 x 600 it is 0.65 x 600 = 390.
    // Without a parent the window's own height stands in.
    auto c = H;
    if (auto* parent = getParentComponent())
    {
        const auto parentWidth = (float) parent->getWidth(), parentHeight = (float) parent->getHeight();
        c = parentWidth < parentHeight ? 0.9f * parentWidth : 0.65f * parentHeight;
    }

    productLogoSize = 0.2f * c;
    makerLogoHeight = 0.05f * c;
    productLogoCentreY = y + 0.155f * c;
    // Measured from the bottom edge, like the maker line, so both move down as the window grows.
    makerLogoCentreY = y + H - 0.055f * c;

    nameLabel.setFloatCentre (CX, y + 0.325f * c, W, 0.09f * c, fontSet[nameFont]);
    versionLabel.setFloatCentre (CX, y + 0.4275f * c, W, 0.065f * c, fontSet[versionFont]);
    makerLabel.setFloatCentre (CX, y + H - 0.1275f * c, W, 0.045f * c, fontSet[versionFont]);

    // The notice lines follow the version line, in the order credit, VST, extra.
    int shown = 0;
    const auto placeLine = [&] (nimbral::ui::NimbralCentredLabel& label, bool on)
    {
        if (! on)
            return;

        // Counts shown lines, so a hidden one leaves no gap. With c = 390 the first shown line is
        // centred about 218 below the top and the second about 265.
        ++shown;
        label.setFloatCentre (CX, y + 0.4275f * c + 0.0095f * c + 0.121f * c * (float) shown, W, 0.096f * c);
        label.setFont (fontSet[captionFont].withHeight (0.04f * c));
    };

    placeLine (creditLabel, showCreditLine);
    placeLine (vstLabel, showVstLine);
    placeLine (extraLabel, showExtraLine);
}

void NimbralAboutWindow::paintOverChildren (juce::Graphics& g)
{
    // Keeps the picture's proportions and never enlarges a picture smaller than its box.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    const auto CX = floatCentreX;

    if (productLogo.isValid())
        g.drawImage (productLogo, juce::Rectangle<float> (productLogoSize, productLogoSize).withCentre ({ CX, productLogoCentreY }),
                     placement);

    if (makerLogo.isValid())
        g.drawImage (makerLogo, juce::Rectangle<float> (0.8f * floatWidth, makerLogoHeight).withCentre ({ CX, makerLogoCentreY }),
                     placement);
}
