#pragma once

// juce::dsp::Limiter, faster.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

/** juce::dsp::Limiter, sample for sample the same: a -10 dB 4:1 compressor (2 ms attack,
    200 ms release), then a 1000:1 compressor at the threshold (0.001 ms attack, the release
    set), then an output gain that brings the threshold back to 0 dBFS with the first stage's
    make-up (reached over 1 ms when the threshold moves after a reset), then a clip to -1..1.
    Every value is computed in JUCE's types and order; the first stage's make-up
    10^(10 (1 - 1/4) / 40) in double, rounded to float once (the same float the power gives
    in float), times the threshold's inverse gain in float. `processAndMeasureReduction`
    also reads the compressor stages' gain reduction, for a meter.

    Faster than JUCE's: both compressor stages of both channels run in one pass over the
    samples, the channels in two lanes of a vector (each lane rounds as JUCE's float
    arithmetic does); a stage's power function runs only where its envelope reaches the
    threshold, as JUCE's does.

    Real time: nothing here allocates. Blocks have at most two channels.
    Threads: the setters, `prepare`, `reset` and the processing calls on the audio thread between
    blocks, or while no block runs. */
class PeakLimiter
{
public:
    PeakLimiter() { update(); }

    void setThreshold (float decibels)
    {
        thresholdDecibels = decibels;
        update();
    }

    void setRelease (float milliseconds)
    {
        releaseTime = milliseconds;
        update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
        update();
        reset();
    }

    void reset() noexcept
    {
        firstEnvelope.fill (0.0f);
        secondEnvelope.fill (0.0f);
        outputVolume.reset (sampleRate, 0.001);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        run<false> (context);
    }

    /** As `process`, and returns the gain reduction of the two compressor stages over the
        block in dB: the peak of the first two channels before them minus their peak after
        them (before the output gain and the clip), each peak at least -100 dB, the
        difference at least 0. A bypassed block returns 0. */
    float processAndMeasureReduction (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        return run<true> (context);
    }

private:
    /** Peak magnitudes of the compressed channels before and after the stages. */
    struct Peaks
    {
        float before = 0.0f, after = 0.0f;
    };

    template <bool measured>
    float run (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        if (context.isBypassed)
            return 0.0f;

        const auto channels = juce::jmin (block.getNumChannels(), (size_t) 2);
        const auto n = block.getNumSamples();
        Peaks peaks;
        if (channels > 0)
            peaks = compress<measured> (block.getChannelPointer (0), channels > 1 ? block.getChannelPointer (1) : nullptr, n);

        block.multiplyBy (outputVolume);
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clip (block.getChannelPointer (ch), block.getChannelPointer (ch), -1.0f, 1.0f, (int) n);

        if constexpr (! measured)
            return 0.0f;
        return juce::jmax (0.0f, juce::Decibels::gainToDecibels (peaks.before, -100.0f)
                                     - juce::Decibels::gainToDecibels (peaks.after, -100.0f));
    }

    /** One juce::dsp::Compressor: its threshold, the threshold's inverse, 1 / ratio - 1,
        and its ballistics filter's attack and release coefficients. */
    struct Stage
    {
        float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 0.0f, attack = 0.0f, release = 0.0f;
    };

    Stage stageFor (float decibels, float ratio, float attackMs, float releaseMs) const noexcept
    {
        const auto coefficient = [this] (float timeMs)
        {
            return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / timeMs);
        };
        Stage s;
        s.threshold = juce::Decibels::decibelsToGain (decibels, -200.0f);
        s.thresholdInverse = 1.0f / s.threshold;
        s.exponent = 1.0f / ratio - 1.0f;
        s.attack = coefficient (attackMs);
        s.release = coefficient (releaseMs);
        return s;
    }

    void update()
    {
        first = stageFor (-10.0f, 4.0f, 2.0f, 200.0f);
        second = stageFor (thresholdDecibels, 1000.0f, 0.001f, releaseTime);

        const auto ratioInverse = 1.0 / 4.0;
        auto gain = (float) std::pow (10.0, 10.0 * (1.0 - ratioInverse) / 40.0);
        gain *= juce::Decibels::decibelsToGain (-thresholdDecibels, -100.0f);
        outputVolume.setTargetValue (gain);
    }

    /** One sample of one channel through one stage (JUCE's arithmetic). */
    static float compressSample (const Stage& s, float& y, float x) noexcept
    {
        const float level = std::abs (x);
        const float c = level > y ? s.attack : s.release;
        y = level + c * (y - level);
        return y < s.threshold ? x : std::pow (y * s.thresholdInverse, s.exponent) * x;
    }

    template <bool measured>
    Peaks compress (float* left, float* right, size_t n) noexcept
    {
#if defined (__SSE2__)
        if (right != nullptr)
            return compressLanes<true, measured> (left, right, n);
        return compressLanes<false, measured> (left, left, n);
#else
        Peaks peaks;
        float* channels[] { left, right };
        for (size_t ch = 0; ch < 2 && channels[ch] != nullptr; ++ch)
            for (size_t i = 0; i < n; ++i)
            {
                const auto x = channels[ch][i];
                const auto y = compressSample (second, secondEnvelope[ch], compressSample (first, firstEnvelope[ch], x));
                channels[ch][i] = y;
                if constexpr (measured)
                {
                    peaks.before = juce::jmax (peaks.before, std::abs (x));
                    peaks.after = juce::jmax (peaks.after, std::abs (y));
                }
            }
        return peaks;
#endif
    }

#if defined (__SSE2__)
    /** The stage's gain on the lanes (bit k: lane k) whose envelope reached the threshold;
        kept out of the sample loop, which rarely needs it. */
    [[gnu::noinline]] static __m128 applyGain (const Stage& s, __m128 y, __m128 x, int reached) noexcept
    {
        // Lanes 2 and 3 come back as zeros, which is what they hold.
        const auto lane1 = [] (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); };
        auto x0 = _mm_cvtss_f32 (x), x1 = lane1 (x);
        if (reached & 1)
            x0 = std::pow (_mm_cvtss_f32 (y) * s.thresholdInverse, s.exponent) * x0;
        if (reached & 2)
            x1 = std::pow (lane1 (y) * s.thresholdInverse, s.exponent) * x1;
        return _mm_unpacklo_ps (_mm_set_ss (x0), _mm_set_ss (x1));
    }

    /** Both stages over the block: lane 0 the left channel, lane 1 the right (stereo) or
        nothing. */
    template <bool stereo, bool measured>
    Peaks compressLanes (float* left, float* right, size_t n) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto lanesOf = [] (float a) noexcept { return _mm_setr_ps (a, a, 0.0f, 0.0f); };
        const __m128 at1 = lanesOf (first.attack), rl1 = lanesOf (first.release), thr1 = lanesOf (first.threshold);
        const __m128 at2 = lanesOf (second.attack), rl2 = lanesOf (second.release), thr2 = lanesOf (second.threshold);
        __m128 y1 = _mm_setr_ps (firstEnvelope[0], firstEnvelope[1], 0.0f, 0.0f);
        __m128 y2 = _mm_setr_ps (secondEnvelope[0], secondEnvelope[1], 0.0f, 0.0f);
        constexpr int lanes = stereo ? 3 : 1;
        __m128 peakBefore = _mm_setzero_ps(), peakAfter = _mm_setzero_ps();

        // The envelope follows |x|; where it is not below the threshold the lane's sample
        // takes the stage's gain.
        const auto follow = [absMask] (__m128 at, __m128 rl, __m128& y, __m128 x) noexcept
        {
            const __m128 level = _mm_and_ps (x, absMask);
            const __m128 attacking = _mm_cmpgt_ps (level, y);
            const __m128 c = _mm_or_ps (_mm_and_ps (attacking, at), _mm_andnot_ps (attacking, rl));
            y = _mm_add_ps (level, _mm_mul_ps (c, _mm_sub_ps (y, level)));
        };

        for (size_t i = 0; i < n; ++i)
        {
            __m128 x = stereo ? _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)) : _mm_load_ss (left + i);
            if constexpr (measured)
                peakBefore = _mm_max_ps (peakBefore, _mm_and_ps (x, absMask));
            follow (at1, rl1, y1, x);
            if (const int reached = _mm_movemask_ps (_mm_cmpnlt_ps (y1, thr1)) & lanes)
                x = applyGain (first, y1, x, reached);
            follow (at2, rl2, y2, x);
            if (const int reached = _mm_movemask_ps (_mm_cmpnlt_ps (y2, thr2)) & lanes)
                x = applyGain (second, y2, x, reached);
            if constexpr (measured)
                peakAfter = _mm_max_ps (peakAfter, _mm_and_ps (x, absMask));
            _mm_store_ss (left + i, x);
            if (stereo)
                _mm_store_ss (right + i, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        alignas (16) float e1[4], e2[4];
        _mm_store_ps (e1, y1);
        _mm_store_ps (e2, y2);
        firstEnvelope[0] = e1[0];
        secondEnvelope[0] = e2[0];
        if (stereo)
        {
            firstEnvelope[1] = e1[1];
            secondEnvelope[1] = e2[1];
        }

        Peaks peaks;
        if constexpr (measured)
        {
            // Lanes 2 and 3 hold zeros, which no magnitude is below.
            alignas (16) float b[4], a[4];
            _mm_store_ps (b, peakBefore);
            _mm_store_ps (a, peakAfter);
            peaks = { juce::jmax (b[0], b[1]), juce::jmax (a[0], a[1]) };
        }
        return peaks;
    }
#endif

    Stage first, second;
    std::array<float, 2> firstEnvelope {}, secondEnvelope {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
    double sampleRate = 44100.0, expFactor = -0.142;
    float thresholdDecibels = -10.0f, releaseTime = 100.0f;
};
