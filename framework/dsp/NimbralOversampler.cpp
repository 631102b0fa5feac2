/*
 * Runs a cascade of 2x half-band stages up to the oversampled rate and back, by one of two paths.
 * Where the stages' chain shapes match a known list, the whole cascade runs in one pass per
 * direction; otherwise each stage filters the block in turn, through its own buffers. The
 * constructor builds the stages and chooses the path, and initProcessing must then size the
 * buffers before blocks are processed. Both paths use the same filter chains and delays, held in
 * the stages, which carry the sound from block to block. The way down reads what the way up left
 * in the last stage's buffers, so the two calls go in pairs.
 */
#include "framework/dsp/NimbralOversamplerOnePass.h"

namespace nimbral_oversampling
{
// Declared without a body, so a list that is not a ShapeList fails to compile.
template <typename List, typename Indices>
struct FusedCascade;

/** The cascade's passes for one list of chain shapes (stage 0 first). */
template <typename... Shapes, size_t... I>
struct FusedCascade<ShapeList<Shapes...>, std::index_sequence<I...>>
{
    static constexpr size_t levels = sizeof... (Shapes);

    // Takes a host sample through all the levels before the next one starts, so no buffer is
    // needed between stages. With three levels the factor is 8, and the results of input sample 5
    // start at output 40.
    static void up (LaneChain* const* chains, const float* in0, const float* in1, float* out0, float* out1, size_t n) noexcept
    {
        std::tuple<FixedChain<Shapes::steps, Shapes::extra>...> fixed { *chains[I]... };
        constexpr size_t factor = size_t (1) << levels;

        for (size_t i = 0; i < n; ++i)
            fusedUpLevel<0, levels> (fixed, in0 + i, in1 + i, out0 + i * factor, out1 + i * factor);
    }

    // The mirror of up: it enters at the highest level and ends at level 0. With three levels, the
    // oversampled samples from 40 on give output 5. delays[k] points to the two floats that level
    // k carries from one block to the next.
    static void down (LaneChain* const* chains, float* const* delays, const float* in0, const float* in1,
                      float* out0, float* out1, size_t n) noexcept
    {
        std::tuple<FixedChain<Shapes::steps, Shapes::extra>...> fixed { *chains[I]... };
        constexpr size_t factor = size_t (1) << levels;
        std::array<std::array<float, 2>, levels> d;

        for (size_t k = 0; k < levels; ++k)
            d[k] = { delays[k][0], delays[k][1] };

        for (size_t i = 0; i < n; ++i)
            fusedDownLevel<levels - 1> (fixed, d, in0 + i * factor, in1 + i * factor, out0 + i, out1 + i);

        // The loop worked on the local copy, so the delays go back to their stages here; otherwise
        // the next block would start from outdated samples.
        for (size_t k = 0; k < levels; ++k)
        {
            delays[k][0] = d[k][0];
            delays[k][1] = d[k][1];
        }
    }
};

template <typename List>
using FusedFor = FusedCascade<List, std::make_index_sequence<List::size>>;
}


// One doubling of the rate and its way back. The buffers hold the stage's output on the way up,
// and the way down takes its input from the same buffers, which is how changes made to the
// upsampled block in place reach processDown.
struct NimbralOversampler::Stage
{
    // Stage 0 has the signal right up against the host's Nyquist frequency, so it gets half the
    // transition width of the later stages. The stop band setting moves by one stopBandStep per
    // stage: index 2 adds two steps. These figures decide the coefficients, and so the match with
    // JUCE that the class promises.
    Stage (size_t index)
        : up (nimbral_oversampling::AllpassChain (nimbral_oversampling::transitionUp * (index == 0 ? 0.5f : 1.0f), nimbral_oversampling::stopBandUp + nimbral_oversampling::stopBandStep * (float) index)),
          down (nimbral_oversampling::AllpassChain (nimbral_oversampling::transitionDown * (index == 0 ? 0.5f : 1.0f), nimbral_oversampling::stopBandDown + nimbral_oversampling::stopBandStep * (float) index))
    {
    }

    // Keeps the buffers' sizes and only overwrites their contents, so it does not allocate.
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
        // n counts input samples; the buffers receive 2n. For mono, in1 repeats in0 and a null
        // out1 marks that the copy's results are dropped.
        const auto* in0 = in[0];
        const auto* in1 = channels > 1 ? in[1] : in[0];
        auto* out0 = buffer[0].data();
        auto* out1 = channels > 1 ? buffer[1].data() : nullptr;

        nimbral_oversampling::withFixedChain (up, [&] (auto& chain)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const auto x0 = in0[i], x1 = in1[i];
                // Both polyphase paths take the same input sample: lanes 0 and 1 are the first
                // path for the two channels, lanes 2 and 3 the second. Interleaving the paths
                // doubles the rate, so i = 3 writes samples 6 (first path) and 7 (second path).
                const auto y = chain.run (nimbral_oversampling::Lanes { x0, x1, x0, x1 });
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

    // n counts the samples written; twice as many are read from the stage's buffers.
    void processDown (float* const* out, size_t channels, size_t n) noexcept
    {
        const auto* in0 = buffer[0].data();
        const auto* in1 = channels > 1 ? buffer[1].data() : in0;
        auto* out0 = out[0];
        auto* out1 = channels > 1 ? out[1] : nullptr;
        auto d0 = delay[0], d1 = delay[1];

        nimbral_oversampling::withFixedChain (down, [&] (auto& chain)
        {
            for (size_t i = 0; i < n; ++i)
            {
                // The even sample goes through the first path and the odd one through the second.
                // An output is the mean of this pair's first path and the previous pair's second
                // path: with d0 = 0.4 and y[0] = 0.6 it is 0.5, and y[2] then waits in d0 for the
                // next output.
                const auto y = chain.run (nimbral_oversampling::Lanes { in0[i << 1], in1[i << 1], in0[(i << 1) + 1], in1[(i << 1) + 1] });
                out0[i] = (d0 + y[0]) * 0.5f;
                d0 = y[2];

                if (out1 != nullptr)
                    out1[i] = (d1 + y[1]) * 0.5f;
                // Moves on for mono too, so the second lane's delay stays in step with the copy it
                // carries.
                d1 = y[3];
            }
        });

        // The last second-path results are needed by the first output of the next block.
        delay[0] = d0;
        delay[1] = d1;
        down.snapStatesToZero();
    }

    nimbral_oversampling::LaneChain up, down;
    std::array<float, maxChannels> delay {};
    // Both channels get memory even for a mono oversampler, because the one-pass forms write the
    // copied lane's results into a second buffer.
    std::array<std::vector<float>, maxChannels> buffer;
};

/** A whole cascade's way up and way down in one pass each, for cascades whose chain shapes
    have such passes (the shapes come from fixed designs, so this is decided once). */
struct NimbralOversampler::Passes
{
    // For both pointers the last argument counts host samples, not oversampled ones, and the
    // second output must be a real buffer even for mono.
    void (*up) (nimbral_oversampling::LaneChain* const*, const float*, const float*, float*, float*, size_t) noexcept;
    void (*down) (nimbral_oversampling::LaneChain* const*, float* const*, const float*, const float*, float*, float*, size_t) noexcept;

    template <typename Up, typename Down>
    static const Passes* ifShapesAre (const std::vector<std::unique_ptr<Stage>>& stages) noexcept
    {
        static_assert (Up::size == Down::size);
        // The length is compared first, so the pointer arrays below are filled for the whole list
        // before matches reads them.
        if (stages.size() != Up::size)
            return nullptr;

        std::array<const nimbral_oversampling::LaneChain*, 4> ups {}, downs {};
        for (size_t k = 0; k < stages.size(); ++k)
        {
            ups[k] = &stages[k]->up;
            downs[k] = &stages[k]->down;
        }

        // Static, so the returned pointer stays valid for the oversampler's life and needs no
        // owner.
        static constexpr Passes passes { &nimbral_oversampling::FusedFor<Up>::up, &nimbral_oversampling::FusedFor<Down>::down };
        // Both directions must match, as a single pointer selects the path for up and down alike.
        return Up::matches (ups.data()) && Down::matches (downs.data()) ? &passes : nullptr;
    }

    // Tries the lists in turn; null means that none fits and that blocks go stage by stage.
    static const Passes* find (const std::vector<std::unique_ptr<Stage>>& stages) noexcept
    {
        if (auto* p = ifShapesAre<nimbral_oversampling::UpShapes2, nimbral_oversampling::DownShapes2> (stages))
            return p;
        if (auto* p = ifShapesAre<nimbral_oversampling::UpShapes3, nimbral_oversampling::DownShapes3> (stages))
            return p;
        return ifShapesAre<nimbral_oversampling::UpShapes4, nimbral_oversampling::DownShapes4> (stages);
    }
};

NimbralOversampler::NimbralOversampler (size_t channels, size_t order)
    : numChannels (juce::jlimit<size_t> (1, maxChannels, channels))
{
    jassert (channels >= 1 && channels <= maxChannels);

    // An order outside 1 to 4 is clamped: 0 gives one stage (2x) and 6 gives four (16x). The
    // arrays of four chain pointers elsewhere rely on this limit.
    for (size_t i = 0; i < juce::jlimit<size_t> (1, 4, order); ++i)
        stages.push_back (std::make_unique<Stage> (i));

    // JUCE works the latency out from each stage's equivalent filter; it is only a number,
    // so take it from JUCE's own object once.
    latency = juce::dsp::Oversampling<float> (1, stages.size(), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              true, false).getLatencyInSamples();
    // Needs the finished list of stages, since it compares all their chains.
    passes = Passes::find (stages);
    wideLanes = hasWideLanes();
}

bool NimbralOversampler::hasWideLanes() noexcept
{
    // Also true only where the system saves the wide registers.
    return __builtin_cpu_supports ("avx");
}

// Defined here because deleting the stages needs the full Stage type, which the header only
// declares.
NimbralOversampler::~NimbralOversampler() = default;

void NimbralOversampler::initProcessing (size_t maximumSamplesBeforeOversampling)
{
    maximumSamples = maximumSamplesBeforeOversampling;
    size_t factor = 2;

    // Stage k's buffers hold 2^(k+1) times the host samples: a maximum of 512 gives 1024, 2048,
    // 4096 and so on.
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

// The returned block points into the last stage's buffers. The caller may change the samples there
// before processSamplesDown reads them, but the next call overwrites them.
juce::dsp::AudioBlock<float> NimbralOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    jassert (inputBlock.getNumSamples() <= maximumSamples);
    const auto channels = juce::jmin (inputBlock.getNumChannels(), numChannels);
    auto n = juce::jmin (inputBlock.getNumSamples(), maximumSamples);

    // An empty block leaves the filter states as they were.
    if (channels == 0 || n == 0)
        return {};

    std::array<const float*, maxChannels> in {};
    for (size_t ch = 0; ch < channels; ++ch)
        in[ch] = inputBlock.getChannelPointer (ch);

    auto& last = *stages.back();

    if (passes != nullptr)
    {
        // A mono block carries a copy in the second channel lanes; its results go to the
        // last stage's unused second buffer.
        std::array<nimbral_oversampling::LaneChain*, 4> chains {};
        for (size_t k = 0; k < stages.size(); ++k)
            chains[k] = &stages[k]->up;

        passes->up (chains.data(), in[0], channels > 1 ? in[1] : in[0], last.buffer[0].data(), last.buffer[1].data(), n);

        for (auto& stage : stages)
            stage->up.snapStatesToZero();

        for (size_t ch = 0; ch < channels; ++ch)
            upChannels[ch] = last.buffer[ch].data();

        return { upChannels.data(), channels, n << stages.size() };
    }

    // Each stage's output is the next one's input, with n doubling: 64 host samples become 128,
    // 256, then 512 with three stages.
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
    // The length comes from the output block, so it must equal that of the block last upsampled; a
    // shorter one would leave oversampled samples unread and break the filters' continuity.
    const auto hostSamples = juce::jmin (outputBlock.getNumSamples(), maximumSamples);

    if (channels == 0 || hostSamples == 0)
        return;

    if (passes != nullptr)
    {
        // A mono block's second channel lanes carry a copy; their results go to the first
        // stage's unused second buffer.
        std::array<nimbral_oversampling::LaneChain*, 4> chains {};
        std::array<float*, 4> delays {};
        for (size_t k = 0; k < stages.size(); ++k)
        {
            chains[k] = &stages[k]->down;
            delays[k] = stages[k]->delay.data();
        }

        const auto& last = *stages.back();
        const auto* in0 = last.buffer[0].data();
        passes->down (chains.data(), delays.data(), in0, channels > 1 ? last.buffer[1].data() : in0,
                      outputBlock.getChannelPointer (0),
                      channels > 1 ? outputBlock.getChannelPointer (1) : stages.front()->buffer[1].data(), hostSamples);

        for (auto& stage : stages)
            stage->down.snapStatesToZero();
        return;
    }

    // The number of samples the last stage writes, half of what it reads: 64 host samples and
    // three stages give 256, then 128, then 64.
    auto n = hostSamples << (stages.size() - 1);

    // The test comes before the decrement, so the unsigned index runs from the last stage to 0 and
    // stops there.
    for (size_t s = stages.size(); s-- > 0;)
    {
        std::array<float*, maxChannels> out {};
        // Writes into the buffer of the stage below, over its upsampled data, which is no longer
        // needed by then.
        for (size_t ch = 0; ch < channels; ++ch)
            out[ch] = s == 0 ? outputBlock.getChannelPointer (ch) : stages[s - 1]->buffer[ch].data();

        stages[s]->processDown (out.data(), channels, n);

        n /= 2;
    }
}

// Checks and fills everything before a one-pass round trip. On false neither args nor the filters
// have been touched; after true and the pass, endRoundTrip must follow.
bool NimbralOversampler::beginRoundTrip (juce::dsp::AudioBlock<float>& block, nimbral_oversampling::RoundTripArgs& args) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), numChannels);
    const auto n = juce::jmin (block.getNumSamples(), maximumSamples);

    if (! isReady || passes == nullptr || channels == 0 || n == 0)
        return false;

    for (size_t k = 0; k < stages.size(); ++k)
    {
        args.ups[k] = &stages[k]->up;
        args.downs[k] = &stages[k]->down;
        args.delays[k] = stages[k]->delay.data();
    }

    // A mono block carries a copy in the second channel lanes; its results go to the first
    // stage's unused second buffer.
    auto* x0 = block.getChannelPointer (0);
    auto* x1 = channels > 1 ? block.getChannelPointer (1) : nullptr;
    // Input and output are the same memory, so the pass must read a host sample before it writes
    // that position.
    args.in0 = x0;
    args.in1 = x1 != nullptr ? x1 : x0;
    args.out0 = x0;
    args.out1 = x1 != nullptr ? x1 : stages.front()->buffer[1].data();
    args.n = n;
    args.levels = stages.size();
    args.wide = wideLanes;
    return true;
}

// The end-of-block step that processSamplesUp and processSamplesDown each do for their own
// direction, done here for both.
void NimbralOversampler::endRoundTrip() noexcept
{
    for (auto& stage : stages)
    {
        stage->up.snapStatesToZero();
        stage->down.snapStatesToZero();
    }
}

// A ramp's gain at oversampled index k is from + k * step, with the step spread over the whole
// oversampled block. For 64 host samples at 8x, 0.5 to 1.0 moves by 0.5 / 512 per sample: the last
// one, index 511, stays one step short of 1.0, so a following block that starts at 1.0 continues
// evenly.
bool NimbralOversampler::processSoftClipped (juce::dsp::AudioBlock<float>& block, BlockGain pre, const BlockGain* postGain) noexcept
{
    const auto total = juce::jmin (block.getNumSamples(), maximumSamples) << stages.size();
    const auto withPost = postGain != nullptr;
    // Without a post gain this merely gives the step a defined value; the shapes for that case do
    // not use it.
    const auto post = withPost ? *postGain : pre;
    const auto preStep = (pre.to - pre.from) / (float) total;
    const auto postStep = (post.to - post.from) / (float) total;
    const auto preRamps = pre.to != pre.from;
    const auto postRamps = post.to != post.from;

    // shape (x, fk) shapes x in place; fk holds each lane's oversampled index as a float
    // (exact below 2^24, so every lane's gain is the scalar one). The shapes run on four or
    // eight lanes, always inlined and with the vectors by reference, so the eight-lane form
    // compiles for the wide code that calls it.
    if (! preRamps && (! withPost || ! postRamps))
    {
        const auto g = pre.from, m = post.from;

        if (withPost)
            return processShaped (block, [g, m] (auto& x, const auto&) NIMBRAL_INLINED_LAMBDA
            {
                x = x * g;
                asymmetricSoftClipInPlace (x);
                x = x * m;
            });

        return processShaped (block, [g] (auto& x, const auto&) NIMBRAL_INLINED_LAMBDA
        {
            x = x * g;
            asymmetricSoftClipInPlace (x);
        });
    }

    // One ramp is enough to come here. A gain that stands still has a step of 0, so its formula
    // gives back exactly its from value.
    if (withPost)
        return processShaped (block, [&] (auto& x, const auto& fk) NIMBRAL_INLINED_LAMBDA
        {
            x = x * (pre.from + fk * preStep);
            asymmetricSoftClipInPlace (x);
            x = x * (post.from + fk * postStep);
        });

    return processShaped (block, [&] (auto& x, const auto& fk) NIMBRAL_INLINED_LAMBDA
    {
        x = x * (pre.from + fk * preStep);
        asymmetricSoftClipInPlace (x);
    });
}
