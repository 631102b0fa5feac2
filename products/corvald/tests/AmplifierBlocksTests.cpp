// Block-level tests of the amplifier chain: transient shaper, unified preamp, lead and
// clean preamps. Numbers are the published cases of each block; filter designs are checked
// against JUCE's own coefficient makers over a set of frequencies.

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "products/corvald/dsp/PelmarkPreamps.h"
#include "products/corvald/dsp/PelmarkResponses.h"
#include "products/corvald/dsp/PelmarkTC.h"
#include "products/corvald/dsp/PelmarkToneShaper.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// ProcessSpec takes unsigned counts, and the braced return would reject a silent int to unsigned
// conversion, hence the casts. The order is rate, largest block, channels; no test may pass a
// block longer than the second value it gave here.
juce::dsp::ProcessSpec specFor (double rate, int block, int channels = 2)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

/** The bank's magnitude response equals the expected design's. */
void expectSameResponse (const IIRFilterBank& bank, const Coefficients::Ptr& expected, double rate)
{
    // The points lie on both sides of the corners used in these tests (300 to 1400 Hz), so a wrong
    // corner, Q or gain shows up at one of them. The highest, 12 kHz, stays below Nyquist at 44.1
    // kHz. The tolerance is on linear magnitude, not on decibels.
    for (double hz : { 30.0, 100.0, 300.0, 700.0, 1000.0, 2000.0, 5000.0, 12000.0 })
        EXPECT_NEAR (bank.state->getMagnitudeForFrequency (hz, rate), expected->getMagnitudeForFrequency (hz, rate), 1.0e-4)
            << "at " << hz << " Hz";
}

// Takes a linear ratio. JUCE floors the result at -100 dB, so a ratio of 0 gives a finite number
// instead of minus infinity.
float dB (float gain) { return juce::Decibels::gainToDecibels (gain); }

// The context is a replacing one and the AudioBlock only refers to the buffer's memory, so the
// output overwrites the input. A test that needs the dry signal afterwards has to copy it first.
template <typename Block>
void processBuffer (Block& block, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> b (buffer);
    block.process (juce::dsp::ProcessContextReplacing<float> (b));
}

/** Runs silence through the block until the loader thread has given both convolutions of its
    drive stage their responses, then long enough for the convolutions' crossfades to end. */
template <typename Block>
void settle (Block& block, NimbralDistortion& stage, double rate, int blockSize)
{
    // The channel count comes from the stage itself, so the block must have been prepared before
    // it is settled.
    juce::AudioBuffer<float> silence ((int) stage.numChannels, blockSize);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) nimbral::test::eventDeadlineMs;

    // A prepared convolution starts on a one-sample engine; the loaded one has the full length.
    while (stage.preStage.getCurrentIRSize() < stage.preStage.impulseResponse.getNumSamples()
           || stage.postStage.getCurrentIRSize() < stage.postStage.impulseResponse.getNumSamples())
    {
        // A fatal assertion leaves only this helper, not the test that called it; the caller goes
        // on with the failure already recorded.
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the convolutions never loaded";
        // Processing is in place, so without clearing, each pass would feed the block its own last
        // output. The first pass needs it as well, since a new AudioBuffer does not zero its
        // samples.
        silence.clear();
        // JUCE's convolution takes over a newly loaded engine from within its process call, so
        // sleeping alone would never change the reported size. Audio has to keep running while the
        // loader works.
        processBuffer (block, silence);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Half a second of audio, rounded up to whole blocks: at 44.1 kHz with blocks of 512, the
    // limit is 22050 and the loop runs 44 times, or 22528 samples.
    for (int done = 0; done < (int) rate / 2; done += blockSize)
    {
        silence.clear();
        processBuffer (block, silence);
    }
}

// The rate goes to the reader, so the length of the result follows it.
juce::AudioBuffer<float> decoded (pelmark::EmbeddedResponse r, double rate)
{
    juce::AudioBuffer<float> b;
    juce::WavAudioFormat format;
    readEmbeddedWav (r.data, (size_t) r.size, b, rate, format);
    return b;
}

// Exact equality with no tolerance, for results that must be copies. Comparing the dimensions
// first also keeps the sample loop within both buffers. Two empty buffers count as equal, so a
// caller that needs real content must check the length separately.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}
}

//==============================================================================
TEST (PelmarkToneShaper, DetectorFollowsTheFastMinusSlowEnvelopeLaw)
{
    pelmark::PelmarkToneShaper shaper;
    shaper.setAmount (4.0f);
    shaper.setEnabled (true);
    shaper.prepare (specFor (48000.0, 256, 1));

    // The expected coefficients contain no sample rate. Attack is what separates the two
    // envelopes: about 0.99255 for the fast one and 0.99627 for the slow one, where a smaller
    // value moves faster. Their release coefficients are equal.
    EXPECT_FLOAT_EQ (shaper.detector.fast.attackCoefficient, std::exp (-0.142f / 19.0f));
    EXPECT_FLOAT_EQ (shaper.detector.fast.releaseCoefficient, std::exp (-0.142f / 16.0f));
    EXPECT_FLOAT_EQ (shaper.detector.slow.attackCoefficient, std::exp (-0.142f / 38.0f));
    EXPECT_FLOAT_EQ (shaper.detector.slow.releaseCoefficient, std::exp (-0.142f / 16.0f));
    // The factor is the amount plus one: 4 gives 5 here, and the next test has 10 giving 11 and 0
    // giving 1.
    EXPECT_FLOAT_EQ (shaper.detector.k, 5.0f);

    // The detector alone against a reference written from the law, in double precision.
    auto input = nimbral::test::makePluck (1, 4000, 48000.0, 110.0, 0.8f);
    auto output = input;
    pelmark::TransientDetector detector;
    detector.k = 5.0f;
    detector.prepare (1);
    // The detector gets the signal in blocks of 100 while the reference below runs straight
    // through, so they agree only if the envelopes carry over from one block to the next.
    nimbral::test::renderBlocks (output, 100, [&] (juce::AudioBuffer<float>& b)
    {
        detector.process (juce::dsp::AudioBlock<float> (b));
    });

    const double ca1 = std::exp (-0.142 / 19), cr1 = std::exp (-0.142 / 16);
    const double ca2 = std::exp (-0.142 / 38), cr2 = std::exp (-0.142 / 16);
    double f = 0, w = 0, largestBoost = 0;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const double s = input.getSample (0, i), e = std::abs (s);
        // Each envelope moves toward the rectified sample, with attack chosen when the sample is
        // above the envelope's previous value. From rest, a sample of 1 gives f = 0.00745 and w =
        // 0.00373, so g is about 1.0186.
        f = e + (f - e) * (e > f ? ca1 : cr1);
        w = e + (w - e) * (e > w ? ca2 : cr2);
        // The gain uses envelopes that already include the current sample; computing it before the
        // two updates would shift it by one sample. Where the envelopes agree the gain is exactly
        // 1.
        const double g = (f - w) * 5.0 + 1.0;
        largestBoost = std::max (largestBoost, g);
        // Fatal on purpose: the envelopes are recursive, so one deviation would carry into the
        // samples after it and repeat the message.
        ASSERT_NEAR (output.getSample (0, i), g * s, 1.0e-5) << "sample " << i;
    }
    // Without this, a signal that never parted the two envelopes would pass the comparison above
    // with a gain stuck at 1.
    EXPECT_GT (largestBoost, 1.05);   // the attack is emphasised
}

TEST (PelmarkToneShaper, ShelfGainAndSwitch)
{
    constexpr double rate = 44100.0;

    // Amount 10: k = 11 and a +7 dB shelf at 1 kHz, the same after a change and after a
    // prepare (the shelf does not depend on which came last).
    pelmark::PelmarkToneShaper shaper;
    shaper.prepare (specFor (rate, 128));
    shaper.setAmount (10.0f);
    EXPECT_FLOAT_EQ (shaper.detector.k, 11.0f);
    const auto expected = Coefficients::makeHighShelf (rate, 1000.0f, 0.7f, juce::Decibels::decibelsToGain (7.0f));
    expectSameResponse (shaper.shelf, expected, rate);
    shaper.prepare (specFor (rate, 128));
    expectSameResponse (shaper.shelf, expected, rate);
    // 20 kHz lies far up the shelf's plateau and still below Nyquist (22050 Hz), so the full 7 dB
    // can be read directly, without relying on the reference design.
    EXPECT_NEAR (dB ((float) shaper.shelf.state->getMagnitudeForFrequency (20000.0, rate)), 7.0f, 0.1f);

    // Amount 0 still emphasises attacks a little (k = 1).
    shaper.setAmount (0.0f);
    EXPECT_FLOAT_EQ (shaper.detector.k, 1.0f);

    // Off: the block passes untouched.
    auto signal = nimbral::test::makeNoise (2, 512);
    auto copy = signal;
    // With k at 1 the detector would still alter noise, so an exact copy can come only from the
    // switch, not from a neutral setting.
    shaper.setEnabled (false);
    processBuffer (shaper, signal);
    EXPECT_TRUE (sameSamples (signal, copy));
}

//==============================================================================
TEST (PelmarkTC, VolumeSetsDriveAndGains)
{
    struct Case { float volume, drive, preGain, postGain; };
    // The three points lie on straight lines: drive is volume + 12, pre-gain is 2 x drive + 2, and
    // post-gain is 1 - drive / 120. For volume 0 that is 12, 26 and 0.9.
    const Case cases[] = { { -12.0f, 0.0f, 2.0f, 1.0f }, { 0.0f, 12.0f, 26.0f, 0.9f }, { 12.0f, 24.0f, 50.0f, 0.8f } };

    pelmark::PelmarkTC tc;
    for (const auto& c : cases)
    {
        // The same unprepared object takes all the cases, so the setter alone must update all
        // three values and leave nothing over from the case before.
        tc.setDrive (c.volume);
        EXPECT_FLOAT_EQ (tc.distortion.drive, c.drive);
        EXPECT_FLOAT_EQ (tc.distortion.getPreGain(), c.preGain);
        EXPECT_FLOAT_EQ (tc.distortion.getPostGain(), c.postGain);
    }
}

TEST (PelmarkTC, FixedEmphasisResponsesAndShelves)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        pelmark::PelmarkTC tc;
        // The values are set before the prepare, so the prepare has to build the filters from
        // stored settings. Bass and treble differ, which would expose a mix-up of the two.
        tc.setBass (-4.2f);
        tc.setTreble (0.8f);
        tc.setDrive (-3.4f);
        tc.setEnabled (true);
        tc.prepare (specFor (rate, 256));

        // Both responses are read at the running rate (2205 samples at 44.1 kHz) and are not
        // level-corrected for it.
        const auto pre = decoded (pelmark::responses::unifiedPreEmphasis(), rate);
        // Both lengths are 50 ms. The check also rules out an empty decode, which would let the
        // sample comparison pass with nothing in it.
        EXPECT_EQ (pre.getNumSamples(), rate == 44100.0 ? 2205 : 2400);
        EXPECT_TRUE (sameSamples (tc.distortion.preStage.impulseResponse, pre));
        EXPECT_TRUE (sameSamples (tc.distortion.postStage.impulseResponse,
                                  decoded (pelmark::responses::unifiedPostEmphasis(), rate)));
        EXPECT_FALSE (tc.distortion.preStage.rateCompensationOn);
        EXPECT_FALSE (tc.distortion.postStage.rateCompensationOn);

        // A drive change moves no response.
        auto signal = nimbral::test::makeNoise (2, 256, 0.2f);
        // Running a block first gets the responses queued by the prepare out of the way, so a
        // pending flag seen afterwards could come only from the drive change.
        processBuffer (tc, signal);
        tc.setDrive (12.0f);
        EXPECT_FALSE (tc.distortion.preStage.irPending);
        EXPECT_TRUE (sameSamples (tc.distortion.preStage.impulseResponse, pre));

        // Bass and treble shelves meet at 700 Hz, Q 0.7, after a prepare as after a change.
        expectSameResponse (tc.bassFilter,
                            Coefficients::makeLowShelf (rate, 700.0f, 0.7f, juce::Decibels::decibelsToGain (-4.2f)), rate);
        expectSameResponse (tc.trebleFilter,
                            Coefficients::makeHighShelf (rate, 700.0f, 0.7f, juce::Decibels::decibelsToGain (0.8f)), rate);
        tc.setTreble (6.0f);
        expectSameResponse (tc.trebleFilter,
                            Coefficients::makeHighShelf (rate, 700.0f, 0.7f, juce::Decibels::decibelsToGain (6.0f)), rate);
    }
}

TEST (PelmarkTC, FlatShelvesLeaveEighteenDecibelsOverTheDistortion)
{
    // With both shelves at 0 dB the block is its distortion stage followed by +18 dB.
    pelmark::PelmarkTC tc, reference;
    // Two objects in the same state are needed because the distortion stage keeps history; running
    // both renders through one would let the first colour the second.
    for (auto* b : { &tc, &reference })
    {
        b->setDrive (0.0f);
        b->setEnabled (true);
        b->prepare (specFor (44100.0, 512, 1));
    }
    // The first is settled through its whole chain, the second through its distortion alone, each
    // by the path it is rendered through below. Unsettled, the renders could catch the
    // convolutions at different points of their loading.
    settle (tc, tc.distortion, 44100.0, 512);
    settle (reference.distortion, reference.distortion, 44100.0, 512);

    auto signal = nimbral::test::makeSine (1, 8192, 44100.0, 220.0, 0.3f);
    auto viaBlock = signal, viaDistortion = signal;
    nimbral::test::renderBlocks (viaBlock, 512, [&] (juce::AudioBuffer<float>& b) { processBuffer (tc, b); });
    nimbral::test::renderBlocks (viaDistortion, 512, [&] (juce::AudioBuffer<float>& b) { processBuffer (reference.distortion, b); });

    ASSERT_TRUE (nimbral::test::allFiniteAndNormal (viaBlock));
    // Guards the ratio below: near-silent output would make the division meaningless.
    ASSERT_GT (nimbral::test::rms (viaDistortion), 0.01f);
    // +18 dB is a factor of about 7.94, and the tolerance of 0.01 dB allows roughly 0.1 percent.
    EXPECT_NEAR (dB (nimbral::test::rms (viaBlock) / nimbral::test::rms (viaDistortion)), 18.0f, 0.01f);

    tc.setEnabled (false);
    auto bypassed = signal;
    processBuffer (tc, bypassed);
    EXPECT_TRUE (sameSamples (bypassed, signal));
}

//==============================================================================
TEST (PelmarkPreamps, GainLawsOfBothChannels)
{
    pelmark::PelmarkLeadPreamp lead;
    EXPECT_FLOAT_EQ (lead.getDriveRange(), 200.0f);
    lead.setGain (10.0f);
    // Pre-gain is (gain + 1) x drive range. The high-gain switch below changes the range to 800
    // and must update the result without another gain call: 11 x 800 = 8800.
    EXPECT_FLOAT_EQ (lead.getPreGain(), 11.0f * 200.0f);
    lead.setHighGain (true);
    EXPECT_FLOAT_EQ (lead.getDriveRange(), 800.0f);
    EXPECT_FLOAT_EQ (lead.getPreGain(), 8800.0f);
    EXPECT_FALSE (lead.makeUpOn);
    EXPECT_TRUE (lead.volumeFilterOn);

    pelmark::PelmarkCleanPreamp clean;
    EXPECT_TRUE (clean.makeUpOn);
    EXPECT_FALSE (clean.volumeFilterOn);
    clean.setGain (0.0f);
    EXPECT_FLOAT_EQ (clean.makeUpGain, 1.0f);
    clean.setGain (10.0f);
    EXPECT_NEAR (clean.makeUpGain, 0.1001f, 1.0e-4f);
    EXPECT_FLOAT_EQ (clean.getDriveRange(), 5.0f);
    clean.setHighGain (true);
    EXPECT_FLOAT_EQ (clean.getDriveRange(), 10.0f);
    EXPECT_FLOAT_EQ (clean.getPreGain(), 110.0f);

    // The mix follows the gain, never reaching the ends.
    struct MixCase { float gain, mix; };
    // The mix is gain / 10 held within 0.01 and 0.99. Gain 0.05 would give 0.005 and is raised to
    // 0.01; gain 9.95 would give 0.995 and is lowered to 0.99.
    for (auto c : { MixCase { 0.0f, 0.01f }, MixCase { 0.05f, 0.01f }, MixCase { 5.0f, 0.5f },
                    MixCase { 9.95f, 0.99f }, MixCase { 10.0f, 0.99f } })
    {
        clean.setGain (c.gain);
        EXPECT_FLOAT_EQ (clean.preStage.mix, c.mix) << "gain " << c.gain;
        EXPECT_FLOAT_EQ (clean.postStage.mix, c.mix) << "gain " << c.gain;
    }
}

TEST (PelmarkPreamps, BrightAndVolumeFiltersFollowGainAndVolume)
{
    constexpr double rate = 48000.0;
    pelmark::PelmarkLeadPreamp lead;
    lead.prepare (specFor (rate, 256));
    lead.setBright (true);
    EXPECT_TRUE (lead.isBright());

    for (float gain : { 0.0f, 4.0f, 10.0f })
    {
        SCOPED_TRACE (gain);
        lead.setGain (gain);
        // All the shelf parameters move with this fraction. At gain 4 it is 0.4: the low shelf
        // sits at 340 Hz with -6 dB, the high shelf at 1320 Hz with Q 0.33 and +3.7 dB.
        const auto x = gain / 10.0f;
        expectSameResponse (lead.brightLowShelf,
                            Coefficients::makeLowShelf (rate, 300.0f + 100.0f * x, 0.5f,
                                                        juce::Decibels::decibelsToGain (-2.0f - 10.0f * x)), rate);
        expectSameResponse (lead.brightHighShelf,
                            Coefficients::makeHighShelf (rate, 1400.0f - 200.0f * x, 0.45f - 0.3f * x,
                                                         juce::Decibels::decibelsToGain (2.5f + 3.0f * x)), rate);
    }

    lead.setVolume (5.0f);
    expectSameResponse (lead.volumeShelf,
                        Coefficients::makeHighShelf (rate, 1000.0f, 0.5f, juce::Decibels::decibelsToGain (-5.0f)), rate);
}

TEST (PelmarkPreamps, HighGainSwitchesTheLeadResponsesWithoutAllocating)
{
    constexpr double rate = 48000.0;
    pelmark::PelmarkLeadPreamp lead;
    // Set before the prepare, so the prepare must pick the high-gain set by itself.
    lead.setHighGain (true);
    lead.setGain (6.0f);
    lead.prepare (specFor (rate, 256));

    const auto& hi = pelmark::responses::leadHighGain();
    const auto& lo = pelmark::responses::leadLowGain();
    EXPECT_TRUE (sameSamples (lead.preStage.startResponse, decoded (hi.pre[0], rate)));
    EXPECT_TRUE (sameSamples (lead.postStage.endResponse, decoded (hi.post[2], rate)));

    auto signal = nimbral::test::makeNoise (2, 256, 0.1f);
    // Uses up what the prepare queued, so the pending flag checked further down belongs to the
    // switch.
    processBuffer (lead, signal);

    {
        // The inner scope confines the counter to the switch; the decoding done for the
        // comparisons allocates and must stay outside.
        nimbral::test::ScopedAllocationCounter allocations;
        lead.setHighGain (false);
        EXPECT_EQ (allocations.count(), 0u);
    }
    // A switch that did nothing would not allocate either, so the contents are compared as well.
    EXPECT_TRUE (sameSamples (lead.preStage.startResponse, decoded (lo.pre[0], rate)));
    EXPECT_TRUE (sameSamples (lead.preStage.midResponse, decoded (lo.pre[1], rate)));
    EXPECT_TRUE (sameSamples (lead.postStage.endResponse, decoded (lo.post[2], rate)));
    EXPECT_TRUE (lead.preStage.irPending);
    // The gain of 6 set before the prepare still holds after the switch: 6 / 10.
    EXPECT_FLOAT_EQ (lead.preStage.mix, 0.6f);

    // The clean channel keeps its one set when its high-gain mode changes (the gain is
    // re-applied, which re-mixes the same responses).
    pelmark::PelmarkCleanPreamp clean;
    clean.prepare (specFor (rate, 256));
    // A deep copy, not a reference; otherwise the last comparison would check the buffer against
    // itself.
    const auto before = clean.preStage.impulseResponse;
    processBuffer (clean, signal);
    clean.setHighGain (true);
    EXPECT_TRUE (sameSamples (clean.preStage.startResponse, decoded (pelmark::responses::clean().pre[0], rate)));
    EXPECT_TRUE (sameSamples (clean.preStage.impulseResponse, before));
}

//==============================================================================
// Every block over the standard rates and block sizes: silence stays silent, noise gives
// finite output, and a steady block allocates nothing.
namespace
{
// The setup runs before the prepare, so each block is prepared with its settings in place. A new
// block is built for every pair of rate and size, which keeps state from one case out of the next.
template <typename Block, typename Setup>
void checkBlockOverRatesAndSizes (const char* name, Setup&& setup)
{
    for (double rate : nimbral::test::standardRates)
    {
        for (int blockSize : nimbral::test::standardBlocks)
        {
            SCOPED_TRACE (std::string (name) + " at " + std::to_string (rate) + " Hz, block " + std::to_string (blockSize));
            Block block;
            setup (block);
            block.prepare (specFor (rate, blockSize));

            juce::AudioBuffer<float> silence (2, 4096);
            silence.clear();
            nimbral::test::renderBlocks (silence, blockSize, [&] (juce::AudioBuffer<float>& b) { processBuffer (block, b); });
            // Exactly zero, so even a tiny offset or residue fails. Silence has to come before the
            // noise, whose tail would otherwise still be in the filters and convolutions.
            EXPECT_EQ (nimbral::test::peak (silence), 0.0f);

            auto noise = nimbral::test::makeNoise (2, 4096, 0.5f);
            nimbral::test::renderBlocks (noise, blockSize, [&] (juce::AudioBuffer<float>& b) { processBuffer (block, b); });
            EXPECT_TRUE (nimbral::test::allFiniteAndNormal (noise));

            // Built before the counter starts, because creating the buffer allocates. The silence
            // and noise passes have already covered any work done only on first use, so a single
            // steady call is measured.
            auto steady = nimbral::test::makeNoise (2, blockSize, 0.5f, 7);
            nimbral::test::ScopedAllocationCounter allocations;
            processBuffer (block, steady);
            EXPECT_EQ (allocations.count(), 0u);
        }
    }
}
}

TEST (AmplifierBlocks, ShaperOverRatesAndBlockSizes)
{
    checkBlockOverRatesAndSizes<pelmark::PelmarkToneShaper> ("shaper", [] (auto& b) { b.setAmount (10.0f); b.setEnabled (true); });
}

TEST (AmplifierBlocks, UnifiedPreampOverRatesAndBlockSizes)
{
    // Volume 12 is the highest of the volume cases above, with a pre-gain of 50.
    checkBlockOverRatesAndSizes<pelmark::PelmarkTC> ("unified", [] (auto& b) { b.setDrive (12.0f); b.setEnabled (true); });
}

TEST (AmplifierBlocks, LeadPreampOverRatesAndBlockSizes)
{
    checkBlockOverRatesAndSizes<pelmark::PelmarkLeadPreamp> ("lead", [] (auto& b)
    {
        // Together these give the largest pre-gain tested, 8800, with the bright shelves at their
        // furthest settings, including the lowest Q of 0.15.
        b.setHighGain (true);
        b.setGain (10.0f);
        b.setBright (true);
        b.setVolume (2.5f);
    });
}

TEST (AmplifierBlocks, CleanPreampOverRatesAndBlockSizes)
{
    // The high-gain mode stays off, so gain 5 gives a pre-gain of 6 x 5 = 30 and an even mix of
    // 0.5.
    checkBlockOverRatesAndSizes<pelmark::PelmarkCleanPreamp> ("clean", [] (auto& b) { b.setGain (5.0f); });
}
