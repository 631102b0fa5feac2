#include "tools/corvald/CorvaldCabinetVoice.h"

#include <cmath>
#include <cstring>

namespace corvaldgen
{
namespace
{
using namespace nimbral::irgen;

// The 2x12 is the tighter, brighter box; the 4x12 resonates lower and pushes the low mids.
const BoxVoice boxes[] = {
    //  label  lowCut  res Hz  res dB  res Q  thump Hz  thump dB  body ms  reflection
    { "212",   90.0,   125.0,  4.0,    1.3,   220.0,    1.0,      5.0,     55.0 },
    { "412",   70.0,   100.0,  6.0,    1.5,   180.0,    2.5,      7.0,     70.0 },
};

// SPK2 and SPK3 are the same speakers in both boxes.
const SpeakerVoice speakers[] = {
    //  label   presence Hz dB   Q     mid Hz  dB    Q     high cut  cap dB
    { "SPK1",   2200.0,  4.0,  1.3,  900.0,  1.5,  0.8,  5000.0,   2.0 },   // warm, vintage British
    { "SPK2",   2800.0,  5.0,  1.5,  1300.0, 2.5,  1.0,  5600.0,   2.5 },   // aggressive upper mids
    { "SPK3",   3200.0,  2.5,  1.0,  600.0,  1.0,  0.7,  6000.0,   1.5 },   // smooth, round
    { "SPK4",   3600.0,  3.5,  1.2,  750.0,  -3.0, 0.8,  6500.0,   2.5 },   // scooped and bright
    { "SPK5",   2500.0,  1.5,  0.9,  1000.0, 0.0,  1.0,  7500.0,   1.5 },   // flat, extended
};

const MicrophoneVoice microphones[] = {
    //  label   proximity  presence Hz dB   shelf Hz  dB    high cut
    { "MIC1",   6.0,       5500.0,  3.0,  9000.0,   -3.0,  1.0 },    // small dynamic
    { "MIC2",   5.0,       4000.0,  2.0,  8000.0,   -2.0,  1.05 },   // large dynamic
    { "MIC3",   8.0,       2000.0,  -1.0, 4000.0,   -6.0,  0.85 },   // ribbon: dark, big proximity
    { "MIC4",   2.0,       7000.0,  1.5,  10000.0,  3.0,   1.25 },   // condenser: open top
};

template <typename Voice, size_t n>
const Voice& byLabel (const Voice (&voices)[n], const char* label)
{
    for (const auto& v : voices)
        if (label != nullptr && std::strcmp (v.label, label) == 0)
            return v;
    return voices[0];
}
}

const BoxVoice& boxVoice (bool cab412)                     { return boxes[cab412 ? 1 : 0]; }
const SpeakerVoice& speakerVoice (const char* label)       { return byLabel (speakers, label); }
const MicrophoneVoice& microphoneVoice (const char* label) { return byLabel (microphones, label); }

Samples cabinetResponse (const BoxVoice& box, const SpeakerVoice& speaker, const MicrophoneVoice& mic,
                         const Placement& place, uint32_t seed)
{
    const auto x = std::min (1.0, std::max (0.0, place.position));
    const auto z = std::min (1.0, std::max (0.0, place.distance));
    const auto length = std::max (64, place.length);

    // Sound needs a little longer to arrive from further back: one sample per grid row.
    const auto onset = (int) std::lround (10.0 * z);
    Samples s ((size_t) length, 0.0f);
    s[(size_t) onset] = 1.0f;

    // The cone and box ring briefly; the same seed in every cell keeps this fine structure
    // fixed, so neighbouring cells differ only by the placement.
    auto body = noise (length - onset, seed);
    decay (body, rate, box.bodyDecayMs * (1.0 + 0.3 * z) * 0.001 * 6.9);
    mixInto (s, body, 0.06f, onset);

    // The floor's reflection comes later and stronger as the microphone backs off.
    const auto reflection = onset + (int) std::lround (box.reflectionSamples * (1.0 + 0.5 * z));
    if (reflection < length)
        s[(size_t) reflection] += (float) (0.03 + 0.12 * z);

    highPass (s, rate, box.lowCutHz, 0.7071, 2);
    peak (s, rate, box.resonanceHz, box.resonanceQ, box.resonanceDb);
    peak (s, rate, box.thumpHz, 0.9, box.thumpDb);

    peak (s, rate, speaker.presenceHz, speaker.presenceQ, speaker.presenceDb * (1.0 - 0.4 * x));
    if (speaker.midDb != 0.0)
        peak (s, rate, speaker.midHz, speaker.midQ, speaker.midDb);

    lowShelf (s, rate, 180.0, 0.7071, mic.proximityDb * std::pow (1.0 - z, 1.5));
    peak (s, rate, mic.presenceHz, 1.0, mic.presenceDb);
    highShelf (s, rate, mic.shelfHz, 0.7071, mic.shelfDb);

    // On the cap the top end beams straight in; towards the edge it is gone.
    highShelf (s, rate, 2500.0, 0.7071, speaker.capBrightDb * (1.0 - x) - 6.0 * x);
    // Backed off, the microphone hears more of the box's duller sides.
    highShelf (s, rate, 3000.0, 0.7071, -7.0 * z);
    lowPass (s, rate, speaker.highCutHz * mic.highCutScale * (1.2 - 0.45 * x) * (1.0 - 0.15 * z), 0.7071, 3);

    fadeOut (s, 0.08);
    scale (s, (float) std::pow (10.0, (-5.0 * z - 1.0 * x) / 20.0));
    return s;
}
}
