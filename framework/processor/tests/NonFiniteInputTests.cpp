/*
 * Puts one non-finite sample at a time into a two-channel block of finite ones and checks that
 * removeNonFiniteInput turns it into zero and leaves the bits of the other samples alone.
 */
#include <gtest/gtest.h>

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

#include <cstring>

TEST (NimbralLegacyUpdatedProcessor, NonFiniteInputBecomesZeroAndNothingElseMoves)
{
    // Every kind of NaN and infinity, one at a time at the start, middle and end of blocks
    // of several lengths, among the finite values nearest to them.
    const juce::uint32 nonFinite[] { 0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7f800001u,
                                     0xff800001u, 0x7fffffffu, 0xffffffffu, 0x7fbfffffu };
    // These include the largest finite values, one bit pattern below the infinities, as well as
    // the smallest denormal and negative zero.
    const juce::uint32 finite[] { 0x7f7fffffu, 0xff7fffffu, 0x00000001u, 0x80000000u, 0x3f800000u, 0x7f000000u, 0x00800000u };

    const auto asFloat = [] (juce::uint32 bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    };
    // Bits are compared because as floats -0 equals 0 and a NaN does not even equal itself.
    const auto bitsOf = [] (float f)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &f, sizeof (bits));
        return bits;
    };

    for (const int length : { 1, 7, 256 })
        for (const auto bad : nonFinite)
            for (const int at : { 0, length / 2, length - 1 })
            {
                juce::AudioBuffer<float> b (2, length);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                        b.setSample (ch, i, asFloat (finite[(size_t) (i + ch) % std::size (finite)]));
                // The copy is taken before the bad sample goes in, so it holds the expected finite
                // values.
                const auto before = b;
                b.setSample (1, at, asFloat (bad));

                NimbralLegacyUpdatedProcessor::removeNonFiniteInput (b, 2);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                    {
                        // The replacement must be positive zero, with all bits clear.
                        const auto expected = ch == 1 && i == at ? 0u : bitsOf (before.getSample (ch, i));
                        ASSERT_EQ (bitsOf (b.getSample (ch, i)), expected) << std::hex << bad << std::dec << " at " << at
                                                                          << " of " << length << ", channel " << ch;
                    }
            }
}
