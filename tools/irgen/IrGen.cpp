/*
 * Builds impulse responses as float buffers and packs them into WAV data. The recipes combine an
 * impulse with seeded noise or filter an impulse alone, work in place, and end with a fade
 * followed by peak normalisation, an order that leaves the final peak at its target. Filter memory
 * and generator state live only inside the call that uses them, so the samples depend on the
 * arguments alone.
 */
#include "tools/irgen/IrGen.h"

#include <cmath>

namespace nimbral::irgen
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Second-order section with a0 already divided out; the defaults pass the signal unchanged. Each
// run starts from zero history, and the fed-back y stays in double while the stored sample is
// rounded to float.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    void run (Samples& s) const
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : s)
        {
            const double x = v;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            v = (float) y;
        }
    }

    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }
};

// Keeps the corner below half the rate, so that sin (w), and with it alpha, stays positive and the
// filters stay stable for a positive q. At 44100 Hz a request for 30000 Hz becomes 21609 Hz.
double clampHz (double rate, double hz) { return std::min (std::max (hz, 1.0), rate * 0.49); }

// RBJ audio-EQ cookbook designs.
Biquad designLowPass (double rate, double hz, double q)
{
    const double w = 2 * pi * clampHz (rate, hz) / rate, c = std::cos (w), alpha = std::sin (w) / (2 * q);
    return Biquad::normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad designHighPass (double rate, double hz, double q)
{
    const double w = 2 * pi * clampHz (rate, hz) / rate, c = std::cos (w), alpha = std::sin (w) / (2 * q);
    return Biquad::normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad designPeak (double rate, double hz, double q, double db)
{
    // A is the square root of the linear gain, because the gain at hz works out as (alpha * A) /
    // (alpha / A) = A * A. For +6 dB, A is about 1.41 and the gain about 2; at 0 dB the filter
    // changes nothing.
    const double A = std::pow (10.0, db / 40.0);
    const double w = 2 * pi * clampHz (rate, hz) / rate, c = std::cos (w), alpha = std::sin (w) / (2 * q);
    return Biquad::normalised (1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

// The shelved side settles at a gain of A * A and the other side at 1, with A itself reached at
// hz. Replacing c by -c and flipping the sign of b1 and a1 turns one branch into the other.
Biquad designShelf (double rate, double hz, double q, double db, bool high)
{
    const double A = std::pow (10.0, db / 40.0);
    const double w = 2 * pi * clampHz (rate, hz) / rate, c = std::cos (w), s = std::sin (w);
    const double alpha = s / (2 * q), sq = 2 * std::sqrt (A) * alpha;

    if (high)
        return Biquad::normalised (A * ((A + 1) + (A - 1) * c + sq), -2 * A * ((A - 1) + (A + 1) * c),
                                   A * ((A + 1) + (A - 1) * c - sq), (A + 1) - (A - 1) * c + sq,
                                   2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sq);

    return Biquad::normalised (A * ((A + 1) - (A - 1) * c + sq), 2 * A * ((A - 1) - (A + 1) * c),
                               A * ((A + 1) - (A - 1) * c - sq), (A + 1) + (A - 1) * c + sq,
                               -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - sq);
}

// A small, fixed pseudo-random generator (xorshift32) so that outputs never depend on the
// standard library's engines.
struct Rng
{
    uint32_t state;
    // Zero would make the shifts and exclusive-ors return zero for ever, so a zero seed is
    // replaced.
    explicit Rng (uint32_t seed) : state (seed == 0 ? 0x9e3779b9u : seed) {}
    uint32_t next() { state ^= state << 13; state ^= state >> 17; state ^= state << 5; return state; }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }   // [0, 1)
    double bipolar() { return uniform() * 2.0 - 1.0; }
};
}

Samples impulse (int length)
{
    // A length of 0 still gives one sample, because s[0] must exist.
    Samples s ((size_t) std::max (1, length), 0.0f);
    s[0] = 1.0f;
    return s;
}

Samples noise (int length, uint32_t seed)
{
    Rng rng (seed);
    Samples s ((size_t) std::max (0, length));
    for (auto& v : s)
        v = (float) rng.bipolar();
    return s;
}

// Each pass filters the previous pass's result with fresh memory. At q = 0.7071 one section is 3
// dB down at hz and two are 6 dB down; 0 stages changes nothing.
void highPass (Samples& s, double rate, double hz, double q, int stages)
{
    const auto f = designHighPass (rate, hz, q);
    for (int i = 0; i < stages; ++i)
        f.run (s);
}

void lowPass (Samples& s, double rate, double hz, double q, int stages)
{
    const auto f = designLowPass (rate, hz, q);
    for (int i = 0; i < stages; ++i)
        f.run (s);
}

void peak (Samples& s, double rate, double hz, double q, double gainDb)      { designPeak (rate, hz, q, gainDb).run (s); }
void lowShelf (Samples& s, double rate, double hz, double q, double gainDb)  { designShelf (rate, hz, q, gainDb, false).run (s); }
void highShelf (Samples& s, double rate, double hz, double q, double gainDb) { designShelf (rate, hz, q, gainDb, true).run (s); }

void decay (Samples& s, double rate, double rt60Seconds)
{
    // The exponent -3 is -60 dB in amplitude: at 44100 Hz and 1 s the factor reaches 0.001 after
    // 44100 samples. The lower limit on the time avoids a division by zero.
    const double perSample = std::pow (10.0, -3.0 / (std::max (1.0e-4, rt60Seconds) * rate));
    double g = 1.0;
    for (auto& v : s)
    {
        v = (float) (v * g);
        g *= perSample;
    }
}

void fadeOut (Samples& s, double fraction)
{
    const int n = (int) s.size();
    // 2048 samples and a fraction of 0.1 give a fade of 204: index 1844 keeps its full value and
    // the last sample drops to about 0.00006 of its own. The fraction must not exceed 1, or n -
    // fade turns negative.
    const int fade = std::max (1, (int) (n * fraction));
    for (int i = 0; i < fade && i < n; ++i)
    {
        const double x = (double) i / fade;
        s[(size_t) (n - fade + i)] *= (float) (0.5 * (1.0 + std::cos (pi * x)));
    }
}

void scale (Samples& s, float gain)
{
    for (auto& v : s)
        v *= gain;
}

void mixInto (Samples& target, const Samples& other, float gain, int offset)
{
    for (size_t i = 0; i < other.size(); ++i)
    {
        // The target never grows, so whatever runs past its end is dropped. A negative offset
        // wraps to a huge index and mixes nothing.
        const auto t = (size_t) offset + i;
        if (t >= target.size())
            break;
        target[t] += gain * other[i];
    }
}

float peakOf (const Samples& s)
{
    float p = 0.0f;
    for (auto v : s)
        p = std::max (p, std::abs (v));
    return p;
}

void normalisePeak (Samples& s, float target)
{
    const auto p = peakOf (s);
    if (p > 0.0f)
        scale (s, target / p);
}

Samples bandPassTone (double rate, int length, double lowHz, double highHz, double tiltDb)
{
    auto s = impulse (length);
    highPass (s, rate, lowHz, 0.7071, 2);
    lowPass (s, rate, highHz, 0.7071, 2);
    // The shelf sits at the geometric mean of the corners, so 80 and 8000 Hz tilt around 800 Hz.
    if (tiltDb != 0.0)
        highShelf (s, rate, std::sqrt (lowHz * highHz), 0.7071, tiltDb);
    fadeOut (s, 0.05);
    normalisePeak (s);
    return s;
}

Samples voicedTone (double rate, int length, double lowHz, double highHz, double tiltDb,
                    double peakHz, double peakQ, double peakDb)
{
    auto s = bandPassTone (rate, length, lowHz, highHz, tiltDb);
    if (peakDb != 0.0)
        peak (s, rate, peakHz, peakQ, peakDb);
    // The added peak filter rings on into the faded end and changes the level, so both steps are
    // repeated.
    fadeOut (s, 0.05);
    normalisePeak (s);
    return s;
}

Samples cabinet (double rate, int length, const CabinetShape& shape, uint32_t seed)
{
    auto s = impulse (length);

    // The cone and box ring briefly: a little decaying noise gives the response the dense,
    // slightly irregular fine structure of a measured cabinet.
    auto body = noise (length, seed);
    // 6.9 is close to the natural logarithm of 1000, which makes bodyDecayMs the time to fall to
    // 1/e: 6 ms becomes an rt60 of 41.4 ms.
    decay (body, rate, shape.bodyDecayMs * 0.001 * 6.9);
    mixInto (s, body, 0.08f);

    if (shape.micDistanceMs > 0.0)
    {
        // 1 ms at 44100 Hz rounds to 44 samples. The reflection is mixed in before the filters, so
        // they colour it like the direct sound.
        const int delay = (int) std::lround (shape.micDistanceMs * 0.001 * rate);
        auto reflection = impulse (length);
        mixInto (s, reflection, 0.25f, delay);
    }

    highPass (s, rate, shape.lowCutHz, 0.7071, 2);
    peak (s, rate, shape.resonanceHz, shape.resonanceQ, shape.resonanceDb);
    peak (s, rate, shape.presenceHz, shape.presenceQ, shape.presenceDb);
    if (shape.brightnessDb != 0.0)
        highShelf (s, rate, 3000.0, 0.7071, shape.brightnessDb);
    lowPass (s, rate, shape.highCutHz, 0.7071, shape.highCutStages);
    fadeOut (s, 0.1);
    normalisePeak (s);
    return s;
}

Samples powerAmp (double rate, int length, const PowerAmpShape& shape, uint32_t seed)
{
    auto s = impulse (length);
    auto body = noise (length, seed);
    decay (body, rate, shape.bodyDecayMs * 0.001 * 6.9);
    mixInto (s, body, 0.03f);

    highPass (s, rate, shape.lowCutHz, 0.7071, 1);
    peak (s, rate, shape.lowResonanceHz, 1.0, shape.lowResonanceDb);
    if (shape.midDb != 0.0)
        peak (s, rate, 800.0, 0.6, shape.midDb);
    lowPass (s, rate, shape.highCutHz, 0.7071, 2);
    fadeOut (s, 0.1);
    normalisePeak (s);
    return s;
}

std::vector<Samples> room (double rate, int length, int channels, const RoomShape& shape, uint32_t seed)
{
    std::vector<Samples> result;
    const int preDelay = (int) (shape.preDelayMs * 0.001 * rate);

    for (int ch = 0; ch < channels; ++ch)
    {
        // Each channel gets its own seed. Taps and tail draw from the same rng, so changing
        // earlyCount or the order of draws changes the tail as well.
        Rng rng (seed * 7919u + (uint32_t) ch * 104729u + 1u);
        Samples s ((size_t) std::max (1, length), 0.0f);

        if (preDelay < length)
            s[(size_t) preDelay] = 1.0f;

        // Early reflections: sparse taps, later ones weaker, alternating sign.
        for (int i = 0; i < shape.earlyCount; ++i)
        {
            const double t = preDelay + rng.uniform() * shape.earlyMs * 0.001 * rate;
            const auto at = (size_t) t;
            // A span of 60 ms at 44100 Hz is 2646 samples; a tap halfway through has weight 0.7,
            // one at the end nearly 0.4. The added 1.0 keeps the divisor above zero when earlyMs
            // is 0.
            if (at < s.size())
                s[at] += (float) (shape.earlyLevel * (1.0 - 0.6 * (t - preDelay) / (shape.earlyMs * 0.001 * rate + 1.0))
                                  * (rng.uniform() < 0.5 ? -1.0 : 1.0));
        }

        // The dense tail, split into a low and a high band that decay at different rates.
        Samples tail ((size_t) length, 0.0f);
        for (auto& v : tail)
            v = (rng.uniform() <= shape.density) ? (float) rng.bipolar() : 0.0f;

        Samples low = tail;
        lowPass (low, rate, 2500.0, 0.7071, 1);
        // What the low-pass removed becomes the high band, so low + high equals the tail until the
        // two decays pull them apart.
        Samples high = tail;
        for (size_t i = 0; i < high.size(); ++i)
            high[i] -= low[i];

        decay (low, rate, shape.rt60);
        decay (high, rate, shape.rt60 / (1.0 + 2.0 * shape.damping));

        // The tail builds up over the early-reflection span.
        const int onset = preDelay + (int) (shape.earlyMs * 0.0005 * rate);
        const int rise = std::max (1, (int) (shape.earlyMs * 0.001 * rate));
        for (int i = 0; i < length; ++i)
        {
            const double x = std::min (1.0, std::max (0.0, (double) (i - onset) / rise));
            s[(size_t) i] += (float) (0.35 * x * (low[(size_t) i] + high[(size_t) i]));
        }

        highPass (s, rate, shape.lowCutHz, 0.7071, 1);
        lowPass (s, rate, shape.highCutHz, 0.7071, 1);
        fadeOut (s, 0.05);
        result.push_back (std::move (s));
    }

    // One gain, taken from the loudest channel, keeps the level balance between channels.
    float p = 0.0f;
    for (auto& c : result)
        p = std::max (p, peakOf (c));
    if (p > 0.0f)
        for (auto& c : result)
            scale (c, 0.9f / p);

    return result;
}

juce::MemoryBlock wavBytes (const std::vector<Samples>& channels, double rate, int bits)
{
    juce::MemoryBlock block;
    if (channels.empty())
        return block;

    // The first channel sets the length: shorter ones are padded with zeros, longer ones cut.
    const int numSamples = (int) channels.front().size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), numSamples);
    for (int ch = 0; ch < (int) channels.size(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, juce::jlimit (-1.0f, 1.0f, i < (int) channels[(size_t) ch].size() ? channels[(size_t) ch][(size_t) i] : 0.0f));

    {
        // A created writer owns the stream; if creation fails, the stream must be deleted here.
        // The inner scope destroys the writer before block is returned, because that is when the
        // header and the block's final size are settled.
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned int) channels.size(), bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }
    return block;
}

bool writeWav (const juce::File& file, const std::vector<Samples>& channels, double rate, int bits)
{
    const auto bytes = wavBytes (channels, rate, bits);
    return bytes.getSize() > 0 && file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool writeMonoWav (const juce::File& dir, const juce::String& name, const Samples& samples, double rate)
{
    return writeWav (dir.getChildFile (name), { samples }, rate, 16);
}

juce::String juceBase64 (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

int runGenerator (int argc, char** argv, const std::function<bool (const juce::File&)>& generate)
{
    // Exit code 2 means no folder argument, 3 a folder that could not be created, 1 a failed
    // generate. A relative path is resolved against the working directory.
    if (argc < 2)
        return 2;
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    if (! outDir.createDirectory())
        return 3;
    return generate (outDir) ? 0 : 1;
}
}
