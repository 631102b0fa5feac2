#include "framework/dsp/NimbralOversampler.h"

namespace
{
// JUCE's per-stage design for maximum quality: stage n (0 = the one at the host rate) has
// transition widths 0.10 / 0.12 (halved for stage 0) and stop bands -90 / -75 dB, 10 dB
// less strict for every further stage.
constexpr float transitionUp = 0.10f, transitionDown = 0.12f;
constexpr float stopBandUp = -90.0f, stopBandDown = -75.0f, stopBandStep = 10.0f;

constexpr int maxCoefficients = 16;

/** The allpass coefficients of one polyphase half-band filter: the direct path first, then
    the delayed path without its leading delay, as JUCE stores them. */
struct AllpassChain
{
    std::array<float, maxCoefficients> c {};
    int total = 0, direct = 0;

    AllpassChain (float transitionWidth, float stopBandDecibels)
    {
        auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopBandDecibels);

        for (int i = 0; i < design.directPath.size() && total < maxCoefficients; ++i)
            c[(size_t) total++] = design.directPath.getObjectPointer (i)->coefficients[0];

        for (int i = 1; i < design.delayedPath.size() && total < maxCoefficients; ++i)
            c[(size_t) total++] = design.delayedPath.getObjectPointer (i)->coefficients[0];

        direct = total - total / 2;
    }
};

// Four filter lanes in one vector register: { direct path of channel 0, of channel 1,
// delayed path of channel 0, of channel 1 }. Vector multiplies and adds round exactly as
// the scalar ones do (no fused multiply-add is asked for), so every lane gives the same
// bits as JUCE's one-channel-at-a-time filters.
typedef float Lanes __attribute__ ((vector_size (16)));

constexpr int maxSteps = maxCoefficients / 2;

// One first-order allpass section on all four lanes, exactly as JUCE computes it.
inline Lanes allpass (Lanes alpha, Lanes& v, Lanes x) noexcept
{
    const Lanes y = alpha * x + v;
    v = x - alpha * y;
    return y;
}

/** One polyphase half-band filter laid out for the lanes: step k runs direct section k and
    delayed section k side by side. When the design's count is odd the direct path has one
    section more, which runs as a last step on the direct lanes alone. */
struct LaneChain
{
    std::array<Lanes, maxSteps + 1> alpha {}, state {};
    int steps = 0;           // sections both paths have
    bool extraStep = false;  // the direct path's last section

    explicit LaneChain (const AllpassChain& chain)
        : steps (chain.total - chain.direct), extraStep (chain.direct > chain.total - chain.direct)
    {
        for (int k = 0; k < steps; ++k)
        {
            const auto d = chain.c[(size_t) k], l = chain.c[(size_t) (chain.direct + k)];
            alpha[(size_t) k] = Lanes { d, d, l, l };
        }

        if (extraStep)
        {
            const auto d = chain.c[(size_t) (chain.direct - 1)];
            alpha[(size_t) steps] = Lanes { d, d, 0.0f, 0.0f };
        }
    }

    void reset() noexcept  { state.fill (Lanes {}); }

    // As JUCE does after every block (its snap-to-zero option is on by default), keeping
    // the results the same and the states free of denormals.
    void snapStatesToZero() noexcept
    {
        for (auto& s : state)
            for (int lane = 0; lane < 4; ++lane)
            {
                auto v = s[lane];
                juce::dsp::util::snapToZero (v);
                s[lane] = v;
            }
    }
};

/** The chain with its section count fixed at compile time, so its states stay in registers
    for the length of a block; they go back to the chain when it ends. */
template <int Steps, bool Extra>
struct FixedChain
{
    static constexpr int used = Steps + (Extra ? 1 : 0);
    Lanes alpha[used > 0 ? used : 1], state[used > 0 ? used : 1];
    LaneChain& source;

    explicit FixedChain (LaneChain& c) noexcept : source (c)
    {
        for (int k = 0; k < used; ++k)
        {
            alpha[k] = c.alpha[(size_t) k];
            state[k] = c.state[(size_t) k];
        }
    }

    ~FixedChain()
    {
        for (int k = 0; k < used; ++k)
            source.state[(size_t) k] = state[k];
    }

    Lanes run (Lanes x) noexcept
    {
        for (int k = 0; k < Steps; ++k)
            x = allpass (alpha[k], state[k], x);

        if constexpr (Extra)
        {
            const auto y = allpass (alpha[Steps], state[Steps], x);
            x = Lanes { y[0], y[1], x[2], x[3] };
        }

        return x;
    }
};

/** Calls fn (FixedChain<steps, extra>&) for the chain's shape. */
template <int Steps = 0, typename Fn>
void withFixedChain (LaneChain& chain, Fn&& fn) noexcept
{
    if constexpr (Steps > maxSteps)
    {
        jassertfalse;
    }
    else if (chain.steps == Steps)
    {
        if (chain.extraStep)
        {
            FixedChain<Steps, true> fixed (chain);
            fn (fixed);
        }
        else
        {
            FixedChain<Steps, false> fixed (chain);
            fn (fixed);
        }
    }
    else
    {
        withFixedChain<Steps + 1> (chain, std::forward<Fn> (fn));
    }
}
}

struct NimbralOversampler::Stage
{
    Stage (size_t index)
        : up (AllpassChain (transitionUp * (index == 0 ? 0.5f : 1.0f), stopBandUp + stopBandStep * (float) index)),
          down (AllpassChain (transitionDown * (index == 0 ? 0.5f : 1.0f), stopBandDown + stopBandStep * (float) index))
    {
    }

    void reset() noexcept
    {
        up.reset();
        down.reset();
        delay.fill (0.0f);
        for (auto& b : buffer)
            std::fill (b.begin(), b.end(), 0.0f);
    }

    // Both channels and both paths go through each section together, so four recursions
    // overlap in one register. A mono block runs channel 0 in both channel lanes and drops
    // the copy.
    void processUp (const float* const* in, size_t channels, size_t n) noexcept
    {
        const auto* in0 = in[0];
        const auto* in1 = channels > 1 ? in[1] : in[0];
        auto* out0 = buffer[0].data();
        auto* out1 = channels > 1 ? buffer[1].data() : nullptr;

        withFixedChain (up, [&] (auto& chain)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const auto x0 = in0[i], x1 = in1[i];
                const auto y = chain.run (Lanes { x0, x1, x0, x1 });
                out0[i << 1] = y[0];
                out0[(i << 1) + 1] = y[2];

                if (out1 != nullptr)
                {
                    out1[i << 1] = y[1];
                    out1[(i << 1) + 1] = y[3];
                }
            }
        });

        up.snapStatesToZero();
    }

    void processDown (float* const* out, size_t channels, size_t n) noexcept
    {
        const auto* in0 = buffer[0].data();
        const auto* in1 = channels > 1 ? buffer[1].data() : in0;
        auto* out0 = out[0];
        auto* out1 = channels > 1 ? out[1] : nullptr;
        auto d0 = delay[0], d1 = delay[1];

        withFixedChain (down, [&] (auto& chain)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const auto y = chain.run (Lanes { in0[i << 1], in1[i << 1], in0[(i << 1) + 1], in1[(i << 1) + 1] });
                out0[i] = (d0 + y[0]) * 0.5f;
                d0 = y[2];

                if (out1 != nullptr)
                    out1[i] = (d1 + y[1]) * 0.5f;
                d1 = y[3];
            }
        });

        delay[0] = d0;
        delay[1] = d1;
        down.snapStatesToZero();
    }

    LaneChain up, down;
    std::array<float, maxChannels> delay {};
    std::array<std::vector<float>, maxChannels> buffer;
};

NimbralOversampler::NimbralOversampler (size_t channels, size_t order)
    : numChannels (juce::jlimit<size_t> (1, maxChannels, channels))
{
    jassert (channels >= 1 && channels <= maxChannels);

    for (size_t i = 0; i < juce::jlimit<size_t> (1, 4, order); ++i)
        stages.push_back (std::make_unique<Stage> (i));

    // JUCE works the latency out from each stage's equivalent filter; it is only a number,
    // so take it from JUCE's own object once.
    latency = juce::dsp::Oversampling<float> (1, stages.size(), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              true, false).getLatencyInSamples();
}

NimbralOversampler::~NimbralOversampler() = default;

void NimbralOversampler::initProcessing (size_t maximumSamplesBeforeOversampling)
{
    maximumSamples = maximumSamplesBeforeOversampling;
    size_t factor = 2;

    for (auto& stage : stages)
    {
        for (auto& b : stage->buffer)
            b.assign (maximumSamples * factor, 0.0f);
        factor *= 2;
    }

    reset();
    isReady = true;
}

void NimbralOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
}

juce::dsp::AudioBlock<float> NimbralOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    jassert (inputBlock.getNumSamples() <= maximumSamples);
    const auto channels = juce::jmin (inputBlock.getNumChannels(), numChannels);
    auto n = juce::jmin (inputBlock.getNumSamples(), maximumSamples);

    if (channels == 0 || n == 0)
        return {};

    std::array<const float*, maxChannels> in {};
    for (size_t ch = 0; ch < channels; ++ch)
        in[ch] = inputBlock.getChannelPointer (ch);

    for (auto& stage : stages)
    {
        stage->processUp (in.data(), channels, n);

        for (size_t ch = 0; ch < channels; ++ch)
            in[ch] = stage->buffer[ch].data();
        n *= 2;
    }

    // The block refers to this array of channel pointers, so it must outlive the call.
    for (size_t ch = 0; ch < channels; ++ch)
        upChannels[ch] = stages.back()->buffer[ch].data();

    return { upChannels.data(), channels, n };
}

void NimbralOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;

    const auto channels = juce::jmin (outputBlock.getNumChannels(), numChannels);
    const auto hostSamples = juce::jmin (outputBlock.getNumSamples(), maximumSamples);

    if (channels == 0 || hostSamples == 0)
        return;

    auto n = hostSamples << (stages.size() - 1);

    for (size_t s = stages.size(); s-- > 0;)
    {
        std::array<float*, maxChannels> out {};
        for (size_t ch = 0; ch < channels; ++ch)
            out[ch] = s == 0 ? outputBlock.getChannelPointer (ch) : stages[s - 1]->buffer[ch].data();

        stages[s]->processDown (out.data(), channels, n);

        n /= 2;
    }
}
