// The processor's output for a short stereo riff, at the default preset and with every
// section and effect on, against samples stored from an earlier build: speed work on the
// stages must not change what the player hears.
//
// To store new expectations (only after a change that is meant to sound different), run
//   CORVALD_WRITE_RENDER_REFERENCE=/path/RenderReference.h build/products/corvald/MrCorvald_tests
//       --gtest_filter='CorvaldRenderReference.*'
// and copy the file over products/corvald/tests/RenderReference.h.

#include "products/corvald/tests/CorvaldRig.h"
#include "products/corvald/tests/RenderReference.h"

#include "tests/support/Signals.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

using corvaldtest::CorvaldRig;
using namespace nimbral::test;
namespace ids = pelmark::ids;

namespace
{
constexpr double rate = 48000.0;
constexpr int riffLength = 36000;

/** Three plucked notes per side, the right side a little later and softer, a pause and a
    quiet last note that the gate and the compressors treat differently from the loud ones. */
juce::AudioBuffer<float> makeRiff()
{
    juce::AudioBuffer<float> riff (2, riffLength);
    riff.clear();

    struct Note
    {
        int start;
        double frequency;
        float amplitude;
    };
    const Note notes[] { { 0, 82.41, 0.6f }, { 6000, 110.0, 0.5f }, { 12000, 146.83, 0.7f }, { 26000, 196.0, 0.02f } };

    for (const auto& note : notes)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto start = note.start + ch * 97;
            const auto pluck = makePluck (1, riffLength - start, rate, note.frequency, note.amplitude * (ch == 0 ? 1.0f : 0.8f));
            riff.addFrom (ch, start, pluck, 0, 0, pluck.getNumSamples());
        }

    return riff;
}

struct ReferenceCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    const float* expected;
};

const std::vector<ReferenceCase>& referenceCases()
{
    static const std::vector<ReferenceCase> cases {
        { "defaultPreset", {}, corvaldtest::reference::defaultPreset },
        { "everySectionOn",
          { { ids::overdriveOn, 1.0f }, { ids::transientShaperOn, 1.0f }, { ids::transientShaperAmount, 5.0f },
            { ids::tcOn, 1.0f }, { ids::diodeTube, 1.0f }, { ids::fxDelayOn, 1.0f }, { ids::fxReverbOn, 1.0f },
            { ids::cabAir, 5.0f }, { ids::gateThreshold, -60.0f } },
          corvaldtest::reference::everySectionOn },
    };
    return cases;
}

/** The processor's output for the riff: every `referenceStride`-th sample of both channels,
    channel 0 first. */
std::vector<float> renderCase (const ReferenceCase& c)
{
    CorvaldRig rig (rate, 256);
    for (const auto& [id, value] : c.settings)
        rig.set (id, value);
    rig.waitForCabinet();

    const auto out = rig.render (makeRiff());

    std::vector<float> taken;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < riffLength; i += corvaldtest::reference::stride)
            taken.push_back (out.getSample (ch, i));
    return taken;
}

void writeReference (const char* path)
{
    std::ofstream file (path);
    file << "#pragma once\n\n// Written by RenderReferenceTests.cpp (see there); do not edit by hand.\n\n"
         << "namespace corvaldtest::reference\n{\n"
         << "constexpr int stride = " << corvaldtest::reference::stride << ";\n"
         << "constexpr int numValues = " << corvaldtest::reference::numValues << ";\n\n";

    for (const auto& c : referenceCases())
    {
        const auto values = renderCase (c);
        file << "constexpr float " << c.name << "[numValues] {\n";
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Nine digits give back the same float; a literal needs a point or an exponent.
            std::ostringstream number;
            number << std::setprecision (9) << values[i];
            auto text = number.str();
            if (text.find_first_of (".en") == std::string::npos)
                text += ".0";
            file << (i % 6 == 0 ? "    " : " ") << text << "f," << (i % 6 == 5 || i + 1 == values.size() ? "\n" : "");
        }
        file << "};\n\n";
    }

    file << "}\n";
}
}

TEST (CorvaldRenderReference, RiffSoundsAsStoredAtTheDefaultPresetAndWithEverySectionOn)
{
    static_assert (corvaldtest::reference::numValues == 2 * ((riffLength + corvaldtest::reference::stride - 1)
                                                             / corvaldtest::reference::stride));

    if (const auto* path = std::getenv ("CORVALD_WRITE_RENDER_REFERENCE"))
    {
        writeReference (path);
        GTEST_SKIP() << "expectations written to " << path;
    }

    for (const auto& c : referenceCases())
    {
        SCOPED_TRACE (c.name);
        const auto values = renderCase (c);
        ASSERT_EQ ((int) values.size(), corvaldtest::reference::numValues);

        float largest = 0.0f, worst = 0.0f;
        int worstIndex = 0;
        for (size_t i = 0; i < values.size(); ++i)
        {
            largest = juce::jmax (largest, std::abs (c.expected[i]));
            const auto difference = std::abs (values[i] - c.expected[i]);
            if (! (difference <= worst))
            {
                worst = difference;
                worstIndex = (int) i;
            }
        }

        // The riff must reach the output loudly enough for the comparison to mean something.
        EXPECT_GT (largest, 0.1f);
        EXPECT_LE (worst, 1.0e-5f) << "at value " << worstIndex << ": " << values[(size_t) worstIndex]
                                   << " instead of " << c.expected[worstIndex];
    }
}
