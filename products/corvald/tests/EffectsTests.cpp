// The effects section's blocks on their own: equaliser band law and response, limiter
// (bypass, ceiling, input ramp, low-end band and its threshold across a re-prepare), delay
// times and echo pattern, reverb size and pre-delay.

#include "products/corvald/dsp/PelmarkDelay.h"
#include "products/corvald/dsp/PelmarkEQ.h"
#include "products/corvald/dsp/PelmarkLimiter.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace pelmark;
using namespace nimbral::test;

namespace
{
// The block refers to the buffer's own memory and the context is a replacing one, so the result
// lands in `b` itself. Callers that need the dry signal must measure or copy it first.
void runEq (PelmarkEQ& eq, juce::AudioBuffer<float>& b)
{
    juce::dsp::AudioBlock<float> block (b);
    eq.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Root mean square over both channels together, from `start` to the end, so that a filter's
// settling time can be left out. `start` must be less than the buffer's length, or the divisor is
// zero or negative.
float rmsFrom (const juce::AudioBuffer<float>& b, int start)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return (float) std::sqrt (sum / ((b.getNumSamples() - start) * b.getNumChannels()));
}

/** Runs a block-processing effect over the buffer in blocks of `blockSize` samples. */
template <typename Effect>
void processInBlocks (Effect& effect, juce::AudioBuffer<float>& b, int blockSize)
{
    // The last block may be shorter: 24000 samples in blocks of 256 give 93 full blocks and one of
    // 192.
    for (int start = 0; start < b.getNumSamples(); start += blockSize)
    {
        // `part` points into `b` at the offset `start` and copies nothing, so the effect's output
        // stays in `b` and its state runs on from block to block.
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), b.getNumChannels(), start,
                                       juce::jmin (blockSize, b.getNumSamples() - start));
        effect.processBuffer (part);
    }
}

// Sums squared samples over [centre - halfWidth, centre + halfWidth), cut off at the buffer's
// ends. The window of 48 samples still catches an echo that is spread over its neighbours. As this
// is energy, half the level reads as a quarter.
double energyAround (const juce::AudioBuffer<float>& b, int channel, int centre, int halfWidth = 24)
{
    double e = 0.0;
    for (int i = juce::jmax (0, centre - halfWidth); i < juce::jmin (b.getNumSamples(), centre + halfWidth); ++i)
        e += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return e;
}
}

TEST (CorvaldEqualiser, BandLawBendsTowardsTheCentre)
{
    struct Case { float value, gain, q; };
    // These cases fit gain = v^3 / 144 and q = 0.2 + 0.4 * (|v| / 12)^3. For 6: 216 / 144 = 1.5 dB
    // and 0.2 + 0.4 * 0.125 = 0.25. The ends keep their full 12 dB, while small moves do little;
    // the sign affects the gain but not the q.
    const Case cases[] = { { 6.0f, 1.5f, 0.25f }, { -12.0f, -12.0f, 0.6f }, { 0.0f, 0.0f, 0.2f },
                           { 3.0f, 0.1875f, 0.20625f }, { 12.0f, 12.0f, 0.6f } };
    for (const auto& c : cases)
    {
        const auto d = PelmarkEQ::bandDesignFor (c.value);
        EXPECT_NEAR (d.gainDecibels, c.gain, 1.0e-5f) << c.value;
        EXPECT_NEAR (d.q, c.q, 1.0e-5f) << c.value;
    }
}

TEST (CorvaldEqualiser, BandLiftsItsFrequencyAndOffLeavesTheSignal)
{
    constexpr double rate = 48000.0;
    PelmarkEQ eq;
    // The band is set before prepare, so the test also needs prepare to keep a value that was set
    // earlier.
    eq.setBand (5, 12.0f);   // 1 kHz
    eq.prepare ({ rate, 512, 2 });
    eq.setEnabled (true);

    auto tone = makeSine (2, 24000, rate, 1000.0, 0.1f);
    // Measured over the second half, once the filter has settled. 12000 samples hold 250 whole
    // periods of 1 kHz, so the RMS does not depend on the phase. The same range is used after
    // processing.
    const auto dry = rmsFrom (tone, 12000);
    runEq (eq, tone);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsFrom (tone, 12000) / dry), 12.0f, 0.3f);

    // 50 Hz lies more than four octaves below the raised band, where the lift should have died
    // away to within half a decibel. The filters still hold the first tone's state here, which is
    // another reason to measure from sample 12000.
    auto far = makeSine (2, 24000, rate, 50.0, 0.1f);
    const auto farDry = rmsFrom (far, 12000);
    runEq (eq, far);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsFrom (far, 12000) / farDry), 0.0f, 0.5f);

    eq.setEnabled (false);
    auto untouched = makeNoise (2, 512);
    const auto copy = untouched;
    runEq (eq, untouched);
    // Compared for equality, not within a tolerance: switched off, the equaliser must not run the
    // samples through any arithmetic that could change a bit.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (untouched.getSample (1, i), copy.getSample (1, i));
}

//==============================================================================
TEST (CorvaldLimiter, OffPassesTheBlockUntouched)
{
    PelmarkLimiter limiter;
    limiter.prepareLimiter ({ 48000.0, 256, 2 });
    // 6 dB would nearly double the samples, so the exact comparison below also shows that the
    // input gain is skipped while the limiter is off. The limiter is not enabled here and relies
    // on its initial state.
    limiter.setInputGain (6.0f);

    auto b = makeNoise (2, 256, 0.9f);
    const auto copy = b;
    limiter.processBuffer (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (0, i), copy.getSample (0, i));
}

TEST (CorvaldLimiter, HoldsLoudInputBelowFullScaleAndMetersIt)
{
    PelmarkLimiter limiter;
    limiter.prepareLimiter ({ 48000.0, 256, 2 });
    limiter.setEnabled (true);
    limiter.setInputGain (12.0f);
    limiter.setCeiling (-6.0f);
    limiter.setLowEnd (0.0f);

    // With 12 dB of input gain the 0.9 peak becomes about 3.6, roughly 11 dB over full scale, so a
    // reduction above 6 dB is needed to hold it.
    auto b = makeSine (2, 48000, 48000.0, 220.0, 0.9f);
    processInBlocks (limiter, b, 256);

    // The bound is full scale, not the -6 dB ceiling, and it covers the whole buffer with its
    // onset, before the gain reduction has settled.
    EXPECT_LE (peak (b), 1.0f);
    EXPECT_TRUE (allFiniteAndNormal (b));
    EXPECT_GT (limiter.takeLimiterReduction(), 6.0f);
    // Taking the reduction also resets it, so a second call with no block in between reads zero.
    // The order of these two lines matters.
    EXPECT_EQ (limiter.takeLimiterReduction(), 0.0f);
    // Without a low-end amount the band split never runs.
    EXPECT_EQ (limiter.takeLowEndReduction(), 0.0f);
}

TEST (CorvaldLimiter, InputGainRampsAcrossOneBlockWithoutAStep)
{
    constexpr int n = 256;
    PelmarkLimiter limiter;
    limiter.prepareLimiter ({ 48000.0, n, 1 });
    limiter.setEnabled (true);
    limiter.setLowEnd (0.0f);

    // Far below every threshold the compressors leave the level alone, so what is left is
    // the input gain times the limiter's fixed output gain.
    const auto run = [&limiter]
    {
        juce::AudioBuffer<float> b (1, n);
        // A constant input makes the output a direct picture of the gain at each sample. 0.001 is
        // -60 dB.
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, 0.001f);
        limiter.processBuffer (b);
        return b;
    };

    const auto first = run();
    EXPECT_LT (first.getSample (0, 0), 1.0e-6f);   // the first block fades in from silence
    // Taken from the second block, when the fade-in is over. Dividing by it cancels the input
    // level and the fixed output gain, leaving the ratio of input gains.
    const auto steady = run().getSample (0, n / 2);

    limiter.setInputGain (3.0f);
    const auto ramp = run();
    // -3.7 dB is the input gain in force until setInputGain is called above; a change of that
    // starting value must be followed here.
    const auto g0 = juce::Decibels::decibelsToGain (-3.7f), g1 = juce::Decibels::decibelsToGain (3.0f);
    // The ramp divides by n, not n - 1, so the last sample stops one step short of the target: g1
    // / g0 is about 2.163 and k = 255 gives about 2.158. The next block's first sample then
    // reaches the target, which the last check confirms. Steps of 17 hit both k = 0 and k = 255.
    for (int k = 0; k < n; k += 17)
        EXPECT_NEAR (ramp.getSample (0, k) / steady, (g0 + (float) k * (g1 - g0) / n) / g0, 1.0e-3f) << k;
    EXPECT_NEAR (run().getSample (0, 0) / steady, g1 / g0, 1.0e-3f);
}

TEST (CorvaldLimiter, ReprepareKeepsTheLowEndThresholdTheParameterSet)
{
    const auto render = [] (PelmarkLimiter& limiter)
    {
        auto b = makeSine (2, 24000, 48000.0, 150.0, 0.7f);
        processInBlocks (limiter, b, 256);
        return b;
    };

    // Three limiters get the same input and differ in how the low-end amount was set: before a
    // second prepare, after a single one, and at 3.6 as the contrast.
    PelmarkLimiter reprepared, setAfterPrepare, atDefault;
    for (auto* l : { &reprepared, &setAfterPrepare, &atDefault })
        l->setEnabled (true);

    reprepared.prepareLimiter ({ 48000.0, 256, 2 });
    reprepared.setLowEnd (10.0f);
    // The second prepare is the step under test: if it put the threshold back to a starting value,
    // the amount of 10 set just before would be lost.
    reprepared.prepareLimiter ({ 48000.0, 256, 2 });

    setAfterPrepare.prepareLimiter ({ 48000.0, 256, 2 });
    setAfterPrepare.setLowEnd (10.0f);

    atDefault.prepareLimiter ({ 48000.0, 256, 2 });
    atDefault.setLowEnd (3.6f);

    EXPECT_FLOAT_EQ (reprepared.lowEndThreshold, -47.0f);
    const auto a = render (reprepared), b = render (setAfterPrepare), c = render (atDefault);
    // Shows that the low-end band really was working in this render; otherwise equal outputs would
    // prove little about the threshold.
    EXPECT_GT (reprepared.takeLowEndReduction(), 20.0f);

    float differenceToSet = 0.0f, differenceToDefault = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        differenceToSet = juce::jmax (differenceToSet, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        differenceToDefault = juce::jmax (differenceToDefault, std::abs (a.getSample (0, i) - c.getSample (0, i)));
    }
    EXPECT_LT (differenceToSet, 1.0e-6f);
    // The counterpart of the check above: were the low-end amount without effect, the renders
    // would agree for the wrong reason.
    EXPECT_GT (differenceToDefault, 0.05f);
}

//==============================================================================
TEST (CorvaldDelay, TimesFollowMillisecondsNotesTempoAndTheSyncSwitch)
{
    PelmarkDelay delay;
    delay.prepareDelay ({ 44100.0, 512, 2 });
    EXPECT_EQ (delay.getDelayInSamples(), 22050);   // 500 ms

    delay.setNote (7.0f);                           // a quarter at 120: 0.5 s, even while not synced
    EXPECT_EQ (delay.getDelayInSamples(), 22050);
    delay.setNote (2.9f);                           // dotted sixteenth (the whole part): 0.1875 s
    // 0.1875 s at 44100 Hz is 8268.75 samples; the fraction is cut off, not rounded.
    EXPECT_EQ (delay.getDelayInSamples(), 8268);

    delay.setSync (true);
    delay.setTimeMs (300.0f);                       // a time change wins even while synced
    EXPECT_EQ (delay.getDelayInSamples(), 13230);
    delay.setTempo (100);
    // setTempo is followed by applyTime, which works the delay out again from the note. The dotted
    // sixteenth at 100 is 0.225 s, or 9922.5 samples, cut to 9922.
    delay.applyTime();                              // until the tempo changes
    EXPECT_EQ (delay.getDelayInSamples(), 9922);
    delay.setSync (false);
    // Leaving sync brings back the 300 ms set earlier, so the time in milliseconds has to be kept
    // while a note is in use.
    EXPECT_EQ (delay.getDelayInSamples(), 13230);

    delay.setNote (12.0f);                          // outside the table
    // A note without a table entry gives a delay of zero rather than keeping the previous one.
    EXPECT_EQ (delay.getDelayInSamples(), 0);

    delay.prepareDelay ({ 48000.0, 512, 2 });
    delay.setTimeMs (2000.0f);                      // held at 96000 samples
    EXPECT_EQ (delay.getDelayInSamples(), 96000);
}

TEST (CorvaldDelay, EchoesStartLeftAndCrossSidesScaledByTheFeedback)
{
    for (const float feedback : { 0.0f, 0.5f })
    {
        PelmarkDelay delay;
        delay.prepareDelay ({ 44100.0, 512, 2 });
        delay.setEnabled (true);
        delay.setMix (50.0f);
        delay.setFeedback (feedback);
        delay.setTimeMs (100.0f);   // 4410 samples

        juce::AudioBuffer<float> warmUp (2, 512);
        warmUp.clear();
        delay.processBuffer (warmUp);   // past the fade-in of the first block

        // 24 blocks of 512 hold the echoes at 4410 and 8820; a third, at 13230, would fall
        // outside. The impulse is on the left alone, so energy on the right must have crossed
        // over.
        juce::AudioBuffer<float> b (2, 12288);
        b.clear();
        b.setSample (0, 0, 1.0f);
        processInBlocks (delay, b, 512);

        EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.5f);   // the dry signal at half level
        const auto firstLeft = energyAround (b, 0, 4410);
        // At half mix an echo of level 0.5 carries an energy of about 0.25, so 0.1 leaves room for
        // some loss.
        EXPECT_GT (firstLeft, 0.1);
        EXPECT_LT (energyAround (b, 1, 4410), 1.0e-12);

        const auto secondRight = energyAround (b, 1, 8820);
        // Without feedback the second echo must be absent. At 0.5 it returns on the other side at
        // half the first echo's level, so the energy ratio is 0.5 * 0.5 = 0.25.
        if (feedback == 0.0f)
            EXPECT_LT (secondRight, 1.0e-12);
        else
            EXPECT_NEAR (secondRight / firstLeft, 0.25, 0.02);   // half the level
    }
}

TEST (CorvaldDelay, MixZeroLeavesTheDrySignalAlone)
{
    PelmarkDelay delay;
    delay.prepareDelay ({ 48000.0, 256, 2 });
    delay.setEnabled (true);
    delay.setMix (0.0f);

    auto first = makeNoise (2, 256);
    // This block takes the fade-in, and its output is not checked. The second block then shows the
    // dry signal alone, with delayed noise from the first already in the line at no level.
    delay.processBuffer (first);

    auto b = makeNoise (2, 256, 0.5f, 3);
    const auto copy = b;
    delay.processBuffer (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (b.getSample (0, i), copy.getSample (0, i));
}

//==============================================================================
TEST (CorvaldReverb, SizeAndPreDelayReachTheReverb)
{
    PelmarkReverb reverb;
    // Size and pre-delay are set before prepare, when the sample rate is not yet given. 500 ms
    // must therefore become 22050 samples during or after prepare, at 44100 Hz.
    reverb.setSize (10.0f);
    reverb.setPreDelay (500.0f);
    reverb.prepareReverb ({ 44100.0, 512, 2 });
    EXPECT_FLOAT_EQ (reverb.getReverbParameters().roomSize, 1.0f);
    EXPECT_EQ (reverb.getPreDelayInSamples(), 22050);

    reverb.setEnabled (true);
    // At full mix no dry impulse is left in the output, so the silence checked below can be exact.
    reverb.setMix (100.0f);
    juce::AudioBuffer<float> warmUp (2, 512);
    warmUp.clear();
    reverb.processBuffer (warmUp);

    juce::AudioBuffer<float> b (2, 30720);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    processInBlocks (reverb, b, 512);

    // The range ends 10 samples ahead of the 22050-sample pre-delay and takes in both channels;
    // the remaining 8680 samples must hold the reverb.
    EXPECT_EQ (b.getMagnitude (0, 22040), 0.0f);             // nothing before the pre-delay
    EXPECT_GT (b.getMagnitude (22040, 30720 - 22040), 1.0e-3f);
    EXPECT_TRUE (allFiniteAndNormal (b));
}

TEST (CorvaldLimiter, CrossoverSplitsTwoChannelsTogetherAsEachAlone)
{
    // Both channels run in one pass; each band of each channel must carry exactly the bits
    // that splitting that channel on its own gives, across blocks (states carried over).
    pelmark::ThreeBandCrossover together, left, right;
    // Separate objects keep separate filter states: `left` and `right` see one channel for the
    // whole run, so their histories match those the two channels should have inside `together`.
    for (auto* c : { &together, &left, &right })
        c->prepare (48000.0);

    constexpr int n = 2048, block = 256;
    const auto input = nimbral::test::makeNoise (2, n, 0.8f, 17);
    juce::AudioBuffer<float> low (2, n), mid (2, n), high (2, n), aloneLow (2, n), aloneMid (2, n), aloneHigh (2, n);

    for (int start = 0; start < n; start += block)
    {
        const float* in[] { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        float* lo[] { low.getWritePointer (0, start), low.getWritePointer (1, start) };
        float* mi[] { mid.getWritePointer (0, start), mid.getWritePointer (1, start) };
        float* hi[] { high.getWritePointer (0, start), high.getWritePointer (1, start) };
        together.process (in, lo, mi, hi, 2, block);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Arrays of one pointer, because process takes a list of channels. The channel is
            // number 0 inside its own crossover, whichever one it is in the source.
            const float* one[] { in[ch] };
            float* l[] { aloneLow.getWritePointer (ch, start) };
            float* m[] { aloneMid.getWritePointer (ch, start) };
            float* h[] { aloneHigh.getWritePointer (ch, start) };
            (ch == 0 ? left : right).process (one, l, m, h, 1, block);
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
        {
            // Exact equality, since a tolerance would hide states leaking between channels or a
            // different order of arithmetic in the two-channel pass.
            ASSERT_EQ (low.getSample (ch, i), aloneLow.getSample (ch, i)) << ch << " " << i;
            ASSERT_EQ (mid.getSample (ch, i), aloneMid.getSample (ch, i)) << ch << " " << i;
            ASSERT_EQ (high.getSample (ch, i), aloneHigh.getSample (ch, i)) << ch << " " << i;
        }
}
