// Mr Corvald's embedded amplifier responses: the tone responses before and after the
// clipper of the lead and clean channels (start, mid and end of the gain range, which the
// preamps crossfade), the unified preamp's emphasis pair and the mid switch's response. Each is 50 ms, mono, 16-bit,
// 44100 Hz. The shapes follow what such stages do in valve amplifiers: more gain tightens
// the bass and pushes the mids into the clipper; after the clipper the response rounds off
// the fizz and scoops the mids a little.

#include "tools/irgen/IrGen.h"

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;
constexpr int length = 2205;

struct Tone
{
    const char* name;
    double lowHz, highHz, tiltDb;
    double midHz, midDb, midQ;
};

Samples render (const Tone& t)
{
    auto s = bandPassTone (rate, length, t.lowHz, t.highHz, t.tiltDb);
    if (t.midDb != 0.0)
        peak (s, rate, t.midHz, t.midQ, t.midDb);
    fadeOut (s, 0.05);
    normalisePeak (s);
    return s;
}

const Tone tones[] = {
    // Lead channel, high-gain set: a tight, mid-forward drive.
    { "lead_hi_gain_pre_start", 110.0, 7500.0, 2.0, 800.0, 2.0, 0.8 },
    { "lead_hi_gain_pre_mid", 180.0, 6500.0, 3.5, 900.0, 3.5, 0.8 },
    { "lead_hi_gain_pre_end", 260.0, 5500.0, 4.5, 1100.0, 5.0, 0.9 },
    { "lead_hi_gain_post_start", 60.0, 8000.0, -1.5, 500.0, -2.0, 0.7 },
    { "lead_hi_gain_post_mid", 70.0, 6800.0, -2.5, 550.0, -3.5, 0.7 },
    { "lead_hi_gain_post_end", 80.0, 5800.0, -3.5, 600.0, -5.0, 0.8 },

    // Lead channel, low-gain set: looser bass, softer mid push.
    { "lead_lo_gain_pre_start", 70.0, 9000.0, 1.0, 700.0, 1.0, 0.7 },
    { "lead_lo_gain_pre_mid", 110.0, 8000.0, 2.0, 800.0, 2.0, 0.7 },
    { "lead_lo_gain_pre_end", 160.0, 7000.0, 3.0, 900.0, 3.0, 0.8 },
    { "lead_lo_gain_post_start", 50.0, 9500.0, -1.0, 500.0, -1.0, 0.7 },
    { "lead_lo_gain_post_mid", 55.0, 8500.0, -1.5, 550.0, -2.0, 0.7 },
    { "lead_lo_gain_post_end", 60.0, 7500.0, -2.5, 600.0, -3.0, 0.7 },

    // Clean channel: wide and open, a little brighter into the clipper as gain rises.
    { "clean_pre_start", 35.0, 14000.0, 0.0, 400.0, -1.0, 0.6 },
    { "clean_pre_mid", 50.0, 12000.0, 1.0, 500.0, -1.5, 0.6 },
    { "clean_pre_end", 75.0, 10000.0, 2.0, 700.0, 1.0, 0.7 },
    { "clean_post_start", 30.0, 15000.0, 0.0, 300.0, 1.0, 0.6 },
    { "clean_post_mid", 35.0, 13000.0, -0.5, 350.0, 0.5, 0.6 },
    { "clean_post_end", 40.0, 11000.0, -1.0, 400.0, 0.0, 0.6 },

    // Unified preamp: treble pre-emphasis into the clipper, the matching de-emphasis after.
    { "tc_pre_emph", 40.0, 16000.0, 6.0, 1000.0, 1.5, 0.7 },
    { "tc_post_emph", 30.0, 9000.0, -6.0, 250.0, 1.5, 0.7 },

    // Mid switch: the honky push around 700 Hz of an amplifier's mid-boost switch, with the
    // lows and the fizz held back a little.
    { "mid_switch", 90.0, 7000.0, -1.0, 700.0, 6.0, 0.9 },
};
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& t : tones)
            if (! writeMonoWav (outDir, juce::String (t.name) + ".wav", render (t)))
                return false;
        return true;
    });
}
