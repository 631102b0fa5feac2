#include "framework/dsp/NimbralConvolutionEngine.h"

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralSplitFft.h"
#include "framework/dsp/NimbralVectorKernel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
/** acc_c += x_cp * h_p over n complex bins in split form, for the partitions p in
    [first, last) in turn, for channel 0 and, with twoChannels, channel 1 sharing the
    response: x_cp from channel c's circular delay line, h_p the response's partitions, read
    once for both. Most of a long convolution's work is here. The bins are taken sixteen
    at a time with their sums kept in registers across the partitions; each bin still adds
    its products in partition order, so the sums are those of one pass per partition and
    channel. No multiply and add are fused, so every clone of the callers below (the loader
    picks one for the widest vector unit the processor has) gives the same bits. */
template <bool twoChannels>
inline __attribute__ ((always_inline)) void engineMultiplyAdd (float* __restrict accRe0, float* __restrict accIm0,
                                                              float* __restrict accRe1, float* __restrict accIm1,
                                                              const float* __restrict delayRe0, const float* __restrict delayIm0,
                                                              const float* __restrict delayRe1, const float* __restrict delayIm1,
                                                              const float* __restrict responseRe,
                                                              const float* __restrict responseIm,
                                                              int n, int numPartitions, int newest, int first, int last) noexcept
{
    constexpr int width = 16;
    int k0 = 0;

    // Partition p multiplies the spectrum p - 1 blocks older than the newest; the slots run
    // backwards through the circular delay line.
    const int firstSlot = (newest - (first - 1) + numPartitions) % numPartitions;
    const auto previous = [numPartitions] (int slot) noexcept { return slot == 0 ? numPartitions - 1 : slot - 1; };

    for (; k0 + width <= n; k0 += width)
    {
        float re0[width], im0[width], re1[width], im1[width];
        for (int j = 0; j < width; ++j)
        {
            re0[j] = accRe0[k0 + j];
            im0[j] = accIm0[k0 + j];
            if constexpr (twoChannels)
            {
                re1[j] = accRe1[k0 + j];
                im1[j] = accIm1[k0 + j];
            }
        }

        for (int p = first, slot = firstSlot; p < last; ++p, slot = previous (slot))
        {
            const float* xr0 = delayRe0 + slot * n + k0;
            const float* xi0 = delayIm0 + slot * n + k0;
            const float* hr = responseRe + p * n + k0;
            const float* hi = responseIm + p * n + k0;

            for (int j = 0; j < width; ++j)
            {
                re0[j] += xr0[j] * hr[j] - xi0[j] * hi[j];
                im0[j] += xr0[j] * hi[j] + xi0[j] * hr[j];
            }

            if constexpr (twoChannels)
            {
                const float* xr1 = delayRe1 + slot * n + k0;
                const float* xi1 = delayIm1 + slot * n + k0;
                for (int j = 0; j < width; ++j)
                {
                    re1[j] += xr1[j] * hr[j] - xi1[j] * hi[j];
                    im1[j] += xr1[j] * hi[j] + xi1[j] * hr[j];
                }
            }
        }

        for (int j = 0; j < width; ++j)
        {
            accRe0[k0 + j] = re0[j];
            accIm0[k0 + j] = im0[j];
            if constexpr (twoChannels)
            {
                accRe1[k0 + j] = re1[j];
                accIm1[k0 + j] = im1[j];
            }
        }
    }

    for (int p = first, slot = firstSlot; p < last && k0 < n; ++p, slot = previous (slot))
        for (int k = k0; k < n; ++k)
        {
            const float hr = responseRe[p * n + k], hi = responseIm[p * n + k];
            accRe0[k] += delayRe0[slot * n + k] * hr - delayIm0[slot * n + k] * hi;
            accIm0[k] += delayRe0[slot * n + k] * hi + delayIm0[slot * n + k] * hr;
            if constexpr (twoChannels)
            {
                accRe1[k] += delayRe1[slot * n + k] * hr - delayIm1[slot * n + k] * hi;
                accIm1[k] += delayRe1[slot * n + k] * hi + delayIm1[slot * n + k] * hr;
            }
        }
}

NIMBRAL_VECTOR_KERNEL
void multiplyAddPartitions (float* accRe, float* accIm, const float* delayRe, const float* delayIm,
                            const float* responseRe, const float* responseIm,
                            int n, int numPartitions, int newest, int first, int last) noexcept
{
    engineMultiplyAdd<false> (accRe, accIm, nullptr, nullptr, delayRe, delayIm, nullptr, nullptr, responseRe, responseIm,
                              n, numPartitions, newest, first, last);
}

/** Two channels that share the response: the response is read once for both. */
NIMBRAL_VECTOR_KERNEL
void multiplyAddPartitionsTwice (float* accRe0, float* accIm0, float* accRe1, float* accIm1,
                                 const float* delayRe0, const float* delayIm0,
                                 const float* delayRe1, const float* delayIm1,
                                 const float* responseRe, const float* responseIm,
                                 int n, int numPartitions, int newest, int first, int last) noexcept
{
    engineMultiplyAdd<true> (accRe0, accIm0, accRe1, accIm1, delayRe0, delayIm0, delayRe1, delayIm1, responseRe, responseIm,
                             n, numPartitions, newest, first, last);
}

/** y = s + x * h over n bins; y may be x. */
void multiplyAddInto (float* yRe, float* yIm, const float* __restrict sRe, const float* __restrict sIm,
                      const float* xRe, const float* xIm,
                      const float* __restrict hRe, const float* __restrict hIm, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        const float re = sRe[k] + xRe[k] * hRe[k] - xIm[k] * hIm[k];
        const float im = sIm[k] + xRe[k] * hIm[k] + xIm[k] * hRe[k];
        yRe[k] = re;
        yIm[k] = im;
    }
}

constexpr int stageGrowth = 4;   // each stage's block is 4 times the one before
constexpr int uniformPartitions = 40;   // the most blocks of B0 that one stage holds
}

//==============================================================================
/** A real transform of size 2B between its own buffers: `time` (2B samples) and the B + 1
    bins in split form (`re`, `im`). Unscaled in both directions. */
struct PartitionedConvolutionEngine::Transform
{
    explicit Transform (int blockSize)
        : size (2 * blockSize), bins (blockSize + 1),
          time ((size_t) size), re ((size_t) bins), im ((size_t) bins), fft (size)
    {
    }

    void forward() noexcept                      { fft.forward (time.data(), re.data(), im.data()); }
    /** The transform of 2B samples kept elsewhere (a stage's window) into bins kept
        elsewhere (a slot of a delay line). */
    void forward (const float* samples, float* binsRe, float* binsIm) noexcept { fft.forward (samples, binsRe, binsIm); }
    void inverse() noexcept    { fft.inverse (re.data(), im.data(), time.data()); }

    const int size, bins;
    std::vector<float> time, re, im;
    SplitRealFft fft;

    JUCE_DECLARE_NON_COPYABLE (Transform)
};

struct PartitionedConvolutionEngine::Layout
{
    int offset, blockSize, numPartitions;
};

/** One channel's share of one stage. Partition p of the stage holds response samples
    [offset + p B, offset + (p + 1) B); the delay line holds the spectra of the last
    numPartitions input blocks, `newest` being the latest complete one. */
struct PartitionedConvolutionEngine::Stage
{
    explicit Stage (const Layout& l)
        : blockSize (l.blockSize), numPartitions (l.numPartitions), bins (l.blockSize + 1),
          responseRe ((size_t) (numPartitions * bins)), responseIm ((size_t) (numPartitions * bins)),
          delayRe ((size_t) (numPartitions * bins)), delayIm ((size_t) (numPartitions * bins)),
          window ((size_t) (2 * blockSize)), sumRe ((size_t) bins), sumIm ((size_t) bins),
          output ((size_t) blockSize)
    {
    }

    void clear() noexcept
    {
        for (auto* v : { &delayRe, &delayIm, &window, &sumRe, &sumIm, &output })
            std::fill (v->begin(), v->end(), 0.0f);
        newest = 0;
    }

    float* spectrumRe (int slot) noexcept           { return delayRe.data() + slot * bins; }
    float* spectrumIm (int slot) noexcept           { return delayIm.data() + slot * bins; }
    const float* partitionRe (int p) const noexcept { return responseRe.data() + p * bins; }
    const float* partitionIm (int p) const noexcept { return responseIm.data() + p * bins; }

    /** The slot of the spectrum that partition p multiplies in the block after `newest`. */
    int slotFor (int p) const noexcept              { return (newest - (p - 1) + numPartitions) % numPartitions; }
    int nextSlot() const noexcept                   { return (newest + 1) % numPartitions; }

    /** sum += the products of partitions [first, last) with their spectra. */
    void accumulate (int first, int last) noexcept
    {
        if (first < last)
            multiplyAddPartitions (sumRe.data(), sumIm.data(), delayRe.data(), delayIm.data(),
                                   responseRe.data(), responseIm.data(), bins, numPartitions, newest, first, last);
    }

    const int blockSize, numPartitions, bins;
    std::vector<float> responseRe, responseIm;   // numPartitions x bins, fixed after construction
    std::vector<float> delayRe, delayIm;         // numPartitions x bins, circular
    std::vector<float> window;                   // previous block | current block
    std::vector<float> sumRe, sumIm;             // older partitions' products for the current block
    std::vector<float> output;                   // stages after the first: the block being played
    int newest = 0;
};

/** A channel's stages and where its current blocks stand (0 .. block size - 1 each). */
struct PartitionedConvolutionEngine::Channel
{
    std::vector<Stage> stages;
    std::vector<int> positions, startPositions;
};

//==============================================================================
int PartitionedConvolutionEngine::firstBlockSizeFor (int maximumBlockSize) noexcept
{
    return juce::jlimit (128, 1024, juce::nextPowerOfTwo (juce::jmax (1, maximumBlockSize)));
}

int PartitionedConvolutionEngine::latencyFor (int maximumBlockSize, int fixedLatency) noexcept
{
    if (fixedLatency <= 0)
        return 0;

    return juce::jlimit (64, largestBlockSize, juce::nextPowerOfTwo (juce::jmax (1, maximumBlockSize, fixedLatency)));
}

PartitionedConvolutionEngine::PartitionedConvolutionEngine (const juce::AudioBuffer<float>& response, int channelCount,
                                                            int maximumBlockSize, float gain, int stagger,
                                                            int fixedLatency)
    : numChannels (juce::jlimit (1, 2, channelCount)),
      responseLength (juce::jmax (1, response.getNumSamples())),
      latency (latencyFor (maximumBlockSize, fixedLatency)),
      firstBlockSize (latency > 0 ? latency : firstBlockSizeFor (maximumBlockSize)),
      firstLateStage (latency > 0 ? 0 : 1)
{
    // The partitions cover the response preceded by `latency` zeros. Stage 0 from 0 to 4 B0;
    // stage k from Bk to 4 Bk; the last one to the end. A response that fits in
    // `uniformPartitions` blocks of B0 stays in stage 0: its further multiply-adds cost less
    // than the transforms of a larger stage.
    const int coveredLength = responseLength + latency;
    const int firstLength = coveredLength <= uniformPartitions * firstBlockSize
                                ? coveredLength
                                : juce::jmin (coveredLength, stageGrowth * firstBlockSize);
    layouts.push_back ({ 0, firstBlockSize, (firstLength + firstBlockSize - 1) / firstBlockSize });

    for (int block = stageGrowth * firstBlockSize; block < coveredLength && firstLength < coveredLength; block *= stageGrowth)
    {
        const bool last = block >= largestBlockSize || coveredLength <= stageGrowth * block;
        const int partitions = last ? (coveredLength - block + block - 1) / block : stageGrowth - 1;
        layouts.push_back ({ block, block, partitions });
        if (last)
            break;
    }

    // With a fixed latency stage 0 too plays each block one block after it completes, which
    // delays its partitions by B0 already: it drops the leading zero partition.
    if (latency > 0)
        layouts.front().numPartitions = juce::jmax (1, layouts.front().numPartitions - 1);

    for (const auto& l : layouts)
        transforms.push_back (std::make_unique<Transform> (l.blockSize));

    const bool silent = response.getNumChannels() == 0 || response.getNumSamples() == 0 || response.hasBeenCleared();

    channels.resize ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const float* samples = silent ? nullptr : response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));

        // Where each stage's blocks start does not change the result, only when the work is
        // done: stage s of channel c completes at step (s + c x steps / 2 + stagger) of its
        // steps, so the costly completions of the large stages of the two channels (and of
        // engines with another stagger) fall in different host blocks.
        for (size_t s = 0; s < layouts.size(); ++s)
        {
            const int steps = layouts[s].blockSize / firstBlockSize;
            const int due = s == 0 ? 0 : ((int) s + (stagger >= 0 ? c * (steps / 2) : 0) + juce::jmax (0, stagger)) % steps;
            channel.startPositions.push_back (((steps - due) % steps) * firstBlockSize);
        }

        for (size_t s = 0; s < layouts.size(); ++s)
        {
            auto& stage = channel.stages.emplace_back (layouts[s]);
            auto& t = *transforms[s];
            const int b = stage.blockSize;

            // The transforms are unscaled: 1 / (2B) goes into the partitions.
            const float scale = gain / (float) t.size;

            for (int p = 0; p < stage.numPartitions; ++p)
            {
                std::fill (t.time.data(), t.time.data() + t.size, 0.0f);
                const int start = layouts[s].offset + p * b - (s == 0 ? 0 : latency);   // in the response
                for (int i = juce::jmax (0, -start); samples != nullptr && i < b && start + i < response.getNumSamples(); ++i)
                    t.time[(size_t) i] = samples[start + i] * scale;

                t.forward();
                std::copy (t.re.data(), t.re.data() + stage.bins, stage.responseRe.begin() + p * stage.bins);
                std::copy (t.im.data(), t.im.data() + stage.bins, stage.responseIm.begin() + p * stage.bins);
            }
        }

        channel.positions = channel.startPositions;   // the stages' buffers start cleared
    }

    sharedResponse = numChannels == 2 && (silent || response.getNumChannels() < 2);
}

PartitionedConvolutionEngine::~PartitionedConvolutionEngine() = default;

std::vector<int> PartitionedConvolutionEngine::getStageBlockSizes() const
{
    std::vector<int> sizes;
    for (const auto& l : layouts)
        sizes.push_back (l.blockSize);
    return sizes;
}

void PartitionedConvolutionEngine::reset() noexcept
{
    for (auto& c : channels)
    {
        for (auto& s : c.stages)
            s.clear();
        c.positions = c.startPositions;
    }
}

void PartitionedConvolutionEngine::processChunk (Channel& channel, float* samples, int count, bool completesBlock) noexcept
{
    // The input goes into every stage's current block first: the output overwrites it.
    const auto& positions = channel.positions;
    for (size_t s = 0; s < channel.stages.size(); ++s)
    {
        auto& stage = channel.stages[s];
        std::copy (samples, samples + count, stage.window.begin() + stage.blockSize + positions[s]);
    }

    if (firstLateStage == 0)
    {
        juce::FloatVectorOperations::clear (samples, count);
        addLateStages (channel, samples, count);
        return;
    }

    // Stage 0, on time: this block's partial spectrum times the first partition, plus the
    // older partitions' products summed when the block began.
    auto& first = channel.stages.front();
    auto& t = *transforms.front();
    const int b0 = first.blockSize;

    // Once the block is complete its spectrum goes straight into the delay line (finishStep
    // moves `newest` on); until then it only lives in the transform's bins.
    float* spectrumRe = t.re.data();
    float* spectrumIm = t.im.data();
    if (completesBlock)
    {
        const int slot = first.nextSlot();
        spectrumRe = first.spectrumRe (slot);
        spectrumIm = first.spectrumIm (slot);
    }

    t.forward (first.window.data(), spectrumRe, spectrumIm);
    multiplyAddInto (t.re.data(), t.im.data(), first.sumRe.data(), first.sumIm.data(), spectrumRe, spectrumIm,
                     first.partitionRe (0), first.partitionIm (0), first.bins);
    t.inverse();

    const float* onTime = t.time.data() + b0 + positions.front();
    std::copy (onTime, onTime + count, samples);
    addLateStages (channel, samples, count);
}

void PartitionedConvolutionEngine::addLateStages (Channel& channel, float* samples, int count) noexcept
{
    // The stages play the blocks they computed one block ago.
    for (size_t s = (size_t) firstLateStage; s < channel.stages.size(); ++s)
        juce::FloatVectorOperations::add (samples, channel.stages[s].output.data() + channel.positions[s], count);
}

/** Stage 0 on time: the block is complete and its spectrum stored; its samples become the
    previous half of the window, and the sums of the older partitions start again. */
void PartitionedConvolutionEngine::beginFirstStageBlock (Channel& channel) noexcept
{
    auto& first = channel.stages.front();
    const int b0 = first.blockSize;
    first.newest = first.nextSlot();
    std::copy (first.window.begin() + b0, first.window.end(), first.window.begin());
    std::fill (first.window.begin() + b0, first.window.end(), 0.0f);
    std::fill (first.sumRe.begin(), first.sumRe.end(), 0.0f);
    std::fill (first.sumIm.begin(), first.sumIm.end(), 0.0f);
}

void PartitionedConvolutionEngine::finishStep (Channel& channel) noexcept
{
    if (firstLateStage == 1)
    {
        beginFirstStageBlock (channel);
        channel.stages.front().accumulate (1, channel.stages.front().numPartitions);
    }

    finishLateStages (channel);
}

void PartitionedConvolutionEngine::finishStepOfBoth() noexcept
{
    // Both channels complete stage 0's block together and convolve with the same response:
    // its older partitions are read once for the two.
    auto& a = channels[0].stages.front();
    auto& b = channels[1].stages.front();
    beginFirstStageBlock (channels[0]);
    beginFirstStageBlock (channels[1]);
    if (a.numPartitions > 1)
        multiplyAddPartitionsTwice (a.sumRe.data(), a.sumIm.data(), b.sumRe.data(), b.sumIm.data(),
                                    a.delayRe.data(), a.delayIm.data(), b.delayRe.data(), b.delayIm.data(),
                                    a.responseRe.data(), a.responseIm.data(), a.bins, a.numPartitions, a.newest,
                                    1, a.numPartitions);

    finishLateStages (channels[0]);
    finishLateStages (channels[1]);
}

void PartitionedConvolutionEngine::finishLateStages (Channel& channel) noexcept
{
    const auto& positions = channel.positions;

    for (size_t s = (size_t) firstLateStage; s < channel.stages.size(); ++s)
    {
        auto& stage = channel.stages[s];
        const int steps = stage.blockSize / firstBlockSize;
        const int step = positions[s] / firstBlockSize;   // 1 .. steps

        // This step's share of the older partitions (known since the last block completed).
        const int later = stage.numPartitions - 1;
        stage.accumulate (1 + ((step - 1) * later) / steps, 1 + (step * later) / steps);

        if (positions[s] < stage.blockSize)
            continue;

        // The block is complete: its spectrum joins the delay line, and its output, due
        // exactly one block from now, is computed in full.
        auto& t = *transforms[s];
        stage.newest = stage.nextSlot();
        t.forward (stage.window.data(), stage.spectrumRe (stage.newest), stage.spectrumIm (stage.newest));

        multiplyAddInto (t.re.data(), t.im.data(), stage.sumRe.data(), stage.sumIm.data(),
                         stage.spectrumRe (stage.newest), stage.spectrumIm (stage.newest),
                         stage.partitionRe (0), stage.partitionIm (0), stage.bins);
        t.inverse();

        const float* due = t.time.data() + stage.blockSize;
        std::copy (due, due + stage.blockSize, stage.output.begin());
        std::fill (stage.sumRe.begin(), stage.sumRe.end(), 0.0f);
        std::fill (stage.sumIm.begin(), stage.sumIm.end(), 0.0f);
        std::copy (stage.window.begin() + stage.blockSize, stage.window.end(), stage.window.begin());
    }
}

void PartitionedConvolutionEngine::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto used = juce::jmin ((int) block.getNumChannels(), numChannels);
    const auto total = (int) block.getNumSamples();

    // Two channels of one response whose first stages stand at the same sample go through
    // the block together (the usual case: they only part when a block leaves one out).
    if (used == 2 && sharedResponse && firstLateStage == 1
        && channels[0].positions.front() == channels[1].positions.front())
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (int done = 0; done < total;)
        {
            const int count = juce::jmin (total - done, firstBlockSize - channels[0].positions.front());
            const bool completes = channels[0].positions.front() + count == firstBlockSize;

            processChunk (channels[0], left + done, count, completes);
            processChunk (channels[1], right + done, count, completes);

            for (auto& channel : channels)
                for (auto& p : channel.positions)
                    p += count;

            if (completes)
            {
                finishStepOfBoth();
                for (auto& channel : channels)
                    for (size_t s = 0; s < layouts.size(); ++s)
                        if (channel.positions[s] == layouts[s].blockSize)
                            channel.positions[s] = 0;
            }

            done += count;
        }
        return;
    }

    for (int c = 0; c < used; ++c)
    {
        auto& channel = channels[(size_t) c];
        auto* samples = block.getChannelPointer ((size_t) c);

        for (int done = 0; done < total;)
        {
            auto& positions = channel.positions;
            const int count = juce::jmin (total - done, firstBlockSize - positions.front());
            const bool completes = positions.front() + count == firstBlockSize;

            processChunk (channel, samples + done, count, completes);

            for (auto& p : positions)
                p += count;

            if (completes)
            {
                finishStep (channel);

                for (size_t s = 0; s < layouts.size(); ++s)
                    if (positions[s] == layouts[s].blockSize)
                        positions[s] = 0;
            }

            done += count;
        }
    }
}

//==============================================================================
CrossfadingConvolution::CrossfadingConvolution()
{
    crossfade.setCurrentAndTargetValue (0.0f);
}

CrossfadingConvolution::~CrossfadingConvolution() = default;

void CrossfadingConvolution::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    spec.numChannels = (juce::uint32) juce::jlimit (1, 2, (int) newSpec.numChannels);
    spec.maximumBlockSize = (juce::uint32) juce::jmax (1, (int) newSpec.maximumBlockSize);

    crossfade.reset (spec.sampleRate, crossfadeSeconds);
    crossfade.setCurrentAndTargetValue (0.0f);
    previousOutput.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    crossfadeGains.setSize (1, (int) spec.maximumBlockSize, false, true, false);

    // Nothing runs on the audio thread now: the engines in flight were made for the old
    // rate or block size and are dropped here.
    std::unique_ptr<Engine> stale;
    while (submitted.pop (stale))
        stale.reset();
    previous.reset();
    freeRetiredEngines();
}

std::unique_ptr<CrossfadingConvolution::Engine> CrossfadingConvolution::makeEngine (const juce::AudioBuffer<float>& response,
                                                                          juce::uint64 responseTag) const
{
    const int channels = (int) spec.numChannels;

    // JUCE's normalisation: 0.125 / sqrt (largest channel energy), unless next to silent.
    double largestEnergy = 0.0;
    if (response.getNumChannels() > 0 && ! response.hasBeenCleared())
        for (int c = 0; c < channels; ++c)
        {
            const float* x = response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));
            double energy = 0.0;
            for (int i = 0; i < response.getNumSamples(); ++i)
                energy += (double) x[i] * (double) x[i];
            largestEnergy = juce::jmax (largestEnergy, energy);
        }

    auto gain = largestEnergy < 1.0e-8 ? 1.0f : (float) (0.125 / std::sqrt (largestEnergy));

    if (spec.sampleRate != 44100.0)
        gain *= juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (spec.sampleRate), -1000.0f);

    auto engine = std::make_unique<Engine> (response, channels, (int) spec.maximumBlockSize, gain, stagger);
    engine->responseTag = responseTag;
    return engine;
}

void CrossfadingConvolution::install (std::unique_ptr<Engine> engine)
{
    current = std::move (engine);
    previous.reset();
    crossfade.setCurrentAndTargetValue (0.0f);
}

bool CrossfadingConvolution::reuseCurrentEngine (juce::uint64 responseTag)
{
    if (current == nullptr || responseTag == 0 || current->responseTag != responseTag
        || current->getNumChannels() != (int) spec.numChannels
        || current->getFirstBlockSize() != Engine::firstBlockSizeFor ((int) spec.maximumBlockSize))
        return false;

    current->reset();
    previous.reset();
    crossfade.setCurrentAndTargetValue (0.0f);
    return true;
}

bool CrossfadingConvolution::submit (std::unique_ptr<Engine>& engine) noexcept
{
    return engine != nullptr && submitted.push (engine);
}

void CrossfadingConvolution::freeRetiredEngines()
{
    std::unique_ptr<Engine> done;
    while (retired.pop (done))
        done.reset();
}

void CrossfadingConvolution::takeSubmittedEngine() noexcept
{
    std::unique_ptr<Engine> fresh;
    if (! submitted.pop (fresh))
        return;

    previous = std::move (current);
    current = std::move (fresh);

    // The new engine starts from silence; the old one fades out over its tail.
    if (previous != nullptr)
    {
        crossfade.setCurrentAndTargetValue (1.0f);
        crossfade.setTargetValue (0.0f);
    }
}

void CrossfadingConvolution::retirePrevious() noexcept
{
    // Should the queue be full, the engine waits here (unused) until it has room.
    if (previous != nullptr)
        retired.push (previous);
}

void CrossfadingConvolution::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (previous != nullptr && ! crossfade.isSmoothing())
        retirePrevious();

    if (previous == nullptr)
        takeSubmittedEngine();

    if (current == nullptr)
    {
        block.clear();
        return;
    }

    if (previous != nullptr && crossfade.isSmoothing())
        forEachSubBlock (block, spec.maximumBlockSize,
                         [this] (const juce::dsp::AudioBlock<float>& b) { processWithCrossfade (b); });
    else
        current->process (block);
}

void CrossfadingConvolution::processWithCrossfade (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = (int) block.getNumSamples();
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) previousOutput.getNumChannels());

    auto* gains = crossfadeGains.getWritePointer (0);
    for (int i = 0; i < n; ++i)
        gains[i] = crossfade.getNextValue();

    auto old = juce::dsp::AudioBlock<float> (previousOutput).getSubBlock (0, (size_t) n).getSubsetChannelBlock (0, channels);
    old.copyFrom (block.getSubsetChannelBlock (0, channels));
    previous->process (old);
    current->process (block);

    for (size_t c = 0; c < channels; ++c)
    {
        auto* out = block.getChannelPointer (c);
        const auto* faded = old.getChannelPointer (c);
        for (int i = 0; i < n; ++i)
            out[i] = out[i] * (1.0f - gains[i]) + faded[i] * gains[i];
    }
}

void CrossfadingConvolution::reset() noexcept
{
    if (current != nullptr)
        current->reset();

    crossfade.setCurrentAndTargetValue (0.0f);
    retirePrevious();
}

//==============================================================================
juce::AudioBuffer<float> resampleResponse (const juce::AudioBuffer<float>& buffer, double sourceRate, double destinationRate)
{
    if (sourceRate == destinationRate || sourceRate <= 0.0 || destinationRate <= 0.0)
        return buffer;

    const auto ratio = sourceRate / destinationRate;
    juce::AudioBuffer<float> original = buffer;
    juce::MemoryAudioSource memorySource (original, false);
    juce::ResamplingAudioSource resampler (&memorySource, false, buffer.getNumChannels());

    const auto length = juce::roundToInt (juce::jmax (1.0, buffer.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, sourceRate);

    juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    return result;
}

void normaliseResponse (juce::AudioBuffer<float>& buffer)
{
    float largest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        largest = juce::jmax (largest, std::accumulate (x, x + buffer.getNumSamples(), 0.0f,
                                                        [] (float sum, float v) { return sum + v * v; }));
    }

    if (largest >= 1.0e-8f)
        buffer.applyGain (0.125f / std::sqrt (largest));
}
