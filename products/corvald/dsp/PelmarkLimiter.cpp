#include "products/corvald/dsp/PelmarkLimiter.h"

#include "framework/dsp/NimbralDspBlocks.h"

namespace pelmark
{
namespace
{
float peakDecibels (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto magnitude = buffer.getMagnitude (0, numSamples);
    return juce::Decibels::gainToDecibels (magnitude, -100.0f);
}
}

//==============================================================================
ThreeBandCrossover::Coefficients ThreeBandCrossover::design (double rate, float frequency) noexcept
{
    // As juce::dsp::LinkwitzRileyFilter designs its sections, to the last bit.
    Coefficients c;
    c.g = (float) std::tan (juce::MathConstants<double>::pi * frequency / rate);
    c.r2 = (float) std::sqrt (2.0);
    c.h = (float) (1.0 / (1.0 + c.r2 * c.g + c.g * c.g));
    return c;
}

void ThreeBandCrossover::prepare (double rate) noexcept
{
    low = design (rate, PelmarkLimiter::lowCrossover);
    high = design (rate, PelmarkLimiter::highCrossover);
    reset();
}

void ThreeBandCrossover::reset() noexcept
{
    sections = {};
}

namespace
{
/** One state-variable section of juce::dsp::LinkwitzRileyFilter on one sample. */
template <typename T>
struct SectionOutputsOf
{
    T high, band, low;
};

/** One state-variable section of juce::dsp::LinkwitzRileyFilter on one sample; T is float or
    a compiler vector of floats (one channel per lane, each rounding as the float does). */
template <typename Coefficients, typename T>
inline SectionOutputsOf<T> runSection (const Coefficients& c, T& s1, T& s2, T x) noexcept
{
    const T yH = (x - (c.r2 + c.g) * s1 - s2) * c.h;
    const T yB = c.g * yH + s1;
    s1 = c.g * yH + yB;
    const T yL = c.g * yB + s2;
    s2 = c.g * yB + yL;
    return { yH, yB, yL };
}

typedef float CrossoverLanes __attribute__ ((vector_size (16)));
}

void ThreeBandCrossover::processStereo (const float* const* x, float* const* lo, float* const* mi,
                                        float* const* hi, int n) noexcept
{
    // Two sections of both channels per step, so the eight sections take four steps:
    // { the shared 80 Hz section | the input's first 250 Hz high-pass section },
    // { the 80 Hz low-pass's second section | the 80 Hz high-pass's second section },
    // { the 250 Hz all-pass | the mid low-pass's first section },
    // { the mid low-pass's second section | the 250 Hz high-pass's second section }.
    // Every lane does the arithmetic of its section on its own, so the bits are those of
    // one section at a time.
    using L = CrossoverLanes;
    struct LaneCoefficients
    {
        L g, r2, h;
    };

    const auto pair = [] (const Coefficients& a, const Coefficients& b) noexcept
    {
        return LaneCoefficients { L { a.g, a.g, b.g, b.g }, L { a.r2, a.r2, b.r2, b.r2 }, L { a.h, a.h, b.h, b.h } };
    };

    static constexpr size_t steps[4][2] { { 0, 6 }, { 1, 2 }, { 3, 4 }, { 5, 7 } };
    const LaneCoefficients c[4] { pair (low, high), pair (low, low), pair (high, high), pair (high, high) };
    L s[4][2];

    for (size_t k = 0; k < 4; ++k)
        for (size_t state = 0; state < 2; ++state)
        {
            const auto& a = sections[steps[k][0]][state];
            const auto& b = sections[steps[k][1]][state];
            s[k][state] = L { a[0], a[1], b[0], b[1] };
        }

    for (int i = 0; i < n; ++i)
    {
        const auto x0 = x[0][i], x1 = x[1][i];
        const L in { x0, x1, x0, x1 };

        const auto r1 = runSection (c[0], s[0][0], s[0][1], in);
        const auto r2 = runSection (c[1], s[1][0], s[1][1], __builtin_shufflevector (r1.low, r1.high, 0, 1, 4, 5));
        const auto r3 = runSection (c[2], s[2][0], s[2][1], __builtin_shufflevector (r2.low, r2.high, 0, 1, 6, 7));
        const auto r4 = runSection (c[3], s[3][0], s[3][1], __builtin_shufflevector (r3.low, r1.high, 2, 3, 6, 7));

        const L l = r3.low - high.r2 * r3.band + r3.high;
        lo[0][i] = l[0];
        lo[1][i] = l[1];
        mi[0][i] = r4.low[0];
        mi[1][i] = r4.low[1];
        hi[0][i] = r4.high[2];
        hi[1][i] = r4.high[3];
    }

    for (size_t k = 0; k < 4; ++k)
        for (size_t state = 0; state < 2; ++state)
        {
            auto& a = sections[steps[k][0]][state];
            auto& b = sections[steps[k][1]][state];
            a = { s[k][state][0], s[k][state][1] };
            b = { s[k][state][2], s[k][state][3] };
        }
}

void ThreeBandCrossover::process (const float* const* input, float* const* lowOut, float* const* midOut,
                                  float* const* highOut, int numChannels, int n) noexcept
{
    // Two channels run together; one channel runs alone.
    if (numChannels >= 2)
        processStereo (input, lowOut, midOut, highOut, n);

    for (int ch = 0; ch < (numChannels == 1 ? 1 : 0); ++ch)
    {
        const auto c = (size_t) ch;
        auto s = sections;   // locals for the loop; written back below
        const auto* x = input[ch];
        auto* lo = lowOut[ch];
        auto* mi = midOut[ch];
        auto* hi = highOut[ch];

        for (int i = 0; i < n; ++i)
        {
            const auto in = x[i];

            // 80 Hz: the shared first section, then low-pass (on yL) and high-pass (on yH).
            const auto a = runSection (low, s[0][0][c], s[0][1][c], in);
            const auto lowPassed = runSection (low, s[1][0][c], s[1][1][c], a.low).low;
            const auto highPassed = runSection (low, s[2][0][c], s[2][1][c], a.high).high;

            // 250 Hz: all-pass of the low band, low-pass of the mid band, high-pass of the input.
            const auto ap = runSection (high, s[3][0][c], s[3][1][c], lowPassed);
            const auto m1 = runSection (high, s[4][0][c], s[4][1][c], highPassed);
            const auto m2 = runSection (high, s[5][0][c], s[5][1][c], m1.low);
            const auto h1 = runSection (high, s[6][0][c], s[6][1][c], in);
            const auto h2 = runSection (high, s[7][0][c], s[7][1][c], h1.high);

            lo[i] = ap.low - high.r2 * ap.band + ap.high;
            mi[i] = m2.low;
            hi[i] = h2.high;
        }

        for (size_t k = 0; k < sections.size(); ++k)
            for (size_t state = 0; state < 2; ++state)
                sections[k][state][c] = s[k][state][c];
    }

    for (auto& section : sections)
        for (auto& states : section)
            for (auto& value : states)
                juce::dsp::util::snapToZero (value);
}

//==============================================================================
PelmarkLimiter::PelmarkLimiter()
{
    lowEndCompressor.setRatio (10.0f);
    lowEndCompressor.setAttack (20.0f);
    lowEndCompressor.setRelease (100.0f);
    lowEndCompressor.setThreshold (lowEndThreshold);
    limiter.setThreshold (ceilingDecibels);
    limiter.setRelease (200.0f);
}

void PelmarkLimiter::prepareLimiter (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // Two channels whatever the host has: the work buffer never holds more, and a mono
    // block leaves the second channel's state unused.
    const juce::dsp::ProcessSpec stereo { spec.sampleRate, spec.maximumBlockSize, 2 };

    crossover.prepare (spec.sampleRate);

    const auto samples = (int) juce::jmax ((juce::uint32) 1, spec.maximumBlockSize);
    for (auto* band : { &midBand, &highBand })
        band->setSize (2, samples, false, true, false);

    lowEndCompressor.prepare (stereo);
    lowEndCompressor.setRatio (10.0f);
    lowEndCompressor.setAttack (20.0f);
    lowEndCompressor.setRelease (100.0f);
    // What "fx-limiter-low-end" last set, so a re-prepare keeps the user's low-end amount.
    lowEndCompressor.setThreshold (lowEndThreshold);

    limiter.prepare (stereo);
    limiter.setRelease (200.0f);
    limiter.setThreshold (ceilingDecibels);
}

void PelmarkLimiter::setCeiling (float decibels)
{
    ceilingDecibels = decibels;
    limiter.setThreshold (decibels);
}

void PelmarkLimiter::setLowEnd (float amount)
{
    lowEndThreshold = lowEndThresholdFor (amount);
    lowEndCompressor.setThreshold (lowEndThreshold);
}

void PelmarkLimiter::raise (std::atomic<float>& meter, float value) noexcept
{
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}

void PelmarkLimiter::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled)
        return;

    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
    applyBlockGainRamp (block, decibelsToGainOrSilence (inputGainDecibels), previousInputGain);

    if (lowEndThreshold < noLowEndThreshold)
    {
        for (auto* band : { &midBand, &highBand })
            band->setSize (channels, n, false, false, true);

        // The low band goes straight into the buffer, which the bands are summed back into.
        auto* const* io = buffer.getArrayOfWritePointers();
        crossover.process (io, io, midBand.getArrayOfWritePointers(), highBand.getArrayOfWritePointers(), channels, n);

        const auto before = peakDecibels (midBand, n);
        {
            juce::dsp::AudioBlock<float> mid (midBand);
            auto part = mid.getSubBlock (0, (size_t) n);
            lowEndCompressor.process (juce::dsp::ProcessContextReplacing<float> (part));
        }
        raise (lowEndReduction, before - peakDecibels (midBand, n));

        for (int ch = 0; ch < channels; ++ch)
        {
            buffer.addFrom (ch, 0, midBand, ch, 0, n);
            buffer.addFrom (ch, 0, highBand, ch, 0, n);
        }
    }

    raise (limiterReduction, limiter.processAndMeasureReduction (juce::dsp::ProcessContextReplacing<float> (block)));
}
}
