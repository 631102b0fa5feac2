#include <gtest/gtest.h>

#include "products/murkvane/tests/MurkvaneFixture.h"
#include "tests/support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

using murkvane::SulmereReverb;
using namespace murkvane::test;
using namespace nimbral::test;

namespace
{
std::unique_ptr<juce::AudioFormatReader> readerFor (const void* data, size_t size)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
}

/** A reverb on its own, prepared with the given switches and Decay; both paths at full level. */
struct Reverb
{
    Reverb (double rate, float darkBright, float farClose, float decay, float levelValue = 10.0f, float meatValue = 0.0f)
    {
        reverb.prepare ({ rate, 512, 2 });
        reverb.darkBright = darkBright;
        reverb.farClose = farClose;
        reverb.decaySeconds = decay;
        reverb.level = reverb.previousLevelGain = levelValue;
        reverb.meat = reverb.previousMeatGain = meatValue;
        reverb.prepareResponses();
    }

    /** Main and meat path fed the same signal, summed, in blocks of 512. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& signal)
    {
        auto out = signal;
        renderBlocks (out, 512, [this] (juce::AudioBuffer<float>& block)
        {
            meatPath.makeCopyOf (block, true);
            reverb.process (block, meatPath);
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.addFrom (ch, 0, meatPath, ch, 0, block.getNumSamples());
        });
        return out;
    }

    SulmereReverb reverb;
    juce::AudioBuffer<float> meatPath;
};

/** Time in seconds at which the energy still to come falls 40 dB below the total. */
double energyDecayTime (const juce::AudioBuffer<float>& b, double rate)
{
    std::vector<double> remaining ((size_t) b.getNumSamples() + 1, 0.0);
    for (int i = b.getNumSamples() - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + (double) b.getSample (0, i) * b.getSample (0, i);
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (remaining[(size_t) i] < remaining[0] * 1.0e-4)
            return i / rate;
    return b.getNumSamples() / rate;
}

/** Sign changes per second of channel 0 over [from, to) seconds: a measure of pitch. */
double crossingsPerSecond (const juce::AudioBuffer<float>& b, double rate, double from, double to)
{
    int count = 0;
    for (int i = (int) (from * rate) + 1; i < (int) (to * rate); ++i)
        if ((b.getSample (0, i - 1) < 0.0f) != (b.getSample (0, i) < 0.0f))
            ++count;
    return count / (to - from);
}

/** Runs silent blocks, pumping the message loop for the timer, until the condition holds
    or the deadline passes; returns the condition. */
bool runUntil (Murkvane& m, const std::function<bool()>& condition)
{
    juce::AudioBuffer<float> silence (2, m.blockSize);
    juce::MidiBuffer midi;
    return pumpMessagesUntil ([&]
    {
        if (condition())
            return true;
        silence.clear();
        m.processor.processBlock (silence, midi);
        return false;
    });
}
}

TEST (MurkvaneReverb, EmbeddedRecordingsHaveTheProductsFormatsAndLengths)
{
    struct Row { bool main; int index; int bits; bool floating; juce::int64 frames; };
    const Row rows[] {
        { true, 0, 32, false, 616864 }, { true, 1, 32, false, 616205 },
        { true, 2, 32, true, 633785 },  { true, 3, 32, true, 633785 },
        { true, 4, 32, true, 625593 },  { true, 5, 32, true, 625593 },
        { false, 0, 24, false, 51449 }, { false, 1, 24, false, 50859 },
    };

    std::vector<juce::AudioBuffer<float>> decoded;
    for (const auto& row : rows)
    {
        SCOPED_TRACE ((row.main ? "main " : "meat ") + juce::String (row.index));
        size_t size = 0;
        const auto* data = row.main ? SulmereReverb::mainRecording (row.index, size) : SulmereReverb::meatRecording (row.index, size);
        auto reader = readerFor (data, size);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, (unsigned int) row.bits);
        EXPECT_EQ (reader->usesFloatingPointData, row.floating);
        EXPECT_EQ (reader->lengthInSamples, row.frames);

        juce::AudioBuffer<float> audio (2, (int) row.frames);
        reader->read (&audio, 0, (int) row.frames, 0, true, true);
        EXPECT_TRUE (allFiniteAndNormal (audio));

        // A dense tail, different on the left and the right.
        const int from = 8820, length = 22050;
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            const double l = audio.getSample (0, i), r = audio.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        EXPECT_GT (ll, 1.0e-4);
        EXPECT_LT (std::abs (lr) / std::sqrt (ll * rr), 0.3);
        decoded.push_back (std::move (audio));
    }

    // Recordings of the same length are still different rooms.
    EXPECT_GT (maxDifference (decoded[2], decoded[3]), 0.01f);
    EXPECT_GT (maxDifference (decoded[4], decoded[5]), 0.01f);

    size_t size = 1;
    EXPECT_EQ (SulmereReverb::mainRecording (6, size), nullptr);
    EXPECT_EQ (size, 0u);
}

TEST (MurkvaneReverb, SwitchesChooseTheRecordingByExactPositions)
{
    struct Case { float darkBright, farClose; int recording; };
    const Case cases[] { { 0, 0, 0 }, { 0, 1, 1 }, { 1, 0, 2 }, { 1, 1, 3 }, { 2, 0, 4 }, { 2, 1, 5 },
                         { 0.5f, 0, 4 }, { 1, 0.5f, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (SulmereReverb::mainRecordingFor (c.darkBright, c.farClose), c.recording) << c.darkBright << ", " << c.farClose;

    EXPECT_EQ (SulmereReverb::meatRecordingFor (0.49f), 0);
    EXPECT_EQ (SulmereReverb::meatRecordingFor (0.5f), 1);
}

TEST (MurkvaneReverb, MainResponsesAreCutOrPaddedToFourteenSecondsAtTheRate)
{
    // 13.99 s is padded with silence; 14.37 s is cut.
    Reverb padded (44100.0, 0.0f, 0.0f, 14.0f);
    const auto& raw = padded.reverb.rawMainImpulseResponse;
    EXPECT_EQ (padded.reverb.irLengthSamples, 617400);
    ASSERT_EQ (raw.getNumSamples(), 617400);
    EXPECT_EQ (raw.getNumChannels(), 2);
    EXPECT_GT (std::abs (raw.getSample (0, 616000)), 0.0f);
    for (int i = 616864; i < 617400; i += 50)
        ASSERT_EQ (raw.getSample (1, i), 0.0f) << i;

    Reverb cut (44100.0, 1.0f, 1.0f, 14.0f);
    EXPECT_GT (std::abs (cut.reverb.rawMainImpulseResponse.getSample (0, 617399)), 0.0f);

    // At 96 kHz the buffers hold 14 s at 96 kHz, read at that rate once.
    Reverb at96 (96000.0, 0.0f, 0.0f, 14.0f);
    EXPECT_EQ (at96.reverb.rawMainImpulseResponse.getNumSamples(), 1344000);
    EXPECT_GT (std::abs (at96.reverb.rawMainImpulseResponse.getSample (0, (int) (616000 * 96000.0 / 44100.0))), 0.0f);
    EXPECT_EQ (at96.reverb.rawMainImpulseResponse.getSample (0, 1343000), 0.0f);
}

TEST (MurkvaneReverb, DecayEnvelopeFallsToZeroAtTheDecayTime)
{
    Reverb longest (44100.0, 2.0f, 1.0f, 14.0f);
    const auto& full = longest.reverb.decayEnvelope;
    ASSERT_EQ (full.getNumSamples(), 617400);
    EXPECT_FLOAT_EQ (full.getSample (0, 0), 1.0f);
    EXPECT_NEAR (full.getSample (0, 308700), std::pow (0.5f, 8.0f), 1.0e-7f);
    EXPECT_LT (full.getSample (0, 617399), 1.0e-30f);

    Reverb shortest (44100.0, 2.0f, 1.0f, 0.15f);
    const auto& brief = shortest.reverb.decayEnvelope;
    EXPECT_GT (brief.getSample (0, 6614), 0.0f);
    for (int i = 6615; i < 617400; i += 997)
        ASSERT_EQ (brief.getSample (0, i), 0.0f) << i;

    // The shaped response is raw x envelope, so it ends there too.
    const auto& shaped = shortest.reverb.shapedMainImpulseResponse;
    EXPECT_EQ (shaped.getSample (0, 6615), 0.0f);
    EXPECT_FLOAT_EQ (shaped.getSample (1, 100),
                     shortest.reverb.rawMainImpulseResponse.getSample (1, 100) * brief.getSample (0, 100));
}

TEST (MurkvaneReverb, TailLengthAndPitchAreTheSameAtEveryRate)
{
    // The response reaches the convolution at the processing rate exactly once: at 96 kHz the
    // tail lasts as long and sounds as high as at 44.1 kHz, and Decay ends it at 2 s.
    std::vector<double> decayTimes, crossings;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Reverb r (rate, 1.0f, 1.0f, 2.0f);
        const auto out = r.render (impulse (2, (int) (2.5 * rate), 0));
        decayTimes.push_back (energyDecayTime (out, rate));
        crossings.push_back (crossingsPerSecond (out, rate, 0.05, 0.5));

        const auto start = (int) (2.0 * rate);
        juce::AudioBuffer<float> after (const_cast<float**> (out.getArrayOfReadPointers()), 2, start, out.getNumSamples() - start);
        EXPECT_LT (peak (after), 1.0e-6f * peak (out)) << "only rounding after the decay";
    }

    for (size_t k = 1; k < decayTimes.size(); ++k)
    {
        EXPECT_NEAR (decayTimes[k] / decayTimes[0], 1.0, 0.03) << k;
        EXPECT_NEAR (crossings[k] / crossings[0], 1.0, 0.05) << k;
    }
}

TEST (MurkvaneReverb, ResetClearsTheMainTailButNotTheMeatTail)
{
    const int n = 22050;
    auto run = [n] (float level, float meat)
    {
        Reverb r (44100.0, 2.0f, 1.0f, 14.0f, level, meat);
        r.render (impulse (2, 4410, 0));
        r.reverb.reset();
        return r.render (impulse (2, n, 0, 0.0f));
    };

    EXPECT_EQ (peak (run (10.0f, 0.0f)), 0.0f);
    EXPECT_GT (peak (run (0.0f, 10.0f)), 1.0e-4f);
}

TEST (MurkvaneReverb, PreparedAgainForOtherBlocksBothPathsStandWhereAFreshReverbsDo)
{
    // A host that changes its block size prepares again: the reverb keeps an engine only where
    // a new one would be the same, so that both paths complete their blocks, and run their
    // spread stages' pieces, where those of a reverb prepared afresh do.
    const auto phase = WorkPhase::forSlot (3);
    SulmereReverb again (phase), fresh (phase);
    for (const juce::uint32 block : { 64u, 32u })
    {
        again.prepare ({ 96000.0, block, 2 });
        again.prepareResponses();
    }
    fresh.prepare ({ 96000.0, 32, 2 });
    fresh.prepareResponses();

    for (auto path : { &SulmereReverb::mainConvolution, &SulmereReverb::meatConvolution })
    {
        const auto& kept = *(again.*path).getCurrentEngine();
        const auto& made = *(fresh.*path).getCurrentEngine();
        EXPECT_EQ (kept.getSpreadStagePieces(), made.getSpreadStagePieces());
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (kept.getStageStartPositions (channel), made.getStageStartPositions (channel));
    }
}

/** A running processor whose parameters move, and the engines it played before. */
struct MurkvaneResponseChanges : ::testing::Test
{
    /** Sets the values as a host would and runs one block, in which the chain sees them. */
    void change (std::initializer_list<Setting> settings, juce::int64 seed = 1)
    {
        m.set (settings);
        m.render (makeNoise (2, 512, 0.1f, seed));
    }

    /** Runs blocks until the stage has crossfaded to an engine other than the first one. */
    bool newEngineInUse (const CrossfadingConvolution& stage, const PartitionedConvolutionEngine* first)
    {
        return runUntil (m, [&] { return stage.getCurrentEngine() != first && ! stage.isCrossfading(); });
    }

    Murkvane m { 44100.0, 512 };
    SulmereReverb& reverb = m.processor.mainProcessor.reverb;
    const PartitionedConvolutionEngine* mainBefore = reverb.mainConvolution.getCurrentEngine();
    const PartitionedConvolutionEngine* meatBefore = reverb.meatConvolution.getCurrentEngine();
};

TEST_F (MurkvaneResponseChanges, SwitchChangesWithinOneTimerPeriodGiveOneRebuildWithTheLastState)
{
    change ({ { &id::darkBright, 0.0f } });
    change ({ { &id::darkBright, 1.0f }, { &id::farClose, 0.0f } }, 2);
    EXPECT_TRUE (reverb.rebuildPending.load());

    // The builder finishes a whole pass begun after the request and builds nothing: only
    // the timer passes requests on, and it cannot tick while the message loop does not run.
    const int passesThen = reverb.builderPasses.load();
    ASSERT_TRUE (waitUntil ([&] { return reverb.builderPasses.load() >= passesThen + 2; }));
    EXPECT_EQ (reverb.mainRebuilds.load(), 0);
    EXPECT_TRUE (reverb.rebuildPending.load());

    ASSERT_TRUE (newEngineInUse (reverb.mainConvolution, mainBefore));
    EXPECT_EQ (reverb.mainRebuilds.load(), 1);
    EXPECT_FALSE (reverb.rebuildPending.load());

    // The handed-over response is the one a prepare with these settings builds.
    Murkvane reference (44100.0, 512);
    reference.settle ({ { &id::darkBright, 1.0f }, { &id::farClose, 0.0f } });
    EXPECT_EQ (maxDifference (reverb.shapedMainImpulseResponse,
                              reference.processor.mainProcessor.reverb.shapedMainImpulseResponse), 0.0f);

    // And it sounds the same: the meat path silenced, both cleared, one impulse through each.
    for (auto* p : { &m, &reference })
    {
        p->set (id::meat, 0.0f);
        p->render (impulse (2, 512, 0, 0.0f));
        p->processor.reset();
    }
    const auto signal = impulse (2, 20000, 0);
    const auto expected = reference.render (signal);
    EXPECT_GT (peak (expected), 0.01f);
    EXPECT_LT (maxDifference (m.render (signal), expected), 1.0e-5f);
}

TEST (MurkvaneReverb, DecayChangeShortensTheTailAfterTheTimerTick)
{
    Murkvane m (48000.0, 256);
    m.settle ({ { &id::mix, 100.0f }, { &id::meat, 0.0f } });
    auto& reverb = m.processor.mainProcessor.reverb;

    m.set (id::decay, 0.5f);
    ASSERT_TRUE (runUntil (m, [&] { return reverb.mainRebuilds.load() == 1 && ! reverb.rebuildPending.load()
                                           && reverb.mainConvolution.getCurrentEngine() != nullptr
                                           && ! reverb.mainConvolution.isCrossfading(); }));
    // Let the crossfade finish and the old tail go.
    m.render (impulse (2, 48000, 0, 0.0f));

    const auto out = m.render (impulse (2, 48000, 0));
    EXPECT_GT (peak (out), 0.01f);
    juce::AudioBuffer<float> after (const_cast<float**> (out.getArrayOfReadPointers()), 2, 26400, 21600);
    EXPECT_LT (peak (after), 1.0e-5f) << "0.5 s of decay and the filters' ringing, then silence";
}

TEST_F (MurkvaneResponseChanges, RawSmokedLoadsTheMeatResponseWithoutTheTimer)
{
    change ({ { &id::rawSmoked, 1.0f } });
    EXPECT_FALSE (reverb.rebuildPending.load());

    // The builder takes the request on its own; blocks pick the response up.
    ASSERT_TRUE (newEngineInUse (reverb.meatConvolution, meatBefore));
    EXPECT_EQ (reverb.meatLoads.load(), 1);
    EXPECT_EQ (reverb.mainRebuilds.load(), 0);
    EXPECT_EQ (reverb.meatImpulseResponse.getNumSamples(), 50859);
}
