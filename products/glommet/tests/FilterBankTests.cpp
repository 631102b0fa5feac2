/*
 * These tests check the filter bank from its designs to its sound. The design functions' results
 * are compared with a typed table and with worked numbers, and then the coefficients held by a
 * prepared or rendered processor are compared with ones JUCE computes from the same frequency, Q
 * and gain. The last test filters noise through a chain, through single sections and through
 * JUCE's own filters, and expects the same signal from all three.
 */
#include "products/glommet/tests/GlommetFixture.h"

using namespace glommet;

namespace
{
enum Type { HP = IIRFilterType::highPass, LP = IIRFilterType::lowPass, PK = IIRFilterType::peak, HS = IIRFilterType::highShelf };
// 1/√2, the Q at which a second-order low or high pass is maximally flat (Butterworth).
constexpr float bw = 0.70710678f;

struct FilterRow
{
    // Held as an int so that -1 can stand beside the enum's values; a negative type means the
    // other three fields are not compared.
    int type;
    float frequency, q, gainDb;
};

// The bank at 44100 Hz (h = 22040 Hz), typed from the product's filter list; the rows
// that follow the parameters are left out (nullopt-like: type -1).
const FilterRow at44100[51] {
    { HP, 35, bw, 0 }, { HP, 35, bw, 0 }, { HP, 100, bw, 0 }, { HP, 100, bw, 0 },
    { -1, 0, 0, 0 }, { -1, 0, 0, 0 }, { -1, 0, 0, 0 },
    { LP, 18000, 0.2f, 0 }, { HP, 40, 0.1f, 0 },
    { -1, 0, 0, 0 }, { -1, 0, 0, 0 }, { -1, 0, 0, 0 }, { -1, 0, 0, 0 }, { -1, 0, 0, 0 }, { -1, 0, 0, 0 },
    { LP, 900, bw, 0 }, { HP, 1000, bw, 0 }, { LP, 1800, bw, 0 }, { HP, 2000, bw, 0 },
    { LP, 3600, bw, 0 }, { HP, 4000, bw, 0 }, { LP, 10000, bw, 0 }, { HP, 12000, bw, 0 },
    { LP, 900, bw, 0 }, { HP, 1000, bw, 0 }, { LP, 1800, bw, 0 }, { HP, 2000, bw, 0 },
    { LP, 3600, bw, 0 }, { HP, 4000, bw, 0 }, { LP, 10000, bw, 0 }, { HP, 12000, bw, 0 },
    { LP, 350, bw, 0 }, { HP, 400, bw, 0 }, { LP, 1500, bw, 0 }, { HP, 2000, bw, 0 },
    { LP, 350, bw, 0 }, { HP, 400, bw, 0 }, { LP, 1500, bw, 0 }, { HP, 2000, bw, 0 },
    { PK, 500, 0.5f, -6 }, { PK, 3000, 0.7f, -12 }, { PK, 1500, 0.7f, 9 },
    { HS, 2100, 1, 6 }, { HS, 1600, 1, 9 }, { HS, 2000, 0.7f, 18 }, { HS, 2000, 0.7f, -12 },
    { HP, 200, bw, 0 }, { PK, 500, 0.7f, -12 }, { LP, 10000, 0.7f, 0 },
    { HS, 1000, 0.7f, -10 }, { HS, 3000, 0.7f, 10 },
};

// The gain is a linear factor here, not decibels as in FilterRow: -12 dB is passed as 10^-0.6,
// about 0.25. High and low passes ignore it.
juce::dsp::IIR::Coefficients<float> design (int type, double rate, float f, float q, float gainFactor)
{
    using D = juce::dsp::IIR::ArrayCoefficients<float>;
    // JUCE's array designs return six raw values; assigning them to Coefficients divides by a0 and
    // keeps five, the form in which the bank's coefficients are compared.
    juce::dsp::IIR::Coefficients<float> c;
    switch (type)
    {
        case HP: c = D::makeHighPass (rate, f, q); break;
        case LP: c = D::makeLowPass (rate, f, q); break;
        case PK: c = D::makePeakFilter (rate, f, q, gainFactor); break;
        default: c = D::makeHighShelf (rate, f, q, gainFactor); break;
    }
    return c;
}

// A failed ASSERT returns from this helper only, so the calling test carries on with its next
// check.
void expectCoefficients (const IIRFilterBank& bank, const juce::dsp::IIR::Coefficients<float>& expected)
{
    ASSERT_NE (bank.state, nullptr);
    const auto& actual = bank.state->coefficients;
    ASSERT_EQ (actual.size(), expected.coefficients.size());
    // The tolerance is absolute up to a magnitude of 1 and relative above it: a coefficient of
    // -1.9 may be off by 3.8e-5.
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected.coefficients[i], 2.0e-5f * juce::jmax (1.0f, std::abs (expected.coefficients[i]))) << i;
}
}

TEST (GlommetFilterBank, FixedDesignsAreTheProductsFilterList)
{
    // At this rate the highest frequency in the table, 18000 Hz, lies below h, so every fixed row
    // shows its unheld value.
    const auto bank = fixedFilterDesigns (44100.0f);

    for (int i = 0; i < filterBankSize; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = at44100[i];
        EXPECT_EQ (bank[(size_t) i].followsParameters, row.type < 0);
        if (row.type < 0)
            continue;
        EXPECT_EQ (bank[(size_t) i].type, row.type);
        EXPECT_FLOAT_EQ (bank[(size_t) i].frequency, row.frequency);
        EXPECT_NEAR (bank[(size_t) i].q, row.q, 1.0e-6f);
        EXPECT_FLOAT_EQ (bank[(size_t) i].gainDecibels, row.gainDb);
    }
}

TEST (GlommetFilterBank, FrequenciesNearNyquistAreHeldBelowIt)
{
    // h = rate / 2 - 10: 11015 Hz at 22050 Hz, 7990 Hz at 16000 Hz.
    const auto low = fixedFilterDesigns (22050.0f);
    EXPECT_FLOAT_EQ (low[7].frequency, 11015.0f);
    EXPECT_FLOAT_EQ (low[22].frequency, 11015.0f);
    // 10000 Hz is already below 11015 Hz, so the limit must leave it alone.
    EXPECT_FLOAT_EQ (low[21].frequency, 10000.0f);

    const auto lower = fixedFilterDesigns (16000.0f);
    // These are all the fixed rows above 7990 Hz: their listed frequencies are 10000, 12000 or
    // 18000 Hz.
    for (int i : { 7, 21, 22, 29, 30, 48 })
        EXPECT_FLOAT_EQ (lower[(size_t) i].frequency, 7990.0f) << i;

    // The processor designs its filters from these at prepare.
    test::PreparedProcessor p (22050.0, 256);
    expectCoefficients (p.processor.getFilter (7), design (LP, 22050.0, 11015.0f, 0.2f, 1.0f));
    expectCoefficients (p.processor.getFilter (40), design (PK, 22050.0, 3000.0f, 0.7f, std::pow (10.0f, -0.6f)));
}

TEST (GlommetFilterBank, CrossoverToneAndGlommetFiltersFollowTheParametersEveryBlock)
{
    const auto atZero = parameterFilterDesigns (0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (atZero.bassLowPass.frequency, 4.0f);
    EXPECT_FLOAT_EQ (atZero.trebleHighPass.frequency, 12.0f);

    // Both splits tested fit 0.8 × split + 4 for the low pass and 1.2 × split + 12 for the high
    // pass: 200 Hz gives 164 and 252, and a split of 0 still leaves both corners above 0 Hz.
    const auto d = parameterFilterDesigns (200.0f, -8.0f, 2.5f, 8.0f, 4.0f);
    EXPECT_EQ (d.bassLowPass.type, IIRFilterType::lowPass);
    EXPECT_FLOAT_EQ (d.bassLowPass.frequency, 164.0f);
    EXPECT_EQ (d.trebleHighPass.type, IIRFilterType::highPass);
    EXPECT_FLOAT_EQ (d.trebleHighPass.frequency, 252.0f);
    EXPECT_FLOAT_EQ (d.toneLow.gainDecibels, -8.0f);
    EXPECT_FLOAT_EQ (d.toneMid.frequency, 500.0f);
    EXPECT_FLOAT_EQ (d.toneHigh.frequency, 1200.0f);
    EXPECT_FLOAT_EQ (d.toneHigh.q, 1.0f);
    // Half the gain factor of -glommetGain and +glommetGain dB.
    EXPECT_NEAR (std::pow (10.0f, d.glommetPeak.gainDecibels / 20.0f), 0.5f * std::pow (10.0f, -4.0f / 20.0f), 1.0e-6f);
    // With 4 dB the shelf's factor is 0.5 × 1.585 = 0.79, about -2 dB, so even the raised side
    // stays below unity.
    EXPECT_NEAR (std::pow (10.0f, d.glommetShelf.gainDecibels / 20.0f), 0.5f * std::pow (10.0f, 4.0f / 20.0f), 1.0e-6f);
    EXPECT_FLOAT_EQ (d.glommetPeak.q, 0.7f);

    // The processor picks a new split up at its next block.
    test::PreparedProcessor p (48000.0, 64);
    test::setParameter (p.processor, "splitFrequency", 0.0f);
    test::setParameter (p.processor, "glommetGain", 10.0f);
    auto block = nimbral::test::makeNoise (2, 64);
    // Exactly one block is rendered, so the new values must reach the filters within it; the
    // coefficients are read only afterwards.
    test::render (p.processor, block, 64);
    expectCoefficients (p.processor.getFilter (4), design (LP, 48000.0, 4.0f, bw, 1.0f));
    expectCoefficients (p.processor.getFilter (5), design (LP, 48000.0, 4.0f, bw, 1.0f));
    expectCoefficients (p.processor.getFilter (6), design (HP, 48000.0, 12.0f, bw, 1.0f));
    expectCoefficients (p.processor.getFilter (12), design (PK, 48000.0, 500.0f, 0.7f, 0.5f * std::pow (10.0f, -0.5f)));
    expectCoefficients (p.processor.getFilter (14), design (HS, 48000.0, 2000.0f, 1.0f, 0.5f * std::pow (10.0f, 0.5f)));
}

TEST (GlommetFilterBank, SectionsFilterAsJuceDoesAndAChainAsTheSectionsInTurn)
{
    // Five filters of the bank at 48 kHz, over two blocks (the states carry over).
    std::array<IIRFilterBank, filterBankSize> bank;
    // Both runs share the bank's coefficients but need histories of their own, or one run would
    // disturb the other.
    std::array<SectionState, filterBankSize> chained {}, oneByOne {};
    // The positions are deliberately not ascending: a chain has to follow the order given, and
    // designs[k] belongs to positions[k].
    const std::array<int, 5> positions { 9, 3, 40, 22, 47 };
    const FilterRow designs[] { { PK, 100, 1.0f, 4 }, { HP, 100, bw, 0 }, { PK, 3000, 0.7f, -12 }, { HP, 12000, bw, 0 },
                          { PK, 500, 0.7f, -12 } };

    // A JUCE filter keeps the history of a single channel, so five sections in stereo take ten.
    std::array<juce::dsp::IIR::Filter<float>, 10> juceFilters;   // [position][channel]
    for (size_t k = 0; k < positions.size(); ++k)
    {
        auto& section = bank[(size_t) positions[k]];
        prepareIIRFilter (section, { 48000.0, 512, 2 });
        setIIRFilterCoefficients (section, designs[k].type, 48000.0, designs[k].frequency, designs[k].gainDb, designs[k].q);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // Copying the section's own coefficients leaves only the processing to differ, not the
            // design. The reset then sizes the history to the new order and clears it.
            juceFilters[k * 2 + ch].coefficients = new juce::dsp::IIR::Coefficients<float> (*section.state);
            juceFilters[k * 2 + ch].reset();
        }
    }

    auto input = nimbral::test::makeNoise (2, 1024, 0.5f, 4);
    auto chain = input, sections = input, reference = input;
    // The reference below runs through all 1024 samples without a break, so a state lost at sample
    // 512 would show as a difference.
    for (int start : { 0, 512 })
    {
        const auto block = [&] (juce::AudioBuffer<float>& b) { return juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, 512); };
        processSectionChain (bank, chained, positions, block (chain));
        for (size_t k = 0; k < positions.size(); ++k)
            processSection (bank[(size_t) positions[k]], oneByOne[(size_t) positions[k]], block (sections));
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
        {
            float x = reference.getSample (ch, i);
            for (size_t k = 0; k < positions.size(); ++k)
                x = juceFilters[k * 2 + (size_t) ch].processSample (x);
            reference.setSample (ch, i, x);
        }

    // Exactly zero, not merely close: the chain must do the same arithmetic in the same order as
    // the separate sections.
    EXPECT_EQ (test::maxDifference (chain, 0, sections, 0), 0.0f);
    EXPECT_EQ (test::maxDifference (chain, 1, sections, 1), 0.0f);
    // Guards against a chain that does nothing, since two untouched copies would also agree with
    // each other.
    EXPECT_GT (test::maxDifference (chain, 0, input, 0), 1.0e-2f);
    // The same filters as JUCE's, up to the order of one addition.
    EXPECT_LT (test::maxDifference (chain, 0, reference, 0), 1.0e-5f);
    EXPECT_LT (test::maxDifference (chain, 1, reference, 1), 1.0e-5f);
}
