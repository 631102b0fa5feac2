/*
 * Copies each filter's five coefficients and four state values into local arrays, runs a loop
 * compiled for that exact number of filters and channels, then copies the states back so that the
 * next block continues from them. Both public entry points end in the same function; below it,
 * dispatch turns the run-time count into a template argument and runAny picks the scalar loop or
 * the two-channel SSE loop. The two loops do the same arithmetic in the same order, so a change to
 * the recursion belongs in both.
 */
#include "products/tessaro/processor/BiquadCascade.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define TESSARO_BIQUAD_SSE 1
#else
 #define TESSARO_BIQUAD_SSE 0
#endif

namespace tessaro
{
namespace
{
// Sizes the local arrays and equals the highest case in dispatch. Raised here alone, the extra
// counts would reach the default branch there, which leaves the block unprocessed.
constexpr int maximumFilters = 8;

template <int Count, int Channels>
void run (const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5], float (&s)[maximumFilters][2][2]) noexcept
{
    const auto n = block.getNumSamples();
    float* x[2] = { block.getChannelPointer (0), Channels > 1 ? block.getChannelPointer (1) : nullptr };

    // Local copies cannot alias the sample pointers, so the compiler need not reload the state
    // after each sample is written.
    float s1[Count][Channels], s2[Count][Channels];
    for (int k = 0; k < Count; ++k)
        for (int ch = 0; ch < Channels; ++ch)
        {
            s1[k][ch] = s[k][ch][0];
            s2[k][ch] = s[k][ch][1];
        }

    for (size_t i = 0; i < n; ++i)
    {
        float v[Channels];
        for (int ch = 0; ch < Channels; ++ch)
            v[ch] = x[ch][i];

        // v hands filter k's output to filter k + 1 within the same sample, so array order is
        // series order.
        for (int k = 0; k < Count; ++k)
            for (int ch = 0; ch < Channels; ++ch)
            {
                const float in = v[ch];
                // The order matters: out takes s1 from the previous sample, and s1 takes s2 before
                // s2 is overwritten. Coefficients 0 to 2 weight the input, 3 and 4 the fed-back
                // output. With { 0.5, 0.5, 0, 0, 0 } and zero state, the inputs 1, 0 give 0.5,
                // 0.5.
                const float out = c[k][0] * in + s1[k][ch];
                s1[k][ch] = c[k][1] * in - c[k][3] * out + s2[k][ch];
                s2[k][ch] = c[k][2] * in - c[k][4] * out;
                v[ch] = out;
            }

        for (int ch = 0; ch < Channels; ++ch)
            x[ch][i] = v[ch];
    }

    for (int k = 0; k < Count; ++k)
        for (int ch = 0; ch < Channels; ++ch)
        {
            s[k][ch][0] = s1[k][ch];
            s[k][ch][1] = s2[k][ch];
        }
}

#if TESSARO_BIQUAD_SSE
/** Both channels in the two low lanes of one vector: one vector pass per filter and sample. */
template <int Count>
void runStereo (const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5],
                float (&s)[maximumFilters][2][2]) noexcept
{
    const auto n = block.getNumSamples();
    float* x0 = block.getChannelPointer (0);
    float* x1 = block.getChannelPointer (1);

    __m128 c0[Count], c1[Count], c2[Count], c3[Count], c4[Count], s1[Count], s2[Count];
    for (int k = 0; k < Count; ++k)
    {
        c0[k] = _mm_set1_ps (c[k][0]);
        c1[k] = _mm_set1_ps (c[k][1]);
        c2[k] = _mm_set1_ps (c[k][2]);
        c3[k] = _mm_set1_ps (c[k][3]);
        c4[k] = _mm_set1_ps (c[k][4]);
        // Lane 0 is channel 0 and lane 1 is channel 1. The upper lanes start at zero and are fed
        // zeros, so they add nothing.
        s1[k] = _mm_setr_ps (s[k][0][0], s[k][1][0], 0.0f, 0.0f);
        s2[k] = _mm_setr_ps (s[k][0][1], s[k][1][1], 0.0f, 0.0f);
    }

    for (size_t i = 0; i < n; ++i)
    {
        __m128 v = _mm_setr_ps (x0[i], x1[i], 0.0f, 0.0f);
        for (int k = 0; k < Count; ++k)
        {
            const __m128 out = _mm_add_ps (_mm_mul_ps (c0[k], v), s1[k]);
            s1[k] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c1[k], v), _mm_mul_ps (c3[k], out)), s2[k]);
            s2[k] = _mm_sub_ps (_mm_mul_ps (c2[k], v), _mm_mul_ps (c4[k], out));
            v = out;
        }
        // _mm_store_ps needs a 16-byte aligned address and writes four floats, though two are
        // used.
        alignas (16) float o[4];
        _mm_store_ps (o, v);
        x0[i] = o[0];
        x1[i] = o[1];
    }

    for (int k = 0; k < Count; ++k)
    {
        alignas (16) float a[4], b[4];
        _mm_store_ps (a, s1[k]);
        _mm_store_ps (b, s2[k]);
        s[k][0][0] = a[0];
        s[k][1][0] = a[1];
        s[k][0][1] = b[0];
        s[k][1][1] = b[1];
    }
}
#endif

template <int Count, int Channels>
void runAny (const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5],
             float (&s)[maximumFilters][2][2]) noexcept
{
#if TESSARO_BIQUAD_SSE
    // One channel must take the scalar loop, since runStereo also reads channel 1.
    if constexpr (Channels == 2)
    {
        runStereo<Count> (block, c, s);
        return;
    }
#endif
    run<Count, Channels> (block, c, s);
}

template <int Channels>
void dispatch (int count, const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5],
               float (&s)[maximumFilters][2][2]) noexcept
{
    switch (count)
    {
        case 1: runAny<1, Channels> (block, c, s); break;
        case 2: runAny<2, Channels> (block, c, s); break;
        case 3: runAny<3, Channels> (block, c, s); break;
        case 4: runAny<4, Channels> (block, c, s); break;
        case 5: runAny<5, Channels> (block, c, s); break;
        case 6: runAny<6, Channels> (block, c, s); break;
        case 7: runAny<7, Channels> (block, c, s); break;
        case 8: runAny<8, Channels> (block, c, s); break;
        default: break;
    }
}
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept
{
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    // With a count of 10, the first eight filters run and the last two keep their state untouched.
    count = juce::jmin (count, maximumFilters);
    if (channels == 0 || count <= 0 || block.getNumSamples() == 0)
        return;

    float c[maximumFilters][5];
    float s[maximumFilters][2][2];
    for (int k = 0; k < count; ++k)
    {
        const auto* design = filters[k]->bank.state.get();
        // A row of c holds exactly five values, so any other size takes the unit row. There out =
        // in + s1, so state left by an earlier design drains into the next two samples and is then
        // gone.
        if (design != nullptr && design->coefficients.size() == 5)
            std::copy (design->coefficients.begin(), design->coefficients.end(), c[k]);
        else
        {
            // No second-order design: a unit pass.
            const float unit[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
            std::copy (unit, unit + 5, c[k]);
        }
        // Both channels are loaded even for a mono block, because the write-back below covers
        // both; channel 1's state then returns unchanged.
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j)
                s[k][ch][j] = filters[k]->state[ch][j];
    }

    if (channels > 1)
        dispatch<2> (count, block, c, s);
    else
        dispatch<1> (count, block, c, s);

    for (int k = 0; k < count; ++k)
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j)
                filters[k]->state[ch][j] = s[k][ch][j];
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept
{
    processBiquads (block, filters.begin(), (int) filters.size());
}
}
