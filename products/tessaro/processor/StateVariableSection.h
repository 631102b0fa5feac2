#pragma once

// A designed second-order section played as a trapezoidal state-variable filter, for the
// filters a player sweeps over their whole range while audio runs (the equaliser's bands).
//
// A direct form's two states hold the signal already multiplied by the old design's
// coefficients: when frequency, Q or type jump, the new design reads them as something else
// and each jump can add energy (a band jumping between 20 Hz and 20 kHz many times a second
// grows without bound). The state-variable form's states are the band-pass and low-pass
// integrators of the section's analogue prototype, which a new design continues from
// without a burst. For a steady design it has the direct form's transfer function: the
// design's b0, b1, b2, a1, a2 are mapped exactly (in double precision) onto the integrator
// gain g, the damping k and the mix of the high-, band- and low-pass outputs.
//
// Thread: the audio thread (no allocation); `reset` also where the processor prepares.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralFilterBank.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "products/tessaro/processor/SimdSupport.h"

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif
#if defined (__x86_64__)
 #include <immintrin.h>
#endif

namespace tessaro
{
class StateVariableSection
{
public:
    /** Takes the bank's current design when it differs from the one taken last. A design
        that is not a stable second-order section passes the signal. */
    void follow (const IIRFilterBank& bank) noexcept
    {
        const auto* design = bank.state.get();
        BiquadSectionCoefficients c { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        if (design != nullptr && design->coefficients.size() == 5)
            for (size_t i = 0; i < 5; ++i)
                c[i] = design->coefficients[(int) i];
        follow (c);
    }

    /** Takes a design (b0, b1, b2, a1, a2, divided by a0) when it differs from the one taken
        last; the states carry on. */
    void follow (const BiquadSectionCoefficients& c) noexcept
    {
        if (c != followed)
        {
            followed = c;
            map (c);
        }
    }

    void reset() noexcept   { state = {}; }

    /** A design as the section plays it: the analogue prototype's integrator gain g and
        damping k, and the weights of the input, band-pass and low-pass outputs. */
    struct Prototype
    {
        double g = 0.0, k = 0.0, input = 1.0, band = 0.0, low = 0.0;
    };

    /** The prototype of a design (b0, b1, b2, a1, a2, divided by a0), or nothing for one
        that is not a stable second-order section.

        H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) is the bilinear image of
        (m0 s^2 + m1 s + m2) / (s^2 + k s + 1) with s = (1 - z^-1) / (g (1 + z^-1)); the
        output is m0 hp + m1 bp + m2 lp, hp = input - k bp - lp. */
    static std::optional<Prototype> prototypeOf (const BiquadSectionCoefficients& c) noexcept
    {
        const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        const double plus = 1.0 + a1 + a2, minus = 1.0 - a1 + a2;

        if (! (plus > 0.0 && minus > 0.0 && a2 < 1.0 && a2 > -1.0))
            return std::nullopt;

        const double g = std::sqrt (plus / minus);
        const double k = 2.0 * (1.0 - a2) / (minus * g);
        const double m0 = (b0 - b1 + b2) / minus;
        const double m1 = 2.0 * (b0 - b2) / (minus * g);
        const double m2 = (b0 + b1 + b2) / plus;
        return Prototype { g, k, m0, m1 - k * m0, m2 - m0 };
    }

    /** Plays a prototype that is no design's own, such as a weighted mean of designs'
        prototypes (g above 0, k not below 0, as every design's). The states carry on: for
        any such g and k, one step of the recursion without input never lengthens the
        vector of the two states (it is the trapezoidal step of a passive prototype, in
        the same state coordinates for every g and k), however the prototype changes from
        one sample to the next. The next `follow` maps its design again. */
    void play (const Prototype& p) noexcept
    {
        followed[0] = std::numeric_limits<float>::quiet_NaN();   // equal to no design
        set (p);
    }

    /** Filters the first two channels of the block in place. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto n = block.getNumSamples();
        for (size_t ch = 0; ch < juce::jmin ((size_t) 2, block.getNumChannels()); ++ch)
        {
            auto* x = block.getChannelPointer (ch);
            float ic1 = state[ch][0], ic2 = state[ch][1];
            for (size_t i = 0; i < n; ++i)
            {
                const float v0 = x[i];
                const float v3 = v0 - ic2;
                const float v1 = s1 * ic1 + s2 * v3;
                const float v2 = ic2 + s2 * ic1 + s3 * v3;
                ic1 = 2.0f * v1 - ic1;
                ic2 = 2.0f * v2 - ic2;
                x[i] = mixInput * v0 + mixBand * v1 + mixLow * v2;
            }
            state[ch] = { ic1, ic2 };
        }
    }

    /** Runs the sections in series over the first two channels of the block, in place: the
        same result as each section's `process` in turn, but the sections are carried in one
        loop over the samples, so their recursions overlap: four sections as a pipeline, one
        in each lane of a vector (processFourPipelined), any other count with both channels
        in two lanes of a vector. Lanes round as the scalar arithmetic does. */
    template <size_t N>
    static void processSeries (std::array<StateVariableSection, N>& sections, const juce::dsp::AudioBlock<float>& block) noexcept
    {
        typedef float Lanes __attribute__ ((vector_size (16)));
        const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
        const auto n = block.getNumSamples();

        if (channels == 0)
            return;

#if defined (__SSE2__)
        if constexpr (N == 4)
        {
           #if defined (__x86_64__)
            if (channels == 2 && cpuHasAvx)
            {
                processFourPipelinedStereo (sections, block.getChannelPointer (0), block.getChannelPointer (1), n);
                return;
            }
           #endif
            for (size_t ch = 0; ch < channels; ++ch)
                processFourPipelined (sections, block.getChannelPointer (ch), n, ch);
            return;
        }
#endif

        std::array<std::array<Lanes, 6>, N> c;
        std::array<Lanes, N> ic1, ic2;
        for (size_t b = 0; b < N; ++b)
        {
            const auto& f = sections[b];
            c[b] = { Lanes {} + f.s1, Lanes {} + f.s2, Lanes {} + f.s3,
                     Lanes {} + f.mixInput, Lanes {} + f.mixBand, Lanes {} + f.mixLow };
            ic1[b] = Lanes { f.state[0][0], f.state[1][0], 0.0f, 0.0f };
            ic2[b] = Lanes { f.state[0][1], f.state[1][1], 0.0f, 0.0f };
        }

        float* left = block.getChannelPointer (0);
        float* right = channels > 1 ? block.getChannelPointer (1) : nullptr;

        for (size_t i = 0; i < n; ++i)
        {
            Lanes x { left[i], right != nullptr ? right[i] : 0.0f, 0.0f, 0.0f };
            for (size_t b = 0; b < N; ++b)
            {
                const Lanes v0 = x;
                const Lanes v3 = v0 - ic2[b];
                const Lanes v1 = c[b][0] * ic1[b] + c[b][1] * v3;
                const Lanes v2 = ic2[b] + c[b][1] * ic1[b] + c[b][2] * v3;
                ic1[b] = 2.0f * v1 - ic1[b];
                ic2[b] = 2.0f * v2 - ic2[b];
                x = c[b][3] * v0 + c[b][4] * v1 + c[b][5] * v2;
            }
            left[i] = x[0];
            if (right != nullptr)
                right[i] = x[1];
        }

        for (size_t b = 0; b < N; ++b)
            for (size_t ch = 0; ch < channels; ++ch)
                sections[b].state[ch] = { ic1[b][(int) ch], ic2[b][(int) ch] };
    }

private:
#if defined (__SSE2__)
    /** Four sections in series over one channel, one section in each lane of a vector: at
        step t lane 0 takes sample t and lane b the output lane b - 1 gave at the step
        before (sample t - b), so the four recursions advance together; lane 3 gives the
        series' output for sample t - 3. A lane with no sample of this block at a step (the
        first and last three steps) keeps its states. Each lane does the arithmetic of
        `process` in its order, so the bits are those of each section in turn. */
    static void processFourPipelined (std::array<StateVariableSection, 4>& sections, float* x, size_t n, size_t ch) noexcept
    {
        const auto lanesOf = [&sections] (float StateVariableSection::*member) noexcept
        {
            return _mm_setr_ps (sections[0].*member, sections[1].*member, sections[2].*member, sections[3].*member);
        };
        const __m128 s1 = lanesOf (&StateVariableSection::s1), s2 = lanesOf (&StateVariableSection::s2),
                     s3 = lanesOf (&StateVariableSection::s3), m0 = lanesOf (&StateVariableSection::mixInput),
                     m1 = lanesOf (&StateVariableSection::mixBand), m2 = lanesOf (&StateVariableSection::mixLow);
        const __m128 two = _mm_set1_ps (2.0f);
        __m128 ic1 = _mm_setr_ps (sections[0].state[ch][0], sections[1].state[ch][0], sections[2].state[ch][0],
                                  sections[3].state[ch][0]);
        __m128 ic2 = _mm_setr_ps (sections[0].state[ch][1], sections[1].state[ch][1], sections[2].state[ch][1],
                                  sections[3].state[ch][1]);
        __m128 out = _mm_setzero_ps();

        // One step; `active` has all bits set in the lanes that hold a sample.
        const auto step = [&] (float input, __m128 active, bool all) noexcept
        {
            const __m128 v0 = _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (out), 4)), _mm_set_ss (input));
            const __m128 v3 = _mm_sub_ps (v0, ic2);
            const __m128 v1 = _mm_add_ps (_mm_mul_ps (s1, ic1), _mm_mul_ps (s2, v3));
            const __m128 v2 = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (s2, ic1)), _mm_mul_ps (s3, v3));
            const __m128 next1 = _mm_sub_ps (_mm_mul_ps (two, v1), ic1);
            const __m128 next2 = _mm_sub_ps (_mm_mul_ps (two, v2), ic2);
            out = _mm_add_ps (_mm_add_ps (_mm_mul_ps (m0, v0), _mm_mul_ps (m1, v1)), _mm_mul_ps (m2, v2));
            if (all)
            {
                ic1 = next1;
                ic2 = next2;
            }
            else
            {
                ic1 = _mm_or_ps (_mm_and_ps (active, next1), _mm_andnot_ps (active, ic1));
                ic2 = _mm_or_ps (_mm_and_ps (active, next2), _mm_andnot_ps (active, ic2));
            }
        };
        const auto lastLane = [] (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); };
        // Lane b holds sample t - b when 0 <= t - b < n.
        const auto activeAt = [n] (size_t t) noexcept
        {
            const __m128i lanes = _mm_setr_epi32 (0, 1, 2, 3);
            const __m128i notYet = _mm_cmpgt_epi32 (lanes, _mm_set1_epi32 ((int) t));
            const __m128i stillIn = _mm_cmpgt_epi32 (lanes, _mm_set1_epi32 ((int) t - (int) n));
            return _mm_castsi128_ps (_mm_andnot_si128 (notYet, stillIn));
        };

        const size_t fill = juce::jmin ((size_t) 3, n);
        size_t t = 0;
        for (; t < fill; ++t)
            step (x[t], activeAt (t), false);
        for (; t < 3; ++t)
            step (0.0f, activeAt (t), false);
        for (; t < n; ++t)
        {
            step (x[t], _mm_setzero_ps(), true);
            x[t - 3] = lastLane (out);
        }
        for (; t < n + 3; ++t)
        {
            step (0.0f, activeAt (t), false);
            if (t >= 3)
                x[t - 3] = lastLane (out);
        }

        alignas (16) float c1[4], c2[4];
        _mm_store_ps (c1, ic1);
        _mm_store_ps (c2, ic2);
        for (size_t b = 0; b < 4; ++b)
            sections[b].state[ch] = { c1[b], c2[b] };
    }
#endif

#if defined (__x86_64__)
    /** processFourPipelined for two channels at once (AVX): the left channel's four
        sections in the low half of the vector, the right channel's in the high half. */
    __attribute__ ((target ("avx"))) static void processFourPipelinedStereo (std::array<StateVariableSection, 4>& sections,
                                                                             float* left, float* right, size_t n) noexcept
    {
        StereoPipeline p;
        p.s1 = stereoLanesOf (sections, &StateVariableSection::s1);
        p.s2 = stereoLanesOf (sections, &StateVariableSection::s2);
        p.s3 = stereoLanesOf (sections, &StateVariableSection::s3);
        p.m0 = stereoLanesOf (sections, &StateVariableSection::mixInput);
        p.m1 = stereoLanesOf (sections, &StateVariableSection::mixBand);
        p.m2 = stereoLanesOf (sections, &StateVariableSection::mixLow);
        p.ic1 = _mm256_setr_ps (sections[0].state[0][0], sections[1].state[0][0], sections[2].state[0][0], sections[3].state[0][0],
                                sections[0].state[1][0], sections[1].state[1][0], sections[2].state[1][0], sections[3].state[1][0]);
        p.ic2 = _mm256_setr_ps (sections[0].state[0][1], sections[1].state[0][1], sections[2].state[0][1], sections[3].state[0][1],
                                sections[0].state[1][1], sections[1].state[1][1], sections[2].state[1][1], sections[3].state[1][1]);
        p.out = _mm256_setzero_ps();

        const size_t fill = juce::jmin ((size_t) 3, n);
        size_t t = 0;
        for (; t < fill; ++t)
            stereoStep (p, left[t], right[t], stereoActiveAt (t, n), false);
        for (; t < 3; ++t)
            stereoStep (p, 0.0f, 0.0f, stereoActiveAt (t, n), false);
        for (; t < n; ++t)
        {
            stereoStep (p, left[t], right[t], _mm256_setzero_ps(), true);
            stereoEmit (p, left, right, t - 3);
        }
        for (; t < n + 3; ++t)
        {
            stereoStep (p, 0.0f, 0.0f, stereoActiveAt (t, n), false);
            if (t >= 3)
                stereoEmit (p, left, right, t - 3);
        }

        alignas (32) float c1[8], c2[8];
        _mm256_store_ps (c1, p.ic1);
        _mm256_store_ps (c2, p.ic2);
        for (size_t b = 0; b < 4; ++b)
            for (size_t ch = 0; ch < 2; ++ch)
                sections[b].state[ch] = { c1[4 * ch + b], c2[4 * ch + b] };
    }

    struct StereoPipeline
    {
        __m256 s1, s2, s3, m0, m1, m2, ic1, ic2, out;
    };

    __attribute__ ((target ("avx"))) static inline __m256 stereoLanesOf (const std::array<StateVariableSection, 4>& sections,
                                                                         float StateVariableSection::*member) noexcept
    {
        return _mm256_setr_ps (sections[0].*member, sections[1].*member, sections[2].*member, sections[3].*member,
                               sections[0].*member, sections[1].*member, sections[2].*member, sections[3].*member);
    }

    /** All bits set in the lanes whose section holds a sample at step t: 0 <= t - b < n. */
    __attribute__ ((target ("avx"))) static inline __m256 stereoActiveAt (size_t t, size_t n) noexcept
    {
        const __m256 sectionIndex = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f);
        const __m256 notYet = _mm256_cmp_ps (sectionIndex, _mm256_set1_ps ((float) t), _CMP_GT_OQ);
        const __m256 stillIn = _mm256_cmp_ps (sectionIndex, _mm256_set1_ps ((float) t - (float) n), _CMP_GT_OQ);
        return _mm256_andnot_ps (notYet, stillIn);
    }

    __attribute__ ((target ("avx"))) static inline void stereoStep (StereoPipeline& p, float l, float r, __m256 active, bool all) noexcept
    {
        const __m256 inputs = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set_ss (l)), _mm_set_ss (r), 1);
        const __m256 v0 = _mm256_blend_ps (_mm256_permute_ps (p.out, _MM_SHUFFLE (2, 1, 0, 0)), inputs, 0x11);
        const __m256 v3 = _mm256_sub_ps (v0, p.ic2);
        const __m256 v1 = _mm256_add_ps (_mm256_mul_ps (p.s1, p.ic1), _mm256_mul_ps (p.s2, v3));
        const __m256 v2 = _mm256_add_ps (_mm256_add_ps (p.ic2, _mm256_mul_ps (p.s2, p.ic1)), _mm256_mul_ps (p.s3, v3));
        const __m256 two = _mm256_set1_ps (2.0f);
        const __m256 next1 = _mm256_sub_ps (_mm256_mul_ps (two, v1), p.ic1);
        const __m256 next2 = _mm256_sub_ps (_mm256_mul_ps (two, v2), p.ic2);
        p.out = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (p.m0, v0), _mm256_mul_ps (p.m1, v1)), _mm256_mul_ps (p.m2, v2));
        if (all)
        {
            p.ic1 = next1;
            p.ic2 = next2;
        }
        else
        {
            p.ic1 = _mm256_or_ps (_mm256_and_ps (active, next1), _mm256_andnot_ps (active, p.ic1));
            p.ic2 = _mm256_or_ps (_mm256_and_ps (active, next2), _mm256_andnot_ps (active, p.ic2));
        }
    }

    /** Writes the series' outputs (the last section's lanes) as sample i of both channels. */
    __attribute__ ((target ("avx"))) static inline void stereoEmit (const StereoPipeline& p, float* left, float* right, size_t i) noexcept
    {
        const __m128 low = _mm256_castps256_ps128 (p.out), high = _mm256_extractf128_ps (p.out, 1);
        left[i] = _mm_cvtss_f32 (_mm_shuffle_ps (low, low, _MM_SHUFFLE (3, 3, 3, 3)));
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (high, high, _MM_SHUFFLE (3, 3, 3, 3)));
    }
#endif

    /** Sets the coefficients of the recursion from a prototype. */
    void set (const Prototype& p) noexcept
    {
        const double d = 1.0 / (1.0 + p.g * (p.g + p.k));
        s1 = (float) d;
        s2 = (float) (p.g * d);
        s3 = (float) (p.g * p.g * d);
        mixInput = (float) p.input;
        mixBand = (float) p.band;
        mixLow = (float) p.low;
    }

    void map (const BiquadSectionCoefficients& c) noexcept
    {
        if (const auto p = prototypeOf (c))
        {
            set (*p);
            return;
        }

        // Not a stable section (no design here gives one): a unit pass.
        s1 = s2 = s3 = 0.0f;
        mixInput = 1.0f;
        mixBand = mixLow = 0.0f;
    }

    BiquadSectionCoefficients followed { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    float mixInput = 1.0f, mixBand = 0.0f, mixLow = 0.0f;
    std::array<std::array<float, 2>, 2> state {};
};
}
