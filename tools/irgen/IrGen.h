#pragma once

// Building blocks for the generators of our embedded impulse responses. Everything is
// deterministic: the same arguments and seeds give the same samples on every machine.
// Responses are built in double precision from an impulse or seeded noise, shaped with
// RBJ biquads, and written as 16-bit PCM WAVs (44100 Hz unless a caller says otherwise).

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace nimbral::irgen
{
using Samples = std::vector<float>;

Samples impulse (int length);
/** Uniform white noise in [-1, 1] from a fixed seed. */
Samples noise (int length, uint32_t seed);

/** Butterworth-like filters; `stages` cascades identical sections for steeper slopes. */
void highPass (Samples&, double rate, double hz, double q = 0.7071, int stages = 1);
void lowPass (Samples&, double rate, double hz, double q = 0.7071, int stages = 1);
void peak (Samples&, double rate, double hz, double q, double gainDb);
void lowShelf (Samples&, double rate, double hz, double q, double gainDb);
void highShelf (Samples&, double rate, double hz, double q, double gainDb);

/** Multiplies by an exponential envelope that falls 60 dB in rt60Seconds. */
void decay (Samples&, double rate, double rt60Seconds);
/** A short raised-cosine fade over the last `fraction` of the buffer (keeps ends clean). */
void fadeOut (Samples&, double fraction = 0.1);
void scale (Samples&, float gain);
/** Adds `other` into `target` from `offset` on, scaled. */
void mixInto (Samples& target, const Samples& other, float gain, int offset = 0);
void normalisePeak (Samples&, float peak = 0.9f);
float peakOf (const Samples&);

/** A band-pass tone response: an impulse through a high-pass at lowHz and a low-pass at
    highHz (two sections each), tilted by a high shelf of tiltDb around their centre. Used
    for the pre- and post-shaper tone responses of drive stages. */
Samples bandPassTone (double rate, int length, double lowHz, double highHz, double tiltDb = 0.0);

/** A voiced tone response of a drive stage: bandPassTone with a peak of peakDb at peakHz (a
    hump, or a scoop when negative; none at 0 dB), faded and normalised again. */
Samples voicedTone (double rate, int length, double lowHz, double highHz, double tiltDb,
                    double peakHz, double peakQ, double peakDb);

/** A guitar or bass cabinet as a microphone hears it. */
struct CabinetShape
{
    double lowCutHz = 75.0;        // the closed box's low-end roll-off
    double resonanceHz = 110.0;    // speaker-in-box resonance
    double resonanceDb = 5.0;
    double resonanceQ = 1.4;
    double presenceHz = 2400.0;    // the cone's presence peak
    double presenceDb = 4.0;
    double presenceQ = 1.2;
    double highCutHz = 5000.0;     // the steep break-up roll-off
    int highCutStages = 3;
    double brightnessDb = 0.0;     // high shelf at 3 kHz: microphone on or off the cap
    double micDistanceMs = 0.0;    // > 0 adds a weak floor reflection at that delay (comb)
    double bodyDecayMs = 6.0;      // length of the cabinet's short resonant body
};
Samples cabinet (double rate, int length, const CabinetShape&, uint32_t seed);

/** A power amplifier and output transformer: gentle band limits and a low resonance. */
struct PowerAmpShape
{
    double lowCutHz = 35.0;
    double highCutHz = 11000.0;
    double lowResonanceHz = 90.0;
    double lowResonanceDb = 2.5;
    double midDb = 0.0;            // a broad mid push (+) or scoop (-) at 800 Hz
    double bodyDecayMs = 3.0;
};
Samples powerAmp (double rate, int length, const PowerAmpShape&, uint32_t seed);

/** A room, hall or plate: sparse early reflections then a dense exponential tail whose
    high end decays faster (damping). Channels are decorrelated by their own seeds. */
struct RoomShape
{
    double rt60 = 1.5;             // seconds
    double preDelayMs = 8.0;
    double earlyMs = 60.0;         // span of the early reflections
    int earlyCount = 14;
    double earlyLevel = 0.6;
    double damping = 0.5;          // 0: bright tail, 1: high end decays three times faster
    double lowCutHz = 60.0;
    double highCutHz = 14000.0;
    double density = 1.0;          // 0 < density <= 1: sparser (grainy) to fully dense tail
};
std::vector<Samples> room (double rate, int length, int channels, const RoomShape&, uint32_t seed);

/** The bytes of a WAV file (PCM, `bits` per sample) holding the given channels. */
juce::MemoryBlock wavBytes (const std::vector<Samples>& channels, double rate = 44100.0, int bits = 16);
bool writeWav (const juce::File& file, const std::vector<Samples>& channels, double rate = 44100.0, int bits = 16);
bool writeMonoWav (const juce::File& dir, const juce::String& name, const Samples& samples, double rate = 44100.0);

/** JUCE's own base-64 form of a memory block (MemoryBlock::toBase64Encoding). */
juce::String juceBase64 (const juce::MemoryBlock&);

/** A generator's main: argv[1] is the output folder (created when missing); returns the
    process exit code (0 when `generate` returned true). */
int runGenerator (int argc, char** argv, const std::function<bool (const juce::File& outDir)>& generate);
}
