/*
 * Runs shared-coefficient filter banks over audio blocks and designs their second-order sections.
 * Each processing call is reduced to runs, a bank with a channel count, which go through one
 * routine. If every active bank has a second-order design, their sections are chained and cross
 * the block together, one or two channels at a time; otherwise each bank runs alone, in order. A
 * bank therefore has two sets of filter state, its own and JUCE's, and the order recorded per
 * channel shows when one of them has to start again from rest. Banks must be prepared first, since
 * that creates the per-channel states.
 */
#include "framework/dsp/NimbralFilterBank.h"

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>

namespace
{
// Order of the design in the shared coefficients now. A missing state object counts as order 0 and
// so takes the JUCE path.
size_t designOrderOf (const IIRFilterBank& bank) noexcept
{
    return bank.state != nullptr ? bank.state->getFilterOrder() : 0;
}

/** A bank and the channels one call runs it on. */
struct FilterBankRun
{
    IIRFilterBank* bank;
    // Counted from the block's first channel; 0 takes the bank out of the call.
    size_t channels;
};

// Designs of any order but two: JUCE's filters, which reset themselves on a change of order.
void runFilterBankThroughJuce (const FilterBankRun& run, const juce::dsp::AudioBlock<float>& block, bool bypassed) noexcept
{
    auto& bank = *run.bank;
    auto sub = block.getSubsetChannelBlock (0, run.channels);
    juce::dsp::ProcessContextReplacing<float> context (sub);
    context.isBypassed = bypassed;
    // The qualified name reaches the duplicator's own process. The bank's version hides it and
    // would lead back here without end.
    bank.IIRFilterDuplicator::process (context);

    // Recording the order lets a later second-order run notice the change and clear its own
    // states, which did not follow this audio.
    const auto order = designOrderOf (bank);
    for (size_t ch = 0; ch < run.channels; ++ch)
        bank.channelStates[ch].order = order;
}

// A channel whose filter last saw a design of another order starts from rest, as JUCE's
// would. Its JUCE filter is brought to the same point (a call of no samples runs JUCE's
// check of the order and nothing else), so that a later design of another order finds it
// as JUCE would.
void beginSecondOrderRun (const FilterBankRun& run, const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto& bank = *run.bank;
    bool changed = false;

    for (size_t ch = 0; ch < run.channels; ++ch)
    {
        auto& s = bank.channelStates[ch];
        // Also true for a bank prepared before it had a second-order design.
        if (s.order != 2)
        {
            s = { 0.0f, 0.0f, 2 };
            changed = true;
        }
    }

    if (! changed)
        return;

    // The block is cut to no samples, so JUCE's filters check their order without touching audio.
    // An already empty block is used as it is, because getSubBlock expects its offset to lie
    // inside the block.
    auto none = block.getSubsetChannelBlock (0, run.channels);
    if (none.getNumSamples() > 0)
        none = none.getSubBlock (0, 0);
    bank.IIRFilterDuplicator::process (juce::dsp::ProcessContextReplacing<float> (none));
}

// Bypassed calls still move the states: the sections then run over copies of the input.
void runSectionsForBanks (float* left, float* right, size_t n, const BiquadSectionCoefficients* c,
                          BiquadSectionState* leftState, BiquadSectionState* rightState, size_t count,
                          bool bypassed) noexcept
{
    if (! bypassed)
    {
        biquad_detail::runSections (left, right, n, c, leftState, rightState, count);
        return;
    }

    // Stack copies leave the audio untouched without allocating. The states carry over from chunk
    // to chunk, so 150 samples run as 64, 64 and 22 and end in the same states as one pass.
    constexpr size_t chunk = 64;
    float copies[2][chunk];

    for (size_t start = 0; start < n; start += chunk)
    {
        const auto length = juce::jmin (chunk, n - start);
        std::copy (left + start, left + start + length, copies[0]);
        if (right != nullptr)
            std::copy (right + start, right + start + length, copies[1]);
        biquad_detail::runSections (copies[0], right != nullptr ? copies[1] : nullptr, length, c, leftState,
                                    rightState, count);
    }
}

/** At most biquad_detail::maxChainSections banks, run as consecutive calls would run them. */
void runFilterBanks (const juce::dsp::AudioBlock<float>& block, const FilterBankRun* runs, size_t count,
                     bool bypassed) noexcept
{
    for (size_t k = 0; k < count; ++k)
    {
        // One active bank of another order is enough to split the whole group, because chaining
        // the rest around it could change the order in which the banks are applied. Banks with no
        // channels are not considered.
        if (runs[k].channels > 0 && designOrderOf (*runs[k].bank) != 2)
        {
            // Not every design is one section: each bank on its own, in turn.
            for (size_t j = 0; j < count; ++j)
            {
                if (runs[j].channels == 0)
                    continue;
                // The nested call gets a single second-order bank, so it cannot enter this branch
                // again.
                if (designOrderOf (*runs[j].bank) == 2)
                    runFilterBanks (block, runs + j, 1, bypassed);
                else
                    runFilterBankThroughJuce (runs[j], block, bypassed);
            }
            return;
        }
    }

    size_t widest = 0;
    // Every bank must be brought to second order before the loop below reads any of its states.
    for (size_t k = 0; k < count; ++k)
    {
        beginSecondOrderRun (runs[k], block);
        widest = juce::jmax (widest, runs[k].channels);
    }

    const auto n = block.getNumSamples();
    constexpr auto most = biquad_detail::maxChainSections;

    // With banks of 1 and 2 channels, channel 0 goes alone through both and channel 1 alone
    // through the second. With banks of 2 and 3 channels, 0 and 1 go as a pair through both, then
    // 2 goes alone through the second.
    for (size_t ch = 0; ch < widest;)
    {
        // Two channels go through together where the same banks reach both.
        bool pair = ch + 1 < widest;
        for (size_t k = 0; k < count; ++k)
            pair = pair && runs[k].channels != ch + 1;

        BiquadSectionCoefficients c[most];
        BiquadSectionState left[most], right[most];
        IIRFilterBank* taken[most];
        size_t sections = 0;

        // Packs the banks that reach this channel, keeping their order. A narrower bank is left
        // out, so a section's index can differ from its run's index; `taken` links each section to
        // its bank for the write-back.
        for (size_t k = 0; k < count; ++k)
        {
            if (runs[k].channels <= ch)
                continue;

            auto& bank = *runs[k].bank;
            const auto* raw = bank.state->getRawCoefficients();
            // JUCE keeps a second-order design as five values, b0, b1, b2, a1, a2, already divided
            // by a0.
            std::copy (raw, raw + 5, c[sections].begin());
            // The sections work on copies of the states, so the banks of one group must be
            // distinct objects.
            left[sections] = { bank.channelStates[ch].s1, bank.channelStates[ch].s2 };
            if (pair)
                right[sections] = { bank.channelStates[ch + 1].s1, bank.channelStates[ch + 1].s2 };
            taken[sections++] = &bank;
        }

        runSectionsForBanks (block.getChannelPointer (ch), pair ? block.getChannelPointer (ch + 1) : nullptr, n, c,
                             left, right, sections, bypassed);

        for (size_t k = 0; k < sections; ++k)
        {
            auto& states = taken[k]->channelStates;
            states[ch].s1 = left[k][0];
            states[ch].s2 = left[k][1];
            if (pair)
            {
                states[ch + 1].s1 = right[k][0];
                states[ch + 1].s2 = right[k][1];
            }
        }

        ch += pair ? 2 : 1;
    }

    // Snapping waits until the whole block is done, as it would at the end of a JUCE call.
    // Snapping between chunks could change the output.
    for (size_t k = 0; k < count; ++k)
        for (size_t ch = 0; ch < runs[k].channels; ++ch)
        {
            auto& s = runs[k].bank->channelStates[ch];
            juce::dsp::util::snapToZero (s.s1);
            juce::dsp::util::snapToZero (s.s2);
        }
}

// Takes the smallest of three limits: a block of 8 channels on a bank prepared for 2 gives 2.
// `preparedChannels` is set by prepareIIRFilter, so a bank prepared only through its own `prepare`
// gives 0 here.
size_t channelsProcessedBy (const IIRFilterBank& bank, size_t blockChannels) noexcept
{
    return juce::jmin (blockChannels, bank.preparedChannels, bank.channelStates.size());
}
}

//==============================================================================
void IIRFilterBank::prepare (const juce::dsp::ProcessSpec& spec)
{
    IIRFilterDuplicator::prepare (spec);
    // Starts with the current order, which the duplicator's filters have just been reset to, so
    // the first block does not count as a change of design.
    channelStates.assign (spec.numChannels, { 0.0f, 0.0f, designOrderOf (*this) });
}

void IIRFilterBank::reset() noexcept
{
    IIRFilterDuplicator::reset();

    const auto order = designOrderOf (*this);
    for (auto& s : channelStates)
        s = { 0.0f, 0.0f, order };
}

void IIRFilterBank::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    // Limited by the states that exist and not by `preparedChannels`, unlike processIIRFilter.
    const FilterBankRun run { this, juce::jmin (block.getNumChannels(), channelStates.size()) };
    runFilterBanks (block, &run, 1, context.isBypassed);
}

void IIRFilterBank::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    const auto& output = context.getOutputBlock();
    const auto channels = juce::jmin (input.getNumChannels(), output.getNumChannels(), channelStates.size());
    const auto n = juce::jmin (input.getNumSamples(), output.getNumSamples());

    // The input is copied over and then filtered in place. A bypassed call therefore outputs the
    // plain input while the states still move. Output channels and samples beyond the common size
    // are not written.
    auto target = output.getSubsetChannelBlock (0, channels).getSubBlock (0, n);
    target.copyFrom (input.getSubsetChannelBlock (0, channels).getSubBlock (0, n));

    const FilterBankRun run { this, channels };
    runFilterBanks (target, &run, 1, context.isBypassed);
}

void prepareIIRFilter (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec)
{
    bank.reset();
    bank.prepare (spec);
    bank.preparedChannels = spec.numChannels;

    // Room for any design, so later coefficient changes never allocate.
    if (bank.state != nullptr)
        bank.state->coefficients.ensureStorageAllocated (8);
}

std::optional<std::array<float, 6>> designIIRCoefficients (int type, double sampleRate, float frequency,
                                                           float gainDecibels, float q) noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    // NaN compares false with everything and would pass the first test, so the second is needed.
    if (sampleRate < 1000.0 || ! std::isfinite (sampleRate))
        return std::nullopt;

    if (! std::isfinite (frequency) || ! std::isfinite (gainDecibels) || ! std::isfinite (q) || q <= 0.0f)
        return std::nullopt;

    // High- and low-pass have no finite design at 0 Hz (shelves and peaks raise it to 2 Hz).
    if (frequency <= 0.0f && (type == IIRFilterType::highPass || type == IIRFilterType::lowPass))
        return std::nullopt;

    auto gainFactor = decibelsToGainOrSilence (gainDecibels);

    // A finite number of decibels can still overflow: 1000 dB is a factor of 10^50, beyond the
    // range of float.
    if (! std::isfinite (gainFactor))
        return std::nullopt;
    // 30000 Hz at a rate of 48000 Hz becomes 24000 Hz.
    frequency = juce::jmin (frequency, (float) (sampleRate * 0.5));

    switch (type)
    {
        case IIRFilterType::highPass:  return Design::makeHighPass (sampleRate, frequency, q);
        case IIRFilterType::lowShelf:  return Design::makeLowShelf (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::peak:
            // The peak's design divides by sqrt(gain factor).
            gainFactor = juce::jmax (gainFactor, 1.0e-5f);
            return Design::makePeakFilter (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::highShelf: return Design::makeHighShelf (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::lowPass:   return Design::makeLowPass (sampleRate, frequency, q);
        default:                       return std::nullopt;
    }
}

void setIIRFilterCoefficients (IIRFilterDuplicator& bank, int type, double sampleRate,
                               float frequency, float gainDecibels, float q) noexcept
{
    if (bank.state == nullptr)
        return;

    // Assigns into the existing object, so all filters sharing it see the new design; JUCE divides
    // by a0 on the way in. A refused request leaves the old design running.
    if (const auto c = designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q))
        *bank.state = *c;
}

void processIIRFilter (IIRFilterBank& bank, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const FilterBankRun run { &bank, channelsProcessedBy (bank, block.getNumChannels()) };
    runFilterBanks (block, &run, 1, false);
}

void processIIRFilters (const juce::dsp::AudioBlock<float>& block, IIRFilterBank* const* banks, int count) noexcept
{
    constexpr auto most = biquad_detail::maxChainSections;
    FilterBankRun runs[most];

    // Longer lists are cut into groups that fit the fixed arrays. Each group finishes the whole
    // block before the next starts, so the banks still act in series in the order given. All
    // pointers must be valid.
    for (int start = 0; start < count; start += (int) most)
    {
        const auto group = juce::jmin (most, (size_t) (count - start));
        for (size_t k = 0; k < group; ++k)
        {
            auto* bank = banks[(size_t) start + k];
            runs[k] = { bank, channelsProcessedBy (*bank, block.getNumChannels()) };
        }
        runFilterBanks (block, runs, group, false);
    }
}

void processIIRFilters (const juce::dsp::AudioBlock<float>& block, std::initializer_list<IIRFilterBank*> banks) noexcept
{
    processIIRFilters (block, banks.begin(), (int) banks.size());
}
