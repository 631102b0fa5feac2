/*
 * Configures a three-argument drive stage for two amplifier channels and feeds it their tone
 * responses. Embedded WAVs are decoded once per sample rate into a high-gain and a low-gain set,
 * and the set matching the current mode is copied into the pre and post stages, which are then
 * re-mixed. The lead and clean channels differ only in the settings they pass to the shared
 * constructor.
 */
#include "products/corvald/dsp/PelmarkPreamps.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

namespace pelmark
{
namespace
{
void copyInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    destination.makeCopyOf (source, true);
}
}

PelmarkChannelPreamp::PelmarkChannelPreamp (const PelmarkPreampSettings& s)
    : NimbralDistortion (3), settings (s)
{
    maxDrive = 10.0f;
    makeUpDepth = 0.9f;
    preGainScale = settings.baseDriveRange;
    makeUpOn = settings.compensation;
    volumeFilterOn = settings.volumeFilter;
    volumeDivisor = 10.0f;
    gainRamps = false;
    toneFiltersOn = false;
    drive = 1.0f;
    // Comes after the depth and drive are set, since the gain follows from both: at drive 1, x =
    // 0.1 and 1 - 0.9 tanh(0.5) is about 0.58.
    updateMakeUpGain();
}

void PelmarkChannelPreamp::decode (const PreampResponseSet& source, DecodedSet& destination)
{
    for (size_t i = 0; i < 3; ++i)
    {
        readEmbeddedWav (source.pre[i].data, (size_t) source.pre[i].size, destination.pre[i], sampleRate, wavFormat);
        readEmbeddedWav (source.post[i].data, (size_t) source.post[i].size, destination.post[i], sampleRate, wavFormat);
    }
}

void PelmarkChannelPreamp::loadImpulseResponses()
{
    // decodedRate starts at 0, so the first call at a real rate decodes; later calls at that rate
    // only copy.
    if (decodedRate != sampleRate)
    {
        decode (*settings.highGainResponses, decodedHighGain);
        decode (*settings.lowGainResponses, decodedLowGain);
        decodedRate = sampleRate;
    }

    const auto& set = highGain ? decodedHighGain : decodedLowGain;

    copyInto (preStage.startResponse, set.pre[0]);
    copyInto (preStage.midResponse, set.pre[1]);
    copyInto (preStage.endResponse, set.pre[2]);
    copyInto (postStage.startResponse, set.post[0]);
    copyInto (postStage.midResponse, set.post[1]);
    copyInto (postStage.endResponse, set.post[2]);

    preStage.irSampleRate = sampleRate;
    postStage.irSampleRate = sampleRate;
    preStage.updateMixedImpulseResponse();
    postStage.updateMixedImpulseResponse();
}

void PelmarkChannelPreamp::setBright (bool on) noexcept
{
    // The bright shelves follow every gain change already; the switch only routes them.
    toneFiltersOn = on;
}

void PelmarkChannelPreamp::setHighGain (bool on)
{
    if (on == highGain)
        return;

    highGain = on;
    // Scaled from the base range, not the current one, so repeated switching cannot compound the
    // factor. At drive 1 the lead's pre-gain goes from 2 x 200 = 400 to 2 x 800 = 1600.
    preGainScale = settings.baseDriveRange * (on ? settings.highGainFactor : 1.0f);
    setGain (drive);

    // Compares addresses, not contents: a channel given one set twice skips the reload.
    if (settings.highGainResponses != settings.lowGainResponses)
        loadImpulseResponses();
}

//==============================================================================
PelmarkLeadPreamp::PelmarkLeadPreamp()
    : PelmarkChannelPreamp ({ 200.0f, 4.0f, false, true, &responses::leadHighGain(), &responses::leadLowGain() })
{
}

PelmarkCleanPreamp::PelmarkCleanPreamp()
    : PelmarkChannelPreamp ({ 5.0f, 2.0f, true, false, &responses::clean(), &responses::clean() })
{
}
}
