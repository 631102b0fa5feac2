#include "tests/support/HostedChecks.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace nimbral::test
{
juce::AudioProcessorParameter& hostedParameter (HostedPlugin& host, const juce::String& parameterId)
{
    auto* p = host.findParameter (parameterId);
    EXPECT_NE (p, nullptr) << parameterId;
    static juce::AudioParameterFloat standIn { juce::ParameterID { "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f };
    return p != nullptr ? *p : standIn;
}

void expectSilenceStaysSilent (HostedPlugin& host, const std::vector<double>& rates, const std::vector<int>& blocks,
                               float maximumPeak, double seconds)
{
    for (double rate : rates)
        for (int block : blocks)
        {
            ASSERT_TRUE (host.prepare (rate, block)) << rate << " / " << block;
            juce::AudioBuffer<float> silence (2, (int) (rate * seconds));
            silence.clear();
            host.render (silence, block);
            EXPECT_TRUE (allFiniteAndNormal (silence)) << rate << " / " << block;
            EXPECT_LE (peak (silence), maximumPeak) << rate << " / " << block;
        }
}

void expectSweepsSurviveRandomAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                          const std::vector<double>& rates, const std::vector<int>& blocks,
                                          const std::vector<std::pair<int, int>>& layouts, float maximumPeak,
                                          double seconds, int movesPerChunk, juce::int64 seed)
{
    ASSERT_FALSE (parameterIds.isEmpty());
    juce::Random random (seed);

    for (double rate : rates)
        for (int block : blocks)
            for (auto [inputs, outputs] : layouts)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", "
                              + juce::String (inputs) + " in " + juce::String (outputs) + " out");
                ASSERT_TRUE (host.prepare (rate, block, inputs, outputs));

                const auto signal = makeSweep (2, (int) (rate * seconds), rate, 0.9f);
                const int chunk = juce::jmax (block, 2048);

                for (int start = 0; start < signal.getNumSamples(); start += chunk)
                {
                    // A host replaying a few automation lanes.
                    for (int k = 0; k < movesPerChunk; ++k)
                        hostedParameter (host, parameterIds[random.nextInt (parameterIds.size())])
                            .setValueNotifyingHost (random.nextFloat());

                    const int n = juce::jmin (chunk, signal.getNumSamples() - start);
                    juce::AudioBuffer<float> part (2, n);
                    for (int ch = 0; ch < 2; ++ch)
                        part.copyFrom (ch, 0, signal, ch, start, n);
                    host.render (part, block);
                    ASSERT_TRUE (allFiniteAndNormal (part)) << "from sample " << start;
                    ASSERT_LT (peak (part), maximumPeak) << "from sample " << start;
                }
            }
}

void expectStateRoundTrip (HostedPlugin& host, const std::vector<std::pair<juce::String, float>>& changes)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> moved;
    for (const auto& [id, value] : changes)
    {
        auto& p = hostedParameter (host, id);
        p.setValueNotifyingHost (value);
        moved.emplace_back (&p, value);
    }

    auto expectRestored = [&] (const char* what)
    {
        for (const auto& [p, value] : moved)
            EXPECT_NEAR (p->getValue(), value, 0.01f) << what << ": " << p->getName (100);
    };

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (const auto& [p, value] : moved)
        p->setValueNotifyingHost (p->getDefaultValue());

    host.restoreState (state);
    expectRestored ("after the round trip");

    host.restoreState (juce::MemoryBlock ("not a state at all", 18));
    host.restoreState (juce::MemoryBlock (state.getData(), state.getSize() / 2));
    expectRestored ("after garbage and a truncated state");
}
}
