/*
 * Sets up the distortion base to use its third stage alone, and fills that stage from three
 * embedded recordings.
 */
#include "products/murkvane/DSScreamer.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include "MurkvaneScreamerResponses.h"

namespace murkvane
{
DSScreamer::DSScreamer()
{
    maxDrive = 24.0f;
    makeUpDepth = 0.4f;
    stage1On = false;
    stage2On = false;
    stage3On = true;
    preGainScale = 7.0f;
}

void DSScreamer::loadImpulseResponses()
{
    namespace res = MurkvaneScreamerResponses;
    const auto rate = stage3.irSampleRate;

    readEmbeddedWav (res::dsscreamer_start_wav, (size_t) res::dsscreamer_start_wavSize, stage3.startResponse, rate, wavFormat);
    readEmbeddedWav (res::dsscreamer_mid_wav, (size_t) res::dsscreamer_mid_wavSize, stage3.midResponse, rate, wavFormat);
    readEmbeddedWav (res::dsscreamer_end_wav, (size_t) res::dsscreamer_end_wavSize, stage3.endResponse, rate, wavFormat);

    // The order matters: the mix is made from the three responses just read, and the convolution
    // is then loaded with that mix.
    stage3.updateMixedImpulseResponse();
    stage3.loadImpulseResponse();
}
}
