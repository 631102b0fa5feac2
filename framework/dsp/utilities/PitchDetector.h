#pragma once

#include <atomic>
#include <vector>

namespace nimbral
{
/** Estimates the fundamental of a block by the McLeod pitch method: normalised square
    difference, one key maximum per positive region, parabolic interpolation, and the first
    key maximum within 7 % of the highest.

    Accuracy: within a cent for tones with two periods or more in the block. Parabolic
    interpolation loses a few cents on harmonic-rich tones whose upper harmonics come close
    to half the rate (a plucked note above about 700 Hz fed at half the device rate).

    Thread: whoever owns it (the tuner runs it on the message thread). O(N^2) per block,
    about 4 million multiply-adds for 2048 samples. Allocates nothing after construction.
*/
class PitchDetector
{
public:
    PitchDetector();

    /** Analyses bufferSize samples and returns the frequency in Hz (sampleRate divided by
        the detected period), or -1 when no pitch is found or it would be 42 Hz or lower. */
    float detectPitch (const float* samples);

    /** Samples one call analyses. */
    static constexpr int bufferSize = 2048;

    /** Rate of the samples handed to detectPitch; the owner sets it (a whole number) when
        it is prepared, possibly while the message thread is analysing. */
    std::atomic<float> sampleRate { 44100.0f };

    /** The interpolated peak of the key maximum last examined: lag in samples and height. */
    float turningPointX = 0.0f, turningPointY = 0.0f;

private:
    void computeNormalisedSquareDifference (const float* samples);
    void findKeyMaxima();

    std::vector<float> nsdf;
    std::vector<int> keyMaxima;
    std::vector<float> periodEstimates, amplitudeEstimates;
};
}
