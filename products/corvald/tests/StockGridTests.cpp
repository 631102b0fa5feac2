// The embedded stock cabinet grids as the product ships them: every name the cabinet choices
// can give is there in the stored format, and the responses sound like cabinets that change
// smoothly and in one direction with position and distance, and differ by microphone,
// speaker and cabinet type.

#include "products/corvald/dsp/PelmarkStockGrids.h"
#include "products/corvald/processor/PelmarkParameters.h"
#include "products/corvald/tests/CorvaldRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
using pelmark::StockGrid;

/** Every grid name the cabinet type, microphone and speaker choices can give. */
juce::StringArray allGridNames()
{
    // Each cabinet type is crossed with its own speaker list, since the two lists are separate. A
    // name that comes up twice is kept once, so the result counts distinct grids.
    juce::StringArray names;
    const auto mics = pelmark::getChoiceItems (pelmark::ChoiceList::microphones).size();
    for (const auto cab412 : { false, true })
    {
        const auto speakers = pelmark::getChoiceItems (cab412 ? pelmark::ChoiceList::speakers412
                                                              : pelmark::ChoiceList::speakers212).size();
        for (int m = 0; m < mics; ++m)
            for (int s = 0; s < speakers; ++s)
                names.addIfNotAlreadyThere (pelmark::stockGridName (cab412, m, s));
    }
    return names;
}

// Yields an empty grid when the text does not parse as XML, so the tests that index into the
// result assert its number of rows first.
StockGrid decode (const juce::String& name)
{
    StockGrid grid;
    juce::WavAudioFormat wav;
    if (const auto root = juce::parseXML (pelmark::stockGridText (name)))
        pelmark::readStockGrid (*root, grid, wav);
    return grid;
}

// Compares shape level by level, then the first channel of each cell bit for bit. No tolerance is
// needed because both sides are meant to come from the same stored data.
bool sameGrid (const StockGrid& a, const StockGrid& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t d = 0; d < a.size(); ++d)
    {
        if (a[d].size() != b[d].size())
            return false;
        for (size_t e = 0; e < a[d].size(); ++e)
        {
            const auto& x = a[d][e];
            const auto& y = b[d][e];
            // The length test must come first: it stops the memcmp from reading past the end of a
            // shorter buffer.
            if (x.getNumSamples() != y.getNumSamples()
                || std::memcmp (x.getReadPointer (0), y.getReadPointer (0), sizeof (float) * (size_t) x.getNumSamples()) != 0)
                return false;
        }
    }
    return true;
}

/** Power spectrum of a response (zero-padded to 4096 points), bins of 44100 / 4096 Hz. */
std::vector<float> powerSpectrum (const juce::AudioBuffer<float>& cell)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size, here
    // 8192 floats for 4096 points. The zeros also pad a 1881-sample response.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    for (int i = 0; i < juce::jmin (size, cell.getNumSamples()); ++i)
        data[(size_t) i] = cell.getSample (0, i);
    fft.performFrequencyOnlyForwardTransform (data.data());
    // Only the lower half of the transform is kept, bins 0 to 2047, because a real signal's upper
    // half mirrors it.
    std::vector<float> power ((size_t) size / 2);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = data[i] * data[i];
    return power;
}

// The band is half open, low edge in and high edge out, so adjoining bands never count a bin
// twice.
double bandEnergy (const std::vector<float>& power, double lowHz, double highHz)
{
    // The bin width follows from the spectrum's length: 2048 bins stand for a 4096-point
    // transform, so 44100 / 4096, about 10.77 Hz.
    const auto binHz = 44100.0 / (2.0 * (double) power.size());
    double sum = 0.0;
    for (size_t i = 0; i < power.size(); ++i)
        if (const auto f = (double) i * binHz; f >= lowHz && f < highHz)
            sum += power[i];
    return sum;
}

/** Top end against the mids, in dB. */
double brightness (const juce::AudioBuffer<float>& cell)
{
    const auto p = powerSpectrum (cell);
    // A ratio of two bands of the same response, so scaling the whole cell leaves it unchanged and
    // brightness is judged apart from level.
    return 10.0 * std::log10 (bandEnergy (p, 3000.0, 12000.0) / bandEnergy (p, 500.0, 3000.0));
}

// RMS over the whole cell. The -200 dB floor keeps a silent cell finite, so it can still be
// compared.
double levelDb (const juce::AudioBuffer<float>& cell)
{
    return juce::Decibels::gainToDecibels ((double) cell.getRMSLevel (0, 0, cell.getNumSamples()), -200.0);
}

/** The log spectrum in third-octave bands from 100 Hz to 8 kHz. */
std::vector<double> bandShape (const juce::AudioBuffer<float>& cell)
{
    const auto p = powerSpectrum (cell);
    std::vector<double> shape;
    // Steps of a third of an octave give 19 bands, the last starting at 6400 Hz and reaching a
    // little past 8 kHz. The lowest, 100 to 126 Hz, still holds two bins.
    for (double f = 100.0; f < 8000.0; f *= std::pow (2.0, 1.0 / 3.0))
        shape.push_back (10.0 * std::log10 (bandEnergy (p, f, f * std::pow (2.0, 1.0 / 3.0)) + 1.0e-12));
    return shape;
}
}

TEST (CorvaldStockGridSet, EveryChoiceFindsItsGridInTheStoredFormat)
{
    const auto names = allGridNames();
    ASSERT_EQ (names.size(), 28);

    for (const auto& name : names)
    {
        const auto text = pelmark::stockGridText (name);
        // Line endings are checked on the raw text, because they can no longer be told apart once
        // the XML is parsed.
        ASSERT_TRUE (text.contains ("\r\n")) << name;
        const auto root = juce::parseXML (text);
        ASSERT_NE (root, nullptr) << name;
        ASSERT_TRUE (root->hasTagName ("buffers")) << name;
        ASSERT_EQ (root->getNumChildElements(), 11) << name;

        // Every cell: a 3866-byte WAV with its 52-byte JUNK chunk, 16-bit mono 44100 Hz,
        // 1881 samples.
        for (int r = 0; r < 11; ++r)
        {
            // Rows and cells are found by name, tags _0 to _10 and attributes _0 to _15, so their
            // order in the text does not matter.
            const auto* row = root->getChildByName ("_" + juce::String (r));
            ASSERT_NE (row, nullptr) << name << " row " << r;
            ASSERT_EQ (row->getNumAttributes(), 16);

            for (int k = 0; k < 16; ++k)
            {
                juce::MemoryBlock wav;
                // This is JUCE's own encoding, with the byte count written in front of the data,
                // and not standard Base64.
                ASSERT_TRUE (wav.fromBase64Encoding (row->getStringAttribute ("_" + juce::String (k))));
                // The size adds up as 12 bytes of RIFF header, 60 of JUNK chunk, 24 of format
                // chunk, 8 of data header and 1881 * 2 = 3762 of samples: 3866.
                ASSERT_EQ (wav.getSize(), 3866u) << name;
                const auto* bytes = static_cast<const char*> (wav.getData());
                // Byte 12 is where the first chunk begins after the RIFF header: four bytes of
                // name, then its length at byte 16.
                EXPECT_EQ (juce::String (bytes + 12, 4), "JUNK");
                EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 16), 52u);

                juce::WavAudioFormat format;
                // The stream reads from the block without copying it, so wav has to outlive the
                // reader. Declared later in the same scope, the reader is destroyed first.
                std::unique_ptr<juce::AudioFormatReader> reader (
                    format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
                ASSERT_NE (reader, nullptr);
                EXPECT_EQ (reader->numChannels, 1u);
                EXPECT_EQ (reader->bitsPerSample, 16u);
                EXPECT_EQ (reader->sampleRate, 44100.0);
                EXPECT_EQ (reader->lengthInSamples, 1881);
            }
        }
    }
}

TEST (CorvaldStockGridSet, BrightnessAndLevelFallFromCapToEdgeAndFromGrilleBack)
{
    for (const auto& name : allGridNames())
    {
        const auto grid = decode (name);
        ASSERT_EQ (grid.size(), 11u) << name;

        // Indexed by distance first and position second, as the grid is.
        std::vector<std::vector<double>> bright (11), level (11);
        for (size_t d = 0; d < 11; ++d)
        {
            ASSERT_EQ (grid[d].size(), 16u) << name;
            for (const auto& cell : grid[d])
            {
                bright[d].push_back (brightness (cell));
                level[d].push_back (levelDb (cell));
            }
        }

        // Every cell is compared with its neighbour one position and one distance earlier. The
        // comparison is strict, so two equal neighbours fail as well as a rise.
        for (size_t d = 0; d < 11; ++d)
            for (size_t e = 0; e < 16; ++e)
            {
                if (e > 0)
                {
                    EXPECT_LT (bright[d][e], bright[d][e - 1]) << name << " distance " << d << " position " << e;
                    EXPECT_LT (level[d][e], level[d][e - 1]) << name << " distance " << d << " position " << e;
                }
                if (d > 0)
                {
                    EXPECT_LT (bright[d][e], bright[d - 1][e]) << name << " distance " << d << " position " << e;
                    EXPECT_LT (level[d][e], level[d - 1][e]) << name << " distance " << d << " position " << e;
                }
            }

        // Clearly audible over the grid, yet no cell is near silence.
        EXPECT_GT (bright[0][0] - bright[10][15], 6.0) << name;
        // With both directions falling, these two corners are the loudest and the quietest cells,
        // so their difference bounds the level range of the whole grid.
        EXPECT_GT (level[0][0] - level[10][15], 4.0) << name;
        EXPECT_LT (level[0][0] - level[10][15], 20.0) << name;
    }
}

TEST (CorvaldStockGridSet, MicrophonesSpeakersAndCabinetsEachSoundTheirOwn)
{
    // The same placement in any two grids differs audibly in its band shape.
    std::map<juce::String, std::vector<double>> shapes;
    for (const auto& name : allGridNames())
    {
        const auto grid = decode (name);
        ASSERT_EQ (grid.size(), 11u) << name;
        // One fixed cell, row 3 and position 5, stands for each grid, so that placement cannot
        // account for a difference.
        shapes[name] = bandShape (grid[3][5]);
    }

    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next (a); b != shapes.end(); ++b)
        {
            // Level aside: compare the shapes about their means.
            double meanA = 0.0, meanB = 0.0;
            // Shapes are in dB, so a change of level adds the same amount to each band. Taking the
            // mean away cancels it: a copy 6 dB louder would come out as identical.
            for (size_t i = 0; i < a->second.size(); ++i)
            {
                meanA += a->second[i];
                meanB += b->second[i];
            }
            meanA /= (double) a->second.size();
            meanB /= (double) b->second.size();

            double sum = 0.0;
            for (size_t i = 0; i < a->second.size(); ++i)
                sum += std::pow ((a->second[i] - meanA) - (b->second[i] - meanB), 2.0);

            // The RMS difference over the bands has to exceed 1 dB for each pair of grids.
            EXPECT_GT (std::sqrt (sum / (double) a->second.size()), 1.0) << a->first << " and " << b->first;
        }
}

TEST (CorvaldStockGridSet, SlotsLoadTheGridOfTheirCabinetMicrophoneAndSpeaker)
{
    corvaldtest::CorvaldRig rig (44100.0, 128);
    auto& grids = rig.processor.stockGrids;
    namespace ids = pelmark::ids;

    rig.set (ids::cab412, 1.0f);
    rig.set (ids::cab1Mic, 1.0f);
    rig.set (ids::cab1Speaker412, 0.0f);
    rig.set (ids::cab2Mic, 3.0f);
    rig.set (ids::cab2Speaker412, 3.0f);
    // Microphone index 1 gives MIC2, but speaker numbers do not follow the list's order: item 0 of
    // the 4x12 list is SPK4 and item 3 is SPK3.
    EXPECT_TRUE (sameGrid (grids[0], decode ("412_MIC2_SPK4")));
    EXPECT_TRUE (sameGrid (grids[1], decode ("412_MIC4_SPK3")));

    // The 2x12 speaker is chosen while the 4x12 is still on, and has to take effect once the
    // cabinet switches.
    rig.set (ids::cab1Speaker212, 0.0f);
    rig.set (ids::cab412, 0.0f);
    EXPECT_TRUE (sameGrid (grids[0], decode ("212_MIC2_SPK1")));
    // Slot 2's 2x12 speaker is not set in this test, so SPK1 comes from the value the rig starts
    // with.
    EXPECT_TRUE (sameGrid (grids[1], decode ("212_MIC4_SPK1")));

    // A 2x12 speaker change while the 4x12 plays reloads the same 4x12 grid.
    rig.set (ids::cab412, 1.0f);
    rig.set (ids::cab1Speaker212, 2.0f);
    EXPECT_TRUE (sameGrid (grids[0], decode ("412_MIC2_SPK4")));
    EXPECT_TRUE (rig.processor.cab.isGridReady (0));
}
