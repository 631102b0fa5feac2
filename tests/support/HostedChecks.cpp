#include "tests/support/HostedChecks.h"

#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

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

namespace nimbral::test
{
namespace
{
/** The plug-in's editor in a window of the host's on the desktop. */
std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow (HostedPlugin& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.plugin().createEditorIfNeeded());
    if (window != nullptr)
    {
        window->addToDesktop (0);
        window->setVisible (true);
        pumpMessages (100);
    }
    return window;
}

/** Closes a window as a host does, after letting the embedded view settle: JUCE's X11
    embedding answers a resize of the plug-in's window with an asynchronous call that must
    not outlive the window, so nothing may be left to deliver when it goes. */
void closeEditorWindow (std::unique_ptr<juce::AudioProcessorEditor>& window)
{
    if (window == nullptr)
        return;

    window->setVisible (false);
    pumpMessages (200);
    window.reset();
    pumpMessages (20);
}
}

bool expectHostedEditorResizesAndReopens (const juce::String& binaryPath, juce::Point<int> openingSize,
                                          const std::vector<EditorSizeStep>& steps, int heightTolerance)
{
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const auto partsBefore = result->total_part_count();
    const auto noNewFailure = [&] { return result->total_part_count() == partsBefore; };

    // Both instances outlive the window (declared after them): a host closes the view first.
    HostedPlugin first (binaryPath), second (binaryPath);
    if (! first.isLoaded() || ! second.isLoaded())
    {
        ADD_FAILURE() << "the bundle did not load: " << first.error() << second.error();
        return false;
    }
    if (! first.prepare (48000.0, 256) || ! first.plugin().hasEditor())
    {
        ADD_FAILURE() << "the bundle did not prepare or offers no editor";
        return false;
    }

    auto window = openEditorWindow (first);
    if (window == nullptr)
    {
        ADD_FAILURE() << "no editor window";
        return false;
    }
    EXPECT_EQ (window->getWidth(), openingSize.x);
    EXPECT_EQ (window->getHeight(), openingSize.y);

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("host proposes " + std::to_string (step.proposedWidth) + " x " + std::to_string (step.proposedHeight));
        window->setSize (step.proposedWidth, step.proposedHeight);

        // The editor may answer with a size of its own, which reaches the window a round trip
        // later: wait until the size has held for half a second (a busy machine is slow), at
        // most three seconds.
        pumpMessages (100);
        auto held = window->getBounds();
        for (int slice = 0, stable = 0; slice < 60 && stable < 10; ++slice)
        {
            pumpMessages (50);
            stable = window->getBounds() == held ? stable + 1 : 0;
            held = window->getBounds();
        }
        EXPECT_EQ (window->getWidth(), step.expectedWidth);
        EXPECT_NEAR (window->getHeight(), step.expectedHeight, heightTolerance);
    }

    const auto state = first.saveState();
    closeEditorWindow (window);

    EXPECT_TRUE (second.prepare (48000.0, 256));
    second.restoreState (state);
    window = openEditorWindow (second);
    if (window == nullptr)
    {
        ADD_FAILURE() << "no editor window for the restored instance";
        return false;
    }
    if (! steps.empty())
    {
        SCOPED_TRACE ("reopened from the saved state");
        EXPECT_EQ (window->getWidth(), steps.back().expectedWidth);
        EXPECT_NEAR (window->getHeight(), steps.back().expectedHeight, heightTolerance);
    }
    closeEditorWindow (window);

    return noNewFailure();
}
}
