// Tessaro's state: the parameter tree in the framework's blob with the product's attributes
// on the root (editor size, theme, preset selection, user impulse responses, stock reverb
// choice, captured tone-match spectrum).
//
// Everything read here is outside input: a blob that fails any check changes nothing.

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/ui/state/StateBlob.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

namespace tessaro
{
namespace
{
constexpr int numStockReverbs = 16;

/** Largest decoded WAV image a state may carry. The text holding it comes with the state, so
    this only keeps sizes within what MemoryBlock and the WAV reader count in. */
constexpr juce::int64 maximumStateWavBytes = std::numeric_limits<int>::max();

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

bool NimbralGuitarAudioProcessor::allParameterValuesFinite (const juce::XmlElement& root)
{
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
            return false;
    return true;
}

void NimbralGuitarAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    xml->removeAllAttributes();   // the root carries exactly the attributes written below

    xml->setAttribute ("uiWidth", uiWidth.load());
    xml->setAttribute ("uiHeight", uiHeight.load());
    xml->setAttribute ("isThemeDark", isThemeDark.load() ? 1 : 0);
    xml->setAttribute ("selectedPresetId", selectedPresetId.load());
    xml->setAttribute ("isPresetModified", isPresetModified.load() ? 1 : 0);
    xml->setAttribute ("hasNewPresets", "1");
    // The state keeps these two ahead of the responses; writeSoundAttributes leaves them in place.
    xml->setAttribute ("chosenToneMatchCurve", ToneMatching::validTarget (toneMatch.chosenToneMatchCurve.load()));
    xml->setAttribute ("indexOfChosenStockRevIR", indexOfChosenStockRevIR.load());
    writeSoundAttributes (*xml);

    nimbral::StateBlob::write (*xml, destination);
}

void NimbralGuitarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = nimbral::StateBlob::read (data, (size_t) sizeInBytes);
    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock lock (responseLock);
        uiWidth = xml->getIntAttribute ("uiWidth", 1750);
        uiHeight = xml->getIntAttribute ("uiHeight", 735);
        isThemeDark = xml->getBoolAttribute ("isThemeDark", false);

        int preset = juce::jmax (0, xml->getIntAttribute ("selectedPresetId", 0));
        if (! xml->getBoolAttribute ("hasNewPresets", false))
            preset += 17;
        selectedPresetId = preset;

        isPresetModified = xml->getBoolAttribute ("isPresetModified", false);
    }
    readSoundAttributes (*xml);

    ignoreParameterChanges = true;
    if (xml->hasTagName (parameters.state.getType()))
    {
        // The tree takes the PARAM children only; the root's attributes were read above.
        xml->removeAllAttributes();
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }
    updateAllFromParameters();
    ignoreParameterChanges = false;
    stateRestored = true;
    tailWatch.wake();
}

void NimbralGuitarAudioProcessor::writeSoundAttributes (juce::XmlElement& root)
{
    const juce::ScopedLock lock (responseLock);
    const double rate = currentSampleRate.load() > 0 ? (double) currentSampleRate.load() : 44100.0;

    // A user response is written as the file gave it, at the file's own rate, so a state
    // saved before the running rate is known (or after a rate change) keeps it whole.
    const auto encodeResponse = [rate] (const UserImpulseResponse& user)
    {
        const bool original = user.original.getNumSamples() > 0 && user.originalRate > 0.0;
        const auto& samples = original ? user.original : user.buffer;
        return writeMonoWavImage (samples.getReadPointer (0), samples.getNumSamples(), original ? user.originalRate : rate, 16)
            .toBase64Encoding();
    };
    const auto holdsResponse = [] (const UserImpulseResponse& user)
    {
        return user.hasSamples() || user.original.getNumSamples() > 0;
    };

    for (int slot = 0; slot < numCabinetSlots; ++slot)
    {
        const auto& user = impulseResponses.userCabinetImpulseResponses[(size_t) slot];
        if (! holdsResponse (user))
            continue;
        const juce::String n (slot + 1);
        root.setAttribute ("irData" + n, encodeResponse (user));
        root.setAttribute ("externalIRName" + n, user.name);
        root.setAttribute ("externalIRDirectory" + n, user.folder);
    }

    root.setAttribute ("indexOfChosenStockRevIR", indexOfChosenStockRevIR.load());

    const auto& reverb = impulseResponses.userReverbImpulseResponse;
    if (holdsResponse (reverb))
    {
        root.setAttribute ("revIrData", encodeResponse (reverb));
        root.setAttribute ("externalRevIRName", reverb.name);
        root.setAttribute ("externalRevIRDirectory", reverb.folder);
    }

    root.setAttribute ("chosenToneMatchCurve", ToneMatching::validTarget (toneMatch.chosenToneMatchCurve.load()));

    const auto& store = toneMatch.toneMatchSignalStore;
    if (store.getNumSamples() > 0 && store.getNumChannels() > 0)
    {
        root.setAttribute ("toneMatchDone", toneMatch.toneMatchDone.load() ? 1 : 0);
        root.setAttribute ("toneMatchSignalData",
                           // 32-bit float: the magnitudes lie far above 1, where 16 bits would clip.
                           writeMonoWavImage (store.getReadPointer (0), store.getNumSamples(), rate, 32).toBase64Encoding());
    }
}

void NimbralGuitarAudioProcessor::readSoundAttributes (const juce::XmlElement& root)
{
    const juce::ScopedLock lock (responseLock);
    const double rate = (double) currentSampleRate.load();

    toneMatch.chosenToneMatchCurve = ToneMatching::validTarget (root.getIntAttribute ("chosenToneMatchCurve", 0));
    const int reverbIndex = root.getIntAttribute ("indexOfChosenStockRevIR", 1);
    indexOfChosenStockRevIR = (reverbIndex >= 1 && reverbIndex <= numStockReverbs) ? reverbIndex : 1;

    for (int slot = 0; slot < numCabinetSlots; ++slot)
    {
        const juce::String n (slot + 1);
        juce::MemoryBlock wav;
        if (! nimbral::decodeUntrustedBase64 (root.getStringAttribute ("irData" + n), wav, maximumStateWavBytes))
            continue;
        auto& user = impulseResponses.userCabinetImpulseResponses[(size_t) slot];
        if (! TessaroImpulseResponses::readWavIntoBuffer (user, wav, rate))
            continue;
        user.name = root.getStringAttribute ("externalIRName" + n);
        user.folder = root.getStringAttribute ("externalIRDirectory" + n);
    }

    juce::MemoryBlock reverbWav;
    if (nimbral::decodeUntrustedBase64 (root.getStringAttribute ("revIrData"), reverbWav, maximumStateWavBytes))
    {
        auto& reverb = impulseResponses.userReverbImpulseResponse;
        if (TessaroImpulseResponses::readWavIntoBuffer (reverb, reverbWav, rate))
        {
            reverb.name = root.getStringAttribute ("externalRevIRName");
            reverb.folder = root.getStringAttribute ("externalRevIRDirectory");
        }
    }

    toneMatch.toneMatchDone = root.getBoolAttribute ("toneMatchDone", false);
    juce::MemoryBlock spectrumWav;
    if (toneMatch.toneMatchDone.load()
        && nimbral::decodeUntrustedBase64 (root.getStringAttribute ("toneMatchSignalData"), spectrumWav, maximumStateWavBytes))
        readSpectrum (spectrumWav, toneMatch.toneMatchSignalStore);
    toneMatch.restoreToneMatchSignalSpectrum();
}
}
