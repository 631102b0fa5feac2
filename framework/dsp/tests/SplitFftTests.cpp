#include <gtest/gtest.h>

#include "framework/dsp/NimbralSplitFft.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = value (random);
    return x;
}
}

// Against the transform's definition in double, at sizes that take every pass shape: radix-4
// passes only, a closing radix-2 pass, first passes too short for four butterflies at a time.
TEST (SplitRealFft, ForwardIsTheDiscreteFourierTransformOfTheRealSignal)
{
    for (int n : { 16, 32, 64, 128, 512, 2048 })
    {
        SCOPED_TRACE (n);
        const int half = n / 2;
        const auto x = noise (n, (unsigned) n);
        std::vector<float> re ((size_t) half + 1, 99.0f), im ((size_t) half + 1, 99.0f);
        SplitRealFft (n).forward (x.data(), re.data(), im.data());

        double worst = 0.0;
        for (int k = 0; k <= half; ++k)
        {
            double expectedRe = 0.0, expectedIm = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double angle = -2.0 * M_PI * (double) ((long long) k * i % n) / (double) n;
                expectedRe += x[(size_t) i] * std::cos (angle);
                expectedIm += x[(size_t) i] * std::sin (angle);
            }
            worst = std::max (worst, std::hypot (re[(size_t) k] - expectedRe, im[(size_t) k] - expectedIm));
        }

        // Single-precision rounding of sums of n values of size 1.
        EXPECT_LT (worst, 4.0e-7 * n);
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[(size_t) half], 0.0f);
    }
}

TEST (SplitRealFft, InverseOfForwardIsTheInputTimesTheSizeAndIgnoresTheRealBinsImaginaryParts)
{
    for (int n = 16; n <= 65536; n *= 2)
    {
        SCOPED_TRACE (n);
        const int half = n / 2;
        const auto x = noise (n, 7u);
        std::vector<float> re ((size_t) half + 1), im ((size_t) half + 1), back ((size_t) n);
        SplitRealFft fft (n);
        fft.forward (x.data(), re.data(), im.data());

        // A spectrum is only that of a real signal with im[0] = im[M] = 0; other values there
        // are ignored, as FFTW's inverse real transform ignores them.
        im[0] = 5.0f;
        im[(size_t) half] = -3.0f;
        fft.inverse (re.data(), im.data(), back.data());

        float worst = 0.0f;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (back[(size_t) i] / (float) n - x[(size_t) i]));
        EXPECT_LT (worst, 2.0e-6f);
    }
}

// A transform in pieces must be the whole transform to the bit at every size (several passes
// in a piece, one, passes cut by butterflies, passes cut by strides), its inputs given as two
// halves and only the second half of the inverse's output written.
TEST (SplitRealFft, TransformsInPiecesGiveTheBitsOfTheWholeTransforms)
{
    for (int n = 16; n <= 65536; n *= 2)
        for (int valuesPerPiece : { 1024, 4096, 65536 })
        {
            SCOPED_TRACE (testing::Message() << n << ", " << valuesPerPiece);
            const int half = n / 2;
            const auto x = noise (n, 3u);
            SplitRealFft fft (n, valuesPerPiece);
            std::vector<float> re ((size_t) half + 1), im ((size_t) half + 1), back ((size_t) n);
            fft.forward (x.data(), re.data(), im.data());
            fft.inverse (re.data(), im.data(), back.data());

            const std::vector<float> older (x.begin(), x.begin() + half), newer (x.begin() + half, x.end());
            std::vector<float> pieceRe ((size_t) half + 1, 99.0f), pieceIm ((size_t) half + 1, 99.0f);
            std::vector<float> secondHalf ((size_t) half + 1, 99.0f);
            SplitRealFft::Work work (fft);
            for (int piece = 0; piece < fft.getNumPieces(); ++piece)
                fft.forwardPiece (piece, older.data(), newer.data(), pieceRe.data(), pieceIm.data(), work);
            for (int piece = 0; piece < fft.getNumPieces(); ++piece)
                fft.inversePiece (piece, re.data(), im.data(), secondHalf.data(), work);

            EXPECT_EQ (pieceRe, re);
            EXPECT_EQ (pieceIm, im);
            EXPECT_TRUE (std::equal (back.begin() + half, back.end(), secondHalf.begin()));
            EXPECT_EQ (secondHalf[(size_t) half], 99.0f) << "nothing is written past the second half";
        }
}

TEST (SplitRealFft, TransformsOfOneSizeReadOneCopyOfTheirTablesWhichGoesWithTheLastOfThem)
{
    // The engines of K instances make transforms of the same sizes: they read one copy of the
    // tables, and a transform made once all others are gone computes the same bits.
    const auto x = noise (256, 5u);
    std::vector<float> sharedRe (129), sharedIm (129), aloneRe (129), aloneIm (129);
    const size_t before = SplitRealFft::numSharedTables();
    {
        SplitRealFft a (256), b (256), other (512);
        const SplitRealFft copy (a);
        EXPECT_TRUE (b.sharesTablesWith (a));
        EXPECT_TRUE (copy.sharesTablesWith (a));
        EXPECT_FALSE (other.sharesTablesWith (a));
        EXPECT_LE (SplitRealFft::numSharedTables(), before + 2);
        b.forward (x.data(), sharedRe.data(), sharedIm.data());
    }
    EXPECT_EQ (SplitRealFft::numSharedTables(), before);

    SplitRealFft alone (256);
    alone.forward (x.data(), aloneRe.data(), aloneIm.data());
    EXPECT_EQ (sharedRe, aloneRe);
    EXPECT_EQ (sharedIm, aloneIm);
}

TEST (SplitRealFft, RefusesSizesItCannotTransform)
{
    for (int n : { 0, 8, 48, 131072 })
        EXPECT_THROW (SplitRealFft { n }, std::invalid_argument) << n;
}
