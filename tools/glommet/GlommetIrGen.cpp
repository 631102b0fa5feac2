// Writes Glommet's embedded impulse responses, all mono 16-bit PCM at 44100 Hz:
// - the six tone responses of the fourth drive model (2205 samples each): a pre-shaper and a
//   post-shaper set, each crossfaded from start to end as the drive rises;
// - the three stock bass cabinets of the treble path (the "610", "412" and "810" buttons);
// - the five cabinets that belong to factory presets, named after those presets.
// The convolutions normalise every response, so only their shapes matter here.
//
// Usage: glommet_irgen <output folder>

#include "tools/irgen/IrGen.h"

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;
constexpr int preampLength = 2205;

struct ToneShape
{
    const char* name;
    double lowHz, highHz, tiltDb;   // band limits and a high-shelf tilt around their centre
    double peakHz, peakQ, peakDb;   // a voicing hump (+) or scoop (-)
};

// The model works on the treble band only. Its pre-shaper responses lean the drive into the
// upper mids as it rises; its post-shaper responses take the fizz off harder drive.
const ToneShape preampTones[] {
    { "preamp4_pre_start.wav",   90.0, 8000.0,  0.0,  900.0, 0.8,  1.5 },
    { "preamp4_pre_mid.wav",    120.0, 7000.0,  1.5, 1100.0, 0.9,  3.0 },
    { "preamp4_pre_end.wav",    160.0, 6000.0,  3.0, 1300.0, 1.0,  4.5 },
    { "preamp4_post_start.wav",  60.0, 9500.0,  0.0,  700.0, 0.7,  1.0 },
    { "preamp4_post_mid.wav",    70.0, 7500.0, -2.0,  650.0, 0.7,  1.5 },
    { "preamp4_post_end.wav",    80.0, 5500.0, -4.0,  600.0, 0.7,  2.0 },
};

struct Cabinet
{
    const char* name;
    int length;
    CabinetShape shape;
    uint32_t seed;
};

const Cabinet cabinets[] {
    // Shapes: low cut; resonance Hz, dB, Q; presence Hz, dB, Q; high cut and its sections;
    // brightness dB; microphone distance ms; body ms.
    // Six tens: tight and quick, with a forward upper mid.
    { "cab_610.wav",   5313,  { 45, 95,  4.0, 1.4, 2300, 3.5, 1.2, 5500, 3,  0.0, 0.0,  6.0 }, 610u },
    // Four twelves: rounder low mids, a darker top and a longer body.
    { "cab_412.wav",   16384, { 55, 105, 5.0, 1.4, 1800, 3.0, 1.1, 4500, 3, -1.5, 0.0, 10.0 }, 412u },
    // Eight tens: the deepest of the three, scooped presence.
    { "cab_810.wav",   5050,  { 38, 75,  5.5, 1.4, 2600, 2.0, 1.4, 5000, 3,  0.0, 0.0,  7.0 }, 810u },
    { "Godzilla.wav",  17294, { 50, 85,  6.0, 1.4, 2800, 6.0, 1.3, 6000, 3,  2.0, 0.8, 12.0 }, 2u },
    { "Lambskin.wav",  17294, { 40, 80,  3.0, 1.4, 1500, 1.0, 0.9, 3500, 3, -3.0, 0.0, 12.0 }, 3u },
    { "Piri_Piri.wav", 17294, { 60, 110, 3.0, 1.4, 3200, 7.0, 1.5, 7000, 3,  4.0, 0.5, 10.0 }, 5u },
    // The two responses of the newer presets are longer, with a little of the room.
    { "Dangle.wav",    72302, { 45, 90,  4.5, 1.4, 2200, 4.0, 1.0, 5000, 3,  0.0, 1.2, 30.0 }, 11u },
    { "Grind.wav",     72302, { 50, 100, 4.0, 1.4, 1200, 6.0, 0.9, 4800, 3,  1.0, 0.9, 25.0 }, 12u },
};
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& t : preampTones)
            if (! writeMonoWav (outDir, t.name, voicedTone (rate, preampLength, t.lowHz, t.highHz, t.tiltDb,
                                                             t.peakHz, t.peakQ, t.peakDb), rate))
                return false;

        for (const auto& cabinetInfo : cabinets)
            if (! writeMonoWav (outDir, cabinetInfo.name, cabinet (rate, cabinetInfo.length, cabinetInfo.shape, cabinetInfo.seed), rate))
                return false;

        return true;
    });
}
