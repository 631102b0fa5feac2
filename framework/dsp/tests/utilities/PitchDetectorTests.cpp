/*
 * Checks PitchDetector against synthetic tones whose pitch is known, and against input that must
 * give no pitch. Each tone test cuts a block of exactly bufferSize samples out of a generated
 * signal, sets the detector's sampleRate and compares the return value of detectPitch, where -1
 * stands for no pitch. Detectors are reused from one block to the next, so the expectations also
 * cover whatever state carries over between calls.
 */
#include <gtest/gtest.h>

#include "framework/dsp/utilities/PitchDetector.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <limits>

using namespace nimbral;
using namespace nimbral::test;

namespace
{
// Signed distance in cents, 1200 to the octave: 880 against 440 gives 1200, and one cent at 440 Hz
// is about 0.25 Hz. Both arguments must be positive for the logarithm to be finite.
double centsBetween (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

enum class Tone { sine, pluck };

// How the samples reach the detector: consecutive at the detector's rate, or every second
// sample at the device rate as the tuner feed hands them over (which reads twice the pitch).
enum class Feed { direct, tunerHalfRate };

// Generates offset extra samples and then reads from offset on, so the block starts at another
// phase and, for a pluck, later in the decay. With step 2 the signal is twice as long; the last
// index read, offset + 2 * (bufferSize - 1), still lies inside it.
std::vector<float> analysisBlock (Tone tone, Feed feed, double rate, double frequency, int offset)
{
    const int step = feed == Feed::direct ? 1 : 2;
    const int length = offset + step * PitchDetector::bufferSize;
    const auto signal = tone == Tone::sine ? makeSine (1, length, rate, frequency)
                                           : makePluck (1, length, rate, frequency);
    std::vector<float> block ((size_t) PitchDetector::bufferSize);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = signal.getSample (0, offset + step * (int) i);
    return block;
}

struct PitchCase
{
    // The pitch as played, at the device rate; for tunerHalfRate the detector is expected to read
    // double this value.
    double frequency;
    Tone tone;
    Feed feed;
};

const char* name (Tone t) { return t == Tone::sine ? "sine" : "pluck"; }
const char* name (Feed f) { return f == Feed::direct ? "direct" : "tuner half-rate"; }
}

// Bass low B to the 24th fret of the high E string, within a cent at both device rates.
TEST (PitchDetector, FindsPitchOfSineAndPluckedTonesWithinOneCent)
{
    const PitchCase cases[] = {
        // Consecutive samples: above the 42 Hz floor; a decaying harmonic tone needs about
        // two periods in the block.
        { 43.65, Tone::sine, Feed::direct },
        { 55.0, Tone::sine, Feed::direct },     { 55.0, Tone::pluck, Feed::direct },
        { 82.41, Tone::sine, Feed::direct },    { 82.41, Tone::pluck, Feed::direct },
        { 110.0, Tone::pluck, Feed::direct },   { 146.83, Tone::pluck, Feed::direct },
        { 196.0, Tone::sine, Feed::direct },    { 246.94, Tone::pluck, Feed::direct },
        { 329.63, Tone::sine, Feed::direct },   { 329.63, Tone::pluck, Feed::direct },
        { 440.0, Tone::sine, Feed::direct },    { 659.26, Tone::pluck, Feed::direct },
        { 880.0, Tone::sine, Feed::direct },    { 880.0, Tone::pluck, Feed::direct },
        { 1046.5, Tone::pluck, Feed::direct },  { 1300.0, Tone::sine, Feed::direct },
        { 1318.5, Tone::sine, Feed::direct },   { 1318.5, Tone::pluck, Feed::direct },
        // The tuner feed: bass strings below the floor still read (as twice their pitch).
        { 30.87, Tone::sine, Feed::tunerHalfRate },  { 40.0, Tone::sine, Feed::tunerHalfRate },
        { 40.0, Tone::pluck, Feed::tunerHalfRate },  { 41.2, Tone::pluck, Feed::tunerHalfRate },
        { 55.0, Tone::pluck, Feed::tunerHalfRate },  { 110.0, Tone::sine, Feed::tunerHalfRate },
        { 110.0, Tone::pluck, Feed::tunerHalfRate }, { 196.0, Tone::pluck, Feed::tunerHalfRate },
        { 329.63, Tone::pluck, Feed::tunerHalfRate }, { 659.26, Tone::pluck, Feed::tunerHalfRate },
        { 1000.0, Tone::sine, Feed::tunerHalfRate }, { 1300.0, Tone::sine, Feed::tunerHalfRate },
    };

    for (const double rate : { 44100.0, 48000.0 })
    {
        PitchDetector detector;
        // The detector is told the full device rate even for the half-rate feed, which is why
        // those cases read an octave high.
        detector.sampleRate = (float) rate;

        for (const auto& c : cases)
            for (const int offset : { 0, 777 })
            {
                const auto block = analysisBlock (c.tone, c.feed, rate, c.frequency, offset);
                // A 40 Hz tone with every second sample dropped completes its period in half as
                // many samples, so 80 Hz is expected.
                const double expected = c.feed == Feed::direct ? c.frequency : 2.0 * c.frequency;
                const float found = detector.detectPitch (block.data());

                SCOPED_TRACE (testing::Message() << rate << " Hz, " << c.frequency << " Hz " << name (c.tone)
                                                 << ", " << name (c.feed) << ", offset " << offset);
                // Has to come before the cents check, since a result of -1 would put a negative
                // number into the logarithm and yield NaN. As an ASSERT it also ends the whole
                // test at the first missing pitch.
                ASSERT_GT (found, 0.0f);
                EXPECT_LT (std::abs (centsBetween (found, expected)), 1.0) << "found " << found << " Hz";
            }
    }
}

// Every expectation here compares with exactly -1, so callers can rely on that one value for
// silence, unpitched, out-of-range and invalid input alike.
TEST (PitchDetector, ReturnsMinusOneWithoutPitch)
{
    PitchDetector detector;
    detector.sampleRate = 48000.0f;
    std::vector<float> block ((size_t) PitchDetector::bufferSize, 0.0f);

    EXPECT_EQ (detector.detectPitch (block.data()), -1.0f) << "silence";

    std::fill (block.begin(), block.end(), 0.25f);
    EXPECT_EQ (detector.detectPitch (block.data()), -1.0f) << "DC";

    // Fixed seeds keep the 24 noise blocks repeatable. The amplitudes run from nearly silent to
    // full scale, so noise must be rejected whatever its level.
    for (const juce::int64 seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
        for (const float amplitude : { 1.0e-4f, 0.5f, 1.0f })
        {
            const auto noise = makeNoise (1, PitchDetector::bufferSize, amplitude, seed);
            EXPECT_EQ (detector.detectPitch (noise.getReadPointer (0)), -1.0f) << "noise, seed " << seed << ", amplitude " << amplitude;
        }

    // Below the floor: 40 Hz seen at its own rate is not reported.
    const auto low = analysisBlock (Tone::sine, Feed::direct, 48000.0, 40.0, 0);
    // The pitch table expects the same tone to read as 80 Hz through tunerHalfRate, so the floor
    // applies to the pitch the detector sees, not the one played.
    EXPECT_EQ (detector.detectPitch (low.data()), -1.0f) << "40 Hz direct";

    // A 440 Hz sine is found in the pitch table, so the single bad sample is what must turn the
    // result into -1.
    auto broken = analysisBlock (Tone::sine, Feed::direct, 48000.0, 440.0, 0);
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (detector.detectPitch (broken.data()), -1.0f) << "NaN in the block";
    // Overwrites the NaN, leaving infinity as the only bad value in the block.
    broken[100] = std::numeric_limits<float>::infinity();
    EXPECT_EQ (detector.detectPitch (broken.data()), -1.0f) << "infinity in the block";

    EXPECT_EQ (detector.detectPitch (nullptr), -1.0f);
}

TEST (PitchDetector, RecoversAfterSilenceAndKeepsPeakOfLastEstimate)
{
    PitchDetector detector;
    detector.sampleRate = 44100.0f;
    std::vector<float> silence ((size_t) PitchDetector::bufferSize, 0.0f);
    const auto tone = analysisBlock (Tone::pluck, Feed::direct, 44100.0, 220.0, 0);

    EXPECT_EQ (detector.detectPitch (silence.data()), -1.0f);
    // A tolerance of 0.1 Hz at 220 Hz is about 0.8 cent, in line with the one-cent limit above.
    EXPECT_NEAR (detector.detectPitch (tone.data()), 220.0f, 0.1f);
    // Read before the next detectPitch call, so the value belongs to the tone and not to the
    // silence that follows.
    EXPECT_GT (detector.turningPointY, 0.9f);
    EXPECT_EQ (detector.detectPitch (silence.data()), -1.0f);
}
