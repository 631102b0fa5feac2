// Writes the three short cabinet-like responses of Murkvane's second screamer: mono, 16-bit
// PCM, 44100 Hz, 1024 samples each. The screamer crossfades them by its drive (start at low
// Murk, end at full Murk). The convolution normalises each response, so only their shape
// matters: the harder the screamer is driven, the more the response closes in on the mids,
// tightening the low end and taming the fizz the shaper adds.
//
// The end response carries a 16-byte padding chunk after its sample data, as WAV files from
// audio editors often do; the product's reader must skip it.
//
// Usage: murkvane_irgen <output folder>

#include "tools/irgen/IrGen.h"

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;
constexpr int length = 1024;

struct ScreamerResponse
{
    const char* name;
    CabinetShape shape;
    uint32_t seed;
    bool paddingAfterData;
};

CabinetShape shapeWith (double lowCutHz, double presenceHz, double presenceDb, double highCutHz, double brightnessDb)
{
    CabinetShape s;
    s.lowCutHz = lowCutHz;
    s.resonanceHz = 120.0;
    s.resonanceDb = 3.0;
    s.presenceHz = presenceHz;
    s.presenceDb = presenceDb;
    s.presenceQ = 1.0;
    s.highCutHz = highCutHz;
    s.highCutStages = 2;
    s.brightnessDb = brightnessDb;
    s.bodyDecayMs = 4.0;
    return s;
}

const ScreamerResponse responses[] {
    { "dsscreamer_start.wav", shapeWith (60.0, 2200.0, 3.0, 9000.0,  1.0), 301, false },
    { "dsscreamer_mid.wav",   shapeWith (80.0, 1800.0, 4.0, 6500.0, -1.0), 302, false },
    { "dsscreamer_end.wav",   shapeWith (110.0, 1400.0, 5.0, 4500.0, -3.0), 303, true },
};

/** Appends a "JUNK" chunk of eight zero bytes after the data chunk and corrects the RIFF
    size, so the file is 16 bytes longer. */
void appendPaddingChunk (juce::MemoryBlock& wav)
{
    const char chunk[16] = { 'J', 'U', 'N', 'K', 8, 0, 0, 0 };
    wav.append (chunk, sizeof (chunk));

    const auto riffSize = (juce::uint32) (wav.getSize() - 8);
    auto* bytes = static_cast<juce::uint8*> (wav.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) ((riffSize >> (8 * i)) & 0xff);
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& r : responses)
        {
            auto wav = wavBytes ({ cabinet (rate, length, r.shape, r.seed) }, rate, 16);
            if (wav.getSize() == 0)
                return false;

            if (r.paddingAfterData)
                appendPaddingChunk (wav);

            if (! outDir.getChildFile (r.name).replaceWithData (wav.getData(), wav.getSize()))
                return false;
        }
        return true;
    });
}
