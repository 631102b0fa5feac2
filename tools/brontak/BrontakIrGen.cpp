// Writes Brontak's impulse responses, mono, 16-bit PCM, 44100 Hz:
//  - "preamp" (the default): the 21 short tone responses of the preamp models, 1024 samples
//    each. Every impulse-response stage of a model crossfades three of them by the drive
//    (start at low drive, end at full drive).
//  - "cabinet": the four bass cabinets of the cabinet pad, 918 samples each.
// The convolutions normalise each response, so only their shape matters here: the level of a
// preamp stage is set by its trim in the model, that of the cabinet by its output gain.
//
// Usage: brontak_irgen <output folder> [preamp | cabinet]

#include "tools/irgen/IrGen.h"

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;
constexpr int length = 1024;

struct ToneShape
{
    const char* name;
    double lowHz, highHz, tiltDb;       // band limits and a high-shelf tilt around their centre
    double peakHz, peakQ, peakDb;       // the model's voice: a mid hump (+) or scoop (-)
};

// In-stages shape what reaches the shaper: more drive pushes the low mids into it and keeps
// the lowest octave out of it (a bass preamp must not fart out). Out-stages tame the fizz that
// the shaper adds, more so the harder it is driven.
const ToneShape shapes[] {
    // Preamp 1: warm, vintage tube voice with a round low-mid hump.
    { "preamp1_drive_in_start.wav",  30.0, 9000.0,  0.0,  450.0, 0.8,  2.0 },
    { "preamp1_drive_in_mid.wav",    45.0, 7000.0, -1.0,  500.0, 0.8,  4.0 },
    { "preamp1_drive_in_end.wav",    70.0, 5500.0, -2.0,  550.0, 0.9,  6.0 },
    { "preamp1_drive_out_start.wav", 25.0, 9000.0, -1.0,  250.0, 0.7,  1.5 },
    { "preamp1_drive_out_mid.wav",   28.0, 6500.0, -3.0,  250.0, 0.7,  2.0 },
    { "preamp1_drive_out_end.wav",   32.0, 4500.0, -5.0,  300.0, 0.7,  2.5 },
    { "preamp1_clean_out_start.wav", 22.0, 12000.0, 0.0,  400.0, 0.7,  1.0 },
    { "preamp1_clean_out_mid.wav",   24.0, 10000.0, -1.0, 450.0, 0.7,  1.5 },
    { "preamp1_clean_out_end.wav",   26.0, 8000.0, -2.0,  500.0, 0.7,  2.0 },
    // Preamp 2: modern voice, scooped mids and a forward upper presence.
    { "preamp2_drive_in_start.wav",  40.0, 10000.0, 2.0,  600.0, 0.7, -2.0 },
    { "preamp2_drive_in_mid.wav",    60.0, 8500.0,  3.0,  650.0, 0.7, -3.0 },
    { "preamp2_drive_in_end.wav",    90.0, 7000.0,  4.0,  700.0, 0.7, -4.0 },
    { "preamp2_drive_out_start.wav", 28.0, 11000.0, 0.0, 2500.0, 1.0,  2.0 },
    { "preamp2_drive_out_mid.wav",   32.0, 8000.0, -1.0, 2300.0, 1.0,  3.0 },
    { "preamp2_drive_out_end.wav",   36.0, 6000.0, -3.0, 2100.0, 1.0,  3.5 },
    { "preamp2_clean_in_start.wav",  20.0, 14000.0, 1.0,  500.0, 0.6, -1.0 },
    { "preamp2_clean_in_mid.wav",    24.0, 12000.0, 1.5,  550.0, 0.6, -2.0 },
    { "preamp2_clean_in_end.wav",    30.0, 10000.0, 2.0,  600.0, 0.6, -3.0 },
    // Preamp 3: gritty voice with a focused upper mid (shared by its clean and drive forms).
    { "preamp3_in_start.wav",        35.0, 8000.0,  0.0,  900.0, 0.9,  3.0 },
    { "preamp3_in_mid.wav",          50.0, 6500.0, -1.0, 1000.0, 1.0,  5.0 },
    { "preamp3_in_end.wav",          70.0, 5000.0, -2.0, 1100.0, 1.1,  7.0 },
};

// The cabinets of the pad, in slot order (top, right, bottom, left edge). Bass boxes: the low
// cut sits far lower than a guitar cabinet's and the box resonance lower still.
struct Cabinet
{
    const char* name;
    CabinetShape shape;
};

// lowCut, resonance Hz/dB/Q, presence Hz/dB/Q, highCut, stages, brightness, mic distance, body
const Cabinet cabinets[] {
    { "cabinet_4x10_modern.wav",  { 45, 85, 4.0, 1.3, 2800, 4.0, 1.2, 7500, 2, 2.0, 0.0, 5.0 } },   // sealed 4x10 with horn
    { "cabinet_8x10_classic.wav", { 50, 95, 5.0, 1.4, 1200, 3.5, 0.9, 4500, 3, -1.0, 0.0, 7.0 } },  // the big 8x10, round mids
    { "cabinet_1x15_vintage.wav", { 35, 70, 6.0, 1.5, 800, 2.5, 0.8, 3200, 3, -3.0, 0.0, 8.0 } },   // ported 1x15, dark and deep
    { "cabinet_2x12_room.wav",    { 40, 80, 3.0, 1.1, 1800, 3.0, 1.0, 6000, 3, 0.0, 0.8, 6.0 } },   // 2x12, mic a little off
};
constexpr int cabinetLength = 918;

Samples render (const ToneShape& shape)
{
    auto s = bandPassTone (rate, length, shape.lowHz, shape.highHz, shape.tiltDb);
    peak (s, rate, shape.peakHz, shape.peakQ, shape.peakDb);
    fadeOut (s, 0.05);
    normalisePeak (s);
    return s;
}
}

int main (int argc, char** argv)
{
    const bool cabinetSet = argc > 2 && juce::String (argv[2]) == "cabinet";

    return runGenerator (argc, argv, [cabinetSet] (const juce::File& outDir)
    {
        if (cabinetSet)
        {
            uint32_t seed = 1500;
            for (const auto& c : cabinets)
                if (! writeMonoWav (outDir, c.name, cabinet (rate, cabinetLength, c.shape, seed++), rate))
                    return false;
            return true;
        }

        for (const auto& shape : shapes)
            if (! writeMonoWav (outDir, shape.name, render (shape), rate))
                return false;
        return true;
    });
}
