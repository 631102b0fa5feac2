#include <gtest/gtest.h>

#include "framework/dsp/utilities/OverlappingFFTProcessor.h"
#include "framework/dsp/utilities/PitchShiftProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace nimbral;
using namespace nimbral::test;

namespace
{
/** The bare engine with its empty frame step, counting frames. */
struct CountingFFTProcessor final : OverlappingFFTProcessor
{
    explicit CountingFFTProcessor (int order) : OverlappingFFTProcessor (order) {}
    void processFrame (int) noexcept override { ++frames; }
    int frames = 0;
};

void renderEngine (OverlappingFFTProcessor& engine, juce::AudioBuffer<float>& signal, int blockSize)
{
    renderBlocks (signal, blockSize, [&] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> b (block);
        engine.process (b, b);
    });
}

/** In place, in blocks of the given lengths in turn, as a host that varies its blocks. */
void renderEngine (OverlappingFFTProcessor& engine, juce::AudioBuffer<float>& signal, const std::vector<int>& lengths)
{
    juce::dsp::AudioBlock<float> whole (signal);
    for (int start = 0, i = 0; start < signal.getNumSamples(); ++i)
    {
        const int n = juce::jmin (lengths[(size_t) i % lengths.size()], signal.getNumSamples() - start);
        auto b = whole.getSubBlock ((size_t) start, (size_t) n);
        engine.process (b, b);
        start += n;
    }
}

template <typename Shifter>
void renderShifter (Shifter& shifter, juce::AudioBuffer<float>& signal, int blockSize)
{
    renderBlocks (signal, blockSize, [&] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> b (block);
        shifter.process (juce::dsp::ProcessContextReplacing<float> (b));
    });
}

/** Share of a segment's energy within a few bins of a frequency (Hann-windowed spectrum). */
double energyShareNear (const juce::AudioBuffer<float>& signal, int start, double rate, double frequency)
{
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = signal.getSample (0, start + i) * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size));
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    const int centre = (int) std::lround (frequency * size / rate);
    double near = 0.0, total = 0.0;
    for (int k = 1; k <= size / 2; ++k)
    {
        const double e = (double) data[(size_t) k] * data[(size_t) k];
        total += e;
        if (std::abs (k - centre) <= 3)
            near += e;
    }
    return total > 0.0 ? near / total : 0.0;
}

/** One of the three shifters of the bass octaver, chosen at run time. */
struct AnyShifter
{
    const char* name;
    std::function<std::unique_ptr<PhaseVocoderPitchShifter>()> make;
};

const AnyShifter shifters[] = {
    { "octave down, 2^11", [] { return std::make_unique<PitchShiftProcessor1<11>> (0.5); } },
    { "octave down, 2^12", [] { return std::make_unique<PitchShiftProcessor1<12>> (0.5); } },
    { "octave up, 2^9", [] { return std::make_unique<PitchShiftProcessor2> (2.0); } },
};

std::vector<float> normalisedHann (int length)
{
    std::vector<float> w ((size_t) length);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (w.data(), w.size(), juce::dsp::WindowingFunction<float>::hann, true);
    return w;
}

/** The phase vocoder written plainly, per bin in double with the standard library's functions,
    resampled by JUCE's linear interpolator and folded as each direction folds: what the
    shifters must compute, to rounding. */
class ReferenceShifter final : public OverlappingFFTProcessor
{
public:
    ReferenceShifter (int order, double factor, bool foldTwiceUnderShortWindow)
        : OverlappingFFTProcessor (order), factor (factor), foldTwice (foldTwiceUnderShortWindow),
          synthesisWindow (normalisedHann (frameSize)), shortWindow (normalisedHann ((int) (frameSize / factor)))
    {
    }

    void prepare (int blockSize, int channels)
    {
        OverlappingFFTProcessor::prepare (blockSize, channels, channels);
        lastPhase.assign ((size_t) channels * (size_t) (frameSize / 2 + 1), 0.0);
        synthesisPhase = lastPhase;
        work.resize ((size_t) frameSize);
        stretched.resize ((size_t) juce::jmax (frameSize, (int) (frameSize / factor)));
    }

private:
    static double principal (double x) { return x - juce::MathConstants<double>::twoPi * std::floor ((x + juce::MathConstants<double>::pi) / juce::MathConstants<double>::twoPi); }

    void processFrame (int numChannels) noexcept override
    {
        const int n = frameSize, numBins = n / 2 + 1;
        const int numStretched = (int) (n / factor);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* frame = frameBuffer.getWritePointer (ch);
            fft.forward (frame, binsRe.data(), binsIm.data());
            for (int k = 0; k < numBins; ++k)
            {
                const auto index = (size_t) (ch * numBins + k);
                const double x = binsRe[(size_t) k], y = binsIm[(size_t) k];
                const double phase = std::atan2 (y, x), expected = juce::MathConstants<double>::twoPi * k / 8.0;
                const double advance = principal (phase - lastPhase[index] - expected) + expected;
                lastPhase[index] = phase;
                synthesisPhase[index] = principal (advance * factor + synthesisPhase[index]);
                binsRe[(size_t) k] = (float) (std::hypot (x, y) * std::cos (synthesisPhase[index]));
                binsIm[(size_t) k] = (float) (std::hypot (x, y) * std::sin (synthesisPhase[index]));
            }
            fft.inverse (binsRe.data(), binsIm.data(), work.data());
            for (auto& v : work)
                v /= (float) n;

            juce::Interpolators::Linear interpolator;
            interpolator.process (factor, work.data(), stretched.data(), numStretched, n, 0);
            std::fill (frame, frame + n, 0.0f);
            for (int i = 0; i < numStretched; ++i)
            {
                if (foldTwice)
                    for (int copy = 0; copy < 2; ++copy)
                        if (i < (int) shortWindow.size() && copy * numStretched + i < n)
                            frame[copy * numStretched + i] += stretched[(size_t) i] * shortWindow[(size_t) i];
                if (! foldTwice && i != n)
                    frame[i % n] += stretched[(size_t) i];
            }
            for (int i = 0; i < n; ++i)
                frame[i] *= synthesisWindow[(size_t) i];
        }
    }

    const double factor;
    const bool foldTwice;
    const std::vector<float> synthesisWindow, shortWindow;
    std::vector<double> lastPhase, synthesisPhase;
    std::vector<float> work, stretched;
};
}

TEST (OverlappingFFTProcessor, EmptyFrameStepDelaysInputByFrameLessOneAtAnyBlockSize)
{
    constexpr int order = 11, n = 1 << order, hop = n / 8;
    const auto input = makeNoise (2, 6 * n, 0.5f, 7);

    // The sum of the eight windows (Hann over N - 1, times 0.25) overlapping each position
    // within a hop: close to 1.
    std::vector<double> windowSum ((size_t) hop, 0.0);
    for (int r = 0; r < hop; ++r)
    {
        for (int k = 0; k < n / hop; ++k)
            windowSum[(size_t) r] += 0.25 * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (r + k * hop) / (n - 1)));
        ASSERT_NEAR (windowSum[(size_t) r], 1.0, 0.01);
    }

    // A phase moves the frames (the first begins `lead` samples early: half a first block of
    // the convolutions beside it past the end of one, where a first block of 128 spans several
    // host blocks, plus the phase's share of it in whole host blocks; otherwise the phase's
    // share of the hop), not the output's timing.
    // Blocks may also vary in length up to the prepared maximum.
    struct Case { int block; double phase; int lead; std::vector<int> lengths; };
    for (const auto& [block, phase, lead, lengths] : { Case { 1, 0.0, 64, {} }, Case { 7, 0.0, 64, {} }, Case { 64, 0.0, 64, {} },
                                                       Case { 256, 0.0, 0, {} }, Case { 1024, 0.0, 0, {} }, Case { 2048, 0.0, 0, {} },
                                                       Case { 7, 0.3, 5 * 7 + 64, {} }, Case { 64, 0.5, 64 + 64, {} },
                                                       Case { 1024, 0.9, 230, {} }, Case { 256, 0.0, 0, { 256, 1, 77, 255, 130 } } })
    {
        CountingFFTProcessor engine (order);
        engine.setWorkPhase ({ phase, 0 });
        engine.prepare (block, 2, 2);
        auto signal = input;
        if (lengths.empty())
            renderEngine (engine, signal, block);
        else
            renderEngine (engine, signal, lengths);

        SCOPED_TRACE (testing::Message() << "block " << block << ", phase " << phase << (lengths.empty() ? "" : ", varying"));
        EXPECT_EQ (engine.getLatencyInSamples(), n - 1);
        EXPECT_EQ (signal.getMagnitude (0, 0, n - 1), 0.0f) << "the first N - 1 samples are silent";

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 2 * n; i < signal.getNumSamples(); ++i)
            {
                const int source = i - (n - 1);
                const auto expected = input.getSample (ch, source) * windowSum[(size_t) ((source + lead) % hop)];
                ASSERT_NEAR (signal.getSample (ch, i), expected, 1.0e-5) << "sample " << i;
            }
    }
}

TEST (OverlappingFFTProcessor, RunsAFrameOnceNSamplesArrivedThenEveryHop)
{
    constexpr int order = 11, n = 1 << order, hop = n / 8;

    // Blocks shorter than a hop, exactly a hop, longer than a frame, and longer than the
    // prepared maximum (cut into pieces); a phase brings the first frame its lead sooner
    // (half a first block of 128 plus the phase's share of it in host blocks where that
    // spans several host blocks, otherwise the phase's share of a hop).
    struct Case { int block; double phase; int lead; };
    for (const auto [block, phase, lead] : { Case { 1, 0.0, 64 }, Case { 100, 0.0, 0 }, Case { hop, 0.0, 0 },
                                             Case { hop + 1, 0.0, 0 }, Case { n, 0.0, 0 }, Case { 5000, 0.0, 0 },
                                             Case { 1, 0.75, 96 + 64 }, Case { 100, 0.4, 102 }, Case { 5000, 0.99, 253 } })
    {
        CountingFFTProcessor engine (order);
        engine.setWorkPhase ({ phase, 0 });
        engine.prepare (juce::jmin (block, 4096), 1, 1);
        const int first = n - lead;
        juce::AudioBuffer<float> buffer (1, block);
        int seen = 0;

        for (int call = 0; call < 40 && seen < 6 * n; ++call)
        {
            buffer.clear();
            juce::dsp::AudioBlock<float> b (buffer);
            engine.process (b, b);
            seen += block;
            const int expectedFrames = seen < first ? 0 : (seen - first) / hop + 1;
            ASSERT_EQ (engine.frames, expectedFrames) << "block " << block << ", after " << seen << " samples";
        }
    }
}

TEST (OverlappingFFTProcessor, LimitsChannelsAndIsSilentUnprepared)
{
    CountingFFTProcessor unprepared (9);
    auto signal = makeNoise (2, 300);
    juce::dsp::AudioBlock<float> b (signal);
    unprepared.process (b, b);
    EXPECT_EQ (peak (signal), 0.0f);

    CountingFFTProcessor mono (9);
    mono.prepare (64, 1, 1);
    auto stereo = makeNoise (2, 2048);
    renderEngine (mono, stereo, 64);
    EXPECT_GT (stereo.getMagnitude (0, 1024, 1024), 0.1f);
    EXPECT_EQ (stereo.getMagnitude (1, 0, 2048), 0.0f) << "an output channel it was not prepared for is cleared";
}

TEST (OverlappingFFTProcessor, WakesFromASleepAsIfItHadRunThroughTheSilence)
{
    // An instance plays noise, falls silent and sleeps, and plays again; a twin kept awake
    // runs the same silence. The silence is a quiet tail of leftovers, completed in a block
    // the host plays in two calls, or exact zeros with no quiet tail at all (the rings then
    // hold older output where frames of silence would have written zeros over it). Either
    // way the sleeper plays the twin's output to the bit once the sound returns. Prepared
    // for blocks longer than a frame, its output ring is longer than the silence before the
    // sleep turns it, and the sound before turns it more than once.
    constexpr int order = 9, block = 32, preparedBlock = 4096, sleptBlocks = 75;
    const auto noise = makeNoise (2, 200 * block, 0.5f, 3);
    const auto leftovers = makeNoise (2, block, 3.0e-5f, 5);
    juce::AudioBuffer<float> zeros (2, block);
    zeros.clear();

    for (const bool quietTail : { true, false })
    {
        SCOPED_TRACE (quietTail ? "a quiet tail of leftovers" : "exact zeros, no quiet tail");
        SleptSamples sleeperCount, twinCount;
        CountingFFTProcessor sleeper (order), twin (order);
        sleeper.setWorkPhase (WorkPhase {}.followingSleep (&sleeperCount));
        twin.setWorkPhase (WorkPhase {}.followingSleep (&twinCount));
        for (auto* engine : { &sleeper, &twin })
            engine->prepare (preparedBlock, 2, 2);

        const auto both = [&] (const juce::AudioBuffer<float>& input, bool split = false)
        {
            std::array<juce::AudioBuffer<float>, 2> out { input, input };
            for (size_t e = 0; e < 2; ++e)
            {
                auto& engine = e == 0 ? sleeper : twin;
                juce::dsp::AudioBlock<float> b (out[e]);
                if (split)
                {
                    engine.process (b.getSubBlock (0, block / 2), b.getSubBlock (0, block / 2));
                    engine.process (b.getSubBlock (block / 2), b.getSubBlock (block / 2));
                }
                else
                {
                    renderEngine (engine, out[e], block);
                }
            }
            return out;
        };

        both (noise);
        for (int b = 0; b < 40; ++b)
            both (quietTail ? leftovers : zeros);
        if (quietTail)
        {
            for (auto* count : { &sleeperCount, &twinCount })
            {
                count->addQuietTail();
                count->setCompletesQuietTail (true);
            }
            both (leftovers, true);
            for (auto* count : { &sleeperCount, &twinCount })
                count->setCompletesQuietTail (false);
        }

        sleeperCount.add (sleptBlocks * block);
        for (int b = 0; b < sleptBlocks; ++b)
        {
            auto silence = zeros;
            renderEngine (twin, silence, block);
        }

        const auto out = both (noise);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                ASSERT_EQ (out[0].getSample (ch, i), out[1].getSample (ch, i)) << "channel " << ch << ", sample " << i;
        EXPECT_GT (out[0].getMagnitude (0, noise.getNumSamples()), 0.1f);
    }
}

TEST (PitchShifters, ShiftSteadyTonesByAnOctave)
{
    struct Case { const AnyShifter& shifter; double rate; double frequency; double expectedFactor; };
    const Case cases[] = {
        // Bass strings and guitar notes an octave down, through the order that each rate uses.
        { shifters[0], 44100.0, 41.2, 0.5 },  { shifters[0], 44100.0, 55.0, 0.5 },
        { shifters[0], 44100.0, 110.0, 0.5 }, { shifters[0], 48000.0, 82.41, 0.5 },
        { shifters[0], 48000.0, 196.0, 0.5 }, { shifters[0], 48000.0, 440.0, 0.5 },
        { shifters[1], 96000.0, 55.0, 0.5 },  { shifters[1], 96000.0, 110.0, 0.5 },
        { shifters[1], 96000.0, 329.63, 0.5 },
        // An octave up needs a few of its short frames' bins per note.
        { shifters[2], 44100.0, 220.0, 2.0 }, { shifters[2], 48000.0, 440.0, 2.0 },
        { shifters[2], 48000.0, 880.0, 2.0 }, { shifters[2], 96000.0, 880.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        auto shifter = c.shifter.make();
        shifter->prepare ({ c.rate, 256, 1 });
        const int start = 2 * shifter->getFrameSize();
        auto signal = makeSine (1, start + (1 << 14), c.rate, c.frequency);
        renderShifter (*shifter, signal, 256);

        SCOPED_TRACE (testing::Message() << c.shifter.name << " at " << c.rate << " Hz, " << c.frequency << " Hz");
        EXPECT_GT (energyShareNear (signal, start, c.rate, c.frequency * c.expectedFactor), 0.9);
        EXPECT_GT (signal.getRMSLevel (0, start, 1 << 14), 0.01f);
    }
}

TEST (PitchShifters, ShiftEachChannelOnItsOwn)
{
    // A note in one channel of a stereo shifter, silence in the other: the note comes out as
    // from a mono shifter, to the bit, and nothing of it reaches the silent channel.
    for (const auto& s : shifters)
        for (const int noteChannel : { 0, 1 })
        {
            auto mono = s.make();
            auto stereo = s.make();
            mono->prepare ({ 48000.0, 256, 1 });
            stereo->prepare ({ 48000.0, 256, 2 });

            const int length = 4 * mono->getFrameSize();
            auto alone = makePluck (1, length, 48000.0, 98.0);
            juce::AudioBuffer<float> pair (2, length);
            pair.clear();
            pair.copyFrom (noteChannel, 0, alone, 0, 0, length);
            renderShifter (*mono, alone, 256);
            renderShifter (*stereo, pair, 256);

            SCOPED_TRACE (testing::Message() << s.name << ", note in channel " << noteChannel);
            ASSERT_GT (alone.getMagnitude (0, 0, length), 0.01f);
            EXPECT_EQ (pair.getMagnitude (1 - noteChannel, 0, length), 0.0f);
            EXPECT_EQ (std::memcmp (pair.getReadPointer (noteChannel), alone.getReadPointer (0), sizeof (float) * (size_t) length), 0);
        }
}

TEST (PitchShifters, FiniteAtEveryRateAndBlockSizeWithoutAllocating)
{
    for (const auto& s : shifters)
        for (const double rate : standardRates)
            for (const int block : standardBlocks)
            {
                auto shifter = s.make();
                shifter->prepare ({ rate, (juce::uint32) block, 2 });

                // Plucked notes, then loud noise, then silence.
                const int length = (int) (0.25 * rate);
                auto signal = makePluck (2, length, rate, 98.0);
                const auto noise = makeNoise (2, length / 3, 1.0f, 3);
                for (int ch = 0; ch < 2; ++ch)
                {
                    signal.copyFrom (ch, length / 3, noise, ch, 0, noise.getNumSamples());
                    signal.clear (ch, 2 * length / 3, length - 2 * length / 3);
                }

                std::size_t allocations = 0;
                renderBlocks (signal, block, [&] (juce::AudioBuffer<float>& b)
                {
                    juce::dsp::AudioBlock<float> audio (b);
                    ScopedAllocationCounter counter;
                    shifter->process (juce::dsp::ProcessContextReplacing<float> (audio));
                    allocations += counter.count();
                });

                SCOPED_TRACE (testing::Message() << s.name << " at " << rate << " Hz, block " << block);
                EXPECT_EQ (allocations, 0u);
                EXPECT_TRUE (allFiniteAndNormal (signal));
                // The first frame begins its lead (less than a hop) before the first sample:
                // what it makes of the input spreads over its whole output, from N - 1 - lead
                // on.
                EXPECT_EQ (signal.getMagnitude (0, 0, shifter->getFrameSize() - shifter->getHopSize()), 0.0f);
                EXPECT_GT (signal.getMagnitude (0, 0, length), 0.01f);
                EXPECT_LT (signal.getMagnitude (0, 0, length), 32.0f) << "no runaway (full-scale noise peaks near 13)";
            }
}

TEST (PitchShifters, ResetStartsFromSilenceAndResetStateKeepsFramesInFlight)
{
    PitchShiftProcessor1<11> shifter;
    shifter.prepare ({ 48000.0, 512, 1 });
    const int latency = shifter.getLatencyInSamples();

    auto tone = makeSine (1, 4 * latency, 48000.0, 110.0);
    renderShifter (shifter, tone, 512);

    auto next = makeSine (1, 1024, 48000.0, 110.0);
    shifter.resetState();
    renderShifter (shifter, next, 512);
    EXPECT_GT (next.getMagnitude (0, 0, 1024), 0.01f) << "frames in flight still come out";

    shifter.reset();
    auto afterReset = makeSine (1, latency, 48000.0, 110.0);
    renderShifter (shifter, afterReset, 512);
    EXPECT_EQ (afterReset.getMagnitude (0, 0, latency), 0.0f);
}

TEST (PitchShifters, ComeBackWithinAFrameOfNonFiniteInputAndStayFiniteMeanwhile)
{
    // A steady tone in both channels of a stereo shifter; channel 0 meets non-finite samples
    // at 0.2 s, or finite ones of alternating sign near the largest float, whose transform
    // overflows. The output stays finite throughout. The first frame after the last bad sample
    // (processed once its last sample has come in, within a hop and a frame of it) is shifted
    // anew: from the moment its frames alone make the output, that is the output of the same
    // shifter whose phases were cleared (resetState) just before that frame, to the bit.
    // Channel 1 never knows. An exact octave up comes out the same with its phase history or
    // without (twice a bin's phase advances sum to twice its phase, whatever the history, to
    // the bit): the short frames' clearing shows in a fifth up.
    constexpr double rate = 48000.0;
    constexpr int burstStart = 9600, block = 256;
    struct Tone { const AnyShifter& shifter; double frequency; };
    struct Fault { const char* name; float value; int length; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const AnyShifter fifthUp { "a fifth up, 2^9", [] { return std::make_unique<PitchShiftProcessor2> (1.5); } };

    for (const auto& tone : { Tone { shifters[0], 110.0 }, Tone { shifters[1], 110.0 }, Tone { shifters[2], 440.0 },
                              Tone { fifthUp, 440.0 } })
        for (const auto& fault : { Fault { "NaN", nan, 4 }, Fault { "+Inf", inf, 4 }, Fault { "-Inf", -inf, 1 },
                                   Fault { "NaN for 0.1 s", nan, 4800 }, Fault { "+-3e38", 3.0e38f, 4 } })
        {
            SCOPED_TRACE (testing::Message() << tone.shifter.name << ", " << fault.name);
            auto shifter = tone.shifter.make();
            shifter->prepare ({ rate, block, 2 });
            const int n = shifter->getFrameSize(), burstEnd = burstStart + fault.length;
            const int recovered = burstEnd + shifter->getHopSize() + 2 * n - 1;
            const auto input = makeSine (2, recovered + 2 * n, rate, tone.frequency);

            auto faulty = input;
            for (int i = burstStart; i < burstEnd; ++i)
                faulty.setSample (0, i, i % 2 == 0 ? fault.value : -fault.value);
            renderShifter (*shifter, faulty, block);

            auto clean = input;
            auto cleared = input;
            for (auto* signal : { &clean, &cleared })
            {
                auto other = tone.shifter.make();
                other->prepare ({ rate, block, 2 });

                // The frames that hold a bad sample end before sample burstEnd + n - 1.
                const int split = signal == &cleared ? burstEnd + n - 1 : signal->getNumSamples();
                juce::AudioBuffer<float> before (signal->getArrayOfWritePointers(), 2, 0, split);
                renderShifter (*other, before, block);
                other->resetState();
                juce::AudioBuffer<float> after (signal->getArrayOfWritePointers(), 2, split, signal->getNumSamples() - split);
                renderShifter (*other, after, block);
            }

            int nonFinite = 0;
            for (int i = 0; i < faulty.getNumSamples(); ++i)
                nonFinite += std::isfinite (faulty.getSample (0, i)) ? 0 : 1;
            EXPECT_EQ (nonFinite, 0);

            const int tail = faulty.getNumSamples() - recovered;
            ASSERT_GT (cleared.getRMSLevel (0, recovered, tail), 0.01f);
            EXPECT_EQ (std::memcmp (faulty.getReadPointer (0, recovered), cleared.getReadPointer (0, recovered), sizeof (float) * (size_t) tail), 0);
            EXPECT_EQ (std::memcmp (faulty.getReadPointer (1), clean.getReadPointer (1), sizeof (float) * (size_t) faulty.getNumSamples()), 0);
        }
}

TEST (PitchShifters, MatchThePhaseVocoderInDouble)
{
    // Plucked notes with noise, digital silence (every bin's advance then lies on +-pi or a
    // multiple of pi / 4) and a constant (the same, with non-zero bins), then notes again:
    // the single-precision phases must decide every advance as double does, or a bin's
    // synthesis phase would be off by pi / 2 or pi from then on (some -30 dB). Rounding alone
    // stays below -130 dB, as the shifters promise: -139 dB for the octave up, whose short
    // frames feel a phase error most, and -141 to -145 dB for the others. A phase kernel five
    // times less accurate than its 4e-7 rad takes the octave up past -130 dB.
    struct Case { const char* name; std::function<std::unique_ptr<PhaseVocoderPitchShifter>()> make; int order; double factor; bool up; };
    const Case cases[] = {
        { "octave down, 2^11", [] { return std::make_unique<PitchShiftProcessor1<11>> (0.5); }, 11, 0.5, false },
        { "octave down, 2^12", [] { return std::make_unique<PitchShiftProcessor1<12>> (0.5); }, 12, 0.5, false },
        { "octave up, 2^9", [] { return std::make_unique<PitchShiftProcessor2> (2.0); }, 9, 2.0, true },
        { "a fifth down, 2^11", [] { return std::make_unique<PitchShiftProcessor1<11>> (0.75); }, 11, 0.75, false },
    };

    constexpr double rate = 48000.0;
    constexpr int part = 12000;
    auto input = makePluck (2, 4 * part, rate, 98.0);
    const auto noise = makeNoise (2, 4 * part, 0.05f, 11);
    for (int ch = 0; ch < 2; ++ch)
    {
        input.addFrom (ch, 0, noise, ch, 0, 4 * part);
        input.clear (ch, part, part);
        juce::FloatVectorOperations::fill (input.getWritePointer (ch, 2 * part), ch == 0 ? 0.25f : -0.125f, part);
    }
    input.applyGain (1, 3 * part, part, 0.5f);   // the channels differ throughout

    // The frames fall where an instance's phase puts them, at the host's block size: the
    // shifters track them as the plain vocoder does, wherever the first one begins.
    struct Grid { int channels; double phase; int block; };
    for (const auto& c : cases)
        for (const auto [channels, phase, block] : { Grid { 1, 0.0, 256 }, Grid { 2, 0.0, 256 }, Grid { 2, 0.37, 64 },
                                                     Grid { 1, 0.81, 32 } })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", " << channels << " channel(s), phase " << phase << ", blocks of " << block);
            auto shifter = c.make();
            shifter->setWorkPhase ({ phase, 0 });
            shifter->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
            ASSERT_TRUE (phase == 0.0 || OverlappingFFTProcessor::leadFor ({ phase, 0 }, shifter->getHopSize(), block) > 0);
            ReferenceShifter reference (c.order, c.factor, c.up);
            reference.setWorkPhase ({ phase, 0 });
            reference.prepare (block, channels);

            juce::AudioBuffer<float> shifted (channels, input.getNumSamples()), expected (channels, input.getNumSamples());
            for (int ch = 0; ch < channels; ++ch)
            {
                shifted.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
                expected.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
            }
            renderShifter (*shifter, shifted, block);
            renderEngine (reference, expected, block);

            double difference = 0.0, level = 0.0;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                {
                    const double e = expected.getSample (ch, i);
                    difference += (shifted.getSample (ch, i) - e) * (shifted.getSample (ch, i) - e);
                    level += e * e;
                }

            ASSERT_GT (level, 1.0);
            EXPECT_LT (10.0 * std::log10 (difference / level + 1.0e-30), -130.0);
        }
}

TEST (PitchShifters, AFactorBelowOneHalfStaysWithinItsChannel)
{
    // Two octaves down stretches a frame to 4N samples: what lies past 2N must not spill into
    // the next channel's frame (or past the last one's).
    PitchShiftProcessor1<11> shifter (0.25);
    shifter.prepare ({ 48000.0, 256, 2 });
    const int length = 4 * shifter.getFrameSize();
    auto signal = makePluck (2, length, 48000.0, 196.0);
    signal.clear (1, 0, length);
    renderShifter (shifter, signal, 256);

    EXPECT_TRUE (allFiniteAndNormal (signal));
    EXPECT_GT (signal.getMagnitude (0, 0, length), 0.01f);
    EXPECT_EQ (signal.getMagnitude (1, 0, length), 0.0f);
}

TEST (PitchShifters, AFrameGridMovedByAPhaseKeepsPitchLevelAndLatency)
{
    // Instances of other phases run their frames elsewhere in the input, as if each note
    // came a little earlier: a tone comes out an octave away, noise as loud, and the latency
    // stays N - 1 (the frame engine's own test shows the output's timing). A steady tone's
    // own level is not compared: how an octave down's bins add up for a pure tone depends on
    // where the tone falls in the frame grid, by several dB, at any phase.
    constexpr double rate = 48000.0;
    for (const auto& any : shifters)
    {
        const double factor = any.make()->getPitchFactor();
        const double frequency = factor < 1.0 ? 110.0 : 440.0;
        float noiseLevels[3] {};

        for (int i = 0; i < 3; ++i)
        {
            const double phase = std::array { 0.0, 0.37, 0.81 }[(size_t) i];
            SCOPED_TRACE (testing::Message() << any.name << ", phase " << phase);
            auto shifter = any.make();
            shifter->setWorkPhase ({ phase, 0 });
            shifter->prepare ({ rate, 64, 1 });
            EXPECT_EQ (shifter->getLatencyInSamples(), shifter->getFrameSize() - 1);

            const int start = 2 * shifter->getFrameSize();
            auto tone = makeSine (1, start + (1 << 14), rate, frequency);
            renderShifter (*shifter, tone, 64);
            EXPECT_GT (energyShareNear (tone, start, rate, frequency * factor), 0.9);

            shifter->reset();
            auto noise = makeNoise (1, start + 4 * (int) rate, 0.3f, 5);
            renderShifter (*shifter, noise, 64);
            noiseLevels[i] = noise.getRMSLevel (0, start, 4 * (int) rate);
        }

        for (int i = 1; i < 3; ++i)
            EXPECT_NEAR (juce::Decibels::gainToDecibels (noiseLevels[i] / noiseLevels[0]), 0.0f, 0.2f) << any.name;
    }
}
