// Writes the reverb's eight stereo responses, 44100 Hz: six long main responses chosen by the
// Dark/Bright and Far/Close switches, and two short "meat" responses chosen by Raw/Smoked.
//
//  - Dark (DarkBright 0): a heavy, damped hall with the top rolled off early; 32-bit PCM.
//  - Plate (DarkBright 1): dense from the first millisecond, almost no discrete early
//    reflections, a smooth bright-ish tail; 32-bit float.
//  - Bright (DarkBright 2): a large, open hall whose highs ring nearly as long as its lows;
//    32-bit float.
//  - Far (FarClose 0) puts the listener deeper in the space: a longer gap before the
//    reflections, weaker and later early reflections, a longer tail. Close (FarClose 1):
//    short gap, strong early reflections.
//  - Meat: short dense rooms that thicken the source, Raw open, Smoked darker; 24-bit PCM.
//
// Left and right use their own seeds, so the channels are decorrelated. The engine shapes the
// main responses with its decay envelope and cuts them at 14 s, so their own decay is slow.
// Frame counts and sample formats are the product's; the test of the embedded data reads
// them back.
//
// Usage: murkvane_reverbgen <output folder>

#include "tools/irgen/IrGen.h"

#include <cstring>

namespace
{
using namespace nimbral::irgen;

constexpr double rate = 44100.0;

enum class Format { pcm24, pcm32, float32 };

struct Response
{
    const char* name;
    int frames;
    Format format;
    RoomShape shape;
    uint32_t seed;
};

const Response responses[] {
    //                                                      rt60  gap  early  n  level damp  low   high
    { "main_dark_far.wav",     616864, Format::pcm32,   RoomShape { 9.0, 24.0, 95.0, 18, 0.35, 0.85, 35.0, 5200.0 }, 1601 },
    { "main_dark_close.wav",   616205, Format::pcm32,   RoomShape { 7.0,  6.0, 45.0, 14, 0.75, 0.80, 45.0, 6500.0 }, 1602 },
    { "main_plate_far.wav",    633785, Format::float32, RoomShape { 9.5, 16.0, 18.0,  4, 0.15, 0.35, 50.0, 11500.0 }, 1603 },
    { "main_plate_close.wav",  633785, Format::float32, RoomShape { 7.5,  2.0, 10.0,  3, 0.25, 0.30, 60.0, 13000.0 }, 1604 },
    { "main_bright_far.wav",   625593, Format::float32, RoomShape { 11.0, 28.0, 110.0, 20, 0.40, 0.15, 30.0, 17000.0 }, 1605 },
    { "main_bright_close.wav", 625593, Format::float32, RoomShape { 8.5,  8.0, 50.0, 16, 0.80, 0.20, 40.0, 16000.0 }, 1606 },
    { "meat_raw.wav",           51449, Format::pcm24,   RoomShape { 0.45, 1.0, 18.0, 10, 0.80, 0.30, 70.0, 15000.0 }, 1607 },
    { "meat_smoked.wav",        50859, Format::pcm24,   RoomShape { 0.65, 2.0, 28.0, 12, 0.60, 0.70, 90.0, 7000.0 }, 1608 },
};

void appendLittleEndian (std::vector<char>& bytes, juce::uint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back ((char) ((value >> (8 * i)) & 0xff));
}

void appendText (std::vector<char>& bytes, const char* text)
{
    bytes.insert (bytes.end(), text, text + std::strlen (text));
}

/** A canonical PCM WAV with 32-bit integer samples (JUCE's writer makes 32-bit files float). */
juce::MemoryBlock pcm32Bytes (const std::vector<Samples>& channels)
{
    const auto numChannels = (juce::uint32) channels.size();
    const auto frames = (juce::uint32) channels.front().size();
    const auto dataBytes = frames * numChannels * 4;

    std::vector<char> wav;
    wav.reserve (44 + dataBytes);
    appendText (wav, "RIFF");
    appendLittleEndian (wav, 36 + dataBytes, 4);
    appendText (wav, "WAVEfmt ");
    appendLittleEndian (wav, 16, 4);
    appendLittleEndian (wav, 1, 2);                                   // PCM
    appendLittleEndian (wav, numChannels, 2);
    appendLittleEndian (wav, (juce::uint32) rate, 4);
    appendLittleEndian (wav, (juce::uint32) rate * numChannels * 4, 4);
    appendLittleEndian (wav, numChannels * 4, 2);
    appendLittleEndian (wav, 32, 2);
    appendText (wav, "data");
    appendLittleEndian (wav, dataBytes, 4);

    for (juce::uint32 i = 0; i < frames; ++i)
        for (const auto& c : channels)
        {
            const auto v = juce::jlimit (-1.0, 1.0, (double) c[i]);
            appendLittleEndian (wav, (juce::uint32) (juce::int32) std::lround (v * 2147483647.0), 4);
        }

    return { wav.data(), wav.size() };
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        for (const auto& r : responses)
        {
            const auto channels = room (rate, r.frames, 2, r.shape, r.seed);
            const auto wav = r.format == Format::pcm32 ? pcm32Bytes (channels)
                                                       : wavBytes (channels, rate, r.format == Format::pcm24 ? 24 : 32);

            if (wav.getSize() == 0 || ! outDir.getChildFile (r.name).replaceWithData (wav.getData(), wav.getSize()))
                return false;
        }
        return true;
    });
}
