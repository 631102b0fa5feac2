// Stand-in stock cabinet grids for Mr Corvald: one grid per cabinet type (2x12 and 4x12) in
// the stock grid format, until the measured sets for every microphone and speaker exist.
//
// A grid is XML text: root "buffers", rows "_0" to "_10" by microphone distance, each with
// attributes "_0" to "_15" holding JUCE base-64 WAV images (16-bit PCM, mono, 44100 Hz,
// 1881 samples). Attribute "_k" is position 15 - k, so that the loader, which reads "_15"
// first, finds positions in ascending order.
//
// The sound: position 0 sits on the speaker's centre (bright, strong presence), position 15
// at its edge (darker, softer presence); distance 0 is on the grille (more low end from the
// microphone's proximity), distance 10 a few centimetres back (a floor reflection combs the
// response and the top end falls away).

#include "tools/irgen/IrGen.h"

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;
constexpr int length = 1881;
constexpr int rows = 11, columns = 16;

struct Box
{
    const char* fileName;
    double lowCutHz, resonanceHz, resonanceDb, highCutHz;
    uint32_t seed;
};

const Box boxes[] = {
    { "standin_grid_212.xml", 80.0, 115.0, 5.0, 5200.0, 212 },
    { "standin_grid_412.xml", 65.0, 95.0, 6.0, 4800.0, 412 },
};

Samples cell (const Box& box, int position, int distance)
{
    const auto x = position / (double) (columns - 1);   // 0 centre .. 1 edge
    const auto z = distance / (double) (rows - 1);      // 0 on the grille .. 1 backed off

    CabinetShape shape;
    shape.lowCutHz = box.lowCutHz + 15.0 * z;
    shape.resonanceHz = box.resonanceHz;
    shape.resonanceDb = box.resonanceDb + 3.0 * (1.0 - z);
    shape.presenceHz = 2800.0 - 900.0 * x;
    shape.presenceDb = 5.0 - 3.5 * x;
    shape.highCutHz = box.highCutHz * (1.15 - 0.35 * x) * (1.0 - 0.2 * z);
    shape.brightnessDb = 3.0 - 8.0 * x;
    shape.micDistanceMs = 0.3 + 2.2 * z;
    shape.bodyDecayMs = 5.0 + 3.0 * z;
    return cabinet (rate, length, shape, box.seed * 1000u + (uint32_t) (distance * columns + position));
}

bool writeGrid (const juce::File& outDir, const Box& box)
{
    juce::XmlElement root ("buffers");

    for (int r = 0; r < rows; ++r)
    {
        auto* row = root.createNewChildElement ("_" + juce::String (r));
        for (int k = 0; k < columns; ++k)
            row->setAttribute ("_" + juce::String (k), juceBase64 (wavBytes ({ cell (box, columns - 1 - k, r) })));
    }

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    return outDir.getChildFile (box.fileName).replaceWithText (root.toString (format), false, false, nullptr);
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& box : boxes)
            if (! writeGrid (outDir, box))
                return false;
        return true;
    });
}
