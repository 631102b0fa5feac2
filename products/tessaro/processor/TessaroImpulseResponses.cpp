/*
 * Decodes WAV data into float buffers, taking it from documents and recordings built into the
 * binary, from files on disk and from state blobs. Entries of the built-in documents pass through
 * loadDocument and readDocumentEntry and arrive at the requested rate. A user's response is first
 * kept as decoded, and followRate then derives the playing copy from it, so that a later rate
 * change starts from the file's own samples again. Both user loaders decode into a local buffer
 * and touch the destination only once that has succeeded. The tone-match targets are used at the
 * rate they were recorded at, with no conversion.
 */
#include "products/tessaro/processor/TessaroImpulseResponses.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralResponseConvolution.h"

#include "TessaroBinary.h"

namespace tessaro
{
namespace
{
std::unique_ptr<juce::XmlElement> parseDocument (const char* data, int size)
{
    return juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
}

// Reads the attributes prefix + 0 to prefix + (count - 1) into the buffers of the same index, so
// `destinations` must point to at least `count` buffers. The result of each read is dropped on
// purpose of the loop going on to the next entry. A document that does not parse changes nothing.
void loadDocument (const char* data, int size, const juce::String& prefix, juce::AudioBuffer<float>* destinations,
                   int count, double rate)
{
    if (auto root = parseDocument (data, size))
        for (int i = 0; i < count; ++i)
            readDocumentEntry (*root, prefix + juce::String (i), destinations[i], rate);
}

/** All samples of a reader, at most the longest response we accept. Rates outside what
    audio files use are refused: resampling a response written at 1 Hz to the running rate
    would make it absurdly long. When the encoded size is known (data held in memory), a
    header that claims more samples than the bytes can hold is cut to what they hold. */
bool readAll (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& destination, juce::int64 availableBytes = -1)
{
    // The range test is written as a negation so that a NaN rate is refused too: comparisons with
    // NaN are false, which makes the whole test true.
    if (! (reader.sampleRate >= 1000.0 && reader.sampleRate <= 768000.0) || reader.lengthInSamples <= 0
        || reader.numChannels == 0 || reader.numChannels > (unsigned int) maximumEmbeddedWavChannels)
        return false;

    auto longest = (juce::int64) (reader.sampleRate * ResponseConvolution::maximumResponseSeconds);
    if (availableBytes >= 0)
    {
        // Example: 16-bit stereo has 2 x (16 / 8) = 4 bytes per frame, so 1000 available bytes
        // allow at most 250 samples. The lower limit of 1 keeps the division valid for formats
        // under 8 bits. The byte count includes the WAV header, so this is an upper bound.
        const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader.numChannels * (reader.bitsPerSample / 8u));
        longest = juce::jmin (longest, availableBytes / bytesPerFrame);
        if (longest <= 0)
            return false;
    }
    const auto length = (int) juce::jmin (reader.lengthInSamples, longest);
    destination.setSize ((int) reader.numChannels, length);
    // setSize leaves new memory uninitialised, so the buffer is silenced before the read.
    destination.clear();
    return reader.read (&destination, 0, length, 0, true, true);
}
}

bool readDocumentEntry (const juce::XmlElement& root, const juce::String& attributeName, juce::AudioBuffer<float>& destination,
                        double rate)
{
    if (! root.hasAttribute (attributeName))
        return false;
    juce::MemoryBlock wav;
    // JUCE's text form starts with the byte count and a dot and has its own alphabet, so entries
    // must come from MemoryBlock::toBase64Encoding, not from a standard base-64 tool.
    if (! wav.fromBase64Encoding (root.getStringAttribute (attributeName)) || wav.getSize() == 0)
        return false;

    juce::WavAudioFormat format;
    // Opened only to find out whether the bytes are a WAV, before anything is written to the
    // destination. The stream refers to `wav` without copying it, so the block must outlive the
    // probe.
    if (std::unique_ptr<juce::AudioFormatReader> probe { format.createReaderFor (new juce::MemoryInputStream (wav, false), true) };
        probe == nullptr)
        return false;

    readEmbeddedWav (wav.getData(), wav.getSize(), destination, rate, format);
    return true;
}

//==============================================================================
void UserImpulseResponse::followRate (double runningRate)
{
    if (original.getNumSamples() == 0 || originalRate <= 0.0)
        return;

    // A 44.1 kHz file at a running rate of 48 kHz gives 0.91875. An unknown running rate gives 1,
    // which leaves the file's own rate in `buffer` until the next call.
    const double ratio = runningRate > 0.0 ? originalRate / runningRate : 1.0;
    if (ratio == 1.0)
    {
        buffer.setSize (original.getNumChannels(), original.getNumSamples());
        // With firstChannelOnlyAtSameRate set, only channel 0 is copied below, so the others have
        // to be silenced here. The resampling branch does not look at that flag.
        buffer.clear();
        for (int ch = 0; ch < (firstChannelOnlyAtSameRate ? 1 : original.getNumChannels()); ++ch)
            buffer.copyFrom (ch, 0, original, ch, 0, original.getNumSamples());
    }
    else
        resampleBuffer (original, buffer, ratio);
}

//==============================================================================
void TessaroImpulseResponses::loadImpulseResponsePacks (double rate)
{
    namespace bin = TessaroBinary;
    const struct { const char* data; int size; } packs[numBanks] = {
        { bin::tessaro_pack1_xml, bin::tessaro_pack1_xmlSize },
        { bin::tessaro_pack2_xml, bin::tessaro_pack2_xmlSize },
        { bin::tessaro_pack3_xml, bin::tessaro_pack3_xmlSize },
    };
    // Banks count from 1 in the attribute names and slots from 0: bank index 2, slot 3 is
    // "pack3_3".
    for (int bank = 0; bank < numBanks; ++bank)
        loadDocument (packs[bank].data, packs[bank].size, "pack" + juce::String (bank + 1) + "_",
                      stockCabinetImpulseResponses[(size_t) bank].data(), numSlots, rate);
}

void TessaroImpulseResponses::loadPreampGainPreResponses (double rate)
{
    // The pre and post sets use the same attribute names; only the document tells them apart.
    loadDocument (TessaroBinary::tessaro_pregain_xml, TessaroBinary::tessaro_pregain_xmlSize, "mod_",
                  preGainResponses.data(), numGainSteps, rate);
}

void TessaroImpulseResponses::loadPreampGainPostResponses (double rate)
{
    loadDocument (TessaroBinary::tessaro_postgain_xml, TessaroBinary::tessaro_postgain_xmlSize, "mod_",
                  postGainResponses.data(), numGainSteps, rate);
}

void TessaroImpulseResponses::loadToneMatchTargets (const std::function<void (juce::AudioBuffer<float>&)>& shapeTarget)
{
    namespace bin = TessaroBinary;
    const struct { const char* data; int size; } targets[numToneMatchTargets] = {
        { bin::tessaro_tonematch_target1_wav, bin::tessaro_tonematch_target1_wavSize },
        { bin::tessaro_tonematch_target2_wav, bin::tessaro_tonematch_target2_wavSize },
        { bin::tessaro_tonematch_target3_wav, bin::tessaro_tonematch_target3_wavSize },
    };
    juce::WavAudioFormat format;
    for (size_t t = 0; t < (size_t) numToneMatchTargets; ++t)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (targets[t].data, (size_t) targets[t].size, false), true));
        // Skipping leaves both the target and its working array as they were.
        if (reader == nullptr)
            continue;

        auto& target = toneMatchTargets[t];
        target.setSize (1, toneMatchTargetLength);
        target.clear();
        // Only the reader's first channel is taken, as the target has one.
        reader->read (&target, 0, toneMatchTargetLength, 0, true, false);   // past the recording: silence
        if (shapeTarget)
            shapeTarget (target);

        // Copied after shaping, so the working array holds the filtered target: 1024 samples
        // followed by 3072 zeros.
        auto& work = toneMatchTargetWork[t];
        std::fill (work.begin(), work.end(), 0.0f);
        std::copy (target.getReadPointer (0), target.getReadPointer (0) + toneMatchTargetLength, work.begin());
    }
}

int TessaroImpulseResponses::preampGainResponseIndex (float preampGain) noexcept
{
    // One step per 0.5 of gain above 2. A gain of 2.4 gives int (4.8) - 4 = 0, 2.5 gives 1, 4.0
    // gives 4 and 10.0 gives 16, the last response; -1 starts at 10.5. Gains below 2 are held at
    // 0.
    const int k = juce::jmax (0, (int) (preampGain * 2.0f) - 4);
    return k < numGainSteps ? k : -1;
}

//==============================================================================
void TessaroImpulseResponses::splitPath (const juce::String& path, juce::String& name, juce::String& folder)
{
    const int separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    if (separator < 0)
    {
        // A bare file name goes into both results whole, extension included.
        folder = path;
        name = path;
        return;
    }
    // A separator in first place is the root and is kept: "/cab.wav" gives folder "/" and name
    // "cab".
    folder = separator == 0 ? path.substring (0, 1) : path.substring (0, separator);
    const auto fileName = path.substring (separator + 1);
    const int dot = fileName.lastIndexOfChar ('.');
    name = dot >= 0 ? fileName.substring (0, dot) : fileName;
}

bool TessaroImpulseResponses::loadExternalImpulseResponseFile (const juce::String& path, UserImpulseResponse& destination,
                                                               double runningRate, juce::AudioFormatManager& formats)
{
    // getChildFile returns an absolute path unchanged; a relative one is resolved against the
    // working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;

    juce::AudioBuffer<float> samples;
    if (! readAll (*reader, samples))
        return false;

    splitPath (path, destination.name, destination.folder);
    lastUsedFolder = destination.folder;
    destination.original = std::move (samples);
    destination.originalRate = reader->sampleRate;
    // Cleared because the slot may have held a response from a state blob, which sets it.
    destination.firstChannelOnlyAtSameRate = false;
    destination.followRate (runningRate);
    return true;
}

bool TessaroImpulseResponses::readWavIntoBuffer (UserImpulseResponse& destination, juce::MemoryBlock& wav, double runningRate)
{
    juce::WavAudioFormat format;
    const auto bytes = (juce::int64) wav.getSize();
    // Here the stream makes its own copy of the bytes, which is what allows the block to be
    // released before the samples are read. The size has to be taken before that as well.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (wav, true), true));
    wav.reset();

    juce::AudioBuffer<float> samples;
    if (reader == nullptr || ! readAll (*reader, samples, bytes))
        return false;

    // Name and folder are not set here; the caller has to supply them.
    destination.original = std::move (samples);
    destination.originalRate = reader->sampleRate;
    destination.firstChannelOnlyAtSameRate = true;
    destination.followRate (runningRate);
    return true;
}

void TessaroImpulseResponses::followRate (double runningRate)
{
    // Slots without an original return early, so empty ones need no test.
    for (auto& user : userCabinetImpulseResponses)
        user.followRate (runningRate);
    userReverbImpulseResponse.followRate (runningRate);
}
}
