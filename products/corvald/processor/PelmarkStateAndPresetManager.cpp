/*
 * Saves and restores the product's own attributes in the state XML: the tuner's reference
 * frequency and the user impulse response of each cabinet slot. Writing turns a slot's samples
 * into an in-memory WAV image and then into text; reading reverses both steps. The two directions
 * share the attribute-name helpers, so a changed name no longer matches states already saved. Both
 * hold the impulse-response lock while they touch the slots, whereas the fine tune is atomic and
 * needs no lock.
 */
#include "products/corvald/processor/PelmarkStateAndPresetManager.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include <cmath>
#include <memory>

namespace pelmark
{
namespace
{
const juce::Identifier fineTuneId ("fineTune");

// Slots count from 0 but attribute names from 1, so slot 0 is stored under "externalIRName1".
juce::String nameAttribute (int slot)      { return "externalIRName" + juce::String (slot + 1); }
juce::String directoryAttribute (int slot) { return "externalIRDirectory" + juce::String (slot + 1); }
juce::String bufferAttribute (int slot)    { return "externalCab" + juce::String (slot + 1) + "Buffer"; }

/** The first channel of the buffer as a mono 16-bit WAV image at 44100 Hz. */
juce::MemoryBlock monoWavImage (const juce::AudioBuffer<float>& buffer, juce::WavAudioFormat& format)
{
    juce::MemoryBlock image;
    auto stream = std::make_unique<juce::MemoryOutputStream> (image, false);
    // The rate is only written into the header; nothing is resampled here, so the buffer must
    // already hold samples at that rate.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), PelmarkStateAndPresetManager::userImpulseResponseRate,
                                juce::AudioChannelSet::mono(), 16, {}, 0));

    // The stream still belongs to the unique_ptr here and is freed on return. The empty block
    // encodes to an image of size zero, which readProductState ignores.
    if (writer == nullptr)
        return {};

    stream.release();   // the writer owns it now

    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    // Must come before the return: deleting the writer also deletes its stream, which trims the
    // block to the bytes written.
    writer.reset();     // flushes the header into the image
    return image;
}
}

PelmarkStateAndPresetManager::PelmarkStateAndPresetManager (juce::AudioProcessor& processor,
                                                            juce::AudioProcessorValueTreeState& parameters,
                                                            const juce::StringArray& parameterIDs,
                                                            juce::UndoManager* undoManager)
    : StateAndPresetManager (processor, parameters, parameterIDs, undoManager, storeOptions())
{
}

// Static because the constructor calls it for the base class's arguments, before any member of
// this class exists.
StateAndPresetManager::Options PelmarkStateAndPresetManager::storeOptions()
{
    Options options;
    options.defaultUIWidth = defaultEditorWidth;
    options.keepsUIHeight = false;
    options.missingModifiedMarkMeansModified = false;
    options.presetNameEndsAtFirstMark = true;
    return options;
}

void PelmarkStateAndPresetManager::writeProductState (juce::XmlElement& root)
{
    root.setAttribute (fineTuneId, (double) fineTune.load());

    // Held until all slots are encoded, so that a name, folder and samples saved together belong
    // together.
    const juce::ScopedLock sl (userImpulseResponseLock);

    for (int slot = 0; slot < (int) userImpulseResponses.size(); ++slot)
    {
        const auto& ir = userImpulseResponses[(size_t) slot];
        // A slot left out here reads back with an empty name and folder, which clears its source.
        if (! ir.hasSource())
            continue;

        root.setAttribute (nameAttribute (slot), ir.name);
        root.setAttribute (directoryAttribute (slot), ir.folder);
        root.setAttribute (bufferAttribute (slot), monoWavImage (ir.buffer, wavFormat).toBase64Encoding());
    }
}

void PelmarkStateAndPresetManager::readProductState (const juce::XmlElement& root)
{
    {
        const juce::ScopedLock sl (userImpulseResponseLock);

        for (int slot = 0; slot < (int) userImpulseResponses.size(); ++slot)
        {
            auto& ir = userImpulseResponses[(size_t) slot];
            ir.name = root.getStringAttribute (nameAttribute (slot));
            ir.folder = root.getStringAttribute (directoryAttribute (slot));

            if (! ir.hasSource())
                continue;

            // Text that is not base-64, or bytes that are no readable WAV, keep the samples.
            juce::MemoryBlock image;
            // JUCE's own text form starts with the byte count and a dot, so only text from
            // toBase64Encoding fits. A missing attribute yields empty text and fails the decoding.
            if (image.fromBase64Encoding (root.getStringAttribute (bufferAttribute (slot))) && image.getSize() > 0)
                readEmbeddedWav (image.getData(), image.getSize(), ir.buffer, userImpulseResponseRate, wavFormat);
        }
    }

    const auto tune = root.getDoubleAttribute (fineTuneId, defaultFineTune);
    // The default above covers only a missing attribute. Text that is no number parses as 0, and
    // this test turns it, like negative or infinite values, into 440.
    fineTune = std::isfinite (tune) && tune > 0.0 ? (float) tune : defaultFineTune;
}
}
