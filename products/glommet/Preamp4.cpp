/*
 * Fits the inherited drive stage with six embedded tone responses, three for each of its two tone
 * stages. prepareAt sets the drive and then configures. loadImpulseResponses decodes the WAVs when
 * the rate has changed, copies them into both stages and has each mix its response. Flags shared
 * by the two methods keep a second load within one prepare from handing the responses over again.
 */
#include "products/glommet/Preamp4.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include <GlommetBinary.h>

namespace glommet
{
namespace
{
struct EmbeddedWav
{
    const char* data;
    int size;
};

const std::array<EmbeddedWav, 6>& embeddedResponses()
{
    namespace bin = GlommetBinary;
    // The order must match targets in loadImpulseResponses: entry i here is copied into target i
    // there.
    static const std::array<EmbeddedWav, 6> table {{
        { bin::preamp4_pre_start_wav, bin::preamp4_pre_start_wavSize },
        { bin::preamp4_pre_mid_wav, bin::preamp4_pre_mid_wavSize },
        { bin::preamp4_pre_end_wav, bin::preamp4_pre_end_wavSize },
        { bin::preamp4_post_start_wav, bin::preamp4_post_start_wavSize },
        { bin::preamp4_post_mid_wav, bin::preamp4_post_mid_wavSize },
        { bin::preamp4_post_end_wav, bin::preamp4_post_end_wavSize },
    }};
    return table;
}
}

Preamp4::Preamp4() : NimbralDistortion (1)
{
    maxDrive = 20.0f;
    preGainScale = 2.5f;
    makeUpDepth = 0.9f;
    makeUpOn = true;
    gainRamps = false;
}

void Preamp4::prepareAt (const juce::dsp::ProcessSpec& spec, float newDrive)
{
    // The mix of the new drive first, so the responses handed over while configuring are
    // already the right ones.
    setDrive (newDrive);

    preparing = true;
    handedWhilePreparing = false;
    configure (spec);
    preparing = false;

    // The convolutions were prepared with these responses: nothing left to hand over.
    preStage.irPending = false;
    postStage.irPending = false;
}

void Preamp4::loadImpulseResponses()
{
    const double rate = preStage.irSampleRate;

    // loadedRate starts at 0, so the first real rate decodes; a repeat at the same rate goes
    // straight to the copies.
    if (rate != loadedRate)
    {
        const auto& table = embeddedResponses();
        for (size_t i = 0; i < table.size(); ++i)
            readEmbeddedWav (table[i].data, (size_t) table[i].size, responses[i], rate, wavFormat);
        loadedRate = rate;
    }

    juce::AudioBuffer<float>* targets[] { &preStage.startResponse, &preStage.midResponse, &preStage.endResponse,
                                          &postStage.startResponse, &postStage.midResponse, &postStage.endResponse };
    for (size_t i = 0; i < responses.size(); ++i)
        targets[i]->makeCopyOf (responses[i], true);

    // Within one prepare the first call gives true and later ones false, though the mix is still
    // rebuilt. Outside a prepare it is true.
    const bool handOver = ! (preparing && handedWhilePreparing);
    handedWhilePreparing = handedWhilePreparing || preparing;

    for (auto* stage : { &preStage, &postStage })
    {
        stage->updateMixedImpulseResponse();
        if (handOver)
            stage->loadImpulseResponse();
    }
}
}
