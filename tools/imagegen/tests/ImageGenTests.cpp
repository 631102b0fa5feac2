/*
 * Exercises the image generator at two levels: some cases declare outputs on an ImageSet and
 * render or write them directly, others call the program's entry function with a built command
 * line. Results are judged by reading pixels back from a rendered image or from a PNG decoded from
 * disk. Cases that write files each begin with their own emptied folder, so none depends on
 * another's results.
 */
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::imagegen;

namespace
{
// Deleting before creating keeps a file from an earlier run from satisfying an existence or
// content check.
juce::File freshFolder (const juce::String& name)
{
    auto folder = nimbral::test::testHome().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::Image decode (const juce::File& file)
{
    juce::FileInputStream in (file);
    return juce::PNGImageFormat().decodeImage (in);
}

const char* simpleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#E8A33F"/></svg>)";

// Taken by value because argv needs writable char pointers: each points into a string in args,
// which must stay alive and unmoved until the program returns. The program name comes first, so
// two arguments give an argc of 3.
int runTool (std::vector<std::string> args)
{
    std::vector<char*> argv;
    static char program[] = "imagegen";
    argv.push_back (program);
    for (auto& a : args)
        argv.push_back (a.data());
    return runImageGenerator ((int) argv.size(), argv.data());
}
}

TEST (ImageSet, StripStacksFramesTopToBottomAndClipsEachFrame)
{
    ImageSet set ("test");
    std::vector<std::pair<int, float>> seen;
    set.strip ("knob.png", 20, 10, 5, [&] (juce::Graphics& g, juce::Rectangle<float> frame, int index, float proportion)
    {
        seen.emplace_back (index, proportion);
        EXPECT_EQ (frame, juce::Rectangle<float> (0.0f, 10.0f * (float) index, 20.0f, 10.0f));
        g.setColour (juce::Colour::greyLevel ((float) index / 4.0f));
        // Without a clip the last frame, painted white, would cover the whole sheet, and the pixel
        // check for frame 0 would find white instead of black.
        g.fillAll();   // stays inside the frame
    });

    ASSERT_TRUE (set.problems().isEmpty());
    const auto* output = set.find ("knob.png");
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->width, 20);
    EXPECT_EQ (output->height, 50);
    EXPECT_EQ (output->frameCount, 5);

    const auto image = render (*output);
    // Counted only after render: five entries mean one painter call per frame. The ends of the
    // travel must be exactly 0 and 1, so the index is divided by the frame count less one.
    ASSERT_EQ (seen.size(), 5u);
    EXPECT_FLOAT_EQ (seen.front().second, 0.0f);
    EXPECT_FLOAT_EQ (seen.back().second, 1.0f);

    // Row 10 * i + 5 is the middle of frame i, for example row 25 for frame 2, which must hold
    // grey level 0.5.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (image.getPixelAt (10, 10 * i + 5), juce::Colour::greyLevel ((float) i / 4.0f)) << "frame " << i;
}

TEST (ImageSet, RefusesDeclarationMistakes)
{
    ImageSet set ("test");
    const auto nothing = [] (juce::Graphics&, juce::Rectangle<float>) {};
    set.png ("a.png", 10, 10, nothing);
    set.png ("a.png", 10, 10, nothing);            // twice
    set.png ("b.jpg", 10, 10, nothing);            // wrong extension
    set.png ("../c.png", 10, 10, nothing);         // not a plain name
    set.png ("d.png", 0, 10, nothing);             // no size
    set.png ("e.png", 100000, 100000, nothing);    // absurd size
    set.svg ("f.svg", "<html><body/></html>");     // not a drawing
    set.svg ("g.svg", simpleSvg);

    // Of eight declarations six are refused; the first a.png and g.svg remain. Finding g.svg,
    // declared last, shows that earlier mistakes do not block later declarations.
    EXPECT_EQ (set.problems().size(), 6) << set.problems().joinIntoString ("\n");
    EXPECT_EQ (set.outputs().size(), 2u);
    EXPECT_NE (set.find ("g.svg"), nullptr);
}

TEST (ImageSet, WritesPngAndSvgFiles)
{
    ImageSet set ("test");
    set.png ("dot.png", 30, 20, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (juce::Colours::red);
        // The area is a copy, so it can be cut up here. Columns 0 to 9 turn red and the rest stays
        // transparent, which the pixels at x = 5 and x = 25 confirm.
        g.fillRect (area.removeFromLeft (10.0f));
    });
    set.svg ("face.svg", simpleSvg);
    // An opaque picture and strip are written without an alpha channel.
    set.png ("plate.png", 8, 8, [] (juce::Graphics& g, juce::Rectangle<float>) { g.fillAll (juce::Colours::olive); },
             Opacity::opaque);
    // Proportions 0 and 1 make rows 0 to 3 black and rows 4 to 7 white, so row 6 must read back as
    // white.
    set.strip ("sheet.png", 8, 4, 2, [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float proportion)
    {
        g.setColour (juce::Colour::greyLevel (proportion));
        g.fillRect (frame);
    }, Opacity::opaque);

    const auto folder = freshFolder ("imageset-write");
    for (const auto& output : set.outputs())
    {
        juce::String error;
        ASSERT_TRUE (writeOutput (output, folder, error)) << error;
    }

    const auto png = decode (folder.getChildFile ("dot.png"));
    ASSERT_TRUE (png.isValid());
    EXPECT_EQ (png.getWidth(), 30);
    EXPECT_EQ (png.getHeight(), 20);
    EXPECT_EQ (png.getPixelAt (5, 5), juce::Colours::red);
    EXPECT_EQ (png.getPixelAt (25, 5).getAlpha(), 0);

    EXPECT_TRUE (png.hasAlphaChannel());
    for (const auto* name : { "plate.png", "sheet.png" })
    {
        const auto opaque = decode (folder.getChildFile (name));
        ASSERT_TRUE (opaque.isValid()) << name;
        EXPECT_FALSE (opaque.hasAlphaChannel()) << name;
        EXPECT_EQ (opaque.getFormat(), juce::Image::RGB) << name;
    }
    EXPECT_EQ (decode (folder.getChildFile ("plate.png")).getPixelAt (3, 3), juce::Colours::olive);
    EXPECT_EQ (decode (folder.getChildFile ("sheet.png")).getPixelAt (3, 6), juce::Colours::white);

    EXPECT_EQ (folder.getChildFile ("face.svg").loadFileAsString(), juce::String (simpleSvg));

    // Unchanged output is left alone, so that what embeds it is not rebuilt.
    const auto file = folder.getChildFile ("dot.png");
    // An old time makes a rewrite visible, since writing would stamp the file with the current
    // time. The output written again is dot.png, because it was declared first.
    const auto written = juce::Time (2001, 0, 1, 0, 0);
    file.setLastModificationTime (written);
    juce::String error;
    ASSERT_TRUE (writeOutput (set.outputs().front(), folder, error));
    EXPECT_EQ (file.getLastModificationTime(), written);
}

TEST (ImageGeneratorProgram, WritesTheFrameworkSetWhenTheListMatches)
{
    const auto folder = freshFolder ("framework-set");
    ASSERT_EQ (runTool ({ folder.getFullPathName().toStdString(), "framework",
                          "nimbral_logo_bright.png", "nimbral_logo_dark.png" }), 0);

    for (auto* name : { "nimbral_logo_bright.png", "nimbral_logo_dark.png" })
    {
        const auto image = decode (folder.getChildFile (name));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 700);
        EXPECT_EQ (image.getHeight(), 104);
    }

    // The bright logo is light ink, the dark one dark ink, on transparency.
    const auto bright = decode (folder.getChildFile ("nimbral_logo_bright.png"));
    const auto dark = decode (folder.getChildFile ("nimbral_logo_dark.png"));
    int lightInk = 0, darkInk = 0, clear = 0;
    // Every second pixel in both directions gives 52 * 350 = 18200 samples, so the limit of 9100
    // for clear asks that more than half of the bright logo's samples are fully transparent. The
    // alpha limit of 200 keeps faint edge pixels out of the ink counts.
    for (int y = 0; y < 104; y += 2)
        for (int x = 0; x < 700; x += 2)
        {
            const auto b = bright.getPixelAt (x, y), d = dark.getPixelAt (x, y);
            if (b.getAlpha() > 200 && b.getPerceivedBrightness() > 0.85f) ++lightInk;
            if (d.getAlpha() > 200 && d.getPerceivedBrightness() < 0.2f) ++darkInk;
            if (b.getAlpha() == 0) ++clear;
        }

    EXPECT_GT (lightInk, 500);
    EXPECT_GT (darkInk, 500);
    EXPECT_GT (clear, 700 * 104 / 8);
}

// A missing name, a surplus name and an unknown set must each give a non-zero exit code. The runs
// share one folder, so the last check shows that none of them wrote the bright logo before
// refusing.
TEST (ImageGeneratorProgram, RefusesAListThatDisagreesWithTheSet)
{
    const auto folder = freshFolder ("framework-mismatch");
    const auto path = folder.getFullPathName().toStdString();

    EXPECT_NE (runTool ({ path, "framework", "nimbral_logo_bright.png" }), 0);
    EXPECT_NE (runTool ({ path, "framework", "nimbral_logo_bright.png", "nimbral_logo_dark.png", "extra.png" }), 0);
    EXPECT_NE (runTool ({ path, "no_such_set", "a.png" }), 0);
    EXPECT_FALSE (folder.getChildFile ("nimbral_logo_bright.png").exists());
}

// Two renders of one output must agree exactly, so a painter may not carry state, such as a
// running random generator, from one render to the next.
TEST (ImageGeneratorDrawing, RendersAreDeterministic)
{
    ImageSet set ("test");
    set.strip ("knob.png", 64, 64, 3, [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float v) { drawKnob (g, frame, v); });
    set.png ("plate.png", 120, 60, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        fillBackground (g, area, colours::slate, colours::graphite, 7);
        drawPlate (g, area.reduced (10.0f), colours::steel, 6.0f);
        drawFittedText (g, "GAIN", area.reduced (20.0f), Weight::medium, colours::ivory, 0.1f);
    });

    for (const auto& output : set.outputs())
    {
        const auto a = render (output), b = render (output);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << output.fileName << " at " << x << ", " << y;
    }
}

TEST (ImageGeneratorDrawing, KnobPointerFollowsTheProportion)
{
    // The pointer is the brightest ink on the face; it should sit left of centre at the start
    // of the travel and right of it at the end.
    const auto pointerX = [] (float proportion)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        KnobStyle style;
        // Ticks and the value arc are switched off so that their ink cannot pull the average away
        // from the pointer.
        style.ticks = 0;
        style.valueArc = false;
        drawKnob (g, image.getBounds().toFloat(), proportion, style);

        float sum = 0.0f, count = 0.0f;
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 80; ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.85f)
                {
                    sum += (float) x;
                    count += 1.0f;
                }
        // The mean x of the bright pixels stands for the pointer's side. With none found the
        // result is -1, which the checks at 0.5 and 1 reject.
        return count > 0.0f ? sum / count : -1.0f;
    };

    EXPECT_LT (pointerX (0.0f), 45.0f);
    EXPECT_NEAR (pointerX (0.5f), 50.0f, 3.0f);
    EXPECT_GT (pointerX (1.0f), 55.0f);
}
