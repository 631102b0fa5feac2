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

// Four lanes of one allpass section: [channel 0 direct, channel 1 direct, channel 0 delayed,
// channel 1 delayed]. Lane-wise IEEE arithmetic, so every lane computes exactly what the
// scalar form computes; the four recursions of a stereo block share each instruction.
typedef float Lanes __attribute__ ((vector_size (16)));

// One first-order allpass section of the chain, exactly as JUCE computes it.
inline Lanes allpass (Lanes alpha, Lanes& v, Lanes x) noexcept
{
    const Lanes y = alpha * x + v;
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
        setLaneCoefficients (up, upCoefficients);
        setLaneCoefficients (down, downCoefficients);
    }

    // Section j of the direct path (lanes 0 and 1) runs beside section j of the delayed path
    // (lanes 2 and 3). The direct path may have one section more; the delayed lanes of that
    // section only delay their value and are not used.
    static void setLaneCoefficients (const AllpassChain& chain, std::array<Lanes, maxCoefficients>& lanes) noexcept
    {
        const int delayed = chain.total - chain.direct;

        for (int j = 0; j < chain.direct; ++j)
        {
            const float d = chain.c[(size_t) j];
            const float e = j < delayed ? chain.c[(size_t) (chain.direct + j)] : 0.0f;
            lanes[(size_t) j] = Lanes { d, d, e, e };
        }
    }

    void reset() noexcept
    {
        for (auto& s : upState)   s = Lanes {};
        for (auto& s : downState) s = Lanes {};
        delay.fill (0.0f);
        for (auto& b : buffer)
            std::fill (b.begin(), b.end(), 0.0f);
    }

    // Runs both paths of both channels; `a` gets the direct results (lanes 0 and 1), `b` the
    // delayed ones (lanes 2 and 3).
    static void runChains (const AllpassChain& chain, const std::array<Lanes, maxCoefficients>& coefficients,
                           std::array<Lanes, maxCoefficients>& states, Lanes x, Lanes& a, Lanes& b) noexcept
    {
        const int delayed = chain.total - chain.direct;
        int j = 0;

        for (; j < delayed; ++j)
            x = allpass (coefficients[(size_t) j], states[(size_t) j], x);

        b = x;

        for (; j < chain.direct; ++j)
            x = allpass (coefficients[(size_t) j], states[(size_t) j], x);

        a = x;
    }

    // A mono block runs channel 0 in the channel 1 lanes too; those lanes get their own
    // states back afterwards, so channel 1 resumes as if it had been left alone (as JUCE
    // leaves the channels a block does not have).
    static void restoreSecondChannel (std::array<Lanes, maxCoefficients>& states,
                                      const std::array<Lanes, maxCoefficients>& saved) noexcept
    {
        for (size_t j = 0; j < states.size(); ++j)
            states[j] = Lanes { states[j][0], saved[j][1], states[j][2], saved[j][3] };
    }

    template <size_t Channels>
    void processUp (const float* const* in, size_t n) noexcept
    {
        const float* in1 = in[Channels - 1];
        std::array<Lanes, maxCoefficients> saved;
        if constexpr (Channels == 1)
            saved = upState;

        for (size_t i = 0; i < n; ++i)
        {
            Lanes a, b;
            runChains (up, upCoefficients, upState, Lanes { in[0][i], in1[i], in[0][i], in1[i] }, a, b);

            buffer[0][i << 1] = a[0];
            buffer[0][(i << 1) + 1] = b[2];

            if constexpr (Channels == 2)
            {
                buffer[1][i << 1] = a[1];
                buffer[1][(i << 1) + 1] = b[3];
            }
        }

        if constexpr (Channels == 1)
            restoreSecondChannel (upState, saved);

        snapStatesToZero (upState);
    }

    template <size_t Channels>
    void processDown (float* const* out, size_t n) noexcept
    {
        const float* even1 = buffer[Channels - 1].data();
        float d0 = delay[0], d1 = delay[1];
        std::array<Lanes, maxCoefficients> saved;
        if constexpr (Channels == 1)
            saved = downState;

        for (size_t i = 0; i < n; ++i)
        {
            const auto even = i << 1, odd = even + 1;
            Lanes a, b;
            runChains (down, downCoefficients, downState,
                       Lanes { buffer[0][even], even1[even], buffer[0][odd], even1[odd] }, a, b);

            out[0][i] = (d0 + a[0]) * 0.5f;
            d0 = b[2];

            if constexpr (Channels == 2)
            {
                out[1][i] = (d1 + a[1]) * 0.5f;
                d1 = b[3];
            }
        }

        delay[0] = d0;
        delay[1] = d1;

        if constexpr (Channels == 1)
            restoreSecondChannel (downState, saved);

        snapStatesToZero (downState);
    }

    // As JUCE does after every block (its snap-to-zero option is on by default), keeping
    // the results the same and the states free of denormals.
    static void snapStatesToZero (std::array<Lanes, maxCoefficients>& states) noexcept
    {
        for (auto& s : states)
            for (int lane = 0; lane < 4; ++lane)
            {
                float v = s[lane];
                juce::dsp::util::snapToZero (v);
                s[lane] = v;
            }
    }

    AllpassChain up, down;
    std::array<Lanes, maxCoefficients> upCoefficients {}, downCoefficients {};
    std::array<Lanes, maxCoefficients> upState {}, downState {};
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
