/*
 * Holds NimbralReverb against two yardsticks: juce::Reverb run side by side on the same noise, and
 * its own tailSeconds estimate. The first test gives both reverbs equal copies, chunks and
 * settings, so their outputs can be compared sample by sample. The second plays a noise burst into
 * a wet-only room, then measures the peak of what still rings after the estimated tail and in the
 * last second.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralReverb.h"
#include "framework/dsp/NimbralTailTerms.h"
#include "tests/support/Signals.h"

#include <limits>

namespace
{
// Wet only, so once the input is silent a measured peak is pure reverberation. freezeMode keeps
// JUCE's default of 0, which lets the room decay.
juce::Reverb::Parameters roomOf (float size, float damping, float width = 1.0f)
{
    juce::Reverb::Parameters p;
    p.roomSize = size;
    p.damping = damping;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = width;
    return p;
}

/** The largest magnitude from `start` to the end of the signal. */
float peakFrom (const juce::AudioBuffer<float>& b, int start)
{
    // start has to lie inside the buffer, since the length searched is getNumSamples() - start. A
    // buffer without channels gives 0.
    float largest = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        largest = juce::jmax (largest, b.getMagnitude (ch, start, b.getNumSamples() - start));
    return largest;
}

/** Full-scale noise for `noiseSeconds`, then silence to `totalSeconds`. */
juce::AudioBuffer<float> burstThenSilence (int channels, double rate, double noiseSeconds, double totalSeconds)
{
    juce::AudioBuffer<float> b (channels, (int) (rate * totalSeconds));
    // A new AudioBuffer holds undefined samples and the noise covers only its start, so this clear
    // is what makes the rest silent. noiseSeconds must not exceed totalSeconds, or the copy would
    // run past the end.
    b.clear();
    const auto noise = nimbral::test::makeNoise (channels, (int) (rate * noiseSeconds), 1.0f, 3);
    for (int ch = 0; ch < channels; ++ch)
        b.copyFrom (ch, 0, noise, ch, 0, noise.getNumSamples());
    return b;
}
}

TEST (Reverb, SoundsAsJucesReverbWhileItPlays)
{
    // Only the rounding of JUCE's denormal guard (steps of about 7.5e-9) tells them apart.
    for (double rate : { 44100.0, 96000.0 })
        for (int channels : { 1, 2 })
        {
            auto ours = nimbral::test::makeNoise (channels, (int) rate, 0.5f, 11);
            auto juces = ours;

            NimbralReverb reverb;
            juce::Reverb reference;
            reverb.setSampleRate (rate);
            reference.setSampleRate (rate);

            // Size alternates from chunk to chunk and damping is 0.2 on every third, so the first
            // four chunks already meet all four pairs: 0.9/0.2, 0.3/0.7, 0.9/0.7, 0.3/0.2.
            for (int start = 0, part = 0; start < ours.getNumSamples(); start += 4096, ++part)
            {
                // Settings move as the render goes, so the glides run too.
                const auto p = roomOf (part % 2 == 0 ? 0.9f : 0.3f, part % 3 == 0 ? 0.2f : 0.7f, 0.5f);
                reverb.setParameters (p);
                reference.setParameters (p);

                const int n = juce::jmin (4096, ours.getNumSamples() - start);
                if (channels == 2)
                {
                    reverb.processStereo (ours.getWritePointer (0, start), ours.getWritePointer (1, start), n);
                    reference.processStereo (juces.getWritePointer (0, start), juces.getWritePointer (1, start), n);
                }
                else
                {
                    reverb.processMono (ours.getWritePointer (0, start), n);
                    reference.processMono (juces.getWritePointer (0, start), n);
                }
            }

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < ours.getNumSamples(); ++i)
                    ASSERT_NEAR (ours.getSample (ch, i), juces.getSample (ch, i), 1.0e-5f)
                        << rate << " Hz, " << channels << " channels, sample " << i;
        }
}

TEST (Reverb, FallsSilentFromItsTailOnAndKeepsFalling)
{
    struct Case
    {
        float size, damping;
    };
    const Case cases[] { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 0.0f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        constexpr double rate = 48000.0;
        const auto p = roomOf (c.size, c.damping);
        const auto tailSeconds = NimbralReverb::tailSeconds (p, tail::silenceDecibels);
        // An infinite or very long tail stops here, before it sizes the buffer; 40 s would already
        // mean 50.5 s of stereo.
        ASSERT_LT (tailSeconds, 40.0) << "size " << c.size;

        // Ten seconds past the tail, the slowest room has fallen 40 dB further.
        auto signal = burstThenSilence (2, rate, 0.5, 0.5 + tailSeconds + 10.0);
        NimbralReverb reverb;
        reverb.setSampleRate (rate);
        reverb.setParameters (p);
        juce::dsp::AudioBlock<float> block (signal);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));

        // The tail counts from the end of the noise at 0.5 s, not from the start of the signal.
        const int silentFrom = (int) ((0.5 + tailSeconds) * rate);
        EXPECT_LT (peakFrom (signal, silentFrom), 1.0e-6f) << "size " << c.size << ", damping " << c.damping;

        // Decaying still at the end, not held at a level: JUCE's guard keeps a large room
        // near 1e-6 for ever.
        EXPECT_LT (peakFrom (signal, signal.getNumSamples() - (int) rate), 1.0e-8f)
            << "size " << c.size << ", damping " << c.damping;
    }

    // A frozen room holds its sound, so no finite time fits. Infinity compares equal to itself, so
    // EXPECT_EQ works.
    auto frozen = roomOf (0.5f, 0.5f);
    frozen.freezeMode = 1.0f;
    EXPECT_EQ (NimbralReverb::tailSeconds (frozen, tail::silenceDecibels), std::numeric_limits<double>::infinity());
}
