/*
 * Raises and lowers the sample rate through a chain of half-band allpass stages, handling two
 * channels and two filter branches in one four-lane vector. Going up, each stage writes its own
 * buffer and feeds the next; the caller works on the last buffer, and going down reads it back
 * from last stage to first, overwriting the lower buffers on the way. An up call must therefore
 * come before its down call, with the same sample count. Filter states carry over between blocks
 * until reset.
 */
#include "products/tessaro/processor/PolyphaseOversampler.h"

#if JUCE_USE_SSE_INTRINSICS || defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define TESSARO_OVERSAMPLER_SSE 1
#else
 #define TESSARO_OVERSAMPLER_SSE 0
#endif

namespace tessaro
{
namespace
{
#if TESSARO_OVERSAMPLER_SSE
using Lanes = __m128;
// Unaligned access, because std::vector<float> storage promises no 16-byte alignment.
inline Lanes load (const float* p) noexcept                   { return _mm_loadu_ps (p); }
inline void store (float* p, Lanes v) noexcept                { _mm_storeu_ps (p, v); }
inline Lanes add (Lanes a, Lanes b) noexcept                  { return _mm_add_ps (a, b); }
inline Lanes sub (Lanes a, Lanes b) noexcept                  { return _mm_sub_ps (a, b); }
inline Lanes mul (Lanes a, Lanes b) noexcept                  { return _mm_mul_ps (a, b); }
inline Lanes set (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
#else
struct Lanes { float v[4]; };
inline Lanes load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, Lanes x) noexcept { for (int i = 0; i < 4; ++i) p[i] = x.v[i]; }
inline Lanes add (Lanes a, Lanes b) noexcept { Lanes r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i]; return r; }
inline Lanes sub (Lanes a, Lanes b) noexcept { Lanes r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] - b.v[i]; return r; }
inline Lanes mul (Lanes a, Lanes b) noexcept { Lanes r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i]; return r; }
inline Lanes set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
#endif

inline float lane (Lanes v, int i) noexcept
{
    alignas (16) float out[4];
    store (out, v);
    return out[i];
}

/** Runs a sample through every section: JUCE's first-order allpass, output = a x + s,
    s' = x - a output, with the state update rewritten as s' = (1 - a^2) x - a s so that the
    recursion from one sample to the next is one multiply and one subtraction long (the
    results differ from JUCE's only by rounding). A padding section (a = 1, s = 0) passes
    the sample through exactly. */
template <int Sections>
inline Lanes runSections (Lanes v, const Lanes* a, const Lanes* c, Lanes* s, int count) noexcept
{
    // A positive Sections fixes the loop length at compile time, which lets the compiler unroll
    // it; 0 means the run-time count applies.
    const int n = Sections > 0 ? Sections : count;
    for (int k = 0; k < n; ++k)
    {
        const auto output = add (mul (a[k], v), s[k]);
        // Must follow the output line, which needs the old state, and precede the assignment to v,
        // which is still this section's input here.
        s[k] = sub (mul (c[k], v), mul (a[k], s[k]));
        v = output;
    }
    return v;
}

// Turns n samples per channel into 2n. Every input sample goes through both branches: the direct
// result becomes the even output and the delayed result the odd one, so the slot itself supplies
// the one-sample delay. No scaling follows, as the half-band filter's factor of one half cancels
// the gain of two that doubling the rate calls for.
template <int Sections>
void upsampleLoop (const Lanes* a, const Lanes* c, Lanes* s, int count, const float* in0, const float* in1, float* out0, float* out1,
                   size_t n) noexcept
{
    // With a fixed count the states live in a local array that the compiler can keep in registers;
    // otherwise the loop updates s in place. The size of 1 only avoids a zero-length array.
    Lanes state[Sections > 0 ? Sections : 1];
    Lanes* st = Sections > 0 ? state : s;
    if constexpr (Sections > 0)
        for (int k = 0; k < Sections; ++k)
            state[k] = s[k];

    for (size_t i = 0; i < n; ++i)
    {
#if TESSARO_OVERSAMPLER_SSE
        // [x0, x0, x1, x1] in, [even, odd] of each channel out as one 64-bit store each.
        const auto v = runSections<Sections> (_mm_movelh_ps (_mm_set1_ps (in0[i]), _mm_set1_ps (in1[i])), a, c, st, count);
        _mm_storel_pi (reinterpret_cast<__m64*> (out0 + 2 * i), v);
        _mm_storeh_pi (reinterpret_cast<__m64*> (out1 + 2 * i), v);
#else
        const auto v = runSections<Sections> (set (in0[i], in0[i], in1[i], in1[i]), a, c, st, count);
        alignas (16) float o[4];
        store (o, v);
        out0[2 * i] = o[0];
        out0[2 * i + 1] = o[1];
        out1[2 * i] = o[2];
        out1[2 * i + 1] = o[3];
#endif
    }

    // Without this copy the next block would start from the old states.
    if constexpr (Sections > 0)
        for (int k = 0; k < Sections; ++k)
            s[k] = state[k];
}

// Turns 2n samples per channel into n. Of each input pair the even sample takes the direct branch
// and the odd one the delayed branch; the output averages the new direct result with the delayed
// result of the pair before. That older result is what delay holds between blocks, one value per
// channel.
template <int Sections>
void downsampleLoop (const Lanes* a, const Lanes* c, Lanes* s, int count, float* delay, const float* in0, const float* in1, float* out0,
                     float* out1, size_t n) noexcept
{
    Lanes state[Sections > 0 ? Sections : 1];
    Lanes* st = Sections > 0 ? state : s;
    if constexpr (Sections > 0)
        for (int k = 0; k < Sections; ++k)
            state[k] = s[k];

    float d0 = delay[0], d1 = delay[1];
#if TESSARO_OVERSAMPLER_SSE
    // The delayed branch's last outputs sit in lanes 1 and 3; shuffled onto lanes 0 and 2 they
    // meet the direct branch's new ones.
    auto previous = _mm_setr_ps (0.0f, d0, 0.0f, d1);
    const auto half = _mm_set1_ps (0.5f);
    for (size_t i = 0; i < n; ++i)
    {
        // Fills the lanes as [even, odd] of channel 0, then [even, odd] of channel 1.
        const auto input = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (in0 + 2 * i)),
                                          reinterpret_cast<const __m64*> (in1 + 2 * i));
        const auto v = runSections<Sections> (input, a, c, st, count);
        const auto r = _mm_mul_ps (_mm_add_ps (_mm_shuffle_ps (previous, previous, _MM_SHUFFLE (3, 3, 1, 1)), v), half);
        out0[i] = _mm_cvtss_f32 (r);
        // Channel 1's result is in lane 2, which movehl brings down to lane 0 for extraction.
        out1[i] = _mm_cvtss_f32 (_mm_movehl_ps (r, r));
        previous = v;
    }
    // Keeps the last delayed results for the next block. With n = 0, previous still holds the
    // values loaded above, so delay is unchanged.
    d0 = lane (previous, 1);
    d1 = lane (previous, 3);
#else
    for (size_t i = 0; i < n; ++i)
    {
        const auto v = runSections<Sections> (set (in0[2 * i], in0[2 * i + 1], in1[2 * i], in1[2 * i + 1]), a, c, st, count);
        alignas (16) float o[4];
        store (o, v);
        // Uses d0 before the next line replaces it with this pair's delayed result.
        out0[i] = (d0 + o[0]) * 0.5f;
        d0 = o[1];
        out1[i] = (d1 + o[2]) * 0.5f;
        d1 = o[3];
    }
#endif
    delay[0] = d0;
    delay[1] = d1;

    if constexpr (Sections > 0)
        for (int k = 0; k < Sections; ++k)
            s[k] = state[k];
}

// Turns a run-time section count into a type whose value is a compile-time constant. Counts
// outside 1 to 8 arrive as 0, which selects the loops driven by the run-time count.
template <typename Fn>
void dispatch (int sections, Fn&& fn)
{
    switch (sections)
    {
        case 1:  fn (std::integral_constant<int, 1>{}); break;
        case 2:  fn (std::integral_constant<int, 2>{}); break;
        case 3:  fn (std::integral_constant<int, 3>{}); break;
        case 4:  fn (std::integral_constant<int, 4>{}); break;
        case 5:  fn (std::integral_constant<int, 5>{}); break;
        case 6:  fn (std::integral_constant<int, 6>{}); break;
        case 7:  fn (std::integral_constant<int, 7>{}); break;
        case 8:  fn (std::integral_constant<int, 8>{}); break;
        default: fn (std::integral_constant<int, 0>{}); break;
    }
}
}

PolyphaseOversampler::PolyphaseOversampler (int channels, int order)
    : numChannels (juce::jlimit (1, 2, channels))
{
    jassert (order >= 1 && order <= 4);
    stages.resize ((size_t) juce::jlimit (1, 4, order));

    // JUCE's maximum-quality schedule: the first stage has the narrowest transition and the
    // deepest stopband; later stages run at higher rates where the band above the audio
    // leaves more room.
    for (size_t n = 0; n < stages.size(); ++n)
    {
        // Stage 0 gets widths of 0.05 up and 0.06 down with stopbands of -90 and -75 dB; stage 1
        // gets 0.10 and 0.12 with -80 and -65 dB.
        const float twUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float twDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        stages[n].up = design (twUp, -90.0f + 10.0f * (float) n);
        stages[n].down = design (twDown, -75.0f + 10.0f * (float) n);
    }
}

PolyphaseOversampler::Branches PolyphaseOversampler::design (float transitionWidth, float stopbandDb)
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    Branches b;
    for (int i = 0; i < structure.directPath.size(); ++i)
        b.coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    // Starts at 1 to skip the path's leading pure delay, which the loops supply themselves through
    // the odd output slot and Stage::delay.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        b.coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const int total = (int) b.coefficients.size();
    // The direct path has as many coefficients as the delayed one or one more. A total of 5 gives
    // 2 delayed and 3 direct, so 3 sections.
    b.delayedStages = total / 2;
    b.directStages = total - b.delayedStages;

    const int sections = juce::jmax (b.directStages, b.delayedStages);
    b.lanes.resize ((size_t) sections * 4);
    b.state.assign ((size_t) sections * 4, 0.0f);
    for (int k = 0; k < sections; ++k)
    {
        // The shorter branch is padded with 1.0, which with zero state passes samples through
        // unchanged, so both branches can run the same number of sections.
        const float direct = k < b.directStages ? b.coefficients[(size_t) k] : 1.0f;
        const float delayed = k < b.delayedStages ? b.coefficients[(size_t) (b.directStages + k)] : 1.0f;
        const float lanes[4] = { direct, delayed, direct, delayed };
        std::copy (lanes, lanes + 4, b.lanes.begin() + 4 * k);
    }
    return b;
}

// Sizes everything for the largest block. For 512 samples and two stages the buffers hold 1024 and
// 2048 samples; silence and discard take the final length, since the way down reads silence at the
// last stage's full rate.
void PolyphaseOversampler::initProcessing (size_t maximumBlock)
{
    maximumBlockSize = juce::jmax ((size_t) 1, maximumBlock);
    size_t length = maximumBlockSize;
    for (auto& stage : stages)
    {
        length *= 2;
        stage.buffer.setSize (2, (int) length);
    }
    silence.assign (length, 0.0f);
    discard.assign (length, 0.0f);
    reset();
}

// Clears filter memories and buffers but keeps the coefficients, so no new design is needed.
void PolyphaseOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.up.state.begin(), stage.up.state.end(), 0.0f);
        std::fill (stage.down.state.begin(), stage.down.state.end(), 0.0f);
        stage.delay[0] = stage.delay[1] = 0.0f;
        stage.buffer.clear();
    }
}

namespace
{
/** Runs `loop` with the branches' coefficients and states in registers, then stores the states. */
template <typename Loop>
void withSections (std::vector<float>& lanes, std::vector<float>& state, Loop&& loop) noexcept
{
    alignas (16) Lanes a[16], c[16], s[16];
    // Each section owns four floats in lanes, so size / 4 is the section count, capped by the
    // local arrays.
    const int used = juce::jmin ((int) lanes.size() / 4, 16);
    for (int k = 0; k < used; ++k)
    {
        a[k] = load (lanes.data() + 4 * k);
        // Precomputes 1 - a * a, which runSections uses in the state update; a padding lane gets 0
        // here.
        c[k] = sub (set (1.0f, 1.0f, 1.0f, 1.0f), mul (a[k], a[k]));
        s[k] = load (state.data() + 4 * k);
    }
    dispatch (used, [&] (auto count) { loop (count, a, c, s, used); });
    for (int k = 0; k < used; ++k)
        store (state.data() + 4 * k, s[k]);
}
}

void PolyphaseOversampler::upsample (Branches& b, const float* in0, const float* in1, float* out0, float* out1,
                                     size_t n) noexcept
{
    withSections (b.lanes, b.state, [&] (auto count, const Lanes* a, const Lanes* c, Lanes* s, int used)
    {
        // The constant travels in the type of count; its value is read back here as the template
        // argument.
        upsampleLoop<decltype (count)::value> (a, c, s, used, in0, in1, out0, out1, n);
    });
}

void PolyphaseOversampler::downsample (Branches& b, float* delay, const float* in0, const float* in1, float* out0,
                                       float* out1, size_t n) noexcept
{
    withSections (b.lanes, b.state, [&] (auto count, const Lanes* a, const Lanes* c, Lanes* s, int used)
    {
        downsampleLoop<decltype (count)::value> (a, c, s, used, delay, in0, in1, out0, out1, n);
    });
}

// Returns a view of the last stage's buffer, not a copy, so the next up call overwrites it. A
// block above maximumBlockSize stops a debug build and is otherwise cut to that size.
juce::dsp::AudioBlock<float> PolyphaseOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto n = juce::jmin (input.getNumSamples(), maximumBlockSize);
    const auto channels = juce::jmin ((size_t) numChannels, input.getNumChannels());
    jassert (input.getNumSamples() <= maximumBlockSize && channels > 0);

    const float* in0 = input.getChannelPointer (0);
    // For mono the second pair of lanes runs on zeros, so the vector code needs no separate
    // one-channel path.
    const float* in1 = channels > 1 ? input.getChannelPointer (1) : silence.data();
    size_t length = n;

    for (auto& stage : stages)
    {
        float* out0 = stage.buffer.getWritePointer (0);
        float* out1 = stage.buffer.getWritePointer (1);
        upsample (stage.up, in0, in1, out0, out1, length);
        in0 = out0;
        in1 = channels > 1 ? out1 : silence.data();
        length *= 2;
    }

    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubsetChannelBlock (0, channels).getSubBlock (0, length);
}

void PolyphaseOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto n = juce::jmin (output.getNumSamples(), maximumBlockSize);
    const auto channels = juce::jmin ((size_t) numChannels, output.getNumChannels());
    // Length at the top rate: 64 samples with two stages start at 64 << 2 = 256.
    size_t length = n << stages.size();

    // Decrementing inside the test lets the unsigned index visit 0 and then stop.
    for (size_t s = stages.size(); s-- > 0;)
    {
        auto& stage = stages[s];
        const float* in0 = stage.buffer.getReadPointer (0);
        const float* in1 = channels > 1 ? stage.buffer.getReadPointer (1) : silence.data();
        float* out0;
        float* out1;
        if (s > 0)
        {
            // The lower stage's buffer can be reused as the destination, because its samples were
            // already consumed on the way up.
            out0 = stages[s - 1].buffer.getWritePointer (0);
            out1 = stages[s - 1].buffer.getWritePointer (1);
        }
        else
        {
            out0 = output.getChannelPointer (0);
            // In mono the loop still writes a second channel, which needs somewhere to go.
            out1 = channels > 1 ? output.getChannelPointer (1) : discard.data();
        }
        // The loop counts output samples, hence half the input length.
        downsample (stage.down, stage.delay, in0, in1, out0, out1, length / 2);
        length /= 2;
    }
}
}
