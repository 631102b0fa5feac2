// The cabinet's user impulse responses (read from the user's files) and the export of the
// mixed response.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include <cmath>
#include <memory>

namespace pelmark
{
bool PelmarkAudioProcessor::readImpulseResponseFile (const juce::String& fullPath, juce::AudioBuffer<float>& destination,
                                                     double targetRate, juce::AudioFormatManager& formats)
{
    if (! juce::File::isAbsolutePath (fullPath) || ! (targetRate > 0.0))
        return false;

    // Every format is tried on the file's content, whatever its extension.
    const juce::File source (fullPath);
    std::unique_ptr<juce::AudioFormatReader> reader (
        source.existsAsFile() ? formats.createReaderFor (source.createInputStream()) : nullptr);
    if (reader == nullptr)
        return false;

    const auto fileRate = reader->sampleRate;
    const auto channels = (int) reader->numChannels;
    if (! (fileRate >= minimumFileRate && fileRate <= maximumFileRate) || channels < 1 || channels > maximumFileChannels)
        return false;

    // Only the start of a file is read, whatever its header claims its length to be.
    const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (fileRate > 48000.0 ? 8192 : 4096),
                                            reader->lengthInSamples);
    if (length < 1)
        return false;

    juce::AudioBuffer<float> file (channels, length);
    file.clear();
    if (! reader->read (&file, 0, length, 0, true, true))
        return false;

    const auto ratio = fileRate / targetRate;
    if ((int) ((double) length / ratio) < 1)
        return false;

    destination.clear();
    if (ratio != 1.0)
        resampleBuffer (file, destination, ratio);
    else
        destination.makeCopyOf (file);
    return true;
}

bool PelmarkAudioProcessor::readExternalImpulseResponseFile (const juce::String& fullPath, int slot)
{
    juce::AudioBuffer<float> audio;
    if (! readImpulseResponseFile (fullPath, audio, PelmarkStateAndPresetManager::userImpulseResponseRate, formatManager))
        return false;

    // juce::File splits the path the way this platform writes it.
    const juce::File file (fullPath);
    auto name = file.getFileNameWithoutExtension();
    if (name.isEmpty())
        name = file.getFileName();

    const juce::ScopedLock sl (getStore().userImpulseResponseLock);
    auto& ir = getUserImpulseResponse (slot);
    ir.name = name;
    ir.folder = file.getParentDirectory().getFullPathName();
    ir.buffer = std::move (audio);
    return true;
}

bool PelmarkAudioProcessor::loadExternalImpulseResponse (const juce::String& fullPath, int slot)
{
    slot = juce::jlimit (0, 1, slot);
    if (! readExternalImpulseResponseFile (fullPath, slot))
        return false;

    cab.updateExternalImpulseResponse (slot);
    if (auto& changed = onImpulseResponseChanged[(size_t) slot])
        changed();

    if (auto* external = getParameterTree().getParameter (slot == 0 ? ids::cab1ExternalIR : ids::cab2ExternalIR))
    {
        external->beginChangeGesture();
        external->setValueNotifyingHost (1.0f);
        external->endChangeGesture();
    }

    getStore().setPresetModified();
    return true;
}

juce::String PelmarkAudioProcessor::getExternalImpulseResponseName (int slot)
{
    const juce::ScopedLock sl (getStore().userImpulseResponseLock);
    return getUserImpulseResponse (slot == 0 ? 0 : 1).name;
}

juce::String PelmarkAudioProcessor::getExternalImpulseResponseDirectory (int slot)
{
    const juce::ScopedLock sl (getStore().userImpulseResponseLock);
    return getUserImpulseResponse (slot == 0 ? 0 : 1).folder;
}

//==============================================================================
juce::AudioBuffer<float> PelmarkAudioProcessor::getImpulseResponseForExport()
{
    auto response = cab.getMixedImpulseResponse();
    if (! exportThroughEqualiser.load() || response.getNumSamples() == 0 || response.getNumChannels() == 0)
        return response;

    // The response is 44100 Hz material, so the colouring is designed at that rate (the
    // chain's own equaliser and air filters run at the processing rate, on the audio
    // thread). Built here from the parameters as they stand, it shares nothing with the
    // audio thread.
    auto& tree = getParameterTree();
    const auto value = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };

    const juce::dsp::ProcessSpec spec { impulseResponseExportRate, (juce::uint32) response.getNumSamples(),
                                        (juce::uint32) response.getNumChannels() };
    juce::dsp::AudioBlock<float> block (response);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    PelmarkEQ equaliser;
    equaliser.prepare (spec);
    equaliser.setEnabled (value (ids::fxEqOn) != 0.0f);
    equaliser.setHighPass (value (ids::fxEqHp));
    equaliser.setLowPass (value (ids::fxEqLp));
    for (int band = 0; band < PelmarkEQ::numBands; ++band)
        equaliser.setBand (band, value (eqBandParameterIDs[(size_t) band]));
    equaliser.process (context);

    std::array<IIRFilterBank, 2> air;
    for (auto& f : air)
        prepareIIRFilter (f, spec);
    designAirPair (air, impulseResponseExportRate, airAmountFor (value (ids::cabAir)));
    for (auto& f : air)
        processIIRFilter (f, block);

    return response;
}

bool PelmarkAudioProcessor::writeImpulseResponseFile (const juce::File& file, const juce::AudioBuffer<float>& response)
{
    if (response.getNumChannels() < 1 || response.getNumSamples() < 1)
        return false;

    // Written beside the target and moved over it, so a failed export never leaves half a
    // file where a good one was.
    juce::TemporaryFile temporary (file);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), impulseResponseExportRate, juce::AudioChannelSet::mono(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples()))
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
}
