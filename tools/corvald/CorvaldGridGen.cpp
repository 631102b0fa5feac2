// Mr Corvald's stock cabinet grids: one per cabinet type, microphone and speaker (the 4 x 3
// of the 2x12 and the 4 x 4 of the 4x12), named type, microphone and speaker joined by "_"
// ("412_MIC2_SPK4.xml").
//
// A grid is XML text with CR LF line ends: root "buffers", rows "_0" to "_10" by microphone
// distance, each with attributes "_0" to "_15" holding JUCE base-64 WAV images (16-bit PCM,
// mono, 44100 Hz, 1881 samples). Attribute "_k" is position 15 - k: the loader reads "_15"
// first and so finds positions in ascending order, from the dust cap to the cone's edge.
//
// The cells of a grid share the box's fine structure and are scaled together (the loudest
// peaks at 0.9), so level and brightness fall smoothly from the cap to the edge and from
// the grille backwards.

#include "tools/corvald/CorvaldCabinetVoice.h"

#include <array>
#include <vector>

namespace
{
using namespace nimbral::irgen;
using namespace corvaldgen;

constexpr int rows = 11, columns = 16, cellLength = 1881;

const char* const microphoneLabels[] = { "MIC1", "MIC2", "MIC3", "MIC4" };
const char* const speakers212[] = { "SPK1", "SPK2", "SPK3" };
const char* const speakers412[] = { "SPK4", "SPK5", "SPK2", "SPK3" };

uint32_t seedOf (const juce::String& name)
{
    uint32_t h = 2166136261u;   // FNV-1a
    for (auto c : name)
        h = (h ^ (uint32_t) c) * 16777619u;
    return h;
}

bool writeGrid (const juce::File& outDir, bool cab412, const char* micLabel, const char* speakerLabel)
{
    const auto name = juce::String (cab412 ? "412" : "212") + "_" + micLabel + "_" + speakerLabel;
    const auto& box = boxVoice (cab412);
    const auto& speaker = speakerVoice (speakerLabel);
    const auto& mic = microphoneVoice (micLabel);
    const auto seed = seedOf (name);

    std::vector<std::array<Samples, columns>> cells ((size_t) rows);
    float loudest = 0.0f;

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            Placement place;
            place.position = c / (double) (columns - 1);
            place.distance = r / (double) (rows - 1);
            place.length = cellLength;
            cells[(size_t) r][(size_t) c] = cabinetResponse (box, speaker, mic, place, seed);
            loudest = std::max (loudest, peakOf (cells[(size_t) r][(size_t) c]));
        }

    if (loudest <= 0.0f)
        return false;

    juce::XmlElement root ("buffers");

    for (int r = 0; r < rows; ++r)
    {
        auto* row = root.createNewChildElement ("_" + juce::String (r));
        for (int k = 0; k < columns; ++k)
        {
            auto cell = cells[(size_t) r][(size_t) (columns - 1 - k)];
            scale (cell, 0.9f / loudest);
            const auto wav = wavBytes ({ cell });
            if (wav.getSize() == 0)
                return false;
            row->setAttribute ("_" + juce::String (k), juceBase64 (wav));
        }
    }

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    return outDir.getChildFile (name + ".xml").replaceWithText (root.toString (format), false, false, nullptr);
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto* mic : microphoneLabels)
        {
            for (const auto* speaker : speakers212)
                if (! writeGrid (outDir, false, mic, speaker))
                    return false;
            for (const auto* speaker : speakers412)
                if (! writeGrid (outDir, true, mic, speaker))
                    return false;
        }
        return true;
    });
}
