/*
 * Checks the small audio blocks: gain ramps, the dry/wet mix, parameter polling, buffer copies,
 * filter banks, dynamics and biquad cascades. Simple blocks get constant signals, so their output
 * can be read directly as a gain. Filters and dynamics run beside a reference, either JUCE's
 * processor or a plainer route through the same arithmetic, on copies of one input, and must match
 * exactly. Both sides therefore need the same designs, resets and block cuts in the same order,
 * because state carries over between blocks. Some steps also run under an allocation counter that
 * must stay at zero.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/tests/DspTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

using nimbral::test::ScopedAllocationCounter;

namespace
{
// A buffer of 1.0 turns each output sample into the gain that was applied to it, so expected
// values can be written as plain gains.
juce::AudioBuffer<float> ones (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, samples);
    return b;
}
}

TEST (BlockGainRamp, RampsFromStoredGainAndStoresTarget)
{
    // Sample k of n gets stored + (target - stored) * k / n. From 0.5 to 1.0 over 4 samples, k = 1
    // gives 0.5 + 0.5 / 4 = 0.625 and the last sample 0.875. The target itself is not reached
    // inside the block; it is the first value of the next one.
    struct Case { float stored, target; std::vector<float> expected; };
    const Case cases[] {
        { 0.5f, 1.0f, { 0.5f, 0.625f, 0.75f, 0.875f } },
        { 1.0f, 0.0f, { 1.0f, 0.75f, 0.5f, 0.25f } },
        { 0.5f, 0.5f, { 0.5f, 0.5f, 0.5f, 0.5f } },   // unchanged: a plain multiply
        { 1.0f, 1.0f, { 1.0f, 1.0f, 1.0f, 1.0f } },   // unchanged unity: untouched
    };

    for (const auto& c : cases)
    {
        auto b = ones (2, 4);
        // The call writes the target back into this variable, so the constant case needs a local
        // copy.
        auto stored = c.stored;
        applyBlockGainRamp (juce::dsp::AudioBlock<float> (b), c.target, stored);
        EXPECT_EQ (stored, c.target);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ (b.getSample (ch, k), c.expected[(size_t) k]) << c.stored << " -> " << c.target;
    }

    // The next block with the same target continues at the target.
    auto b = ones (1, 4);
    // The stored gain is the only link between the two blocks. Were it left at 0.5, the second
    // block would ramp again and its first sample would be 0.5 instead of 1.0.
    float stored = 0.5f;
    applyBlockGainRamp (juce::dsp::AudioBlock<float> (b), 1.0f, stored);
    auto next = ones (1, 4);
    applyBlockGainRamp (juce::dsp::AudioBlock<float> (next), 1.0f, stored);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (next.getSample (0, k), 1.0f);
}

TEST (BlockGainDecibels, ScalesOrSilences)
{
    // The gain is 10^(dB / 20), so 6 dB gives 10^0.3 = 1.9952623. At -100 dB that formula would
    // give 0.00001, which the tolerance of 0.000001 tells apart from 0: the floor has to be true
    // silence, not just a very small gain.
    const std::pair<float, float> cases[] { { 0.0f, 1.0f }, { 6.0f, 1.9952623f }, { -20.0f, 0.1f }, { -100.0f, 0.0f }, { -150.0f, 0.0f } };

    for (auto [db, gain] : cases)
    {
        auto b = ones (2, 8);
        applyBlockGainDecibels (juce::dsp::AudioBlock<float> (b), db);
        EXPECT_NEAR (b.getSample (1, 7), gain, 1.0e-6f) << db;
    }
}

TEST (DryWetMixer, ZeroMixKeepsDryAndLaterMixRampsFromLastWetGain)
{
    DryWetMixer mixer;
    // This sets the gains the next ramp starts from as well as the mix, which is why the first
    // block is flat at 1.0 from sample 0.
    mixer.setMixWithoutRamp (0.5f);

    auto dry = ones (2, 4), wet = ones (2, 4);
    mixer.process (dry, wet);            // no ramp: 0.5 + 0.5
    EXPECT_FLOAT_EQ (dry.getSample (1, 0), 1.0f);

    mixer.mix = 0.0f;
    // The mixer leaves its result in the dry buffer, so the buffer is refilled before the next
    // call. With a mix of 0, sample 3 must be exactly 1.0; a dry ramp from 0.5 to 1.0 would have
    // reached only 0.875 there.
    dry = ones (2, 4);
    wet = ones (2, 4);
    mixer.process (dry, wet);
    EXPECT_EQ (dry.getSample (0, 3), 1.0f);
    EXPECT_EQ (mixer.lastWetGain, 0.5f);

    // Back to 1.0: the wet ramp starts at the last wet gain used (0.5), not at 0.
    mixer.mix = 1.0f;
    // With the dry signal silent, the output is the wet ramp alone.
    dry.clear();
    wet = ones (2, 4);
    mixer.process (dry, wet);
    const float wetRamp[] { 0.5f, 0.625f, 0.75f, 0.875f };
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (dry.getSample (1, k), wetRamp[k]);
    EXPECT_EQ (mixer.lastWetGain, 1.0f);
    EXPECT_EQ (mixer.lastDryGain, 0.0f);
}

TEST (ConnectedParameter, ReportsEachChangeOnce)
{
    // The parameter reads this atomic through the pointer given to connect, so the atomic must
    // outlive it. Connecting counts the current value as already seen, hence no change is reported
    // at first.
    std::atomic<float> raw { 0.25f };
    ConnectedParameter p;
    p.connect ("drive", &raw);
    EXPECT_EQ (p.get(), 0.25f);
    EXPECT_FALSE (p.hasChanged());

    raw = 0.75f;
    // Asking also marks the change as seen. Two places polling the same object would therefore
    // share one report, and the second would miss it.
    EXPECT_TRUE (p.hasChanged());
    EXPECT_EQ (p.get(), 0.75f);
    EXPECT_FALSE (p.hasChanged());

    ConnectedParameter unknown;
    // A parameter that was not found is a null pointer; polling it has to report no change rather
    // than read through it.
    unknown.connect ("missing", nullptr);
    EXPECT_FALSE (unknown.hasChanged());
}

TEST (BufferRoutines, CopyAddAndResize)
{
    juce::AudioBuffer<float> cleared (2, 8);
    // JUCE does not clear a buffer constructed with a size, so the silence has to be written
    // explicitly.
    cleared.clear();
    auto dest = ones (2, 8);
    copyFirstTwoChannels (dest, cleared);
    EXPECT_EQ (dest.getMagnitude (0, 8), 0.0f);

    // A mono source fills channel 0 and leaves no stale audio in channel 1.
    dest = ones (2, 8);
    auto mono = ones (1, 8);
    mono.applyGain (0.5f);
    copyFirstTwoChannels (dest, mono);
    EXPECT_EQ (dest.getSample (0, 7), 0.5f);
    EXPECT_EQ (dest.getMagnitude (1, 0, 8), 0.0f);

    // Channel 1 was just cleared by the mono copy, so samples 0 to 3 become 0 + 1 and sample 4
    // onwards stays 0.
    addFirstTwoChannels (dest, ones (2, 4));   // a shorter source adds over its length only
    EXPECT_EQ (dest.getSample (1, 3), 1.0f);
    EXPECT_EQ (dest.getSample (1, 4), 0.0f);

    juce::AudioBuffer<float> b;
    // The first sizing may allocate and stays outside the counted scope. Going down to 1 x 256 and
    // back up to 2 x 512 must reuse that memory, so shrinking may not give it back.
    resizeAndClearBuffer (b, 2, 512);
    {
        ScopedAllocationCounter counter;
        resizeAndClearBuffer (b, 1, 256);
        resizeAndClearBuffer (b, 2, 512);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_EQ (b.getNumChannels(), 2);
    EXPECT_EQ (b.getNumSamples(), 512);
}

TEST (FilterBank, DesignRulesAndSilentDefault)
{
    const auto spec = dsptest::spec (48000.0, 64);
    auto signal = dsptest::sine (2, 64, 48000.0, 1000.0);

    IIRFilterBank fresh;
    prepareIIRFilter (fresh, spec);
    auto b = signal;
    processIIRFilter (fresh, juce::dsp::AudioBlock<float> (b));
    EXPECT_EQ (b.getMagnitude (0, 64), 0.0f) << "never-set coefficients are silent";

    // The lambda returns the coefficients by value. The snapshot taken below thus stays as it was
    // when later calls write to the bank.
    auto coefficientsOf = [] (IIRFilterBank& bank) { return bank.state->coefficients; };

    // Above half the rate the frequency is half the rate.
    IIRFilterBank above, atNyquist;
    setIIRFilterCoefficients (above, IIRFilterType::lowShelf, 48000.0, 30000.0f, 6.0f, 0.7f);
    setIIRFilterCoefficients (atNyquist, IIRFilterType::lowShelf, 48000.0, 24000.0f, 6.0f, 0.7f);
    EXPECT_EQ (coefficientsOf (above), coefficientsOf (atNyquist));

    // -100 dB: a shelf's gain factor is 0 (numerator zero); a peak stays finite.
    IIRFilterBank shelf, peak;
    setIIRFilterCoefficients (shelf, IIRFilterType::lowShelf, 48000.0, 500.0f, -100.0f, 0.7f);
    // The usual peak formula divides by a term taken from the gain, so a gain of exactly 0 would
    // give infinities or NaN. A peak therefore needs a floor above zero, where a shelf can go to
    // 0.
    setIIRFilterCoefficients (peak, IIRFilterType::peak, 48000.0, 500.0f, -120.0f, 0.7f);
    // JUCE stores a second-order section as b0, b1, b2, a1, a2 with a0 divided out, so indices 0
    // to 2 are the numerator.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (coefficientsOf (shelf)[i], 0.0f);
    for (auto c : coefficientsOf (peak))
        EXPECT_TRUE (std::isfinite (c));

    // Ignored requests keep the old coefficients: rate below 1000 Hz, unknown type, bad Q.
    IIRFilterBank kept;
    setIIRFilterCoefficients (kept, IIRFilterType::peak, 48000.0, 1000.0f, 3.0f, 1.0f);
    const auto before = coefficientsOf (kept);
    // Each of these four requests has one bad argument and otherwise asks for a design unlike the
    // kept one, so accepting it would show up in the coefficients.
    setIIRFilterCoefficients (kept, IIRFilterType::peak, 800.0, 100.0f, -3.0f, 1.0f);
    setIIRFilterCoefficients (kept, 7, 48000.0, 100.0f, -3.0f, 1.0f);
    setIIRFilterCoefficients (kept, IIRFilterType::peak, 48000.0, 100.0f, -3.0f, 0.0f);
    // A NaN frequency compares false with both limits, so clamping to a range does not catch it;
    // it has to be refused on its own.
    setIIRFilterCoefficients (kept, IIRFilterType::highPass, 48000.0, std::nanf (""), 0.0f, 0.7f);
    EXPECT_EQ (coefficientsOf (kept), before);

    // Once prepared, new coefficients never allocate and reach every channel.
    IIRFilterBank live;
    prepareIIRFilter (live, spec);
    {
        ScopedAllocationCounter counter;
        setIIRFilterCoefficients (live, IIRFilterType::highShelf, 48000.0, 2000.0f, -6.0f, 0.7f);
        b = signal;
        processIIRFilter (live, juce::dsp::AudioBlock<float> (b));
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_GT (b.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_EQ (b.getSample (0, 40), b.getSample (1, 40));
}

namespace
{
// A bank beside the plain duplicator of JUCE's filters it must match, given the same designs.
struct FilterBankBesideJuce
{
    IIRFilterBank ours;
    IIRFilterDuplicator juces;
    // The channel count the duplicator was last prepared for; runJuces may not hand it more.
    size_t juceChannels = 0;

    void prepare (size_t channels)
    {
        const juce::dsp::ProcessSpec spec { 48000.0, 512, (juce::uint32) channels };
        prepareIIRFilter (ours, spec);
        // prepare also runs in the middle of a trial, when the duplicator still holds old states.
        // Both sides must start again from cleared states or the bits would differ.
        juces.reset();
        juces.prepare (spec);
        juceChannels = channels;
    }

    template <typename Design>
    void design (const Design& c)
    {
        *ours.state = c;
        *juces.state = c;
    }

    void runJuces (const juce::dsp::AudioBlock<float>& block)
    {
        // The duplicator has one filter per prepared channel. Prepared for 1 and given 3 channels,
        // it filters channel 0 and leaves the other two as they came; the comparison covers the
        // whole buffer, so the bank has to leave them alone too.
        auto b = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), juceChannels));
        juces.process (juce::dsp::ProcessContextReplacing<float> (b));
    }
};
}

TEST (FilterBank, GivesTheBitsOfJucesFiltersWhateverHappensBetweenBlocks)
{
    // Chains of banks run in one pass or one by one, over blocks of one to three channels and
    // odd lengths (none at all too), with designs, first-order designs, JUCE's all-zero default,
    // resets and new channel counts between blocks, at levels where the states snap to zero:
    // the output must be JUCE's filters' run one bank after another, bit for bit.
    const int lengths[] { 0, 1, 2, 3, 17, 64, 255, 256, 511 };
    const float levels[] { 0.5f, 1.0e-6f, 1.0e-9f, 0.0f };
    // With a fixed seed, the trial and block numbers in a failure message are enough to find the
    // same case again.
    juce::Random random (24);

    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE (testing::Message() << "trial " << trial);
        const auto count = 1 + random.nextInt (9);
        std::vector<std::unique_ptr<FilterBankBesideJuce>> banks;
        std::vector<IIRFilterBank*> chain;

        for (int k = 0; k < count; ++k)
        {
            banks.push_back (std::make_unique<FilterBankBesideJuce>());
            // In every third trial each bank draws its own count of 1 to 3, so one chain can mix
            // banks prepared for different channel counts. The other trials use 2 throughout.
            banks.back()->prepare ((size_t) (trial % 3 == 0 ? 1 + random.nextInt (3) : 2));
            // The chain keeps raw pointers into the banks. They stay valid while the vector grows
            // because each pair lives in its own heap object.
            chain.push_back (&banks.back()->ours);
        }

        for (int blockIndex = 0; blockIndex < 14; ++blockIndex)
        {
            for (auto& b : banks)
            {
                // Of 40 equally likely values, 0 to 11 set a new design, 12 to 14 a first-order
                // one at 960, 1040 or 1120 Hz, 15 the default, 16 a reset and 17 a new
                // preparation. The remaining 22 do nothing, so states often run on across blocks.
                const auto event = random.nextInt (40);
                if (event < 12)
                {
                    // The frequency is spread evenly by octave from 20 Hz to 20 kHz: a draw of 0.5
                    // gives 20 * 1000^0.5, about 632 Hz. Gain lies between -24 and 24 dB and Q
                    // between 0.1 and 5.1.
                    const auto design = designIIRCoefficients (random.nextInt (5), 48000.0,
                                                               20.0f * std::pow (1000.0f, random.nextFloat()),
                                                               -24.0f + 48.0f * random.nextFloat(), 0.1f + 5.0f * random.nextFloat());
                    if (design)
                        b->design (*design);
                }
                else if (event < 15)
                    b->design (juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (48000.0, 80.0f * (float) event));
                else if (event == 15)
                    b->design (juce::dsp::IIR::Coefficients<float>());
                else if (event == 16)
                {
                    b->ours.reset();
                    b->juces.reset();
                }
                else if (event == 17)
                    b->prepare ((size_t) (1 + random.nextInt (3)));
            }

            // Drawn independently of the prepared counts, so a block may have fewer or more
            // channels than a bank was prepared for.
            const auto channels = 1 + random.nextInt (3);
            const auto length = lengths[random.nextInt ((int) std::size (lengths))];
            auto ours = nimbral::test::makeNoise (channels, length, levels[random.nextInt ((int) std::size (levels))],
                                                  trial * 100 + blockIndex);
            auto expected = ours;

            const juce::dsp::AudioBlock<float> ourBlock (ours);
            // The route is chosen anew for each block, so the single pass and the separate calls
            // must leave the same states behind for the other to pick up.
            if (random.nextBool())
                processIIRFilters (ourBlock, chain.data(), count);
            else
                for (auto* bank : chain)
                    processIIRFilter (*bank, ourBlock);

            for (auto& b : banks)
                b->runJuces (juce::dsp::AudioBlock<float> (expected));

            ASSERT_TRUE (nimbral::test::sameBits (ours, expected)) << "block " << blockIndex << ", " << channels
                                                                   << " channels, " << length << " samples";
        }
    }
}

TEST (FilterBank, ItsOwnProcessResetAndPrepareAreTheDuplicators)
{
    // Through the bank's own members, in place, into another block or bypassed (the states
    // move on, the signal passes), exactly as the duplicator's.
    const auto design = designIIRCoefficients (IIRFilterType::peak, 48000.0, 900.0f, 9.0f, 2.0f);
    ASSERT_TRUE (design);

    IIRFilterBank ours;
    IIRFilterDuplicator juces;
    // The cast gives both entries the same pointer type. The design is written into the existing
    // state object rather than replacing it, before step 0 prepares the filters.
    for (auto* d : { static_cast<IIRFilterDuplicator*> (&ours), &juces })
        *d->state = *design;

    const auto input = nimbral::test::makeNoise (3, 300, 0.5f, 9);
    // These start with undefined contents and are compared over all three channels. Step 1 writes
    // all three before the first comparison; from step 5 on, channel 2 still holds the output of
    // step 3.
    juce::AudioBuffer<float> ourOut (3, 300), juceOut (3, 300);

    // Even steps work in place and odd steps write to the target buffers. Step 0 prepares three
    // channels, step 2 is bypassed in place, step 3 resets, step 5 prepares again for two channels
    // and step 7 is bypassed into the target.
    for (int step = 0; step < 8; ++step)
    {
        SCOPED_TRACE (testing::Message() << "step " << step);
        if (step == 0 || step == 5)
        {
            const juce::dsp::ProcessSpec spec { 48000.0, 512, step == 0 ? 3u : 2u };
            ours.prepare (spec);
            juces.prepare (spec);
        }
        if (step == 3)
        {
            ours.reset();
            juces.reset();
        }

        const auto channels = step >= 5 ? 2 : 3;
        // Processing in place overwrites its input, so each step starts from fresh, identical
        // copies.
        auto ourIn = input, juceIn = input;
        juce::dsp::AudioBlock<float> ourBlock (ourIn), juceBlock (juceIn);
        ourBlock = ourBlock.getSubsetChannelBlock (0, (size_t) channels);
        juceBlock = juceBlock.getSubsetChannelBlock (0, (size_t) channels);

        if (step % 2 == 0)
        {
            juce::dsp::ProcessContextReplacing<float> ourContext (ourBlock), juceContext (juceBlock);
            ourContext.isBypassed = juceContext.isBypassed = step == 2;
            ours.process (ourContext);
            juces.process (juceContext);
            ASSERT_TRUE (nimbral::test::sameBits (ourIn, juceIn));
        }
        else
        {
            juce::dsp::AudioBlock<float> ourTarget (ourOut), juceTarget (juceOut);
            ourTarget = ourTarget.getSubsetChannelBlock (0, (size_t) channels);
            juceTarget = juceTarget.getSubsetChannelBlock (0, (size_t) channels);
            juce::dsp::ProcessContextNonReplacing<float> ourContext (ourBlock, ourTarget), juceContext (juceBlock, juceTarget);
            ourContext.isBypassed = juceContext.isBypassed = step == 7;
            ours.process (ourContext);
            juces.process (juceContext);
            ASSERT_TRUE (nimbral::test::sameBits (ourOut, juceOut));
        }
    }
}

// The compressor and the gate must give what JUCE's give, to the bit, whatever the
// settings, channel count and block lengths (pieces longer and shorter than their inner
// chunks), including settings changed between blocks and a reset.
template <typename Ours, typename Juces>
void expectSameDynamics (float threshold, float ratio, float attack, float release, float thresholdChange)
{
    for (const int channels : { 1, 2 })
        for (const int block : { 1, 63, 256, 1000 })
        {
            SCOPED_TRACE (testing::Message() << "threshold " << threshold << ", ratio " << ratio << ", "
                                             << channels << " ch, block " << block);
            Ours ours;
            Juces juces;
            const juce::dsp::ProcessSpec spec { 44100.0, (juce::uint32) block, (juce::uint32) channels };

            const auto set = [&] (auto& d, float t, float rel)
            {
                d.setThreshold (t);
                d.setRatio (ratio);
                d.setAttack (attack);
                d.setRelease (rel);
            };
            // Settings go in before prepare supplies the 44100 Hz rate, so attack and release
            // times given early have to take effect at the rate that comes later.
            set (ours, threshold, release);
            set (juces, threshold, release);
            ours.prepare (spec);
            juces.prepare (spec);

            // A loud pluck decaying into quiet noise, then silence.
            auto a = nimbral::test::makePluck (channels, 6000, 44100.0, 110.0, 0.9f);
            // The noise goes into channel 0 only and stops after 5000 of the 6000 samples.
            a.addFrom (0, 0, nimbral::test::makeNoise (1, 5000, 0.002f), 0, 0, 5000);
            auto b = a;
            const auto input = a;

            // Only whole blocks are run. With 256 samples that is 23 blocks, or 5888 samples; the
            // last 112 stay unprocessed in both buffers and compare equal.
            for (int start = 0; start + block <= a.getNumSamples(); start += block)
            {
                // True for one block only, the first to start at or after sample 3000. With blocks
                // of 256 that is sample 3072, since the previous block started at 2816. The reset
                // below finds its block the same way.
                if (start >= 3000 && start - block < 3000)
                {
                    set (ours, threshold + thresholdChange, release * 0.5f);
                    set (juces, threshold + thresholdChange, release * 0.5f);
                }
                if (start >= 4500 && start - block < 4500)
                {
                    ours.reset();
                    juces.reset();
                }

                juce::dsp::AudioBlock<float> oursBlock (a), jucesBlock (b);
                auto p = oursBlock.getSubBlock ((size_t) start, (size_t) block);
                auto q = jucesBlock.getSubBlock ((size_t) start, (size_t) block);
                // The counter is made after the block views and read before JUCE's processor runs,
                // so it covers our process call alone.
                ScopedAllocationCounter counter;
                ours.process (juce::dsp::ProcessContextReplacing<float> (p));
                EXPECT_EQ (counter.count(), 0u);
                juces.process (juce::dsp::ProcessContextReplacing<float> (q));
            }

            bool changed = false;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                {
                    // A failed ASSERT leaves only this helper; the calling test goes on with its
                    // next settings.
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
                    changed = changed || b.getSample (ch, i) != input.getSample (ch, i);
                }
            // Two processors that both did nothing would match perfectly, so at least one sample
            // has to differ from the input.
            EXPECT_TRUE (changed);
        }
}

TEST (PeakCompressor, MatchesJuceCompressorSampleForSample)
{
    struct Settings { float threshold, ratio, attack, release; };
    const Settings cases[] {
        { -10.0f, 4.0f, 2.0f, 200.0f },     // gentle, long release
        { 0.0f, 1000.0f, 0.001f, 200.0f },  // a limiter's brick wall, attack at the limit
        { -3.0f, 20.0f, 0.0f, 50.0f },      // no attack at all
        { 3.0f, 10.0f, 20.0f, 100.0f },     // above full scale: untouched until lowered
    };

    // The change of -12 dB takes the last case from 3 dB to -9 dB, below full scale, so it too
    // gets something to compress.
    for (const auto& c : cases)
        expectSameDynamics<PeakCompressor, juce::dsp::Compressor<float>> (c.threshold, c.ratio, c.attack, c.release, -12.0f);
}

TEST (RmsNoiseGate, MatchesJuceNoiseGateSampleForSample)
{
    struct Settings { float threshold, ratio, attack, release; };
    const Settings cases[] {
        { -60.0f, 50.0f, 1.0f, 100.0f },   // a guitar gate
        { -30.0f, 2.0f, 0.0f, 20.0f },     // soft expansion, no attack
        { -100.0f, 10.0f, 5.0f, 300.0f },  // below the noise: open until raised
    };

    // Raising the threshold by 70 dB takes the last case from -100 to -30 dB, which gives the gate
    // something to close on.
    for (const auto& c : cases)
        expectSameDynamics<RmsNoiseGate, juce::dsp::NoiseGate<float>> (c.threshold, c.ratio, c.attack, c.release, 70.0f);
}

TEST (BiquadCascade, TwoChannelsTogetherGiveTheBitsOfEachChannelAlone)
{
    // The stereo pass runs both channels in one loop; each must come out exactly as the
    // one-channel pass gives it, across blocks and a design change that keeps the states.
    namespace F = IIRFilterType;
    // Sections sit at 300, 600 and 900 Hz for a shift of 1, and at 750, 1500 and 2250 Hz for 2.5.
    const auto design = [] (BiquadCascade<3>& c, float shift)
    {
        const int types[] { F::highPass, F::peak, F::lowPass };
        for (size_t k = 0; k < 3; ++k)
            c.setSection (k, *designIIRCoefficients (types[k], 48000.0, shift * 300.0f * (float) (k + 1), -5.0f, 0.9f));
    };

    BiquadCascade<3> stereo, left, right;
    stereo.prepare (2);
    left.prepare (1);
    right.prepare (1);
    auto both = nimbral::test::makeNoise (2, 3000, 0.5f, 21);
    juce::AudioBuffer<float> l (1, 3000), r (1, 3000);
    // The channels are copied out before the loop, because the stereo cascade overwrites its
    // input.
    l.copyFrom (0, 0, both, 0, 0, 3000);
    r.copyFrom (0, 0, both, 1, 0, 3000);

    for (int start = 0; start < 3000; start += 300)
    {
        // All three cascades get their sections again before each of the ten blocks; the values
        // change once, at the sixth block, which starts at sample 1500.
        for (auto* c : { &stereo, &left, &right })
            design (*c, start < 1500 ? 1.0f : 2.5f);
        stereo.process (juce::dsp::AudioBlock<float> (both).getSubBlock ((size_t) start, 300));
        left.process (juce::dsp::AudioBlock<float> (l).getSubBlock ((size_t) start, 300));
        right.process (juce::dsp::AudioBlock<float> (r).getSubBlock ((size_t) start, 300));
    }

    for (int i = 0; i < 3000; ++i)
    {
        ASSERT_EQ (both.getSample (0, i), l.getSample (0, i)) << i;
        ASSERT_EQ (both.getSample (1, i), r.getSample (0, i)) << i;
    }
}

TEST (BiquadCascade, LongChainsKeepTheBitsForBlocksShorterAndLongerThanTheChain)
{
    // The stereo pass staggers the sections by one sample each, so blocks shorter than the
    // chain, and the first and last samples of any block, are where it can go wrong.
    namespace F = IIRFilterType;
    const int types[] { F::highPass, F::peak, F::lowShelf, F::lowPass, F::highShelf, F::peak };
    BiquadCascade<12> stereo, left, right;
    for (auto* c : { &stereo, &left, &right })
    {
        c->prepare (c == &stereo ? 2 : 1);
        // The six types come round twice, at 90 to 1080 Hz, with gains falling from 3 to -8 dB.
        // Different sections make a swapped or skipped one audible in the result.
        for (size_t k = 0; k < 12; ++k)
            c->setSection (k, *designIIRCoefficients (types[k % 6], 48000.0, 90.0f * (float) (k + 1), 3.0f - (float) k, 0.7f));
    }

    auto both = nimbral::test::makeNoise (2, 2000, 0.5f, 23);
    juce::AudioBuffer<float> l (1, 2000), r (1, 2000);
    l.copyFrom (0, 0, both, 0, 0, 2000);
    r.copyFrom (0, 0, both, 1, 0, 2000);

    int start = 0;
    // With section k running k samples behind the first, a block of 5 never has more than 5 of the
    // 12 sections at work at once. The lengths lie below, at and just above 12, include an empty
    // block, and return to short ones after long ones. They add up to 674, well inside the 2000
    // samples.
    for (int n : { 1, 2, 0, 5, 11, 12, 13, 64, 3, 300, 7, 256 })
    {
        stereo.process (juce::dsp::AudioBlock<float> (both).getSubBlock ((size_t) start, (size_t) n));
        left.process (juce::dsp::AudioBlock<float> (l).getSubBlock ((size_t) start, (size_t) n));
        right.process (juce::dsp::AudioBlock<float> (r).getSubBlock ((size_t) start, (size_t) n));
        start += n;
    }

    for (int i = 0; i < start; ++i)
    {
        ASSERT_EQ (both.getSample (0, i), l.getSample (0, i)) << i;
        ASSERT_EQ (both.getSample (1, i), r.getSample (0, i)) << i;
    }
    EXPECT_EQ (both.getSample (0, start), l.getSample (0, start));   // nothing written past the blocks
}

TEST (ProcessBiquads, OnePassGivesTheBitsOfEachFilterInTurn)
{
    // Any chain of up to eight filters, on one or two channels and across blocks, must come
    // out exactly as running the filters one after another with the scalar section step; a
    // filter without a design passes the signal and keeps no state.
    namespace F = IIRFilterType;
    const int types[] { F::highPass, F::peak, F::lowShelf, F::lowPass, F::highShelf, F::peak, F::highPass, F::lowPass };
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };

    for (int count = 1; count <= 8; ++count)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << count << " filters, " << channels << " channels");
            // Sized once and not grown afterwards, since the chain points straight at the
            // elements.
            std::vector<Biquad> filters ((size_t) count);
            std::vector<Biquad*> chain;
            for (int k = 0; k < count; ++k)
            {
                auto& f = filters[(size_t) k];
                prepareIIRFilter (f.bank, spec);
                if (k != 2)   // the third stays without a design
                    setIIRFilterCoefficients (f.bank, types[k], 48000.0, 150.0f * (float) (k + 1), 4.0f - (float) k, 0.8f);
                chain.push_back (&f);
            }

            auto ours = nimbral::test::makeNoise (channels, 3000, 0.5f, 30 + count);
            auto expected = ours;
            // The reference keeps its own state per filter and channel. It is declared outside the
            // block loop so that it runs on from one block to the next.
            std::vector<std::array<BiquadSectionState, 2>> states ((size_t) count);
            for (int start = 0; start < 3000; start += 700)
            {
                // Four blocks of 700 leave 200 samples for the last one.
                const int n = juce::jmin (700, 3000 - start);
                processBiquads (juce::dsp::AudioBlock<float> (ours).getSubBlock ((size_t) start, (size_t) n),
                                chain.data(), count);

                for (int k = 0; k < count; ++k)
                {
                    // The reference skips a filter that has no design or does not hold the five
                    // coefficients of a second-order section, which leaves the signal as it was.
                    const auto* design = filters[(size_t) k].bank.state.get();
                    if (design == nullptr || design->coefficients.size() != 5)
                        continue;
                    BiquadSectionCoefficients c;
                    std::copy (design->coefficients.begin(), design->coefficients.end(), c.begin());
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = start; i < start + n; ++i)
                            expected.setSample (ch, i, biquad_detail::tick (c, states[(size_t) k][(size_t) ch],
                                                                            expected.getSample (ch, i)));
                }
            }

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 3000; ++i)
                    ASSERT_EQ (ours.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
            // The filter without a design is the third, so it exists only in chains of three or
            // more.
            if (count > 2)
                EXPECT_EQ (filters[2].state[0], (BiquadSectionState {}));
        }
}
