#pragma once

// The amplifier tone responses compiled into the product (mono 16-bit 44100 Hz WAV images,
// made by tools/corvald), grouped as the preamps use them.

#include <array>

namespace pelmark
{
struct EmbeddedResponse
{
    const char* data;
    int size;
};

/** Start, mid and end of a crossfaded response, in that order. */
using ResponseTriple = std::array<EmbeddedResponse, 3>;

/** The responses before (pre) and after (post) a preamp's clipper. */
struct PreampResponseSet
{
    ResponseTriple pre, post;
};

namespace responses
{
const PreampResponseSet& leadHighGain();
const PreampResponseSet& leadLowGain();
const PreampResponseSet& clean();
EmbeddedResponse unifiedPreEmphasis();
EmbeddedResponse unifiedPostEmphasis();
/** The amplifier's mid-switch response (2205 samples). */
EmbeddedResponse midSwitch();
}
}
