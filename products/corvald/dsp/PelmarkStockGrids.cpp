/*
 * Turns a slot's cabinet choices into a grid name, looks that name up among the embedded XML
 * files, and decodes the parsed XML into rows of mono responses. The caller parses the text
 * between the last two steps. Cells are variable in number per row, so a row's size has to be read
 * from the row itself.
 */
#include "products/corvald/dsp/PelmarkStockGrids.h"

#include "products/corvald/processor/PelmarkParameters.h"

#include "CorvaldStockGrids.h"

#include <memory>

namespace pelmark
{
juce::String stockGridName (bool cab412, int micIndex, int speakerIndex)
{
    // Returns a copy of the label, clamped at both ends: index -1 gives the first choice, and an
    // index past the end gives the last.
    const auto pick = [] (const juce::StringArray& items, int index)
    {
        return items[juce::jlimit (0, items.size() - 1, index)];
    };

    return juce::String (cab412 ? "412" : "212") + "_" + pick (getChoiceItems (ChoiceList::microphones), micIndex) + "_"
           + pick (getChoiceItems (cab412 ? ChoiceList::speakers412 : ChoiceList::speakers212), speakerIndex);
}

juce::String stockGridText (const juce::String& name)
{
    const auto fileName = name + ".xml";

    for (int i = 0; i < CorvaldStockGrids::namedResourceListSize; ++i)
    {
        // The original file names and the resource names are parallel lists, so the match at i
        // also selects the resource to fetch.
        if (fileName != CorvaldStockGrids::originalFilenames[i])
            continue;

        int size = 0;
        if (const auto* data = CorvaldStockGrids::getNamedResource (CorvaldStockGrids::namedResourceList[i], size))
            return juce::String::fromUTF8 (data, size);
    }

    return {};
}

bool readStockGrid (const juce::XmlElement& root, StockGrid& grid, juce::AudioFormat& wavFormat)
{
    grid.clear();

    for (int r = 0; r < StockGridFormat::rows; ++r)
    {
        const auto* row = root.getChildByName ("_" + juce::String (r));
        if (row == nullptr)
            return false;

        std::vector<juce::AudioBuffer<float>> cells;
        cells.reserve ((size_t) StockGridFormat::columns);

        // Attributes are read backwards so that "_15" becomes cell 0 and "_0" becomes cell 15 when
        // no cell is skipped.
        for (int k = StockGridFormat::columns - 1; k >= 0; --k)
        {
            juce::MemoryBlock wav;
            if (! wav.fromBase64Encoding (row->getStringAttribute ("_" + juce::String (k))))
                return false;

            // The stream keeps its own copy of the bytes, and the format deletes the stream if it
            // cannot make a reader.
            std::unique_ptr<juce::AudioFormatReader> reader (
                wavFormat.createReaderFor (new juce::MemoryInputStream (wav, true), true));
            // Skipping a cell moves the later ones of this row down by one index. The length check
            // also keeps the cast to int below in range.
            if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0
                || reader->lengthInSamples > StockGridFormat::maximumCellSamples)
                continue;

            juce::AudioBuffer<float> cell (1, (int) reader->lengthInSamples);
            if (reader->read (&cell, 0, cell.getNumSamples(), 0, true, false))
                cells.push_back (std::move (cell));
        }

        grid.push_back (std::move (cells));
    }

    return true;
}
}
