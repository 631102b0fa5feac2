// The about window: its lines, the VST line in VST3 builds only, the notice-line layout,
// and the logos from the product's and the framework's embedded pictures.

#include <gtest/gtest.h>

#include "framework/processor/editor/NimbralAboutWindow.h"
#include "framework/ui/tests/UiTestHelpers.h"

namespace
{
// A product's embedded pictures: one red 64 x 64 "plugin_logo.png".
namespace TestProductImages
{
    // The two arrays run in parallel, so a further picture needs an entry in both and a higher
    // namedResourceListSize.
    const char* namedResourceList[] = { "plugin_logo_png" };
    const char* originalFilenames[] = { "plugin_logo.png" };
    const int namedResourceListSize = 1;

    const char* getNamedResource (const char* name, int& size)
    {
        // Encoded on the first call and kept for the life of the process, so the pointer handed
        // out below stays valid.
        static const juce::MemoryBlock png = []
        {
            juce::Image logo (juce::Image::ARGB, 64, 64, true);
            // The temporary Graphics ends with this statement, so the drawing is finished before
            // the image is encoded.
            juce::Graphics (logo).fillAll (juce::Colours::red);
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (logo, out);
            return out.getMemoryBlock();
        }();

        // Cleared first, so an unknown name gives null together with a size of 0.
        size = 0;
        if (juce::String (name) != "plugin_logo_png")
            return nullptr;
        size = (int) png.getSize();
        return static_cast<const char*> (png.getData());
    }
}

NimbralAboutDetails brontakDetails()
{
    NimbralAboutDetails d;
    d.productName = "About Product";
    d.version = "1.0.0";
    // Has the form of __DATE__, which pads a one-digit day with a space; the maker line is
    // expected to show only the year at its end.
    d.buildDate = "Mar  4 2022";
    d.productImages = { NIMBRAL_EMBEDDED_FILES (TestProductImages) };
    return d;
}

// A label's float centre is relative to the label itself; adding its position gives the window's
// coordinates, comparable with window.floatY. Callers pass the same label twice because it is both
// a FloatBlock and a Component.
float centreY (const nimbral::ui::FloatBlock& b, const juce::Component& c)   { return (float) c.getY() + b.floatCentreY; }

struct AboutFixture : public testing::Test
{
    AboutFixture()
    {
        editor.setBounds (0, 0, 1600, 800);
        editor.addAndMakeVisible (window);
        place();
    }

    /** Sized as the editor sizes it: 0.45 H + 0.075 H per notice line, 1.6 x 0.45 H wide. */
    void place()
    {
        const auto H = 800.0f;
        // With the credit line alone this is 360 + 60 = 420, and the width is 576. The height
        // depends on the number of shown lines, so a test that adds a line has to call place()
        // again.
        const auto height = 0.45f * H + 0.075f * H * (float) window.getNumberOfShownLines();
        const auto width = 1.6f * 0.45f * H;
        window.setFloatBounds (800.0f - width / 2.0f, 400.0f - height / 2.0f, width, height);
    }

    // Declared before the window, so the window is destroyed first, while its parent still exists.
    juce::Component editor;
    NimbralAboutWindow window { brontakDetails() };
};
}

TEST_F (AboutFixture, ShowsNameVersionMakerYearAndTheCredit)
{
    EXPECT_EQ (window.nameLabel.getText(), "About Product");
    EXPECT_EQ (window.versionLabel.getText(), "v 1.0.0");
    EXPECT_EQ (window.makerLabel.getText(), "Nimbral DSP 2022");
    EXPECT_TRUE (window.creditLabel.getText().startsWith ("Frequency detection algorithm based on\n"));
    EXPECT_TRUE (window.creditLabel.getText().contains ("MIT"));
    EXPECT_TRUE (window.creditLabel.isVisible());
    EXPECT_FALSE (window.vstLabel.isVisible());
    EXPECT_EQ (window.getNumberOfShownLines(), 1);

    // Without a date the framework's own build year is shown.
    NimbralAboutDetails undated;
    undated.productName = "Undated";
    undated.showCreditLine = false;
    // With the credit switched off and no VST line, no notice line is left to count.
    NimbralAboutWindow plain (undated);
    EXPECT_EQ (plain.makerLabel.getText(), "Nimbral DSP " + juce::String (__DATE__).getLastCharacters (4));
    EXPECT_EQ (plain.getNumberOfShownLines(), 0);
    EXPECT_FALSE (plain.creditLabel.isVisible());
}

TEST_F (AboutFixture, TheVstLineOnlyInVst3BuildsBelowTheCredit)
{
    // The wrapper type is passed in, so a single test program can check the formats it is not
    // built as.
    for (auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_AAX,
                          juce::AudioProcessor::wrapperType_Undefined })
    {
        window.showVstLineFor (wrapper);
        EXPECT_FALSE (window.vstLabel.isVisible());
        EXPECT_EQ (window.getNumberOfShownLines(), 1);
    }

    // Read before the VST line appears: the height is 420 here and 480 after place(), the 60
    // pixels of one more line.
    const auto shorter = window.floatHeight;
    window.showVstLineFor (juce::AudioProcessor::wrapperType_VST3);
    place();
    // Fatal, because the positions checked below mean nothing if the line is not shown.
    ASSERT_TRUE (window.vstLabel.isVisible());
    EXPECT_EQ (window.vstLabel.getParentComponent(), &window);
    EXPECT_EQ (window.vstLabel.getText(),
               "VST is a trademark of Steinberg Media Technologies GmbH,\nregistered in Europe and other countries");
    EXPECT_EQ (window.getNumberOfShownLines(), 2);
    EXPECT_FLOAT_EQ (window.floatHeight - shorter, 0.075f * 800.0f);

    // c = 0.65 x the editor height for a wide editor; lines 0.121 c apart after the version.
    const auto c = 0.65f * 800.0f, y = window.floatY;
    // Here c is 520, so the credit's centre lies 222.3 + 4.94 + 62.92 = 290.16 below the window's
    // top, and the VST line's another 62.92 further down.
    EXPECT_NEAR (centreY (window.creditLabel, window.creditLabel), y + 0.4275f * c + 0.0095f * c + 0.121f * c, 0.01f);
    EXPECT_NEAR (centreY (window.vstLabel, window.vstLabel), y + 0.4275f * c + 0.0095f * c + 0.242f * c, 0.01f);
    EXPECT_NEAR (window.vstLabel.getFont().getHeight(), 0.04f * c, 0.01f);

    window.setExtraLine ("Made for the test rig");
    place();
    EXPECT_EQ (window.getNumberOfShownLines(), 3);
    // The extra line takes the third slot, 3 x 0.121 = 0.363 c, because the credit and the VST
    // line are both shown.
    EXPECT_NEAR (centreY (window.extraLabel, window.extraLabel), y + 0.4275f * c + 0.0095f * c + 0.363f * c, 0.5f);
}

TEST_F (AboutFixture, LaysOutFromTheEditorsShorterMeasure)
{
    const auto y = window.floatY, H = window.floatHeight;
    auto c = 0.65f * 800.0f;
    EXPECT_NEAR (centreY (window.nameLabel, window.nameLabel), y + 0.325f * c, 0.01f);
    EXPECT_FLOAT_EQ (window.nameLabel.floatHeight, 0.09f * c);
    EXPECT_NEAR (centreY (window.versionLabel, window.versionLabel), y + 0.4275f * c, 0.01f);
    // Measured from the bottom edge, unlike the name and the version, so the maker line moves down
    // as notice lines make the window taller.
    EXPECT_NEAR (centreY (window.makerLabel, window.makerLabel), y + H - 0.1275f * c, 0.01f);
    EXPECT_FLOAT_EQ (window.productLogoSize, 0.2f * c);
    EXPECT_FLOAT_EQ (window.makerLogoCentreY, y + H - 0.055f * c);

    // A tall editor: c = 0.9 x its width.
    editor.setSize (600, 1000);
    // Resizing a JUCE parent does not by itself resize its children, so the layout is run again by
    // hand.
    window.resized();
    // This gives 540, less than the 650 that 0.65 x the height would give, so the width now
    // decides. The logo size goes from 104 to 108.
    c = 0.9f * 600.0f;
    EXPECT_FLOAT_EQ (window.productLogoSize, 0.2f * c);
}

TEST_F (AboutFixture, LogosComeFromTheProductAndTheFrameworkPictures)
{
    ASSERT_TRUE (window.productLogo.isValid());
    EXPECT_EQ (window.productLogo.getWidth(), 64);
    ASSERT_TRUE (window.makerLogo.isValid());
    // A width of 700 tells the framework's picture from the product's, which is 64 wide.
    EXPECT_EQ (window.makerLogo.getWidth(), 700);

    // Cached under "<name>@<product name>_assets".
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (juce::String ("plugin_logo@About Product_assets").hashCode64()).isValid());
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (juce::String ("nimbral_logo_bright@About Product_assets").hashCode64()).isValid());
    // Any other name gives the product logo; the dark maker logo is the framework's.
    EXPECT_EQ (window.loadLogoImage ("whatever").getWidth(), 64);

    // The red logo is drawn into its square, centred, never enlarged.
    const auto image = nimbral::test::renderComponent (window);
    const auto logoCentre = juce::Point<int> ((int) window.floatCentreX, (int) window.productLogoCentreY);
    EXPECT_TRUE (nimbral::test::nearlySameColour (image.getPixelAt (logoCentre.x, logoCentre.y), juce::Colours::red));
    // The searched square of 120 is wider than the logo's own square of 104, so a logo enlarged to
    // fill that square would be measured at 104 instead of 64.
    const auto ink = nimbral::test::inkBounds (image, juce::Rectangle<int> (120, 120).withCentre (logoCentre),
                                               window.palette->popupBackground);
    EXPECT_EQ (ink.getWidth(), 64);

    // The maker logo lies in its band at the bottom.
    const auto band = juce::Rectangle<int> ((int) (0.8f * window.floatWidth), (int) window.makerLogoHeight + 2)
                          .withCentre ({ (int) window.floatCentreX, (int) window.makerLogoCentreY });
    EXPECT_FALSE (nimbral::test::inkBounds (image, band, window.palette->popupBackground).isEmpty());

    window.setMakerLogo ("nimbral_logo_dark");
    // Both maker logos are 700 wide, so the width only shows that a framework picture was loaded;
    // the next check tells the two apart.
    EXPECT_EQ (window.makerLogo.getWidth(), 700);
    // juce::Image compares the shared pixel data, not the pixel values, so this shows that the two
    // names lead to separate images.
    EXPECT_NE (window.makerLogo, window.loadLogoImage ("nimbral_logo_bright"));
}
