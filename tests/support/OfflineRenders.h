#pragma once

// Whether a processor renders the same audio every time the host renders offline.

#include "tests/support/TailChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace nimbral::test
{
struct OfflineRenderOptions
{
    /** What the loaded state holds: settings that change what is built off the audio thread
        (responses, their mixes and lengths). */
    PlainSettings state;
    double rate = 48000.0;
    int blockSize = 512;
    double seconds = 0.3;
    /** The paced render runs the message loop (where timers and posted work run, and loader
        threads get their time) for this long after each of its first blocks. */
    int pacedBlocks = 3;
    int pauseMs = 120;
};

/** A new processor renders noise offline after a state load that holds `state`, once as fast
    as it can and once paced (see the options); the two renders are the same to the bit, and
    differ from a render without the load (so the load is heard). In the orders hosts use:
    the state loaded after a prepare made offline (on the message thread, or on a thread of
    the host's own), and loaded before a prepare, with the offline mode switched on only
    after it. */
void expectOfflineRendersAreTheSame (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                     const OfflineRenderOptions& options);
}
