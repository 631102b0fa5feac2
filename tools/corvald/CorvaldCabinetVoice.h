#pragma once

// The voice of Mr Corvald's stock cabinets, shared by the generator of the stock grids and
// that of the factory presets' own cabinet responses: a closed guitar cabinet (2x12 or
// 4x12), one of five speakers and one of four microphones, placed by position (0 on the
// dust cap .. 1 at the cone's edge) and distance (0 on the grille .. 1 backed off).
//
// Everything changes smoothly and in one direction across the grid: towards the edge the
// top end falls (the cap beams the highs, the edge does not) and the level drops a little;
// backing off loses level, proximity bass and some top end, and a floor reflection grows.

#include "tools/irgen/IrGen.h"

#include <cstdint>

namespace corvaldgen
{
using nimbral::irgen::Samples;

constexpr double rate = 44100.0;

/** The closed box: its low roll-off and resonance. */
struct BoxVoice
{
    const char* label;              // "212" or "412"
    double lowCutHz, resonanceHz, resonanceDb, resonanceQ;
    double thumpHz, thumpDb;        // the bigger box's low-mid push
    double bodyDecayMs;
    double reflectionSamples;       // floor reflection delay when backed off
};

/** The speaker: presence, mid character and where its cone stops reproducing. */
struct SpeakerVoice
{
    const char* label;              // "SPK1" .. "SPK5"
    double presenceHz, presenceDb, presenceQ;
    double midHz, midDb, midQ;
    double highCutHz;
    double capBrightDb;             // extra top on the dust cap
};

/** The microphone: proximity effect, presence peak and top-end shelf. */
struct MicrophoneVoice
{
    const char* label;              // "MIC1" .. "MIC4"
    double proximityDb;             // low shelf at 180 Hz on the grille
    double presenceHz, presenceDb;
    double shelfHz, shelfDb;
    double highCutScale;            // how far above the speaker's break-up it hears
};

const BoxVoice& boxVoice (bool cab412);
/** By label; an unknown label gives the first entry. */
const SpeakerVoice& speakerVoice (const char* label);
const MicrophoneVoice& microphoneVoice (const char* label);

/** Where the microphone is and how long the response is. */
struct Placement
{
    double position = 0.0;          // 0 cap .. 1 edge
    double distance = 0.0;          // 0 grille .. 1 backed off
    int length = 1881;
};

/** One response, before any normalisation: its level carries the placement's loss. The
    seed fixes the box's fine structure; a grid uses one seed for all its cells so that
    neighbouring cells differ only by the smooth changes above. */
Samples cabinetResponse (const BoxVoice&, const SpeakerVoice&, const MicrophoneVoice&, const Placement&,
                         uint32_t seed);
}
