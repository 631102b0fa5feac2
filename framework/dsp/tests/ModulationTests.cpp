/*
 * Holds NimbralChorus and NimbralPhaser to the sound of juce's own effects by rendering the same
 * noise through both and measuring the difference in dB. It then checks that skip() leaves an
 * effect where processing silence would have, and that NimbralLfo::skipPhase equals repeated
 * single steps of the phase. Effects go through prepareAt first, then renderInBlocks, whose block
 * lengths stay within the prepared maximum. Settings may change between renders without a reset.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralModulation.h"

#include <cmath>
#include <random>

namespace
{
/** A setting of either effect; `centre` is the chorus's delay (ms) or the phaser's frequency (Hz). */
struct Setting
{
    const char* name;
    float rate, depth, centre, feedback, mix;
};

// These overloads give the four classes one call, so the templates below can set up either
// library's effect; centre goes to the delay or the frequency setter as the class requires.
void apply (juce::dsp::Chorus<float>& c, const Setting& s)    { c.setRate (s.rate); c.setDepth (s.depth); c.setCentreDelay (s.centre); c.setFeedback (s.feedback); c.setMix (s.mix); }
void apply (NimbralChorus& c, const Setting& s)               { c.setRate (s.rate); c.setDepth (s.depth); c.setCentreDelay (s.centre); c.setFeedback (s.feedback); c.setMix (s.mix); }
void apply (juce::dsp::Phaser<float>& p, const Setting& s)    { p.setRate (s.rate); p.setDepth (s.depth); p.setCentreFrequency (s.centre); p.setFeedback (s.feedback); p.setMix (s.mix); }
void apply (NimbralPhaser& p, const Setting& s)               { p.setRate (s.rate); p.setDepth (s.depth); p.setCentreFrequency (s.centre); p.setFeedback (s.feedback); p.setMix (s.mix); }

juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
{
    // A fixed seed repeats the same noise on each run, and the generator carries on from channel
    // to channel, so the channels differ.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, uniform (random));
    return b;
}

/** Blocks of varying length (1 to maxBlock), the same for every render of a test. */
template <typename Effect>
void renderInBlocks (Effect& effect, juce::AudioBuffer<float>& signal, int maxBlock, int from = 0, int to = -1)
{
    // A negative end stands for the end of the signal.
    if (to < 0)
        to = signal.getNumSamples();
    juce::dsp::AudioBlock<float> all (signal);
    for (int start = from, k = 0; start < to; ++k)
    {
        // With maxBlock 300 the lengths run 12, 49, 86 and so on, wrapping to 8 at k = 8. Since k
        // restarts with each call, two effects rendered over the same range see identical block
        // boundaries.
        const int n = juce::jmin (to - start, 1 + (k * 37 + 11) % maxBlock);
        auto block = all.getSubBlock ((size_t) start, (size_t) n);
        effect.process (juce::dsp::ProcessContextReplacing<float> (block));
        start += n;
    }
}

/** The RMS level of a - b, in dB under that of b. */
double differenceBelow (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    double difference = 0.0, level = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
        {
            // Widening to double before subtracting keeps tiny differences from being rounded
            // away.
            const double d = (double) a.getSample (ch, i) - b.getSample (ch, i);
            difference += d * d;
            level += (double) b.getSample (ch, i) * b.getSample (ch, i);
        }
    // Identical signals would divide by zero below; infinity passes whatever threshold the caller
    // sets.
    if (difference == 0.0)
        return std::numeric_limits<double>::infinity();
    // This is a power ratio, so 120 dB means the difference has a millionth of the reference's RMS
    // amplitude. A NaN in either signal gives NaN, which fails EXPECT_GT.
    return 10.0 * std::log10 (level / difference);
}

// Used both as the prepared block size and as the render limit; a longer block would break the
// promise made to prepare().
constexpr int maxBlock = 300;

template <typename Effect>
void prepareAt (Effect& effect, const Setting& s, double rate, int channels)
{
    effect.prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });
    apply (effect, s);
    // The reset follows the settings because juce's smoothed values jump to their targets on
    // reset. In the other order a render would open with a glide from the defaults.
    effect.reset();
}

template <typename Ours, typename Juce>
void expectSoundsAsJuces (const Setting& s, const Setting& movedTo, double rate)
{
    SCOPED_TRACE (s.name);
    Ours ours;
    Juce juces;
    prepareAt (ours, s, rate, 2);
    prepareAt (juces, s, rate, 2);
    // Three seconds of noise: at 44.1 kHz 132300 samples per channel, with the settings moving at
    // 66150.
    const auto input = noise (2, (int) (3 * rate), 7);
    auto a = input, b = input;
    const int half = input.getNumSamples() / 2;
    renderInBlocks (ours, a, maxBlock, 0, half);
    renderInBlocks (juces, b, maxBlock, 0, half);
    // A setting moved half way: the glides too.
    apply (ours, movedTo);
    apply (juces, movedTo);
    // Rendering resumes without a reset, so the modulation phase and the held sound carry over
    // into the moved settings.
    renderInBlocks (ours, a, maxBlock, half);
    renderInBlocks (juces, b, maxBlock, half);
    EXPECT_GT (differenceBelow (a, b), 120.0);
}

template <typename Effect>
void expectSkipIsSilence (const Setting& s, double rate, int asleepSamples)
{
    SCOPED_TRACE (s.name);
    Effect ran, skipped;
    prepareAt (ran, s, rate, 1);
    prepareAt (skipped, s, rate, 1);
    const int sound = (int) rate;
    auto input = noise (1, sound + asleepSamples + sound, 3);
    // One second of noise, the silent gap, then one more second of noise that will reveal any
    // mismatch in state.
    input.clear (0, sound, asleepSamples);
    auto a = input, b = input;
    renderInBlocks (ran, a, maxBlock, 0, sound);
    renderInBlocks (skipped, b, maxBlock, 0, sound);
    // Both effects drop their held sound at the same point, so the gap starts from the same state
    // in each and differs only in how it is passed.
    ran.clearHeldSound();
    skipped.clearHeldSound();
    renderInBlocks (ran, a, maxBlock, sound, sound + asleepSamples);
    for (int left = asleepSamples, k = 0; left > 0; ++k)
    {
        // The skips use other lengths than the rendered blocks (6, 59, ...), so the result must
        // not depend on how the gap is divided.
        const int n = juce::jmin (left, 1 + (k * 53 + 5) % maxBlock);
        skipped.skip (n);
        left -= n;
    }
    b.clear (0, sound, asleepSamples);
    renderInBlocks (ran, a, maxBlock, sound + asleepSamples);
    renderInBlocks (skipped, b, maxBlock, sound + asleepSamples);
    // Only the sound after the gap is compared; a phase that came out wrong would shift the
    // modulation there.
    EXPECT_GT (differenceBelow (b, a, sound + asleepSamples), 120.0);
}

const Setting chorusSettings[] = {
    { "Tessaro's chorus", 1.2f, 0.5f, 7.0f, 0.2f, 0.5f },
    { "a flanger, deep, strong feedback", 0.1f, 1.0f, 2.0f, -0.9f, 1.0f },
    { "fast, long centre delay", 9.5f, 0.3f, 40.0f, 0.5f, 0.3f },
};
// Must have as many entries as chorusSettings, because the tests index both arrays with the same
// number.
const Setting phaserSettings[] = {
    { "Tessaro's phaser", 0.5f, 0.45f, 1300.0f, 0.3f, 0.5f },
    { "slow, deep, low centre", 0.03f, 0.9f, 200.0f, -0.7f, 1.0f },
    { "fast, high centre, strong feedback", 7.0f, 0.2f, 8000.0f, 0.95f, 0.7f },
};
}

TEST (Modulation, TheChorusAndThePhaserSoundAsJucesWhileSettingsMove)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (int i = 0; i < 3; ++i)
        {
            // The target is the next setting, wrapping round (0 to 1, 1 to 2, 2 to 0), so each one
            // serves as both start and destination.
            expectSoundsAsJuces<NimbralChorus, juce::dsp::Chorus<float>> (chorusSettings[i], chorusSettings[(i + 1) % 3], rate);
            expectSoundsAsJuces<NimbralPhaser, juce::dsp::Phaser<float>> (phaserSettings[i], phaserSettings[(i + 1) % 3], rate);
        }
}

TEST (Modulation, ASkipOfSilenceSoundsAsTheSilenceRun)
{
    // Twenty seconds take the phase through many wraps and every power of two it crosses.
    for (const int asleep : { 1, 3, 4099, 20 * 48000 + 7 })
        for (const auto& s : chorusSettings)
        {
            expectSkipIsSilence<NimbralChorus> (s, 48000.0, asleep);
            // The pointer difference is the index of s, which works only while s is a reference
            // into the array and not a copy.
            expectSkipIsSilence<NimbralPhaser> (phaserSettings[&s - chorusSettings], 48000.0, asleep);
        }
}

TEST (Modulation, APhaseSkipLandsOnTheFloatTheAddsReach)
{
    const auto run = [] (float phase, float increment, std::int64_t n)
    {
        juce::dsp::Phase<float> p { phase };
        for (std::int64_t i = 0; i < n; ++i)
            p.advance (increment);
        // The stored phase is returned because advance() itself hands back the value from before
        // the step.
        return p.phase;
    };
    std::mt19937 random (11);
    std::uniform_real_distribution<float> start (0.0f, juce::MathConstants<float>::twoPi);
    // Rates from 0.01 Hz at 192 kHz to 100 Hz at 8 kHz; 2^-20 lies half-way between the
    // grid points above 4, where rounding goes to the even neighbour; 1e-9 moves the phase
    // only while it is small.
    for (const float increment : { 3.3e-7f, 1.3e-5f, 1.5707964e-4f, 0.0785398f, 0.5f, 0x1p-20f, 1.0e-9f })
        for (int k = 0; k < 8; ++k)
        {
            // The first case starts at zero, where floats lie closest together; the others start
            // anywhere in the turn.
            const float phase = k == 0 ? 0.0f : start (random);
            // Equality is exact, so multiplying increment by n is not enough. From phase 4, adding
            // 1e-9 rounds back to 4 each time, even after 2000003 steps, while the product would
            // move it by about 0.002.
            for (const std::int64_t n : { 1, 2, 5, 1000, 123457, 2000003 })
                EXPECT_EQ (NimbralLfo::skipPhase (phase, increment, n), run (phase, increment, n))
                    << "increment " << increment << ", phase " << phase << ", " << n << " samples";
        }
}
