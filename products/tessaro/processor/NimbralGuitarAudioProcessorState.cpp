// Tessaro's state: the parameter tree in the framework's blob with the product's attributes
// on the root (editor size, theme, preset selection, user impulse responses, stock reverb
// choice, captured tone-match spectrum).
//
// Everything read here is outside input: a blob that fails any check changes nothing.

#include "framework/ui/state/StateBlob.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

namespace tessaro
{
namespace
{
constexpr int numStockReverbs = 16;

/** WAV bytes of one channel: 16-bit PCM for responses, 32-bit float for the spectrum, which
    holds magnitudes far above 1 that 16 bits would clip. */
juce::MemoryBlock writeWav (const float* samples, int numSamples, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, sampleRate, 1,
                                                                                 bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        if (bitsPerSample == 32)
        {
            // Float data goes to the file as it is.
            const float* channels[] = { samples };
            writer->writeFromFloatArrays (channels, 1, numSamples);
        }
        else
        {
            // JUCE's float path scales by 2^31 - 1 and truncates, which moves a 16-bit value
            // read back from a state one step down at every save. Rounded here to the
            // 16-bit step the reader divides by, a restored response saves unchanged.
            std::vector<int> ints ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
                ints[(size_t) i] = juce::jlimit (-32768, 32767, juce::roundToInt (samples[i] * 32768.0f)) * 65536;
            const int* channels[] = { ints.data(), nullptr };
            writer->write (channels, numSamples);
        }
    }
    return bytes;
}

/** JUCE's base-64 form, refusing text whose byte-count prefix is not a plain number that the
    text can hold (MemoryBlock would otherwise size itself from it before decoding). */
bool decodeBase64 (const juce::String& text, juce::MemoryBlock& destination)
{
    const int dot = text.indexOfChar ('.');
    if (dot <= 0 || dot > 10)
        return false;
    const auto prefix = text.substring (0, dot);
    if (! prefix.containsOnly ("0123456789"))
        return false;
    const auto declared = prefix.getLargeIntValue();
    const auto capacity = (juce::int64) (text.length() - dot - 1) * 6 / 8 + 3;
    if (declared <= 0 || declared > capacity || declared > (juce::int64) std::numeric_limits<int>::max())
        return false;
    return destination.fromBase64Encoding (text);
}

bool allParameterValuesFinite (const juce::XmlElement& root)
{
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
            return false;
    return true;
}

/** The stored spectrum: its values as they are (a spectrum is indexed by bin, so it is
    never resampled), at most the 4096 values of a spectrum. */
bool readSpectrum (juce::MemoryBlock& wav, juce::AudioBuffer<float>& store)
{
    juce::WavAudioFormat format;
    const auto bytes = (juce::int64) wav.getSize();
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1)
        return false;

    const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader->numChannels * (reader->bitsPerSample / 8u));
    const int n = (int) juce::jmin ((juce::int64) ToneMatching::spectrumLength, reader->lengthInSamples, bytes / bytesPerFrame);
    if (n < 1)
        return false;

    juce::AudioBuffer<float> samples ((int) juce::jmin (reader->numChannels, 2u), n);
    if (! reader->read (&samples, 0, n, 0, true, samples.getNumChannels() > 1))
        return false;
    store.setSize (1, n);
    store.copyFrom (0, 0, samples, 0, 0, n);
    return true;
}
}

void NimbralGuitarAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    xml->removeAllAttributes();   // the root carries exactly the attributes written below

    const juce::ScopedLock lock (responseLock);
    const double rate = currentSampleRate.load() > 0 ? (double) currentSampleRate.load() : 44100.0;

    xml->setAttribute ("uiWidth", uiWidth.load());
    xml->setAttribute ("uiHeight", uiHeight.load());
    xml->setAttribute ("isThemeDark", isThemeDark.load() ? 1 : 0);
    xml->setAttribute ("selectedPresetId", selectedPresetId.load());
    xml->setAttribute ("isPresetModified", isPresetModified.load() ? 1 : 0);
    xml->setAttribute ("hasNewPresets", "1");
    xml->setAttribute ("chosenToneMatchCurve", ToneMatching::validTarget (toneMatch.chosenToneMatchCurve.load()));
    xml->setAttribute ("indexOfChosenStockRevIR", indexOfChosenStockRevIR.load());

    // A user response is written as the file gave it, at the file's own rate, so a state
    // saved before the running rate is known (or after a rate change) keeps it whole.
    const auto encodeResponse = [rate] (const UserImpulseResponse& user)
    {
        const bool original = user.original.getNumSamples() > 0 && user.originalRate > 0.0;
        const auto& samples = original ? user.original : user.buffer;
        return writeWav (samples.getReadPointer (0), samples.getNumSamples(), original ? user.originalRate : rate, 16)
            .toBase64Encoding();
    };

    for (int slot = 0; slot < numCabinetSlots; ++slot)
    {
        const auto& user = impulseResponses.userCabinetImpulseResponses[(size_t) slot];
        if (! user.hasSamples() && user.original.getNumSamples() == 0)
            continue;
        const juce::String n (slot + 1);
        xml->setAttribute ("irData" + n, encodeResponse (user));
        xml->setAttribute ("externalIRName" + n, user.name);
        xml->setAttribute ("externalIRDirectory" + n, user.folder);
    }

    const auto& reverb = impulseResponses.userReverbImpulseResponse;
    if (reverb.hasSamples() || reverb.original.getNumSamples() > 0)
    {
        xml->setAttribute ("revIrData", encodeResponse (reverb));
        xml->setAttribute ("externalRevIRName", reverb.name);
        xml->setAttribute ("externalRevIRDirectory", reverb.folder);
    }

    const auto& store = toneMatch.toneMatchSignalStore;
    if (store.getNumSamples() > 0 && store.getNumChannels() > 0)
    {
        xml->setAttribute ("toneMatchDone", toneMatch.toneMatchDone.load() ? 1 : 0);
        xml->setAttribute ("toneMatchSignalData",
                           writeWav (store.getReadPointer (0), store.getNumSamples(), rate, 32).toBase64Encoding());
    }

    nimbral::StateBlob::write (*xml, destination);
}

void NimbralGuitarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = nimbral::StateBlob::read (data, (size_t) sizeInBytes);
    if (xml == nullptr || ! allParameterValuesFinite (*xml))
        return;

    {
        const juce::ScopedLock lock (responseLock);
        const double rate = (double) currentSampleRate.load();

        uiWidth = xml->getIntAttribute ("uiWidth", 1750);
        uiHeight = xml->getIntAttribute ("uiHeight", 735);
        isThemeDark = xml->getBoolAttribute ("isThemeDark", false);

        int preset = juce::jmax (0, xml->getIntAttribute ("selectedPresetId", 0));
        if (! xml->getBoolAttribute ("hasNewPresets", false))
            preset += 17;
        selectedPresetId = preset;

        isPresetModified = xml->getBoolAttribute ("isPresetModified", false);
        toneMatch.chosenToneMatchCurve = ToneMatching::validTarget (xml->getIntAttribute ("chosenToneMatchCurve", 0));
        const int reverbIndex = xml->getIntAttribute ("indexOfChosenStockRevIR", 1);
        indexOfChosenStockRevIR = (reverbIndex >= 1 && reverbIndex <= numStockReverbs) ? reverbIndex : 1;

        for (int slot = 0; slot < numCabinetSlots; ++slot)
        {
            const juce::String n (slot + 1);
            juce::MemoryBlock wav;
            if (! decodeBase64 (xml->getStringAttribute ("irData" + n), wav))
                continue;
            auto& user = impulseResponses.userCabinetImpulseResponses[(size_t) slot];
            TessaroImpulseResponses::readWavIntoBuffer (user, wav, rate);
            user.name = xml->getStringAttribute ("externalIRName" + n);
            user.folder = xml->getStringAttribute ("externalIRDirectory" + n);
        }

        juce::MemoryBlock reverbWav;
        if (decodeBase64 (xml->getStringAttribute ("revIrData"), reverbWav))
        {
            auto& reverb = impulseResponses.userReverbImpulseResponse;
            TessaroImpulseResponses::readWavIntoBuffer (reverb, reverbWav, rate);
            reverb.name = xml->getStringAttribute ("externalRevIRName");
            reverb.folder = xml->getStringAttribute ("externalRevIRDirectory");
        }

        toneMatch.toneMatchDone = xml->getBoolAttribute ("toneMatchDone", false);
        juce::MemoryBlock spectrumWav;
        if (toneMatch.toneMatchDone.load() && decodeBase64 (xml->getStringAttribute ("toneMatchSignalData"), spectrumWav))
            readSpectrum (spectrumWav, toneMatch.toneMatchSignalStore);
        toneMatch.restoreToneMatchSignalSpectrum();
    }

    ignoreParameterChanges = true;
    if (xml->hasTagName (parameters.state.getType()))
    {
        // The tree takes the PARAM children only; the root's attributes were read above.
        xml->removeAllAttributes();
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }
    updateAllFromParameters();
    ignoreParameterChanges = false;
}
}
