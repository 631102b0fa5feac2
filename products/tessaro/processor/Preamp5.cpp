/*
 * Decodes two voices of six embedded impulse responses each and hands the selected voice to the
 * pre and post stages. Both voices are decoded in advance for the current rate, so switching
 * between them only copies buffers. The gain setter chooses its curve by voice, so it should run
 * after the voice is set.
 */
#include "products/tessaro/processor/Preamp5.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include "TessaroBinary.h"

namespace tessaro
{
namespace
{
struct Preamp5Wav { const char* data; int size; };

// [voice][pre start, pre mid, pre end, post start, post mid, post end]
const std::array<std::array<Preamp5Wav, 6>, 2>& embeddedResponses()
{
    namespace bin = TessaroBinary;
    static const std::array<std::array<Preamp5Wav, 6>, 2> table {{
        {{ { bin::preamp5_pre_start_wav, bin::preamp5_pre_start_wavSize },
           { bin::preamp5_pre_mid_wav, bin::preamp5_pre_mid_wavSize },
           { bin::preamp5_pre_end_wav, bin::preamp5_pre_end_wavSize },
           { bin::preamp5_post_start_wav, bin::preamp5_post_start_wavSize },
           { bin::preamp5_post_mid_wav, bin::preamp5_post_mid_wavSize },
           { bin::preamp5_post_end_wav, bin::preamp5_post_end_wavSize } }},
        {{ { bin::preamp5_pre_bright_start_wav, bin::preamp5_pre_bright_start_wavSize },
           { bin::preamp5_pre_bright_mid_wav, bin::preamp5_pre_bright_mid_wavSize },
           { bin::preamp5_pre_bright_end_wav, bin::preamp5_pre_bright_end_wavSize },
           { bin::preamp5_post_bright_start_wav, bin::preamp5_post_bright_start_wavSize },
           { bin::preamp5_post_bright_mid_wav, bin::preamp5_post_bright_mid_wavSize },
           { bin::preamp5_post_bright_end_wav, bin::preamp5_post_bright_end_wavSize } }},
    }};
    return table;
}

// Equal shapes are copied into the existing storage, avoiding allocation when the voice changes
// during playback; a different shape makes makeCopyOf resize the destination.
void copyInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source)
{
    if (destination.getNumChannels() == source.getNumChannels() && destination.getNumSamples() == source.getNumSamples())
        for (int ch = 0; ch < source.getNumChannels(); ++ch)
            destination.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
    else
        destination.makeCopyOf (source);
}
}

Preamp5::Preamp5()
{
    maxDrive = 20.0f;
    preGainScale = 40.0f;
    makeUpOn = true;
    makeUpDepth = 0.7f;
    irMix = 0.1f;
    drive = 1.0f;
    gainRamps = false;
}

void Preamp5::loadImpulseResponses()
{
    // Decoding depends only on the rate, so it is skipped while that is unchanged. applyVoice
    // still runs, giving the stages their responses again.
    const double rate = preStage.irSampleRate;
    if (rate != loadedRate)
    {
        const auto& table = embeddedResponses();
        for (size_t v = 0; v < 2; ++v)
            for (size_t i = 0; i < 6; ++i)
                readEmbeddedWav (table[v][i].data, (size_t) table[v][i].size, voices[v][i], rate, wavFormat);
        loadedRate = rate;
    }
    applyVoice();
}

void Preamp5::applyVoice()
{
    const auto& v = voices[bright ? 1 : 0];
    copyInto (preStage.startResponse, v[0]);
    copyInto (preStage.midResponse, v[1]);
    copyInto (preStage.endResponse, v[2]);
    copyInto (postStage.startResponse, v[3]);
    copyInto (postStage.midResponse, v[4]);
    copyInto (postStage.endResponse, v[5]);

    // Marked pending only: on the audio thread the stages take the new mixes at their next
    // block through their spare buffers; at configure time prepareAndLoad hands them over.
    preStage.updateMixedImpulseResponse();
    postStage.updateMixedImpulseResponse();
}

void Preamp5::setBright (bool shouldBeBright)
{
    // Returning early spares the copies and leaves no needless mix pending.
    if (shouldBeBright == bright)
        return;
    bright = shouldBeBright;
    applyVoice();
}

void Preamp5::setPreampGain (float gain, float normalisedGain)
{
    const float k = bright ? 0.35f : 0.5f;
    // exp (log (g) / k) is g to the power 1 / k. With maxDrive 20 and g = 0.5, the normal voice
    // gives 20 * 0.25 = 5 and the bright one about 2.76. Zero is handled apart because its
    // logarithm is not finite.
    drive = normalisedGain > 0.0f ? maxDrive * std::exp (std::log (normalisedGain) / k) : 0.0f;
    updateMakeUpGain();
    // Uses the plain gain, not the normalised one: with maxDrive 20, a gain of 5 gives 0.5, and
    // from 9.9 upwards the mix stays at 0.99.
    setImpulseResponseMix (juce::jlimit (0.01f, 0.99f, 2.0f * gain / maxDrive));
}
}
