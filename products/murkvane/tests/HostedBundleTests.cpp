#include <gtest/gtest.h>

#include "products/murkvane/MurkvaneParameters.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"

using namespace nimbral::test;

namespace
{
juce::AudioProcessorParameter& parameter (HostedPlugin& host, const juce::String& id)
{
    auto* p = host.findParameter (id);
    EXPECT_NE (p, nullptr) << id;
    static juce::AudioParameterFloat dummy { juce::ParameterID { "dummy", 1 }, "dummy", 0.0f, 1.0f, 0.0f };
    return p != nullptr ? *p : dummy;
}

void setReal (HostedPlugin& host, const juce::String& id, float value)
{
    const auto& row = *std::find_if (murkvane::parameterTable().begin(), murkvane::parameterTable().end(),
                                     [&] (const auto& r) { return *r.id == id; });
    parameter (host, id).setValueNotifyingHost ((value - row.minimum) / (row.maximum - row.minimum));
}
}

TEST (MurkvaneBundle, HostSeesTheFifteenParametersByIdWithNamesAndDefaults)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    for (const auto& row : murkvane::parameterTable())
    {
        SCOPED_TRACE (*row.id);
        auto& p = parameter (host, *row.id);
        EXPECT_EQ (p.getName (100), *row.name);
        const juce::NormalisableRange<float> range { row.minimum, row.maximum, row.step };
        EXPECT_NEAR (p.getDefaultValue(), range.convertTo0to1 (range.snapToLegalValue (row.defaultValue)), 1.0e-4f);
    }

    // Besides its own, the host sees only the wrapper's bypass: no MIDI controller parameters.
    EXPECT_EQ (host.parameters().size(), 16u);
    EXPECT_FALSE (host.plugin().acceptsMidi());
    EXPECT_DOUBLE_EQ (host.plugin().getTailLengthSeconds(), 14.0);
}

TEST (MurkvaneBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    expectSilenceGivesSilence (host, { 44100.0, 48000.0, 96000.0 }, { 1, 64, 4096 }, 0.15, 0.0f);
}

TEST (MurkvaneBundle, SignalsUnderRandomAutomationStayFiniteAndNormal)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    AutomationSweep sweep;
    for (const auto& row : murkvane::parameterTable())
        if (*row.id != murkvane::ParameterIDs::bypass) // the chain must run
            sweep.parameterIds.add (*row.id);

    // Tiny blocks make every convolution partition as short as the block: a short signal
    // keeps those cases quick.
    sweep.secondsFor = [] (int block) { return block == 1 ? 0.03 : block < 64 ? 0.1 : 0.2; };
    sweep.seed = 5;
    renderUnderRandomAutomation (host, sweep);
}

TEST (MurkvaneBundle, BypassParameterPassesTheInputThrough)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));

    setReal (host, "Bypass", 1.0f);
    const auto input = makeNoise (2, 4096, 0.4f, 21);
    auto out = input;
    host.render (out, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;

    setReal (host, "Bypass", 0.0f);
    out = input;
    host.render (out, 256);
    EXPECT_GT (std::abs (out.getSample (0, 2000) - input.getSample (0, 2000)), 0.0f);
}

TEST (MurkvaneBundle, StateRoundTripRestoresParameters)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 512));

    expectStateRoundTrip (host, { { "DarkBright", 0.5f }, { "Murk", 0.25f }, { "Predelay", 0.6f },
                                  { "Pre/PostFilter", 1.0f }, { "HighCutFreq", 0.2f }, { "Out", 0.3f } });
}
