// Writes the framework's embedded impulse responses: mono, 16-bit PCM, 44100 Hz.
//
// The overdrive pedal's tone responses (2205 samples, 50 ms each): one pre-shaper response,
// a mid-focused band-pass that tightens the lows before clipping, and three post-shaper
// responses for low, neutral and high drive, from darker to brighter.

#include "tools/irgen/IrGen.h"

using namespace nimbral::irgen;

namespace
{
constexpr double rate = 44100.0;
constexpr int toneLength = 2205;

struct ToneShape
{
    const char* name;
    double lowHz, highHz, tiltDb;
    double midHz, midDb;
};

// Pre: the pedal's clipping stage hears mostly mids (a high-pass around 700 Hz).
// Post: the tone network after the clipper, darker at low drive, opening up as the drive
// (and the mix) rises.
constexpr ToneShape shapes[] {
    { "overdrive_pre.wav",          700.0, 6000.0,  0.0, 1200.0,  2.0 },
    { "overdrive_post_low.wav",      90.0, 3200.0, -4.0,  800.0,  1.5 },
    { "overdrive_post_neutral.wav",  80.0, 5000.0,  0.0, 1000.0,  2.0 },
    { "overdrive_post_high.wav",     70.0, 7500.0,  3.0, 1600.0,  2.5 },
};

Samples tone (const ToneShape& s)
{
    auto r = bandPassTone (rate, toneLength, s.lowHz, s.highHz, s.tiltDb);
    peak (r, rate, s.midHz, 0.8, s.midDb);
    fadeOut (r, 0.2);
    normalisePeak (r, 0.9f);
    return r;
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& s : shapes)
            if (! writeMonoWav (outDir, s.name, tone (s), rate))
                return false;

        return true;
    });
}
