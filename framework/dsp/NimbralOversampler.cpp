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

using ChainState = std::array<float, maxCoefficients>;

// One first-order allpass section of the chain, exactly as JUCE computes it.
inline float allpass (float alpha, float& v, float x) noexcept
{
    const float y = alpha * x + v;
    v = x - alpha * y;
    return y;
}
}

struct NimbralOversampler::Stage
{
    Stage (size_t index)
        : up (transitionUp * (index == 0 ? 0.5f : 1.0f), stopBandUp + stopBandStep * (float) index),
          down (transitionDown * (index == 0 ? 0.5f : 1.0f), stopBandDown + stopBandStep * (float) index)
    {
    }

    void reset() noexcept
    {
        for (auto& s : upState)   s.fill (0.0f);
        for (auto& s : downState) s.fill (0.0f);
        delay.fill (0.0f);
        for (auto& b : buffer)
            std::fill (b.begin(), b.end(), 0.0f);
    }

    // Both channels go through each section before the next, so their recursions overlap.
    template <size_t Channels>
    static void runChain (const float* c, int from, int to, std::array<ChainState, maxChannels>& states,
                          float (&x)[Channels]) noexcept
    {
        for (int k = from; k < to; ++k)
            for (size_t ch = 0; ch < Channels; ++ch)
                x[ch] = allpass (c[k], states[ch][(size_t) k], x[ch]);
    }

    template <size_t Channels>
    void processUp (const float* const* in, size_t n) noexcept
    {
        const auto* c = up.c.data();
        const int total = up.total, direct = up.direct;

        for (size_t i = 0; i < n; ++i)
        {
            float a[Channels], b[Channels];
            for (size_t ch = 0; ch < Channels; ++ch)
                a[ch] = b[ch] = in[ch][i];

            runChain (c, 0, direct, upState, a);
            runChain (c, direct, total, upState, b);

            for (size_t ch = 0; ch < Channels; ++ch)
            {
                buffer[ch][i << 1] = a[ch];
                buffer[ch][(i << 1) + 1] = b[ch];
            }
        }

        snapStatesToZero (upState);
    }

    template <size_t Channels>
    void processDown (float* const* out, size_t n) noexcept
    {
        const auto* c = down.c.data();
        const int total = down.total, direct = down.direct;
        float d[Channels];
        for (size_t ch = 0; ch < Channels; ++ch)
            d[ch] = delay[ch];

        for (size_t i = 0; i < n; ++i)
        {
            float a[Channels], b[Channels];
            for (size_t ch = 0; ch < Channels; ++ch)
            {
                a[ch] = buffer[ch][i << 1];
                b[ch] = buffer[ch][(i << 1) + 1];
            }

            runChain (c, 0, direct, downState, a);
            runChain (c, direct, total, downState, b);

            for (size_t ch = 0; ch < Channels; ++ch)
            {
                out[ch][i] = (d[ch] + a[ch]) * 0.5f;
                d[ch] = b[ch];
            }
        }

        for (size_t ch = 0; ch < Channels; ++ch)
            delay[ch] = d[ch];

        snapStatesToZero (downState);
    }

    // As JUCE does after every block (its snap-to-zero option is on by default), keeping
    // the results the same and the states free of denormals.
    static void snapStatesToZero (std::array<ChainState, maxChannels>& states) noexcept
    {
        for (auto& s : states)
            for (auto& v : s)
                juce::dsp::util::snapToZero (v);
    }

    AllpassChain up, down;
    std::array<ChainState, maxChannels> upState {}, downState {};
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
        if (channels == 2)
            stage->processUp<2> (in.data(), n);
        else
            stage->processUp<1> (in.data(), n);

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

        if (channels == 2)
            stages[s]->processDown<2> (out.data(), n);
        else
            stages[s]->processDown<1> (out.data(), n);

        n /= 2;
    }
}
