#include "products/brontak/PluginStateAndPresetManager.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "products/brontak/PluginPresetManagerComponent.h"

#include <cmath>

namespace brontak
{
namespace
{
const juce::Identifier irNameId ("irNameID0");
const juce::Identifier irDirectoryId ("irDirectoryID0");
const juce::Identifier irSampleRateId ("irSampleRateID0");
const juce::Identifier irBufferId ("irBufferID0");

bool isUsableRate (double rate) noexcept
{
    return rate > 0.0 && std::isfinite (rate);
}
}

void PluginStateAndPresetManager::addFactoryPresetNames()
{
    factoryPresetNames.addArray (factoryPresets->allPresetNames());
}

PresetManagerComponent* PluginStateAndPresetManager::createPresetManagerComponent (juce::Component& parent, bool showUndoRedo)
{
    auto* browser = new PluginPresetManagerComponent (&parent, *this, showUndoRedo);
    browser->refreshBrowser();
    browser->saveButton.setEnabled (isPresetModified());
    browser->deleteButton.setEnabled (false);
    browser->undoButton.setEnabled (false);
    browser->redoButton.setEnabled (false);
    setPresetBrowser (browser);
    return browser;
}

void PluginStateAndPresetManager::loadFactoryPreset (const juce::String& presetName)
{
    int size = 0;
    if (const auto* blob = factoryPresets->findBlob (presetName, size))
        setState (blob, size, false);
}

void PluginStateAndPresetManager::writeProductState (juce::XmlElement& root)
{
    if (externalIRStore == nullptr || userImpulseResponseBuffer == nullptr)
        return;

    auto& store = *externalIRStore;
    const juce::ScopedLock sl (store.lock);

    root.setAttribute (irNameId, store.names[0]);
    root.setAttribute (irDirectoryId, store.folders[0]);

    const double rate = store.sampleRates.isEmpty() ? 0.0 : store.sampleRates[0];
    root.setAttribute (irSampleRateId, rate);

    juce::MemoryBlock wav;
    store.writeSlotAsWav (*userImpulseResponseBuffer, wav, rate);
    root.setAttribute (irBufferId, wav.toBase64Encoding());
}

bool PluginStateAndPresetManager::decodeStoredResponse (const juce::String& base64, juce::AudioBuffer<float>& audio,
                                                        double& rate)
{
    // JUCE's form is "<byte count>.<characters>"; its decoder allocates the stated count
    // before looking at the characters, so a count the text cannot hold is refused first.
    const int dot = base64.indexOfChar ('.');
    if (dot <= 0)
        return false;

    const auto count = base64.substring (0, dot).getLargeIntValue();
    const auto characters = (juce::int64) (base64.length() - dot - 1);
    if (count <= 0 || count > (juce::int64) maximumStoredResponseBytes || count > characters * 6 / 8 + 3)
        return false;

    juce::MemoryBlock wav;
    if (! wav.fromBase64Encoding (base64))
        return false;

    // The stored audio is taken at its own rate: the one its WAV header names.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wavFormat.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    if (reader == nullptr || ! isUsableRate (reader->sampleRate))
        return false;

    rate = reader->sampleRate;
    reader.reset();

    readEmbeddedWav (wav.getData(), wav.getSize(), audio, rate, wavFormat);

    // No longer than the file loaders keep, so a foreign state cannot hand the cabinet a
    // response too long to convolve in real time.
    const int limit = ExternalIRStore::maximumSamplesAt (rate);
    if (audio.getNumSamples() > limit)
        audio.setSize (audio.getNumChannels(), limit, true);

    return audio.getNumChannels() > 0 && audio.getNumSamples() > 0;
}

void PluginStateAndPresetManager::readProductState (const juce::XmlElement& root)
{
    if (externalIRStore == nullptr || userImpulseResponseBuffer == nullptr)
        return;

    auto& store = *externalIRStore;
    const juce::ScopedLock sl (store.lock);

    // The slot's audio and its rate change together or not at all: a state without a readable
    // response (a factory preset, an older version) keeps both, so the rate never becomes 0.
    double rate = store.sampleRates.isEmpty() ? 44100.0 : store.sampleRates[0];
    if (! isUsableRate (rate))
        rate = 44100.0;

    juce::AudioBuffer<float> audio;
    double storedRate = 0.0;
    if (decodeStoredResponse (root.getStringAttribute (irBufferId), audio, storedRate))
    {
        *userImpulseResponseBuffer = std::move (audio);
        rate = storedRate;
    }

    store.setExternalIRInfo (0, rate, root.getStringAttribute (irNameId), root.getStringAttribute (irDirectoryId));
    store.onExternalIRChanged (0);
}
}
