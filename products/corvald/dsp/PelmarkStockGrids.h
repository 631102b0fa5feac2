#pragma once

// The stock cabinet grids: which embedded grid a slot's cabinet type, microphone and
// speaker choose, and how its text becomes the slot's grid of responses.

#include "products/corvald/dsp/PelmarkCab.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace pelmark
{
/** The grid name of a cabinet type, microphone index and speaker index (the choice
    indices of "cab-<n>-mic" and of "cab-<n>-speaker-412" or "-212"): type, microphone and
    speaker labels joined by "_", e.g. "412_MIC2_SPK4". Indices past the last choice give
    the last one. */
juce::String stockGridName (bool cab412, int micIndex, int speakerIndex);

/** The embedded text of a grid by name (one of the 28 that stockGridName gives); unknown
    names give empty text. Copies about 0.9 MB; message thread. */
juce::String stockGridText (const juce::String& name);

/** Grid text: root "buffers", rows "_0".."_10" by distance, each with attributes "_0".."_15"
    holding JUCE base-64 WAV images; attribute "_k" is position 15 - k. */
struct StockGridFormat
{
    static constexpr int rows = 11, columns = 16;
    /** Longest response a grid cell may hold (cells are 1881 samples). */
    static constexpr int maximumCellSamples = 1 << 16;
};

/** Reads the rows of a parsed grid into `grid` (emptied first), each row's cells from
    attribute "_15" down to "_0". A missing row or text that does not decode from base-64
    stops the load (false; the rows read so far stay); a cell that is no readable WAV, or
    is longer than a cell can be, is left out of its row. Allocates; message thread. */
bool readStockGrid (const juce::XmlElement& root, StockGrid& grid, juce::AudioFormat& wavFormat);
}
