#include <gtest/gtest.h>

#include "products/glommet/GlommetParameters.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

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

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& source, int start, int n)
{
    juce::AudioBuffer<float> part (source.getNumChannels(), n);
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, source, ch, start, n);
    return part;
}
}

TEST (GlommetBundle, HostSeesTheTwentyParametersByIdWithTheirNames)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    EXPECT_EQ (host.plugin().getName(), "Glommet");

    for (const auto& row : glommet::parameterTable)
        EXPECT_EQ (parameter (host, row.id).getName (100), row.name) << row.id;

    EXPECT_EQ (parameter (host, "trebleMix").getName (100), "Drive Mix");
    EXPECT_EQ (parameter (host, "tuner-pitch").getCurrentValueAsText(), "440");

    // Besides the product's own, the wrapper adds only its bypass and the parameters through
    // which VST3 hosts deliver MIDI controllers.
    int own = 0;
    for (const auto& info : host.parameters())
        if (! info.name.startsWith ("MIDI CC ") && info.name != "Bypass")
            ++own;
    EXPECT_EQ (own, 20);
}

TEST (GlommetBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 4096 })
        {
            ASSERT_TRUE (host.prepare (rate, block));
            juce::AudioBuffer<float> silence (2, (int) (rate * 0.1));
            silence.clear();
            host.render (silence, block);
            EXPECT_TRUE (allFiniteAndNormal (silence)) << rate << " / " << block;
            EXPECT_EQ (peak (silence), 0.0f) << rate << " / " << block;
        }
}

TEST (GlommetBundle, SweepsUnderRandomAutomationStayFiniteAndNormal)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    juce::Random random (5);
    constexpr int numRows = glommet::numParameters;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 512, 4096 })
            for (auto layout : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 2, 1 } })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", "
                              + juce::String (layout.first) + " in " + juce::String (layout.second) + " out");
                ASSERT_TRUE (host.prepare (rate, block, layout.first, layout.second));

                auto signal = makeSweep (2, (int) (rate * 0.15), rate, 0.9f);
                const int chunk = juce::jmax (block, 2048);

                for (int start = 0; start < signal.getNumSamples(); start += chunk)
                {
                    // A few automation lanes move between chunks.
                    for (int k = 0; k < 4; ++k)
                        parameter (host, glommet::parameterTable[random.nextInt (numRows)].id)
                            .setValueNotifyingHost (random.nextFloat());

                    auto part = slice (signal, start, juce::jmin (chunk, signal.getNumSamples() - start));
                    host.render (part, block);
                    ASSERT_TRUE (allFiniteAndNormal (part)) << "from sample " << start;
                    ASSERT_LT (peak (part), 8.0f) << "from sample " << start;
                }
            }
}

TEST (GlommetBundle, StateRoundTripRestoresParameters)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 512));

    const std::pair<const char*, float> changes[] { { "inputGain", 0.3f }, { "driveModel", 1.0f },
                                                     { "hQValue", 1.0f }, { "blend", 0.75f },
                                                     { "tuner-pitch", 0.2f } };
    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (value);

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (parameter (host, id).getDefaultValue());

    host.restoreState (state);
    for (auto [id, value] : changes)
        EXPECT_NEAR (parameter (host, id).getValue(), value, 0.01f) << id;

    // A blob that is not a state is ignored.
    juce::MemoryBlock junk ("not a state at all", 18);
    host.restoreState (junk);
    EXPECT_NEAR (parameter (host, "blend").getValue(), 0.75f, 0.01f);

    // HQ restored: the next prepare reports the oversampler's latency (the wrapper tells the
    // host through an asynchronous component restart).
    ASSERT_TRUE (host.prepare (48000.0, 512));
    pumpMessages (100);
    EXPECT_GT (host.plugin().getLatencySamples(), 0);
}
